#pragma once

#include <QString>

// The one way a number becomes text anywhere in the program (fields, grid cells, receipts):
// at most 15 significant digits, "." as decimal point, no trailing zeros, and no exponent
// from 0.00001 up to below 1e15, so float noise like 0.30000000000000004 never shows.
QString NumberText(double value);

// Reads a number the way the windows hold them; blanks around it are allowed.
// Empty text, letters, two points and the like give ok == false and 0.
double TextNumber(const QString &text, bool *ok = nullptr);

// A total as a person adding the shown values gets it: each value is taken as the general
// conversion writes it and added exactly in decimal, so 160.96 and -152.45 make 8.51 (a sum
// of doubles shows 8.51000000000002). The total is written by the same rules as NumberText.
class DecimalSum
{
public:
    // False, and nothing added, for a text that is not a number.
    bool add(const QString &numberText);
    void add(double value);
    // units × 10^-decimals, exactly (a sum the database added as whole millionths).
    void addScaled(qint64 units, int decimals);
    QString text() const;

private:
    static constexpr int Decimals = 20;
    __int128 m_units = 0; // in 10^-Decimals
    // Beyond what the units hold (about 1.7e18): an ordinary sum of doubles.
    bool m_overflow = false;
    long double m_approximate = 0;
};
