/*
 * Tests the statistics layer on its own, without a window. StatsRange splits a date range into
 * day, week or month buckets, proposes a period for a range's length, and works out the quick
 * ranges; those are checked against literal rows. StatsComputer's figures over the AddStatsShop
 * data are checked twice: once against independent SQL, bucket by bucket, and once against totals
 * worked out by hand. A last test reads on a worker thread while the main connection holds an open
 * transaction. Tests that read figures build their own Fixture and shop first, because compute
 * reads whatever database ReadConnection::currentLocation names.
 */
#include "shop.h"

#include "common/clock.h"
#include "data/readconnection.h"
#include "data/sql.h"
#include "stats/statscharts.h"
#include "stats/statscomputer.h"
#include "support/testmain.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

// Registers StatsPeriod as a metatype so that it can serve as a QTest column type and be read back
// with QFETCH.
Q_DECLARE_METATYPE(StatsPeriod)

namespace {

// Points and money are compared as whole cents, rounded half away from zero. A double sum such as
// 0.1 + 0.2 and a SQL sum of the same rows then both give 30, where an exact double comparison
// could fail.
qint64 cents(double value)
{
    return std::llround(value * 100);
}

// Joins a bucket's five fields with '|' in the order that the buckets_data column describes. The
// same text labels the failing bucket in figuresMatchIndependentSql.
QString bucketText(const StatsBucket &b)
{
    return QStringList{b.key, Clock::dateText(b.first), Clock::dateText(b.last), b.label, b.axisLabel}.join('|');
}

// Reads from the location that the read connection points at now, so the caller's Fixture and shop
// must exist before this runs.
StatsFigures compute(const QDate &from, const QDate &to, StatsPeriod period)
{
    return StatsComputer::compute(ReadConnection::currentLocation(), StatsRequest{from, to, period});
}

// Keeps only the card numbers of the ranking, in rank order, so that two rankings compare as plain
// lists.
QStringList topCards(const StatsFigures &f)
{
    QStringList cards;
    for (const TopMember &m : f.top)
        cards << m.card;
    return cards;
}

} // namespace

class TestStats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buckets_data();
    void buckets();
    void periods_data();
    void periods();
    void quickRanges_data();
    void quickRanges();
    void figuresMatchIndependentSql_data();
    void figuresMatchIndependentSql();
    void handCheckedFigures();
    void readsBesideAnOpenSave();
};

void TestStats::buckets_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<StatsPeriod>("period");
    QTest::addColumn<QStringList>("buckets"); // key|first|last|label|axis label
    QTest::newRow("one day") << QDate(2026, 3, 14) << QDate(2026, 3, 14) << StatsPeriod::Day
                             << QStringList{"2026-03-14|2026-03-14|2026-03-14|2026-03-14|03-14"};
    QTest::newRow("days over a month's end")
        << QDate(2026, 2, 27) << QDate(2026, 3, 1) << StatsPeriod::Day
        << QStringList{"2026-02-27|2026-02-27|2026-02-27|2026-02-27|02-27",
                       "2026-02-28|2026-02-28|2026-02-28|2026-02-28|02-28",
                       "2026-03-01|2026-03-01|2026-03-01|2026-03-01|03-01"};
    // Weeks run from Monday to Sunday; the first and the last are cut to the range.
    QTest::newRow("weeks over a month's end")
        << QDate(2026, 2, 25) << QDate(2026, 3, 10) << StatsPeriod::Week
        << QStringList{"2026-02-25|2026-02-25|2026-03-01|2026-02-25至03-01|02-25",
                       "2026-03-02|2026-03-02|2026-03-08|2026-03-02至03-08|03-02",
                       "2026-03-09|2026-03-09|2026-03-10|2026-03-09至03-10|03-09"};
    // A whole Monday-to-Sunday week that crosses into a new year stays one bucket. Because its two
    // ends fall in different years, its label carries the full date on both sides.
    QTest::newRow("a week over the year's end")
        << QDate(2025, 12, 29) << QDate(2026, 1, 4) << StatsPeriod::Week
        << QStringList{"2025-12-29|2025-12-29|2026-01-04|2025-12-29至2026-01-04|12-29"};
    // Months are cut to the range at both ends, so December starts on the 15th and February ends
    // on the 10th. A month's key, label and axis label are all written as year and month.
    QTest::newRow("months over the year's end")
        << QDate(2025, 12, 15) << QDate(2026, 2, 10) << StatsPeriod::Month
        << QStringList{"2025-12|2025-12-15|2025-12-31|2025-12|2025-12", "2026-01|2026-01-01|2026-01-31|2026-01|2026-01",
                       "2026-02|2026-02-01|2026-02-10|2026-02|2026-02"};
    QTest::newRow("February of a leap year") << QDate(2024, 2, 1) << QDate(2024, 2, 29) << StatsPeriod::Month
                                             << QStringList{"2024-02|2024-02-01|2024-02-29|2024-02|2024-02"};
    // A reversed range and invalid dates both give an empty list rather than an error.
    QTest::newRow("reversed") << QDate(2026, 3, 31) << QDate(2026, 3, 1) << StatsPeriod::Day << QStringList{};
    QTest::newRow("no dates") << QDate() << QDate() << StatsPeriod::Month << QStringList{};
}

