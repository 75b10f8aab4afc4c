/*
 * Tests the member lookup panel and the journal-number generator against a fixture database. Host
 * puts a MemberPanel in a plain window next to one line edit that stands in for a business
 * window's confirm control, so a test can see what a load enables and where focus goes. Each test
 * builds a Fixture, seeds members, categories, replacement rows or journal rows, then drives the
 * panel through card entry, searches and picks. It checks the panel's fields together with the
 * questions recorded in fx.dialogs and the windows recorded by OpenedWindowsShell. Several
 * data-driven tests run once per panel variant, made by a MemberPanelVariant factory function.
 */
#include "data/dm1frm.h"
#include "data/journalnumber.h"
#include "data/memberpanel.h"
#include "data/sql.h"
#include "support/fixture.h"
#include "support/members.h"
#include "support/login.h"
#include "support/openedwindows.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A window holding one member panel, as the business windows do.
struct Host
{
    // Builds the window before showing it; show() matters because later checks read isVisible and
    // focus, which only hold for shown widgets.
    explicit Host(const MemberPanelVariant &variant)
    {
        panel = new MemberPanel(variant, &window);
        confirm = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        layout->addWidget(confirm);
        // The confirm edit is enabled only while a member is loaded, which
        // editedCardFieldUnloadsTheMember and the verbal-loss test check.
        panel->setEnabledWhileLoaded({confirm});
        // After a successful load focus moves to the confirm edit, which is the behaviour
        // editedCardFieldUnloadsTheMember checks.
        panel->setFocusTarget(confirm);
        window.resize(700, 400);
        window.show();
    }
    void lookUp(const QString &card)
    {
        panel->cardEdit()->setText(card);
        // Return in the card field starts the lookup, as a card reader would, so the panel's own
        // key handling is exercised rather than LookUpCard being called directly.
        QTest::keyClick(panel->cardEdit(), Qt::Key_Return);
    }
    void pick(int row)
    {
        // The pick acts on the grid's current row, so the row is made current before PickMember
        // runs.
        panel->pickGrid()->setCurrentIndex(panel->pickGrid()->model()->index(row, 0));
        panel->PickMember();
    }
    QWidget window;
    MemberPanel *panel;
    QLineEdit *confirm;
};

void AddReplacement(Fixture &fx, const QString &oldCard, const QString &newCard)
{
    // Only the two card numbers vary; the name and the 5 points are filler that no test reads
    // back.
    fx.exec("insert into 挂失记录 (旧卡号, 新卡号, 会员姓名, 原有积分) values (?, ?, '甲', 5)", {oldCard, newCard});
}

} // namespace

// Each private slot is one QtTest case; a slot ending in _data supplies the rows for the slot of
// the same name.
class TestLookup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nextJournalNumber_data();
    void nextJournalNumber();
    void journalNumberRefusals_data();
    void journalNumberRefusals();
    void lostCardByVariant_data();
    void lostCardByVariant();
    void verbalLossVariantLoadsLostCards();
    void redemptionVariantChecksPicksForReplacedCards();
    void queryVariantKeepsTickBoxOnSearch();
    void totalAmountAddsAsShown_data();
    void totalAmountAddsAsShown();
    void searchIsLiteralAndListsEveryone_data();
    void searchIsLiteralAndListsEveryone();
    void editedCardFieldUnloadsTheMember();
    void enterInThePickListPicks();
    void identityNumberShowsWhole_data();
    void identityNumberShowsWhole();
    void refusedSwipeIsReplacedByTheNext_data();
    void refusedSwipeIsReplacedByTheNext();
};

