/*
 * Drives the points redemption window Tduihuan through a RedeemDesk that seeds four card
 * categories and member 8001 with 100 points, then checks dialogs, database rows, widget states
 * and a printed receipt. Within a test, redeem() fills all three edits and clicks confirm, and
 * journal() reads the 流水记录 rows back in insertion order. A redemption subtracts the typed points
 * and writes one journal row holding the gift and the cash. It then clears the panel for the next
 * member while keeping the chosen kind. An over-balance or failing save leaves the typed input in
 * place for a correction.
 */
#include "common/gbk.h"
#include "data/memberpanel.h"
#include "data/sql.h"
#include "points/duihuanfrm.h"
#include "points/tuihuofrm.h"
#include "support/desk.h"
#include "support/fixture.h"
#include "support/members.h"
#include "support/openedwindows.h"
#include "support/testmain.h"

#include <QFile>
#include <QGroupBox>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>

#include <memory>

namespace {

// A redemption window; 银卡 grants both kinds, 礼卡 gifts only, 现卡 cash only, 无 neither.
struct RedeemDesk : Desk<Tduihuan>
{
    // Each category carries a discount percentage, a points ratio and a lower limit for automatic
    // change, and the two flags grant gift and cash redemption. The seed rows exist before open()
    // creates the window.
    RedeemDesk()
    {
        AddCategory(fx, {"银卡", 80, 10, 0});
        AddCategory(fx, {"礼卡", 100, 10, 0}, true, false);
        AddCategory(fx, {"现卡", 100, 10, 0}, false, true);
        AddCategory(fx, {"无", 100, 10, 0}, false, false);
        AddMember(fx, "8001", "张三", "银卡", 100);
        open();
    }

    // Every edit is set, empty ones too, so a value typed for an earlier save never leaks into
    // this one.
    void redeem(const QString &points, const QString &gift = {}, const QString &cash = {})
    {
        window->pointsEdit()->setText(points);
        window->giftEdit()->setText(gift);
        window->cashEdit()->setText(cash);
        window->confirmButton()->click();
    }
    // 增减积分|增减原因|兑换礼品|返现金 of every journal row; NULL shows as "null".
    QStringList journal() const
    {
        // Rows come back in insertion order, so the last entry is the latest save.
        QSqlQuery q = Sql::exec("select 增减积分, 增减原因, 兑换礼品, 返现金 from 流水记录 order by " + Sql::insertionOrder("流水记录"));
        QStringList rows;
        while (q.next())
            rows << QStringList{Sql::text(q.value(0)), q.value(1).toString(),
                                q.value(2).isNull() ? QString("null") : q.value(2).toString(),
                                q.value(3).isNull() ? QString("null") : Sql::text(q.value(3))}
                        .join("|");
        return rows;
    }
};

} // namespace

// Each slot builds its own desk, so fixture rows and the window never carry over from one slot to
// the next.
class TestRedemption : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensWaiting();
    void wholeBalanceAndOnePointMore();
    void decimalPoints_data();
    void decimalPoints();
    void rights_data();
    void rights();
    void emptyCashAndGift();
    void kindSwitchedAfterLoading();
    void returnInAnotherWindowCannotBeOverdrawn();
    void categoryMovesDown();
    void failingSaveKeepsInput();
    void enterChainAndFilters();
    void portReceipt();
};

void TestRedemption::opensWaiting()
{
    RedeemDesk d;
    Tduihuan *w = d.window.get();
    QCOMPARE(w->windowTitle(), QString("积分兑换"));
    QCOMPARE(w->childSize(), QSize(556, 438));
    QCOMPARE(w->childPosition(), QPoint(200, 0));
    // Before a card is read, only the kind radios and the gift edit are usable; points and confirm
    // wait for a member.
    QVERIFY(w->giftButton()->isChecked());
    QCOMPARE(w->giftButton()->text(), QString("礼品           "));
    QVERIFY(w->giftEdit()->isEnabled());
    QVERIFY(!w->cashEdit()->isEnabled());
    QVERIFY(!w->pointsEdit()->isEnabled());
    QVERIFY(!w->confirmButton()->isEnabled());
    QVERIFY(!d.panel()->pickGroup()->isVisible());
    QVERIFY(d.panel()->purchaseCountValue() == nullptr); // no totals in this panel
    QCOMPARE(d.panel()->searchButton(MemberPanel::SearchColumn::Mobile)->toolTip(), QString("模糊查找"));
    // With an empty journal, numbering starts at one, zero-padded to ten digits.
    QCOMPARE(w->journalNumberLabel()->text(), QString("0000000001"));
}

