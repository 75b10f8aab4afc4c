/*
 * Reads the first sheet of an .xlsx workbook one row at a time for the TableReader interface. The
 * constructor opens the zip container with libzip and reads the workbook part for the first
 * sheet's name, relation id and date system. It resolves that id through the workbook's relations
 * to the sheet's path, loads the shared strings whole, and then points a QXmlStreamReader at a
 * ZipMemberDevice that inflates the sheet only as the reader pulls bytes. Each next() walks that
 * stream to the following <row> and places its cells by their column letters, so memory grows with
 * the shared strings and one row, not with the sheet. A stop asked through onBlock is noted while
 * the sheet inflates and raised at the next row.
 */
#include "xlsxfile.h"

#include <QFile>
#include <QIODevice>
#include <QXmlStreamReader>

#include <zip.h>

#include <functional>

namespace {

// Parts read whole (the workbook, its relations, the shared strings) may not be larger:
// beyond it the file is no workbook a shop keeps its members in.
constexpr qint64 MaxWholePart = 512LL * 1024 * 1024;

// Builds the error without throwing it, so callers write "throw damaged(...)"; the detail is set
// inside the operator's message.
TableFileError damaged(const QString &detail)
{
    return TableFileError(QStringLiteral("Excel 工作簿已损坏，无法读取（%1）。").arg(detail));
}

// The workbook's zip container, opened read-only.
class ZipArchive
{
public:
    explicit ZipArchive(const QString &path)
    {
        int error = 0;
        // The libzip error code is not used further: a failed open leaves m_zip null, which
        // isOpen() reports and the XlsxReader constructor turns into its own message.
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    }
    ~ZipArchive()
    {
        // zip_discard closes the read-only archive without writing anything back to it.
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    zip_t *handle() const { return m_zip; }
    // The member's name as the archive spells it (names compare without case); empty when
    // there is none.
    QByteArray find(const QString &name) const
    {
        // The name is passed as UTF-8 and compared without case, so a member spelled
        // "XL/Workbook.xml" is still found.
        const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
        if (index < 0)
            return {};
        // The archive's raw spelling is returned so that the later zip_stat and zip_fopen calls,
        // which use ZIP_FL_ENC_RAW, find exactly this member.
        return QByteArray(zip_get_name(m_zip, zip_uint64_t(index), ZIP_FL_ENC_RAW));
    }
    // Uncompressed size of a member; -1 when unknown.
    qint64 size(const QByteArray &member) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        // A failing stat and a size libzip did not fill in both give -1; readPart's size test then
        // lets the part through, and its running byte count is what limits it.
        if (zip_stat(m_zip, member.constData(), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return -1;
        return qint64(st.size);
    }

private:
    zip_t *m_zip = nullptr;
};

// One member of the archive as a sequential device, inflated as it is read: a sheet of any
// size streams into the XML reader.
class ZipMemberDevice final : public QIODevice
{
public:
    // When zip_fopen fails, m_file stays null and the device is never opened; callers test
    // isOpen() before reading.
    ZipMemberDevice(const ZipArchive &archive, const QByteArray &member)
        : m_file(zip_fopen(archive.handle(), member.constData(), ZIP_FL_ENC_RAW))
    {
        if (m_file)
            open(QIODevice::ReadOnly);
    }
    ~ZipMemberDevice() override
    {
        // The QIODevice is closed before the libzip handle it reads from is released.
        close();
        if (m_file)
            zip_fclose(m_file);
    }
    bool isSequential() const override { return true; }
    bool failed() const { return m_failed; }
    // After each block inflated.
    std::function<void()> onRead;
    qint64 inflated() const { return m_read; }

protected:
    // zip_fread inflates up to maxSize bytes. A negative result marks the device failed, so that
    // check() and readPart can tell a broken zip stream from bad XML. onRead runs after every
    // successful read, including the 0-byte read at the end.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_file)
            return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0) {
            m_failed = true;
            return -1;
        }
        // Counts uncompressed bytes, the same unit as the member's uncompressed size that total()
        // reports.
        m_read += n;
        if (onRead)
            onRead();
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file;
    qint64 m_read = 0;
    bool m_failed = false;
};

// "BC12" to the column's index from 0; -1 without letters.
int columnIndex(QStringView reference)
{
    // Letters are read as base 26 with A=1, and digits end the loop. For "BC12": B gives 2, then
    // 2*26+3 = 55, and minus 1 gives index 54. A fourth letter returns -1.
    int index = 0;
    int letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            index = index * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            index = index * 26 + (u - 'a' + 1);
        else
            break;
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : index - 1;
}

// A part's path inside the zip from a relation's target, which is relative to xl/ unless it
// starts with "/".
QString partPath(const QString &target)
{
    // A leading "/" names the part from the archive's root.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    // Pieces are added to ["xl"]: "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and
    // "../xl/worksheets/sheet1.xml" drops "xl" and adds it back, giving the same path; "." and
    // empty pieces are skipped.
    QStringList parts = QStringLiteral("xl").split(QLatin1Char('/'));
    for (const QString &p : target.split(QLatin1Char('/'))) {
        if (p == QLatin1String(".."))
            parts.removeLast();
        else if (!p.isEmpty() && p != QLatin1String("."))
            parts << p;
    }
    return parts.join(QLatin1Char('/'));
}

// The text of all <t> inside the current element (a shared string, an inline string), without
// the phonetic guides (<rPh>) that East Asian Excel adds.
QString elementText(QXmlStreamReader &xml)
{
    // Must be called while the reader is on the element's start tag. It stops at the first end tag
    // with that element's name. phonetic counts open <rPh> elements, so a <t> inside a guide is
    // skipped, and readElementText consumes each kept <t> up to its end tag.
    QString text;
    const QStringView end = xml.name();
    const QString endName = end.toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

class XlsxReader final : public TableReader
{
public:
    explicit XlsxReader(const QString &path)
        : m_zip(path)
    {
        if (!m_zip.isOpen())
            throw TableFileError(QStringLiteral("这是压缩文件，但已损坏或不完整，不能导入。"));
        // A zip without xl/workbook.xml is reported as OpenDocument when it holds a "mimetype"
        // member, and otherwise as a plain zip file.
        if (m_zip.find(QStringLiteral("xl/workbook.xml")).isEmpty()) {
            if (!m_zip.find(QStringLiteral("mimetype")).isEmpty())
                throw TableFileError(QStringLiteral("这是 OpenDocument 文件（如 .ods），不能直接导入。"
                                                    "请另存为 Excel 工作簿（.xlsx）或 CSV 文件后再导入。"));
            throw TableFileError(QStringLiteral("这是压缩文件，不是 Excel 工作簿（.xlsx），不能导入。"));
        }
        // The order is needed: the workbook gives the sheet's relation id and its name, which
        // later messages use; the relations give its path; and the shared strings must be loaded
        // before any row, since "s" cells index them.
        const QString sheetId = readWorkbook(readPart(QStringLiteral("xl/workbook.xml")));
        const QString sheetPath = readRelations(sheetId);
        // The shared-strings part is optional. Without it m_shared stays empty, and any "s" cell
        // then fails the index check in readCell.
        if (!m_zip.find(QStringLiteral("xl/sharedStrings.xml")).isEmpty())
            readSharedStrings();
        const QByteArray sheet = m_zip.find(sheetPath);
        if (sheet.isEmpty())
            throw damaged(QStringLiteral("找不到工作表“%1”").arg(m_sheetName));
        // total() is the sheet member's uncompressed size, or -1 when libzip does not know it.
        m_total = m_zip.size(sheet);
        m_sheet = std::make_unique<ZipMemberDevice>(m_zip, sheet);
        // Inside the XML reader's own reading: a stop is taken at the next row instead.
        m_sheet->onRead = [this] { m_stopped = m_stopped || !blockRead(); };
        if (!m_sheet->isOpen())
            throw damaged(QStringLiteral("无法打开工作表“%1”").arg(m_sheetName));
        // Nothing of the sheet is inflated yet; the first next() starts the reading.
        m_xml.setDevice(m_sheet.get());
    }

    // Skips tokens up to the next <row>. Its r attribute gives the row number; when r is missing
    // or unreadable, the number is the previous row's plus one, so r="3" followed by a row without
    // r gives 4. Rows the sheet leaves out are never returned, so line can jump. At </sheetData>
    // or at the end of the stream, check() throws for a failed inflation or an XML error, and
    // otherwise next() returns false.
    bool next(TableRow &row, qint64 &line) override
    {
        row.clear();
        // A stop noted while the previous row was being inflated is raised here, before any more
        // of the sheet is read.
        if (m_stopped)
            throw TableReadStopped();
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement && m_xml.name() == QLatin1String("row")) {
                bool ok = false;
                const qint64 number = m_xml.attributes().value(QLatin1String("r")).toLongLong(&ok);
                m_row = ok ? number : m_row + 1;
                line = m_row;
                readRow(row);
                return true;
            }
            if (token == QXmlStreamReader::EndElement && m_xml.name() == QLatin1String("sheetData"))
                break;
        }
        check(m_xml);
        return false;
    }