void TestLookup::nextJournalNumber_data()
{
    // Each entry becomes one journal row; the next number is the largest one plus one, padded to
    // ten digits, e.g. "0000000009" and "0000000003" give 9 + 1 = "0000000010".
    QTest::addColumn<QStringList>("numbers"); // 编号 of journal rows; "<null>" writes NULL
    QTest::addColumn<QString>("next");
    QTest::newRow("empty table") << QStringList{} << "0000000001";
    QTest::newRow("nine") << QStringList{"0000000009", "0000000003"} << "0000000010";
    QTest::newRow("five nines") << QStringList{"0000099999"} << "0000100000";
    // A single blank counts as no number and the sequence starts at 1, whereas two blanks are
    // refused in journalNumberRefusals.
    QTest::newRow("a single blank") << QStringList{" "} << "0000000001";
    // Only the first ten characters count: "0000000012" plus one gives "0000000013".
    QTest::newRow("eleven characters cut to ten") << QStringList{"00000000123"} << "0000000013";
    QTest::newRow("referral row without number") << QStringList{"<null>", "0000000005"} << "0000000006";
    QTest::newRow("only a referral row") << QStringList{"<null>"} << "0000000001";
    QTest::newRow("referral row with empty number") << QStringList{"", "0000000005"} << "0000000006";
    // 2147483647 is the largest 32-bit signed int, so reaching 2147483648 needs 64-bit arithmetic.
    QTest::newRow("past 32 bits") << QStringList{"2147483647"} << "2147483648";
    QTest::newRow("the last number") << QStringList{"9999999998"} << "9999999999";
}

void TestLookup::nextJournalNumber()
{
    QFETCH(QStringList, numbers);
    QFETCH(QString, next);
    Fixture fx;
    for (const QString &n : numbers)
        fx.exec("insert into 流水记录 (编号, 增减原因) values (?, '购物消费')",
                {n == "<null>" ? QVariant(QMetaType(QMetaType::QString)) : QVariant(n)});
    // Consumption rows repeat numbers and play no part.
    fx.exec("insert into 消费记录 (编号) values ('0000999999')");
    // Only journal rows count: if the consumption row were read, the answer would be at least
    // "0001000000".
    QCOMPARE(NextJournalNumber(), next);
}

void TestLookup::journalNumberRefusals_data()
{
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QString>("message");
    // The ten-digit maximum cannot grow, so the error must quote the exhausted number.
    QTest::newRow("sequence used up") << "9999999999" << "9999999999";
    QTest::newRow("letters") << "00000abcde" << "00000abcde";
    QTest::newRow("two blanks") << "  " << "不是有效的单据编号";
}

void TestLookup::journalNumberRefusals()
{
    QFETCH(QString, maximum);
    QFETCH(QString, message);
    Fixture fx;
    fx.exec("insert into 流水记录 (编号) values (?)", {maximum});
    // Every row here must make NextJournalNumber throw DbError; returning normally fails the case.
    try {
        NextJournalNumber();
        QFAIL("no number may be formed");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
    }
}

using VariantMaker = MemberPanelVariant (*)();
// Registering the function-pointer type lets it be a QTest column, so each row can carry the
// factory of one panel variant.
Q_DECLARE_METATYPE(VariantMaker)

void TestLookup::lostCardByVariant_data()
{
    // The records title after Enter and after a pick; empty: the card loads.
    QTest::addColumn<VariantMaker>("variant");
    QTest::addColumn<QString>("titleOnEnter");
    QTest::addColumn<QString>("titleOnPick");
    // Variants that refuse lost cards open the records window under the title given for Enter and
    // for a pick; redemption uses a different title for each.
    QTest::newRow("purchase") << &MemberPanelVariant::purchase << "挂失记录" << "挂失记录";
    QTest::newRow("returns") << &MemberPanelVariant::returns << "挂失记录" << "挂失记录";
    QTest::newRow("redemption") << &MemberPanelVariant::redemption << "口头挂失记录" << "挂失记录";
    QTest::newRow("query") << &MemberPanelVariant::query << "挂失记录" << "挂失记录";
    QTest::newRow("verbal loss") << &MemberPanelVariant::verbalLoss << "" << "";
    QTest::newRow("replacement") << &MemberPanelVariant::replacement << "" << "";
}