void TestStats::buckets()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(StatsPeriod, period);
    QFETCH(QStringList, buckets);
    QStringList texts;
    for (const StatsBucket &b : StatsRange::buckets(from, to, period))
        texts << bucketText(b);
    QCOMPARE(texts, buckets);
}

void TestStats::periods_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<StatsPeriod>("wanted");
    QTest::addColumn<StatsPeriod>("proposed"); // for a range of that many days
    QTest::addColumn<StatsPeriod>("fitting"); // what the wanted one becomes
    // Each row is a range of that many days starting 2020-01-01. The rows bracket the bucket
    // limit: 365 daily buckets are kept, but 401 are not, so Day falls back to Week there. For
    // 36500 days Day skips Week and goes straight to Month, since weeks would also be too many.
    QTest::newRow("a month") << 31 << StatsPeriod::Day << StatsPeriod::Day << StatsPeriod::Day;
    QTest::newRow("a month and a day") << 32 << StatsPeriod::Day << StatsPeriod::Week << StatsPeriod::Day;
    QTest::newRow("half a year") << 183 << StatsPeriod::Month << StatsPeriod::Week << StatsPeriod::Month;
    QTest::newRow("a year by day") << 365 << StatsPeriod::Day << StatsPeriod::Month << StatsPeriod::Day;
    QTest::newRow("too many days") << 401 << StatsPeriod::Day << StatsPeriod::Month << StatsPeriod::Week;
    QTest::newRow("too many weeks") << 2801 << StatsPeriod::Week << StatsPeriod::Month << StatsPeriod::Month;
    QTest::newRow("decades by day") << 36500 << StatsPeriod::Day << StatsPeriod::Month << StatsPeriod::Month;
}

void TestStats::periods()
{
    QFETCH(int, days);
    QFETCH(StatsPeriod, wanted);
    QFETCH(StatsPeriod, proposed);
    QFETCH(StatsPeriod, fitting);
    const QDate from(2020, 1, 1);
    // The range is inclusive, so 31 days run from 2020-01-01 to 2020-01-31.
    const QDate to = from.addDays(days - 1);
    QCOMPARE(StatsRange::defaultPeriod(from, to), proposed);
    QCOMPARE(StatsRange::fittingPeriod(from, to, wanted), fitting);
    // The fitted period must stay within MaxBuckets, except Month, the coarsest, which may exceed
    // it. A hundred years by month gives about 1200 buckets.
    QVERIFY(StatsRange::buckets(from, to, fitting).size() <= StatsRange::MaxBuckets
            || fitting == StatsPeriod::Month);
}

