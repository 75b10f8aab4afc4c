/*
 * Tests the member-edit dialog Txiugai against a seeded database. The cases cover loading a member
 * by card number, refusing lost, replaced or unknown cards, saving and deleting, rejecting edits
 * that another counter crossed, and the Enter-key focus chain. Each test builds a Fixture that
 * owns the database and records every message box with its caption, icon, buttons and answers.
 * Rows are seeded through addMember and raw SQL, and the dialog is driven through its form widgets
 * and buttons. Results are checked through the recorded messages, through memberRow for the stored
 * member, and through expectUnloaded for the dialog's state.
 */
#include "common/apptexts.h"
#include "common/clock.h"
#include "data/sql.h"
#include "members/memberform.h"
#include "members/xinhuiyuanfrm.h"
#include "members/xiugaifrm.h"
#include "support/fixture.h"
#include "support/othercounter.h"
#include "support/testmain.h"
#include "typing.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Inserts a 金卡 member whose fields are all fixed except card, name, points and 会员生日. The 生日 column
// is always '7-20' whatever birthday is passed, so a test that passes an unreadable birthday still
// gets a valid month-day cell.
void addMember(Fixture &fx, const QString &card, const QString &name, double points = 0,
               const QString &birthday = "1985-07-20")
{
    fx.exec("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 性别, 身份证号, 会员生日, 生日, 地址, "
            "固定电话, 手机, 引荐人卡号, 引荐人姓名, 起用日期, 积分) "
            "values (?, '金卡', ?, '女', '110101198507201234', ?, '7-20', '花园街8号', '0571-1', "
            "'13800000000', 'R1', '李强', '2020-05-01', ?)",
            {card, name, birthday, points});
}

// Renders one member as its non-internal columns joined by '|', in table column order, with SQL
// nulls written as "null". An absent card gives the literal "missing", which the data rows also
// use as an expected value.
QString memberRow(const QString &card)
{
    QSqlQuery q = Sql::exec("select * from 会员卡信息 where 会员卡号 = ?", {card});
    if (!q.next())
        return "missing";
    QStringList cells;
    for (int i = 0; i < q.record().count(); ++i)
        if (!Sql::internalColumns("会员卡信息").contains(q.record().fieldName(i)))
            cells << (q.value(i).isNull() ? QString("null") : Sql::text(q.value(i)));
    return cells.join('|');
}

// The memberRow rendering of M1 as added by addMember with 12.5 points. The trailing 0 is the
// 口头挂失标志 cell, which the reported-lost case flips to 1 with chopped(1) + "1".
const QString storedRow = "M1|金卡|赵敏|女|110101198507201234|1985-07-20|7-20|花园街8号|0571-1|"
                          "13800000000|R1|李强|2020-05-01|12.5|0";

// Loading is driven the way a user does it: put the number in the card field, then press Enter
// there. There is no direct load call.
void load(Txiugai &d, const QString &card)
{
    d.form()->cardEdit()->setFocus();
    ReplaceText(d.form()->cardEdit(), card);
    QTest::keyClick(d.form()->cardEdit(), Qt::Key_Return);
}

// The unloaded state checked by many tests: no member held, the card number is editable again, and
// neither save nor delete can be pressed.
void expectUnloaded(Txiugai &d)
{
    QVERIFY(!d.isLoaded());
    QVERIFY(!d.form()->cardEdit()->isReadOnly());
    QVERIFY(!d.saveButton()->isEnabled());
    QVERIFY(!d.deleteButton()->isEnabled());
}

} // namespace

class TestMemberEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensEmpty();
    void loadRefusals_data();
    void loadRefusals();
    void loadFillsAndLocks();
    void birthdayOnlyChange();
    void changedReferrerMovesNoPoints();
    void failedSaveRollsBack();
    void saveOfVanishedMemberFails();
    void editsCrossedByAnotherCounter_data();
    void editsCrossedByAnotherCounter();
    void deleteAskedKeepsHistoryFreesNumber();
    void unreadableStoredDate();
    void enterChain();
};

