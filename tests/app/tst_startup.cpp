/*
 * Drives the main window's start-up, login and shut-down against a prepared database and settings
 * file. A database that is damaged or cannot be reached must end start-up with exactly one error
 * message, before any login dialog. Login is driven by replacing TMAIN::modalRunner. After login,
 * the settings file decides the title, slogan, background, and the timers that open the
 * shop-settings and birthday windows. Messages are recorded in fx.dialogs.messages, and answers
 * queued in fx.dialogs.answers reply to them in order. The close tests check the exit question and
 * the per-day backup copy, and the last test runs the built program while a SingleInstance lock is
 * already held.
 */
#include "app/mainfrm.h"
#include "app/marquee.h"
#include "app/openingprogress.h"
#include "common/basefolder.h"
#include "common/gbk.h"
#include "common/session.h"
#include "common/singleinstance.h"
#include "data/schemaupgrade.h"
#include "data/sql.h"
#include "members/shengrifrm.h"
#include "support/fixture.h"
#include "support/login.h"
#include "support/testmain.h"
#include "support/windows.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Lists the titles of every MDI child in the client area, so a test can tell by title whether a
// timer opened a given window.
QStringList childTitles(TMAIN &w)
{
    QStringList titles;
    for (QMdiSubWindow *sub : w.clientArea()->subWindowList())
        titles << sub->windowTitle();
    return titles;
}

// Gives an empty array when the file cannot be opened, so a missing backup compares unequal to a
// non-empty database instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Logs in as 0001 with one flag taken away (0: none) and shows the window, so its
// start-up timers run.
void startTimerCase(Fixture &fx, TMAIN &w, const QString &windowClass, int flagRemoved,
                    const QByteArray &ini)
{
    EnsureWindowClass(windowClass);
    // The number is a column of 操作员 (2 for the shop-settings window, 19 for the birthday window).
    // The update has no where clause, so the flag is cleared for every operator, 0001 included.
    if (flagRemoved)
        fx.exec(QString("update 操作员 set \"%1\" = 0").arg(flagRemoved));
    // The fixture's connection is closed before start-up, so the main window opens the database
    // itself and sees the update.
    fx.dm.close();
    // An empty array writes no settings file here, leaving the row with its defaults.
    if (!ini.isEmpty())
        fx.writeIni(ini);
    QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
    w.show();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void connectionFailure_data();
    void connectionFailure();
    void serverConnectionFailure_data();
    void serverConnectionFailure();
    void indexBuildShowsProgress_data();
    void indexBuildShowsProgress();
    void loginOutcomes_data();
    void loginOutcomes();
    void fiveFailuresAcrossOperators();
    void settingsAtStart();
    void missingPictureIsSilent();
    void shopNameWarning_data();
    void shopNameWarning();
    void birthdayReminder_data();
    void birthdayReminder();
    void titleLinesCentred();
    void closeCancelledMakesNoBackup();
    void closeMakesDailyBackup();
    void closeWithoutBackupFolder();
    void secondInstanceEndsSilently();
};

void TestStartup::connectionFailure_data()
{
    // An empty row means the database is deleted. "truncate" and "foreign" are markers handled by
    // the test rather than written. Every other row becomes the whole file.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("text file") << QByteArray("not a database\n");
    QTest::newRow("random bytes") << QByteArray(4096, '\x5a');
    QTest::newRow("truncated") << QByteArray("truncate");
    QTest::newRow("tables missing") << QByteArray("foreign");
}

