#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Today and now, fixed by tests. Dates are stored "yyyy-MM-dd" and times "HH:mm:ss",
// so text order is time order.
namespace Clock {
QDateTime now();
QDate today();
// An invalid value lets the real clock run again. With a step, every reading moves the
// fixed clock on by that many milliseconds (for tests of readings that straddle a moment).
void setFixed(const QDateTime &moment, qint64 stepPerReading = 0);

QString dateText(const QDate &date);
QString timeText(const QTime &time);
inline QString todayText() { return dateText(today()); }
inline QString nowTimeText() { return timeText(now().time()); }

// A save's date and time, read at one moment: two readings could straddle midnight.
struct Stamp
{
    QString date;
    QString time;
};
Stamp stamp();
} // namespace Clock