void TestStats::quickRanges_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("which");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // 2026-03-14 is a Saturday. Weeks run Monday to Sunday, so Saturday and Sunday both fall in
    // the week of 03-09, and Monday 03-16 starts the next one.
    const QDate saturday(2026, 3, 14), sunday(2026, 3, 15), monday(2026, 3, 16);
    using Q = StatsRange::Quick;
    QTest::newRow("today") << saturday << int(Q::Today) << saturday << saturday;
    QTest::newRow("this week, Saturday") << saturday << int(Q::ThisWeek) << QDate(2026, 3, 9) << sunday;
    QTest::newRow("this week, Sunday") << sunday << int(Q::ThisWeek) << QDate(2026, 3, 9) << sunday;
    QTest::newRow("this week, Monday") << monday << int(Q::ThisWeek) << monday << QDate(2026, 3, 22);
    QTest::newRow("this week over the year's end")
        << QDate(2026, 1, 1) << int(Q::ThisWeek) << QDate(2025, 12, 29) << QDate(2026, 1, 4);
    QTest::newRow("this month") << saturday << int(Q::ThisMonth) << QDate(2026, 3, 1) << QDate(2026, 3, 31);
    QTest::newRow("this month, February") << QDate(2024, 2, 10) << int(Q::ThisMonth) << QDate(2024, 2, 1)
                                          << QDate(2024, 2, 29);
    QTest::newRow("this year") << saturday << int(Q::ThisYear) << QDate(2026, 1, 1) << QDate(2026, 12, 31);
    QTest::newRow("last year") << saturday << int(Q::LastYear) << QDate(2025, 1, 1) << QDate(2025, 12, 31);
}

void TestStats::quickRanges()
{
    QFETCH(QDate, today);
    QFETCH(int, which);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    // Today is passed in rather than read from a clock, so the rows hold on any day.
    const StatsRange::Range r = StatsRange::quick(StatsRange::Quick(which), today);
    QCOMPARE(r.from, from);
    QCOMPARE(r.to, to);
}

void TestStats::figuresMatchIndependentSql_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<StatsPeriod>("period");
    QTest::newRow("one day") << QDate(2026, 3, 14) << QDate(2026, 3, 14) << StatsPeriod::Day;
    QTest::newRow("a month by day") << QDate(2026, 3, 1) << QDate(2026, 3, 31) << StatsPeriod::Day;
    QTest::newRow("days over the year's end") << QDate(2025, 12, 28) << QDate(2026, 1, 3) << StatsPeriod::Day;
    QTest::newRow("weeks over a month's end") << QDate(2026, 2, 16) << QDate(2026, 3, 15) << StatsPeriod::Week;
    QTest::newRow("weeks over the year's end, cut") << QDate(2025, 12, 31) << QDate(2026, 1, 10) << StatsPeriod::Week;
    QTest::newRow("months over the year's end, cut") << QDate(2025, 12, 15) << QDate(2026, 3, 14) << StatsPeriod::Month;
    QTest::newRow("a year by month") << QDate(2026, 1, 1) << QDate(2026, 12, 31) << StatsPeriod::Month;
    QTest::newRow("two years by month") << QDate(2025, 1, 1) << QDate(2026, 12, 31) << StatsPeriod::Month;
    QTest::newRow("a year by week") << QDate(2025, 3, 1) << QDate(2026, 2, 28) << StatsPeriod::Week;
    QTest::newRow("nothing happened") << QDate(2024, 5, 1) << QDate(2024, 5, 31) << StatsPeriod::Day;
    // A reversed range still has to give matching empty lists and no error.
    QTest::newRow("reversed") << QDate(2026, 3, 31) << QDate(2026, 1, 1) << StatsPeriod::Day;
}