void TestLookup::lostCardByVariant()
{
    QFETCH(VariantMaker, variant);
    QFETCH(QString, titleOnEnter);
    QFETCH(QString, titleOnPick);
    Fixture fx;
    OpenedWindowsShell shell;
    AddCategory(fx, {"普通", 90, 10, 0});
    AddMember(fx, "002", "乙", "普通", 7, true);
    Host h(variant());
    // An empty title marks a variant that loads a lost card instead of refusing it.
    const bool refused = !titleOnEnter.isEmpty();

    // Queues the answer for the question the refused lookup raises; Ok means the records window is
    // opened.
    fx.dialogs.answers << MsgResult::Ok;
    h.lookUp("002");
    QCOMPARE(h.panel->isLoaded(), !refused);
    QCOMPARE(h.panel->pointsValue()->text(), refused ? QString() : QString("7"));
    if (refused) {
        QCOMPARE(fx.dialogs.texts(), QStringList{"此卡已经挂失，不能使用,需要打开挂失记录吗？"});
        // The records window is opened with the title from the data row and the class name
        // Tkoutoujilu, and the query it uses is bound to the refused card, as the next line
        // checks.
        QCOMPARE(shell.opened.value(0), qMakePair(titleOnEnter, QString("Tkoutoujilu")));
        QCOMPARE(TDM1::instance()->ADOQuery10.values(), QVariantList{"002"});
    } else {
        QVERIFY(fx.dialogs.messages.isEmpty());
        // Where a tick box exists it shows the loaded card as lost.
        if (h.panel->lossBox()) // the replacement window has no tick box
            QVERIFY(h.panel->lossBox()->isChecked());
    }

    fx.dialogs.clear();
    // Runs the same check through a name search and a pick, since a pick takes a different path
    // from Enter in the card field.
    h.panel->nameEdit()->setText("乙");
    h.panel->SearchMembers(MemberPanel::SearchColumn::Name);
    fx.dialogs.answers << MsgResult::Ok;
    h.pick(0);
    QCOMPARE(h.panel->isLoaded(), !refused);
    if (refused)
        QCOMPARE(shell.opened.value(1), qMakePair(titleOnPick, QString("Tkoutoujilu")));
    else
        QCOMPARE(h.panel->cardEdit()->text(), QString("002"));
}

void TestLookup::verbalLossVariantLoadsLostCards()
{
    Fixture fx;
    OpenedWindowsShell shell;
    AddCategory(fx, {"普通", 90, 10, 0});
    AddMember(fx, "001", "甲", "普通", 12.5, true);
    AddReplacement(fx, "old", "001");
    Host h(MemberPanelVariant::verbalLoss());
    // This variant shows no purchase count, so the panel returns a null label.
    QVERIFY(!h.panel->purchaseCountValue());

    h.lookUp("001");
    QVERIFY(fx.dialogs.messages.isEmpty());
    QVERIFY(h.panel->isLoaded());
    QVERIFY(h.panel->lossBox()->isChecked());
    QCOMPARE(h.panel->pointsValue()->text(), QString("12.5"));
    QVERIFY(h.confirm->isEnabled());
    // Here a loaded member leaves currentCard empty, unlike the query variant.
    QVERIFY(h.panel->currentCard().isEmpty()); // this window keeps no current card

    fx.dialogs.answers << MsgResult::Ok;
    // "old" was replaced by "001", so the lookup is refused with the replacement question.
    h.lookUp("old");
    QCOMPARE(fx.dialogs.lastText(), QString("此卡已经更换，不能使用,需要打开换卡记录吗？"));
    QCOMPARE(shell.opened.value(0).first, QString("全部挂失历史记录"));
    QCOMPARE(shell.opened.value(0).second, QString("Tguashilishi"));
    // The history window's query is bound to the replaced card number.
    QCOMPARE(TDM1::instance()->ADOQuery9.values(), QVariantList{"old"});
    // The refused lookup unloads the member, which disables the confirm edit again.
    QVERIFY(!h.confirm->isEnabled());

    // A search clears the tick box here.
    h.panel->lossBox()->setChecked(true);
    h.panel->SearchMembers(MemberPanel::SearchColumn::Name);
    // The query variant keeps the tick on a search; queryVariantKeepsTickBoxOnSearch checks the
    // opposite.
    QVERIFY(!h.panel->lossBox()->isChecked());
    fx.dialogs.clear();
    h.pick(0);
    QVERIFY(fx.dialogs.messages.isEmpty());
    QCOMPARE(h.panel->cardEdit()->text(), QString("001"));
    QVERIFY(h.panel->lossBox()->isChecked());
    // A successful pick hides the pick list.
    QVERIFY(!h.panel->pickGroup()->isVisible());
}

