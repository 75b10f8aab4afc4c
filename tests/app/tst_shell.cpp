/*
 * Tests the main window's shell. It checks the order of the menus and tool buttons, how operator
 * permission flags enable items and buttons, and how child windows are opened, reused, restored
 * and reopened by title. It also checks that a disabled command ignores its button and menu item,
 * and covers help, the about box, errors raised in event handlers, and the exit prompts. Logins
 * with chosen flags go through an operator row inserted into 操作员, with one column per flag number.
 */
#include "app/guanyufrm.h"
#include "app/mainfrm.h"
#include "app/menus.h"
#include "common/basefolder.h"
#include "data/sql.h"
#include "operators/permissions.h"
#include "support/fixture.h"
#include "support/login.h"
#include "support/testmain.h"
#include "support/windows.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Items and buttons that stay enabled even with no flag at all.
const QStringList freeItems{"修改密码", "退出系统", "帮助", "关于"};
const QStringList freeButtons{"系统帮助", "暂时离开", "退出"};

// Logs in as an operator holding exactly the given flags.
void loginWithFlags(Fixture &fx, TMAIN &w, const QList<int> &flags)
{
    // Operator '0009' is created with no flags; the login below uses an empty password.
    fx.exec("insert into 操作员 (操作员, 姓名) values ('0009', '测试')");
    for (int flag : flags)
        fx.exec(QString("update 操作员 set \"%1\" = 1 where 操作员 = '0009'").arg(flag));
    fx.dm.close();
    QCOMPARE(StartAndLogin(w, "0009", ""), TMAIN::StartResult::Running);
}

QList<QMdiSubWindow *> subWindows(TMAIN &w)
{
    return w.clientArea()->subWindowList();
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menusAndToolbarInOrder();
    void eachFlagEnablesItsItemAndButton_data();
    void eachFlagEnablesItsItemAndButton();
    void noFlagKeepsOnlyFreeItems();
    void oneWindowPerTitle();
    void minimisedWindowIsRestored();
    void closedWindowOpensFresh();
    void disabledItemIgnoresEverySource();
    void importItemsOpenTheirWindows_data();
    void importItemsOpenTheirWindows();
    void helpOpensManual();
    void aboutBox();
    void exceptionsReachTheErrorDialog();
    void exitCommandsAskFirst();
};

void TestShell::menusAndToolbarInOrder()
{
    Fixture fx(false);
    TMAIN w;
    QStringList menus;
    for (QAction *a : w.menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus, MenuNames());
    // Thirty items across all menus, although only two menus are listed in full below.
    QCOMPARE(MenuItems().size(), 30);
    const auto itemsOf = [&w](int menu) {
        QStringList items;
        for (QAction *a : w.menuBar()->actions().at(menu)->menu()->actions())
            items << a->text();
        return items;
    };
    QCOMPARE(itemsOf(0), QStringList({"操作人员及权限设置", "修改密码", "店铺名称及小票打印设置", "数据备份", "数据恢复",
                                      "积分手动清零", "历史数据清除", "数据初始化", "退出系统"}));
    QCOMPARE(itemsOf(4), QStringList({"会员积分增减历史记录", "会员消费记录", "会员卡挂失记录", "会员卡更换历史记录",
                                      "会员生日提醒", "经营统计"}));
    QStringList buttons;
    for (const ToolButtonEntry &b : ToolButtons()) {
        QVERIFY(w.toolButton(b.caption));
        buttons << w.toolButton(b.caption)->text();
    }
    QCOMPARE(buttons, QStringList({"消费积分", "退/换货减积分", "积分兑换", "会员管理", "会员查询", "会员卡更换",
                                   "生日提醒", "系统帮助", "暂时离开", "退出"}));
    // Every permission names a real item, and every button command a real item.
    for (const PermissionFlag &f : PermissionFlags()) {
        QVERIFY2(w.menuItem(f.menuItem), qPrintable(f.menuItem));
        for (const QString &item : f.moreItems)
            QVERIFY2(w.menuItem(item), qPrintable(item));
        if (!f.toolButton.isEmpty())
            QVERIFY2(w.toolButton(f.toolButton), qPrintable(f.toolButton));
    }
}

void TestShell::eachFlagEnablesItsItemAndButton_data()
{
    QTest::addColumn<int>("flag");
    // One row for each flag from 1 to 23.
    for (int flag = 1; flag <= 23; ++flag)
        QTest::newRow(qPrintable(QString::number(flag))) << flag;
}

