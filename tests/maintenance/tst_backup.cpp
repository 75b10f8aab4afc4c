/*
 * Tests the manual backup, the backup offered at exit, restore and data initialisation, on a
 * fixture whose database is either a file or a server. Each test first queues on the fixture's
 * dialogs what they should return (chosen file names, button answers), then runs the command, then
 * checks the texts shown, the files written, and the cards read back. The cards are read on a
 * connection of the test's own or, for a server archive, through pg_restore. A RecordingShell
 * counts how many times the program was told to end. Answers must be queued before the command
 * runs, because each dialog takes the next queued value when it is shown.
 */
#include "common/basefolder.h"
#include "common/clock.h"
#include "common/safecopy.h"
#include "data/backupstore.h"
#include "data/dm1frm.h"
#include "data/engine.h"
#include "data/schema.h"
#include "data/serverdump.h"
#include "data/sql.h"
#include "maintenance/backup.h"
#include "maintenance/datacommands.h"
#include "maintenance/restore.h"
#include "support/fixture.h"
#include "support/login.h"
#include "support/recordingshell.h"
#include "support/testmain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A missing or unreadable file gives an empty array rather than a failure, so callers can compare
// a file's bytes before and after a command even where the file may be absent.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The helper returns void so that QVERIFY and QCOMPARE can be used in it. A failure marks the test
// failed and returns from this helper only. WriteOnly truncates, so an earlier file of that name
// is replaced whole.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Sorted by name and including hidden entries, so two listings compare equal only if nothing was
// added, removed or renamed. A folder that does not exist lists as empty.
QStringList folder(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The member cards a database holds, read on a connection of its own.
QStringList members(const DatabaseLocation &location)
{
    // The inner scope destroys the query and database handles before removeDatabase. If it could
    // not connect, the single "cannot open:" entry makes the caller's comparison fail and show the
    // reason.
    QStringList cards;
    {
        QString error;
        if (!EngineFor(location.kind).connect(location, "members-check", &error))
            return {"cannot open: " + error};
        QSqlDatabase db = QSqlDatabase::database("members-check", false);
        QSqlQuery q("select 会员卡号 from 会员卡信息 order by 会员卡号", db);
        while (q.next())
            cards << q.value(0).toString();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("members-check");
    return cards;
}

// The member cards a backup holds: a copy of the file, or the server's archive as pg_restore
// reads it back.
QStringList members(const QString &backup)
{
    // On the file engine a backup is a copy of the database file, so it is opened like a database.
    if (!Fixture::onServer())
        return members(DatabaseLocation::file(backup));
    QProcess restore;
    // The options restrict the output to that table's rows and write the script to standard
    // output. Waiting longer than 30 seconds, or a non-zero exit, gives a single "unreadable:"
    // entry.
    restore.start("pg_restore", {"--data-only", "--table=会员卡信息", "--file=-", backup});
    if (!restore.waitForFinished(30000) || restore.exitCode() != 0)
        return {"unreadable: " + QString::fromUtf8(restore.readAllStandardError())};
    const QStringList lines = QString::fromUtf8(restore.readAllStandardOutput()).split('\n');
    QStringList cards;
    // Minus one means "outside a COPY block". Only lines between a COPY header and its "\."
    // terminator are rows, and each row is split on tabs.
    qsizetype column = -1;
    for (const QString &line : lines) {
        if (line.startsWith("COPY ")) {
            // The column index comes from the header's list. For example, with a header holding
            // ("会员卡号", "积分"), section('(', 1) and section(')', 0, 0) leave those two quoted names,
            // so the index is 0. The name is matched in double quotes. A row with fewer fields
            // yields an empty string.
            const QString names = line.section('(', 1).section(')', 0, 0);
            column = names.split(", ").indexOf("\"会员卡号\"");
        } else if (line == "\\.") {
            column = -1;
        } else if (column >= 0) {
            cards << line.split('\t').value(column);
        }
    }
    // Sorted to match the ordered list that the database overload returns.
    cards.sort();
    return cards;
}

// The first line of each message: the program's own text, without the reason below it.
QStringList firstLines(const QStringList &texts)
{
    // Failure messages put a reason after a newline, and that reason depends on the system or
    // engine. Comparing first lines checks only the program's own text.
    QStringList lines;
    for (const QString &t : texts)
        lines << t.section('\n', 0, 0);
    return lines;
}

// The confirmation that restore asks before anything else; refusals and results follow it in the
// dialog log.
const QString restoreQuestion = "数据库恢复将要覆盖原来数据库中所有的数据，继续吗？";

} // namespace

// Each slot is a Qt Test case. A slot ending in _data supplies the rows that QFETCH reads in the
// slot of the same name.
class TestBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void manualBackupNames_data();
    void manualBackupNames();
    void manualBackupCancelled();
    void manualBackupProposals();
    void manualBackupFailures_data();
    void manualBackupFailures();
    void backupInsideTransaction();
    void exitOffersManualBackup_data();
    void exitOffersManualBackup();
    void restoreRefusesOtherFiles_data();
    void restoreRefusesOtherFiles();
    void restoreCancelled();
    void restoreRealBackup();
    void restoreWithoutBackupFolder();
    void restoreFailureKeepsDatabase();
    void refusedWhileOtherCounters_data();
    void refusedWhileOtherCounters();
};

