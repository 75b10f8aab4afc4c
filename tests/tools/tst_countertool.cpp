/*
 * Runs the counters tool found under HYJF_DIST as a separate process against the test database,
 * and judges it by its exit code and output. Two tests let the tool run several simulated counters
 * at once for a few seconds and require zero violations in its final result line. One of these
 * also ends the tool's server connections from this process while the tool runs. The third test
 * builds a small ledger through the program's own stores and breaks it with SQL or with a forged
 * counter log. It then runs the tool's --check mode, which must report exactly the rule that was
 * broken.
 */
#include "cards/cardstore.h"
#include "data/sql.h"
#include "members/memberstore.h"
#include "points/pointstore.h"
#include "support/fixture.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <random>

namespace {

struct ToolRun
{
    // Stays -1 when the process did not exit normally, for example after a kill.
    int exitCode = -1;
    QString output;
    // A figure of the tool's last line, "result saves=… violations=…".
    double figure(const QString &name) const
    {
        // The . does not match across a newline, so the figure must sit on the same line as
        // "result": in "result saves=57 violations=0", figure("saves") is 57. A missing figure
        // gives -1, which fails every check made on it.
        const QRegularExpression re(QStringLiteral("result .*\\b%1=([0-9.]+)").arg(name));
        const QRegularExpressionMatch m = re.match(output);
        return m.hasMatch() ? m.captured(1).toDouble() : -1;
    }
};

QString toolPath()
{
    return qEnvironmentVariable("HYJF_DIST") + QStringLiteral("/huiyuanjifen-counters");
}

ToolRun finish(QProcess &p)
{
    ToolRun run;
    // After three minutes the tool is killed, so its exit status is not normal and exitCode
    // becomes -1. The output is stdout followed by stderr, not interleaved.
    if (!p.waitForFinished(180000))
        p.kill();
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return run;
}

ToolRun runTool(const QStringList &arguments)
{
    QProcess p;
    p.start(toolPath(), arguments);
    return finish(p);
}

// A small ledger made by the program's own saves: two members (one the other's referrer), a
// purchase with two lines, a redemption, a replaced card.
void smallLedger()
{
    const QString category = MemberStore::categoryNames().value(0);
    for (const QString &card : {QStringLiteral("A1"), QStringLiteral("B1")}) {
        MemberStore::MemberEntry e;
        e.card = card;
        e.category = category;
        e.name = QStringLiteral("会员") + card;
        e.birthday = QDate(1990, 5, 1);
        e.startDate = QDate(2026, 1, 1);
        // A1 comes first in the loop, so it is already registered when B1 names it as referrer.
        if (card == QLatin1String("B1"))
            e.referrerCard = QStringLiteral("A1");
        MemberStore::registerMember(e);
    }
    PointStore::Purchase p;
    p.card = QStringLiteral("B1");
    p.name = QStringLiteral("会员B1");
    p.points = QStringLiteral("50");
    p.lines = {{QStringLiteral("大米"), QStringLiteral("袋"), QStringLiteral("1"), QStringLiteral("300")},
               {QStringLiteral("牛奶"), QStringLiteral("盒"), QStringLiteral("2"), QStringLiteral("200")}};
    PointStore::savePurchase(p);
    QVERIFY(PointStore::saveRedemption({QStringLiteral("B1"), QStringLiteral("会员B1"), QStringLiteral("20"),
                                        QStringLiteral("毛巾"), QStringLiteral("0")}));
    // A1 becomes A2. The broken-book rows below move rows between these two numbers.
    QVERIFY(CardStore::ReplaceCard(QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("会员A1"),
                                   QStringLiteral("10"))
            == CardStore::Replacement::Done);
}

} // namespace

class TestCounterTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three counters saving at once on the shared cards: the books hold and every save a
    // counter saw succeed is stored once.
    void severalCounters()
    {
        Fixture f;
        const ToolRun run = runTool({QStringLiteral("--database"), f.location().target, QStringLiteral("--counters"),
                                     QStringLiteral("3"), QStringLiteral("--seconds"), QStringLiteral("3"),
                                     QStringLiteral("--seed"), QStringLiteral("11")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QCOMPARE(run.figure(QStringLiteral("violations")), 0.0);
        // The counters really saved, each kind of save among them.
        QVERIFY2(run.figure(QStringLiteral("saves")) >= 20, qPrintable(run.output));
        // Requiring [1-9] after the kind means a count that does not start with 0, so at least one
        // save of each kind: "purchase 0" fails, "purchase 12" passes.
        for (const char *kind : {"purchase", "return", "redemption", "register"})
            QVERIFY2(run.output.contains(QRegularExpression(QStringLiteral("\\b%1 [1-9]").arg(QLatin1String(kind)))),
                     qPrintable(run.output));
        // Counted through this process's own connection, which shows that the saves reached the
        // database and not only the tool's tally.
        QVERIFY(f.count(QStringLiteral("流水记录")) > 20);
    }

    // The server ends the counters' connections at random moments, many of them while a
    // COMMIT runs: every counter reconnects and carries on, and the books still hold, with
    // every save a counter saw succeed stored exactly once.
    void killedConnections()
    {
        if (!Fixture::onServer())
            QSKIP("only a server has connections to end");
        Fixture f;
        QSqlDatabase db = QSqlDatabase::database();
        QSqlQuery q(db);
        // A COMMIT that takes a few milliseconds, so that the ends land inside it often.
        QVERIFY(q.exec(QStringLiteral("create function 慢提交() returns trigger language plpgsql as "
                                      "$$ begin perform pg_sleep(0.003); return null; end $$")));
        QVERIFY(q.exec(QStringLiteral("create constraint trigger 慢提交 after insert on 流水记录 deferrable "
                                      "initially deferred for each row execute function 慢提交()")));

        QProcess tool;
        tool.start(toolPath(), {QStringLiteral("--database"), f.location().target, QStringLiteral("--counters"),
                                QStringLiteral("4"), QStringLiteral("--seconds"), QStringLiteral("8"),
                                QStringLiteral("--seed"), QStringLiteral("23")});
        QVERIFY(tool.waitForStarted());
        std::mt19937 rng(23);
        int ended = 0;
        int endedInCommit = 0;
        QElapsedTimer sinceLast;
        sinceLast.start();
        // The counters' connections only: the tool's own prepares the cards and checks.
        const QString toolsOwn = QStringLiteral("%/%1").arg(tool.processId());
        // Polls every 5 ms until the tool exits.
        while (!tool.waitForFinished(5)) {
            // A backend in COMMIT is ended at once; another one now and then. A save's
            // last text ends with its COMMIT, after its id's insert of a few microseconds.
            QVERIFY(q.prepare(QStringLiteral(
                "select pid, state = 'active' and query ilike '%commit' from pg_stat_activity "
                "where datname = current_database() and pid <> pg_backend_pid() "
                "and backend_type = 'client backend' and application_name not like ? "
                "order by 2 desc, random() limit 1")));
            q.addBindValue(toolsOwn);
            QVERIFY(q.exec());
            // There is no counter connection at this moment, so poll again.
            if (!q.next())
                continue;
            const bool inCommit = q.value(1).toBool();
            // Ends are spaced apart: a connection in COMMIT is ended once 50 ms have passed since
            // the last end, any other after a gap of 100 to 399 ms drawn from the seeded
            // generator.
            if (sinceLast.elapsed() < (inCommit ? 50 : qint64(100 + rng() % 300)))
                continue;
            const int pid = q.value(0).toInt();
            QVERIFY(q.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)));
            ++ended;
            endedInCommit += inCommit ? 1 : 0;
            sinceLast.restart();
        }
        const ToolRun run = finish(tool);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QCOMPARE(run.figure(QStringLiteral("violations")), 0.0);
        QVERIFY2(run.figure(QStringLiteral("saves")) >= 20, qPrintable(run.output));
        // Fewer ends would mean the run never exercised reconnection or a COMMIT cut short.
        QVERIFY2(ended >= 10 && endedInCommit >= 3,
                 qPrintable(QStringLiteral("%1 connections ended, %2 in COMMIT").arg(ended).arg(endedInCommit)));
    }

    // The checker finds each kind of broken book, and only that one.
    void checkerFindsBrokenBooks_data()
    {
        QTest::addColumn<QStringList>("breakIt");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("brokenRule");

        QTest::newRow("intact") << QStringList() << QStringLiteral("ok\tpurchase\t2.5\tPURCHASE\tB1\t50\t2\t\n")
                                << QString();
        // The unique index is dropped first; otherwise the update that gives the redemption the
        // smallest number would fail, and f.exec would throw.
        QTest::newRow("a journal number used twice")
            << QStringList{QStringLiteral("drop index if exists 流水记录_编号_唯一"),
                           QStringLiteral("update 流水记录 set 编号 = (select min(编号) from 流水记录) "
                                          "where 增减原因 = '兑换积分'")}
            << QString() << QStringLiteral("journal numbers unique");
        // Adds half a point to B1 with no journal row behind it.
        QTest::newRow("points beside the journal")
            << QStringList{QStringLiteral("update 会员卡信息 set 积分 = 积分 + 0.5 where 会员卡号 = 'B1'")} << QString()
            << QStringLiteral("points equal the sum");
        // The journal's redemption grows by 60 and the card drops by 60, so the points still equal
        // the journal sum and only the overdraw rule breaks.
        QTest::newRow("a redemption overdrew")
            << QStringList{QStringLiteral("update 流水记录 set 增减积分 = -80 where 增减原因 = '兑换积分'"),
                           QStringLiteral("update 会员卡信息 set 积分 = 积分 - 60 where 会员卡号 = 'B1'")}
            << QString() << QStringLiteral("below zero by a redemption");
        // 0000009999 is a journal number the small ledger does not have.
        QTest::newRow("a consumption row without its journal row")
            << QStringList{QStringLiteral("update 消费记录 set 编号 = '0000009999' where 商品 = '牛奶'")} << QString()
            << QStringLiteral("consumption row under a journal number");
        // Breaks the same rule as the row above, but through the card instead of the number.
        QTest::newRow("a consumption row under another card")
            << QStringList{QStringLiteral("update 消费记录 set 会员卡号 = 'A2' where 商品 = '牛奶'")} << QString()
            << QStringLiteral("consumption row under a journal number");
        // Puts journal rows under the replaced A1 again, and sets A2's points to 0 to match its
        // now empty journal.
        QTest::newRow("a row under a replaced number")
            << QStringList{QStringLiteral("update 流水记录 set 会员卡号 = 'A1' where 会员卡号 = 'A2'"),
                           QStringLiteral("update 会员卡信息 set 积分 = 0 where 会员卡号 = 'A2'")}
            << QString() << QStringLiteral("no row left under a replaced number");
        QTest::newRow("a loss flag without its report")
            << QStringList{QStringLiteral("update 会员卡信息 set 口头挂失标志 = 1 where 会员卡号 = 'B1'")} << QString()
            << QStringLiteral("loss flag");
        // 0000000077 is a number that no row of the small ledger has.
        QTest::newRow("a saved purchase that is not stored")
            << QStringList() << QStringLiteral("ok\tpurchase\t2.5\t0000000077\tB1\t12\t1\t\n")
            << QStringLiteral("stored exactly once");
        // Logs 49 where the stored purchase has 50.
        QTest::newRow("a saved purchase stored with other points")
            << QStringList() << QStringLiteral("ok\tpurchase\t2.5\tPURCHASE\tB1\t49\t2\t\n")
            << QStringLiteral("stored exactly once");
        // The extra last field, no-such-save, is not stored anywhere in the ledger.
        QTest::newRow("a saved purchase whose save id is not stored")
            << QStringList() << QStringLiteral("ok\tpurchase\t2.5\tPURCHASE\tB1\t50\t2\t\tno-such-save\n")
            << QStringLiteral("stored exactly once");
        // C9 is a card that smallLedger never registers.
        QTest::newRow("a registration that is not stored")
            << QStringList() << QStringLiteral("ok\tregister\t2.5\t\tC9\t0\t0\t\n")
            << QStringLiteral("stored exactly once");
    }
    void checkerFindsBrokenBooks()
    {
        QFETCH(QStringList, breakIt);
        QFETCH(QString, log);
        QFETCH(QString, brokenRule);
        Fixture f;
        smallLedger();
        for (const QString &statement : breakIt)
            f.exec(statement);
        QStringList arguments{QStringLiteral("--database"), f.location().target, QStringLiteral("--check")};
        if (!log.isEmpty()) {
            // The registrations and the replacement, as a counter logs them, must pass.
            QFile file(f.file(QStringLiteral("counter.log")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("ok\tregister\t1\t\tA1\t0\t0\t\nok\treplace\t1\t\tA1\t0\t0\tA2\n").toUtf8());
            // PURCHASE stands for the purchase's journal number.
            const QString purchase
                = Sql::text(f.scalar(QStringLiteral("select 编号 from 流水记录 where 增减原因 = '购物消费'")));
            file.write(QString(log).replace(QStringLiteral("PURCHASE"), purchase).toUtf8());
            file.close();
            arguments << file.fileName();
        }
        const ToolRun run = runTool(arguments);
        // Only lines containing VIOLATIONS count. The intact row needs none of them and exit code
        // 0; each broken row needs exit code 1 and exactly one such line naming its rule.
        const QStringList broken = run.output.split(QLatin1Char('\n')).filter(QStringLiteral("VIOLATIONS"));
        if (brokenRule.isEmpty()) {
            QVERIFY2(run.exitCode == 0 && broken.isEmpty(), qPrintable(run.output));
        } else {
            QVERIFY2(run.exitCode == 1, qPrintable(run.output));
            QVERIFY2(broken.size() == 1 && broken.first().contains(brokenRule), qPrintable(run.output));
        }
    }
};

HYJF_TEST_MAIN(TestCounterTool)
#include "tst_countertool.moc"
