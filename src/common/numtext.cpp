/*
 * Turns doubles into the program's one text form, reads such text back, and keeps exact decimal
 * totals. NumberText formats through fifteen significant digits from snprintf and picks plain or E
 * notation by the exponent. TextNumber accepts only a strict decimal form before handing it to the
 * C locale. DecimalSum parses each added text into a 128-bit count of 10^-20 units and also keeps
 * a long double running sum, which stands in for the exact total once any value or the total
 * leaves the units' range. Its text() rounds to fifteen digits and lays out the result by the same
 * rules as NumberText.
 */
#include "numtext.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>

QString NumberText(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return QStringLiteral("0");

    char buf[64];
    // %.14e gives one digit before the point and 14 after, so 15 significant digits already
    // rounded: 0.1+0.2 prints 3.00000000000000e-01.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    // buf: [-]d.ddddddddddddddde[+-]xx
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    QByteArray digits;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const int exponent = std::atoi(p + 1);
    // Trailing zeros go, keeping at least one digit; the example above leaves digits "3" with
    // exponent -1, which the middle branch writes as 0.3.
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QByteArray out;
    if (negative)
        out += '-';
    // An exponent of -6 or below, or of 15 and up, takes E notation: 1e-6 gives "1E-6" and 1e15
    // gives "1E15".
    if (exponent < -5 || exponent >= 15) {
        out += digits.at(0);
        if (digits.size() > 1)
            out += '.' + digits.mid(1);
        out += 'E';
        out += QByteArray::number(exponent);
    } else if (exponent < 0) {
        out += "0." + QByteArray(-exponent - 1, '0') + digits;
    } else {
        // 1234.5 has digits "12345" and exponent 3, so four integer digits and "1234.5"; 1500 has
        // digits "15", padded to "1500".
        const int intDigits = exponent + 1;
        if (digits.size() <= intDigits) {
            out += digits + QByteArray(intDigits - digits.size(), '0');
        } else {
            out += digits.left(intDigits) + '.' + digits.mid(intDigits);
        }
    }
    return QString::fromLatin1(out);
}

double TextNumber(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    bool good = false;
    double v = 0;
    // Only plain decimal notation: digits with at most one point and an optional sign.
    static const auto plain = [](const QString &s) {
        // A sign counts only as the first character and digits only in ASCII, so "1-2" or
        // full-width digits fail, and "-" alone has no digit and fails.
        int points = 0, digits = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            if (c == QLatin1Char('.')) {
                if (++points > 1)
                    return false;
            } else if (c.isDigit() && c.unicode() < 128) {
                ++digits;
            } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0) {
            } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && digits > 0) {
                // exponent part: the rest must be an optionally signed integer
                const QString rest = s.mid(i + 1);
                bool intOk = false;
                // The exponent needs a digit before it and an integer after it that runs to the
                // end: "1e" and "e5" both fail.
                rest.toInt(&intOk);
                return intOk;
            } else {
                return false;
            }
        }
        return digits > 0;
    };
    if (plain(t)) {
        v = QLocale::c().toDouble(t, &good);
        // Text that is plain but too large to hold, such as 1e999, is refused.
        if (good && !std::isfinite(v))
            good = false;
    }
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