// Every figure against plain SQL of its own, bucket by bucket: sums over the bucket's days,
// counts over the month's days within the range, the members' spending grouped by card.
void TestStats::figuresMatchIndependentSql()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(StatsPeriod, period);
    Fixture fx;
    AddStatsShop(fx);
    const StatsFigures f = compute(from, to, period);
    QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
    // The expected buckets come from the same StatsRange call, so the figures' buckets, points and
    // spending must each hold one entry per bucket.
    const QList<StatsBucket> buckets = StatsRange::buckets(from, to, period);
    QCOMPARE(f.buckets.size(), buckets.size());
    QCOMPARE(f.points.size(), buckets.size());
    QCOMPARE(f.spending.size(), buckets.size());

    // These are the reasons that have their own figure. The other figure's condition also tests is
    // null, because in SQL "not in" on a null reason yields null and would drop the 2026-03-14 row
    // that has no reason.
    const QString known = "('购物消费', '引荐会员', '退货', '换货', '兑换积分')";
    for (int i = 0; i < buckets.size(); ++i) {
        const QVariantList days{Clock::dateText(buckets.at(i).first), Clock::dateText(buckets.at(i).last)};
        const auto journal = [&](const QString &sum, const QString &condition) {
            // Sums one journal column over the bucket's days, both ends included, for the rows
            // that meet the condition. Coalesce turns an empty bucket's null sum into 0 so it
            // matches a zero figure.
            return cents(fx.scalar(QString("select coalesce(sum(%1), 0) from 流水记录 where 日期 >= ? and 日期 <= ? and (%2)")
                                       .arg(sum, condition),
                                   days)
                             .toDouble());
        };
        const PointsFigure &p = f.points.at(i);
        const QByteArray at = bucketText(buckets.at(i)).toUtf8();
        QVERIFY2(cents(p.purchase) == journal("增减积分", "增减原因 = '购物消费'"), at);
        QVERIFY2(cents(p.referral) == journal("增减积分", "增减原因 = '引荐会员'"), at);
        // Returns and exchanges share one figure: in the shop, -3.5 for a return on 2026-01-01 and
        // -1.25 for an exchange on 2026-02-28.
        QVERIFY2(cents(p.returned) == journal("增减积分", "增减原因 in ('退货', '换货')"), at);
        QVERIFY2(cents(p.redeemed) == journal("增减积分", "增减原因 = '兑换积分'"), at);
        QVERIFY2(cents(p.other) == journal("增减积分", "增减原因 is null or 增减原因 not in " + known), at);
        // Net sums every row, so it equals the five reason figures added together, including rows
        // with an unknown or missing reason.
        QVERIFY2(cents(p.net) == journal("增减积分", "1 = 1"), at);
        QVERIFY2(cents(p.cash) == journal("返现金", "1 = 1"), at);
        // Spending counts every consumption row, including the deleted card GONE, which the top
        // ranking leaves out.
        QVERIFY2(cents(f.spending.at(i))
                     == cents(fx.scalar("select coalesce(sum(消费金额), 0) from 消费记录 where 日期 >= ? and 日期 <= ?", days)
                                  .toDouble()),
                 at);
    }

    // New members come one count per month of the range, not per bucket, over the month's days cut
    // to the range. With a range starting 2026-02-16, February counts only from the 16th, so the
    // 22 cards of 02-01 are not counted.
    QCOMPARE(f.months, StatsRange::months(from, to));
    QCOMPARE(f.newMembers.size(), f.months.size());
    for (int i = 0; i < f.months.size(); ++i) {
        // Month keys are year-month text; appending "-01" gives the month's first day.
        const QDate first = QDate::fromString(f.months.at(i) + "-01", "yyyy-MM-dd");
        const QVariantList days{Clock::dateText(qMax(first, from)),
                                Clock::dateText(qMin(first.addMonths(1).addDays(-1), to))};
        QCOMPARE(f.newMembers.at(i), fx.scalar("select count(*) from 会员卡信息 where 起用日期 >= ? and 起用日期 <= ?", days)
                                         .toLongLong());
    }

    QStringList expectedTop;
    QList<qint64> expectedAmounts;
    // A reversed range expects an empty ranking, so no reference query is run for it.
    if (from <= to) {
        // The reference ranking keeps only cards that are still members, which leaves out GONE's
        // 5000, and only positive totals, which leaves out B05 at 105 - 200 = -95. It orders by
        // amount descending, breaks ties by card number, and keeps at most twenty.
        QSqlQuery q = Sql::exec("select 会员卡号, sum(消费金额) from 消费记录 where 日期 >= ? and 日期 <= ? "
                                "and 会员卡号 in (select 会员卡号 from 会员卡信息) group by 会员卡号 "
                                "having sum(消费金额) > 0 order by sum(消费金额) desc, 会员卡号 limit 20",
                                {Clock::dateText(from), Clock::dateText(to)});
        while (q.next()) {
            expectedTop << q.value(0).toString();
            expectedAmounts << cents(q.value(1).toDouble());
        }
    }
    QCOMPARE(topCards(f), expectedTop);
    for (int i = 0; i < f.top.size(); ++i)
        QCOMPARE(cents(f.top.at(i).amount), expectedAmounts.at(i));

    // The members as they are now, whatever the range.
    QCOMPARE(f.categories.size(), fx.scalar("select count(distinct coalesce(卡类别, '')) from 会员卡信息").toInt());
    for (const CategoryFigure &c : f.categories) {
        // An empty category stands for the null one, which needs "is null" because "= ?" never
        // matches null.
        const QString where = c.category.isEmpty() ? "卡类别 is null" : "卡类别 = ?";
        const QVariantList values = c.category.isEmpty() ? QVariantList() : QVariantList{c.category};
        QCOMPARE(c.members, fx.scalar("select count(*) from 会员卡信息 where " + where, values).toLongLong());
        // Only positive balances count toward a category's points, so 0007's -3 adds nothing to
        // its category.
        QCOMPARE(cents(c.points),
                 cents(fx.scalar("select coalesce(sum(积分), 0) from 会员卡信息 where 积分 > 0 and " + where, values)
                           .toDouble()));
    }
    // Outstanding points are 120.5 + 50.25 = 170.75; A002 and the B cards hold 0.
    QCOMPARE(cents(f.outstandingPoints), cents(fx.scalar("select sum(积分) from 会员卡信息 where 积分 > 0").toDouble()));
}

