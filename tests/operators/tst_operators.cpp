/*
 * Exercises the operator list (Tcaozuorenyuan), the add window (Txinzengcaozuorenyuan) and the
 * modify dialog (Txiugaicaozuoyuan), all built around an OperatorEditor whose PermissionBoxes hold
 * flags numbered 1 to 23. The helpers read the grid as "code/name" rows, read ticked boxes and
 * stored flags through OperatorStore, and click grid cells the way a user would. Each test starts
 * a Fixture holding operator 0001 with every flag set. Messages are collected in fx.dialogs, whose
 * answers queue feeds confirmations. The last tests use CrossedAction to run another counter's
 * statements against a save or delete, either after the window read the row or while the save
 * waits for the save lock.
 */
#include "common/session.h"
#include "data/sql.h"
#include "maintenance/maintenancestore.h"
#include "operators/caozuorenyuanfrm.h"
#include "operators/operatoreditor.h"
#include "operators/operatorstore.h"
#include "operators/permissionboxes.h"
#include "operators/xinzengcaozuorenyuanfrm.h"
#include "operators/xiugaicaozuoyuanfrm.h"
#include "support/committed.h"
#include "support/fixture.h"
#include "support/othercounter.h"
#include "support/login.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <optional>

namespace {

// Joins column 0 (code) and column 1 (name) with '/', so it expects an item in both columns of
// every row.
QStringList gridRows(Tcaozuorenyuan &w)
{
    QStringList rows;
    QTableWidget *grid = w.operatorGrid();
    for (int r = 0; r < grid->rowCount(); ++r)
        rows << grid->item(r, 0)->text() + QLatin1Char('/') + grid->item(r, 1)->text();
    return rows;
}

// Box numbers are 1-based, so the list comes out in ascending flag order, e.g. {2, 9, 23}.
QList<int> checkedFlags(PermissionBoxes *boxes)
{
    QList<int> flags;
    for (int n = 1; n <= 23; ++n)
        if (boxes->checkBox(n)->isChecked())
            flags << n;
    return flags;
}

// PermissionSet is indexed from 0, so flag n is read at n - 1; flag 23 is set[22].
QList<int> storedFlags(const QString &code)
{
    QList<int> flags;
    const PermissionSet set = OperatorStore::permissionsOf(code);
    for (int n = 1; n <= 23; ++n)
        if (set[n - 1])
            flags << n;
    return flags;
}

// visualRect gives viewport coordinates, which is where the mouse events are sent.
QPoint cellCentre(QTableWidget *grid, int row, int column)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

void clickRow(QTableWidget *grid, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, 0));
}

// The column defaults to 0; passing 1 shows that a double click on the name cell works too.
void doubleClickRow(QTableWidget *grid, int row, int column = 0)
{
    // A real double click starts with the press that selects the row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, column));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, column));
}

// Boxes are only ticked, never cleared, so anything already ticked stays ticked.
void fill(OperatorEditor *e, const QString &code, const QString &name, const QString &password,
          const QString &repeat, const QList<int> &flags = {})
{
    e->codeEdit()->setText(code);
    e->nameEdit()->setText(name);
    e->passwordEdit()->setText(password);
    e->repeatEdit()->setText(repeat);
    for (int n : flags)
        e->permissions()->checkBox(n)->setChecked(true);
}

// 0002 with a password and three flags, 0003 without either.
void addTwoOperators(Fixture &fx)
{
    // Column names that start with digits have to be quoted; setting "2", "9" and "23" to 1 gives
    // 0002 the flags {2, 9, 23}.
    fx.exec("insert into 操作员 (操作员, 姓名, 密码, \"2\", \"9\", \"23\") values ('0002', '李四', 'pw2', 1, 1, 1)");
    // The columns left out take the table defaults, which the tests show as no flags and an empty
    // password.
    fx.exec("insert into 操作员 (操作员, 姓名) values ('0003', '王五')");
}

} // namespace