// The dialog opens with the first 卡类别 row inserted (银卡), sex 男 and both dates at Clock::today(),
// and with nothing loaded.
void TestMemberEdit::opensEmpty()
{
    Fixture fx;
    fx.exec("insert into 卡类别 (卡类别) values ('银卡'), ('金卡')");
    Txiugai d;
    QCOMPARE(d.windowTitle(), QString("修改会员信息"));
    QCOMPARE(d.form()->categoryBox()->currentText(), QString("银卡"));
    QCOMPARE(d.form()->sexBox()->currentText(), QString("男"));
    QCOMPARE(d.form()->birthdayEdit()->date(), Clock::today());
    QCOMPARE(d.form()->startDateEdit()->date(), Clock::today());
    expectUnloaded(d);
}

// Each row gives a card number and the single message its load must produce. Replaced and verbally
// lost cards use caption 系统提示 with a Question icon, while an unknown number uses 提示！ with an Error
// icon.
void TestMemberEdit::loadRefusals_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("replaced away") << "OLD1" << "系统提示" << "此卡已经挂失，不能使用！" << int(MsgIcon::Question);
    QTest::newRow("unknown") << "NONE" << "提示！" << "此卡号不存在！" << int(MsgIcon::Error);
    QTest::newRow("verbally lost") << "LOST" << "系统提示" << "此卡已经口头挂失，不能使用!" << int(MsgIcon::Question);
}

void TestMemberEdit::loadRefusals()
{
    QFETCH(QString, card);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, icon);
    Fixture fx;
    addMember(fx, "LOST", "丢卡人");
    // Only the verbal-loss flag distinguishes LOST from an ordinary member.
    fx.exec("update 会员卡信息 set 口头挂失标志 = 1 where 会员卡号 = 'LOST'");
    fx.exec("insert into 挂失记录 (旧卡号, 新卡号) values ('OLD1', 'NEW1')");
    // OLD1 appears both as an old number in 挂失记录 and as a member row, so the lost-card check must
    // win over the row lookup.
    addMember(fx, "OLD1", "旧卡残留"); // even a member row under the old number stays closed
    Txiugai d;
    ShowActive(d);
    load(d, card);
    // Exactly one message, and the empty name field shows that no member data reached the form.
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages.first().caption, caption);
    QCOMPARE(fx.dialogs.lastText(), text);
    QCOMPARE(int(fx.dialogs.messages.first().icon), icon);
    expectUnloaded(d);
    QCOMPARE(d.form()->nameEdit()->text(), QString());
}

void TestMemberEdit::loadFillsAndLocks()
{
    Fixture fx;
    // Only 银卡 is listed, so the loaded 金卡 below proves the category box shows the stored text even
    // when it is not among the items.
    fx.exec("insert into 卡类别 (卡类别) values ('银卡')");
    addMember(fx, "M1", "赵敏", 12.5);
    Txiugai d;
    ShowActive(d);
    load(d, "M1");
    QVERIFY(fx.dialogs.messages.isEmpty());
    QVERIFY(d.isLoaded());
    QVERIFY(d.form()->cardEdit()->isReadOnly());
    QVERIFY(d.saveButton()->isEnabled());
    QVERIFY(d.deleteButton()->isEnabled());
    // After a successful load the focus moves from the card field to the category box.
    QVERIFY(d.form()->categoryBox()->hasFocus());
    MemberForm *f = d.form();
    QCOMPARE(f->categoryBox()->currentText(), QString("金卡")); // not in the list, shown as stored
    QCOMPARE(f->nameEdit()->text(), QString("赵敏"));
    QCOMPARE(f->sexBox()->currentText(), QString("女"));
    QCOMPARE(f->idEdit()->text(), QString("110101198507201234"));
    QCOMPARE(f->birthdayEdit()->date(), QDate(1985, 7, 20));
    QCOMPARE(f->addressEdit()->text(), QString("花园街8号"));
    QCOMPARE(f->phoneEdit()->text(), QString("0571-1"));
    QCOMPARE(f->mobileEdit()->text(), QString("13800000000"));
    QCOMPARE(f->startDateEdit()->date(), QDate(2020, 5, 1));
    QCOMPARE(f->referrerCardEdit()->text(), QString("R1"));
    QCOMPARE(f->referrerNameEdit()->text(), QString("李强"));
    // The locked number cannot be typed over, and Enter there loads nothing again.
    f->nameEdit()->setText("改过");
    f->cardEdit()->setFocus();
    TypeText(f->cardEdit(), "X");
    QTest::keyClick(f->cardEdit(), Qt::Key_Return);
    QCOMPARE(f->cardEdit()->text(), QString("M1"));
    QCOMPARE(f->nameEdit()->text(), QString("改过"));
}

