/*
 * Tests the member category window Tleibie and the referral points window Tyinjianjifen on a
 * fixture database. The category tests work the window as a user would. 新增 or 修改 starts a pending
 * row that enables saving; 保存 stores it, or refuses with an error box while keeping what was
 * typed. 取消 restores what is stored, and 删除 asks first. Stored rows are read back through
 * categoryRow's text form and categoryNames' table order, and CrossedAction lets another
 * connection change rows under an open window. The referral tests cover the key filter, typing,
 * pasting and storing the bonus as a number.
 */
#include "common/apptexts.h"
#include "data/sql.h"
#include "members/categorymodel.h"
#include "members/leibiefrm.h"
#include "members/yinjianjifenfrm.h"
#include "support/fixture.h"
#include "support/othercounter.h"
#include "support/testmain.h"
#include "typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>

#include <optional>

namespace {

// The threshold defaults to NULL, gift to 1 and cash to 0. So addCategory(fx, "普通卡", 100, 10, 0)
// stores the row that categoryRow renders as "普通卡|100|10|0|1|0".
void addCategory(Fixture &fx, const QString &name, const QVariant &discount, const QVariant &ratio,
                 const QVariant &threshold = {}, int gift = 1, int cash = 0)
{
    fx.exec("insert into 卡类别 (卡类别, 折扣, 积分比例, 自动变卡下限, 允许兑换礼品, 允许返现金) "
            "values (?, ?, ?, ?, ?, ?)",
            {name, discount, ratio, threshold, gift, cash});
}

// One category row as text, column by column, NULL shown as "null".
QString categoryRow(const QString &name)
{
    // Columns come in a fixed order, name|discount|ratio|threshold|gift|cash, which every expected
    // string in these tests follows.
    QSqlQuery q = Sql::exec("select 卡类别, 折扣, 积分比例, 自动变卡下限, 允许兑换礼品, 允许返现金 "
                            "from 卡类别 where 卡类别 = ?",
                            {name});
    if (!q.next())
        return "missing";
    QStringList cells;
    for (int i = 0; i < 6; ++i)
        cells << (q.value(i).isNull() ? QString("null") : Sql::text(q.value(i)));
    return cells.join('|');
}

QStringList categoryNames()
{
    // All columns, so the rows come in table order rather than from the name index.
    QSqlQuery q = Sql::exec("select * from 卡类别");
    QStringList names;
    while (q.next())
        names << q.value("卡类别").toString();
    return names;
}

} // namespace

// A QtTest class: each private slot is one test, and a slot ending in _data supplies the named
// rows its partner reads with QFETCH.
class TestCategories : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensWithSwitchListAndNote_data();
    void opensWithSwitchListAndNote();
    void switchStoresEveryRow();
    void switchOnEmptyTable();
    void addThroughWindow_data();
    void addThroughWindow();
    void editAndEmptyNumberIsNull();
    void cancelDiscardsAndDisablesSave();
    void refusedSaveStaysPending_data();
    void refusedSaveStaysPending();
    void noNamelessCategory_data();
    void noNamelessCategory();
    void deleteAskedAndDone();
    void deletePendingNewRowTouchesNoStoredRow();
    void deleteOnEmptyList();
    void editsCrossedByAnotherCounter_data();
    void editsCrossedByAnotherCounter();
    void gridRowShowsInFields();
    void enterChain_data();
    void enterChain();
    void textsStoredAsTyped();

    void referralKeys_data();
    void referralKeys();
    void referralFieldFilter();
    void referralEditingKeys_data();
    void referralEditingKeys();
    void referralStored();
    void referralEmptyRefused();
};

// The radio shows automatic change only when the single 自动变卡 row is exactly 是. Any other text, 否,
// or no row at all opens on manual change.
void TestCategories::opensWithSwitchListAndNote_data()
{
    QTest::addColumn<QStringList>("switchRows");
    QTest::addColumn<bool>("on");
    QTest::newRow("是") << QStringList{"是"} << true;
    QTest::newRow("否") << QStringList{"否"} << false;
    QTest::newRow("other text") << QStringList{"yes"} << false;
    QTest::newRow("no row") << QStringList{} << false;
}