void TestShell::eachFlagEnablesItsItemAndButton()
{
    QFETCH(int, flag);
    Fixture fx;
    TMAIN w;
    loginWithFlags(fx, w, {flag});
    for (const PermissionFlag &f : PermissionFlags()) {
        // A flag enables exactly the items and button of its own entry; every other entry stays
        // disabled.
        QCOMPARE(w.menuItem(f.menuItem)->isEnabled(), f.flag == flag);
        for (const QString &item : f.moreItems)
            QCOMPARE(w.menuItem(item)->isEnabled(), f.flag == flag);
        if (!f.toolButton.isEmpty())
            QCOMPARE(w.toolButton(f.toolButton)->isEnabled(), f.flag == flag);
    }
    // Only these flags own a tool button, so exactly one button besides the free ones lights up
    // for them and none for the rest; for example flag 8 gives one and flag 1 gives none.
    const QList<int> withButtons{8, 9, 12, 13, 14, 15, 19};
    int enabledButtons = 0;
    for (const ToolButtonEntry &b : ToolButtons())
        if (!freeButtons.contains(b.caption) && w.toolButton(b.caption)->isEnabled())
            ++enabledButtons;
    QCOMPARE(enabledButtons, withButtons.contains(flag) ? 1 : 0);
}

void TestShell::noFlagKeepsOnlyFreeItems()
{
    Fixture fx;
    TMAIN w;
    loginWithFlags(fx, w, {});
    for (const MenuItemEntry &e : MenuItems())
        QCOMPARE(w.menuItem(e.item)->isEnabled(), freeItems.contains(e.item));
    for (const ToolButtonEntry &b : ToolButtons())
        QCOMPARE(w.toolButton(b.caption)->isEnabled(), freeButtons.contains(b.caption));
}

void TestShell::oneWindowPerTitle()
{
    Fixture fx(false);
    EnsureWindowClass("ProbeWindow");
    TMAIN w;
    QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
    w.show();
    QWidget *first = w.openChildWindow("窗口甲", "ProbeWindow");
    QVERIFY(first);
    // The same title returns the same widget and adds no frame.
    QCOMPARE(w.openChildWindow("窗口甲", "ProbeWindow"), first);
    QCOMPARE(subWindows(w).size(), 1);
    QCOMPARE(subWindows(w).first()->geometry().topLeft(), QPoint(10, 20));
    QCOMPARE(subWindows(w).first()->size(), QSize(300, 200));
    // The same class under another title is another window; titles compare exactly.
    QWidget *second = w.openChildWindow("窗口乙", "ProbeWindow");
    QVERIFY(second && second != first);
    // A prefix does not match, and neither does a trailing space.
    QVERIFY(!w.activateChildWindow("窗口"));
    QVERIFY(!w.activateChildWindow("窗口甲 "));
    QCOMPARE(subWindows(w).size(), 2);
    QVERIFY(w.activateChildWindow("窗口甲"));
    QCOMPARE(w.clientArea()->activeSubWindow()->widget(), first);
    // An unknown class name opens nothing and leaves the frames as they were.
    QVERIFY(!w.openChildWindow("窗口丙", "NoSuchClass"));
    QCOMPARE(subWindows(w).size(), 2);
    w.clientArea()->closeAllSubWindows();
    w.hide();
}

void TestShell::minimisedWindowIsRestored()
{
    Fixture fx(false);
    EnsureWindowClass("Tjifenchaxun");
    TMAIN w;
    QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
    w.show();
    QVERIFY(w.issueMenuCommand("会员查询"));
    QCOMPARE(subWindows(w).size(), 1);
    QMdiSubWindow *sub = subWindows(w).first();
    QCOMPARE(sub->windowTitle(), QString("会员查询"));
    // The button's command finds the minimised frame by title, restores it and makes it active
    // instead of opening another.
    sub->showMinimized();
    QVERIFY(sub->isMinimized());
    w.toolButton("会员查询")->click();
    QCOMPARE(subWindows(w).size(), 1);
    QVERIFY(!sub->isMinimized());
    QCOMPARE(w.clientArea()->activeSubWindow(), sub);
    w.clientArea()->closeAllSubWindows();
    w.hide();
}

void TestShell::closedWindowOpensFresh()
{
    Fixture fx(false);
    EnsureWindowClass("ProbeWindow");
    TMAIN w;
    QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
    w.show();
    auto *probe = qobject_cast<ProbeWindow *>(w.openChildWindow("甲", "ProbeWindow"));
    QVERIFY(probe);
    probe->field->setText("typed");
    QPointer<QMdiSubWindow> frame = subWindows(w).first();
    probe->close(); // the window closes itself: its frame goes too
    // Delivers the deferred deletions so the closed window and its frame are actually destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(frame.isNull());
    QCOMPARE(subWindows(w).size(), 0);
    probe = qobject_cast<ProbeWindow *>(w.openChildWindow("甲", "ProbeWindow"));
    QVERIFY(probe);
    // The field is empty, so the widget is new rather than the closed one reused.
    QCOMPARE(probe->field->text(), QString());
    w.clientArea()->closeAllSubWindows();
    w.hide();
}

void TestShell::importItemsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("members") << "会员卡管理" << "导入会员资料" << 8 << "Tdaoruhuiyuan";
    QTest::newRow("products") << "商品管理" << "导入商品档案" << 22 << "Tdaorushangpin";
}

