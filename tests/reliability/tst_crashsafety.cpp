/*
 * Kills a separate driver process with SIGKILL at random moments while it saves to the database.
 * After each kill it reopens the file the way the program does and checks that the books still
 * agree. Promises gathers, from the driver's standard output, the cards each run began, committed
 * or began to replace, and these add up over all kills. brokenBooks checks the reopened database
 * against those promises and against the member set left by the previous kill, and hands back the
 * new member set for the next round. A second test copies a database and its rollback journal in
 * the middle of a transaction and checks that opening the copy undoes the change.
 */
#include "data/sql.h"
#include "support/fixture.h"
#include "support/testmain.h"

#include "common/basefolder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <csignal>

namespace {

// Card numbers the driver said it was about to create, and those it said were committed;
// the replacements it began, old number to new.
struct Promises
{
    // Every card number named on a "begin" line. A member whose number never appears here was
    // created by no driver run.
    QSet<QString> begun;
    QSet<QString> done;
    // Filled only from "begin replace old new" lines of exactly four words. Both numbers also went
    // into begun.
    QHash<QString, QString> replacing;

    // Each line is split on single spaces. Lines of fewer than three words, or starting with
    // anything but begin or done, are skipped. From the third word on, each word is a card number:
    // "begin add 8001 8002" puts 8001 and 8002 into begun. The sets absorb numbers repeated across
    // kills.
    void read(const QByteArray &output)
    {
        for (const QByteArray &raw : output.split('\n')) {
            const QStringList words = QString::fromUtf8(raw).split(QLatin1Char(' '));
            if (words.size() < 3 || (words[0] != "begin" && words[0] != "done"))
                continue;
            for (qsizetype i = 2; i < words.size(); ++i)
                (words[0] == "begin" ? begun : done).insert(words[i]);
            if (words[0] == "begin" && words[1] == "replace" && words.size() == 4)
                replacing.insert(words[2], words[3]);
        }
    }
};

// Runs the statement and collects the first column of every row as text. No rows gives an empty
// list.
QStringList column(const QString &statement)
{
    QStringList values;
    QSqlQuery q = Sql::exec(statement);
    while (q.next())
        values << Sql::text(q.value(0));
    return values;
}

// Everything that must hold in the database after any kill. Returns what does not.
QStringList brokenBooks(const QSet<QString> &before, const Promises &promises,
                        QSet<QString> *members)
{
    QStringList broken;
    // Records one failure per check, showing at most the first five offending rows so a wide
    // breakage stays readable.
    const auto expectNone = [&broken](const QString &what, const QString &statement) {
        const QStringList rows = column(statement);
        if (!rows.isEmpty())
            broken << what + ": " + rows.mid(0, 5).join(", ");
    };
    // integrity_check returns the single word ok on a sound file. Anything else is reported as it
    // stands.
    const QString integrity = Sql::text(Sql::scalar("PRAGMA integrity_check"));
    if (integrity != "ok")
        broken << "integrity_check: " + integrity;
    // A member with no 流水记录 rows counts as a total of 0. Differences up to 0.000001 are taken as
    // floating rounding, not as a lost entry.
    expectNone(
        "balance differs from its journal",
        "select m.会员卡号 || ' ' || m.积分 || ' ' || coalesce(j.total, 0) from 会员卡信息 m "
        "left join (select 会员卡号, sum(增减积分) as total from 流水记录 group by 会员卡号) j "
        "on j.会员卡号 = m.会员卡号 where abs(m.积分 - coalesce(j.total, 0)) > 0.000001");
    expectNone("consumption row without its journal row",
               "select c.编号 from 消费记录 c where not exists "
               "(select 1 from 流水记录 j where j.编号 = c.编号 and j.会员卡号 = c.会员卡号)");
    expectNone(
        "journal number used twice",
        "select 编号 from 流水记录 where 编号 is not null group by 编号 having count(*) > 1");
    expectNone(
        "history under a card no member holds",
        "select 会员卡号 from 流水记录 where 会员卡号 not in (select 会员卡号 from 会员卡信息) "
        "union "
        "select 会员卡号 from 消费记录 where 会员卡号 not in (select 会员卡号 from 会员卡信息)");
    expectNone("member row twice",
               "select 会员卡号 from 会员卡信息 group by 会员卡号 having count(*) > 1");
    // With no group by, the whole table is one group. A row appears only when 0001 is not there
    // exactly once, e.g. "count 0" if it vanished.
    expectNone(
        "the administrator changed",
        "select 'count ' || count(*) from 操作员 where 操作员 = '0001' having count(*) <> 1");
    expectNone("operator twice", "select 操作员 from 操作员 group by 操作员 having count(*) > 1");

    // In SQLite, count(*) > 0 yields 0 or 1. So the flag must be 1 exactly when an open 口头挂失记录 row
    // (取消挂失日期 null) exists for the card.
    expectNone("verbal loss flag and open loss records disagree",
               "select 会员卡号 from 会员卡信息 m where 口头挂失标志 <> (select count(*) > 0 from "
               "口头挂失记录 r where r.会员卡号 = m.会员卡号 and 取消挂失日期 is null)");

    // Overwrites the caller's member set, which becomes the "before" of the next kill.
    const QStringList cards = column("select 会员卡号 from 会员卡信息");
    *members = QSet<QString>(cards.begin(), cards.end());
    QHash<QString, QString> replaced; // old number to new, as recorded
    // char(9) joins the two numbers with a tab so that section can split them apart again.
    for (const QString &row : column("select 旧卡号 || char(9) || 新卡号 from 挂失记录")) {
        const QString oldCard = row.section('\t', 0, 0);
        const QString newCard = row.section('\t', 1);
        if (replaced.contains(oldCard))
            broken << "card replaced twice: " + oldCard;
        replaced.insert(oldCard, newCard);
    }
    // A replaced card lives on under its new number (or the one that replaced that).
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it) {
        // Chains pass: if B replaced A and C replaced B, A's new number B is no member but is
        // itself a key of replaced.
        if (members->contains(it.key()))
            broken << "replaced card still a member: " + it.key();
        if (!members->contains(it.value()) && !replaced.contains(it.value()))
            broken << "replacement card missing: " + it.value();
    }
    // A replacement that did not commit left nothing under the new number.
    for (auto it = promises.replacing.cbegin(); it != promises.replacing.cend(); ++it)
        if (!replaced.contains(it.key()) && members->contains(it.value()))
            broken << "new card without its replacement record: " + it.value();
    // before is the member set after the previous kill. A member may leave only by being replaced.
    for (const QString &card : before)
        if (!members->contains(card) && !replaced.contains(card))
            broken << "member lost: " + card;
    // done accumulates over all kills, so a card committed once must survive every later kill as
    // well.
    for (const QString &card : promises.done)
        if (!members->contains(card) && !replaced.contains(card))
            broken << "committed card missing: " + card;
    for (const QString &card : *members)
        if (!promises.begun.contains(card))
            broken << "card nobody created: " + card;
    return broken;
}

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedSavesKeepTheBooks();
    void interruptedSaveRolledBackAtOpening();
};