void TestCategories::opensWithSwitchListAndNote()
{
    QFETCH(QStringList, switchRows);
    QFETCH(bool, on);
    Fixture fx;
    // The fixture's own 自动变卡 rows are removed so that each case decides what the table holds.
    fx.exec("delete from 自动变卡");
    for (const QString &r : switchRows)
        fx.exec("insert into 自动变卡 (自动变卡) values (?)", {r});
    addCategory(fx, "银卡", 95, 10, 1000);
    addCategory(fx, "普通卡", 100, 0.5, 0, 0, 1);

    Tleibie w;
    // The window's child area is placed and sized to fixed values.
    QCOMPARE(w.childPosition(), QPoint(90, 0));
    QCOMPARE(w.childSize(), QSize(824, 430));
    QCOMPARE(w.autoChangeRadio()->isChecked(), on);
    QCOMPARE(w.manualChangeRadio()->isChecked(), !on);
    QCOMPARE(w.thresholdEdit()->isEnabled(), on);
    // Save stays disabled until 新增 or 修改 starts a pending row.
    QVERIFY(!w.saveButton()->isEnabled());

    // Table order, first row in the fields.
    QCOMPARE(w.ADOQuery4()->rowCount(), 2);
    QCOMPARE(w.nameEdit()->text(), QString("银卡"));
    QCOMPARE(w.ratioEdit()->text(), QString("10"));
    QCOMPARE(w.discountEdit()->text(), QString("95"));
    QCOMPARE(w.thresholdEdit()->text(), QString("1000"));
    QVERIFY(w.giftCheck()->isChecked());
    QVERIFY(!w.cashCheck()->isChecked());

    // The grid: five columns in this order and width, no threshold, read-only.
    QTableView *grid = w.categoryGrid();
    QHeaderView *header = grid->horizontalHeader();
    QStringList titles;
    QList<int> widths;
    // Walking visual positions and skipping hidden columns gives the titles and widths a user
    // sees, from left to right.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (grid->isColumnHidden(logical))
            continue;
        titles << w.ADOQuery4()->headerData(logical, Qt::Horizontal).toString();
        widths << grid->columnWidth(logical);
    }
    QCOMPARE(titles, QStringList({"卡类别", "积分比例", "允许兑换礼品", "允许返现金", "折扣"}));
    QCOMPARE(widths, QList<int>({85, 85, 80, 80, 40}));
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Row 1 is 普通卡: its ratio of 0.5 shows as typed and centred, and its cash flag of 1 shows as
    // 是.
    const QModelIndex ratio = w.ADOQuery4()->index(1, w.ADOQuery4()->ratioColumn());
    QCOMPARE(ratio.data().toString(), QString("0.5"));
    QCOMPARE(ratio.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(w.ADOQuery4()->index(1, w.ADOQuery4()->cashColumn()).data().toString(), QString("是"));

    // The explanatory label is found by its object name and must keep exactly seven lines.
    const auto *note = w.findChild<QLabel *>("noteLabel");
    QVERIFY(note);
    const QStringList lines = note->text().split('\n');
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.first(), QString("   说明："));
    QCOMPARE(lines.at(4), QString("7.5折就填75，如果没有折扣就填100；   "));
    QCOMPARE(lines.last(), QString("当前的类别（设置了“卡类别根据积分自动改变”的前提下）。"));
}

// The fixture already holds one 自动变卡 row, so after the insert there are two, and the confirmation
// must write 是 or 否 into both.
void TestCategories::switchStoresEveryRow()
{
    Fixture fx;
    fx.exec("insert into 自动变卡 (自动变卡) values ('否')");
    Tleibie w;
    QVERIFY(!w.thresholdEdit()->isEnabled());
    w.autoChangeRadio()->setChecked(true);
    QVERIFY(!w.thresholdEdit()->isEnabled()); // only the confirmation changes it
    w.switchConfirmButton()->click();
    QCOMPARE(fx.count("自动变卡", "自动变卡 = '是'"), 2);
    QCOMPARE(fx.count("自动变卡"), 2);
    QVERIFY(w.thresholdEdit()->isEnabled());
    // The confirmation reports success once, and the threshold field follows the stored switch.
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages.last().caption, QString("提示"));
    QCOMPARE(fx.dialogs.lastText(), QString("修改成功！"));
    QCOMPARE(fx.dialogs.messages.last().icon, MsgIcon::Information);

    w.manualChangeRadio()->setChecked(true);
    w.switchConfirmButton()->click();
    QCOMPARE(fx.count("自动变卡", "自动变卡 = '否'"), 2);
    QVERIFY(!w.thresholdEdit()->isEnabled());
}

// With no 自动变卡 row the confirmation still reports success but stores nothing, so a second window
// opens on manual change again.
void TestCategories::switchOnEmptyTable()
{
    Fixture fx;
    fx.exec("delete from 自动变卡");
    Tleibie w;
    QVERIFY(w.manualChangeRadio()->isChecked());
    w.autoChangeRadio()->setChecked(true);
    w.switchConfirmButton()->click();
    QCOMPARE(fx.dialogs.lastText(), QString("修改成功！"));
    QCOMPARE(fx.count("自动变卡"), 0);
    Tleibie again;
    QVERIFY(again.manualChangeRadio()->isChecked());
}

void TestCategories::addThroughWindow_data()
{
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<QString>("stored");
    QTest::newRow("switch on") << true << "金卡|80|12.5|5000|1|0";
    // With the switch off the threshold cannot be typed, so the category has none.
    QTest::newRow("switch off") << false << "金卡|80|12.5|null|1|0";
}