class TestOperators : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listShowsOperatorsAndFlags();
    void addRefusals_data();
    void addRefusals();
    void addSavesQuotedAndLongInput();
    void addErrorKeepsInput();
    void toggleAllFlags();
    void modifyRefusesCode0001_data();
    void modifyRefusesCode0001();
    void modifyDialogFilledAndReused();
    void modifyWithoutRetypedPassword();
    void modifyThroughTheList();
    void deleteAdministrator_data();
    void deleteAdministrator();
    void deleteOwnRowAndCancel();
    void listPicksUpOperatorsAddedElsewhere();
    void staleListReportsVanishedOperator_data();
    void staleListReportsVanishedOperator();
    void modifyOfOperatorGoneMeanwhile();
    void editsCrossedByAnotherCounter_data();
    void editsCrossedByAnotherCounter();
};

void TestOperators::listShowsOperatorsAndFlags()
{
    Fixture fx;
    addTwoOperators(fx);
    Tcaozuorenyuan w;
    w.show();
    QCOMPARE(gridRows(w), QStringList({"0001/系统管理员", "0002/李四", "0003/王五"}));
    QCOMPARE(w.operatorGrid()->currentRow(), 0);
    // The list opens on 0001, whose 23 flags are all set.
    QCOMPARE(checkedFlags(w.permissions()).size(), 23);
    QCOMPARE(w.permissions()->checkBox(20)->text(), QString("积分手动清零"));

    clickRow(w.operatorGrid(), 1);
    QCOMPARE(checkedFlags(w.permissions()).size(), 23); // a click alone shows nothing new
    // Only a double click loads the flags of the row it hits.
    doubleClickRow(w.operatorGrid(), 1);
    QCOMPARE(checkedFlags(w.permissions()), QList<int>({2, 9, 23}));
    doubleClickRow(w.operatorGrid(), 2, 1);
    QCOMPARE(checkedFlags(w.permissions()), QList<int>());
    // Ticking boxes here writes nothing.
    w.permissions()->checkBox(1)->setChecked(true);
    QCOMPARE(storedFlags("0003"), QList<int>());
}

// In these rows, a refused code clears only the code and keeps both passwords, while differing
// passwords clear both password fields and keep the code. Unlike the login, the comparison here is
// case-sensitive ("abc" against "abC").
void TestOperators::addRefusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("fieldsAfter"); // code, name, password, repeat
    QTest::newRow("empty code") << "" << "a" << "a" << "编号不能为空！"
                                << QStringList({"", "赵六", "a", "a"});
    QTest::newRow("duplicate code keeps the rest")
        << "0002" << "a" << "b" << "此编号已经存在！" << QStringList({"", "赵六", "a", "b"});
    QTest::newRow("passwords differ") << "0009" << "abc" << "abC" << "两次密码不一致！"
                                      << QStringList({"0009", "赵六", "", ""});
    QTest::newRow("repeat missing") << "0009" << "abc" << "" << "两次密码不一致！"
                                    << QStringList({"0009", "赵六", "", ""});
}

void TestOperators::addRefusals()
{
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(QString, message);
    QFETCH(QStringList, fieldsAfter);
    Fixture fx;
    addTwoOperators(fx);
    Txinzengcaozuorenyuan w;
    w.show();
    OperatorEditor *e = w.editor();
    // Flags 4 and 5 are ticked so the test can check that a refusal keeps the ticked boxes.
    fill(e, code, "赵六", password, repeat, {4, 5});
    e->saveButton()->click();
    QCOMPARE(fx.dialogs.texts(), QStringList({message}));
    QCOMPARE(fx.dialogs.messages[0].caption, QString("提示"));
    QCOMPARE(fx.dialogs.messages[0].icon, MsgIcon::Error);
    QCOMPARE(QStringList({e->codeEdit()->text(), e->nameEdit()->text(), e->passwordEdit()->text(),
                          e->repeatEdit()->text()}),
             fieldsAfter);
    QCOMPARE(checkedFlags(e->permissions()), QList<int>({4, 5}));
    QCOMPARE(fx.count("操作员"), 3);
    // The duplicate code did not overwrite the existing operator's name.
    QCOMPARE(OperatorStore::nameOf("0002"), QString("李四"));
}