// The same shop worked out by hand, so that the figures and the reference SQL cannot both be
// wrong in the same way.
void TestStats::handCheckedFigures()
{
    Fixture fx;
    AddStatsShop(fx);

    // Four weeks: 02-16 to 02-22, 02-23 to 03-01, 03-02 to 03-08, and 03-09 to 03-15.
    StatsFigures f = compute(QDate(2026, 2, 16), QDate(2026, 3, 15), StatsPeriod::Week);
    QCOMPARE(f.buckets.size(), 4);
    const auto points = [&f](int i) {
        const PointsFigure &p = f.points.at(i);
        return QList<double>{p.purchase, p.referral, p.returned, p.redeemed, p.other, p.net, p.cash};
    };
    QCOMPARE(points(0), QList<double>({0, 0, 0, 0, 0, 0, 0}));
    // Week two holds the exchange of -1.25 on 02-28 and, on Sunday 03-01, a redemption of -20
    // paying 5.5 in cash, so net is -21.25.
    QCOMPARE(points(1), QList<double>({0, 0, -1.25, -20, 0, -21.25, 5.5})); // Sunday 03-01 in February's week
    // The opening balance of 100 is not one of the known reasons, so it lands in other: net is -30
    // + 100 = 70.
    QCOMPARE(points(2), QList<double>({0, 0, 0, -30, 100, 70, 0}));
    // Purchases of 0.1 + 0.2 give 0.3, and the row without a reason adds 1 to other, so net is
    // 1.3.
    QCOMPARE(points(3), QList<double>({0.3, 0, 0, 0, 1, 1.3, 0}));
    // Week one has only B05's return of -200 on 02-20, and week two has A004's -12.5. Week four's
    // 0.1 + 0.2 + 31.6635 comes out as 31.96, so spending is held to cents.
    QCOMPARE(f.spending, QList<double>({-200, -12.5, 0, 31.96}));
    // Sums of doubles come out as the engine rounded them, without float noise.
    const ChartTable table = StatsCharts::pointsTable(f);
    QCOMPARE(CellText(table.rows.at(3).at(1), CellFormat::Plain), "0.3");
    QCOMPARE(table.columns.at(1).footer.text, "0.3");
    QCOMPARE(table.columns.at(7).footer.text, "5.5");
    // The spending total is -200 - 12.5 + 0 + 31.96 = -180.54.
    QCOMPARE(StatsCharts::spendingTable(f).columns.at(1).footer.text, "-180.54");

    // By month over 2025, January holds the purchase of 8 and the spending of 80, and December
    // holds 12.34 and 123.4. Only A001, in use from 2025-12-31, is new in December.
    f = compute(QDate(2025, 1, 1), QDate(2025, 12, 31), StatsPeriod::Month);
    QCOMPARE(f.points.first().purchase, 8.0);
    QCOMPARE(f.points.last().purchase, 12.34);
    QCOMPARE(f.spending.first(), 80.0);
    QCOMPARE(f.spending.last(), 123.4);
    QCOMPARE(f.newMembers, QList<qint64>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));

    f = compute(QDate(2025, 12, 15), QDate(2026, 3, 14), StatsPeriod::Month);
    QCOMPARE(f.months, QStringList({"2025-12", "2026-01", "2026-02", "2026-03"}));
    // New members by month: A001 on 12-31 and A002 on 01-01. February has 23, the 22 B cards on
    // 02-01 plus A004 on 02-28. March has 0007, on the range's last day.
    QCOMPARE(f.newMembers, QList<qint64>({1, 1, 23, 1}));
    QCOMPARE(f.points.at(1).referral, 10.0);
    QCOMPARE(f.points.at(1).returned, -3.5);
    QCOMPARE(f.spending.at(1), -35.0);

    // February: B05 returned more than he bought, the deleted card is no member, and equal
    // amounts go by card number. B01 comes 21st.
    f = compute(QDate(2026, 2, 1), QDate(2026, 2, 28), StatsPeriod::Day);
    // B21 and B22 both spend 200 and are ordered by card number. Then come B20 at 120 down to B02
    // at 102, without B05, which makes twenty.
    QStringList expected{"B21", "B22"};
    for (int i = 20; i >= 2; --i)
        if (i != 5)
            expected << QString("B%1").arg(i, 2, 10, QChar('0'));
    QCOMPARE(topCards(f), expected);
    QCOMPARE(f.top.first().amount, 200.0);
    QCOMPARE(f.top.first().name, "会员21");
    QCOMPARE(f.top.first().category, "银卡");
    QCOMPARE(f.top.last().amount, 102.0);

    QCOMPARE(f.categories.size(), 4);
    QCOMPARE(f.categories.at(0).category, QString()); // no category first
    QCOMPARE(f.categories.at(0).points, 50.25);
    QCOMPARE(f.categories.at(1).category, "普通卡");
    QCOMPARE(f.categories.at(1).members, 2LL);
    // 普通卡 holds A001 at 120.5 and 0007 at -3, so it counts two members but only 120.5 points.
    QCOMPARE(f.categories.at(1).points, 120.5); // the negative balance is left out
    QCOMPARE(f.categories.at(3).members, 22LL);
    QCOMPARE(f.outstandingPoints, 170.75);
    // The count of 26 is the four named cards plus the 22 B cards.
    QCOMPARE(StatsCharts::liabilityText(f), "会员总数：26 人　　未兑换积分合计：170.75 分");

    // A reversed range and a quiet one: no bars, nobody on top, no error.
    for (const auto &[from, to] : {std::pair(QDate(2026, 3, 31), QDate(2026, 3, 1)),
                                   std::pair(QDate(2024, 5, 1), QDate(2024, 5, 31))}) {
        f = compute(from, to, StatsPeriod::Day);
        QVERIFY(f.error.isEmpty());
        QVERIFY(f.top.isEmpty());
        QCOMPARE(StatsCharts::CentSum(f.spending), 0.0);
        // The reversed range gives no buckets, while the quiet May of 2024 gives 31 empty ones.
        QCOMPARE(f.buckets.size(), from > to ? 0 : 31);
    }
}

