/*
 * Builds and runs the SQL behind the statistics charts and tables. The time-chart figures in
 * points() and spending() go through two stages. An inner statement sums the range's rows per day.
 * bucketed() then wraps it with a key expression from bucketKey() and groups the daily rows again
 * by bucket. byBucket() lays the result out as exactly one row per StatsRange bucket, with zeros
 * where the engine returned nothing. A Statement carries its bind values in the order their
 * placeholders appear in the finished text, so every concatenation of values has to follow the
 * text's layout. newMembers(), categories(), outstandingPoints() and topMembers() each run a
 * single statement directly.
 */
#include "statsstore.h"

#include "data/readconnection.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariantList>

namespace {

// The journal's reasons, as the business windows write them.
const QString Purchase = QStringLiteral("购物消费");
// These strings are compared with = and in (…) against 增减原因 in points(), so a reason written
// differently anywhere falls into 其他积分.
const QString Referral = QStringLiteral("引荐会员");
const QString Return = QStringLiteral("退货");
const QString Exchange = QStringLiteral("换货");
const QString Redemption = QStringLiteral("兑换积分");

// SQL text with its ? placeholders, plus the values to bind to them, in placeholder order.
struct Statement
{
    QString text;
    QVariantList values;
};

// The bucket a day falls in, as an SQL expression over a 'yyyy-MM-dd' column: the day
// itself, its month, or the first day of its week within the range.
Statement bucketKey(const QString &column, const QList<StatsBucket> &buckets, StatsPeriod period)
{
    // Day and Month need no parameters: the day is its own key, and the first seven characters of
    // '2026-03-14' give '2026-03', the month bucket's key.
    switch (period) {
    case StatsPeriod::Day:
        return {column, {}};
    case StatsPeriod::Month:
        return {QStringLiteral("substr(%1, 1, 7)").arg(column), {}};
    case StatsPeriod::Week:
        break;
    }
    // Week keys are not computable from the date alone, because the first and last weeks are cut
    // to the range, so each bucket's first day is tested explicitly.
    Statement s{QStringLiteral("case"), {}};
    // Tested from the last bucket back, so the first match is the latest bucket starting on or
    // before the day. For 2026-03-11 (a Wednesday) to 2026-03-20, the keys are '2026-03-11' and
    // '2026-03-16': '2026-03-18' gets the second and '2026-03-12' the first. The text comparison
    // is correct because 'yyyy-MM-dd' sorts like the date.
    for (qsizetype i = buckets.size() - 1; i >= 0; --i) {
        s.text += QStringLiteral(" when %1 >= ? then ?").arg(column);
        s.values << buckets.at(i).key << buckets.at(i).key;
    }
    s.text += QStringLiteral(" end");
    return s;
}

// Daily sums first, in the order of the date index; then the few daily rows into buckets.
// sums are "expression as name" terms over the daily rows d.
Statement bucketed(const QString &daily, const QVariantList &dailyValues, const QStringList &dailyColumns,
                   const QStringList &sums, const QVariantList &sumValues, const QList<StatsBucket> &buckets,
                   StatsPeriod period)
{
    // Built over d.日期, the alias the wrapper gives the daily rows.
    const Statement key = bucketKey(QStringLiteral("d.日期"), buckets, period);
    QStringList carried;
    for (const QString &c : dailyColumns)
        carried << QStringLiteral("d.") + c;
    Statement s;
    // The carried columns keep their names through the subquery b, so the sum terms can name them
    // bare.
    s.text = QStringLiteral("select 期间, %1\nfrom (select %2 as 期间, %3\n      from (%4) d) b\n"
                            "group by 期间 order by 期间")
                 .arg(sums.join(QStringLiteral(", ")), key.text, carried.join(QStringLiteral(", ")), daily);
    // Sum terms come first in the text, then the key in the middle select, then the daily
    // statement innermost; the values must be joined in that same order or they bind to the wrong
    // placeholders.
    s.values = sumValues + key.values + dailyValues;
    return s;
}

QString rounded(const QString &expression)
{
    return QStringLiteral("round(cast(%1 as numeric), 2)").arg(expression);
}

// The rows of a bucketed statement by their bucket's key.
template<typename Row, typename Read>
QList<Row> byBucket(const ReadConnection &db, const Statement &s, const QList<StatsBucket> &buckets, Read read)
{
    // Keys are unique because of the group by, so insert never replaces a row.
    QHash<QString, Row> found;
    {
        QSqlQuery q = db.exec(s.text, s.values);
        while (q.next())
            found.insert(q.value(0).toString(), read(q));
    }
    QList<Row> rows;
    // Buckets with no rows get Row{}, zero for every figure, so the list always matches the
    // buckets one to one.
    for (const StatsBucket &b : buckets)
        rows << found.value(b.key, Row{});
    return rows;
}

QVariantList dates(const StatsRequest &r)
{
    // Both ends are bound as 'yyyy-MM-dd' text, and between includes both, matching the range's
    // meaning.
    return {r.from.toString(QStringLiteral("yyyy-MM-dd")), r.to.toString(QStringLiteral("yyyy-MM-dd"))};
}

} // namespace

