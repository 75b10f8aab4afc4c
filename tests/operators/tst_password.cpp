/*
 * Tests the password change window, the screen lock and the masking of password fields, each
 * against a fresh Fixture that records every message box shown and supplies queued answers. The
 * change tests seed an operator row, set the current operator together with the password typed at
 * login, drive Txiugaimima through typeChange and then compare the messages, the stored password
 * and the session's login password. The lock tests move Tguaqi from its leave state into its
 * locked state and out again, checking which buttons show and that only the right password
 * dismisses it. The toolbar test starts a TMAIN through the login and answers the modal lock from
 * a zero-delay timer.
 */
#include "common/session.h"
#include "operators/guaqifrm.h"
#include "operators/login.h"
#include "operators/xinzengcaozuorenyuanfrm.h"
#include "operators/xiugaicaozuoyuanfrm.h"
#include "operators/operatorstore.h"
#include "operators/xiugaimimafrm.h"
#include "support/fixture.h"
#include "support/login.h"
#include "support/testmain.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Fills all three fields and clicks confirm once, so the window's own checks pick the message;
// callers pass a wrong old password or unequal new ones on purpose to reach each branch.
void typeChange(Txiugaimima &w, const QString &old, const QString &fresh, const QString &confirm)
{
    w.oldPasswordEdit()->setText(old);
    w.newPasswordEdit()->setText(fresh);
    w.confirmPasswordEdit()->setText(confirm);
    w.confirmButton()->click();
}

// Types into the lock and presses the button that is showing.
void typeAtLock(Tguaqi &lock, const QString &password)
{
    // One password edit serves both states, and the button clicked follows isLocked() at click
    // time: a call before locking presses leave, a call after it presses wake.
    lock.passwordEdit()->setText(password);
    (lock.isLocked() ? lock.wakeButton() : lock.leaveButton())->click();
}

} // namespace

class TestPassword : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void changePassword_data();
    void changePassword();
    void changeForMissingOperator();
    void lockStates();
    void lockCannotBeDismissed();
    void lockWantsLoginPasswordAfterChange();
    void toolbarLocksModally();
    void passwordFieldsShowStars_data();
    void passwordFieldsShowStars();
};

void TestPassword::changePassword_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedAfter");
    // A null QString variant, so the inserted 密码 is SQL NULL rather than an empty string; the
    // first two rows show that an empty old password matches NULL, any text is refused, and the
    // stored value then reads back empty.
    const QVariant null = QVariant(QMetaType::fromType<QString>());
    // 200 single quotes, then a double quote and x; the exact row expects this text stored and
    // read back character for character.
    const QString longQuoted = QString(200, QLatin1Char('\'')) + "\"x";
    QTest::newRow("null equals empty") << null << "" << "n" << "n" << "修改成功！" << "n";
    QTest::newRow("null refuses text") << null << "x" << "n" << "n" << "旧密码不正确！" << "";
    // The old password is compared case-sensitively: "abc" against stored "AbC" is refused and
    // "AbC" stays stored.
    QTest::newRow("case matters") << QVariant("AbC") << "abc" << "n" << "n" << "旧密码不正确！" << "AbC";
    QTest::newRow("exact") << QVariant("AbC") << "AbC" << longQuoted << longQuoted << "修改成功！"
                           << longQuoted;
    QTest::newRow("new ones differ") << QVariant("AbC") << "AbC" << "n1" << "n2" << "两次密码不一致！"
                                     << "AbC";
    QTest::newRow("to empty") << QVariant("AbC") << "AbC" << "" << "" << "修改成功！" << "";
}

void TestPassword::changePassword()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, old);
    QFETCH(QString, fresh);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(QString, storedAfter);
    Fixture fx;
    // The stored value is passed as a bound parameter, so the null row really inserts NULL.
    fx.exec("insert into 操作员 (操作员, 姓名, 密码) values ('0002', '李四', ?)", {stored});
    // The login password differs from every stored value, so the final check shows that even a
    // successful change leaves the session's login password as typed.
    SetCurrentOperator("0002", "typed at login");
    Txiugaimima w;
    w.show();
    QCOMPARE(w.codeEdit()->text(), QString("0002"));
    // The code field shows the current operator and is disabled, so the change can only target
    // that operator's row.
    QVERIFY(!w.codeEdit()->isEnabled());
    typeChange(w, old, fresh, confirm);
    QCOMPARE(fx.dialogs.texts(), QStringList({message}));
    // Success is told by the message text alone: "修改成功！" comes with caption "提示！" and an
    // information icon, every refusal with "错误！" and an error icon.
    const bool done = message == "修改成功！";
    QCOMPARE(fx.dialogs.messages[0].caption, QString(done ? "提示！" : "错误！"));
    QCOMPARE(fx.dialogs.messages[0].icon, done ? MsgIcon::Information : MsgIcon::Error);
    QCOMPARE(OperatorStore::storedPassword("0002").value(), storedAfter);
    // Operator 0001 still reads back empty, so the update touched only the current operator's row.
    QCOMPARE(OperatorStore::storedPassword("0001").value(), QString());
    // The window stays as it is.
    QVERIFY(w.isVisible());
    // Neither outcome clears or closes the window; the typed fields keep their text.
    QCOMPARE(w.oldPasswordEdit()->text(), old);
    QCOMPARE(w.confirmPasswordEdit()->text(), confirm);
    QCOMPARE(CurrentOperatorPassword(), QString("typed at login"));
}

