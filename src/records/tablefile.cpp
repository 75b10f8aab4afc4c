/*
 * Opens a file chosen for import and reads it as rows of TableCell. TableReader::open reads the
 * file's first 64 KiB, hands files with the workbook signature to OpenXlsx, refuses a few other
 * document kinds with a message that names them, and otherwise builds a TextReader. TextReader
 * picks the encoding from that head and the separator from its first line, then reads the whole
 * file from the start in 256 KiB chunks, parsing quoted fields across chunk boundaries and
 * counting lines for its messages. TableText holds the detection and title-normalising helpers,
 * and TableDates turns a cell into a date, either from a spreadsheet serial number or from a
 * written date. Failures are thrown as TableFileError carrying text for the operator.
 */
#include "tablefile.h"

#include "xlsxfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

// The text is kept both as the runtime_error message (through toStdString) and as the QString in
// m_text.
TableFileError::TableFileError(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

namespace {

// What is read of a text file at once, and of its start to find out what it is.
constexpr qint64 ChunkBytes = 256 * 1024;
// Also decides whether detection saw the whole file: it did when the file is no larger than this.
constexpr qint64 HeadBytes = 64 * 1024;
// A field longer than this is cut: no column takes that much, and a quote left open would
// otherwise gather the rest of a large file into memory.
constexpr qsizetype MaxFieldChars = 100000;

// Compares raw bytes; a head shorter than the signature never matches.
bool startsWith(const QByteArray &bytes, const char *signature, qsizetype length)
{
    return bytes.size() >= length && std::equal(signature, signature + length, bytes.constData());
}

// Any separator other than tab, semicolon or bar is named as a comma; detectSeparator only ever
// returns one of these four.
QString separatorName(QChar separator)
{
    switch (separator.unicode()) {
    case '\t':
        return QStringLiteral("制表符分隔");
    case ';':
        return QStringLiteral("分号分隔");
    case '|':
        return QStringLiteral("竖线分隔");
    default:
        return QStringLiteral("逗号分隔");
    }
}

// The document formats the program's own export writes besides tables, and a few others an
// operator picks by mistake: said by name rather than as unreadable bytes.
void refuseOtherDocuments(const QByteArray &head)
{
    if (startsWith(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        throw TableFileError(QStringLiteral("这是旧版 Excel（.xls）或其他 Office 文件，不能直接导入。"
                                            "请在 Excel 或 WPS 中另存为 Excel 工作簿（.xlsx）或 CSV 文件后再导入。"));
    if (startsWith(head, "%PDF", 4))
        throw TableFileError(QStringLiteral("这是 PDF 文件，不是表格文件，不能导入。"));
    // Text signatures are checked case-insensitively in the first 512 bytes after trimming
    // whitespace; a UTF-8 BOM is stripped and the rest trimmed again, so a BOM followed by spaces
    // and "<HTML>" is still caught.
    QByteArray start = head.left(512).trimmed().toLower();
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.mid(3).trimmed();
    if (start.startsWith("{\\rtf"))
        throw TableFileError(QStringLiteral("这是 RTF 文档，不是表格文件，不能导入。请导出为 CSV、TXT 或 Excel 文件后再导入。"));
    if (start.startsWith("<!doctype html") || start.startsWith("<html"))
        throw TableFileError(QStringLiteral("这是网页（HTML）文件，不是表格文件，不能导入。请导出为 CSV、TXT 或 Excel 文件后再导入。"));
}

class TextReader final : public TableReader
{
public:
    // Opens the file afresh at its first byte; head serves only for detection.
    TextReader(const QString &path, const QByteArray &head, const QStringList &titles)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw TableFileError(QStringLiteral("无法打开文件：%1").arg(m_file.errorString()));
        m_total = m_file.size();
        // Example: for a 10 KB file the head holds all of it, so a multi-byte sequence cut off at
        // its end counts against UTF-8.
        m_encoding = TableText::detectEncoding(head, head.size() >= m_total);
        // UTF-16 text has zero bytes in ordinary characters, so only the other encodings are
        // refused for containing them.
        if (m_encoding != TableText::Encoding::Utf16Le && m_encoding != TableText::Encoding::Utf16Be
            && head.contains('\0'))
            throw TableFileError(QStringLiteral("这不是文本文件，也不是 Excel 工作簿（.xlsx），不能导入。"));
        m_decoder = makeDecoder();
        // The first line decides the separator.
        QStringDecoder probe = makeDecoder();
        const QString text = probe.decode(head);
        qsizetype end = 0;
        // The first line ends at the first CR or LF; when the head has neither, the whole decoded
        // head is used.
        while (end < text.size() && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        m_separator = TableText::detectSeparator(text.left(end), titles);
    }

    bool next(TableRow &row, qint64 &line) override
    {
        row.clear();
        m_problem.clear();
        // When no text remains, false is returned and line is left unchanged.
        if (!fill())
            return false;
        // line is the line the row starts on; line breaks inside quotes advance m_line only for
        // later rows.
        line = m_line;
        bool quoted = false;    // inside a quoted field
        bool wasQuoted = false; // the current field began with a quote
        bool overflow = false;
        QString field;
        const auto endField = [&] {
            // The program's own export writes "'" before text a spreadsheet would run as a
            // formula; it comes back as it was.
            if (field.size() >= 2 && field.front() == QLatin1Char('\'')
                && QStringLiteral("=+-@\t\r").contains(field.at(1)))
                field.remove(0, 1);
            row << TableCell{field, false, false};
            field.clear();
            wasQuoted = false;
        };
        for (;;) {
            // The end of the file ends the last field even without a line break; with a quote left
            // open, the row is still returned along with a problem.
            if (m_pos >= m_buffer.size() && !fill()) {
                if (quoted)
                    m_problem = QStringLiteral("引号没有配对，本行一直读到了文件末尾");
                endField();
                break;
            }
            const QChar c = m_buffer.at(m_pos++);
            if (quoted) {
                // A doubled quote inside quotes stands for one quote, so "a""b" reads as a"b;
                // peeking at the next character may need a new chunk.
                if (c == QLatin1Char('"')) {
                    if (m_pos >= m_buffer.size())
                        fill();
                    if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == QLatin1Char('"')) {
                        ++m_pos;
                        append(field, c, overflow);
                    } else {
                        // Text after the closing quote is still appended up to the separator, so
                        // "ab"c reads as abc.
                        quoted = false;
                    }
                } else {
                    // A CR followed by LF is not counted here because the LF will be, so a CRLF
                    // inside quotes counts as one line.
                    if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !nextIs(QLatin1Char('\n'))))
                        ++m_line;
                    append(field, c, overflow);
                }
            } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
                quoted = true;
                wasQuoted = true;
            } else if (c == m_separator) {
                endField();
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // CRLF is consumed as one line end; a lone CR or LF also ends the row.
                if (c == QLatin1Char('\r') && nextIs(QLatin1Char('\n')))
                    ++m_pos;
                ++m_line;
                endField();
                break;
            } else {
                append(field, c, overflow);
            }
        }
        // The unclosed-quote message takes precedence over the overflow message.
        if (overflow && m_problem.isEmpty())
            m_problem = QStringLiteral("有一栏超过 %1 个字").arg(MaxFieldChars);
        return true;
    }

    QString problem() const override { return m_problem; }
    // Counts bytes read from the file in whole chunks, so it can run up to one chunk ahead of the
    // row just returned.
    qint64 done() const override { return m_file.pos(); }
    qint64 total() const override { return m_total; }
    bool fixedWidth() const override { return true; }
    QString description() const override
    {
        return QStringLiteral("文本文件，%1编码，%2")
            .arg(TableText::encodingName(m_encoding), separatorName(m_separator));
    }

private:
    // Utf8Bom uses the plain UTF-8 decoder; fill() skips the decoded BOM character.
    QStringDecoder makeDecoder() const
    {
        switch (m_encoding) {
        case TableText::Encoding::Utf8:
        case TableText::Encoding::Utf8Bom:
            return QStringDecoder(QStringConverter::Utf8);
        case TableText::Encoding::Utf16Le:
            return QStringDecoder(QStringConverter::Utf16LE);
        case TableText::Encoding::Utf16Be:
            return QStringDecoder(QStringConverter::Utf16BE);
        case TableText::Encoding::Gbk:
            break;
        }
        // GB18030 reads every GBK file and the characters GBK lacks.
        return QStringDecoder("GB18030");
    }

    // Characters past MaxFieldChars are dropped and only the flag is raised; the row keeps the
    // first 100000.
    static void append(QString &field, QChar c, bool &overflow)
    {
        if (field.size() < MaxFieldChars)
            field += c;
        else
            overflow = true;
    }

    // Peeking may need to read the next chunk when the current one ends just at this position.
    bool nextIs(QChar c)
    {
        if (m_pos >= m_buffer.size())
            fill();
        return m_pos < m_buffer.size() && m_buffer.at(m_pos) == c;
    }

    // Makes sure there is unread text; false at the end of the file.
    bool fill()
    {
        // This loops because a chunk may decode to an empty string, as when it holds only part of
        // one character.
        while (m_pos >= m_buffer.size()) {
            if (m_file.atEnd())
                return false;
            const QByteArray bytes = m_file.read(ChunkBytes);
            // An empty read before the end of the file is treated as a read error.
            if (bytes.isEmpty())
                throw TableFileError(QStringLiteral("无法读取文件：%1").arg(m_file.errorString()));
            m_buffer = m_decoder.decode(bytes);
            m_pos = 0;
            // When blockRead() returns false, the read stops with TableReadStopped; this is
            // checked once per chunk.
            if (!blockRead())
                throw TableReadStopped();
            if (m_first) {
                m_first = false;
                // Both UTF-8 with BOM and UTF-16 decode their mark to U+FEFF at the start of the
                // first chunk; it is skipped so it does not join the first title.
                if (!m_buffer.isEmpty() && m_buffer.front() == QChar(0xFEFF))
                    m_pos = 1;
            }
            // The check runs after each chunk, and m_line is the line in progress when that chunk
            // was needed, so the line named is only near the bad bytes.
            if (m_decoder.hasError())
                throw TableFileError(
                    m_encoding == TableText::Encoding::Gbk
                        ? QStringLiteral("文件第 %1 行附近有无法识别的字节：这不是文本文件，或者文件已损坏。").arg(m_line)
                        : QStringLiteral("文件第 %1 行附近有不是 %2 编码的字节：文件的编码前后不一致。请用同一种编码重新保存后再导入。")
                              .arg(m_line)
                              .arg(TableText::encodingName(m_encoding)));
        }
        return true;
    }

    QFile m_file;
    qint64 m_total = 0;
    TableText::Encoding m_encoding = TableText::Encoding::Utf8;
    QStringDecoder m_decoder;
    QChar m_separator = QLatin1Char(',');
    QString m_buffer;
    qsizetype m_pos = 0;
    qint64 m_line = 1;
    bool m_first = true;
    QString m_problem;
};

} // namespace