void TestBackup::manualBackupNames_data()
{
    // ".bak" is always appended, even to a name that already ends in .bak or .BAK. For example,
    // "x.bak" is written as "x.bak.bak", and the file literally named "x.bak" must stay untouched.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("existing"); // a file there before, left as it was
    QTest::newRow("no extension") << "店里 备份" << "店里 备份.bak" << "";
    QTest::newRow("ends in .bak") << "x.bak" << "x.bak.bak" << "x.bak";
    QTest::newRow("existing .BAK") << "old.BAK" << "old.BAK.bak" << "old.BAK";
    QTest::newRow("quotes") << "it's \"mine\"" << "it's \"mine\".bak" << "";
}

void TestBackup::manualBackupNames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(QString, existing);
    Fixture fx;
    fx.exec("insert into 会员卡信息 (会员卡号) values ('A1')");
    if (!existing.isEmpty())
        writeAll(fx.file(existing), "keep me");
    // A copy there from earlier is replaced without a question.
    writeAll(fx.file(written), "stale");
    // The save dialog returns this path.
    fx.dialogs.fileNames << fx.file(chosen);
    ManualBackup();
    QCOMPARE(fx.dialogs.texts(), QStringList({"备份数据成功！"}));
    QCOMPARE(fx.dialogs.messages[0].caption, QString("提示！"));
    QCOMPARE(fx.dialogs.messages[0].icon, MsgIcon::Information);
    // The filter is given as description and pattern pairs separated by "|".
    QCOMPARE(fx.dialogs.fileFilters, QStringList({"BAK文件|*.BAK|所有文件|*.*"}));
    // Only a file backup is a byte-for-byte copy of the database. A server backup is an archive,
    // so both engines are checked through BackupStore::check and the cards it holds.
    if (!Fixture::onServer())
        QCOMPARE(readAll(fx.file(written)), readAll(BaseFolder::databasePath()));
    QCOMPARE(BackupStore::check(fx.file(written)), QString());
    QCOMPARE(members(fx.file(written)), QStringList({"A1"}));
    if (!existing.isEmpty())
        QCOMPARE(readAll(fx.file(existing)), QByteArray("keep me"));
}

void TestBackup::manualBackupCancelled()
{
    Fixture fx;
    const QStringList before = folder(fx.base());
    // No file name is queued, so the dialog returns nothing.
    ManualBackup();                  // cancelled
    fx.dialogs.fileNames << QString(); // confirmed without a name
    ManualBackup();
    // The dialog was shown both times. With no message and an unchanged folder, neither call wrote
    // anything.
    QCOMPARE(fx.dialogs.initialNames.size(), 2);
    QVERIFY(fx.dialogs.messages.isEmpty());
    QCOMPARE(folder(fx.base()), before);
}