    qint64 done() const override { return m_sheet->inflated(); }
    qint64 total() const override { return m_total; }
    bool fixedWidth() const override { return false; }
    // 1900 system: day 0 is 1899-12-30, so 45000 is 2023-03-15. 1904 system: day 0 is 1904-01-01.
    QDate dateEpoch() const override { return m_date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30); }
    QString description() const override
    {
        return QStringLiteral("Excel 工作簿，工作表“%1”").arg(m_sheetName);
    }

private:
    // The inflation failure is tested first, so a cut-off stream is reported as a sheet that
    // cannot be unpacked rather than by the XML error that follows from it.
    void check(const QXmlStreamReader &xml) const
    {
        if (m_sheet && m_sheet->failed())
            throw damaged(QStringLiteral("工作表“%1”无法解压").arg(m_sheetName));
        if (xml.hasError())
            throw damaged(xml.errorString());
    }

    // Reads a member whole, 64 KB at a time. The size from the zip directory is tested first, and
    // the running count is tested again on each block, since the directory size may be unknown.
    // onBlock is asked after each block, and a stop throws at once.
    QByteArray readPart(const QString &name)
    {
        const QByteArray member = m_zip.find(name);
        if (member.isEmpty())
            throw damaged(QStringLiteral("缺少 %1").arg(name));
        if (m_zip.size(member) > MaxWholePart)
            throw TableFileError(QStringLiteral("Excel 工作簿太大，不能导入。"));
        ZipMemberDevice part(m_zip, member);
        if (!part.isOpen())
            throw damaged(QStringLiteral("无法打开 %1").arg(name));
        QByteArray bytes;
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = part.read(buffer, sizeof buffer);
            if (n < 0 || part.failed())
                throw damaged(QStringLiteral("%1 无法解压").arg(name));
            if (n == 0)
                break;
            if (bytes.size() + n > MaxWholePart)
                throw TableFileError(QStringLiteral("Excel 工作簿太大，不能导入。"));
            bytes.append(buffer, n);
            if (!blockRead())
                throw TableReadStopped();
        }
        return bytes;
    }

    // The first sheet's name and relation id; the date system.
    QString readWorkbook(const QByteArray &bytes)
    {
        // Only the first <sheet> is taken, by the id.isEmpty() guard. Its relation id is matched
        // by the local attribute name "id", whatever prefix the file gives it. date1904 counts as
        // set for "1" or "true".
        QXmlStreamReader xml(bytes);
        QString id;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QStringView v = xml.attributes().value(QLatin1String("date1904"));
                m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && id.isEmpty()) {
                m_sheetName = xml.attributes().value(QLatin1String("name")).toString();
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
            }
        }
        check(xml);
        if (id.isEmpty())
            throw TableFileError(QStringLiteral("Excel 工作簿中没有工作表，没有可以导入的内容。"));
        return id;
    }

    QString readRelations(const QString &id)
    {
        // Returns the target of the first Relationship whose Id equals the sheet's id. When there
        // is none, the sheet is reported as not found.
        QXmlStreamReader xml(readPart(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship")
                && xml.attributes().value(QLatin1String("Id")) == id)
                return partPath(xml.attributes().value(QLatin1String("Target")).toString());
        }
        throw damaged(QStringLiteral("找不到工作表“%1”").arg(m_sheetName));
    }

    void readSharedStrings()
    {
        // Each <si> becomes one entry in file order, so an "s" cell's value n is the n-th <si>; an
        // empty string still takes its place.
        QXmlStreamReader xml(readPart(QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
                m_shared << elementText(xml);
        }
        check(xml);
    }

    void readRow(TableRow &row)
    {
        // next is the column after the previous cell: a cell without a usable r reference takes
        // it, so a cell after A5 that has no r goes to column 1 (B).
        int next = 0;
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::EndElement && m_xml.name() == QLatin1String("row"))
                return;
            if (token != QXmlStreamReader::StartElement || m_xml.name() != QLatin1String("c"))
                continue;
            int column = columnIndex(m_xml.attributes().value(QLatin1String("r")));
            if (column < 0)
                column = next;
            // Past Excel's last column (XFD) the reference is no real one.
            if (column >= 16384)
                throw damaged(QStringLiteral("第 %1 行的单元格位置无效").arg(m_row));
            next = column + 1;
            const TableCell cell = readCell();
            // Empty cells are skipped. The row is padded with empty cells only up to the last
            // filled column, so row[i] is column i and trailing blanks are absent. A later cell in
            // the same column replaces an earlier one.
            if (cell.text.isEmpty())
                continue;
            while (row.size() <= column)
                row << TableCell{};
            row[column] = cell;
        }
        check(m_xml);
    }

    TableCell readCell()
    {
        // A missing t attribute gives an empty type, which falls to the number case below.
        const QString type = m_xml.attributes().value(QLatin1String("t")).toString();
        TableCell cell;
        QString value;
        QString formula;
        bool hasFormula = false;
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::EndElement && m_xml.name() == QLatin1String("c"))
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (m_xml.name() == QLatin1String("v")) {
                value = m_xml.readElementText();
            } else if (m_xml.name() == QLatin1String("f")) {
                hasFormula = true;
                formula = m_xml.readElementText();
            } else if (m_xml.name() == QLatin1String("is")) {
                value = elementText(m_xml);
            }
        }
        // A formula wins over any type. An empty <f> element still makes a formula cell, whose
        // text is just "=".
        if (hasFormula) {
            // The formula itself, never the value another program computed for it.
            cell.text = QLatin1Char('=') + formula;
            cell.formula = true;
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // The value must be a whole number indexing m_shared; anything else is a damaged
            // workbook.
            if (!ok || index < 0 || index >= m_shared.size())
                throw damaged(QStringLiteral("第 %1 行引用了不存在的文字").arg(m_row));
            cell.text = m_shared.at(index);
        } else if (type == QLatin1String("b")) {
            // "1" gives TRUE; any other value gives FALSE.
            cell.text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str") || type == QLatin1String("e")
                   || type == QLatin1String("d")) {
            // Inline strings, formula strings, error codes and ISO date texts are kept as text,
            // never marked as numbers.
            cell.text = value;
        } else {
            // An "n" type or no type gives a number cell ("0.1", "45000") unless the value is
            // empty.
            cell.text = value;
            cell.number = !value.isEmpty();
        }
        return cell;
    }

    // Declared before m_sheet and m_xml, so it is destroyed after them: the XML reader goes first,
    // then the device closes its member, and only then is the archive discarded.
    ZipArchive m_zip;
    std::unique_ptr<ZipMemberDevice> m_sheet;
    QXmlStreamReader m_xml;
    QStringList m_shared;
    QString m_sheetName;
    bool m_date1904 = false;
    bool m_stopped = false;
    qint64 m_total = 0;
    qint64 m_row = 0;
};

} // namespace

// The constructor throws for anything it cannot read, so a returned reader is ready for next().
std::unique_ptr<TableReader> OpenXlsx(const QString &path)
{
    return std::make_unique<XlsxReader>(path);
}