void TestOperators::addSavesQuotedAndLongInput()
{
    Fixture fx;
    // The count is taken at the moment each message is shown, so it shows whether the insert was
    // already committed.
    CommittedCountDialogs dialogs("select count(*) from 操作员");
    // The code contains quotes and statement text, and the name and password are 200 characters or
    // more, to check they go through binding and are stored whole.
    const QString code = "0'9\"; drop table 操作员; --";
    const QString name = QString(200, QChar(0x5f20));
    const QString password = QString(200, QLatin1Char('\'')) + "Pw";
    Txinzengcaozuorenyuan w;
    w.show();
    OperatorEditor *e = w.editor();
    fill(e, code, name, password, password, {1, 13, 23});
    e->saveButton()->click();
    QCOMPARE(dialogs.texts(), QStringList({"新增操作人员成功！"}));
    QCOMPARE(dialogs.messages[0].icon, MsgIcon::Information);
    QCOMPARE(dialogs.committedCounts, QList<int>({2})); // shown after the commit
    const std::optional<OperatorStore::Operator> op = OperatorStore::find(code);
    QVERIFY(op);
    QCOMPARE(op->name, name);
    QCOMPARE(op->password, password);
    QCOMPARE(storedFlags(code), QList<int>({1, 13, 23}));
    // A flag that was not ticked is stored as 0 in its numbered column.
    QCOMPARE(fx.scalar("select \"2\" from 操作员 where 操作员 = ?", {code}).toInt(), 0);
    // Ready for the next operator.
    QVERIFY(w.isVisible());
    for (QLineEdit *edit : {e->codeEdit(), e->nameEdit(), e->passwordEdit(), e->repeatEdit()})
        QVERIFY(edit->text().isEmpty());
    QCOMPARE(checkedFlags(e->permissions()), QList<int>());
    // An operator without name or password.
    fill(e, "0003", "", "", "");
    e->saveButton()->click();
    QCOMPARE(fx.count("操作员"), 3);
    // An operator may be saved with an empty name and password; the password reads back as empty.
    QCOMPARE(fx.scalar("select 密码 from 操作员 where 操作员 = '0003'").toString(), QString(""));
}

void TestOperators::addErrorKeepsInput()
{
    Fixture fx;
    // Every insert into the table now fails with this text, which is shown with no icon.
    fx.refuseInserts("操作员", "磁盘已满");
    Txinzengcaozuorenyuan w;
    w.show();
    fill(w.editor(), "0005", "钱七", "x", "x", {3});
    w.editor()->saveButton()->click();
    QCOMPARE(fx.dialogs.texts(), QStringList({"磁盘已满"}));
    QCOMPARE(fx.dialogs.messages[0].icon, MsgIcon::None);
    QCOMPARE(w.editor()->codeEdit()->text(), QString("0005"));
    QCOMPARE(w.editor()->passwordEdit()->text(), QString("x"));
    QCOMPARE(checkedFlags(w.editor()->permissions()), QList<int>({3}));
    // Only 0001 remains, so the failed insert left nothing behind.
    QCOMPARE(fx.count("操作员"), 1);
    // Nothing is left open: the next statement runs in a transaction of its own.
    fx.allowInserts("操作员");
    w.editor()->saveButton()->click();
    QCOMPARE(fx.count("操作员"), 2);
}

void TestOperators::toggleAllFlags()
{
    Fixture fx;
    Txinzengcaozuorenyuan w;
    w.show();
    PermissionBoxes *boxes = w.editor()->permissions();
    QPushButton *toggle = boxes->toggleAllButton();
    // The caption is 全选 while the boxes are not all ticked by the button.
    QCOMPARE(toggle->text(), QString("全选"));
    boxes->checkBox(7)->setChecked(true);
    // With one box ticked, the first click ticks all 23 and switches the caption to 全清; the next
    // click clears them all.
    toggle->click();
    QCOMPARE(checkedFlags(boxes).size(), 23);
    QCOMPARE(toggle->text(), QString("全清"));
    toggle->click();
    QCOMPARE(checkedFlags(boxes), QList<int>());
    QCOMPARE(toggle->text(), QString("全选"));
}