// No 0002 row exists, so the change is refused with the missing-user message and no row is added:
// the table still holds exactly one operator.
void TestPassword::changeForMissingOperator()
{
    Fixture fx;
    SetCurrentOperator("0002", "");
    Txiugaimima w;
    typeChange(w, "", "n", "n");
    QCOMPARE(fx.dialogs.texts(), QStringList({"不存在的用户！"}));
    QCOMPARE(fx.count("操作员"), 1);
}

void TestPassword::lockStates()
{
    Fixture fx;
    SetCurrentOperator("0001", "Secret");
    Tguaqi lock;
    lock.show();
    QCOMPARE(lock.windowTitle(), QString("暂时离开"));
    // The title bar offers no close button; before locking only leave and cancel are visible.
    QVERIFY(!(lock.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(lock.leaveButton()->isVisible() && lock.cancelButton()->isVisible());
    QVERIFY(!lock.wakeButton()->isVisible());

    // Wrong case is refused with one message and the lock stays in its leave state.
    typeAtLock(lock, "secret");
    QCOMPARE(fx.dialogs.texts(), QStringList({"对不起，密码错误！"}));
    QCOMPARE(fx.dialogs.messages[0].caption, QString("提示"));
    QVERIFY(!lock.isLocked());

    // The login password locks it: both titles switch, the edit is cleared and only the wake
    // button remains.
    typeAtLock(lock, "Secret");
    QVERIFY(lock.isLocked());
    QCOMPARE(lock.windowTitle(), QString("唤醒系统"));
    QCOMPARE(lock.lockGroup()->title(), QString("唤醒系统"));
    QVERIFY(lock.passwordEdit()->text().isEmpty());
    QVERIFY(lock.wakeButton()->isVisible());
    QVERIFY(!lock.leaveButton()->isVisible() && !lock.cancelButton()->isVisible());
    // Cancel does nothing once locked.
    lock.cancelButtonClick();
    QVERIFY(lock.isVisible());

    fx.dialogs.clear();
    // Empty, all-caps and lowercase text are each refused while locked, one message per try, and
    // the lock stays shown.
    for (const QString &wrong : {"", "SECRET", "secret"}) {
        typeAtLock(lock, wrong);
        QVERIFY(lock.isVisible());
    }
    QCOMPARE(fx.dialogs.texts(), QStringList(3, "对不起，密码错误！"));
    fx.dialogs.clear();
    lock.passwordEdit()->setText("Secret");
    // Return in the edit acts as wake: the success message appears and the dialog hides with
    // Accepted.
    QTest::keyClick(lock.passwordEdit(), Qt::Key_Return);
    QCOMPARE(fx.dialogs.texts(), QStringList({"系统已被成功唤醒！"}));
    QCOMPARE(fx.dialogs.messages[0].icon, MsgIcon::Information);
    QVERIFY(!lock.isVisible());
    QCOMPARE(lock.result(), int(QDialog::Accepted));

    // Cancelled before locking, with no password at all.
    SetCurrentOperator("0001", "");
    Tguaqi second;
    second.show();
    second.cancelButton()->click();
    QVERIFY(!second.isVisible());
    Tguaqi third;
    third.show();
    // With an empty login password, empty text both locks and, on the second call, wakes and hides
    // the lock.
    typeAtLock(third, "");
    QVERIFY(third.isLocked());
    typeAtLock(third, "");
    QVERIFY(!third.isVisible());
}

void TestPassword::lockCannotBeDismissed()
{
    Fixture fx;
    SetCurrentOperator("0001", "pw");
    Tguaqi lock;
    lock.show();
    // The same dismiss attempts run before and after locking: Escape on the edit and on the
    // dialog, close() returning false, reject() and Alt+F4; none hides the lock and none shows a
    // message.
    for (bool locked : {false, true}) {
        if (locked)
            typeAtLock(lock, "pw");
        QCOMPARE(lock.isLocked(), locked);
        QTest::keyClick(lock.passwordEdit(), Qt::Key_Escape);
        QTest::keyClick(&lock, Qt::Key_Escape);
        QVERIFY(!lock.close());
        lock.reject();
        QTest::keyClick(&lock, Qt::Key_F4, Qt::AltModifier);
        QVERIFY(lock.isVisible());
    }
    QVERIFY(fx.dialogs.messages.isEmpty());
    typeAtLock(lock, "pw");
    QVERIFY(!lock.isVisible());
}

void TestPassword::lockWantsLoginPasswordAfterChange()
{
    Fixture fx;
    fx.exec("insert into 操作员 (操作员, 姓名, 密码) values ('0002', '李四', 'PaSS')");
    // Logged in typing small letters, which the login accepts.
    SetCurrentOperator("0002", "pass");
    Txiugaimima w;
    // The change window compares with the stored "PaSS" case-sensitively, so the login text "pass"
    // is refused there.
    typeChange(w, "pass", "new", "new");
    QCOMPARE(fx.dialogs.texts(), QStringList({"旧密码不正确！"}));
    typeChange(w, "PaSS", "new", "new");
    QCOMPARE(fx.dialogs.lastText(), QString("修改成功！"));
    fx.dialogs.clear();

    Tguaqi lock;
    lock.show();
    // The lock compares with the password typed at login, not the stored one: after the change to
    // "new", both "new" and the old stored "PaSS" fail, while "pass" locks and then wakes.
    for (const QString &wrong : {"new", "PaSS"})
        typeAtLock(lock, wrong);
    QCOMPARE(fx.dialogs.texts(), QStringList(2, "对不起，密码错误！"));
    typeAtLock(lock, "pass");
    QVERIFY(lock.isLocked());
    typeAtLock(lock, "new");
    QVERIFY(lock.isVisible());
    typeAtLock(lock, "pass");
    QVERIFY(!lock.isVisible());
}

void TestPassword::toolbarLocksModally()
{
    Fixture fx;
    fx.exec("update 操作员 set 密码 = 'pw'");
    fx.dm.close();
    TMAIN main;
    // Login typed "PW" against stored "pw" and still reached Running.
    QCOMPARE(StartAndLogin(main, "0001", "PW"), TMAIN::StartResult::Running);
    main.show();
    QVERIFY(main.issueMenuCommand("修改密码"));
    QCOMPARE(main.clientArea()->activeSubWindow()->pos(), QPoint(330, 0));

    QStringList seen;
    // The click on the tool button does not return until the lock closes, so this zero-delay timer
    // runs inside the lock's modal loop and finds it as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *lock = qobject_cast<Tguaqi *>(QApplication::activeModalWidget());
        if (!lock)
            return;
        seen << lock->windowTitle();
        seen << (lock->parentWidget() ? "owned" : "no owner");
        typeAtLock(*lock, "pw"); // the password as typed at login, not as stored
        seen << (lock->isLocked() ? "locked" : "open");
        typeAtLock(*lock, "PW");
        seen << (lock->isLocked() ? "locked" : "open");
        typeAtLock(*lock, "PW");
        seen << (lock->isVisible() ? "still there" : "gone");
    });
    main.toolButton("暂时离开")->click();
    // Trace: the title, no parent widget, lowercase refused, "PW" locks, "PW" again wakes and
    // hides the lock.
    QCOMPARE(seen, QStringList({"暂时离开", "no owner", "open", "locked", "gone"}));
    QCOMPARE(fx.dialogs.texts(), QStringList({"对不起，密码错误！", "系统已被成功唤醒！"}));
    QVERIFY(!QApplication::activeModalWidget());
    main.clientArea()->closeAllSubWindows();
    // Queues Ok then Cancel for the message boxes that closing the main window may raise.
    fx.dialogs.answers << MsgResult::Ok << MsgResult::Cancel;
    main.close();
}