void TestMemberEdit::birthdayOnlyChange()
{
    Fixture fx;
    addMember(fx, "M1", "赵敏", 12.5);
    Txiugai d;
    ShowActive(d);
    load(d, "M1");
    // The only change is the birthday, which must be stored in both date columns.
    d.form()->birthdayEdit()->setDate(QDate(1986, 3, 6));
    d.saveButton()->click();
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages.first().caption, QString("提示"));
    QCOMPARE(fx.dialogs.lastText(), QString("修改成功！"));
    QCOMPARE(fx.dialogs.messages.first().icon, MsgIcon::Information);
    QString expected = storedRow;
    // 1986-03-06 becomes 会员生日 "1986-03-06" and the 生日 month-day "3-6", without leading zeros, as
    // the default "7-20" also shows.
    expected.replace("1985-07-20|7-20", "1986-03-06|3-6");
    QCOMPARE(memberRow("M1"), expected);
    // A successful save clears the form and resets its dates to today. The two combo boxes are
    // left at their loaded text rather than reset.
    expectUnloaded(d);
    QCOMPARE(d.form()->nameEdit()->text(), QString());
    QCOMPARE(d.form()->birthdayEdit()->date(), Clock::today());
    QCOMPARE(d.form()->categoryBox()->currentText(), QString("金卡")); // the lists keep their text
    QCOMPARE(d.form()->sexBox()->currentText(), QString("女"));
}

void TestMemberEdit::changedReferrerMovesNoPoints()
{
    Fixture fx;
    // A referrer bonus of 10 is configured, so unchanged points below show that a referrer change
    // awards nothing.
    fx.exec("update 引荐积分 set 引荐积分 = 10");
    addMember(fx, "M1", "赵敏", 12.5);
    addMember(fx, "R2", "新引荐人", 3);
    // 团队 rows are (member card, member name, referrer card, referrer name), per the column names
    // selected below. M2 shares the old referrer and must be left alone.
    fx.exec("insert into 团队 values ('M1', '旧名', 'R1', '李强'), ('M2', '别人', 'R1', '李强')");
    Txiugai d;
    ShowActive(d);
    load(d, "M1");
    // The apostrophe checks that typed text is stored verbatim.
    d.form()->nameEdit()->setText("赵敏'改");
    d.form()->referrerCardEdit()->setText("R2");
    d.form()->referrerNameEdit()->setText("新引荐人");
    d.saveButton()->click();
    QCOMPARE(fx.dialogs.texts(), QStringList({"修改成功！"}));
    QCOMPARE(fx.scalar("select 引荐人卡号 || '|' || 引荐人姓名 || '|' || 会员姓名 from 会员卡信息 "
                       "where 会员卡号 = 'M1'")
                 .toString(),
             QString("R2|新引荐人|赵敏'改"));
    QCOMPARE(fx.scalar("select 积分 from 会员卡信息 where 会员卡号 = 'M1'").toDouble(), 12.5);
    QCOMPARE(fx.scalar("select 积分 from 会员卡信息 where 会员卡号 = 'R2'").toDouble(), 3.0);
    // No 流水记录 row means no points journal entry was written by the edit.
    QCOMPARE(fx.count("流水记录"), 0);
    // M1's team row follows the new name and the new referrer, while M2's row still points to R1.
    QCOMPARE(fx.scalar("select 团队成员姓名 || '|' || 卡号 || '|' || 姓名 from 团队 "
                       "where 团队成员卡号 = 'M1'")
                 .toString(),
             QString("赵敏'改|R2|新引荐人"));
    QCOMPARE(fx.scalar("select 团队成员姓名 || '|' || 卡号 from 团队 where 团队成员卡号 = 'M2'").toString(),
             QString("别人|R1"));
}