void TestOperators::modifyRefusesCode0001_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("administrator") << "系统管理员";
    QTest::newRow("renamed") << "老板";
}

void TestOperators::modifyRefusesCode0001()
{
    // The update has no where clause, but the fixture holds only 0001, so only its name changes.
    // The refusal depends on the code, not the name.
    QFETCH(QString, name);
    Fixture fx;
    fx.exec("update 操作员 set 姓名 = ?", {name});
    Tcaozuorenyuan w;
    w.show();
    w.modifyButton()->click();
    QCOMPARE(fx.dialogs.texts(),
             QStringList({"对不起！系统管理员的信息不能修改！如要修改密码，请点击“密码修改”！"}));
    QCOMPARE(fx.dialogs.messages[0].icon, MsgIcon::Error);
    // The refusal comes before the shared dialog is shown.
    QVERIFY(!Txiugaicaozuoyuan::instance()->isVisible());
}

void TestOperators::modifyDialogFilledAndReused()
{
    Fixture fx;
    addTwoOperators(fx);
    CommittedCountDialogs dialogs("select count(*) from 操作员 where 姓名 = '李四四'");
    // instance() returns one dialog that is kept and reused, as the repeated call shows.
    Txiugaicaozuoyuan *d = Txiugaicaozuoyuan::instance();
    QCOMPARE(Txiugaicaozuoyuan::instance(), d);
    OperatorEditor *e = d->editor();
    // The code cannot be edited here, so a save always targets the operator that was loaded.
    QVERIFY(e->codeEdit()->isReadOnly());
    // Text left in the repeat field from earlier use must be cleared when another operator is
    // loaded.
    e->repeatEdit()->setText("left over");
    d->setOperatorCode("0002");
    d->show();
    QCOMPARE(e->codeEdit()->text(), QString("0002"));
    QCOMPARE(e->nameEdit()->text(), QString("李四"));
    // The stored password is shown, but the repeat field stays empty, so a save needs the password
    // typed again.
    QCOMPARE(e->passwordEdit()->text(), QString("pw2"));
    QVERIFY(e->repeatEdit()->text().isEmpty());
    QCOMPARE(checkedFlags(e->permissions()), QList<int>({2, 9, 23}));
    // Three boxes are ticked, so this ticks all 23; unticking flag 5 then leaves 22 to save.
    e->permissions()->toggleAllButton()->click();

    e->nameEdit()->setText("李四四");
    e->passwordEdit()->setText("n'ew");
    e->repeatEdit()->setText("n'ew");
    e->permissions()->checkBox(5)->setChecked(false);
    e->saveButton()->click();
    QCOMPARE(dialogs.texts(), QStringList({"修改操作人员成功！请牢记编号和密码！"}));
    // One row already holds the new name when the message appears, so the commit comes before the
    // success message.
    QCOMPARE(dialogs.committedCounts, QList<int>({1}));
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    const std::optional<OperatorStore::Operator> op = OperatorStore::find("0002");
    QCOMPARE(op->name, QString("李四四"));
    QCOMPARE(op->password, QString("n'ew"));
    QCOMPARE(storedFlags("0002").size(), 22);
    QVERIFY(!storedFlags("0002").contains(5));
    // Only the edited operator changes.
    QCOMPARE(OperatorStore::nameOf("0003"), QString("王五"));

    // The same dialog again, refilled for another operator; the toggle keeps its caption.
    d->setOperatorCode("0003");
    d->show();
    QCOMPARE(e->nameEdit()->text(), QString("王五"));
    QVERIFY(e->passwordEdit()->text().isEmpty());
    // Loading 0003, which has no flags, clears every box but leaves the toggle caption as the last
    // click set it.
    QCOMPARE(checkedFlags(e->permissions()), QList<int>());
    QCOMPARE(e->permissions()->toggleAllButton()->text(), QString("全清"));
    e->closeButton()->click();
    QVERIFY(!d->isVisible());
    QCOMPARE(Txiugaicaozuoyuan::instance(), d);
}