void TestBackup::manualBackupProposals()
{
    Fixture fx;
    // The proposal is fixed here, before the clock moves a day on. After that, each dialog
    // proposes the path chosen last time, even when that save failed.
    PresetManualBackupName();
    // Set at start: a run that goes past midnight still proposes the day it started.
    Clock::setFixed(Fixture::fixedNow().addDays(1));
    fx.dialogs.fileNames << fx.file("first");
    ManualBackup();
    fx.dialogs.fileNames << fx.file("no/such/folder/second");
    ManualBackup();
    // No name is queued, so this third dialog is cancelled. It still proposes the second, failing
    // path, and it adds no message: two texts for three dialogs.
    ManualBackup();
    QCOMPARE(fx.dialogs.initialNames,
             QStringList({"2026-03-14", fx.file("first"), fx.file("no/such/folder/second")}));
    QCOMPARE(fx.dialogs.fileCaptions, QStringList({"数据备份", "数据备份", "数据备份"}));
    QCOMPARE(firstLines(fx.dialogs.texts()), QStringList({"备份数据成功！", "备份数据失败，请重试！!"}));
}

void TestBackup::manualBackupFailures_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::newRow("missing folder") << "missing/x";
    // 300 repetitions of one character, longer than a file name may be.
    QTest::newRow("name too long") << QString(300, QChar(0x540d));
    // "dir" becomes "dir.bak", which this test has made a folder.
    QTest::newRow("a folder has the name") << "dir";
    // A path whose parent is the regular file written below.
    QTest::newRow("inside a file") << "image/picture.jpg/x";
}

void TestBackup::manualBackupFailures()
{
    QFETCH(QString, chosen);
    Fixture fx;
    QDir(fx.base()).mkdir("dir.bak");
    writeAll(fx.file("image/picture.jpg"), "a picture");
    // Snapshots taken before the backup prove afterwards that a failed backup neither left a
    // partial file nor touched the database.
    const QByteArray database = readAll(BaseFolder::databasePath());
    const QStringList before = folder(fx.base());
    const QStringList databaseFolder = folder(fx.file("database"));
    fx.dialogs.fileNames << fx.file(chosen);
    ManualBackup();
    QCOMPARE(firstLines(fx.dialogs.texts()), QStringList({"备份数据失败，请重试！!"}));
    // The reason follows on a line of its own, naming the file.
    QVERIFY2(fx.dialogs.lastText().section('\n', 1).contains(QDir::toNativeSeparators(fx.file(chosen))),
             qPrintable(fx.dialogs.lastText()));
    QCOMPARE(fx.dialogs.messages[0].caption, QString("错误！"));
    QCOMPARE(fx.dialogs.messages[0].icon, MsgIcon::Error);
    // Nothing left behind, nothing lost.
    QCOMPARE(folder(fx.base()), before);
    QVERIFY(folder(fx.file("dir.bak")).isEmpty());
    QCOMPARE(folder(fx.file("image")), QStringList({"picture.jpg"}));
    QCOMPARE(folder(fx.file("database")), databaseFolder);
    QCOMPARE(readAll(BaseFolder::databasePath()), database);
    // The fixture's single operator can still be read, so the database is still usable after the
    // failure.
    QCOMPARE(fx.count("操作员"), 1);
}

void TestBackup::backupInsideTransaction()
{
    Fixture fx;
    {
        // While the guard lives, the insert below is uncommitted.
        TransactionGuard open;
        fx.exec("insert into 会员卡信息 (会员卡号) values ('half')");
        fx.dialogs.fileNames << fx.file("during");
        ManualBackup();
        if (Fixture::onServer()) {
            // The server's dump reads committed data only: the half-done save is not in it.
            QCOMPARE(fx.dialogs.texts(), QStringList({"备份数据成功！"}));
            QCOMPARE(members(fx.file("during.bak")), QStringList());
        } else {
            // A file copy now could hold half of the save's pages.
            QCOMPARE(firstLines(fx.dialogs.texts()), QStringList({"备份数据失败，请重试！!"}));
            // A refused file backup leaves no file at all, not even an empty one.
            QVERIFY(!QFile::exists(fx.file("during.bak")));
        }
    }
    fx.dialogs.fileNames << fx.file("after");
    ManualBackup();
    QCOMPARE(fx.dialogs.lastText(), QString("备份数据成功！"));
    // The guard ended without a commit, so the row it inserted is gone and the later backup holds
    // no cards.
    QCOMPARE(members(fx.file("after.bak")), QStringList());
}

