#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// How the time charts group the days of the range.
enum class StatsPeriod { Day, Week, Month };

// One bar of a time chart: the days it covers (within the range) and its names.
struct StatsBucket
{
    QDate first;
    QDate last;
    QString key; // what the figures' SQL groups it under: its first day, or "yyyy-MM" for a month
    QString label; // the grid's text: "2026-03-14", "2026-03-09至03-15", "2026-03"
    QString axisLabel; // the chart's shorter one: "03-14", "03-09", "2026-03"
};

namespace StatsRange {

// The buckets of from … to, both days included: days, weeks from Monday to Sunday, or
// calendar months, the first and last cut to the range. None when the range is reversed.
QList<StatsBucket> buckets(const QDate &from, const QDate &to, StatsPeriod period);

// Days for a month at most, weeks for half a year at most, months beyond.
StatsPeriod defaultPeriod(const QDate &from, const QDate &to);

// More bars than this make a chart unreadable (and slow to draw).
constexpr int MaxBuckets = 400;
// The period wanted, or the next coarser one while the range would give too many bars.
StatsPeriod fittingPeriod(const QDate &from, const QDate &to, StatsPeriod wanted);

// The months (keys "yyyy-MM") the range touches; none when it is reversed.
QStringList months(const QDate &from, const QDate &to);

// The quick choices of the window, whole calendar periods around today.
enum class Quick { Today, ThisWeek, ThisMonth, ThisYear, LastYear };
struct Range
{
    QDate from;
    QDate to;
};
Range quick(Quick which, const QDate &today);

} // namespace StatsRange