void TestLookup::redemptionVariantChecksPicksForReplacedCards()
{
    Fixture fx;
    OpenedWindowsShell shell;
    AddCategory(fx, {"普通", 90, 10, 0});
    AddMember(fx, "001", "甲一", "普通");
    AddMember(fx, "002", "甲二", "普通", 0, true);
    AddReplacement(fx, "001", "009");
    Host h(MemberPanelVariant::redemption());
    // Here the name search button carries a fuzzy-search tooltip.
    QCOMPARE(h.panel->searchButton(MemberPanel::SearchColumn::Name)->toolTip(), QString("模糊查找"));
    // Before any search the pick group has no title; after a search it has one, as
    // searchIsLiteralAndListsEveryone checks.
    QVERIFY(h.panel->pickGroup()->title().isEmpty());

    h.panel->nameEdit()->setText("甲");
    QTest::keyClick(h.panel->nameEdit(), Qt::Key_Return);
    QVERIFY(h.panel->pickGroup()->isVisible());
    QCOMPARE(h.panel->pickRowCount(), 2);

    // Cancel declines the offer, so no window opens and the list stays for another pick.
    fx.dialogs.answers << MsgResult::Cancel;
    h.pick(0);
    QCOMPARE(fx.dialogs.lastText(), QString("此卡已经更换，不能使用,需要打开更换记录吗？"));
    QVERIFY(shell.opened.isEmpty());
    QVERIFY(h.panel->pickGroup()->isVisible()); // stays open after the question
    QVERIFY(!h.panel->isLoaded());

    // A lost card from the list offers the records under the pick's title, then hides.
    fx.dialogs.answers << MsgResult::Ok;
    h.pick(1);
    QCOMPARE(fx.dialogs.lastText(), QString("此卡已经挂失，不能使用,需要打开挂失记录吗？"));
    QCOMPARE(shell.opened.value(0), qMakePair(QString("挂失记录"), QString("Tkoutoujilu")));
    QCOMPARE(TDM1::instance()->ADOQuery10.values(), QVariantList{"002"});
    QVERIFY(!h.panel->pickGroup()->isVisible());
    // By Enter the same card offers them under the other title.
    fx.dialogs.answers << MsgResult::Ok;
    h.lookUp("002");
    QCOMPARE(shell.opened.value(1), qMakePair(QString("口头挂失记录"), QString("Tkoutoujilu")));
}

void TestLookup::queryVariantKeepsTickBoxOnSearch()
{
    Fixture fx;
    AddCategory(fx, {"普通", 90, 10, 0});
    AddMember(fx, "001", "甲", "普通", 3);
    fx.exec("insert into 流水记录 (编号, 会员卡号, 增减积分, 增减原因) values ('0000000001', '001', 3, '购物消费'), "
            "('0000000002', '001', -1, '退货'), ('0000000003', '001', 2, '购物消费')");
    fx.exec("insert into 消费记录 (编号, 会员卡号, 消费金额) values ('0000000001', '001', 30), "
            "('0000000002', '001', -10.25)");
    Host h(MemberPanelVariant::query());
    h.lookUp("001");
    // The member has two purchase lines against one return, giving a count of 2.
    QCOMPARE(h.panel->purchaseCountValue()->text(), QString("2"));
    // 30 + (-10.25) gives 19.75.
    QCOMPARE(h.panel->totalAmountValue()->text(), QString("19.75"));
    QCOMPARE(h.panel->currentCard(), QString("001"));
    h.panel->lossBox()->setChecked(true);
    h.panel->SearchMembers(MemberPanel::SearchColumn::Mobile);
    QVERIFY(h.panel->lossBox()->isChecked());
    // A search empties the purchase count but keeps the tick box and the current card.
    QVERIFY(h.panel->purchaseCountValue()->text().isEmpty());
    QCOMPARE(h.panel->currentCard(), QString("001")); // a search keeps the current card
}