void TestStartup::connectionFailure()
{
    QFETCH(QByteArray, content);
    // On a server the database is not the local file, so damaging that file proves nothing.
    if (Fixture::onServer())
        QSKIP("a file's damage; serverConnectionFailure covers the server");
    Fixture fx(false);
    const QString db = BaseFolder::databasePath();
    if (content.isEmpty()) {
        QFile::remove(db);
    } else if (content == "truncate") {
        // Drops the last 4096 bytes of a good database, so the file begins like a database but
        // ends short.
        const QByteArray good = readAll(db);
        QFile f(db);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(good.left(good.size() - 4096));
    } else if (content == "foreign") {
        // Removes one table the program uses, so the file is a database but not one this program
        // can work with.
        fx.dm.open(db);
        fx.exec("drop table 团队");
        fx.dm.close();
    } else {
        QFile f(db);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    TMAIN w;
    bool loginShown = false;
    // A login dialog would set the flag instead of running; a connection failure must end start-up
    // before any modal dialog.
    TMAIN::modalRunner() = [&](QDialog *) { loginShown = true; return int(QDialog::Accepted); };
    QCOMPARE(w.startUp(), TMAIN::StartResult::ConnectionFailed);
    QVERIFY(!loginShown);
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages[0].caption, QString("错误"));
    QCOMPARE(fx.dialogs.messages[0].text, QString("无法连接到指定的数据库！请重试！"));
    QCOMPARE(fx.dialogs.messages[0].icon, MsgIcon::Error);
    // Only the "missing" row ends with no file: a failed start-up must not create a database where
    // none was.
    QCOMPARE(QFile::exists(db), !content.isEmpty());
}

void TestStartup::serverConnectionFailure_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<QString>("reason"); // a part of the second line
    QTest::newRow("typo in a keyword") << "hots=/nowhere dbname=x" << "hots";
    QTest::newRow("server down") << "host=/nonexistent/socket user=hyjf dbname=x" << "/nonexistent/socket";
    // These two rows need a running server: one has a wrong password, the other an empty database
    // created for the test without the program's tables. "empty" is a marker replaced by that
    // database's target.
    if (Fixture::onServer()) {
        QTest::newRow("wrong password") << Fixture::passwordConninfo("wrong") << "hyjf_password";
        QTest::newRow("another program's database") << "empty" << "缺少数据表";
    }
}

// A counter whose myini.ini names a server it cannot use says why on a second line, soon,
// and ends before the login.
void TestStartup::serverConnectionFailure()
{
    QFETCH(QString, conninfo);
    QFETCH(QString, reason);
    Fixture fx(false);
    DatabaseLocation empty;
    if (conninfo == "empty") {
        empty = Fixture::createServerDatabase();
        conninfo = empty.target;
    }
    // The guard drops the created database however the test leaves, including a failed QCOMPARE
    // returning early.
    const auto dropEmpty = qScopeGuard([&] {
        if (empty.isServer())
            Fixture::dropServerDatabase(empty);
    });
    qunsetenv("HYJF_DATABASE");
    // The settings file names the server type and the connection string under test.
    fx.writeIni(("[数据库]\n类型=PostgreSQL\n连接=" + conninfo + "\n").toUtf8());
    TMAIN w;
    bool loginShown = false;
    TMAIN::modalRunner() = [&](QDialog *) { loginShown = true; return int(QDialog::Accepted); };
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(w.startUp(), TMAIN::StartResult::ConnectionFailed);
    // Fifteen seconds bounds the failure, so a start-up that hangs on an unreachable server fails
    // the test.
    QVERIFY(timer.elapsed() < 15000);
    QVERIFY(!loginShown);
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages[0].caption, QString("错误"));
    QCOMPARE(fx.dialogs.messages[0].icon, MsgIcon::Error);
    // The message must have exactly two lines: the fixed first line, and a reason containing the
    // row's fragment, e.g. the misspelled keyword "hots".
    const QStringList lines = fx.dialogs.messages[0].text.split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QString("无法连接到指定的数据库！请重试！"));
    QVERIFY2(lines[1].contains(reason), qPrintable(lines[1]));
    // A failed start-up must not leave the shared data module open.
    QVERIFY(!TDM1::instance()->isOpen());
}

void TestStartup::indexBuildShowsProgress_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("shown");
    // ManyRows ledger rows are expected to bring the progress window; 10 rows are not.
    QTest::newRow("a large shop") << int(SchemaUpgrade::ManyRows) << true;
    QTest::newRow("a small shop") << 10 << false;
}

