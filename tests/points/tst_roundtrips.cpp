#include "data/memberpanel.h"
#include "data/sql.h"
#include "points/basketgrid.h"
#include "points/zengjiajifenfrm.h"
#include "support/fixture.h"
#include "support/members.h"
#include "support/testmain.h"

#include "delayproxy.h"

#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>

// A counter far from the server waits for every answer: a card lookup and a purchase save
// must not grow statements or round trips unnoticed. Statements are counted on either
// engine as the data layer sends them; on the server, round trips are counted on the wire,
// through a proxy that forwards the program's connection (the transaction, its lock and the
// commit included).
class TestRoundTrips : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lookupAndPurchaseSave_data();
    void lookupAndPurchaseSave();
};

namespace {

// The purchase window over a small shop. Plain scripted dialogs: a dialog that looked at the
// database itself would count too.
struct Counter
{
    Counter()
    {
        fx.exec("update 自动变卡 set 自动变卡 = '是'");
        AddCategory(fx, { "普通", 100, 10, 0 });
        AddCategory(fx, { "银卡", 95, 10, 100 });
        // 3.75 points take 8001 and 8003 to 银卡, 8002 stays.
        AddMember(fx, "8001", "张三", "普通", 98);
        AddMember(fx, "8002", "李四", "普通", 10);
        AddMember(fx, "8003", "王五", "普通", 98);
        for (int i = 1; i <= 5; ++i)
            fx.exec("insert into 商品档案 (所属类别, 商品编号, 商品名称, 单位, 预设单价) values "
                    "('日用', ?, ?, '件', ?)",
                    { QString("SP%1").arg(i), QString("商品%1").arg(i), 2.5 * i });
    }

    void open()
    {
        window = std::make_unique<Tzengjiajifen>();
        window->show();
    }
    MemberPanel *panel() const { return window->memberPanel(); }
    void lookUp(const QString &card)
    {
        panel()->cardEdit()->setText(card);
        QTest::keyClick(panel()->cardEdit(), Qt::Key_Return);
    }
    double points(const QString &card) const
    {
        return Sql::scalar("select 积分 from 会员卡信息 where 会员卡号 = ?", { card }).toDouble();
    }

    void fillBasket()
    {
        for (int i = 1; i <= 5; ++i)
            QVERIFY(window->basketGrid()->addProduct({ "日用", QString("SP%1").arg(i),
                                                       QString("商品%1").arg(i), "件",
                                                       QString::number(2.5 * i) }));
    }
    void save()
    {
        window->confirmButtonClick();
        QCOMPARE(fx.dialogs.lastText(), QString("增加积分成功！"));
        fx.dialogs.clear();
    }

    Fixture fx;
    std::unique_ptr<Tzengjiajifen> window;
};

// What one step sent: the data layer's statements and, on the server, the round trips and
// what opened each.
struct Sent
{
    QStringList statements;
    int roundTrips = -1;
    QStringList turns;

    QString describe() const
    {
        return QStringLiteral("statements:\n  %1\nround trips (%2):\n  %3")
            .arg(statements.join("\n  "), QString::number(roundTrips), turns.join("\n  "));
    }
};

} // namespace

void TestRoundTrips::lookupAndPurchaseSave_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("maxStatements");
    QTest::addColumn<int>("maxRoundTrips");
    // The lookup: the member, whether the card was replaced, its totals, the category's
    // discount and points ratio, in one statement.
    QTest::newRow("lookup") << "lookup"
                            << "8002" << 1 << 1;
    // The save: the transaction with its lock; the card's checks with the next number; the
    // points; the category; then the journal row, the basket's five lines and the save's id
    // with the commit. Nothing read again afterwards.
    QTest::newRow("purchase save, category kept") << "save"
                                                  << "8002" << 5 << 4;
    QTest::newRow("purchase save, category changes") << "save"
                                                     << "8003" << 6 << 5;
}

void TestRoundTrips::lookupAndPurchaseSave()
{
    QFETCH(QString, step);
    QFETCH(QString, card);
    QFETCH(int, maxStatements);
    QFETCH(int, maxRoundTrips);

    Counter c;
    std::unique_ptr<DelayProxy> proxy;
    if (Fixture::onServer()) {
        proxy = std::make_unique<DelayProxy>(c.fx.location().target, 0);
        QVERIFY(proxy->isListening());
        c.fx.dm.close();
        QString why;
        QVERIFY2(c.fx.dm.open(DatabaseLocation::server(proxy->conninfo()), &why), qPrintable(why));
    }
    c.open();

    // The same steps once on another member first (a save that changes the category): the
    // connection then holds its prepared statements, as at a counter after its first sale.
    c.lookUp("8001");
    QVERIFY(c.panel()->isLoaded());
    if (step == "save") {
        c.fillBasket();
        c.save();
        c.lookUp(card);
        QVERIFY(c.panel()->isLoaded());
        c.fillBasket();
        QCOMPARE(c.window->pointsEdit()->text(), QString("3.75"));
    } else {
        c.panel()->cardEdit()->setText(card);
    }
    const double before = c.points(card);
    const QString category
        = c.fx.scalar("select 卡类别 from 会员卡信息 where 会员卡号 = ?", { card }).toString();

    Sent sent;
    Sql::observeStatements(
        [&sent](const QString &statement, const QVariantList &) { sent.statements << statement; });
    if (proxy)
        proxy->resetRoundTrips();
    if (step == "save") {
        c.save();
        // The server's announcement of this very save arrives meanwhile: the window already
        // shows the number after it, and reads nothing for it. (On a file a repaint reads it.)
        if (proxy)
            QTest::qWait(200);
    } else
        c.panel()->LookUpCard();
    if (proxy) {
        sent.roundTrips = proxy->roundTrips();
        sent.turns = proxy->turns();
    }
    Sql::observeStatements({});

    // The step did its work.
    if (step == "save") {
        QCOMPARE(c.points(card), before + 3.75);
        QCOMPARE(c.window->journalNumberLabel()->text(), QString("0000000003"));
        QCOMPARE(category, QString("普通"));
        QCOMPARE(
            c.fx.scalar("select 卡类别 from 会员卡信息 where 会员卡号 = ?", { card }).toString(),
            QString(card == "8003" ? "银卡" : "普通"));
    } else {
        QVERIFY(c.panel()->isLoaded());
        QCOMPARE(c.panel()->nameEdit()->text(), QString("李四"));
        QCOMPARE(c.panel()->purchaseCountValue()->text(), QString("0"));
    }
    const bool few = sent.statements.size() <= maxStatements
        && (!proxy || (sent.roundTrips >= 1 && sent.roundTrips <= maxRoundTrips));
    if (!few)
        qWarning().noquote() << sent.describe();
    QVERIFY2(few, "more statements or round trips than allowed (above)");

    // The connection goes before the proxy that carries it.
    c.window.reset();
    c.fx.dm.close();
}

HYJF_TEST_MAIN(TestRoundTrips)

#include "tst_roundtrips.moc"