void TestMemberEdit::failedSaveRollsBack()
{
    Fixture fx;
    addMember(fx, "M1", "赵敏", 12.5);
    // Without 团队 the save's team update fails partway, after the member update would have run.
    fx.exec("drop table 团队");
    Txiugai d;
    ShowActive(d);
    load(d, "M1");
    d.form()->nameEdit()->setText("新名字");
    d.form()->birthdayEdit()->setDate(QDate(1990, 1, 2));
    d.saveButton()->click();
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages.first().caption, AppTexts::ApplicationTitle);
    QCOMPARE(fx.dialogs.messages.first().icon, MsgIcon::None);
    // The failure is shown under the application title with no icon, and its text names the
    // missing table.
    QVERIFY2(fx.dialogs.lastText().contains("团队"), qPrintable(fx.dialogs.lastText()));
    // The member row is byte-for-byte unchanged, so the member update was rolled back together
    // with the failed team update.
    QCOMPARE(memberRow("M1"), storedRow);
    // Still loaded with what was typed.
    QVERIFY(d.isLoaded());
    QCOMPARE(d.form()->nameEdit()->text(), QString("新名字"));
    QCOMPARE(d.form()->birthdayEdit()->date(), QDate(1990, 1, 2));
}

void TestMemberEdit::saveOfVanishedMemberFails()
{
    Fixture fx;
    addMember(fx, "M1", "赵敏");
    fx.exec("insert into 团队 values ('M1', '赵敏', 'R1', '李强')");
    Txiugai d;
    ShowActive(d);
    load(d, "M1");
    // The row disappears after the dialog read it, before Save is pressed.
    fx.exec("delete from 会员卡信息"); // gone behind the dialog's back
    d.form()->nameEdit()->setText("新名字");
    d.saveButton()->click();
    // Said as a load of an unknown number says it; the window shows that nothing is loaded.
    QCOMPARE(fx.dialogs.texts(), QStringList({"此卡号不存在！"}));
    QCOMPARE(fx.dialogs.messages.first().caption, QString("提示！"));
    QCOMPARE(fx.dialogs.messages.first().icon, MsgIcon::Error);
    expectUnloaded(d);
    // The card number stays in the field while every other field is cleared, and the team row
    // keeps the old name.
    QCOMPARE(d.form()->cardEdit()->text(), QString("M1"));
    QCOMPARE(d.form()->nameEdit()->text(), QString());
    QCOMPARE(fx.count("会员卡信息"), 0);
    QCOMPARE(fx.scalar("select 团队成员姓名 from 团队").toString(), QString("赵敏"));
}