HYJF_TEST_MAIN(TestPassword)
void TestPassword::passwordFieldsShowStars_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("fields");
    QTest::newRow("login") << "Tloginform" << 1;
    QTest::newRow("new operator") << "Txinzengcaozuorenyuan" << 2;
    QTest::newRow("modify operator") << "Txiugaicaozuoyuan" << 2;
    QTest::newRow("password change") << "Txiugaimima" << 3;
    QTest::newRow("screen lock") << "Tguaqi" << 1;
}

// Every password field shows a "*" for each character typed, whatever the style would draw.
void TestPassword::passwordFieldsShowStars()
{
    QFETCH(QString, window);
    QFETCH(int, fields);
    Fixture fx;
    std::unique_ptr<QWidget> w;
    // Tloginform takes a parent argument; any name not matched falls through to Tguaqi.
    if (window == "Tloginform")
        w = std::make_unique<Tloginform>(nullptr);
    else if (window == "Txinzengcaozuorenyuan")
        w = std::make_unique<Txinzengcaozuorenyuan>();
    else if (window == "Txiugaicaozuoyuan")
        w = std::make_unique<Txiugaicaozuoyuan>();
    else if (window == "Txiugaimima")
        w = std::make_unique<Txiugaimima>();
    else
        w = std::make_unique<Tguaqi>();
    w->show();
    int seen = 0;
    // Only fields in Password echo mode count, so the expected number per window is its count of
    // masked fields.
    for (QLineEdit *edit : w->findChildren<QLineEdit *>()) {
        if (edit->echoMode() != QLineEdit::Password)
            continue;
        ++seen;
        edit->clear();
        // Key events type a quote, digit and capital: text keeps them exactly while the display
        // shows five asterisks.
        QTest::keyClicks(edit, "pw'1Z");
        QCOMPARE(edit->text(), QString("pw'1Z"));
        QCOMPARE(edit->displayText(), QString("*****"));
    }
    QCOMPARE(seen, fields);
}

#include "tst_password.moc"