void TestBackup::exitOffersManualBackup_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::newRow("with permission 3") << true;
    QTest::newRow("without permission 3") << false;
}

void TestBackup::exitOffersManualBackup()
{
    QFETCH(bool, allowed);
    Fixture fx;
    fx.exec("insert into 会员卡信息 (会员卡号) values ('A1')");
    if (!allowed)
        fx.exec("update 操作员 set \"3\" = 0");
    fx.dm.close();
    TMAIN main;
    QCOMPARE(StartAndLogin(main), TMAIN::StartResult::Running);
    main.show();
    PresetManualBackupName();
    // The two answers accept the exit question and the backup offer. The name is taken only if the
    // save dialog is shown.
    fx.dialogs.answers << MsgResult::Ok << MsgResult::Ok;
    fx.dialogs.fileNames << fx.file("copy");
    QVERIFY(main.close());
    // The backup in the backup folder is written whether or not the operator holds the permission.
    QVERIFY(QFile::exists(fx.file("backup/2026-03-14.bak")));
    QCOMPARE(members(fx.file("backup/2026-03-14.bak")), QStringList({"A1"}));
    QCOMPARE(QFile::exists(fx.file("copy.bak")), allowed);
    // A proposed name is recorded only when the save dialog was shown, so without the permission
    // the offer leads to no dialog.
    QCOMPARE(fx.dialogs.initialNames, allowed ? QStringList({"2026-03-14"}) : QStringList());
    if (allowed) {
        QCOMPARE(fx.dialogs.lastText(), QString("备份数据成功！"));
        QCOMPARE(members(fx.file("copy.bak")), QStringList({"A1"}));
    } else {
        QCOMPARE(fx.dialogs.messages.size(), 2); // the exit question and the offer
    }
}

void TestBackup::restoreRefusesOtherFiles_data()
{
    // Each row builds a different invalid file at the chosen path. "missing" builds nothing.
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("truncated backup") << "truncated";
    QTest::newRow("another program's backup") << "foreign";
    QTest::newRow("the other engine's backup") << "other engine";
    QTest::newRow("missing file") << "missing";
}

void TestBackup::restoreRefusesOtherFiles()
{
    QFETCH(QString, kind);
    Fixture fx;
    RecordingShell shell;
    fx.exec("insert into 会员卡信息 (会员卡号) values ('A1')");
    const QString chosen = fx.file("chosen.BAK");
    if (kind == "text") {
        writeAll(chosen, "会员卡号,积分\nA1,100\n");
    } else if (kind == "truncated") {
        // A real backup cut to half its length.
        QCOMPARE(BackupStore::write(chosen), QString());
        QFile f(chosen);
        QVERIFY(f.resize(f.size() / 2));
    } else if (kind == "foreign" && !Fixture::onServer()) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(chosen);
            QVERIFY(db.open());
            QSqlQuery(db).exec("create table 会员卡信息 (会员卡号 text)");
            db.close();
        }
        QSqlDatabase::removeDatabase("foreign");
    } else if (kind == "foreign") {
        // A whole archive of a database that holds one table of the same name.
        const DatabaseLocation other = Fixture::createServerDatabase();
        {
            QString error;
            QVERIFY2(EngineFor(other.kind).connect(other, "foreign", &error), qPrintable(error));
            QSqlQuery q(QSqlDatabase::database("foreign", false));
            QVERIFY(q.exec("create table 会员卡信息 (会员卡号 text)"));
            QVERIFY(q.exec("insert into 会员卡信息 values ('X9')"));
            q.finish();
            QSqlDatabase::database("foreign", false).close();
        }
        QSqlDatabase::removeDatabase("foreign");
        QCOMPARE(ServerDump::write(other, chosen), QString());
        Fixture::dropServerDatabase(other);
    } else if (kind == "other engine" && Fixture::onServer()) {
        // A whole database file of this program: its data moves with huiyuanjifen-migrate.
        QString error;
        // A database file the server engine must refuse to restore.
        QVERIFY2(Schema::createDatabase(chosen, &error), qPrintable(error));
    } else if (kind == "other engine") {
        // Twelve fixed header bytes followed by 2000 filler bytes.
        writeAll(chosen, QByteArray("PGDMP\x01\x0e\x00\x04\x08\x01\x01", 12) + QByteArray(2000, 'x'));
    }
    const QByteArray database = readAll(BaseFolder::databasePath());
    fx.dialogs.fileNames << chosen;
    RestoreDatabase();
    // The question is answered by default, then the refusal follows. No further message appears.
    QCOMPARE(firstLines(fx.dialogs.texts()), QStringList({restoreQuestion, "所选文件不是有效的数据库备份！"}));
    QVERIFY2(!fx.dialogs.lastText().section('\n', 1).isEmpty(), "the reason follows");
    QCOMPARE(fx.dialogs.messages[0].caption, QString("数据恢复"));
    QCOMPARE(fx.dialogs.messages[0].buttons, MsgButtons::OkCancel);
    QCOMPARE(fx.dialogs.messages[1].icon, MsgIcon::Error);
    QCOMPARE(fx.dialogs.fileFilters, QStringList({"BAK文件|*.BAK|所有文件|*.*"}));
    QCOMPARE(readAll(BaseFolder::databasePath()), database);
    QCOMPARE(members(fx.location()), QStringList({"A1"}));
    // The refusal comes before restore copies the data in use, so no pre-restore copy exists.
    QVERIFY(folder(fx.file("backup")).isEmpty());
    QCOMPARE(shell.terminated, 0);
    // The program goes on with its data.
    fx.exec("insert into 会员卡信息 (会员卡号) values ('A2')");
    QCOMPARE(fx.count("会员卡信息"), 2);
}