void TestMemberEdit::editsCrossedByAnotherCounter_data()
{
    // Each row runs one action on M1 with the name typed as 新名字, while another counter runs the
    // "other" statements.
    QTest::addColumn<QString>("action");      // save (the name changed to 新名字) or delete
    QTest::addColumn<QStringList>("other");   // what another counter does after the window read M1
    QTest::addColumn<bool>("whileWaiting");   // ... or while the save waits for the save lock
    QTest::addColumn<QStringList>("texts");   // what the window says (the delete question aside)
    QTest::addColumn<QString>("stored");      // M1 as stored afterwards
    QTest::addColumn<bool>("loaded");         // the window still holds a member
    QTest::addColumn<QString>("shown");       // card|name|phone|category the window shows

    const QString changed = "此会员资料已被其他收银台或窗口修改，本次没有保存！\n窗口已显示现在的内容，请核对后重新修改。";
    const QString changedNotDeleted = "此会员资料已被其他收银台或窗口修改，本次没有删除！\n窗口已显示现在的内容，请核对后再删除。";
    const QString saved = "修改成功！";
    const QString deleted = "删除成功！";
    const QString gone = "此卡号不存在！";
    // The expected stored row after a save that only changed the name.
    const QString renamed = QString(storedRow).replace("赵敏", "新名字");
    const QStringList phone{"update 会员卡信息 set 固定电话 = '0571-2' where 会员卡号 = 'M1'"};
    const QString phoned = QString(storedRow).replace("0571-1", "0571-2");
    // A purchase elsewhere: points and its journal row, and with enough points the
    // automatic change to the next category.
    const QString purchase = "update 会员卡信息 set 积分 = 积分 + 20 where 会员卡号 = 'M1'";
    const QString journal = "insert into 流水记录 (编号, 会员卡号, 增减积分, 增减原因) "
                            "values ('0000000001', 'M1', 20, '购物消费')";
    const QStringList bought{purchase, journal};
    // 1000 points with a switch to 银卡 stands for a purchase that also promoted the card, so unlike
    // "bought" it changes a field the window shows.
    const QStringList promoted{"update 会员卡信息 set 积分 = 积分 + 1000, 卡类别 = '银卡' where 会员卡号 = 'M1'",
                               journal};
    const QStringList removed{"delete from 会员卡信息 where 会员卡号 = 'M1'"};
    const QStringList replaced{"update 会员卡信息 set 会员卡号 = 'M9' where 会员卡号 = 'M1'",
                               "insert into 挂失记录 (旧卡号, 新卡号, 会员姓名) values ('M1', 'M9', '赵敏')"};
    const QStringList reportedLost{"update 会员卡信息 set 口头挂失标志 = 1 where 会员卡号 = 'M1'",
                                   "insert into 口头挂失记录 (会员卡号, 会员姓名) values ('M1', '赵敏')"};

    // An uncrossed save writes the new name and unloads. Card, name and phone are cleared, and the
    // category keeps its text.
    QTest::newRow("save alone") << "save" << QStringList() << false << QStringList{saved} << renamed << false
                                << "|||金卡";
    QTest::newRow("save, another member changed")
        << "save" << QStringList{"update 会员卡信息 set 固定电话 = '0571-9' where 会员卡号 = 'M2'"} << true
        << QStringList{saved} << renamed << false << "|||金卡";
    // The save goes through, and the stored points are 12.5 + 20 = 32.5. This shows the save wrote
    // the name without writing back the 12.5 it read.
    QTest::newRow("save, points moved by a purchase")
        << "save" << bought << true << QStringList{saved} << QString(renamed).replace("|12.5|", "|32.5|") << false
        << "|||金卡";
    QTest::newRow("save, phone changed") << "save" << phone << false << QStringList{changed} << phoned << true
                                         << "M1|赵敏|0571-2|金卡";
    QTest::newRow("save, phone changed while the save waited")
        << "save" << phone << true << QStringList{changed} << phoned << true << "M1|赵敏|0571-2|金卡";
    // A category change counts as a conflict even though it came with points, so nothing is saved
    // and the window reloads to 银卡 with 1012.5 points.
    QTest::newRow("save, category changed by a purchase while the save waited")
        << "save" << promoted << true << QStringList{changed}
        << QString(storedRow).replace("|金卡|", "|银卡|").replace("|12.5|", "|1012.5|") << true
        << "M1|赵敏|0571-1|银卡";
    QTest::newRow("save, deleted while the save waited")
        << "save" << removed << true << QStringList{gone} << "missing" << false << "M1|||金卡";
    QTest::newRow("save, card replaced while the save waited")
        << "save" << replaced << true << QStringList{"此卡已经挂失，不能使用！"} << "missing" << false << "M1|||金卡";
    // Two messages appear: the conflict, then the verbal-loss refusal raised by the reload. The
    // member ends unloaded with its stored flag set to 1.
    QTest::newRow("save, card reported lost while the save waited")
        << "save" << reportedLost << true << QStringList{changed, "此卡已经口头挂失，不能使用!"}
        << storedRow.chopped(1) + "1" << false << "M1|||金卡";
    // A successful delete leaves the typed name on screen, as deleteAskedKeepsHistoryFreesNumber
    // also shows.
    QTest::newRow("delete alone") << "delete" << QStringList() << false << QStringList{deleted} << "missing"
                                  << false << "M1|新名字|0571-1|金卡";
    // A pure points change does not block a delete either.
    QTest::newRow("delete, points moved by a purchase while it waited")
        << "delete" << bought << true << QStringList{deleted} << "missing" << false << "M1|新名字|0571-1|金卡";
    QTest::newRow("delete, phone changed while it waited")
        << "delete" << phone << true << QStringList{changedNotDeleted} << phoned << true << "M1|赵敏|0571-2|金卡";
    QTest::newRow("delete, deleted meanwhile")
        << "delete" << removed << false << QStringList{gone} << "missing" << false << "M1|||金卡";
    // A card replaced under a delete gives the same refusal as loading an old number, and M1 no
    // longer exists.
    QTest::newRow("delete, card replaced while it waited")
        << "delete" << replaced << true << QStringList{"此卡已经挂失，不能使用！"} << "missing" << false
        << "M1|||金卡";
}

