#include "common/basefolder.h"
#include "support/testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// A machine in a temporary folder: a portable copy, an installed copy (usr/lib and
// usr/share), the user's data home, and a disk of the shop's.
struct Machine
{
    QTemporaryDir root;
    QString at(const QString &relative) const { return QDir(root.path()).filePath(relative); }
    QString portable() const { return at("portable"); }
    QString installedProgram() const { return at("usr/lib/huiyuanjifen"); }
    QString installedData() const { return at("usr/share/huiyuanjifen"); }
    QString dataHome() const { return at("home/.local/share"); }

    Machine()
    {
        for (const QString &data : { portable(), installedData() }) {
            writeFile(data + "/database/database.mdb", "template " + data.toUtf8());
            writeFile(data + "/image/海岸.jpg", "picture");
            writeFile(data + "/help.html", "manual");
        }
        QDir().mkpath(installedProgram());
    }
};

} // namespace

class TestBaseFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choose_data();
    void choose();
    void useForProgramReadsTheEnvironment();
    void firstStartFillsANewFolder();
    void laterStartsKeepTheShopsFiles();
    void namedFolderIsNeverCreated();
    void lostDatabaseIsNotReplaced();
};

void TestBaseFolder::choose_data()
{
    QTest::addColumn<QString>("layout"); // where the executable is
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("folder"); // relative to the machine's root
    QTest::addColumn<QString>("shipped");
    QTest::addColumn<bool>("mayCreate");

    const QString data = "home/.local/share/huiyuanjifen";
    QTest::newRow("portable copy") << "portable" << true << QStringList() << ""
                                   << "portable"
                                   << "" << false;
    QTest::newRow("portable copy on a read-only disk")
        << "portable" << false << QStringList() << "" << data << "portable" << true;
    QTest::newRow("installed") << "usr/lib/huiyuanjifen" << false << QStringList() << "" << data
                               << "usr/share/huiyuanjifen" << true;
    // root may write to /usr/lib, but an installed program still keeps its data at home
    QTest::newRow("installed, writable") << "usr/lib/huiyuanjifen" << true << QStringList() << ""
                                         << data << "usr/share/huiyuanjifen" << true;
    QTest::newRow("--folder DIR") << "usr/lib/huiyuanjifen" << false
                                  << QStringList { "--folder", "ROOT/disk" } << ""
                                  << "disk"
                                  << "usr/share/huiyuanjifen" << false;
    QTest::newRow("--folder=DIR") << "portable" << true << QStringList { "--folder=ROOT/disk" }
                                  << ""
                                  << "disk"
                                  << "portable" << false;
    QTest::newRow("HYJF_FOLDER") << "usr/lib/huiyuanjifen" << false << QStringList() << "ROOT/disk"
                                 << "disk"
                                 << "usr/share/huiyuanjifen" << false;
    QTest::newRow("--folder before HYJF_FOLDER")
        << "portable" << true << QStringList { "--folder", "ROOT/disk" } << "ROOT/other"
        << "disk"
        << "portable" << false;
    QTest::newRow("last --folder counts")
        << "portable" << true << QStringList { "--folder", "ROOT/other", "--folder=ROOT/disk" }
        << ""
        << "disk"
        << "portable" << false;
    QTest::newRow("--folder without a folder")
        << "portable" << true << QStringList { "--folder" } << ""
        << "portable"
        << "" << false;
    QTest::newRow("other arguments")
        << "portable" << true << QStringList { "-style", "fusion" } << ""
        << "portable"
        << "" << false;
}

void TestBaseFolder::choose()
{
    QFETCH(QString, layout);
    QFETCH(bool, writable);
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, folder);
    QFETCH(QString, shipped);
    QFETCH(bool, mayCreate);
    Machine m;
    BaseFolder::Surroundings s;
    s.arguments = QStringList { "huiyuanjifen" };
    for (const QString &a : arguments)
        s.arguments << QString(a).replace("ROOT", m.root.path());
    s.environment = environment.replace("ROOT", m.root.path());
    s.executableFolder = m.at(layout);
    s.executableFolderWritable = writable;
    s.dataHome = m.dataHome();

    const BaseFolder::Choice choice = BaseFolder::choose(s);
    QCOMPARE(choice.folder, m.at(folder));
    QCOMPARE(choice.shippedData, shipped.isEmpty() ? QString() : m.at(shipped));
    QCOMPARE(choice.mayCreate, mayCreate);
}

// The real program's start: the environment and the command line reach the choice, and a
// folder given relative to the working directory is made absolute.
void TestBaseFolder::useForProgramReadsTheEnvironment()
{
    Machine m;
    QVERIFY(QDir().mkpath(m.at("disk")));
    QVERIFY(QDir().mkpath(m.at("other")));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m.root.path());
    qputenv("HYJF_FOLDER", m.at("other").toUtf8());
    QString error;
    BaseFolder::setPath({});
    const bool fromEnvironment = BaseFolder::useForProgram({ "huiyuanjifen" }, &error);
    const QString environmentFolder = BaseFolder::path();
    BaseFolder::setPath({});
    const bool fromArgument
        = BaseFolder::useForProgram({ "huiyuanjifen", "--folder", "disk" }, &error);
    const QString argumentFolder = BaseFolder::path();
    // A folder set before the start (a tool, the benchmark) stays.
    const bool kept = BaseFolder::useForProgram({ "huiyuanjifen", "--folder", "other" }, &error);
    const QString keptFolder = BaseFolder::path();
    BaseFolder::setPath({});
    qunsetenv("HYJF_FOLDER");
    QDir::setCurrent(previous);

    QVERIFY2(fromEnvironment && fromArgument && kept, qPrintable(error));
    QCOMPARE(environmentFolder, m.at("other"));
    QCOMPARE(argumentFolder, m.at("disk"));
    QCOMPARE(keptFolder, m.at("disk"));
    // The tests' executable folder is a portable one: no template was found, nothing copied.
    QCOMPARE(filesUnder(m.at("disk")), QStringList({ "backup" }));
}