// A large database made before the statistics indexes builds them at its first opening, for
// minutes: a window says so and stays painted meanwhile; a small one gets them unannounced.
void TestStartup::indexBuildShowsProgress()
{
    QFETCH(int, rows);
    QFETCH(bool, shown);
    Fixture fx;
    // The recursive query counts i from 1 to rows and inserts one ledger row per i for card A1,
    // numbered N1, N2 and so on. With rows = 10 that gives N1 to N10.
    fx.exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                    "insert into 流水记录 (编号, 会员卡号, 增减积分, 日期) select 'N' || i, 'A1', 1, '2026-03-14' from n")
                .arg(rows));
    // Dropping all five indexes makes the database look like one made before them, so opening it
    // must rebuild each of the five.
    for (const QString &index : {"流水记录_日期_增减原因", "消费记录_日期_消费金额", "消费记录_会员卡号_日期",
                                 "会员卡信息_起用日期", "会员卡信息_卡类别_积分"})
        fx.exec(QString("drop index \"%1\"").arg(index));
    fx.dm.close();
    // Events are handled while the indexes are built: this timer sees what is on screen then.
    QStringList seen;
    // With a zero interval the timer fires whenever events are processed, so it only sees the
    // window if start-up keeps handling events while it builds.
    QTimer look;
    look.setInterval(0);
    connect(&look, &QTimer::timeout, [&seen] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<OpeningProgressWindow *>(w); p && p->isVisible())
                seen << p->findChild<QLabel *>("messageLabel")->text() + '|' + p->stepText();
    });
    look.start();
    TMAIN w;
    QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
    look.stop();
    QVERIFY(fx.dialogs.messages.isEmpty());
    if (!shown) {
        QCOMPARE(seen, QStringList());
        return;
    }
    QVERIFY(!seen.isEmpty());
    // Every sample is either step 1 to 5 of 5, naming one of three tables, or the finished line.
    // Either form is followed by elapsed minutes and two-digit seconds.
    static const QRegularExpression step("^正在为数据库建立索引，第一次打开需要几分钟，请稍候……\\|"
                                         "(第 [1-5] 步，共 5 步（(流水记录|消费记录|会员卡信息)）|共 5 步，已完成) +已用时 \\d+ 分 \\d\\d 秒$");
    for (const QString &text : seen)
        QVERIFY2(step.match(text).hasMatch(), qPrintable(text));
    // The last sample must show completion, so the window is still up after the fifth step ends.
    QVERIFY2(seen.last().contains("共 5 步，已完成"), qPrintable(seen.last()));
    // Once start-up returns, no progress window remains among the top-level widgets, hidden or
    // not.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<OpeningProgressWindow *>(widget));
}

void TestStartup::loginOutcomes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    // The login button is clicked with no password typed; for 0001 that succeeds and start-up
    // runs.
    QTest::newRow("empty password") << "login" << int(TMAIN::StartResult::Running);
    QTest::newRow("close box") << "reject" << int(TMAIN::StartResult::LoginEnded);
    QTest::newRow("退出") << "quit" << int(TMAIN::StartResult::LoginEnded);
}

void TestStartup::loginOutcomes()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    Fixture fx(false);
    // The current operator is cleared first, so a code of 0001 afterwards can only come from this
    // login.
    SetCurrentOperator({}, {});
    TMAIN w;
    TMAIN::modalRunner() = [&](QDialog *d) {
        // The cast assumes the only modal dialog during this start-up is the login form.
        auto *login = static_cast<Tloginform *>(d);
        if (how == "login")
            login->loginButton()->click();
        else if (how == "quit")
            login->quitButton()->click();
        else
            login->reject();
        // Returns the result the click or reject left on the dialog, as exec would.
        return login->result();
    };
    QCOMPARE(int(w.startUp()), result);
    const bool running = result == int(TMAIN::StartResult::Running);
    QCOMPARE(CurrentOperatorCode(), running ? QString("0001") : QString());
    QCOMPARE(w.operatorPane()->text(), running ? QString("当前用户为:0001") : QString());
    QVERIFY(fx.dialogs.messages.isEmpty());
    // modalRunner is shared by later tests, so it is set back to running dialogs normally.
    TMAIN::modalRunner() = [](QDialog *d) { return d->exec(); };
}