void TestLookup::totalAmountAddsAsShown_data()
{
    QTest::addColumn<QList<double>>("amounts");
    QTest::addColumn<QString>("total");
    // 160.96 - 152.45 in doubles leaves a tiny rounding error, yet the total must read exactly
    // "8.51".
    QTest::newRow("a purchase and a return") << QList<double>{160.96, -152.45} << "8.51";
    QTest::newRow("three lines") << QList<double>{1168.83, 292.4, -1560.17} << "-98.94";
    // Adding 0.1 a thousand times in doubles falls a little short of 100; the shown total must
    // still be "100".
    QTest::newRow("a thousand tenths") << QList<double>(1000, 0.1) << "100";
    // Amounts keep their four decimals: 31.6635 - 0.1 + 0.2 = 31.7635, with no rounding to cents.
    QTest::newRow("unrounded discounted amounts") << QList<double>{31.6635, -0.1, 0.2} << "31.7635";
    QTest::newRow("none") << QList<double>{} << "0";
}

void TestLookup::totalAmountAddsAsShown()
{
    QFETCH(QList<double>, amounts);
    QFETCH(QString, total);
    Fixture fx;
    AddCategory(fx, {"普通", 90, 10, 0});
    AddMember(fx, "001", "甲", "普通", 3);
    {
        // All rows go in one transaction, which keeps the thousand-row case short.
        TransactionGuard tx;
        for (const double amount : amounts)
            Sql::exec("insert into 消费记录 (编号, 会员卡号, 消费金额) values ('0000000001', '001', ?)", {amount});
        tx.commit();
    }
    Host h(MemberPanelVariant::purchase());
    h.lookUp("001");
    QCOMPARE(h.panel->totalAmountValue()->text(), total);
}

void TestLookup::searchIsLiteralAndListsEveryone_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("cards");
    const int name = int(MemberPanel::SearchColumn::Name);
    const int phone = int(MemberPanel::SearchColumn::Phone);
    // Member 005 has NULL name and phone, and an empty search must still list it.
    QTest::newRow("empty lists all, also empty cells") << name << "" << QStringList{"001", "002", "003", "004", "005"};
    QTest::newRow("substring anywhere") << name << "小" << QStringList{"001", "002"};
    // "%" and "_" match only themselves here, not as LIKE wildcards, and a quote must not break
    // the query.
    QTest::newRow("percent is literal") << name << "%" << QStringList{"003"};
    QTest::newRow("underscore is literal") << name << "_" << QStringList{"004"};
    QTest::newRow("quote is literal") << name << "O'" << QStringList{"004"};
    QTest::newRow("telephone") << phone << "-002" << QStringList{"002"};
    QTest::newRow("nothing found") << name << "无此人" << QStringList{};
}

void TestLookup::searchIsLiteralAndListsEveryone()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QStringList, cards);
    Fixture fx;
    AddMember(fx, "001", "王小明", "普通");
    AddMember(fx, "002", "李小", "普通");
    AddMember(fx, "003", "100%满意", "普通");
    AddMember(fx, "004", "O'Neil_x", "普通");
    AddMember(fx, "005", "", "普通");
    // AddMember writes an empty name, so this update makes the name and landline really NULL for
    // the empty-search case.
    fx.exec("update 会员卡信息 set 会员姓名 = null, 固定电话 = null where 会员卡号 = '005'");
    Host h(MemberPanelVariant::purchase());
    const auto searched = MemberPanel::SearchColumn(column);
    h.panel->searchEdit(searched)->setText(text);
    h.panel->searchButton(searched)->click();
    QStringList found;
    for (int row = 0; row < h.panel->pickRowCount(); ++row)
        found << h.panel->pickGrid()->model()->index(row, 0).data().toString();
    // Rows are sorted before comparing because the test does not fix the grid's row order.
    found.sort();
    QCOMPARE(found, cards);
    QCOMPARE(h.panel->searchEdit(searched)->text(), text); // the searched field keeps its text
    QCOMPARE(h.panel->pickGroup()->title(), QString("请双击选中的会员"));
    if (cards.isEmpty()) {
        // Picking from an empty list reports the card as unknown and hides the list.
        h.panel->PickMember();
        QCOMPARE(fx.dialogs.lastText(), QString("此卡号不存在！"));
        QVERIFY(!h.panel->pickGroup()->isVisible());
    }
}

