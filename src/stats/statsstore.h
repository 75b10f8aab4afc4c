#pragma once

#include "statsrange.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class ReadConnection;

// What the charts are asked for: a range of days (both included) and how the time charts
// group them. A reversed range asks for nothing and gets empty figures.
struct StatsRequest
{
    QDate from;
    QDate to;
    StatsPeriod period = StatsPeriod::Day;
};

// The points moved in one bucket, by the journal's reasons: purchases, referral bonuses,
// returns and exchanges, redemptions and anything else (opening balances); and the cash
// paid out with redemptions.
struct PointsFigure
{
    double purchase = 0;
    double referral = 0;
    double returned = 0; // negative
    double redeemed = 0; // negative
    double other = 0;
    double net = 0; // every movement of the bucket
    double cash = 0;
};

struct CategoryFigure
{
    QString category; // as the members hold it; empty for none
    qint64 members = 0;
    double points = 0;
};

struct TopMember
{
    QString card;
    QString name;
    QString category;
    double amount = 0;
};

namespace StatsStore {

// Every figure below is one SQL aggregate over indexed columns; sums of money and points are
// rounded to two decimals by the engine. Each runs on the connection it is given and throws
// DbError.

// One figure for each bucket of StatsRange::buckets(from, to, period).
QList<PointsFigure> points(const ReadConnection &db, const StatsRequest &request);
// 消费记录 amounts net of returns, one for each bucket.
QList<double> spending(const ReadConnection &db, const StatsRequest &request);
// Members whose card came into use in each month the range touches (StatsRange::months),
// counting only the days of the range.
QList<qint64> newMembers(const ReadConnection &db, const StatsRequest &request);
// Members by card category, whatever the range, ordered by category.
QList<CategoryFigure> categories(const ReadConnection &db);
// The points the members hold, negative balances left out: what the shop may still have
// to give.
double outstandingPoints(const ReadConnection &db);
// The members who spent most in the range (net of returns, more than nothing), at most
// Top of them, largest first; equal amounts by card number.
constexpr int Top = 20;
QList<TopMember> topMembers(const ReadConnection &db, const StatsRequest &request);

} // namespace StatsStore