// The file and its journal as a crash in the middle of a save leaves them: copied while
// another connection holds the save open, so no lock of that connection comes along.
void TestCrashSafety::interruptedSaveRolledBackAtOpening()
{
    // A1 with 积分 10 is the committed state the crashed copy must return to.
    Fixture fx;
    fx.exec("insert into 会员卡信息 (会员卡号, 积分) values ('A1', 10)");
    // The fixture's connection is closed so that the raw writer connection below is alone on the
    // file.
    fx.dm.close();
    const QString database = BaseFolder::databasePath();
    const QString crashed = fx.file("crashed.mdb");
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", "writer");
        writer.setDatabaseName(database);
        QVERIFY(writer.open());
        QSqlQuery q(writer);
        QVERIFY(q.exec("PRAGMA journal_mode=DELETE"));
        QVERIFY(q.exec("PRAGMA synchronous=FULL"));
        // With a one-page cache, the update and the nine inserts spill changed pages into the
        // database file before any commit. The copy then holds half-written pages that only the
        // journal can undo.
        QVERIFY(q.exec("PRAGMA cache_size=1")); // pages reach the file before the commit
        // BEGIN IMMEDIATE takes the write lock at once. In DELETE mode the rollback journal is a
        // separate "-journal" file, which the next lines check and copy.
        QVERIFY(q.exec("BEGIN IMMEDIATE"));
        QVERIFY(q.exec("update 会员卡信息 set 积分 = 99"));
        QVERIFY(q.exec("insert into 流水记录 (会员卡号, 增减积分) "
                       "select 'A1', value from json_each(json_array(1,2,3,4,5,6,7,8,9))"));
        QVERIFY(QFile::exists(database + "-journal"));
        QVERIFY(QFile::copy(database, crashed));
        QVERIFY(QFile::copy(database + "-journal", crashed + "-journal"));
        // Rolling back leaves the original untouched. Only the copies carry the interrupted state.
        QVERIFY(q.exec("ROLLBACK"));
        q.finish();
        writer.close();
    }
    // Removed only after the connection and its query went out of scope, since Qt warns when a
    // connection in use is removed.
    QSqlDatabase::removeDatabase("writer");

    QString error;
    // The program's own opening must roll back the hot journal: 积分 back to 10, no 流水记录 rows, and
    // the journal file gone.
    QVERIFY2(fx.dm.open(crashed, &error), qPrintable(error));
    QCOMPARE(Sql::text(Sql::scalar("PRAGMA integrity_check")), QString("ok"));
    QCOMPARE(fx.scalar("select 积分 from 会员卡信息 where 会员卡号 = 'A1'").toDouble(), 10.0);
    QCOMPARE(fx.count("流水记录"), 0);
    QVERIFY(!QFile::exists(crashed + "-journal"));
}