void TestRedemption::wholeBalanceAndOnePointMore()
{
    RedeemDesk d;
    d.lookUp("8001");
    QVERIFY(d.window->pointsEdit()->hasFocus());
    // 101 is one point above the balance of 100. The save is refused with an error, no journal row
    // is written, and the typed value and the enabled confirm button stay.
    d.redeem("101", "茶杯");
    QCOMPARE(d.dialogs.texts(), QStringList{"兑换积分大于现有积分，不能保存！"});
    QCOMPARE(d.dialogs.messages.last().icon, MsgIcon::Error);
    QCOMPARE(d.fx.count("流水记录"), 0);
    QCOMPARE(d.window->pointsEdit()->text(), QString("101"));
    QVERIFY(d.window->confirmButton()->isEnabled());

    // Exactly the balance is admitted and leaves 0. The journal row holds -100 with the gift and a
    // cash of 0, and no 消费记录 row is written.
    d.redeem("100", "茶杯");
    QCOMPARE(d.dialogs.lastText(), QString("兑换积分成功！"));
    QCOMPARE(d.dialogs.messages.last().caption, QString("系统提示"));
    QCOMPARE(d.dialogs.messages.last().icon, MsgIcon::Question);
    QCOMPARE(d.dialogs.committedJournalRows.last(), 1); // after the commit
    QCOMPARE(d.points(), 0.0);
    QCOMPARE(d.journal(), QStringList{"-100|兑换积分|茶杯|0"});
    QCOMPARE(d.fx.count("消费记录"), 0);
    // Reset for the next member: kind and gift/cash states stay.
    QVERIFY(d.panel()->cardEdit()->text().isEmpty());
    QVERIFY(d.window->pointsEdit()->text().isEmpty());
    QVERIFY(d.window->giftEdit()->text().isEmpty());
    QVERIFY(!d.window->confirmButton()->isEnabled() && !d.window->pointsEdit()->isEnabled());
    QVERIFY(d.window->giftEdit()->isEnabled());
    QCOMPARE(d.window->journalNumberLabel()->text(), QString("0000000002"));
    // currentCard still names the member just saved, although the card edit was cleared.
    QCOMPARE(d.panel()->currentCard(), QString("8001"));

    // Nothing, zero or less is refused.
    d.lookUp("8001");
    d.fx.exec("update 会员卡信息 set 积分 = 5");
    // Empty text and 0 both draw the not-above-zero refusal, and the journal keeps only the row
    // from the first save.
    for (const QString &typed : {QString(), QString("0")}) {
        d.redeem(typed);
        QCOMPARE(d.dialogs.lastText(), QString("兑换积分小于或等于零，不能保存！"));
    }
    QCOMPARE(d.fx.count("流水记录"), 1);
}

void TestRedemption::decimalPoints_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken"); // the field and the receipt after "确定"
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<double>("balance");
    // The rows pin the two-decimal rounding shared by the field, the balance, the journal and the
    // receipt. 12.345 becomes 12.35, so 100 - 12.35 = 87.65. 0.005 rounds up to 0.01, yet 1.005
    // rounds down to 1, since the nearest double to 1.005 lies just below it.
    QTest::newRow("two decimals") << "12.5" << "12.5" << "" << 87.5;
    QTest::newRow("12.345 up") << "12.345" << "12.35" << "" << 87.65;
    QTest::newRow("0.005 up") << "0.005" << "0.01" << "" << 99.99;
    QTest::newRow("1.005 down") << "1.005" << "1" << "" << 99.0;
    // 100.004 rounds to 100, equal to the balance, so it is admitted and leaves 0.
    QTest::newRow("half a cent over the balance") << "100.004" << "100" << "" << 0.0;
    // 0.004 rounds to 0, which the field then shows, and is refused as not above zero. A lone
    // point is refused as not a number and stays in the field unchanged.
    QTest::newRow("rounds to nothing") << "0.004" << "0" << "兑换积分小于或等于零，不能保存！" << 100.0;
    QTest::newRow("a point alone") << "." << "." << "“.”不是有效的数值！" << 100.0;
}

