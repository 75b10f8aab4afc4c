/*
 * Cuts a date range into consecutive day, week or month buckets and chooses a bucket size for a
 * range. It also gives the quick ranges behind the window's buttons. Each bucket starts the day
 * after the previous one's last day, and the first and last buckets are clipped to the range.
 */
#include "statsrange.h"

#include "common/clock.h"

namespace {

QDate monday(const QDate &day)
{
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday). A Wednesday (3) steps back 2 days.
    return day.addDays(1 - day.dayOfWeek());
}

QDate lastOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), day.daysInMonth());
}

QString monthKey(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM"));
}

} // namespace

namespace StatsRange {

QList<StatsBucket> buckets(const QDate &from, const QDate &to, StatsPeriod period)
{
    QList<StatsBucket> result;
    // An invalid or reversed range gives no buckets.
    if (!from.isValid() || !to.isValid() || from > to)
        return result;
    for (QDate day = from; day <= to;) {
        StatsBucket b;
        b.first = day;
        switch (period) {
        case StatsPeriod::Day:
            b.last = day;
            b.key = Clock::dateText(day);
            b.label = b.key;
            b.axisLabel = day.toString(QStringLiteral("MM-dd"));
            break;
        case StatsPeriod::Week:
            // A week ends on Sunday or at to. If the range starts on a Thursday, the first bucket
            // is Thursday to Sunday and the next starts on Monday.
            b.last = qMin(monday(day).addDays(6), to);
            b.key = Clock::dateText(day);
            // The end date names its year only when it differs from the start's year.
            b.label = b.key + QStringLiteral("至")
                + b.last.toString(b.last.year() == day.year() ? QStringLiteral("MM-dd")
                                                              : QStringLiteral("yyyy-MM-dd"));
            b.axisLabel = day.toString(QStringLiteral("MM-dd"));
            break;
        case StatsPeriod::Month:
            b.last = qMin(lastOfMonth(day), to);
            b.key = monthKey(day);
            b.label = b.key;
            b.axisLabel = b.key;
            break;
        }
        result << b;
        day = b.last.addDays(1);
    }
    return result;
}

StatsPeriod defaultPeriod(const QDate &from, const QDate &to)
{
    // Counts both ends. Up to 31 days uses days, up to 183 uses weeks, and anything longer uses
    // months.
    const qint64 days = from.daysTo(to) + 1;
    if (days <= 31)
        return StatsPeriod::Day;
    if (days <= 183)
        return StatsPeriod::Week;
    return StatsPeriod::Month;
}

StatsPeriod fittingPeriod(const QDate &from, const QDate &to, StatsPeriod wanted)
{
    const qint64 days = from.daysTo(to) + 1;
    // The two steps cascade, so a long range asked for by day can end up by month. Month is never
    // changed.
    if (wanted == StatsPeriod::Day && days > MaxBuckets)
        wanted = StatsPeriod::Week;
    if (wanted == StatsPeriod::Week && days > qint64(MaxBuckets) * 7)
        wanted = StatsPeriod::Month;
    return wanted;
}

QStringList months(const QDate &from, const QDate &to)
{
    QStringList keys;
    for (const StatsBucket &b : buckets(from, to, StatsPeriod::Month))
        keys << b.key;
    return keys;
}

Range quick(Quick which, const QDate &today)
{
    switch (which) {
    case Quick::Today:
        return {today, today};
    case Quick::ThisWeek:
        // The week runs Monday to Sunday, and this month and this year run to their last day. The
        // end of a quick range may therefore lie after today.
        return {monday(today), monday(today).addDays(6)};
    case Quick::ThisMonth:
        return {QDate(today.year(), today.month(), 1), lastOfMonth(today)};
    case Quick::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case Quick::LastYear:
        return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    }
    return {today, today};
}

} // namespace StatsRange