void TestOperators::modifyWithoutRetypedPassword()
{
    Fixture fx;
    addTwoOperators(fx);
    Txiugaicaozuoyuan d;
    d.setOperatorCode("0002");
    d.show();
    d.editor()->nameEdit()->setText("改名");
    d.editor()->saveButton()->click();
    // The password field was filled but the repeat was not, so they differ; both are then cleared.
    QCOMPARE(fx.dialogs.texts(), QStringList({"两次密码不一致！"}));
    QVERIFY(d.isVisible());
    QVERIFY(d.editor()->passwordEdit()->text().isEmpty());
    QVERIFY(d.editor()->repeatEdit()->text().isEmpty());
    QCOMPARE(OperatorStore::nameOf("0002"), QString("李四"));
    // Both fields now empty: the save goes through and clears the password.
    fx.dialogs.clear();
    // Two empty fields count as matching, so this save stores an empty password.
    d.editor()->saveButton()->click();
    QCOMPARE(fx.dialogs.texts(), QStringList({"修改操作人员成功！请牢记编号和密码！"}));
    QCOMPARE(OperatorStore::find("0002")->password, QString());
    QCOMPARE(OperatorStore::nameOf("0002"), QString("改名"));
}

void TestOperators::modifyThroughTheList()
{
    Fixture fx;
    addTwoOperators(fx);
    Tcaozuorenyuan w;
    w.show();
    // Row 2 is operator 0003.
    w.operatorGrid()->setCurrentCell(2, 0);
    QString shownCode;
    // The modify button opens the dialog with a blocking event loop, so the work inside it has to
    // be queued before the click; if the dialog is still open, reject() ends that loop so the
    // click returns.
    QTimer::singleShot(0, [&] {
        Txiugaicaozuoyuan *d = Txiugaicaozuoyuan::instance();
        shownCode = d->editor()->codeEdit()->text();
        d->editor()->nameEdit()->setText("王五五");
        d->editor()->saveButton()->click();
        if (d->isVisible())
            d->reject();
    });
    w.modifyButton()->click();
    QCOMPARE(shownCode, QString("0003"));
    QCOMPARE(fx.dialogs.texts(), QStringList({"修改操作人员成功！请牢记编号和密码！"}));
    // The list shows the change and starts again from the first operator.
    QCOMPARE(gridRows(w), QStringList({"0001/系统管理员", "0002/李四", "0003/王五五"}));
    QCOMPARE(w.operatorGrid()->currentRow(), 0);
}

void TestOperators::deleteAdministrator_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("deletable");
    QTest::newRow("named 系统管理员") << "系统管理员" << false;
    QTest::newRow("renamed") << "老板" << true;
}

// Deletion is refused by name, not by code: 0001 renamed can be deleted, unlike modify, which
// refuses code 0001 whatever its name.
void TestOperators::deleteAdministrator()
{
    QFETCH(QString, name);
    QFETCH(bool, deletable);
    Fixture fx;
    addTwoOperators(fx);
    fx.exec("update 操作员 set 姓名 = ? where 操作员 = '0001'", {name});
    Tcaozuorenyuan w;
    w.show();
    w.deleteButton()->click();
    if (!deletable) {
        QCOMPARE(fx.dialogs.texts(), QStringList({"对不起！系统管理员不能删除！"}));
        QCOMPARE(fx.count("操作员"), 3);
        return;
    }
    // With no answer queued, the confirmation goes ahead and the row is deleted.
    QCOMPARE(fx.dialogs.texts(), QStringList({"确实删除记录？该操作不可恢复！", "删除操作人员成功！"}));
    QCOMPARE(fx.dialogs.messages[0].caption, QString("删除记录"));
    QCOMPARE(fx.dialogs.messages[0].buttons, MsgButtons::OkCancel);
    QCOMPARE(fx.dialogs.messages[1].icon, MsgIcon::Information);
    QVERIFY(!OperatorStore::exists("0001"));
    // The remaining operators, with the first one's flags.
    QCOMPARE(gridRows(w), QStringList({"0002/李四", "0003/王五"}));
    QCOMPARE(w.operatorGrid()->currentRow(), 0);
    // After reloading, the first remaining row, 0002, is selected and its flags {2, 9, 23} are
    // shown.
    QCOMPARE(checkedFlags(w.permissions()), QList<int>({2, 9, 23}));
}

