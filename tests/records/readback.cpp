/*
 * Parsers that turn exported files back into rows of cell texts without using the writers: a
 * delimited-text reader with quoting, regex scans of HTML table rows, a small RTF control-word
 * walker, and a sheet reader built on a zip member extractor. zipMember finds the archive's
 * end-of-central-directory record, walks the central directory to the named entry and inflates it
 * with zlib. xlsxSheet passes that entry's bytes to QXmlStreamReader and places each cell by its
 * reference. None of the functions keeps state between calls; the static regular expressions are
 * constant.
 */
#include "readback.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zlib.h>

namespace Readback {

Table delimited(const QByteArray &bytes, QChar separator)
{
    // The byte order mark is dropped after decoding, so it never becomes part of the first title.
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Table rows;
    QStringList row;
    QString field;
    // quoted is true inside a quoted field; any records whether the current line has produced
    // anything yet, so a last line without CRLF is still kept.
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote is one literal quote: "a""b" reads as a"b, and ++i
                // skips the second quote.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    // A closing quote only leaves quoted mode; any text after it, up to the
                    // separator, is appended as plain characters.
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\r') && i + 1 < text.size()
                   && text.at(i + 1) == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            // Resetting any means a file that ends in CRLF yields no extra empty row.
            any = false;
            ++i;
        } else {
            field += c;
            any = true;
        }
    }
    // "a,b\r\n" ends with nothing pending and gives one row; "a," ends with any set and gives
    // ["a", ""]; an empty input gives no rows.
    if (any || !field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

Table html(const QString &text)
{
    Table rows;
    // Rows must be written as a bare <tr>; cells may carry attributes. Lazy matching stops each
    // match at the first closing tag, and DotMatchesEverything lets a cell span lines.
    static const QRegularExpression tr(QStringLiteral("<tr>(.*?)</tr>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<t[hd](?: [^>]*)?>(.*?)</t[hd]>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    for (auto r = tr.globalMatch(text); r.hasNext();) {
        const QString inner = r.next().captured(1);
        QStringList row;
        for (auto c = cell.globalMatch(inner); c.hasNext();) {
            QString t = c.next().captured(1);
            // &amp; is decoded last so an escaped entity loses only one level: "&amp;amp;" becomes
            // "&amp;", not "&".
            t.replace(QStringLiteral("<br>"), QStringLiteral("\n"))
                .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            row << t;
        }
        // A <tr> without cells still adds an empty row.
        rows << row;
    }
    return rows;
}

Table rtf(const QByteArray &bytes)
{
    Table rows;
    QStringList row;
    QString cell;
    int skip = 0; // characters after \uN to skip (\uc1)
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\\') {
            const char next = i + 1 < bytes.size() ? bytes.at(i + 1) : '\0';
            // Control symbols for a literal backslash or brace.
            if (next == '\\' || next == '{' || next == '}') {
                cell += QLatin1Char(next);
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            QByteArray word;
            while (j < bytes.size() && std::isalpha(uchar(bytes.at(j))))
                word += bytes.at(j++);
            QByteArray number;
            if (j < bytes.size() && (bytes.at(j) == '-' || std::isdigit(uchar(bytes.at(j)))))
                do
                    number += bytes.at(j++);
                while (j < bytes.size() && std::isdigit(uchar(bytes.at(j))));
            if (j < bytes.size() && bytes.at(j) == ' ')
                ++j;
            // i is set one before j because the loop's ++i moves it onto j.
            i = j - 1;
            if (word == "u") {
                cell += QChar(ushort(short(number.toInt())));
                skip = 1;
            } else if (word == "tab") {
                cell += QLatin1Char('\t');
            } else if (word == "line") {
                cell += QLatin1Char('\n');
            } else if (word == "cell") {
                row << cell;
                cell.clear();
            } else if (word == "row") {
                rows << row;
                row.clear();
            } else if (word == "fonttbl") {
                // The font table is no cell text: skip to its closing brace.
                int depth = 1;
                // depth starts at 1 for the group that holds \fonttbl; the loop ends on the brace
                // that closes it, and that brace is consumed.
                while (i + 1 < bytes.size() && depth > 0) {
                    ++i;
                    if (bytes.at(i) == '{')
                        ++depth;
                    else if (bytes.at(i) == '}')
                        --depth;
                }
            } else if (word == "intbl" || word == "pard" || word == "trowd") {
                // \pard and \trowd discard pending text so paragraphs before the table or between
                // rows are not glued onto the next cell; \intbl is only consumed.
                if (word != "intbl")
                    cell.clear();
            }
            continue;
        }
        // Group braces and raw line breaks carry no cell text.
        if (c == '{' || c == '}' || c == '\n' || c == '\r')
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        cell += QLatin1Char(c);
    }
    return rows;
}

namespace {
// Reads len bytes at offset at as a little-endian unsigned number, highest byte first: bytes 0x34
// 0x12 with len 2 give 0x1234.
quint32 le(const QByteArray &b, qsizetype at, int len)
{
    quint32 v = 0;
    for (int i = len - 1; i >= 0; --i)
        v = (v << 8) | uchar(b.at(at + i));
    return v;
}
} // namespace

QByteArray zipMember(const QString &zipPath, const QString &member)
{
    QFile f(zipPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray zip = f.readAll();
    // The end-of-central-directory signature is searched from the end of the archive.
    const qsizetype end = zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0)
        return {};
    // Offset 10 of that record holds the total entry count and offset 16 the start of the central
    // directory.
    const int entries = int(le(zip, end + 10, 2));
    qsizetype at = le(zip, end + 16, 4);
    for (int e = 0; e < entries; ++e) {
        // Central header fields: method at 10, compressed size at 20, uncompressed size at 24,
        // name, extra and comment lengths at 28, 30 and 32, local header offset at 42, name at 46.
        const int method = int(le(zip, at + 10, 2));
        const quint32 packed = le(zip, at + 20, 4);
        const quint32 size = le(zip, at + 24, 4);
        const int nameLen = int(le(zip, at + 28, 2));
        const int extraLen = int(le(zip, at + 30, 2));
        const int commentLen = int(le(zip, at + 32, 2));
        const quint32 local = le(zip, at + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        // at moves past the variable parts to the next header before the name is compared, so
        // skipped entries keep the walk aligned.
        at += 46 + nameLen + extraLen + commentLen;
        if (name != member)
            continue;
        // Data begins after the 30-byte local header plus its own name and extra lengths, which
        // can differ from the central header's.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        const QByteArray raw = zip.mid(data, packed);
        // Method 0 is stored without compression.
        if (method == 0)
            return raw;
        // The output buffer is sized from the uncompressed size in the directory; -MAX_WBITS
        // selects raw deflate, which zip uses without a zlib header.
        QByteArray out(qsizetype(size), '\0');
        z_stream s {};
        inflateInit2(&s, -MAX_WBITS);
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.data()));
        s.avail_in = uInt(raw.size());
        s.next_out = reinterpret_cast<Bytef *>(out.data());
        s.avail_out = uInt(out.size());
        const int rc = inflate(&s, Z_FINISH);
        inflateEnd(&s);
        // One Z_FINISH call must reach the stream end; any other result yields an empty array.
        return rc == Z_STREAM_END ? out : QByteArray();
    }
    return {};
}