void TestRedemption::decimalPoints()
{
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    QFETCH(QString, refusal);
    QFETCH(double, balance);
    RedeemDesk d;
    const QString port = d.fx.file("port.prn");
    // The settings send the receipt to a fixture file, written and read back as GBK, so the
    // printed points can be compared with the field.
    d.fx.writeIni(Gbk::encode(QStringLiteral("[程序参数]\r\n打印端口=%1\r\n打印小票=1\r\n打印机=0\r\n").arg(port)));
    d.lookUp("8001");
    d.redeem(typed);
    QCOMPARE(d.points(), balance);
    if (!refusal.isEmpty()) {
        QCOMPARE(d.dialogs.texts(), QStringList{refusal});
        QCOMPARE(d.dialogs.messages.last().icon, MsgIcon::Error);
        QCOMPARE(d.window->pointsEdit()->text(), taken);
        QCOMPARE(d.fx.count("流水记录"), 0);
        return;
    }
    // The balance, the journal and the receipt take the same points off.
    QCOMPARE(d.journal(), QStringList{"-" + taken + "|兑换积分||0"});
    QFile file(port);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The receipt line must carry the same rounded points as the field and the journal.
    QVERIFY(Gbk::decode(file.readAll()).split("\r\n").contains("兑换积分： " + taken));
}

void TestRedemption::rights_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("cashKind");
    QTest::addColumn<bool>("pick");
    QTest::addColumn<QString>("refusal"); // empty: admitted
    QTest::addColumn<QString>("caption");
    const QString noGift = "对不起！此卡不允许兑换礼品！";
    const QString noCash = "对不起！此卡不允许返现金！";
    // Every category and kind is tried twice, once loading the card by Enter and once by picking
    // from a name search. The only expected difference is the cash refusal caption, which gains an
    // exclamation mark when picked.
    for (const bool pick : {false, true}) {
        const char *how = pick ? ", pick" : ", Enter";
        const QString cashCaption = pick ? "提示！" : "提示";
        QTest::addRow("gift only, gift%s", how) << "礼卡" << false << pick << "" << "";
        QTest::addRow("gift only, cash%s", how) << "礼卡" << true << pick << noCash << cashCaption;
        QTest::addRow("cash only, gift%s", how) << "现卡" << false << pick << noGift << "提示";
        QTest::addRow("cash only, cash%s", how) << "现卡" << true << pick << "" << "";
        QTest::addRow("both, gift%s", how) << "银卡" << false << pick << "" << "";
        QTest::addRow("both, cash%s", how) << "银卡" << true << pick << "" << "";
        QTest::addRow("none, gift%s", how) << "无" << false << pick << noGift << "提示";
        QTest::addRow("none, cash%s", how) << "无" << true << pick << noCash << cashCaption;
        // 已删 names no category row, so a member on it is refused both kinds.
        QTest::addRow("missing, gift%s", how) << "已删" << false << pick << noGift << "提示";
        QTest::addRow("missing, cash%s", how) << "已删" << true << pick << noCash << cashCaption;
    }
}

void TestRedemption::rights()
{
    QFETCH(QString, category);
    QFETCH(bool, cashKind);
    QFETCH(bool, pick);
    QFETCH(QString, refusal);
    QFETCH(QString, caption);
    RedeemDesk d;
    // The member is added after the window opened; both the lookup and the name search still find
    // it.
    AddMember(d.fx, "8100", "测试", category, 50);
    // The kind is set before the member loads, so the rights check made on loading judges this
    // kind.
    d.window->cashButton()->setChecked(cashKind);
    if (pick) {
        d.panel()->nameEdit()->setText("测试");
        d.panel()->SearchMembers(MemberPanel::SearchColumn::Name);
        d.panel()->PickMember();
        QVERIFY(!d.panel()->pickGroup()->isVisible());
    } else {
        d.lookUp("8100");
    }
    QCOMPARE(d.panel()->currentCard(), QString("8100"));
    if (refusal.isEmpty()) {
        QVERIFY(d.dialogs.messages.isEmpty());
        QCOMPARE(d.window->cashEdit()->isEnabled(), cashKind);
        QCOMPARE(d.window->giftEdit()->isEnabled(), !cashKind);
        QVERIFY(d.window->pointsEdit()->isEnabled() && d.window->confirmButton()->isEnabled());
        // Focus moves to the points edit only after an Enter lookup, not after a pick.
        QCOMPARE(d.window->pointsEdit()->hasFocus(), !pick);
        // Gift and cash are both typed, though only the edit of the chosen kind is enabled; 5
        // points off 50 leave 45.
        d.redeem("5", "笔", "3");
        QCOMPARE(d.dialogs.lastText(), QString("兑换积分成功！"));
        QCOMPARE(d.points("8100"), 45.0);
    } else {
        QCOMPARE(d.dialogs.texts(), QStringList{refusal});
        QCOMPARE(d.dialogs.messages.last().caption, caption);
        QCOMPARE(d.dialogs.messages.last().icon, MsgIcon::Error);
        // A refused member is unloaded: card, name and points display are cleared and confirm
        // stays disabled.
        QVERIFY(d.panel()->cardEdit()->text().isEmpty());
        QVERIFY(d.panel()->nameEdit()->text().isEmpty());
        QVERIFY(d.panel()->pointsValue()->text().isEmpty());
        QVERIFY(!d.window->confirmButton()->isEnabled());
    }
}