void TestLookup::editedCardFieldUnloadsTheMember()
{
    Fixture fx;
    AddCategory(fx, {"普通", 90, 10, 0});
    AddMember(fx, "001", "甲", "普通");
    Host h(MemberPanelVariant::purchase());
    h.lookUp("001");
    QVERIFY(h.confirm->isEnabled());
    // Focus only lands in an active window, so the check is waived when the test window never
    // became active.
    QVERIFY(h.confirm->hasFocus() || !h.window.isActiveWindow());
    // Any edit to the card field unloads the member and disables the confirm edit.
    QTest::keyClick(h.panel->cardEdit(), Qt::Key_2);
    QVERIFY(!h.panel->isLoaded());
    QVERIFY(!h.confirm->isEnabled());
    // Backspace restores "001", and Enter must load it again.
    QTest::keyClick(h.panel->cardEdit(), Qt::Key_Backspace);
    QTest::keyClick(h.panel->cardEdit(), Qt::Key_Return);
    QVERIFY(h.confirm->isEnabled());
}

void TestLookup::enterInThePickListPicks()
{
    Fixture fx;
    AddCategory(fx, {"普通", 90, 10, 0});
    AddMember(fx, "001", "张甲", "普通", 5);
    AddMember(fx, "002", "张乙", "普通", 7);
    Host h(MemberPanelVariant::purchase());
    h.panel->nameEdit()->setText("张");
    QTest::keyClick(h.panel->nameEdit(), Qt::Key_Return);
    QVERIFY(h.panel->pickGroup()->isVisible());
    h.panel->pickGrid()->setCurrentIndex(h.panel->pickGrid()->model()->index(1, 0));
    // Enter in the grid picks the current row, here row 1, like a double-click.
    QTest::keyClick(h.panel->pickGrid(), Qt::Key_Enter);
    QVERIFY(h.panel->isLoaded());
    QCOMPARE(h.panel->cardEdit()->text(), h.panel->pickGrid()->model()->index(1, 0).data().toString());
    QVERIFY(!h.panel->pickGroup()->isVisible());
}

void TestLookup::identityNumberShowsWhole_data()
{
    QTest::addColumn<QString>("windowClass");
    // One row per window class that holds a member panel, opened through the main window as a user
    // would.
    for (const char *windowClass : {"Tzengjiajifen", "Ttuihuo", "Tduihuan", "Tjifenchaxun", "Tkoutou", "Tguashi"})
        QTest::newRow(windowClass) << QString(windowClass);
}

// Each window as the main window opens it on a 1024 × 768 screen, showing a member with every
// value as long as they come.
void TestLookup::identityNumberShowsWhole()
{
    QFETCH(QString, windowClass);
    Fixture fx;
    AddCategory(fx, {"白金贵宾卡", 90, 10, 0});
    // Every field has a long value, so the layout is tested at full width.
    fx.exec("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 性别, 身份证号, 会员生日, 地址, 固定电话, 手机, 起用日期, "
            "积分) values ('88000000051234', '白金贵宾卡', '欧阳维斯塔', '女', '33010619800306001X', '1980-03-06', "
            "'浙江省杭州市西湖区文三路新星花园12幢3单元501室', '0571-86125192', '13912345678', '2023-12-15', 123456.78)");
    // The fixture's database handle is closed before the main window starts and logs in.
    fx.dm.close();
    TMAIN main;
    QCOMPARE(StartAndLogin(main), TMAIN::StartResult::Running);
    main.resize(1024, 768);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QWidget *window = main.openChildWindow(windowClass, windowClass);
    QVERIFY(window);
    auto *panel = window->findChild<MemberPanel *>();
    QVERIFY(panel);
    panel->cardEdit()->setText("88000000051234");
    panel->LookUpCard();
    QLineEdit *identity = panel->searchEdit(MemberPanel::SearchColumn::Identity);
    QCOMPARE(identity->text(), QString("33010619800306001X"));
    QCoreApplication::processEvents(); // the labels' new texts laid out
    const int frameWidth = identity->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, identity);
    // Room for text is the width minus both frame widths, two 2 px margins and 1 px for the
    // cursor; for example a 150 px edit with a 1 px frame leaves 150 - 2 - 4 - 1 = 143 px.
    const int room = identity->width() - 2 * frameWidth - 2 * 2 - 1; // the line edit's own margins and cursor
    const int text = identity->fontMetrics().horizontalAdvance(identity->text());
    QVERIFY2(text <= room, qPrintable(QString("%1 px for %2 px of text").arg(room).arg(text)));
    // Nothing covers it: not its search button, not the window's edge.
    QVERIFY(identity->geometry().right() < panel->searchButton(MemberPanel::SearchColumn::Identity)->geometry().left());
    // The edit's right edge, mapped into the window, must not pass the window's width.
    QVERIFY(identity->mapTo(window, QPoint(identity->width(), 0)).x() <= window->width());
    main.clientArea()->closeAllSubWindows();
    // main lives on the stack, so Qt must not delete it when it is closed.
    main.setAttribute(Qt::WA_DeleteOnClose, false);
}