void TestOperators::deleteOwnRowAndCancel()
{
    Fixture fx;
    addTwoOperators(fx);
    // The session is logged in as 0002, the operator that is about to be deleted.
    SetCurrentOperator("0002", "pw2");
    Tcaozuorenyuan w;
    w.show();
    w.operatorGrid()->setCurrentCell(1, 0);
    // The queued Cancel stops the first delete; the second click has no answer queued and goes
    // ahead.
    fx.dialogs.answers << MsgResult::Cancel;
    w.deleteButton()->click();
    QCOMPARE(fx.dialogs.texts(), QStringList({"确实删除记录？该操作不可恢复！"}));
    QCOMPARE(fx.count("操作员"), 3);
    w.operatorGrid()->setCurrentCell(1, 0);
    w.deleteButton()->click();
    QVERIFY(!OperatorStore::exists("0002"));
    // Deleting the logged-in operator's row does not change the session.
    QCOMPARE(CurrentOperatorCode(), QString("0002"));
    // An empty table: the buttons find no row and do nothing.
    fx.exec("delete from 操作员");
    // The list does not notice the emptied table until it is reloaded.
    w.LoadOperatorList();
    fx.dialogs.clear();
    w.deleteButton()->click();
    w.modifyButton()->click();
    QVERIFY(fx.dialogs.messages.isEmpty());
    QCOMPARE(checkedFlags(w.permissions()), QList<int>());
}

void TestOperators::listPicksUpOperatorsAddedElsewhere()
{
    Fixture fx(false);
    TMAIN main;
    // This test runs the whole main window, which is started and logged in through StartAndLogin.
    QCOMPARE(StartAndLogin(main), TMAIN::StartResult::Running);
    main.show();
    QVERIFY(main.issueMenuCommand("操作人员及权限设置"));
    auto *list = qobject_cast<Tcaozuorenyuan *>(main.clientArea()->activeSubWindow()->widget());
    QVERIFY(list);
    // The list opens as an MDI sub-window at (270, 0), and the add window at (250, 0).
    QCOMPARE(list->parentWidget()->pos(), QPoint(270, 0));
    list->addButton()->click();
    auto *add = qobject_cast<Txinzengcaozuorenyuan *>(main.clientArea()->activeSubWindow()->widget());
    QVERIFY(add);
    QCOMPARE(add->parentWidget()->windowTitle(), QString("新增操作人员"));
    QCOMPARE(add->parentWidget()->pos(), QPoint(250, 0));
    fill(add->editor(), "0002", "李四", "", "");
    add->editor()->saveButton()->click();
    // While the add window is active, the list still shows only its old row.
    QCOMPARE(gridRows(*list).size(), 1);
    // Activating the list's sub-window reloads it, so the operator added elsewhere appears.
    main.clientArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(list->parentWidget()));
    QCOMPARE(gridRows(*list), QStringList({"0001/系统管理员", "0002/李四"}));
    main.clientArea()->closeAllSubWindows();
    // These answers are queued for the messages that closing the main window brings up.
    fx.dialogs.answers << MsgResult::Ok << MsgResult::Cancel;
    main.close();
}

void TestOperators::staleListReportsVanishedOperator_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("modify") << "modify" << QStringList({"不存在的用户！"});
    QTest::newRow("delete") << "delete"
                            << QStringList({"确实删除记录？该操作不可恢复！", "不存在的用户！"});
}