void TestRedemption::emptyCashAndGift()
{
    RedeemDesk d;
    // Cash kind with nothing in either edit stores the cash as 0 and the gift as an empty string,
    // not NULL.
    d.window->cashButton()->setChecked(true);
    d.lookUp("8001");
    d.redeem("10");
    QCOMPARE(d.journal(), QStringList{"-10|兑换积分||0"});
    QVERIFY(!d.fx.scalar("select 兑换礼品 from 流水记录").isNull());
    d.lookUp("8001");
    // A fractional cash of 0.5 is stored as typed.
    d.redeem("1", "", "0.5");
    QCOMPARE(d.journal().last(), QString("-1|兑换积分||0.5"));
}

void TestRedemption::kindSwitchedAfterLoading()
{
    RedeemDesk d;
    AddMember(d.fx, "8101", "礼客", "礼卡", 30);
    d.lookUp("8101");
    // Switching kind after loading changes neither edit's enabled state and does not re-check the
    // card, so a gift is still saved for this gift-only card.
    d.window->cashButton()->setChecked(true); // not checked again
    QVERIFY(d.window->giftEdit()->isEnabled());
    QVERIFY(!d.window->cashEdit()->isEnabled());
    d.redeem("10", "围巾");
    QCOMPARE(d.dialogs.texts(), QStringList{"兑换积分成功！"});
    QCOMPARE(d.journal(), QStringList{"-10|兑换积分|围巾|0"});
    // The states stay for the next member; the kind chosen now is checked then.
    QVERIFY(d.window->giftEdit()->isEnabled());
    QVERIFY(d.window->cashButton()->isChecked());
    // Reloading the same card now judges the cash kind and refuses it.
    d.lookUp("8101");
    QCOMPARE(d.dialogs.lastText(), QString("对不起！此卡不允许返现金！"));
}

void TestRedemption::returnInAnotherWindowCannotBeOverdrawn()
{
    RedeemDesk d;
    d.fx.exec("update 会员卡信息 set 积分 = 10");
    d.lookUp("8001");
    // The panel shows the balance as read at lookup.
    QCOMPARE(d.panel()->pointsValue()->text(), QString("10"));

    Ttuihuo returns;
    returns.memberPanel()->cardEdit()->setText("8001");
    returns.memberPanel()->LookUpCard();
    // Another window lowers the stored balance to 6 while this panel still shows 10.
    returns.amountEdit()->setText("50"); // 80 %: 40, 4 points off
    returns.confirmButton()->click();
    QCOMPARE(d.points(), 6.0);

    // 8 is within the displayed 10 but above the stored 6, so the check uses the balance at save
    // time and no redemption row is written.
    d.redeem("8", "茶杯");
    QCOMPARE(d.dialogs.lastText(), QString("兑换积分大于现有积分，不能保存！"));
    QCOMPARE(d.points(), 6.0);
    QCOMPARE(d.fx.count("流水记录", "增减原因 = '兑换积分'"), 0);
    QCOMPARE(d.window->pointsEdit()->text(), QString("8"));
    d.redeem("6", "茶杯");
    QCOMPARE(d.dialogs.lastText(), QString("兑换积分成功！"));
    QCOMPARE(d.points(), 0.0);
}