void TestStartup::fiveFailuresAcrossOperators()
{
    Fixture fx;
    // A second operator, 0002, with the password abc.
    fx.exec("insert into 操作员 (操作员, 姓名, 密码) values ('0002', '张丽', 'abc')");
    fx.dm.close();
    TMAIN w;
    // The first five attempts fail, spread over both operators. The sixth is correct for 0002 but
    // is never tried, because failures are counted across operators and the fifth ends start-up.
    const QList<QPair<QString, QString>> attempts{
        {"0001", "x"}, {"0002", "x"}, {"0001", "y"}, {"0002", "abd"}, {"0002", "ab"}, {"0002", "abc"}};
    QCOMPARE(StartAndLogin(w, attempts), TMAIN::StartResult::LoginEnded);
    QCOMPARE(fx.dialogs.texts(), QStringList({"密码错误，请重新输入！", "密码错误，请重新输入！",
                                              "密码错误，请重新输入！", "密码错误，请重新输入！",
                                              "密码错误超过五次，软件将被关闭！"}));
    QCOMPARE(w.loginForm()->failures(), 5);
}

void TestStartup::settingsAtStart()
{
    Fixture fx(false);
    // A valid JPG is saved as the default picture, so the empty 背景图片 setting has something to fall
    // back to.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(BaseFolder::defaultPicture(), "JPG"));
    // The settings are GBK-encoded with CRLF line ends; 提醒=0 turns the reminder off.
    fx.writeIni(Gbk::encode("[程序参数]\r\n店铺名称=青禾岭超市\r\n广告语=会员日全场九五折\r\n背景图片=\r\n提醒=0\r\n"));
    TMAIN w;
    QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
    // The shop name is prefixed to the fixed system title and version.
    QCOMPARE(w.windowTitle(), QString("青禾岭超市会员积分管理系统V4.68"));
    QCOMPARE(w.titleLine1()->text(), QString("青禾岭超市"));
    QCOMPARE(w.titleLine2()->text(), QString("会 员 积 分 管 理 系 统"));
    QCOMPARE(w.sloganPane()->text(), QString("会员日全场九五折"));
    QCOMPARE(w.sloganPane()->stepInterval(), 20);
    QVERIFY(!w.reminderSwitch());
    // An empty picture setting falls back to the default picture beside the program.
    QVERIFY(w.clientArea()->hasPicture());
}

void TestStartup::missingPictureIsSilent()
{
    Fixture fx(false);
    // The named picture does not exist and the default picture holds bytes that are not an image,
    // so both the setting and the fallback fail to load.
    fx.writeIni(Gbk::encode("[程序参数]\r\n背景图片=") + Gbk::encode(fx.file("image/nothing.jpg")) + "\r\n");
    QFile notAPicture(BaseFolder::defaultPicture());
    QVERIFY(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("garbage");
    notAPicture.close();
    TMAIN w;
    QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
    QVERIFY(!w.clientArea()->hasPicture());
    // Reloading the default picture directly also leaves the area empty and shows no message.
    w.reloadBackground(BaseFolder::defaultPicture());
    QVERIFY(!w.clientArea()->hasPicture());
    QVERIFY(fx.dialogs.messages.isEmpty());
    QVERIFY(w.reminderSwitch()); // absent key: yes
}

void TestStartup::shopNameWarning_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("permission");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<bool>("opened");
    // Without an ini the default shop name stands and the warning comes, with or without
    // permission. The settings window opens only with permission 2, and a shop's own name brings
    // neither.
    QTest::newRow("default name, permitted") << QByteArray() << true << true << true;
    QTest::newRow("default name, no permission 2") << QByteArray() << false << true << false;
    QTest::newRow("own name") << Gbk::encode("[程序参数]\r\n店铺名称=小店\r\n") << true << false << false;
}