// The name field is read-only until 新增, and nothing reaches 卡类别 before 保存. After saving, the
// window leaves the pending state, lists both rows, shows the new one and leaves 普通卡 as stored.
void TestCategories::addThroughWindow()
{
    QFETCH(bool, switchOn);
    QFETCH(QString, stored);
    Fixture fx;
    fx.exec("update 自动变卡 set 自动变卡 = ?", {switchOn ? "是" : "否"});
    addCategory(fx, "普通卡", 100, 10, 0);
    Tleibie w;
    ShowActive(w);
    QVERIFY(w.nameEdit()->isReadOnly());

    w.newButton()->click();
    QVERIFY(w.saveButton()->isEnabled());
    QVERIFY(w.isPending());
    QCOMPARE(w.nameEdit()->text(), QString());
    QVERIFY(!w.nameEdit()->isReadOnly());
    ReplaceText(w.nameEdit(), "金卡");
    ReplaceText(w.ratioEdit(), "12.5");
    w.giftCheck()->setChecked(true);
    ReplaceText(w.discountEdit(), "80");
    // The threshold is typed only when the switch has enabled its field.
    if (w.thresholdEdit()->isEnabled())
        ReplaceText(w.thresholdEdit(), "5000");
    QCOMPARE(fx.count("卡类别"), 1); // nothing stored before "保存"

    w.saveButton()->click();
    QVERIFY(fx.dialogs.messages.isEmpty());
    QCOMPARE(categoryRow("金卡"), stored);
    QVERIFY(!w.saveButton()->isEnabled());
    QVERIFY(!w.isPending());
    QCOMPARE(w.ADOQuery4()->rowCount(), 2);
    QCOMPARE(w.nameEdit()->text(), QString("金卡"));
    QCOMPARE(categoryRow("普通卡"), QString("普通卡|100|10|0|1|0"));
}

// 修改 on 银卡 renames the row in place: the old name is gone and the quote in the new name is kept.
// The cleared discount and the blank threshold are stored as NULL, and the cleared cash box as 0.
void TestCategories::editAndEmptyNumberIsNull()
{
    Fixture fx;
    fx.exec("update 自动变卡 set 自动变卡 = '是'");
    addCategory(fx, "普通卡", 100, 10, 0);
    addCategory(fx, "银卡", 95, 10, 1000, 1, 1);
    Tleibie w;
    ShowActive(w);
    w.categoryGrid()->selectRow(1);
    QCOMPARE(w.nameEdit()->text(), QString("银卡"));
    w.editButton()->click();
    QVERIFY(w.saveButton()->isEnabled());
    ReplaceText(w.nameEdit(), "银卡'贵宾");
    ReplaceText(w.ratioEdit(), "0.3");
    w.discountEdit()->clear();
    ReplaceText(w.thresholdEdit(), " ");
    w.cashCheck()->setChecked(false);
    w.saveButton()->click();
    QVERIFY2(fx.dialogs.messages.isEmpty(), qPrintable(fx.dialogs.texts().join(' ')));
    QCOMPARE(categoryRow("银卡'贵宾"), QString("银卡'贵宾|null|0.3|null|1|0"));
    QCOMPARE(categoryRow("银卡"), QString("missing"));
    QCOMPARE(categoryRow("普通卡"), QString("普通卡|100|10|0|1|0"));
    QCOMPARE(w.nameEdit()->text(), QString("银卡'贵宾"));
    QCOMPARE(w.discountEdit()->text(), QString());
    QVERIFY(!w.saveButton()->isEnabled());
}

// Cancelling a new row drops it from the list and shows the selected 银卡 again. Cancelling an edit
// puts back the stored ratio of 10. Neither cancel writes anything or shows a dialog.
void TestCategories::cancelDiscardsAndDisablesSave()
{
    Fixture fx;
    addCategory(fx, "普通卡", 100, 10, 0);
    addCategory(fx, "银卡", 95, 10, 1000);
    Tleibie w;
    ShowActive(w);
    w.categoryGrid()->selectRow(1);

    w.newButton()->click();
    ReplaceText(w.nameEdit(), "金卡");
    w.cancelButton()->click();
    QVERIFY(!w.saveButton()->isEnabled());
    QVERIFY(!w.isPending());
    QCOMPARE(w.ADOQuery4()->rowCount(), 2);
    QCOMPARE(w.nameEdit()->text(), QString("银卡"));
    QCOMPARE(categoryNames(), QStringList({"普通卡", "银卡"}));

    w.editButton()->click();
    ReplaceText(w.ratioEdit(), "99");
    w.cancelButton()->click();
    QVERIFY(!w.saveButton()->isEnabled());
    QCOMPARE(w.ratioEdit()->text(), QString("10"));
    QCOMPARE(categoryRow("银卡"), QString("银卡|95|10|1000|1|0"));
    QVERIFY(fx.dialogs.messages.isEmpty());
}

// explains is only the start of the error text. notANumberText gives the start expected for a
// field name and the text typed into it.
void TestCategories::refusedSaveStaysPending_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("explains");
    QTest::newRow("letter in ratio") << "金卡" << "1o" << "90" << Fixture::notANumberText("积分比例", "1o");
    QTest::newRow("letter in discount") << "金卡" << "10" << "八十" << Fixture::notANumberText("消费折扣率", "八十");
    QTest::newRow("duplicate name") << "普通卡" << "10" << "90" << "“卡类别”已经存在";
}

