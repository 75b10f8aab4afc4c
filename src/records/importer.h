#pragma once

#include "tablefile.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the import windows share: the columns a table takes from a file, the matching of a
// file's titles to them, the checks every value gets, and what a table adds on top of that
// (Import::Target, one for members and one for products).
namespace Import {

enum class FieldKind {
    Key,    // the row's key: required, kept exactly as text
    Text,
    Number, // written as a number; empty is none
    Date,   // written "yyyy-MM-dd"; empty is none
};

struct Field
{
    QString column;     // the table's column, also the preview's
    QStringList titles; // file titles that mean it; the first is the template's and the preview's
    FieldKind kind = FieldKind::Text;
    int maxLength = 50; // characters of a text; a longer one is refused
};

enum class Verdict { New = 0, Existing = 1, Refused = 2 };

// The preview's table: the row's number (its line), its verdict as a digit, the result and
// reason shown, then a text column for each field under the field's column name.
inline const QString NumberColumn = QStringLiteral("文件行号"); // shown as "行号"
inline const QString StateColumn = QStringLiteral("状态");
inline const QString ResultColumn = QStringLiteral("结果");
inline const QString ReasonColumn = QStringLiteral("原因");
// The verdict as the preview's table holds it.
inline QString StateText(Verdict verdict)
{
    return QString::number(int(verdict));
}

// One row of the file, by field: each value as it will be written (numbers and dates in the
// program's own form) once it passed its checks, as read otherwise; empty when the file has
// no such column or the cell is empty.
struct Row
{
    qint64 line = 0;
    QStringList values;
    QStringList reasons; // why it is refused
    Verdict verdict = Verdict::New;
};

enum class Outcome { Inserted, Updated, Skipped, Refused };

// A table an import writes to. Its statements run on the program's connection; write()
// runs inside the import's one transaction.
class Target
{
public:
    virtual ~Target() = default;

    // "会员", "商品": the words of the window's texts.
    virtual QString noun() const = 0;
    // The columns it takes, in the template's order; the first is the key.
    virtual const QList<Field> &fields() const = 0;
    // Before the rows of a file, with the fields the file has (by index of fields()).
    virtual void start(const QList<bool> &present) { Q_UNUSED(present); }
    // The checks beyond the value's own (categories, identity numbers, numbers replaced
    // away), and whether the key is stored already. Adds reasons; sets the verdict.
    virtual void check(Row &row) = 0;
    // Once every row of the file is in the preview (its table, quoted): checks against the
    // stored rows made for all rows at once rather than in check(), one statement each
    // instead of one for each row. They set the state column and add to the reason column.
    virtual void checkAll(const QString &previewTable) { Q_UNUSED(previewTable); }
    // Inside the transaction, before the first write, with the preview's table (quoted).
    virtual void beginWrite(const QString &previewTable) { Q_UNUSED(previewTable); }
    // Writes one row that was new or stored (update: an existing row takes the file's
    // values). What the database may have changed since the preview (another counter
    // registered a card meanwhile) is checked again; the reason of a row refused now goes
    // into reason.
    virtual Outcome write(const Row &row, bool update, QString *reason) = 0;
    // After the last write(), still inside the transaction: what write() held back to send
    // together goes now.
    virtual void endWrite() {}
};

// Where each field stands in the file.
struct HeaderMap
{
    QList<int> fieldAt;    // by column of the file: the field's index, -1 for none
    QList<int> columnOf;   // by field: the file's column, -1 when the file has none
    QStringList unused;    // titles of the file's columns that no field takes
    int width = 0;         // columns of the title row

    QList<bool> present() const;
};

// Matches the title row to the fields. Throws TableFileError when the key's column is
// missing or a field's title stands twice.
HeaderMap MatchHeader(const TableRow &titles, const QList<Field> &fields);

// Every title any field accepts.
QStringList AllTitles(const QList<Field> &fields);

// A row without a single character: left out as if it were not there.
bool IsBlank(const TableRow &cells);

// The checks each value gets by its field's kind, and the row's shape: a text file's row
// must have the title row's number of fields (an empty extra field at the end is allowed).
Row ReadRow(const TableRow &cells, qint64 line, const HeaderMap &map, const QList<Field> &fields,
            bool fixedWidth, const QDate &dateEpoch, const QString &problem);

// "积分“abc”不是数字" and the other reasons, with the field's title.
QString Title(const Field &field);

} // namespace Import