void TestStartup::shopNameWarning()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, permission);
    QFETCH(bool, warned);
    QFETCH(bool, opened);
    Fixture fx;
    TMAIN w;
    startTimerCase(fx, w, "Tdayinshezhi", permission ? 0 : 2, ini);
    QVERIFY(w.shopNameTimer()->isActive());
    QCOMPARE(w.shopNameTimer()->interval(), 1000);
    // The timer is fired by hand instead of waiting its 1000 ms; firing stops it, so the warning
    // comes once.
    w.shopNameTimerFire();
    QVERIFY(!w.shopNameTimer()->isActive());
    QCOMPARE(fx.dialogs.texts().contains("请设置您的店铺名称！"), warned);
    if (warned) {
        QCOMPARE(fx.dialogs.messages[0].caption, QString("提示"));
        // The warning has the caption 提示 but the error icon.
        QCOMPARE(fx.dialogs.messages[0].icon, MsgIcon::Error);
    }
    QCOMPARE(childTitles(w).contains("店铺名称及小票打印设置"), opened);
    w.hide();
}

void TestStartup::birthdayReminder_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("permission");
    QTest::addColumn<bool>("opened");
    // An absent key counts as on. 0 turns the reminder off, and 7 turns it on just as an absent
    // key does; permission 19 is needed as well.
    QTest::newRow("key absent, permitted") << QByteArray() << true << true;
    QTest::newRow("key absent, no permission 19") << QByteArray() << false << false;
    QTest::newRow("switched off") << Gbk::encode("[程序参数]\r\n提醒=0\r\n") << true << false;
    QTest::newRow("7 counts as on") << Gbk::encode("[程序参数]\r\n提醒=7\r\n") << true << true;
}

void TestStartup::birthdayReminder()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, permission);
    QFETCH(bool, opened);
    Fixture fx;
    TMAIN w;
    startTimerCase(fx, w, "Tshengri", permission ? 0 : 19, ini);
    QVERIFY(w.reminderTimer()->isActive());
    w.reminderTimerFire();
    QCOMPARE(childTitles(w).contains("会员生日提醒"), opened);
    // The reminder window opens as the active child, holding a Tshengri.
    if (opened)
        QVERIFY(qobject_cast<Tshengri *>(w.clientArea()->activeSubWindow()->widget()));
    w.hide();
}

void TestStartup::titleLinesCentred()
{
    Fixture fx(false);
    TMAIN w;
    QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
    w.resize(1280, 800);
    w.show();
    QCoreApplication::processEvents();
    QCOMPARE(w.titleLine1()->size(), QSize(1024, 57));
    QCOMPARE(w.titleLine2()->size(), QSize(1024, 65));
    QCOMPARE(w.titleLine1()->pos(), QPoint((w.width() - 1024) / 2, (w.height() - 4 * 57) / 2));
    QCOMPARE(w.titleLine2()->pos(), QPoint((w.width() - 1024) / 2, (w.height() - 65) / 2));
    // At 1000 wide, x = (1000 − 1024) / 2 = −12: the label is wider than the window and stays
    // centred, overhanging both sides.
    w.resize(1000, 700);
    QCoreApplication::processEvents();
    QCOMPARE(w.titleLine2()->pos(), QPoint((w.width() - 1024) / 2, (w.height() - 65) / 2));
    w.hide();
}

void TestStartup::closeCancelledMakesNoBackup()
{
    Fixture fx(false);
    TMAIN w;
    QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
    w.show();
    // Cancel answers the exit question, so the close is refused and no backup is made.
    fx.dialogs.answers << MsgResult::Cancel;
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(fx.dialogs.messages.last().text, QString("确实要退出本系统吗？"));
    QCOMPARE(fx.dialogs.messages.last().caption, QString("系统提示"));
    QCOMPARE(fx.dialogs.messages.last().buttons, MsgButtons::OkCancel);
    QVERIFY(QDir(BaseFolder::backupFolder()).isEmpty());
    // Ok answers the exit question and Cancel the message after the backup, so the window really
    // closes before the test ends.
    fx.dialogs.answers << MsgResult::Ok << MsgResult::Cancel;
    QVERIFY(w.close());
}