void TestCategories::refusedSaveStaysPending()
{
    QFETCH(QString, name);
    QFETCH(QString, ratio);
    QFETCH(QString, discount);
    QFETCH(QString, explains);
    Fixture fx;
    addCategory(fx, "普通卡", 100, 10, 0);
    Tleibie w;
    ShowActive(w);
    w.newButton()->click();
    ReplaceText(w.nameEdit(), name);
    ReplaceText(w.ratioEdit(), ratio);
    ReplaceText(w.discountEdit(), discount);
    w.saveButton()->click();

    // A refusal is one error box titled with the application title, and no row is stored.
    QCOMPARE(fx.dialogs.messages.size(), 1);
    const ScriptedDialogs::Message m = fx.dialogs.messages.first();
    QCOMPARE(m.caption, AppTexts::ApplicationTitle);
    QCOMPARE(m.icon, MsgIcon::Error);
    QVERIFY2(m.text.startsWith(explains), qPrintable(m.text));
    QCOMPARE(categoryNames(), QStringList({"普通卡"}));
    // Still pending with what was typed: correct it and save again.
    QVERIFY(w.isPending());
    QVERIFY(w.saveButton()->isEnabled());
    QCOMPARE(w.nameEdit()->text(), name);
    ReplaceText(w.nameEdit(), "金卡");
    ReplaceText(w.ratioEdit(), "8");
    ReplaceText(w.discountEdit(), "90");
    w.saveButton()->click();
    QCOMPARE(fx.dialogs.messages.size(), 1);
    // A new row starts with both check boxes clear and no threshold typed, hence "null|0|0".
    QCOMPARE(categoryRow("金卡"), QString("金卡|90|8|null|0|0"));
    QVERIFY(!w.isPending());

    // A refused edit of a stored row can be cancelled back to what is stored.
    w.editButton()->click();
    ReplaceText(w.ratioEdit(), "x");
    w.saveButton()->click();
    QCOMPARE(fx.dialogs.messages.size(), 2);
    w.cancelButton()->click();
    QCOMPARE(w.ratioEdit()->text(), QString("8"));
    QCOMPARE(categoryRow("金卡"), QString("金卡|90|8|null|0|0"));
}

// 新增 twice keeps one pending row without a message, and 保存 on an untouched new row drops it
// silently. A save or 新增 after typing with no name, a name of blanks or an emptied name is
// refused, and the row stays pending.
void TestCategories::noNamelessCategory_data()
{
    QTest::addColumn<QString>("steps"); // n: 新增, e: 修改, s: 保存, r: a ratio typed, b: name blanked
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("pending");
    QTest::newRow("新增 twice") << "nn" << "" << true;
    QTest::newRow("保存 with nothing typed") << "ns" << "" << false;
    QTest::newRow("a ratio but no name") << "nrs" << "“卡类别”不能为空，不能保存！" << true;
    QTest::newRow("a ratio but no name, then 新增") << "nrn" << "“卡类别”不能为空，不能保存！" << true;
    QTest::newRow("name of blanks") << "nbrs" << "“卡类别”不能为空，不能保存！" << true;
    QTest::newRow("name emptied by 修改") << "ebs" << "“卡类别”不能为空，不能保存！" << true;
}