void TestBackup::restoreCancelled()
{
    Fixture fx;
    RecordingShell shell;
    // Cancelling the question ends restore before the open dialog: no filter was recorded.
    fx.dialogs.answers << MsgResult::Cancel;
    fx.dialogs.fileNames << fx.file("backup/x.bak");
    RestoreDatabase();
    QVERIFY(fx.dialogs.fileFilters.isEmpty());
    fx.dialogs.clear();
    // With no answer queued the question passes, as the one recorded filter shows. With no name
    // queued the open dialog returns nothing.
    RestoreDatabase(); // the open dialog cancelled
    QCOMPARE(fx.dialogs.texts(), QStringList({restoreQuestion}));
    QCOMPARE(fx.dialogs.fileFilters.size(), 1);
    QCOMPARE(fx.dialogs.fileCaptions, QStringList({"数据恢复"}));
    QCOMPARE(shell.terminated, 0);
    QVERIFY(TDM1::instance()->isOpen());
}

void TestBackup::restoreRealBackup()
{
    Fixture fx;
    // The fixture's own operator comes first. These two follow in the order added, which the check
    // after the restart relies on.
    fx.exec("insert into 会员卡信息 (会员卡号) values ('A1')");
    // Operators listed in the order they were added, not by their codes.
    fx.exec("insert into 操作员 (操作员, 姓名) values ('0009', '后来')");
    fx.exec("insert into 操作员 (操作员, 姓名) values ('0005', '最后')");
    fx.exec("insert into 商品档案 (商品编号, 商品名称) values ('P1', '一')");
    fx.exec("insert into 商品档案 (商品编号, 商品名称) values ('P2', '二')");
    // A product deleted last: its number stays given, in the backup too.
    fx.exec("insert into 商品档案 (商品编号, 商品名称) values ('P3', '三')");
    // P1 to P3 take numbers 1 to 3. P4, added after the backup, takes 4. After the restore, P5
    // takes 4 again, because the backup still counts P3 as given.
    fx.exec("delete from 商品档案 where 商品编号 = 'P3'");
    fx.dialogs.fileNames << fx.file("saved");
    ManualBackup();
    QCOMPARE(fx.dialogs.lastText(), QString("备份数据成功！"));
    // Changes made after the backup, which the restore must undo. The pre-restore copy must still
    // hold them.
    fx.exec("insert into 会员卡信息 (会员卡号) values ('B2')");
    fx.exec("delete from 操作员 where 操作员 = '0009'");
    fx.exec("insert into 商品档案 (商品编号, 商品名称) values ('P4', '四')");
    fx.dm.close();
    // Snapshot of the database in use, which the pre-restore copy must match byte for byte on the
    // file engine.
    const QByteArray before = readAll(BaseFolder::databasePath());

    TMAIN main;
    QCOMPARE(StartAndLogin(main), TMAIN::StartResult::Running);
    main.show();
    fx.dialogs.clear();
    fx.dialogs.fileNames << fx.file("saved.bak");
    // Run from the menu, so the main window's own handling of a finished restore is exercised.
    QVERIFY(main.issueMenuCommand("数据恢复"));
    QCOMPARE(fx.dialogs.texts(), QStringList({restoreQuestion, "恢复数据成功！请重新启动软件！"}));
    QCOMPARE(fx.dialogs.messages[1].caption, QString("提示"));
    QCOMPARE(fx.dialogs.messages[1].icon, MsgIcon::Information);
    // Ended at once: no exit question, no daily backup; the copy taken before stays.
    QVERIFY(!main.isVisible());
    // The copy's name carries the fixture clock's day and time.
    const QString kept = fx.file("backup/恢复前备份_2026-03-14_103015.bak");
    QCOMPARE(folder(fx.file("backup")), QStringList({"恢复前备份_2026-03-14_103015.bak"}));
    QCOMPARE(members(kept), QStringList({"A1", "B2"}));
    if (!Fixture::onServer()) {
        QCOMPARE(readAll(kept), before);
        QCOMPARE(readAll(BaseFolder::databasePath()), readAll(fx.file("saved.bak")));
        QCOMPARE(folder(fx.file("database")), QStringList({"database.mdb"}));
        // An empty result means the check found nothing wrong with the restored file.
        QVERIFY(CheckDatabaseFile(BaseFolder::databasePath()).isEmpty());
    }
    QCOMPARE(members(fx.location()), QStringList({"A1"}));

    // The next start finds the backup's rows in their order, and a new product takes a
    // number after the backup's.
    QString error;
    QVERIFY2(fx.dm.open(fx.location(), &error), qPrintable(error));
    QStringList operators;
    // rowKey orders rows by how they were stored, not by code. 0009 appears because it was deleted
    // only after the backup.
    QSqlQuery q = Sql::exec("select 操作员 from 操作员 order by " + CurrentEngine().rowKey("操作员"));
    while (q.next())
        operators << q.value(0).toString();
    QCOMPARE(operators, QStringList({"0001", "0009", "0005"}));
    fx.exec("insert into 商品档案 (商品编号, 商品名称) values ('P5', '五')");
    QCOMPARE(fx.scalar("select 编号 from 商品档案 where 商品编号 = 'P5'").toInt(), 4);
}

