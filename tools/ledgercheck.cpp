/*
 * Runs a fixed set of consistency checks over the ledger tables and returns one CheckResult per
 * rule. Each check builds a Rule, which keeps the first Examples finding texts and counts every
 * failure. Most checks run one query in which every returned row breaks the rule, and a lambda
 * turns that row into text. nothingUnderReplacedNumbers repeats its query over three tables, and
 * seenSavesStoredOnce queries once for each logged save. CheckLedger runs the checks in a fixed
 * order and returns their results in that order.
 */
#include "ledgercheck.h"

#include "common/numtext.h"
#include "data/sql.h"

#include <cmath>

namespace {

// Sums of doubles carry noise in their last digits; a cent is a real difference.
constexpr double Tolerance = 0.005;
constexpr int Examples = 5;

// Collects the findings for one named rule: fail both records a text and raises the count.
class Rule
{
public:
    explicit Rule(QString rule) { m_result.rule = std::move(rule); }
    void fail(const QString &what)
    {
        // Only the text is capped, not the count; twelve failures keep five strings and a count of
        // 12.
        if (m_result.findings.size() < Examples)
            m_result.findings << what;
        ++m_result.count;
    }
    // Every row of the statement is one finding, written by describe.
    template<typename Describe>
    void failEachRow(const QString &statement, const QVariantList &values, Describe describe)
    {
        // The statement's placeholders are bound from values, and describe is called while the
        // query sits on each row.
        QSqlQuery q = Sql::exec(statement, values);
        while (q.next())
            fail(describe(q));
    }
    CheckResult result() const { return m_result; }

private:
    CheckResult m_result;
};

QString text(const QSqlQuery &q, int column)
{
    return Sql::text(q.value(column));
}

CheckResult uniqueNumbers()
{
    Rule rule(QStringLiteral("journal numbers unique"));
    // Null numbers are excluded, so rows without a number are not reported as duplicates of each
    // other.
    rule.failEachRow(QStringLiteral("select 编号, count(*) from 流水记录 where 编号 is not null "
                                    "group by 编号 having count(*) > 1 order by 编号"),
                     {}, [](const QSqlQuery &q) {
                         return QStringLiteral("%1 used %2 times").arg(text(q, 0), text(q, 1));
                     });
    return rule.result();
}

CheckResult balancesAddUp()
{
    Rule rule(QStringLiteral("every member's points equal the sum of his journal rows"));
    // The left join compares a member who has no journal rows against 0, and coalesce reads null
    // points as 0. Tolerance is bound to the placeholder: stored 100 against a sum of 99.996
    // differs by 0.004 and passes, while 99.99 differs by 0.01 and is reported.
    rule.failEachRow(
        QStringLiteral("select m.会员卡号, coalesce(m.积分, 0), coalesce(j.合计, 0) from 会员卡信息 m "
                       "left join (select 会员卡号, sum(增减积分) as 合计 from 流水记录 group by 会员卡号) j "
                       "on j.会员卡号 = m.会员卡号 where abs(coalesce(m.积分, 0) - coalesce(j.合计, 0)) > ? "
                       "order by m.会员卡号"),
        {Tolerance}, [](const QSqlQuery &q) {
            // Rounds the journal sum to cents for display: 12.345678 becomes 1234.5678, rounds to
            // 1235, and prints as 12.35.
            return QStringLiteral("%1: %2 stored, %3 in the journal")
                .arg(text(q, 0), text(q, 1), NumberText(std::round(q.value(2).toDouble() * 100) / 100));
        });
    return rule.result();
}

// The balance after each journal row in the order the rows were saved (saves that hold the
// shop-wide lock commit in that order); a redemption must never leave it below zero.
CheckResult noOverdraft(const QString &cardPattern)
{
    Rule rule(QStringLiteral("no balance below zero by a redemption"));
    // The running window sum per card, in insertion order, gives the balance after each row. The
    // outer filter keeps only rows whose 增减原因 is '兑换积分' and whose balance is below -Tolerance, so
    // -0.004 passes. An empty pattern becomes '%'.
    rule.failEachRow(
        QStringLiteral("select 会员卡号, 编号, 余额 from (select 会员卡号, 编号, 增减原因, sum(增减积分) over "
                       "(partition by 会员卡号 order by %1 rows unbounded preceding) as 余额 from 流水记录 "
                       "where 会员卡号 like ?) t where 增减原因 = '兑换积分' and 余额 < ? order by 编号")
            .arg(Sql::insertionOrder(QStringLiteral("流水记录"))),
        {cardPattern.isEmpty() ? QStringLiteral("%") : cardPattern, -Tolerance}, [](const QSqlQuery &q) {
            return QStringLiteral("%1: redemption %2 left %3")
                .arg(text(q, 0), text(q, 1), NumberText(std::round(q.value(2).toDouble() * 100) / 100));
        });
    return rule.result();
}

CheckResult consumptionUnderItsJournal()
{
    Rule rule(QStringLiteral("every consumption row under a journal number of its card"));
    // A row fails if its number is null or if no journal row carries both the same number and the
    // same card, so a number that exists only under another card also fails.
    rule.failEachRow(QStringLiteral("select c.编号, c.会员卡号 from 消费记录 c where c.编号 is null or not exists "
                                    "(select 1 from 流水记录 j where j.编号 = c.编号 and j.会员卡号 = c.会员卡号) "
                                    "order by c.编号"),
                     {}, [](const QSqlQuery &q) {
                         return QStringLiteral("consumption row %1 of %2").arg(text(q, 0), text(q, 1));
                     });
    return rule.result();
}

CheckResult nothingUnderReplacedNumbers()
{
    Rule rule(QStringLiteral("no row left under a replaced number"));
    // All three tables feed one Rule, so the findings and the count add up across tables.
    for (const QString &table : {QStringLiteral("会员卡信息"), QStringLiteral("流水记录"), QStringLiteral("消费记录")}) {
        // distinct keeps an old number that appears in several replacement records from
        // multiplying its row count.
        rule.failEachRow(QStringLiteral("select r.旧卡号, count(*) from (select distinct 旧卡号 from 挂失记录) r "
                                        "join %1 t on t.会员卡号 = r.旧卡号 group by r.旧卡号 order by r.旧卡号")
                             .arg(table),
                         {}, [&table](const QSqlQuery &q) {
                             return QStringLiteral("%1: %2 rows in %3").arg(text(q, 0), text(q, 1), table);
                         });
    }
    return rule.result();
}

CheckResult lossFlagsMatchReports()
{
    Rule rule(QStringLiteral("a loss flag set exactly while one loss report is open"));
    // A null flag counts as 0 and is compared with the number of open reports. Flag 1 with two
    // open reports fails, and so does flag 0 with one. The subquery is repeated in the select list
    // so the count can be printed.
    rule.failEachRow(QStringLiteral("select m.会员卡号, m.口头挂失标志, (select count(*) from 口头挂失记录 r "
                                    "where r.会员卡号 = m.会员卡号 and r.取消挂失日期 is null) as 未取消 "
                                    "from 会员卡信息 m where coalesce(m.口头挂失标志, 0) <> (select count(*) "
                                    "from 口头挂失记录 r where r.会员卡号 = m.会员卡号 and r.取消挂失日期 is null) "
                                    "order by m.会员卡号"),
                     {}, [](const QSqlQuery &q) {
                         return QStringLiteral("%1: flag %2, %3 open reports").arg(text(q, 0), text(q, 1), text(q, 2));
                     });
    return rule.result();
}

// The number a card has now, following its replacements; empty when one was replaced twice.
QString currentCard(QString card)
{
    // Follows old-to-new records from the card. A card with no record is returned as it is. A
    // chain still going after 1000 hops, such as a cycle, yields empty.
    for (int hops = 0; hops < 1000; ++hops) {
        QSqlQuery q = Sql::exec(QStringLiteral("select 新卡号 from 挂失记录 where 旧卡号 = ?"), {card});
        if (!q.next())
            return card;
        const QString next = text(q, 0);
        if (q.next())
            return {};
        card = next;
    }
    return {};
}

CheckResult seenSavesStoredOnce(const QList<SeenSave> &seen)
{
    Rule rule(QStringLiteral("every save a counter saw succeed stored exactly once"));
    // When saveId is set, exactly one 保存记录 row must carry it, and its number must match the
    // save's. A mismatch there skips the remaining checks for this save.
    for (const SeenSave &s : seen) {
        if (!s.saveId.isEmpty()) {
            const std::optional<QSqlRecord> row = Sql::firstRow(
                QStringLiteral("select count(*), max(编号) from 保存记录 where 保存标识 = ?"), {s.saveId});
            // A missing row is read as 0 stored.
            const int stored = row ? row->value(0).toInt() : 0;
            if (stored != 1) {
                rule.fail(QStringLiteral("%1 %2 on %3: save %4 stored %5 times")
                              .arg(s.kind, s.number, s.card, s.saveId)
                              .arg(stored));
                continue;
            }
            if (Sql::text(row->value(1)) != s.number) {
                rule.fail(QStringLiteral("%1 %2 on %3: save %4 stored with number %5")
                              .arg(s.kind, s.number, s.card, s.saveId, Sql::text(row->value(1))));
                continue;
            }
        }
        // For a save with a number, only the first mismatch is reported: the journal row count,
        // then the points within Tolerance, then the consumption row count.
        if (!s.number.isEmpty()) {
            const std::optional<QSqlRecord> row = Sql::firstRow(
                QStringLiteral("select count(*) as n, sum(增减积分) as p from 流水记录 where 编号 = ?"), {s.number});
            const int rows = row ? row->value(0).toInt() : 0;
            const int lines = Sql::scalar(QStringLiteral("select count(*) from 消费记录 where 编号 = ?"), {s.number}).toInt();
            if (rows != 1)
                rule.fail(QStringLiteral("%1 %2 on %3: %4 journal rows").arg(s.kind, s.number, s.card).arg(rows));
            else if (std::abs(row->value(1).toDouble() - s.points) > Tolerance)
                rule.fail(QStringLiteral("%1 %2 on %3: %4 points stored, %5 saved")
                              .arg(s.kind, s.number, s.card, Sql::text(row->value(1)), NumberText(s.points)));
            else if (lines != s.lines)
                rule.fail(QStringLiteral("%1 %2 on %3: %4 consumption rows, %5 saved")
                              .arg(s.kind, s.number, s.card).arg(lines).arg(s.lines));
        } else if (s.kind == QLatin1String("register")) {
            // Replacements move rows to the new number, so a registration is looked up under the
            // card's current number. An empty result counts as 0 members and fails.
            const QString card = currentCard(s.card);
            const int members = card.isEmpty()
                                    ? 0
                                    : Sql::scalar(QStringLiteral("select count(*) from 会员卡信息 where 会员卡号 = ?"), {card})
                                          .toInt();
            if (members != 1)
                rule.fail(QStringLiteral("registration of %1: %2 member rows").arg(s.card).arg(members));
        } else if (s.kind == QLatin1String("replace")) {
            // A replacement needs exactly one record that pairs its old and new numbers.
            const int records = Sql::scalar(QStringLiteral("select count(*) from 挂失记录 where 旧卡号 = ? and 新卡号 = ?"),
                                            {s.card, s.other})
                                    .toInt();
            if (records != 1)
                rule.fail(QStringLiteral("replacement of %1 by %2: %3 records").arg(s.card, s.other).arg(records));
        }
    }
    return rule.result();
}

} // namespace

QList<CheckResult> CheckLedger(const QList<SeenSave> &seen, const QString &cardPattern)
{
    // With an empty seen list, the last rule reports no findings.
    return {uniqueNumbers(),
            balancesAddUp(),
            noOverdraft(cardPattern),
            consumptionUnderItsJournal(),
            nothingUnderReplacedNumbers(),
            lossFlagsMatchReports(),
            seenSavesStoredOnce(seen)};
}