void TestCategories::noNamelessCategory()
{
    QFETCH(QString, steps);
    QFETCH(QString, refusal);
    QFETCH(bool, pending);
    Fixture fx;
    fx.exec("update 自动变卡 set 自动变卡 = '是'");
    addCategory(fx, "普通卡", 100, 10, 0);
    Tleibie w;
    ShowActive(w);
    for (const QChar step : steps) {
        if (step == 'n')
            w.newButton()->click();
        else if (step == 'e')
            w.editButton()->click();
        else if (step == 's')
            w.saveButton()->click();
        else if (step == 'r')
            ReplaceText(w.ratioEdit(), "10");
        else if (step == 'b')
            ReplaceText(w.nameEdit(), steps.startsWith('e') ? QString() : QString("  "));
    }
    QCOMPARE(fx.dialogs.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    if (!refusal.isEmpty())
        QCOMPARE(fx.dialogs.messages.first().icon, MsgIcon::Error);
    QCOMPARE(categoryNames(), QStringList({"普通卡"}));
    QCOMPARE(w.isPending(), pending);
    QCOMPARE(w.saveButton()->isEnabled(), pending);
    // A pending new row adds one row to the model; a pending edit does not.
    QCOMPARE(w.ADOQuery4()->rowCount(), steps.startsWith('n') && pending ? 2 : 1);
    // What is pending can still be completed, and is stored with its name.
    if (pending) {
        ReplaceText(w.nameEdit(), "金卡");
        ReplaceText(w.thresholdEdit(), "500");
        w.saveButton()->click();
        QCOMPARE(fx.dialogs.messages.size(), refusal.isEmpty() ? 0 : 1);
        // Completing an edit renames 普通卡, so only 金卡 is left. Completing a new row adds 金卡 after
        // 普通卡.
        QCOMPARE(categoryNames(), steps.startsWith('e') ? QStringList({"金卡"}) : QStringList({"普通卡", "金卡"}));
    }
}

// Cancelling the question deletes nothing. With no answer queued, the second attempt asks again
// and reports success, 3 messages in all; the list then shrinks to one row and the fields show
// 普通卡.
void TestCategories::deleteAskedAndDone()
{
    Fixture fx;
    addCategory(fx, "普通卡", 100, 10, 0);
    addCategory(fx, "银卡", 95, 10, 1000);
    fx.exec("insert into 会员卡信息 (会员卡号, 卡类别) values ('A1', '银卡')");
    Tleibie w;
    w.categoryGrid()->selectRow(1);

    fx.dialogs.answers.enqueue(MsgResult::Cancel);
    w.deleteButton()->click();
    QCOMPARE(fx.dialogs.messages.size(), 1);
    const ScriptedDialogs::Message ask = fx.dialogs.messages.first();
    QCOMPARE(ask.caption, QString("删除提示"));
    QCOMPARE(ask.text, QString("确实删除当前会员类别？该操作不可恢复！"));
    QCOMPARE(ask.icon, MsgIcon::Question);
    QCOMPARE(ask.buttons, MsgButtons::OkCancel);
    QCOMPARE(categoryNames(), QStringList({"普通卡", "银卡"}));

    w.deleteButton()->click();
    QCOMPARE(fx.dialogs.messages.size(), 3);
    QCOMPARE(fx.dialogs.messages.last().caption, QString("提示"));
    QCOMPARE(fx.dialogs.lastText(), QString("删除当前会员类别成功！"));
    QCOMPARE(fx.dialogs.messages.last().icon, MsgIcon::Information);
    QCOMPARE(categoryNames(), QStringList({"普通卡"}));
    QCOMPARE(w.ADOQuery4()->rowCount(), 1);
    QCOMPARE(w.nameEdit()->text(), QString("普通卡"));
    // Members keep the text of a deleted category.
    QCOMPARE(fx.scalar("select 卡类别 from 会员卡信息").toString(), QString("银卡"));
}

// Deleting an unsaved new row goes through the same question and success message. It leaves 卡类别
// unchanged, ends the pending state and shows 普通卡 again.
void TestCategories::deletePendingNewRowTouchesNoStoredRow()
{
    Fixture fx;
    addCategory(fx, "普通卡", 100, 10, 0);
    Tleibie w;
    w.newButton()->click();
    w.nameEdit()->setText("金卡");
    w.deleteButton()->click();
    QCOMPARE(fx.dialogs.texts(),
             QStringList({"确实删除当前会员类别？该操作不可恢复！", "删除当前会员类别成功！"}));
    QCOMPARE(categoryNames(), QStringList({"普通卡"}));
    QVERIFY(!w.isPending());
    QVERIFY(!w.saveButton()->isEnabled());
    QCOMPARE(w.nameEdit()->text(), QString("普通卡"));
}

// With nothing selected, 删除 asks first and then fails with an error box titled with the
// application title.
void TestCategories::deleteOnEmptyList()
{
    Fixture fx;
    Tleibie w;
    QCOMPARE(w.nameEdit()->text(), QString());
    w.deleteButton()->click();
    QCOMPARE(fx.dialogs.messages.size(), 2);
    QCOMPARE(fx.dialogs.messages.last().caption, AppTexts::ApplicationTitle);
    QCOMPARE(fx.dialogs.messages.last().icon, MsgIcon::Error);

    // On an empty list "修改" has nothing to edit and starts a new row.
    w.editButton()->click();
    QVERIFY(w.isPending());
    w.nameEdit()->setText("普通卡");
    QVERIFY(w.saveButtonClick());
    // Empty fields are stored as NULL and the unticked boxes as 0.
    QCOMPARE(categoryRow("普通卡"), QString("普通卡|null|null|null|0|0"));
}

// In "edit, row changed", the other counter sets 银卡's discount to 85 after the window read it. The
// save of ratio 8 is refused, 银卡 keeps ratio 10, and the fields show 85. A change to another row
// does not block the save, and a rename counts as a deletion, with the fields moving to the
// renamed row. In the "new" case the duplicate name is refused and 金卡 stays pending with an empty
// discount.
void TestCategories::editsCrossedByAnotherCounter_data()
{
    QTest::addColumn<QString>("action");       // edit (银卡's ratio to 8), new (金卡), delete (银卡)
    QTest::addColumn<QStringList>("other");    // what another counter does after the window read the rows
    QTest::addColumn<bool>("whileWaiting");    // ... or while the save waits for the save lock
    QTest::addColumn<QStringList>("texts");    // what the window says (the delete question aside)
    QTest::addColumn<QString>("silver");       // 银卡 as stored afterwards
    QTest::addColumn<QString>("shown");        // name and discount the fields show afterwards
    QTest::addColumn<bool>("pending");

    const QString changed = "此会员类别已被其他收银台或窗口修改，本次没有保存！\n窗口已显示现在的内容，请核对后重新修改。";
    const QString gone = "此会员类别已被其他收银台或窗口删除，本次没有保存！\n窗口已显示现在的内容。";
    const QString changedNotDeleted = "此会员类别已被其他收银台或窗口修改，本次没有删除！\n窗口已显示现在的内容，请核对后再删除。";
    const QString goneNotDeleted = "此会员类别已被其他收银台或窗口删除！\n窗口已显示现在的内容。";
    const QString deleted = "删除当前会员类别成功！";
    const QStringList discount85{"update 卡类别 set 折扣 = 85 where 卡类别 = '银卡'"};
    const QStringList deleteSilver{"delete from 卡类别 where 卡类别 = '银卡'"};

    QTest::newRow("edit alone") << "edit" << QStringList() << false << QStringList() << "银卡|95|8|1000|1|0"
                                << "银卡|95" << false;
    QTest::newRow("edit, another category changed")
        << "edit" << QStringList{"update 卡类别 set 折扣 = 90 where 卡类别 = '普通卡'"} << true << QStringList()
        << "银卡|95|8|1000|1|0" << "银卡|95" << false;
    QTest::newRow("edit, row changed") << "edit" << discount85 << false << QStringList{changed}
                                       << "银卡|85|10|1000|1|0" << "银卡|85" << false;
    QTest::newRow("edit, row changed while the save waited")
        << "edit" << discount85 << true << QStringList{changed} << "银卡|85|10|1000|1|0" << "银卡|85" << false;
    QTest::newRow("edit, row deleted") << "edit" << deleteSilver << false << QStringList{gone} << "missing"
                                       << "普通卡|100" << false;
    QTest::newRow("edit, row deleted while the save waited")
        << "edit" << deleteSilver << true << QStringList{gone} << "missing" << "普通卡|100" << false;
    QTest::newRow("edit, row renamed") << "edit" << QStringList{"update 卡类别 set 卡类别 = '银卡二' where 卡类别 = '银卡'"}
                                       << false << QStringList{gone} << "missing" << "银卡二|95" << false;
    QTest::newRow("new, same name added while the save waited")
        << "new"
        << QStringList{"insert into 卡类别 (卡类别, 折扣, 积分比例) values ('金卡', 70, 1)"} << true
        << QStringList{"“卡类别”已经存在，不能重复！"} << "银卡|95|10|1000|1|0" << "金卡|" << true;
    QTest::newRow("delete alone") << "delete" << QStringList() << false << QStringList{deleted} << "missing"
                                  << "普通卡|100" << false;
    QTest::newRow("delete, row changed") << "delete" << discount85 << false << QStringList{changedNotDeleted}
                                         << "银卡|85|10|1000|1|0" << "银卡|85" << false;
    QTest::newRow("delete, row changed while the delete waited")
        << "delete" << discount85 << true << QStringList{changedNotDeleted} << "银卡|85|10|1000|1|0" << "银卡|85"
        << false;
    QTest::newRow("delete, row deleted") << "delete" << deleteSilver << false << QStringList{goneNotDeleted}
                                         << "missing" << "普通卡|100" << false;
}

// Two counters edit the categories at once: a save or delete of a row another counter
// changed or deleted after this window read it is refused and writes nothing, and the window
// shows the rows as they are; never a success for a row that is not there.
void TestCategories::editsCrossedByAnotherCounter()
{
    QFETCH(QString, action);
    QFETCH(QStringList, other);
    QFETCH(bool, whileWaiting);
    QFETCH(QStringList, texts);
    QFETCH(QString, silver);
    QFETCH(QString, shown);
    QFETCH(bool, pending);
    Fixture fx;
    fx.exec("update 自动变卡 set 自动变卡 = '是'");
    addCategory(fx, "普通卡", 100, 10, 0);
    addCategory(fx, "银卡", 95, 10, 1000);
    Tleibie w;
    ShowActive(w);
    w.categoryGrid()->selectRow(1);
    // "edit" changes 银卡's ratio to 8 and "new" types 金卡 with ratio 5; "delete" needs no setup
    // before the click.
    if (action == "edit") {
        w.editButton()->click();
        ReplaceText(w.ratioEdit(), "8");
    } else if (action == "new") {
        w.newButton()->click();
        ReplaceText(w.nameEdit(), "金卡");
        ReplaceText(w.ratioEdit(), "5");
    }

    // The test expects CrossedAction to return an empty string around the click.
    QCOMPARE(CrossedAction(fx, other, whileWaiting,
                           [&] { (action == "delete" ? w.deleteButton() : w.saveButton())->click(); }),
             QString());

    // The delete question is removed so that one expected list serves both saves and deletes.
    QStringList said = fx.dialogs.texts();
    said.removeAll("确实删除当前会员类别？该操作不可恢复！");
    QCOMPARE(said, texts);
    QCOMPARE(categoryRow("银卡"), silver);
    // Only the refused new row stays pending; in every other case the fields show what the window
    // now reads.
    QCOMPARE(w.isPending(), pending);
    QCOMPARE(w.nameEdit()->text() + '|' + w.discountEdit()->text(), shown);
    // A stored save or delete went through the save lock and left its id.
    const bool stored = texts.isEmpty() || texts == QStringList{"删除当前会员类别成功！"};
    // For example, "delete alone" stores and leaves one 保存记录 row, while any refusal leaves none.
    QCOMPARE(fx.count("保存记录"), stored ? 1 : 0);
    // The list is the table as it is now (unless a new row is still pending in it).
    if (!pending)
        QCOMPARE(w.ADOQuery4()->rowCount(), fx.count("卡类别"));
}

// 0.1 + 0.2 is not exactly 0.3 as a double, yet the field shows "0.3", so it does not print every
// digit of the stored value.
void TestCategories::gridRowShowsInFields()
{
    Fixture fx;
    addCategory(fx, "普通卡", 100, 10, 0);
    addCategory(fx, "银卡", 95, 0.1 + 0.2, 1000, 0, 1);
    Tleibie w;
    w.categoryGrid()->selectRow(1);
    QCOMPARE(w.nameEdit()->text(), QString("银卡"));
    QCOMPARE(w.ratioEdit()->text(), QString("0.3"));
    // Gift and cash flags of 0 and 1 show as an unticked and a ticked box.
    QVERIFY(!w.giftCheck()->isChecked());
    QVERIFY(w.cashCheck()->isChecked());
    // While a row is pending the list cannot move away from it.
    w.editButton()->click();
    QVERIFY(!w.categoryGrid()->isEnabled());
    w.cancelButton()->click();
    QVERIFY(w.categoryGrid()->isEnabled());
}

void TestCategories::enterChain_data()
{
    QTest::addColumn<bool>("switchOn");
    QTest::newRow("threshold enabled") << true;
    QTest::newRow("threshold disabled") << false;
}

// Return moves focus from the name through ratio, gift, cash and discount. From discount it goes
// on to the threshold only when that field is enabled; otherwise focus stays on discount.
void TestCategories::enterChain()
{
    QFETCH(bool, switchOn);
    Fixture fx;
    fx.exec("update 自动变卡 set 自动变卡 = ?", {switchOn ? "是" : "否"});
    Tleibie w;
    ShowActive(w);
    w.newButton()->click();
    QCOMPARE(QApplication::focusWidget(), w.nameEdit());
    const QList<QWidget *> chain{w.ratioEdit(), w.giftCheck(), w.cashCheck(), w.discountEdit()};
    for (QWidget *next : chain) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(),
             switchOn ? static_cast<QWidget *>(w.thresholdEdit()) : w.discountEdit());
}