std::unique_ptr<TableReader> TableReader::open(const QString &path, const QStringList &titles)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TableFileError(QStringLiteral("无法打开文件：%1").arg(file.errorString()));
    // An empty file is refused before any signature test, which would otherwise find nothing to
    // match.
    if (file.size() == 0)
        throw TableFileError(QStringLiteral("文件是空的，没有可以导入的内容。"));
    const QByteArray head = file.read(HeadBytes);
    // The file is closed here, and the reader opens it again itself.
    file.close();
    if (startsWith(head, "PK\x03\x04", 4))
        return OpenXlsx(path);
    refuseOtherDocuments(head);
    return std::make_unique<TextReader>(path, head, titles);
}

namespace TableText {

Encoding detectEncoding(const QByteArray &head, bool wholeFile)
{
    // Byte-order marks decide first; only text without one is tested for valid UTF-8.
    if (startsWith(head, "\xEF\xBB\xBF", 3))
        return Encoding::Utf8Bom;
    if (startsWith(head, "\xFF\xFE", 2))
        return Encoding::Utf16Le;
    if (startsWith(head, "\xFE\xFF", 2))
        return Encoding::Utf16Be;
    // Text that is valid UTF-8 is UTF-8: GBK's Chinese almost never is. A sequence cut off at
    // the end of what was read does not count against it unless that was the whole file.
    QByteArray bytes = head;
    if (!wholeFile) {
        // Walks back over at most three trailing bytes: for a head ending in E4 B8, B8 is a
        // continuation byte and E4 a lead byte, so both are cut. A sequence starting at a lead
        // byte among those three is cut whether or not it is complete.
        qsizetype cut = bytes.size();
        for (int back = 1; back <= 3 && cut - back >= 0; ++back) {
            const uchar b = uchar(bytes.at(cut - back));
            if ((b & 0xC0) == 0xC0) {
                bytes.truncate(cut - back);
                break;
            }
            if ((b & 0xC0) != 0x80)
                break;
        }
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    // decode() converts only when its result becomes a string.
    const QString text = utf8.decode(bytes);
    // Any invalid UTF-8 means GBK; plain ASCII text passes as UTF-8.
    return utf8.hasError() ? Encoding::Gbk : Encoding::Utf8;
}

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8Bom:
        return QStringLiteral("UTF-8（带BOM）");
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        return QStringLiteral("Unicode（UTF-16）");
    case Encoding::Gbk:
        return QStringLiteral("GBK");
    }
    return {};
}