void TestBaseFolder::firstStartFillsANewFolder()
{
    Machine m;
    const BaseFolder::Choice choice { m.dataHome() + "/huiyuanjifen", m.installedData(), true };
    // Installed data is read-only.
    QVERIFY(QFile::setPermissions(m.installedData() + "/database/database.mdb",
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QString error;
    QVERIFY2(BaseFolder::prepare(choice, &error), qPrintable(error));
    QCOMPARE(filesUnder(choice.folder),
             QStringList({ "backup", "database", "database/database.mdb", "help.html", "image",
                           "image/海岸.jpg" }));
    QCOMPARE(readAll(choice.folder + "/database/database.mdb"),
             readAll(m.installedData() + "/database/database.mdb"));
    QCOMPARE(readAll(choice.folder + "/image/海岸.jpg"), QByteArray("picture"));
    QCOMPARE(readAll(choice.folder + "/help.html"), QByteArray("manual"));
    // The new database is the user's to write, whatever the shipped file's permissions.
    QVERIFY(QFileInfo(choice.folder + "/database/database.mdb").permissions() & QFile::WriteOwner);
}

// A start after the shop has worked (and after an upgrade that brought a new manual and
// template) writes nothing of the shop's: database, settings, chosen picture and backups stay;
// only the manual becomes the shipped one. A missing backup folder or picture comes back.
void TestBaseFolder::laterStartsKeepTheShopsFiles()
{
    Machine m;
    const BaseFolder::Choice choice { m.dataHome() + "/huiyuanjifen", m.installedData(), true };
    QVERIFY(BaseFolder::prepare(choice, nullptr));
    const QString folder = choice.folder;
    QVERIFY(writeFile(folder + "/database/database.mdb", "the shop's data"));
    QVERIFY(writeFile(folder + "/myini.ini", "[程序参数]"));
    QVERIFY(writeFile(folder + "/image/海岸.jpg", "the shop's own picture"));
    QVERIFY(writeFile(folder + "/backup/2026-03-14.bak", "a backup"));
    QVERIFY(writeFile(m.installedData() + "/database/database.mdb", "a newer template"));
    QVERIFY(writeFile(m.installedData() + "/help.html", "a newer manual"));

    QString error;
    QVERIFY2(BaseFolder::prepare(choice, &error), qPrintable(error));
    QCOMPARE(readAll(folder + "/database/database.mdb"), QByteArray("the shop's data"));
    QCOMPARE(readAll(folder + "/myini.ini"), QByteArray("[程序参数]"));
    QCOMPARE(readAll(folder + "/image/海岸.jpg"), QByteArray("the shop's own picture"));
    QCOMPARE(readAll(folder + "/backup/2026-03-14.bak"), QByteArray("a backup"));
    QCOMPARE(readAll(folder + "/help.html"), QByteArray("a newer manual"));

    QVERIFY(QFile::remove(folder + "/image/海岸.jpg"));
    QVERIFY(QFile::remove(folder + "/backup/2026-03-14.bak"));
    QVERIFY(QDir(folder).rmdir("backup"));
    QVERIFY(BaseFolder::prepare(choice, nullptr));
    QVERIFY(QFileInfo(folder + "/backup").isDir());
    QCOMPARE(readAll(folder + "/image/海岸.jpg"), QByteArray("picture"));
    QCOMPARE(readAll(folder + "/database/database.mdb"), QByteArray("the shop's data"));
}

// A folder the user named is filled when it exists, never made: a shop disk that is not
// mounted must not turn into a new, empty shop on the system disk.
void TestBaseFolder::namedFolderIsNeverCreated()
{
    Machine m;
    const BaseFolder::Choice missing { m.at("disk/huiyuanjifen"), m.installedData(), false };
    QString error;
    QVERIFY(!BaseFolder::prepare(missing, &error));
    QVERIFY(error.contains(missing.folder));
    QVERIFY(!QFileInfo::exists(m.at("disk")));

    QVERIFY(QDir().mkpath(missing.folder));
    QVERIFY2(BaseFolder::prepare(missing, &error), qPrintable(error));
    QVERIFY(QFileInfo(missing.folder + "/database/database.mdb").isFile());
}

// Backups without a database mean the data was lost or moved away: no new, empty database
// hides that; the start then fails with the connection message and the shop restores one.
void TestBaseFolder::lostDatabaseIsNotReplaced()
{
    Machine m;
    const BaseFolder::Choice choice { m.dataHome() + "/huiyuanjifen", m.installedData(), true };
    QVERIFY(writeFile(choice.folder + "/backup/2026-03-14.bak", "a backup"));
    QVERIFY(BaseFolder::prepare(choice, nullptr));
    QVERIFY(!QFileInfo::exists(choice.folder + "/database/database.mdb"));
    QCOMPARE(readAll(choice.folder + "/backup/2026-03-14.bak"), QByteArray("a backup"));
}

HYJF_TEST_MAIN(TestBaseFolder)
#include "tst_basefolder.moc"