// The list still shows operators the data initialisation removed: changing one of them
// changes nothing, says so instead of a success, and shows the table as it is now.
void TestOperators::staleListReportsVanishedOperator()
{
    QFETCH(QString, button);
    QFETCH(QStringList, messages);
    Fixture fx;
    addTwoOperators(fx);
    Tcaozuorenyuan w;
    w.show();
    w.operatorGrid()->setCurrentCell(1, 0);
    // After initialise only 0001 is left, although the grid still shows 0002 selected.
    MaintenanceStore::initialise();
    fx.exec("insert into 操作员 (操作员, 姓名) values ('0009', '新人')");
    bool dialogShown = false;
    // If the modify dialog were opened, this would record that and reject it so the click returns;
    // the test expects it never to open.
    QTimer::singleShot(0, [&] {
        Txiugaicaozuoyuan *d = Txiugaicaozuoyuan::instance();
        dialogShown = d->isVisible();
        d->reject();
    });
    (button == "modify" ? w.modifyButton() : w.deleteButton())->click();
    QCOMPARE(fx.dialogs.texts(), messages);
    QCOMPARE(fx.dialogs.messages.last().caption, QString("提示"));
    QCOMPARE(fx.dialogs.messages.last().icon, MsgIcon::Error);
    QVERIFY(!dialogShown);
    // The grid is reloaded from the table as it is now, including 0009 added after the
    // initialisation.
    QCOMPARE(gridRows(w), QStringList({"0001/系统管理员", "0009/新人"}));
    QCOMPARE(fx.count("操作员"), 2);
}

void TestOperators::modifyOfOperatorGoneMeanwhile()
{
    Fixture fx;
    addTwoOperators(fx);
    Txiugaicaozuoyuan d;
    d.setOperatorCode("0002");
    d.show();
    // The row is deleted after the dialog loaded it, so the save finds nothing to update.
    fx.exec("delete from 操作员 where 操作员 = '0002'");
    d.editor()->nameEdit()->setText("李四四");
    d.editor()->repeatEdit()->setText("pw2");
    d.editor()->saveButton()->click();
    QCOMPARE(fx.dialogs.texts(), QStringList({"不存在的用户！"}));
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    // 0001 and 0003 remain; the save did not insert the missing operator again.
    QCOMPARE(fx.count("操作员"), 2);
    QVERIFY(!OperatorStore::exists("0002"));
}

void TestOperators::editsCrossedByAnotherCounter_data()
{
    QTest::addColumn<QString>("action");       // modify 0002's name, delete 0002, add 0005
    QTest::addColumn<QStringList>("other");    // what another counter does after the window read the row
    QTest::addColumn<bool>("whileWaiting");    // ... or while the save waits for the save lock
    QTest::addColumn<QStringList>("texts");    // what the window says (the delete question aside)
    QTest::addColumn<QString>("stored");       // the operator as stored afterwards: name|password|flags
    QTest::addColumn<QString>("shown");        // the window afterwards

    // These two messages are the texts for a refused save and a refused delete.
    const QString changed = "此操作人员已被其他收银台或窗口修改，本次没有保存！\n窗口已显示现在的内容，请核对后重新修改。";
    const QString changedNotDeleted = "此操作人员已被其他收银台或窗口修改，本次没有删除！\n窗口已显示现在的内容，请核对后再删除。";
    const QStringList deleted{"delete from 操作员 where 操作员 = '0002'"};
    const QStringList flag9Off{"update 操作员 set \"9\" = 0 where 操作员 = '0002'"};
    const QString list = "0001/系统管理员,0002/李四,0003/王五";

    // In the "shown" column, "closed" means the modify dialog closed. For add, "|" means both
    // fields were cleared after saving, while "|钱七" keeps the name but clears the taken code, as a
    // duplicate does in addRefusals.
    QTest::newRow("modify alone") << "modify" << QStringList() << false
                                  << QStringList{"修改操作人员成功！请牢记编号和密码！"} << "李四四|pw2|2,9,23" << "closed";
    QTest::newRow("modify, password changed")
        << "modify" << QStringList{"update 操作员 set 密码 = 'new' where 操作员 = '0002'"} << false
        << QStringList{changed} << "李四|new|2,9,23" << "李四|new";
    QTest::newRow("modify, flags changed while the save waited")
        << "modify" << flag9Off << true << QStringList{changed} << "李四|pw2|2,23" << "李四|pw2";
    QTest::newRow("modify, deleted while the save waited")
        << "modify" << deleted << true << QStringList{"不存在的用户！"} << "missing" << "closed";
    QTest::newRow("delete alone") << "delete" << QStringList() << false << QStringList{"删除操作人员成功！"}
                                  << "missing" << "0001/系统管理员,0003/王五";
    QTest::newRow("delete, renamed") << "delete" << QStringList{"update 操作员 set 姓名 = '李小四' where 操作员 = '0002'"}
                                     << false << QStringList{changedNotDeleted} << "李小四|pw2|2,9,23"
                                     << "0001/系统管理员,0002/李小四,0003/王五";
    QTest::newRow("delete, shown flags changed while the delete waited")
        << "delete" << flag9Off << true << QStringList{changedNotDeleted} << "李四|pw2|2,23" << list;
    QTest::newRow("delete, deleted while the delete waited")
        << "delete" << deleted << true << QStringList{"不存在的用户！"} << "missing" << "0001/系统管理员,0003/王五";
    // "钱七||" means the new operator was stored with an empty password and no flags.
    QTest::newRow("add alone") << "add" << QStringList() << false << QStringList{"新增操作人员成功！"} << "钱七||"
                               << "|";
    QTest::newRow("add, code taken while the save waited")
        << "add" << QStringList{"insert into 操作员 (操作员, 姓名) values ('0005', '别人')"} << true
        << QStringList{"此编号已经存在！"} << "别人||" << "|钱七";
}