// Each name is saved and read back unchanged, in the order saved. The names include characters
// outside the Basic Multilingual Plane, surrounding blanks, quotes and SQL comment marks, and 200
// copies of one character.
void TestCategories::textsStoredAsTyped()
{
    Fixture fx;
    Tleibie w;
    const QStringList names{"𠀀卡😀", " 金卡 ", "a'b\"c;--", QString(200, QChar(0x5361))};
    for (const QString &name : names) {
        w.newButton()->click();
        w.nameEdit()->setText(name);
        w.ratioEdit()->setText("10");
        QVERIFY(w.saveButtonClick());
    }
    QCOMPARE(categoryNames(), names);
    QVERIFY(fx.dialogs.messages.isEmpty());
}

// At the edges, code 31 passes while the blank, code 32, is refused, and code 255 passes while 254
// is refused. Among the printable characters tested, only ASCII digits pass.
void TestCategories::referralKeys_data()
{
    QTest::addColumn<QChar>("c");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << QChar('0') << true;
    QTest::newRow("9") << QChar('9') << true;
    QTest::newRow("backspace") << QChar(8) << true;
    QTest::newRow("code 31") << QChar(31) << true;
    QTest::newRow("code 255") << QChar(255) << true;
    QTest::newRow("blank") << QChar(' ') << false;
    QTest::newRow("minus") << QChar('-') << false;
    QTest::newRow("point") << QChar('.') << false;
    QTest::newRow("letter") << QChar('a') << false;
    QTest::newRow("full-width digit") << QChar(0xFF11) << false;
    QTest::newRow("code 254") << QChar(254) << false;
}