void TestLookup::refusedSwipeIsReplacedByTheNext_data()
{
    QTest::addColumn<VariantMaker>("variant");
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("answer");
    const QList<QPair<const char *, VariantMaker>> variants{
        {"purchase", &MemberPanelVariant::purchase},     {"returns", &MemberPanelVariant::returns},
        {"redemption", &MemberPanelVariant::redemption}, {"query", &MemberPanelVariant::query},
        {"verbal loss", &MemberPanelVariant::verbalLoss}, {"replacement", &MemberPanelVariant::replacement},
    };
    for (const auto &[name, variant] : variants) {
        // An unknown card is only reported, so Ok is enough; a replaced card is offered its
        // records and Cancel declines.
        QTest::addRow("%s, unknown card", name) << variant << "C99" << int(MsgResult::Ok);
        QTest::addRow("%s, replaced card", name) << variant << "003" << int(MsgResult::Cancel);
        // The factory is called here just to read refuseLost, so the lost-card row exists only for
        // variants that refuse lost cards.
        if (variant().refuseLost)
            QTest::addRow("%s, lost card", name) << variant << "002" << int(MsgResult::Cancel);
    }
}

void TestLookup::refusedSwipeIsReplacedByTheNext()
{
    QFETCH(VariantMaker, variant);
    QFETCH(QString, card);
    QFETCH(int, answer);
    Fixture fx;
    OpenedWindowsShell shell;
    AddCategory(fx, {"普通", 90, 10, 0});
    AddMember(fx, "001", "甲", "普通", 5);
    AddMember(fx, "002", "乙", "普通", 7, true);
    AddReplacement(fx, "003", "001");
    Host h(variant());
    h.window.activateWindow();
    // Focus and selection checks need an active window, so the test waits for activation.
    QVERIFY(QTest::qWaitForWindowActive(&h.window));

    fx.dialogs.answers << MsgResult(answer);
    QTest::keyClicks(h.panel->cardEdit(), card);
    QTest::keyClick(h.panel->cardEdit(), Qt::Key_Return);
    // A refused swipe raises exactly one message.
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QVERIFY(!h.panel->isLoaded());
    QVERIFY(h.panel->cardEdit()->hasFocus());
    // After the refusal the field keeps focus with the whole number selected, so the next swipe
    // overwrites it.
    QCOMPARE(h.panel->cardEdit()->selectedText(), card);

    // Away and back (to the records it offered, say): still selected.
    h.confirm->setEnabled(true);
    h.confirm->setFocus(Qt::OtherFocusReason);
    // ActiveWindowFocusReason mimics coming back from another window; the selection must survive
    // it.
    h.panel->cardEdit()->setFocus(Qt::ActiveWindowFocusReason);
    QCOMPARE(h.panel->cardEdit()->selectedText(), card);

    // The next swipe replaces the refused number.
    QTest::keyClicks(h.panel->cardEdit(), "001");
    QTest::keyClick(h.panel->cardEdit(), Qt::Key_Return);
    // The typed "001" replaced the selected refused number instead of being appended to it.
    QCOMPARE(h.panel->cardEdit()->text(), QString("001"));
    QVERIFY(h.panel->isLoaded());
    QCOMPARE(h.panel->nameEdit()->text(), QString("甲"));
}

HYJF_TEST_MAIN(TestLookup)
#include "tst_lookup.moc"