// Two counters work on one member at once: a save or delete of a member another counter
// changed, replaced, deleted or reported lost after this window read it is refused and
// writes nothing, and the window shows the member as stored now. Points moved by purchases
// elsewhere neither block the edit nor get written back.
void TestMemberEdit::editsCrossedByAnotherCounter()
{
    QFETCH(QString, action);
    QFETCH(QStringList, other);
    QFETCH(bool, whileWaiting);
    QFETCH(QStringList, texts);
    QFETCH(QString, stored);
    QFETCH(bool, loaded);
    QFETCH(QString, shown);
    Fixture fx;
    fx.exec("insert into 卡类别 (卡类别) values ('金卡'), ('银卡')");
    addMember(fx, "M1", "赵敏", 12.5);
    addMember(fx, "M2", "钱多");
    fx.exec("insert into 团队 values ('M1', '赵敏', 'R1', '李强')");
    Txiugai d;
    ShowActive(d);
    load(d, "M1");
    // Typed in the window; a delete sends the member as it was read, whatever is typed.
    ReplaceText(d.form()->nameEdit(), "新名字");

    // The lambda presses Delete or Save according to the action column. The test requires
    // CrossedAction to hand back an empty string.
    QCOMPARE(CrossedAction(fx, other, whileWaiting,
                           [&] { (action == "delete" ? d.deleteButton() : d.saveButton())->click(); }),
             QString());

    QStringList said = fx.dialogs.texts();
    // A delete first asks for confirmation. That question is dropped so that texts lists only the
    // outcome.
    said.removeAll("确实要删除该会员？该操作不可恢复！请谨慎操作！");
    QCOMPARE(said, texts);
    QCOMPARE(memberRow("M1"), stored);
    QCOMPARE(d.isLoaded(), loaded);
    // The save button's enabled state follows the loaded state in every row.
    QCOMPARE(d.saveButton()->isEnabled(), loaded);
    const MemberForm *f = d.form();
    QCOMPARE(QStringList({f->cardEdit()->text(), f->nameEdit()->text(), f->phoneEdit()->text(),
                          f->categoryBox()->currentText()})
                 .join('|'),
             shown);
    // Only a save that went through wrote: the 团队 row, and its id through the save lock.
    const bool written = texts == QStringList{"修改成功！"} || texts == QStringList{"删除成功！"};
    QCOMPARE(fx.count("保存记录"), written ? 1 : 0);
    QCOMPARE(fx.scalar("select 团队成员姓名 from 团队").toString(),
             QString(texts == QStringList{"修改成功！"} ? "新名字" : "赵敏"));
    // Whatever happened to M1, the other member is as the other counter left it.
    QCOMPARE(fx.count("会员卡信息", "会员卡号 = 'M2'"), 1);
}

