#include "data/dm1frm.h"
#include "data/engine.h"
#include "data/schemaupgrade.h"
#include "data/sql.h"
#include "support/fixture.h"
#include "support/othercounter.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <atomic>
#include <thread>

namespace {

// A connection of the test's own to the test's database, on this thread.
class Connection
{
public:
    explicit Connection(const DatabaseLocation &location)
        : m_name(QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QString why;
        if (!EngineFor(location.kind).connect(location, m_name, &why))
            qFatal("the test cannot connect: %s", qPrintable(why));
    }
    ~Connection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// What the other counter's save writes before it waits.
const QString JournalRowSaved
    = "insert into 流水记录 (编号, 会员卡号, 增减积分, 日期) values ('S1', 'A1', 5, '2026-03-14')";

const QStringList StatisticsIndexes { "流水记录_日期_增减原因", "消费记录_日期_消费金额",
                                      "消费记录_会员卡号_日期", "会员卡信息_起用日期",
                                      "会员卡信息_卡类别_积分" };

QStringList dropStatements(const QStringList &indexes)
{
    QStringList statements;
    for (const QString &index : indexes)
        statements << QString("drop index \"%1\"").arg(index);
    return statements;
}

SchemaCatalogue catalogue()
{
    QSqlDatabase db = QSqlDatabase::database();
    return CurrentEngine().catalogue(db);
}

// Journal rows for a large shop's opening, in one statement.
QString journalRows(int rows)
{
    return QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                   "insert into 流水记录 (编号, 会员卡号, 增减积分, 增减原因, 日期) "
                   "select 'N' || i, 'A1', 1, '消费', '2026-03-14' from n")
        .arg(rows);
}

// Another counter starting on the same database on a thread of its own: it reads what is
// missing and adds it. Its progress reports are counted.
QString anotherCounterOpens(const DatabaseLocation &location, std::atomic<int> &reports)
{
    SchemaUpgrade::Plan plan;
    AsAnotherCounter(location, [&plan](QSqlDatabase &db, const Engine &engine) {
        plan = SchemaUpgrade::missing(db, engine, engine.catalogue(db));
    });
    if (plan.steps.isEmpty())
        return "nothing was missing any more when the other counter started";
    return SchemaUpgrade::run(location, plan, [&reports](const OpeningProgress &) { ++reports; });
}

} // namespace

class TestOpening : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingWaitsForNoSave();
    void missingPartsAddedOnce_data();
    void missingPartsAddedOnce();
    void progressReported_data();
    void progressReported();
    void indexBuiltBesideSaves();
    void unfinishedIndexBuiltAgain();
};

// A counter starting while another counter's save holds a write on the journal opens at once:
// it neither waits for that save nor makes the saves after it wait.
void TestOpening::openingWaitsForNoSave()
{
    Fixture fx;
    fx.dm.close();
    SaveInProgress save(fx.location(), { JournalRowSaved });
    QElapsedTimer timer;
    timer.start();
    QString why;
    QVERIFY2(fx.dm.open(fx.location(), &why), qPrintable(why));
    QVERIFY2(timer.elapsed() < SaveLockWaitSeconds * 1000,
             qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(save.finish(), QString());
    QCOMPARE(fx.count("流水记录", "编号 = 'S1'"), 1);
}

void TestOpening::missingPartsAddedOnce_data()
{
    QTest::addColumn<QStringList>("drops");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("statistics indexes") << dropStatements(StatisticsIndexes) << StatisticsIndexes;
    QTest::newRow("停用卡号") << QStringList { "drop table 停用卡号" }
                              << QStringList { "停用卡号", "停用卡号_旧卡号" };
    QTest::newRow("保存记录 and one index")
        << QStringList { "drop table 保存记录", "drop index \"会员卡信息_起用日期\"" }
        << QStringList { "保存记录", "保存记录_保存标识", "会员卡信息_起用日期" };
    if (Fixture::onServer())
        QTest::newRow("unique journal numbers")
            << dropStatements({ "流水记录_编号_唯一" }) << QStringList { "流水记录_编号_唯一" };
}

// An older program's database gets what it lacks, each part once, in one opening; the next
// opening sends no schema statement at all.
void TestOpening::missingPartsAddedOnce()
{
    QFETCH(QStringList, drops);
    QFETCH(QStringList, added);
    Fixture fx;
    for (const QString &s : drops)
        fx.exec(s);
    fx.dm.close();
    QStringList sent;
    Sql::observeStatements([&sent](const QString &s, const QVariantList &) { sent << s; });
    const auto stopWatching = qScopeGuard([] { Sql::observeStatements({}); });

    QString why;
    QVERIFY2(fx.dm.open(fx.location(), &why), qPrintable(why));
    QCOMPARE(sent.size(), added.size());
    for (int i = 0; i < added.size(); ++i) {
        QVERIFY2(sent[i].startsWith("CREATE ")
                     && sent[i].contains("IF NOT EXISTS \"" + added[i] + "\""),
                 qPrintable(sent[i]));
    }
    const SchemaCatalogue now = catalogue();
    for (const QString &name : added)
        QVERIFY2(now.tables.contains(name) || now.indexes.contains(name), qPrintable(name));

    sent.clear();
    fx.dm.close();
    QVERIFY2(fx.dm.open(fx.location(), &why), qPrintable(why));
    QCOMPARE(sent, QStringList());
}

void TestOpening::progressReported_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("lengthy");
    QTest::newRow("a small shop") << 10 << false;
    QTest::newRow("a large shop") << int(SchemaUpgrade::ManyRows) << true;
}