void TestShell::importItemsOpenTheirWindows()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(int, flag);
    QFETCH(QString, windowClass);
    // The item must sit under the expected menu before its command is tried.
    const auto entry = std::find_if(MenuItems().begin(), MenuItems().end(),
                                    [&](const MenuItemEntry &e) { return e.item == item; });
    QVERIFY(entry != MenuItems().end());
    QCOMPARE(entry->menu, menu);
    // Each pass gets its own fixture and window. Without the flag the command is refused and
    // nothing opens; with it, a window whose objectName is the class opens under the item's title.
    for (const bool granted : {false, true}) {
        Fixture fx;
        TMAIN w;
        loginWithFlags(fx, w, granted ? QList<int>{flag} : QList<int>{});
        w.show();
        QCOMPARE(w.issueMenuCommand(item), granted);
        QCOMPARE(subWindows(w).size(), granted ? 1 : 0);
        if (granted) {
            QCOMPARE(subWindows(w).first()->widget()->objectName(), windowClass);
            QCOMPARE(subWindows(w).first()->windowTitle(), item);
        }
    }
}

void TestShell::disabledItemIgnoresEverySource()
{
    Fixture fx;
    EnsureWindowClass("Tzengjiajifen");
    TMAIN w;
    loginWithFlags(fx, w, {});
    w.show();
    // Even a button left enabled does nothing while its item is disabled.
    w.setToolButtonEnabled("消费积分", true);
    w.toolButton("消费积分")->click();
    QVERIFY(!w.issueMenuCommand("消费积分"));
    w.menuItem("消费积分")->trigger();
    QCOMPARE(subWindows(w).size(), 0);
    // Once the command is enabled, the same button opens the window, titled differently from the
    // command.
    w.setCommandEnabled("消费积分", true);
    w.toolButton("消费积分")->click();
    QCOMPARE(subWindows(w).size(), 1);
    QCOMPARE(subWindows(w).first()->windowTitle(), QString("购物或换货增加积分"));
    w.clientArea()->closeAllSubWindows();
    w.hide();
}

void TestShell::helpOpensManual()
{
    Fixture fx(false);
    TMAIN w;
    QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
    w.toolButton("系统帮助")->click();
    QVERIFY(fx.dialogs.openedDocuments.isEmpty()); // no manual, no message
    QVERIFY(fx.dialogs.messages.isEmpty());
    // Once the manual exists at the help path, the menu item hands that path to fx.dialogs as the
    // document to open.
    QFile manual(BaseFolder::helpPath());
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.write("<html></html>");
    manual.close();
    w.menuItem("帮助")->trigger();
    QCOMPARE(fx.dialogs.openedDocuments, QStringList({BaseFolder::helpPath()}));
}

void TestShell::aboutBox()
{
    Fixture fx(false);
    TMAIN w;
    QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
    QString title, texts;
    // trigger() blocks while the modal box runs, so this zero-delay callback captures its title
    // and label texts and closes it, letting trigger() return.
    QTimer::singleShot(0, [&] {
        auto *about = qobject_cast<Tguanyu *>(QApplication::activeModalWidget());
        if (!about)
            return;
        title = about->windowTitle();
        for (QLabel *l : about->findChildren<QLabel *>())
            texts += l->text();
        about->close();
    });
    w.menuItem("关于")->trigger();
    QCOMPARE(title, QString("关于本系统"));
    QVERIFY(texts.contains("青禾岭会员积分管理系统"));
    QVERIFY(texts.contains("程序版本：4.68"));
}

void TestShell::exceptionsReachTheErrorDialog()
{
    Fixture fx;
    QPushButton button;
    // A failing statement inside a click handler must end up as one recorded error message under
    // the program's caption, naming the missing table.
    QObject::connect(&button, &QPushButton::clicked, [] { Sql::exec("select * from 不存在的表"); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages[0].caption, QString("青禾岭会员积分管理系统"));
    QCOMPARE(fx.dialogs.messages[0].icon, MsgIcon::Error);
    QVERIFY(fx.dialogs.messages[0].text.contains("不存在的表"));
    // The program goes on.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(fx.dialogs.messages.size(), 2);
}

void TestShell::exitCommandsAskFirst()
{
    Fixture fx(false);
    TMAIN w;
    QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
    w.show();
    // One Cancel answers each of the two prompts, so the window stays visible.
    fx.dialogs.answers << MsgResult::Cancel << MsgResult::Cancel;
    w.menuItem("退出系统")->trigger();
    w.toolButton("退出")->click();
    QCOMPARE(fx.dialogs.texts(), QStringList({"确实要退出本系统吗？", "确实要退出本系统吗？"}));
    QVERIFY(w.isVisible());
    // Ok to the prompt hides the window.
    fx.dialogs.answers << MsgResult::Ok << MsgResult::Cancel;
    w.toolButton("退出")->click();
    QVERIFY(!w.isVisible());
}

HYJF_TEST_MAIN(TestShell)
#include "tst_shell.moc"