// The worker's own connection reads what is committed while a save holds the database, and
// does not wait for it.
void TestStats::readsBesideAnOpenSave()
{
    Fixture fx;
    AddStatsShop(fx);
    // The location is taken before the transaction opens, so that the worker opens a connection of
    // its own to the same database.
    const DatabaseLocation target = ReadConnection::currentLocation();
    const StatsRequest day{QDate(2026, 3, 14), QDate(2026, 3, 14), StatsPeriod::Day};
    {
        // The insert stays uncommitted inside this guard. The worker runs on the thread pool while
        // this thread blocks on result(), and it must return the committed 31.96 without the 1000.
        TransactionGuard save;
        fx.exec("insert into 消费记录 (会员卡号, 消费金额, 日期) values ('A001', 1000, '2026-03-14')");
        const StatsFigures during = QtConcurrent::run([&] { return StatsComputer::compute(target, day); }).result();
        QVERIFY2(during.error.isEmpty(), qPrintable(during.error));
        QCOMPARE(during.spending, QList<double>({31.96}));
        save.commit();
    }
    // Once the insert is committed, a fresh worker read sees 1000 + 31.96.
    QCOMPARE(QtConcurrent::run([&] { return StatsComputer::compute(target, day); }).result().spending,
             QList<double>({1031.96}));

    // Without a database the figures say why instead of passing for an empty shop.
    const StatsFigures none = StatsComputer::compute(DatabaseLocation{}, day);
    QVERIFY(!none.error.isEmpty());
    QVERIFY_THROWS_EXCEPTION(DbError, ReadConnection(DatabaseLocation::file(fx.file("no/such.mdb"))));
}

HYJF_TEST_MAIN(TestStats)
#include "tst_stats.moc"