void TestBackup::restoreWithoutBackupFolder()
{
    Fixture fx;
    RecordingShell shell;
    fx.exec("insert into 会员卡信息 (会员卡号) values ('A1')");
    QCOMPARE(BackupStore::write(fx.file("good.bak")), QString());
    fx.exec("insert into 会员卡信息 (会员卡号) values ('B2')");
    const QByteArray database = readAll(BaseFolder::databasePath());
    // A folder nobody made (or somebody deleted) is made for the copy of the data in use.
    QDir(fx.file("backup")).removeRecursively();
    fx.dialogs.fileNames << fx.file("good.bak");
    RestoreDatabase();
    QCOMPARE(fx.dialogs.texts(), QStringList({restoreQuestion, "恢复数据成功！请重新启动软件！"}));
    // A successful restore ends the program through the shell exactly once.
    QCOMPARE(shell.terminated, 1);
    QCOMPARE(folder(fx.file("backup")), QStringList({"恢复前备份_2026-03-14_103015.bak"}));
    if (!Fixture::onServer())
        QCOMPARE(readAll(fx.file("backup/恢复前备份_2026-03-14_103015.bak")), database);
    QCOMPARE(members(fx.file("backup/恢复前备份_2026-03-14_103015.bak")), QStringList({"A1", "B2"}));
    QCOMPARE(members(fx.location()), QStringList({"A1"}));
}