// Each candidate splits the line and counts the parts that match a known title. Example: "卡号\t姓名"
// with titles {卡号, 姓名} gives comma 0 and tab 2, so tab wins. Ties keep the earlier candidate, and
// when nothing matches the result is a comma.
QChar detectSeparator(const QString &firstLine, const QStringList &titles)
{
    QStringList known;
    for (const QString &t : titles)
        known << normalizedTitle(t);
    QChar best = QLatin1Char(',');
    int bestCount = 0;
    for (const QChar candidate : {QLatin1Char(','), QLatin1Char('\t'), QLatin1Char(';'), QLatin1Char('|')}) {
        int count = 0;
        for (QString part : firstLine.split(candidate)) {
            // Parts wrapped in quotes are compared without them.
            if (part.size() >= 2 && part.front() == QLatin1Char('"') && part.back() == QLatin1Char('"'))
                part = part.mid(1, part.size() - 2);
            if (known.contains(normalizedTitle(part)))
                ++count;
        }
        if (count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

QString normalizedTitle(const QString &text)
{
    QString out;
    // Example: "会员 卡号＊" gives "会员卡号"; ＊ (0xFF0A) minus 0xFEE0 is "*", which is then dropped along
    // with the space.
    for (QChar c : text) {
        // Full-width forms of ASCII (Ａ, （, ＊) count as the ASCII character.
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
        if (c.isSpace() || c == QLatin1Char('*') || c == QChar(0xFEFF))
            continue;
        out += c.toLower();
    }
    return out;
}

} // namespace TableText

namespace TableDates {

QDate parse(const TableCell &cell, const QDate &epoch)
{
    if (cell.number && epoch.isValid()) {
        bool ok = false;
        const double serial = cell.text.toDouble(&ok);
        // Non-numbers, infinities and serials outside 1 to 2958465 give an invalid date.
        if (!ok || !std::isfinite(serial) || serial < 1 || serial >= 2958466)
            return {};
        // Excel counts 1900 as a leap year: its day 60 does not exist, and the days before
        // it are one day later than a plain count from 1899-12-30 gives.
        const qint64 days = qint64(std::floor(serial));
        // Examples: serial 1 gives 1900-01-01, serial 59 gives 1900-02-28, serial 60 gives no
        // date, and serial 61 gives 1900-03-01 from the plain count below.
        if (epoch == QDate(1899, 12, 30) && days <= 60)
            return days == 60 ? QDate() : epoch.addDays(days + 1);
        return epoch.addDays(days);
    }
    QString text = cell.text.trimmed();
    // A time of day after the date ("2023-03-15 00:00:00", "2023-03-15T08:00:00").
    static const QRegularExpression timePart(QStringLiteral("[ T]\\d{1,2}:\\d{2}(:\\d{2}(\\.\\d+)?)?$"));
    // Stripping the time first lets the date patterns anchor at both ends.
    text.remove(timePart);
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    static const QRegularExpression chinese(QStringLiteral("^(\\d{4})年(\\d{1,2})月(\\d{1,2})日?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    // Patterns are tried in order, and the first match decides; QDate rejects impossible parts, so
    // 20231345 matches the compact pattern but gives an invalid date.
    for (const QRegularExpression *pattern : {&separated, &chinese, &compact}) {
        const QRegularExpressionMatch m = pattern->match(text);
        if (m.hasMatch())
            return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    return {};
}

} // namespace TableDates