void TestCategories::referralKeys()
{
    QFETCH(QChar, c);
    QFETCH(bool, accepted);
    QCOMPARE(ReferralKeyAccepted(c), accepted);
}

// Typing "1a2-3.4 ５x" keeps only the ASCII digits, "1234". After Backspace, pasting "7e-5" at the
// end adds only "75", giving "12375".
void TestCategories::referralFieldFilter()
{
    Fixture fx;
    Tyinjianjifen w;
    ShowActive(w);
    QLineEdit *edit = w.bonusEdit();
    QCOMPARE(edit->text(), QString("0"));
    edit->clear();
    TypeText(edit, "1a2-3.4 ５x");
    QCOMPARE(edit->text(), QString("1234"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString("123"));
    // Pasted text is sifted too.
    QApplication::clipboard()->setText("7e-5");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString("12375"));
}

// Starting from "123": Delete at 0 gives "23", Delete at 1 gives "13", and Delete on a selection
// gives "". Backspace at 3 gives "12", and a letter leaves "123".
void TestCategories::referralEditingKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("keyText"); // what the X11 keyboard gives with the key
    QTest::addColumn<int>("cursor"); // -1 selects the whole text
    QTest::addColumn<QString>("after");
    const QString del(QChar(0x7f)), backspace(QChar(8));
    QTest::newRow("Delete at the start") << int(Qt::Key_Delete) << del << 0 << "23";
    QTest::newRow("Delete in the middle") << int(Qt::Key_Delete) << del << 1 << "13";
    QTest::newRow("Delete on a selection") << int(Qt::Key_Delete) << del << -1 << "";
    QTest::newRow("Backspace at the end") << int(Qt::Key_Backspace) << backspace << 3 << "12";
    QTest::newRow("a letter") << int(Qt::Key_A) << "a" << 1 << "123";
}