void TestStartup::closeMakesDailyBackup()
{
    if (Fixture::onServer())
        QSKIP("a copy of the file; tst_backup covers a server's dump");
    Fixture fx(false);
    // The backup is named after the fixed day.
    const QString backup = fx.file("backup/2026-03-14.bak");
    // Two runs on the same day each add a member and close, and each close copies the database to
    // the same day's file.
    for (int exit = 0; exit < 2; ++exit) {
        TMAIN w;
        QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
        // Each run adds a different card, "exit 0" and then "exit 1", so the two copies differ.
        Sql::exec("insert into 会员卡信息 (会员卡号) values (?)", {QString("exit %1").arg(exit)});
        w.show();
        fx.dialogs.clear();
        fx.dialogs.answers << MsgResult::Ok << MsgResult::Cancel;
        QVERIFY(w.close());
        QCOMPARE(fx.dialogs.messages.size(), 2);
        QVERIFY(fx.dialogs.messages[1].text.startsWith("退出系统前软件已经自动进行数据备份！"));
        QCOMPARE(fx.dialogs.messages[1].caption, QString("提示"));
        // The backup is a byte-for-byte copy of the database as it stands at close.
        QCOMPARE(readAll(backup), readAll(BaseFolder::databasePath()));
        // The fixture's connection is closed before the next run starts up again.
        fx.dm.close();
    }
    // One file for the day, holding the later exit's state.
    QCOMPARE(QDir(fx.file("backup")).entryList(QDir::Files), QStringList({"2026-03-14.bak"}));
    QVERIFY(fx.dm.open(backup));
    // Both runs' cards are in the backup, so the second close replaced the first copy.
    QCOMPARE(fx.count("会员卡信息"), 2);
}

void TestStartup::closeWithoutBackupFolder()
{
    Fixture fx(false);
    // Without the backup folder the copy at close must fail.
    QDir(fx.file("backup")).removeRecursively();
    TMAIN w;
    QCOMPARE(StartAndLogin(w), TMAIN::StartResult::Running);
    w.show();
    // Only Ok is queued, for the exit question; the failure message that follows needs no answer.
    fx.dialogs.answers << MsgResult::Ok;
    QVERIFY(w.close());
    // The failure message, and below it why: the folder that is missing.
    QCOMPARE(fx.dialogs.texts(),
             QStringList({"确实要退出本系统吗？", QString("备份数据失败，请重试！\n文件夹“%1”不存在。")
                                                    .arg(QDir::toNativeSeparators(fx.file("backup")))}));
    QCOMPARE(fx.dialogs.messages[1].caption, QString("错误"));
    // The failed backup does not create the missing folder.
    QVERIFY(!QFile::exists(fx.file("backup")));
}

void TestStartup::secondInstanceEndsSilently()
{
    // The built program is looked for under HYJF_DIST, and the test is skipped if it is not there.
    const QString program = qEnvironmentVariable("HYJF_DIST") + "/huiyuanjifen";
    if (!QFile::exists(program))
        QSKIP("the program is not built");
    QTemporaryDir runtime;
    // The first instance takes the lock in a private runtime directory. The second process is
    // given the same directory through XDG_RUNTIME_DIR.
    SingleInstance first(MutexName, runtime.path());
    QVERIFY(first.acquire());
    QTemporaryDir copy;
    // The copy sits in an empty directory, so any database created beside it would show.
    QVERIFY(QFile::copy(program, copy.filePath("huiyuanjifen")));
    QFile::setPermissions(copy.filePath("huiyuanjifen"), QFile::ExeOwner | QFile::ReadOwner);
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // The offscreen platform lets the process run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(copy.filePath("huiyuanjifen"));
    // The second instance must end on its own within ten seconds, with exit code 0 and nothing on
    // standard error.
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // No database beside it was touched or created, no window was shown.
    QVERIFY(!QFile::exists(copy.filePath("database")));
    QVERIFY(second.readAllStandardError().isEmpty());
}

HYJF_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
