#include "cards/cardstore.h"
#include "data/engine.h"
#include "data/memberlookupstore.h"
#include "data/sql.h"
#include "points/journalnumberlabel.h"
#include "points/pointstore.h"
#include "support/fixture.h"
#include "support/members.h"
#include "support/othercounter.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <functional>
#include <thread>

namespace {

PointStore::Purchase purchaseOn(const QString &card)
{
    PointStore::Purchase p;
    p.card = card;
    p.name = QStringLiteral("张三");
    p.points = QStringLiteral("12.5");
    p.lines = {{QStringLiteral("毛巾"), QStringLiteral("条"), QStringLiteral("2"), QStringLiteral("125")}};
    return p;
}

std::optional<QString> redeem(const QString &card, const QString &points)
{
    return PointStore::saveRedemption({card, QStringLiteral("张三"), points, QStringLiteral("杯子"), {}});
}

// A server's backend of this program's own connection.
int ownBackend()
{
    return Sql::scalar(QStringLiteral("select pg_backend_pid()")).toInt();
}

// Runs one statement on a connection of its own (on this thread), as a watchman would.
QVariant aside(const DatabaseLocation &location, const QString &statement)
{
    const QString name = QStringLiteral("aside-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVariant value;
    {
        QString why;
        if (!EngineFor(location.kind).connect(location, name, &why))
            qFatal("cannot connect aside: %s", qPrintable(why));
        QSqlDatabase db = QSqlDatabase::database(name, false);
        QSqlQuery q(db);
        if (!q.exec(statement))
            qFatal("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        if (q.next())
            value = q.value(0);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

} // namespace

class TestSaves : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everySaveStoresItsId();
    void aSaveMeetsWhatAnotherCounterSavedWhileItWaited_data();
    void aSaveMeetsWhatAnotherCounterSavedWhileItWaited();
    void aSaveGivesUpWhenAnotherCounterHoldsTheLockTooLong();
    void aConnectionLostInASaveIsMadeAgain();
    void aCommitWhoseReplyWasLostIsFoundByItsId();
    void theJournalNumberFollowsOtherCountersSaves();
    void aCardIsReportedLostOnce();
};

void TestSaves::everySaveStoresItsId()
{
    Fixture fx;
    AddMember(fx, "8001", "张三", QString(), 100);
    const QString first = PointStore::savePurchase(purchaseOn("8001"));
    const SaveReceipt saved = TransactionGuard::lastSave();
    QCOMPARE(saved.number, first);
    QCOMPARE(TransactionGuard::lastAttemptId(), saved.id);
    QCOMPARE(TransactionGuard::storedSave(saved.id), std::optional<QString>(first));

    const std::optional<QString> second = redeem("8001", "30");
    QVERIFY(second && *second != first);
    QVERIFY(TransactionGuard::lastSave().id != saved.id);
    QCOMPARE(TransactionGuard::storedSave(TransactionGuard::lastSave().id), second);

    // A refused redemption stores nothing and leaves the last save as it was.
    const SaveReceipt before = TransactionGuard::lastSave();
    QVERIFY(!redeem("8001", "1000"));
    QCOMPARE(TransactionGuard::lastSave().id, before.id);
    QVERIFY(!TransactionGuard::storedSave(TransactionGuard::lastAttemptId()));
    QCOMPARE(fx.count("保存记录"), 2);
}

void TestSaves::aSaveMeetsWhatAnotherCounterSavedWhileItWaited_data()
{
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<QString>("save"); // purchase or redemption
    QTest::addColumn<QString>("outcome");

    QTest::newRow("took the next number")
        << QStringList{"insert into 流水记录 (编号, 会员卡号, 增减积分, 增减原因) values ('0000000001', '8002', 1, '购物消费')"}
        << "purchase" << "0000000002";
    QTest::newRow("spent the points")
        << QStringList{"update 会员卡信息 set 积分 = 10 where 会员卡号 = '8001'"} << "redemption" << "overdrawn";
    QTest::newRow("reported the card lost")
        << QStringList{"update 会员卡信息 set 口头挂失标志 = 1 where 会员卡号 = '8001'"} << "purchase" << "lost";
    QTest::newRow("reported the card lost, redemption")
        << QStringList{"update 会员卡信息 set 口头挂失标志 = 1 where 会员卡号 = '8001'"} << "redemption" << "lost";
    QTest::newRow("replaced the card")
        << QStringList{"update 会员卡信息 set 会员卡号 = '9001' where 会员卡号 = '8001'",
                       "insert into 挂失记录 (旧卡号, 新卡号, 会员姓名, 原有积分) values ('8001', '9001', '张三', 100)"}
        << "purchase" << "replaced";
}

void TestSaves::aSaveMeetsWhatAnotherCounterSavedWhileItWaited()
{
    QFETCH(QStringList, other);
    QFETCH(QString, save);
    QFETCH(QString, outcome);
    Fixture fx;
    AddMember(fx, "8001", "张三", QString(), 100);
    const int journal = fx.count("流水记录");

    // The other counter changes things after this one has looked the card up and while its
    // save waits for the lock.
    OtherCounter counter(fx.location(), other, 400);
    QString result;
    try {
        if (save == "purchase") {
            result = PointStore::savePurchase(purchaseOn("8001"));
        } else {
            const std::optional<QString> number = redeem("8001", "30");
            result = number ? *number : QStringLiteral("overdrawn");
        }
    } catch (const MemberLookupStore::CardRefused &refusal) {
        QCOMPARE(refusal.card(), QStringLiteral("8001"));
        result = refusal.reason() == MemberLookupStore::CardRefused::Reason::Lost ? "lost" : "replaced";
    }
    QCOMPARE(counter.finish(), QString());
    QCOMPARE(result, outcome);

    const int added = fx.count("流水记录") - journal - other.filter("insert into 流水记录").size();
    QCOMPARE(added, outcome.startsWith("0") ? 1 : 0);
    QCOMPARE(fx.count("流水记录", "编号 is not null") , fx.scalar("select count(distinct 编号) from 流水记录").toInt());
    // Nothing was written on the old number of a replaced card.
    if (outcome == "replaced")
        QCOMPARE(fx.count("消费记录", "会员卡号 = '8001'"), 0);
    if (outcome == "overdrawn")
        QCOMPARE(fx.scalar("select 积分 from 会员卡信息 where 会员卡号 = '8001'").toDouble(), 10.0);
}

void TestSaves::aSaveGivesUpWhenAnotherCounterHoldsTheLockTooLong()
{
    Fixture fx;
    AddMember(fx, "8001", "张三", QString(), 100);
    QElapsedTimer waited;
    {
        OtherCounter counter(fx.location(), {}, (SaveLockWaitSeconds + 2) * 1000);
        waited.start();
        try {
            PointStore::savePurchase(purchaseOn("8001"));
            QFAIL("saved while another counter held the lock");
        } catch (const DbError &e) {
            QCOMPARE(e.fault(), DbFault::Busy);
            QCOMPARE(e.text(), QStringLiteral("其他收银台正在保存数据，本次未保存，请再按确定！"));
        }
        QVERIFY2(waited.elapsed() >= SaveLockWaitSeconds * 1000 - 500, qPrintable(QString::number(waited.elapsed())));
        QVERIFY2(waited.elapsed() < (SaveLockWaitSeconds + 2) * 1000, qPrintable(QString::number(waited.elapsed())));
    }
    QCOMPARE(fx.count("流水记录"), 0);
    QCOMPARE(fx.count("消费记录"), 0);
    QCOMPARE(fx.count("保存记录"), 0);
    // Pressing OK again once the other counter is done saves it.
    QCOMPARE(PointStore::savePurchase(purchaseOn("8001")), QStringLiteral("0000000001"));
}

void TestSaves::aConnectionLostInASaveIsMadeAgain()
{
    if (!Fixture::onServer())
        QSKIP("a file has no connection to lose");
    Fixture fx;
    AddMember(fx, "8001", "张三", QString(), 100);
    const int backend = ownBackend();
    {
        // The server ends this counter's session while its save waits for the lock.
        OtherCounter counter(fx.location(), {QStringLiteral("select pg_terminate_backend(%1)").arg(backend)}, 300);
        try {
            PointStore::savePurchase(purchaseOn("8001"));
            QFAIL("saved on a lost connection");
        } catch (const DbError &e) {
            QCOMPARE(e.fault(), DbFault::ConnectionLost);
        }
        QCOMPARE(counter.finish(), QString());
    }
    // The next statement connects again; nothing of the lost save is there.
    QCOMPARE(fx.count("流水记录"), 0);
    QVERIFY(ownBackend() != backend);
    QCOMPARE(PointStore::savePurchase(purchaseOn("8001")), QStringLiteral("0000000001"));
    QCOMPARE(fx.count("保存记录"), 1);
}

void TestSaves::aCommitWhoseReplyWasLostIsFoundByItsId()
{
    if (!Fixture::onServer())
        QSKIP("a file has no connection to lose");
    Fixture fx;
    AddMember(fx, "8001", "张三", QString(), 100);
    // The test server names a synchronous standby that never comes: a session that asks for
    // synchronous commits commits locally and then waits for it, so the server has the save
    // while this counter still waits for the reply, which never comes once the session ends.
    Sql::exec(QStringLiteral("select set_config('synchronous_commit', 'on', false)"));
    const int backend = ownBackend();
    std::thread killer([&fx, backend] {
        const QString waiting = QStringLiteral("select count(*) from pg_stat_activity where pid = %1 and wait_event = 'SyncRep'")
                                    .arg(backend);
        QElapsedTimer t;
        t.start();
        while (aside(fx.location(), waiting).toInt() == 0 && t.elapsed() < 20000)
            QThread::msleep(20);
        aside(fx.location(), QStringLiteral("select pg_terminate_backend(%1)").arg(backend));
    });
    QString number;
    try {
        number = PointStore::savePurchase(purchaseOn("8001"));
    } catch (const DbError &e) {
        killer.join();
        QFAIL(qPrintable(e.text()));
    }
    killer.join();
    QCOMPARE(number, QStringLiteral("0000000001"));
    QVERIFY(ownBackend() != backend);
    // Stored once; the reconnected session commits without waiting for the standby.
    QCOMPARE(fx.count("流水记录", "编号 = ?", {number}), 1);
    QCOMPARE(fx.count("保存记录", "保存标识 = ?", {TransactionGuard::lastSave().id}), 1);
    QCOMPARE(PointStore::savePurchase(purchaseOn("8001")), QStringLiteral("0000000002"));
    QCOMPARE(fx.scalar("select 积分 from 会员卡信息 where 会员卡号 = '8001'").toDouble(), 125.0);
}

void TestSaves::theJournalNumberFollowsOtherCountersSaves()
{
    Fixture fx;
    JournalNumberLabel label;
    label.refresh(true);
    QCOMPARE(label.text(), QStringLiteral("0000000001"));

    // Another counter's save: the label finds it on repainting (on a server within a few
    // seconds, or at once when the save's announcement reaches it).
    const QString journalRow = QStringLiteral("insert into 流水记录 (编号, 会员卡号, 增减积分, 增减原因) values ('%1', '8002', 1, '购物消费')");
    OtherCounter(fx.location(), {journalRow.arg("0000000001")}, 0).finish();
    QTRY_VERIFY_WITH_TIMEOUT((label.refresh(false), label.text() == QStringLiteral("0000000002")), 10000);
    // Asked to report (on showing, after a save), it reads the number at once.
    aside(fx.location(), journalRow.arg("0000000002"));
    label.refresh(true);
    QCOMPARE(label.text(), QStringLiteral("0000000003"));
}

void TestSaves::aCardIsReportedLostOnce()
{
    Fixture fx;
    AddMember(fx, "8001", "张三", QString(), 100);
    // Two counters that both looked the card up report it lost one after the other.
    QVERIFY(CardStore::ReportLoss("8001", "张三"));
    try {
        CardStore::ReportLoss("8001", "张三");
        QFAIL("reported twice");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), QStringLiteral("此卡号已经挂失！"));
    }
    QCOMPARE(fx.count("口头挂失记录", "会员卡号 = '8001'"), 1);
}

HYJF_TEST_MAIN(TestSaves)
#include "tst_saves.moc"