// The opening tells how far it is, step by step, and whether it builds on a large table.
void TestOpening::progressReported()
{
    QFETCH(int, rows);
    QFETCH(bool, lengthy);
    Fixture fx;
    fx.exec(journalRows(rows));
    for (const QString &s : dropStatements(StatisticsIndexes))
        fx.exec(s);
    fx.dm.close();
    QList<OpeningProgress> reports;
    QString why;
    QVERIFY2(fx.dm.open(fx.location(), &why, [&](const OpeningProgress &p) { reports << p; }),
             qPrintable(why));
    QVERIFY(!reports.isEmpty());
    int done = 0;
    for (const OpeningProgress &p : reports) {
        QCOMPARE(p.steps, StatisticsIndexes.size());
        QCOMPARE(p.lengthy, lengthy);
        QVERIFY(p.done >= done);
        done = p.done;
        if (p.done < p.steps)
            QVERIFY2(QStringList({ "流水记录", "消费记录", "会员卡信息" }).contains(p.table),
                     qPrintable(p.table));
    }
    QCOMPARE(reports.last().done, reports.last().steps);
    for (const QString &index : StatisticsIndexes)
        QVERIFY2(catalogue().indexes.contains(index), qPrintable(index));

    // Nothing missing: nothing to tell.
    reports.clear();
    fx.dm.close();
    QVERIFY2(fx.dm.open(fx.location(), &why, [&](const OpeningProgress &p) { reports << p; }),
             qPrintable(why));
    QCOMPARE(reports.size(), 0);
}

// On a server, an index the opening builds while other counters work neither stops their saves
// nor waits for their locks: it is built beside them and finished once the saves under way
// have ended. A second counter starting meanwhile waits for the first one's build and does not
// build the index again.
void TestOpening::indexBuiltBesideSaves()
{
    if (!Fixture::onServer())
        QSKIP("a file has one program at a time");
    Fixture fx;
    fx.exec("drop index \"流水记录_日期_增减原因\"");
    fx.dm.close();
    SaveInProgress save(fx.location(), { JournalRowSaved });
    Connection third(fx.location());
    const auto buildWaiting = [&third] {
        QSqlQuery q(third.db());
        return q.exec("select count(*) from pg_stat_activity where datname = current_database() "
                      "and query like 'CREATE INDEX%' and wait_event_type = 'Lock'")
            && q.next() && q.value(0).toInt() > 0;
    };
    bool wrote = false;
    bool released = false;
    QString writeError;
    std::atomic<int> secondReports { 0 };
    QString secondWhy = "did not start";
    std::thread second;
    const auto joinSecond = qScopeGuard([&second] {
        if (second.joinable())
            second.join();
    });
    const auto progress = [&](const OpeningProgress &p) {
        const bool late = p.elapsedMs > 20000;
        if (released)
            return;
        if (!wrote) {
            if (!buildWaiting() && !late)
                return;
            wrote = true;
            QSqlQuery q(third.db());
            if (!q.exec("insert into 流水记录 (编号, 会员卡号, 增减积分, 日期) values ('W1', 'B2', "
                        "1, '2026-03-14')"))
                writeError = q.lastError().text();
            second = std::thread(
                [&] { secondWhy = anotherCounterOpens(fx.location(), secondReports); });
            return;
        }
        if (secondReports < 2 && !late)
            return;
        released = true;
        QCOMPARE(save.finish(), QString());
    };
    QString why;
    QVERIFY2(fx.dm.open(fx.location(), &why, progress), qPrintable(why));
    if (second.joinable())
        second.join();
    QVERIFY(wrote);
    QCOMPARE(writeError, QString());
    QCOMPARE(secondWhy, QString());
    QVERIFY(catalogue().indexes.contains("流水记录_日期_增减原因"));
    QCOMPARE(fx.count("流水记录", "编号 in ('S1', 'W1')"), 2);
}

// A server keeps an index whose build beside the saves was cut short, unusable, under its
// name: the opening builds it again. The unique journal numbers are left out where old data
// holds a number twice, and looked for again at each opening without building anything.
void TestOpening::unfinishedIndexBuiltAgain()
{
    if (!Fixture::onServer())
        QSKIP("a file keeps no unfinished index");
    Fixture fx;
    fx.exec("drop index \"流水记录_编号_唯一\"");
    fx.exec("insert into 流水记录 (编号, 会员卡号, 日期) values ('D1', 'A1', '2026-03-01'), ('D1', "
            "'A2', '2026-03-02')");
    fx.exec("drop index \"流水记录_日期_增减原因\"");
    QVERIFY_THROWS_EXCEPTION(
        DbError,
        fx.exec("create unique index concurrently \"流水记录_日期_增减原因\" on 流水记录 (编号)"));
    QVERIFY(catalogue().unfinishedIndexes.contains("流水记录_日期_增减原因"));
    fx.dm.close();

    QString why;
    QVERIFY2(fx.dm.open(fx.location(), &why), qPrintable(why));
    const SchemaCatalogue now = catalogue();
    QVERIFY(now.indexes.contains("流水记录_日期_增减原因"));
    QVERIFY(now.unfinishedIndexes.isEmpty());
    QVERIFY(!now.indexes.contains("流水记录_编号_唯一"));
    QVERIFY(fx.scalar("select indexdef from pg_indexes where indexname = '流水记录_日期_增减原因'")
                .toString()
                .contains("增减积分"));

    QStringList sent;
    Sql::observeStatements([&sent](const QString &s, const QVariantList &) { sent << s; });
    const auto stopWatching = qScopeGuard([] { Sql::observeStatements({}); });
    fx.dm.close();
    QVERIFY2(fx.dm.open(fx.location(), &why), qPrintable(why));
    QCOMPARE(sent, QStringList());
    QCOMPARE(fx.count("流水记录", "编号 = 'D1'"), 2);
}

HYJF_TEST_MAIN(TestOpening)
#include "tst_opening.moc"