namespace StatsStore {

QList<PointsFigure> points(const ReadConnection &db, const StatsRequest &request)
{
    const QList<StatsBucket> buckets = StatsRange::buckets(request.from, request.to, request.period);
    // A reversed range gives no buckets, so no query runs and the result is empty.
    if (buckets.isEmpty())
        return {};
    const QString daily = QStringLiteral(
        "select 日期, 增减原因, sum(增减积分) as 积分, sum(返现金) as 返现金 from 流水记录 "
        "where 日期 between ? and ? group by 日期, 增减原因");
    const auto reasonSum = [](const QString &condition, const QString &name) {
        return rounded(QStringLiteral("sum(case when %1 then 积分 else 0 end)").arg(condition))
               + QStringLiteral(" as ") + name;
    };
    // Placeholders in order: one, one, two, one and five, ten in all, to be matched by sumValues.
    const QStringList sums{
        reasonSum(QStringLiteral("增减原因 = ?"), QStringLiteral("购物积分")),
        reasonSum(QStringLiteral("增减原因 = ?"), QStringLiteral("引荐积分")),
        reasonSum(QStringLiteral("增减原因 in (?, ?)"), QStringLiteral("退换货积分")),
        reasonSum(QStringLiteral("增减原因 = ?"), QStringLiteral("兑换积分")),
        rounded(QStringLiteral("sum(case when 增减原因 in (?, ?, ?, ?, ?) then 0 else 积分 end)"))
            + QStringLiteral(" as 其他积分"),
        rounded(QStringLiteral("sum(积分)")) + QStringLiteral(" as 净增积分"),
        rounded(QStringLiteral("sum(返现金)")) + QStringLiteral(" as 返现金"),
    };
    // The first five fill the four reason sums; the second five repeat them for the not-in list of
    // 其他积分, so 净增积分 equals the other five point sums added together.
    const QVariantList sumValues{Purchase, Referral, Return, Exchange, Redemption,
                                 Purchase, Referral, Return, Exchange, Redemption};
    const Statement s = bucketed(daily, dates(request),
                                 {QStringLiteral("增减原因"), QStringLiteral("积分"), QStringLiteral("返现金")},
                                 sums, sumValues, buckets, request.period);
    // Column 0 is the bucket key; columns 1 to 7 follow the sum terms and fill PointsFigure's
    // fields in their declared order.
    return byBucket<PointsFigure>(db, s, buckets, [](const QSqlQuery &q) {
        return PointsFigure{q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                            q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble(),
                            q.value(7).toDouble()};
    });
}

QList<double> spending(const ReadConnection &db, const StatsRequest &request)
{
    const QList<StatsBucket> buckets = StatsRange::buckets(request.from, request.to, request.period);
    if (buckets.isEmpty())
        return {};
    const QString daily = QStringLiteral("select 日期, sum(消费金额) as 金额 from 消费记录 "
                                         "where 日期 between ? and ? group by 日期");
    // One sum term with no parameters, so its sum values are empty.
    const Statement s = bucketed(daily, dates(request), {QStringLiteral("金额")},
                                 {rounded(QStringLiteral("sum(金额)")) + QStringLiteral(" as 消费金额")}, {},
                                 buckets, request.period);
    return byBucket<double>(db, s, buckets, [](const QSqlQuery &q) { return q.value(1).toDouble(); });
}

QList<qint64> newMembers(const ReadConnection &db, const StatsRequest &request)
{
    // Months rather than buckets: the counts follow StatsRange::months, whatever the request's
    // period.
    const QStringList months = StatsRange::months(request.from, request.to);
    if (months.isEmpty())
        return {};
    QHash<QString, qint64> found;
    {
        QSqlQuery q = db.exec(QStringLiteral("select substr(起用日期, 1, 7) as 月份, count(*) as 人数 "
                                             "from 会员卡信息 where 起用日期 between ? and ? "
                                             "group by substr(起用日期, 1, 7) order by 月份"),
                              dates(request));
        while (q.next())
            found.insert(q.value(0).toString(), q.value(1).toLongLong());
    }
    QList<qint64> counts;
    // Months without any new member count 0, so the list matches months one to one.
    for (const QString &m : months)
        counts << found.value(m, 0);
    return counts;
}

QList<CategoryFigure> categories(const ReadConnection &db)
{
    QList<CategoryFigure> result;
    // Not limited by date. Negative balances add nothing to a category's points, and a null
    // category sorts first and reads as an empty string.
    QSqlQuery q = db.exec(QStringLiteral(
        "select 卡类别, count(*) as 会员数, "
        "round(cast(sum(case when 积分 > 0 then 积分 else 0 end) as numeric), 2) as 积分 "
        "from 会员卡信息 group by 卡类别 order by 卡类别 nulls first"));
    while (q.next())
        result << CategoryFigure{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toDouble()};
    return result;
}

double outstandingPoints(const ReadConnection &db)
{
    QSqlQuery q = db.exec(QStringLiteral(
        "select round(cast(sum(case when 积分 > 0 then 积分 else 0 end) as numeric), 2) from 会员卡信息"));
    // A sum over no rows is null, and a null value reads as 0.
    return q.next() ? q.value(0).toDouble() : 0;
}

QList<TopMember> topMembers(const ReadConnection &db, const StatsRequest &request)
{
    QList<TopMember> result;
    // Invalid or reversed dates give an empty list without querying.
    if (!request.from.isValid() || !request.to.isValid() || request.from > request.to)
        return result;
    // One short indexed read per member, in card order: cheaper than sorting a year's
    // consumption rows by card.
    QSqlQuery q = db.exec(
        QStringLiteral(
            "select 会员卡号, 会员姓名, 卡类别, round(cast(消费金额 as numeric), 2) as 消费金额\n"
            "from (select m.会员卡号, m.会员姓名, m.卡类别,\n"
            "             (select coalesce(sum(c.消费金额), 0) from 消费记录 c\n"
            "              where c.会员卡号 = m.会员卡号 and c.日期 between ? and ?) as 消费金额\n"
            "      from 会员卡信息 m) t\n"
            "order by t.消费金额 desc, t.会员卡号 limit %1")
            .arg(Top),
        dates(request));
    // Rows come largest first, so the first amount at or below zero ends the list. The amount is
    // rounded before the test, so 0.004 becomes 0 and is left out.
    while (q.next()) {
        const double amount = q.value(3).toDouble();
        if (amount <= 0)
            break;
        result << TopMember{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), amount};
    }
    return result;
}

} // namespace StatsStore