void TestMemberEdit::deleteAskedKeepsHistoryFreesNumber()
{
    Fixture fx;
    addMember(fx, "M1", "赵敏", 12.5);
    fx.exec("insert into 流水记录 (编号, 会员卡号, 增减积分, 增减原因) values ('0000000001', 'M1', 12.5, '购物消费')");
    Txiugai d;
    ShowActive(d);
    load(d, "M1");
    // The first confirmation is answered Cancel. Nothing changes and the member stays loaded.
    fx.dialogs.answers.enqueue(MsgResult::Cancel);
    d.deleteButton()->click();
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages.first().caption, QString("提示"));
    QCOMPARE(fx.dialogs.lastText(), QString("确实要删除该会员？该操作不可恢复！请谨慎操作！"));
    QCOMPARE(fx.dialogs.messages.first().icon, MsgIcon::Question);
    QCOMPARE(fx.dialogs.messages.first().buttons, MsgButtons::OkCancel);
    QVERIFY(d.isLoaded());
    QCOMPARE(memberRow("M1"), storedRow);

    // The second press gets no queued answer and goes through with the delete.
    d.deleteButton()->click();
    QCOMPARE(fx.dialogs.lastText(), QString("删除成功！"));
    QCOMPARE(fx.dialogs.messages.last().icon, MsgIcon::Information);
    QCOMPARE(memberRow("M1"), QString("missing"));
    // The member's 流水记录 history stays after the member row is gone.
    QCOMPARE(fx.count("流水记录", "会员卡号 = 'M1'"), 1);
    expectUnloaded(d);
    QCOMPARE(d.form()->nameEdit()->text(), QString("赵敏")); // shown until the next load

    // Only old cards and existing members block a number: M1 can be registered again.
    Txinhuiyuan w;
    w.form()->cardEdit()->setText("M1");
    w.saveButton()->click();
    QCOMPARE(fx.dialogs.lastText(), QString("新增会员成功！"));
    QCOMPARE(fx.count("会员卡信息", "会员卡号 = 'M1'"), 1);
}

void TestMemberEdit::unreadableStoredDate()
{
    Fixture fx;
    // The stored 会员生日 is in a form the dialog cannot read as a date.
    addMember(fx, "M1", "赵敏", 0, "20/07/1985");
    Txiugai d;
    ShowActive(d);
    load(d, "M1");
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages.first().caption, AppTexts::ApplicationTitle);
    QCOMPARE(fx.dialogs.messages.first().icon, MsgIcon::Error);
    // The error quotes the offending stored value.
    QVERIFY(fx.dialogs.lastText().contains("20/07/1985"));
    expectUnloaded(d);
    // Fields filled before the birthday keep their values, while later ones such as the address
    // stay empty and nothing counts as loaded.
    QCOMPARE(d.form()->nameEdit()->text(), QString("赵敏")); // partly shown
    QCOMPARE(d.form()->addressEdit()->text(), QString());
}

void TestMemberEdit::enterChain()
{
    Fixture fx;
    addMember(fx, "M1", "赵敏");
    Txiugai d;
    ShowActive(d);
    // Not loaded: Enter in the last field goes nowhere.
    d.form()->referrerNameEdit()->setFocus();
    QTest::keyClick(d.form()->referrerNameEdit(), Qt::Key_Return);
    QVERIFY(d.form()->referrerNameEdit()->hasFocus());

    load(d, "M1");
    const QList<QWidget *> inputs = d.form()->inputs();
    // The loop starts at 2 because the load has already put the focus on inputs.at(1). Each Enter
    // then moves the focus exactly one input forward.
    for (int i = 2; i < inputs.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY2(inputs.at(i)->hasFocus(), qPrintable(inputs.at(i)->objectName()));
    }
    QVERIFY(fx.dialogs.messages.isEmpty()); // no referrer lookup here
    // Enter in the last input moves the focus to the save button. The member is still loaded
    // afterwards, so the button was not pressed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(d.saveButton()->hasFocus());
    QVERIFY(d.isLoaded()); // Enter never presses a button by itself
}

HYJF_TEST_MAIN(TestMemberEdit)
#include "tst_memberedit.moc"