namespace {

using Int128 = __int128;

Int128 power10(int n)
{
    Int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Far from the edge of 128 bits, so the sums of many such values still fit.
constexpr Int128 UnitsLimit = Int128(1) << 120;

QByteArray decimalDigits(Int128 magnitude)
{
    QByteArray digits;
    for (; magnitude > 0; magnitude /= 10)
        digits.prepend(char('0' + int(magnitude % 10)));
    return digits.isEmpty() ? QByteArray("0") : digits;
}

} // namespace

bool DecimalSum::add(const QString &numberText)
{
    // [-]digits[.digits][E[-+]digits], as the general conversion and the user write numbers.
    const QString t = numberText.trimmed();
    qsizetype i = 0;
    const bool negative = i < t.size() && t.at(i) == QLatin1Char('-');
    if (negative || (i < t.size() && t.at(i) == QLatin1Char('+')))
        ++i;
    QByteArray digits;
    int pointAt = -1;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('.') && pointAt < 0)
            pointAt = int(digits.size());
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += char(c.unicode());
        else
            break;
    }
    if (digits.isEmpty())
        return false;
    int exponent = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('E') || t.at(i) == QLatin1Char('e'))) {
        bool ok = false;
        exponent = t.mid(i + 1).toInt(&ok);
        if (!ok)
            return false;
        i = t.size();
    }
    if (i != t.size())
        return false;
    // Every accepted text enters the approximate sum, including those below that only set the
    // overflow flag.
    const long double value = std::strtold(t.toLatin1().constData(), nullptr);
    if (!std::isfinite(value))
        return false;
    m_approximate += value;

    // value = ±digits × 10^-decimals; leading zeros change neither.
    const qint64 decimals = qint64(pointAt < 0 ? 0 : digits.size() - pointAt) - exponent;
    // Stripped only after decimals is fixed: "0.05" keeps decimals 2 and becomes mantissa 5.
    while (digits.size() > 1 && digits.startsWith('0'))
        digits.remove(0, 1);
    Int128 units = 0;
    // Decimals below -16 would need a shift of more than 36 digits; 36 digits is also the most a
    // mantissa here may have.
    if (digits.size() > 36 || decimals < Decimals - 36) {
        m_overflow = true; // more digits than anything the program writes, or too large
        return true;
    }
    Int128 mantissa = 0;
    for (const char d : std::as_const(digits))
        mantissa = mantissa * 10 + (d - '0');
    if (decimals > Decimals) {
        // Below 10^-20 nothing is ever shown: half up on the magnitude.
        const qint64 drop = decimals - Decimals;
        if (drop <= 36) {
            const Int128 p = power10(int(drop));
            // 5E-21 drops one digit: (5 + 5) / 10 gives 1 unit, while 4E-21 gives 0. A drop above
            // 36 leaves 0, which the rounding would give anyway since the mantissa has at most 36
            // digits.
            units = (mantissa + p / 2) / p;
        }
    } else {
        const int shift = int(Decimals - decimals);
        // The limit is 2^120 units, about 1.3e16 in value; 160.96 becomes 16096 × 10^18 units.
        if (mantissa > UnitsLimit / power10(shift)) {
            m_overflow = true;
            return true;
        }
        units = mantissa * power10(shift);
    }
    m_units += negative ? -units : units;
    // The flag never clears; from then on text() reports the approximate sum.
    if (m_units > UnitsLimit || m_units < -UnitsLimit)
        m_overflow = true;
    return true;
}

void DecimalSum::add(double value)
{
    // A double is taken as NumberText shows it, so 0.1+0.2 adds exactly 0.3; infinities and NaN
    // add nothing.
    if (std::isfinite(value))
        add(NumberText(value));
}

void DecimalSum::addScaled(qint64 units, int decimals)
{
    // 1234567 with 6 decimals becomes "1234567E-6", which the text parser reads exactly as
    // 1.234567.
    add(QString::number(units) + QStringLiteral("E-") + QString::number(decimals));
}

QString DecimalSum::text() const
{
    if (m_overflow)
        return NumberText(double(m_approximate));
    if (m_units == 0)
        return QStringLiteral("0");
    const bool negative = m_units < 0;
    Int128 magnitude = negative ? -m_units : m_units;
    QByteArray digits = decimalDigits(magnitude);
    // At most 15 significant digits, half up, like the general conversion.
    int dropped = 0;
    if (digits.size() > 15) {
        dropped = int(digits.size()) - 15;
        const Int128 p = power10(dropped);
        // 160.96 and -152.45 give 851 × 10^18 units: 21 digits, so 6 are dropped, leaving
        // "851000000000000". A carry such as 9999999999999995 to 1000000000000000 shows in the new
        // length.
        digits = decimalDigits((magnitude + p / 2) / p);
    }
    // The leading digit stands for 10^exponent.
    const int exponent = int(digits.size()) - 1 + dropped - Decimals;
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    const QByteArray sign = negative ? QByteArray("-") : QByteArray();
    if (exponent < -5 || exponent >= 15) {
        // Outside plain notation the conversion's own rules apply.
        const QByteArray fraction = digits.size() > 1 ? '.' + digits.mid(1) : QByteArray();
        const QByteArray scientific = sign + digits.left(1) + fraction + 'E' + QByteArray::number(exponent);
        // Going through a double lets NumberText write the E form, so both paths print alike.
        return NumberText(QLocale::c().toDouble(QString::fromLatin1(scientific)));
    }
    if (exponent < 0)
        return QString::fromLatin1(sign + "0." + QByteArray(-exponent - 1, '0') + digits);
    const int intDigits = exponent + 1;
    if (digits.size() <= intDigits)
        return QString::fromLatin1(sign + digits + QByteArray(intDigits - digits.size(), '0'));
    return QString::fromLatin1(sign + digits.left(intDigits) + '.' + digits.mid(intDigits));
}