void TestBackup::restoreFailureKeepsDatabase()
{
    Fixture fx;
    RecordingShell shell;
    fx.exec("insert into 会员卡信息 (会员卡号) values ('A1')");
    QCOMPARE(BackupStore::write(fx.file("good.bak")), QString());
    fx.exec("insert into 会员卡信息 (会员卡号) values ('B2')");
    // A file where the backup folder should be: no copy of the data in use can be kept, so
    // nothing is replaced, and the operator reads why.
    QDir(fx.file("backup")).removeRecursively();
    // A plain file of that name stops the folder from being made.
    writeAll(fx.file("backup"), "not a folder");
    const QByteArray database = readAll(BaseFolder::databasePath());
    fx.dialogs.fileNames << fx.file("good.bak");
    RestoreDatabase();
    QCOMPARE(fx.dialogs.texts(),
             QStringList({restoreQuestion,
                          QString("恢复数据失败，请重试！!\n无法建立文件夹“%1”，恢复前的数据无法保存。")
                              .arg(fx.file("backup"))}));
    QCOMPARE(fx.dialogs.messages[1].caption, QString("错误"));
    QCOMPARE(fx.dialogs.messages[1].icon, MsgIcon::Error);
    QCOMPARE(shell.terminated, 0);
    // The database in use is byte-identical, so nothing was replaced before the folder failed.
    QCOMPARE(readAll(BaseFolder::databasePath()), database);
    // The connection is back.
    QVERIFY(fx.dm.isOpen());
    QCOMPARE(fx.count("会员卡信息"), 2);
}

void TestBackup::refusedWhileOtherCounters_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("restore") << "数据恢复";
    QTest::newRow("initialisation") << "数据初始化";
}

void TestBackup::refusedWhileOtherCounters()
{
    QFETCH(QString, command);
    if (!Fixture::onServer())
        QSKIP("a database file has no other counters");
    Fixture fx;
    RecordingShell shell;
    fx.exec("insert into 会员卡信息 (会员卡号) values ('A1')");
    QCOMPARE(BackupStore::write(fx.file("good.bak")), QString());
    fx.exec("insert into 会员卡信息 (会员卡号) values ('B2')");
    // Another till on the same database, named as the program names its connections.
    const QString till = "huiyuanjifen@till2/4711";
    QString error;
    // application_name is appended to the connection target, so the server reports this session
    // under that name.
    QVERIFY2(EngineFor(EngineKind::PostgreSQL)
                 .connect(DatabaseLocation::server(fx.location().target + " application_name=" + till), "till2",
                          &error),
             qPrintable(error));
    // Clearing the dialogs on each run makes message counts and last texts refer to that run only.
    const auto run = [&] {
        fx.dialogs.clear();
        fx.dialogs.fileNames << fx.file("good.bak");
        if (command == "数据恢复")
            RestoreDatabase();
        else
            InitialiseData();
    };
    run();
    // The question, then the refusal.
    QCOMPARE(fx.dialogs.messages.size(), 2);
    QCOMPARE(fx.dialogs.lastText().section('\n', 0, 0),
             QString("其他收银台正在使用数据库，不能进行%1！请先退出这些收银台上的程序，再重试。").arg(command));
    QVERIFY(fx.dialogs.lastText().contains(till));
    QCOMPARE(members(fx.location()), QStringList({"A1", "B2"}));
    // Refused before any copy of the data in use was taken.
    QVERIFY(folder(fx.file("backup")).isEmpty());
    QCOMPARE(shell.terminated, 0);

    // Once the other till has gone, the same command goes through.
    QSqlDatabase::database("till2", false).close();
    QSqlDatabase::removeDatabase("till2");
    // The server ends the closed session a moment after the client has let it go.
    QTRY_VERIFY_WITH_TIMEOUT(BackupStore::otherCounters().isEmpty(), 10000);
    // The same queued file serves both commands. Initialisation does not read it.
    run();
    QCOMPARE(fx.dialogs.lastText(),
             QString(command == "数据恢复" ? "恢复数据成功！请重新启动软件！" : "初始化成功！"));
    // A restore brings back the backup's single card. Initialisation leaves no cards.
    if (command == "数据恢复")
        QCOMPARE(members(fx.location()), QStringList({"A1"}));
    else
        QCOMPARE(members(fx.location()), QStringList());
}

HYJF_TEST_MAIN(TestBackup)
#include "tst_backup.moc"
