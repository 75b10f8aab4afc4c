#include "gbk.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// Text in the two-byte area of GB2312 (both bytes 0xA1 to 0xFE) that decodes cleanly. UTF-8
// Chinese alternates lead bytes with continuation bytes 0x80 to 0xBF, so a UTF-8 line almost
// never stays inside this area; a GBK line that leaves it (a rare character) is no UTF-8.
bool isPlainGbk(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80)
            continue;
        if (lead < 0xA1 || lead > 0xFE || i + 1 >= bytes.size())
            return false;
        const uchar trail = uchar(bytes[++i]);
        if (trail < 0xA1 || trail > 0xFE)
            return false;
    }
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    const QString text = gbk.decode(bytes);
    return !gbk.hasError() && !text.contains(QChar::ReplacementCharacter);
}

QString decodeLine(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (!isPlainGbk(bytes)) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString viaUtf8 = utf8.decode(bytes);
        if (!utf8.hasError())
            return viaUtf8;
    }
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    return gbk.decode(bytes);
}

} // namespace

namespace Gbk {

QByteArray encode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    const auto ucs4 = text.toUcs4();
    for (uint u : ucs4) {
        const char32_t cp = u;
        if (cp < 0x80) {
            out += char(cp);
            continue;
        }
        QStringEncoder enc("GBK", QStringConverter::Flag::Stateless);
        const QString one = QString::fromUcs4(&cp, 1);
        QByteArray bytes = enc.encode(one);
        // ICU substitutes unmappable characters instead of failing; a round trip tells.
        // GBK proper has two bytes for everything beyond ASCII.
        QStringDecoder dec("GBK", QStringConverter::Flag::Stateless);
        const QString back = dec.decode(bytes);
        if (enc.hasError() || bytes.size() != 2 || back != one)
            out += '?';
        else
            out += bytes;
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        text += decodeLine(QByteArrayView(bytes).sliced(start, end - start));
        if (end < bytes.size())
            text += QLatin1Char('\n');
        start = end + 1;
    }
    return text;
}

int byteLength(const QString &text)
{
    return int(encode(text).size());
}

} // namespace Gbk