// Keys that edit, rather than type a character, all reach the field.
void TestCategories::referralEditingKeys()
{
    QFETCH(int, key);
    QFETCH(QString, keyText);
    QFETCH(int, cursor);
    QFETCH(QString, after);
    Fixture fx;
    Tyinjianjifen w;
    ShowActive(w);
    QLineEdit *edit = w.bonusEdit();
    edit->setText("123");
    if (cursor < 0)
        edit->selectAll();
    else
        edit->setCursorPosition(cursor);
    // The key is sent with its text, so the filter sees the control character itself and must let
    // it through.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), keyText, Qt::NoModifier);
    QCOMPARE(edit->text(), after);
}

// The window opens at a fixed place and size and shows the stored 15. Confirming 0 stores it,
// reports success once and deletes the window.
void TestCategories::referralStored()
{
    Fixture fx;
    fx.exec("update 引荐积分 set 引荐积分 = 15");
    auto *w = new Tyinjianjifen;
    QPointer<Tyinjianjifen> alive(w);
    w->show();
    QCOMPARE(w->childPosition(), QPoint(380, 0));
    QCOMPARE(w->childSize(), QSize(334, 157));
    QCOMPARE(w->bonusEdit()->text(), QString("15"));
    w->bonusEdit()->setText("0");
    w->confirmButton()->click();
    QCOMPARE(fx.scalar("select 引荐积分 from 引荐积分").toDouble(), 0.0);
    // Stored as a number, not as the text typed.
    QCOMPARE(fx.scalar("select 引荐积分 from 引荐积分").typeId(), QMetaType::Double);
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages.first().caption, QString("提示"));
    QCOMPARE(fx.dialogs.lastText(), QString("修改成功！"));
    QCOMPARE(fx.dialogs.messages.first().icon, MsgIcon::Information);
    // QTRY_VERIFY keeps processing events until the window's deletion clears the pointer, or until
    // it times out.
    QTRY_VERIFY(!alive);

    Tyinjianjifen again;
    again.bonusEdit()->setText("25");
    again.exitButton()->click();
    // Leaving through the exit button stores nothing, so 0 remains.
    QCOMPARE(fx.scalar("select 引荐积分 from 引荐积分").toDouble(), 0.0);
}

// An empty field is refused with an error box, nothing is stored, and the window stays open for a
// correction.
void TestCategories::referralEmptyRefused()
{
    Fixture fx;
    fx.exec("update 引荐积分 set 引荐积分 = 15");
    Tyinjianjifen w;
    w.show();
    w.bonusEdit()->clear();
    w.confirmButton()->click();
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages.first().caption, QString("提示"));
    QCOMPARE(fx.dialogs.lastText(), QString("请填写完整！"));
    QCOMPARE(fx.dialogs.messages.first().icon, MsgIcon::Error);
    QVERIFY(w.isVisible());
    QCOMPARE(fx.scalar("select 引荐积分 from 引荐积分").toDouble(), 15.0);

    // Code 255 passes the filter but is no number: the engine refuses it, nothing changes.
    w.bonusEdit()->setText(QString(QChar(255)));
    w.confirmButton()->click();
    QCOMPARE(fx.dialogs.messages.size(), 2);
    QCOMPARE(fx.dialogs.messages.last().caption, AppTexts::ApplicationTitle);
    QCOMPARE(fx.dialogs.messages.last().icon, MsgIcon::Error);
    QVERIFY(w.isVisible());
    QCOMPARE(fx.scalar("select 引荐积分 from 引荐积分").toDouble(), 15.0);
}

HYJF_TEST_MAIN(TestCategories)
#include "tst_categories.moc"
