#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

// A file that cannot be read as a table; the text says why, in the operator's words.
class TableFileError : public std::runtime_error
{
public:
    explicit TableFileError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The reading was stopped by its onBlock handler.
struct TableReadStopped
{
};

struct TableCell
{
    QString text;
    // A spreadsheet's number cell: its text is the number as the file holds it ("8800000005",
    // "0.1", "45000" for a date). Text read from a CSV file is never a number.
    bool number = false;
    // A formula cell: its text is the formula ("=SUM(A1:A2)"), never a computed value.
    bool formula = false;
};
using TableRow = QList<TableCell>;

// Reads the rows of a CSV or tab-separated text file (UTF-8 with or without BOM, UTF-16
// with BOM, otherwise GBK) or of the first sheet of an Excel workbook (.xlsx), one row at a
// time, so a file of any size costs little memory. What the file is comes from its content,
// never from its name: the program's Excel export is an .xlsx whatever it was called.
class TableReader
{
public:
    virtual ~TableReader() = default;

    // Opens the file and tells what it is. The titles help to find the separator of a text
    // file: the one that splits its first line into the most of them. Throws TableFileError
    // for an empty file, one of another program, an old .xls, a damaged workbook.
    static std::unique_ptr<TableReader> open(const QString &path, const QStringList &titles);

    // The next row and where it starts (line of a text file, row of a sheet, from 1); false
    // at the end. Throws TableFileError when the rest of the file cannot be read.
    virtual bool next(TableRow &row, qint64 &line) = 0;
    // What is wrong with the row next() gave, as read (a quote left open); empty when nothing.
    virtual QString problem() const { return {}; }
    // How far the reading is, in a unit of its own: done() of total().
    virtual qint64 done() const = 0;
    virtual qint64 total() const = 0;
    // "CSV 文件，UTF-8 编码，逗号分隔" and the like.
    virtual QString description() const = 0;
    // Every row of a text file has all its fields; a sheet leaves empty cells out.
    virtual bool fixedWidth() const = 0;
    // The day a spreadsheet's date number 0 stands for; invalid for text files.
    virtual QDate dateEpoch() const { return {}; }

    // Called after each block read from the file (some hundred kilobytes), also in the middle
    // of a long row, so a window stays alive and shows how far it is. False stops the
    // reading: next() then throws TableReadStopped.
    std::function<bool()> onBlock;

protected:
    bool blockRead() const { return !onBlock || onBlock(); }
};

// How a text file is read: found from its first bytes.
namespace TableText {
enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Gbk };
Encoding detectEncoding(const QByteArray &head, bool wholeFile);
QString encodingName(Encoding encoding);
// The separator that splits the first line into the most known titles: comma, tab,
// semicolon or "|"; comma when none does.
QChar detectSeparator(const QString &firstLine, const QStringList &titles);
// A header's text as it is compared with the titles: blanks, a "*" marking a required column
// and full-width letters and brackets do not count.
QString normalizedTitle(const QString &text);
} // namespace TableText

namespace TableDates {
// A date written as a person or a program writes it: 2023-03-15, 2023/3/15, 2023.3.15,
// 2023年3月15日, 20230315, with a time of day after it allowed; or a spreadsheet's date
// number (days after the epoch). Invalid when it is none of these or no real day.
QDate parse(const TableCell &cell, const QDate &epoch);
} // namespace TableDates