// Two counters edit the operators at once: a save or delete of an operator another counter
// changed or deleted after this window read it is refused and writes nothing, and the window
// shows the operator as it is; a code another counter took meanwhile is refused as taken.
void TestOperators::editsCrossedByAnotherCounter()
{
    QFETCH(QString, action);
    QFETCH(QStringList, other);
    QFETCH(bool, whileWaiting);
    QFETCH(QStringList, texts);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    Fixture fx;
    addTwoOperators(fx);
    Txiugaicaozuoyuan dialog;
    Tcaozuorenyuan list;
    Txinzengcaozuorenyuan adding;
    if (action == "modify") {
        dialog.setOperatorCode("0002");
        dialog.show();
        dialog.editor()->nameEdit()->setText("李四四");
        dialog.editor()->repeatEdit()->setText("pw2");
    } else if (action == "delete") {
        list.show();
        list.operatorGrid()->setCurrentCell(1, 0);
        // Loading the row's flags means the list has read the row before the other counter acts,
        // so a later flag change counts as a crossing edit.
        list.ShowOperatorFlags();
    } else {
        adding.show();
        fill(adding.editor(), "0005", "钱七", "", "");
    }

    // An empty string from CrossedAction is expected; the lambda performs this window's save or
    // delete for it.
    QCOMPARE(CrossedAction(fx, other, whileWaiting,
                           [&] {
                               if (action == "modify")
                                   dialog.editor()->saveButton()->click();
                               else if (action == "delete")
                                   list.deleteButton()->click();
                               else
                                   adding.editor()->saveButton()->click();
                           }),
             QString());

    QStringList said = fx.dialogs.texts();
    // The delete confirmation is dropped so all three actions compare only their outcome messages.
    said.removeAll("确实删除记录？该操作不可恢复！");
    QCOMPARE(said, texts);
    const QString code = action == "add" ? "0005" : "0002";
    const std::optional<OperatorStore::Operator> op = OperatorStore::find(code);
    QStringList flags;
    for (int n : storedFlags(code))
        flags << QString::number(n);
    QCOMPARE(op ? op->name + '|' + op->password + '|' + flags.join(',') : QString("missing"), stored);
    if (action == "modify")
        QCOMPARE(dialog.isVisible() ? dialog.editor()->nameEdit()->text() + '|' + dialog.editor()->passwordEdit()->text()
                                    : QString("closed"),
                 shown);
    else if (action == "delete")
        QCOMPARE(gridRows(list).join(','), shown);
    else
        QCOMPARE(adding.editor()->codeEdit()->text() + '|' + adding.editor()->nameEdit()->text(), shown);
    // A row is added to 保存记录 only when the action succeeded, which is judged by the first message
    // containing 成功.
    QCOMPARE(fx.count("保存记录"), said.first().contains("成功") ? 1 : 0);
}

HYJF_TEST_MAIN(TestOperators)
#include "tst_operators.moc"