Sheet xlsxSheet(const QString &path)
{
    Sheet sheet;
    // When the member is absent the reader gets no data, the loop ends at once and the sheet is
    // empty.
    QXmlStreamReader xml(zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    static const QRegularExpression ref(QStringLiteral("^([A-Z]+)(\\d+)$"));
    SheetCell cell;
    int row = -1, column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            // A reference such as "AB12" gives column 1 for A, then 1*26+2 = 28 for B, minus 1 =
            // 27; row 12 - 1 = 11.
            const auto m = ref.match(xml.attributes().value(QLatin1String("r")).toString());
            column = 0;
            for (const QChar ch : m.captured(1))
                column = column * 26 + (ch.unicode() - 'A' + 1);
            --column;
            row = m.captured(2).toInt() - 1;
            cell = {};
            // A cell with no t attribute counts as a number.
            cell.number = xml.attributes().value(QLatin1String("t")).isEmpty();
        } else if (xml.isStartElement()
                   && (xml.name() == QLatin1String("t") || xml.name() == QLatin1String("v"))) {
            // Every <t> or <v> inside the cell is appended, so inline strings and values are read
            // alike.
            cell.text += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
            // The cell is stored when its element closes, after all its text. Rows and columns are
            // padded with default cells, so gaps in references read as empty text.
            while (sheet.size() <= row)
                sheet.append(QList<SheetCell>());
            while (sheet[row].size() <= column)
                sheet[row].append(SheetCell());
            sheet[row][column] = cell;
        }
    }
    return sheet;
}

} // namespace Readback