void TestCrashSafety::killedSavesKeepTheBooks()
{
    const QString driver = QCoreApplication::applicationDirPath() + "/crashdriver";
    QVERIFY2(QFile::exists(driver), qPrintable(driver));
    // HYJF_CRASH_SEED and HYJF_CRASH_KILLS replay a reported failure.
    const quint64 seed = qEnvironmentVariableIsSet("HYJF_CRASH_SEED")
        ? qEnvironmentVariable("HYJF_CRASH_SEED").toULongLong()
        : 20261211;
    const int kills = qEnvironmentVariableIsSet("HYJF_CRASH_KILLS")
        ? qEnvironmentVariableIntValue("HYJF_CRASH_KILLS")
        : 200;
    qInfo("crash seed %llu, %d kills", seed, kills);

    Fixture fx;
    // The fixture is given three categories, 自动变卡 and a 引荐积分 of 5 before its connection closes.
    // The driver then works on this same file.
    fx.exec("insert into 卡类别 (卡类别, 折扣, 积分比例, 自动变卡下限, 允许兑换礼品, 允许返现金) "
            "values "
            "('普通卡', 100, 1, 0, 1, 1), ('银卡', 95, 1, 200, 1, 1), ('金卡', 90, 1, 1000, 1, 0)");
    fx.exec("update 自动变卡 set 自动变卡 = '是'");
    fx.exec("update 引荐积分 set 引荐积分 = 5");
    fx.dm.close();
    const QString database = BaseFolder::databasePath();

    // rng only chooses timings, so the same seed replays the same kill moments. Each child gets
    // its own seed, seed * 1000 + kill (seed 7, kill 3 gives 7003), and the tag "k3".
    QRandomGenerator rng(seed);
    Promises promises;
    QSet<QString> members;
    int violations = 0;
    int midSave = 0;
    QElapsedTimer clock;
    clock.start();
    for (int kill = 1; kill <= kills; ++kill) {
        QProcess child;
        child.setProgram(driver);
        child.setArguments(
            { database, QString::number(seed * 1000 + kill), QString("k%1").arg(kill) });
        child.start();
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        // Most kills land while saves run; some during start-up and the opening of the file.
        if (rng.bounded(4) != 0) {
            QVERIFY2(child.waitForReadyRead(10000), qPrintable(child.readAllStandardError()));
            QThread::usleep(rng.bounded(150000));
        } else {
            QThread::usleep(rng.bounded(60000));
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        // SIGKILL leaves the driver no chance to tidy up, so the exit must count as a crash.
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // Only what the driver wrote before it died counts as a promise.
        const QByteArray output = child.readAllStandardOutput();
        promises.read(output);
        // A leftover journal means the kill cut a transaction short. The end of the test demands
        // this for at least a quarter of the kills.
        if (QFile::exists(database + "-journal"))
            ++midSave;

        // The program's own opening, as at the next start after the crash.
        QString error;
        QStringList broken;
        // When opening fails, the books are not checked and members keeps its previous value.
        if (!fx.dm.open(database, &error)) {
            broken << "the program cannot open the database: " + error;
        } else {
            const QSet<QString> before = members;
            broken = brokenBooks(before, promises, &members);
            fx.dm.close();
        }
        for (const QString &b : broken)
            qWarning("seed %llu kill %d: %s", seed, kill, qPrintable(b));
        violations += int(broken.size());
        // Stops early only on a kill that itself broke something, once more than 20 violations
        // have added up.
        if (!broken.isEmpty() && violations > 20)
            break;
    }
    QVERIFY(fx.dm.open(database));
    const int replacements = fx.count("挂失记录");
    const int lossReports = fx.count("口头挂失记录");
    fx.dm.close();
    qInfo("%d kills in %lld ms, %d with a save under way; %lld members, %lld committed cards, "
          "%d replacements, %d loss reports",
          kills, clock.elapsed(), midSave, qint64(members.size()), qint64(promises.done.size()),
          replacements, lossReports);
    QCOMPARE(violations, 0);
    // The kills must have reached the saves, or the test proves nothing.
    // (counted loosely: a slow machine, or a sanitizer build, saves less in the same time).
    QVERIFY(!promises.done.isEmpty());
    // Integer division: 200 kills need at least 50 kills in the middle of a save.
    QVERIFY(midSave >= kills / 4);
    QVERIFY(replacements > 0 && lossReports > 0);
}

HYJF_TEST_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