void TestRedemption::categoryMovesDown()
{
    RedeemDesk d;
    // Automatic change is switched on, and the categories are replaced by A, B and C with lower
    // limits 0, 100 and 500.
    d.fx.exec("update 自动变卡 set 自动变卡 = '是'");
    d.fx.exec("delete from 卡类别");
    AddCategory(d.fx, {"A", 100, 1, 0});
    AddCategory(d.fx, {"B", 100, 1, 100});
    AddCategory(d.fx, {"C", 100, 1, 500});
    AddMember(d.fx, "8010", "陈七", "C", 600);
    d.lookUp("8010");
    // 600 - 300 = 300 is below C's 500 and at least B's 100, so the card moves to B. Then 300 -
    // 250 = 50 moves it to A.
    d.redeem("300");
    QCOMPARE(d.fx.scalar("select 卡类别 from 会员卡信息 where 会员卡号 = '8010'").toString(), QString("B"));
    d.lookUp("8010");
    d.redeem("250");
    QCOMPARE(d.fx.scalar("select 卡类别 from 会员卡信息 where 会员卡号 = '8010'").toString(), QString("A"));
}

void TestRedemption::failingSaveKeepsInput()
{
    RedeemDesk d;
    d.fx.exec("update 自动变卡 set 自动变卡 = '是'");
    // 金卡 has no lower limit. With automatic change on, the save fails with one message naming it,
    // writes no journal row and keeps the balance at 100.
    AddCategory(d.fx, {"金卡", 90, 8, QVariant()});
    d.lookUp("8001");
    d.redeem("20", "茶杯");
    QCOMPARE(d.dialogs.messages.size(), 1);
    QVERIFY(d.dialogs.lastText().contains("金卡"));
    QCOMPARE(d.dialogs.messages.last().icon, MsgIcon::None);
    QCOMPARE(d.fx.count("流水记录"), 0);
    QCOMPARE(d.points(), 100.0);
    QCOMPARE(d.panel()->cardEdit()->text(), QString("8001"));
    QCOMPARE(d.window->pointsEdit()->text(), QString("20"));
    QCOMPARE(d.window->giftEdit()->text(), QString("茶杯"));
    QVERIFY(d.window->confirmButton()->isEnabled());
}

void TestRedemption::enterChainAndFilters()
{
    RedeemDesk d;
    d.lookUp("8001");
    // The points filter drops letters and apostrophes, keeping digits and the point.
    QTest::keyClicks(d.window->pointsEdit(), "1x2.'5");
    QCOMPARE(d.window->pointsEdit()->text(), QString("12.5"));
    // Enter walks from points to the edit of the chosen kind, then to confirm.
    QTest::keyClick(d.window->pointsEdit(), Qt::Key_Return);
    QVERIFY(d.window->giftEdit()->hasFocus());
    // The gift edit keeps an apostrophe.
    d.window->giftEdit()->insert("杯'子");
    QCOMPARE(d.window->giftEdit()->text(), QString("杯'子"));
    QTest::keyClick(d.window->giftEdit(), Qt::Key_Return);
    QVERIFY(d.window->confirmButton()->hasFocus());

    d.window->cashButton()->setChecked(true);
    d.lookUp("8001");
    QTest::keyClicks(d.window->pointsEdit(), "3");
    QTest::keyClick(d.window->pointsEdit(), Qt::Key_Return);
    QVERIFY(d.window->cashEdit()->hasFocus());
    // The cash filter drops a letter and a minus sign.
    QTest::keyClicks(d.window->cashEdit(), "a5.5-");
    QCOMPARE(d.window->cashEdit()->text(), QString("5.5"));
    QTest::keyClick(d.window->cashEdit(), Qt::Key_Return);
    QVERIFY(d.window->confirmButton()->hasFocus());
}

void TestRedemption::portReceipt()
{
    RedeemDesk d;
    const QString port = d.fx.file("port.prn");
    d.fx.writeIni(Gbk::encode(QStringLiteral("[程序参数]\r\n打印端口=%1\r\n打印小票=1\r\n打印机=0\r\n").arg(port)));
    d.lookUp("8001");
    d.redeem("30", "茶杯");
    QFile file(port);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = Gbk::decode(file.readAll()).split("\r\n");
    QVERIFY(lines.contains("~~~~~~~~~~积分兑换~~~~~~~~~~~"));
    const int card = lines.indexOf("会员卡号： 8001");
    QVERIFY(card > 0);
    // The receipt lines follow the card line in a fixed order. Cash shows 0 and the remaining
    // balance 100 - 30 = 70.
    QCOMPARE(lines.mid(card + 1, 5), QStringList({"会员姓名： 张三", "兑换积分： 30", "兑换礼品： 茶杯",
                                                  "兑换现金： 0", "现有积分： 70"}));
}

HYJF_TEST_MAIN(TestRedemption)
#include "tst_redemption.moc"
