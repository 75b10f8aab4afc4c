/*
 * Builds the Debian package from this build with CPack once, then examines it from outside with
 * the distribution's tools. It checks the control fields and dependencies against the libraries
 * the shipped programs link and the run-time package list, the exact file list with owners and
 * modes, lintian and the validators, and a first start of the unpacked read-only tree. run
 * executes a tool with merged output and a time limit. owner asks dpkg which installed package
 * holds a file. Every test reads m_deb, which initTestCase either fills or skips the whole case.
 */
#include "realprogram.h"

#include "common/apptexts.h"
#include "common/clock.h"
#include "common/singleinstance.h"
#include "data/dm1frm.h"
#include "support/testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <unistd.h>

// The Debian package as a user gets it: built with CPack from this build, checked by the
// tools a distribution checks packages with, unpacked where nobody may write, and started
// by an ordinary user who has never run the program.
namespace {

// code stays -1 when the tool timed out or did not exit normally, so callers comparing with 0
// treat both as failure.
struct Run
{
    int code = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess p;
    // Merged channels put stderr into output as well. The launcher check depends on this, since
    // any validator message fails it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    Run r;
    // On timeout (two minutes by default), the process is killed and waited for, and output
    // becomes a message naming the program.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.output = program + " did not finish";
        return r;
    }
    r.output = QString::fromUtf8(p.readAll());
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Lists every entry, hidden ones and the folders themselves included, relative to folder, e.g.
// both "database" and "database/database.mdb". The list is sorted so that two listings compare
// directly.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// "a (>= 1), b | c" → {"a", "b | c"}: the entries without their versions.
QStringList dependsEntries(const QString &field)
{
    QStringList entries;
    for (QString entry : field.split(',', Qt::SkipEmptyParts)) {
        // Drops each parenthesised version with the spaces before it. Alternatives stay together
        // as one entry, "b | c".
        entry.remove(QRegularExpression("\\s*\\([^)]*\\)"));
        entries << entry.simplified();
    }
    return entries;
}

// The lines of packaging/runtime-packages, as the package must name them.
QStringList runtimePackages()
{
    QFile f(qEnvironmentVariable("HYJF_SOURCE") + "/packaging/runtime-packages");
    QStringList lines;
    // When the list cannot be opened, no run-time packages are demanded.
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (QString line : QString::fromUtf8(f.readAll()).split('\n')) {
        // Text after a # is a comment. Spaces are collapsed, and blank lines are skipped.
        line = line.section('#', 0, 0).simplified();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// The installed package owning a file; dpkg knows /lib files of a merged /usr by their old name.
QString owner(const QString &path)
{
    // Tries the path as given, then with a leading /usr/lib/ turned into /lib/. A path not under
    // /usr/lib yields the same candidate twice.
    for (QString candidate :
         { path, QString(path).replace(QRegularExpression("^/usr/lib/"), "/lib/") }) {
        const Run r = run("dpkg-query", { "--search", candidate });
        if (r.code == 0)
            return r.output.section(':', 0, 0).section(',', 0, 0).trimmed();
    }
    return {};
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void controlData();
    void fileList();
    void checkersFindNoFault();
    void firstStartAsAnOrdinaryUser();

private:
    QString field(const QString &name);

    // Lives for the whole test case, so the built .deb stays available to every test.
    QTemporaryDir m_work;
    QString m_deb;
};

void TestPackage::initTestCase()
{
    QStringList missing;
    // Any missing tool or an unset HYJF_CPACK skips the whole test case from here.
    for (const char *tool : { "dpkg-deb", "dpkg-shlibdeps", "lintian", "desktop-file-validate",
                              "appstreamcli", "objdump" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    if (qEnvironmentVariable("HYJF_CPACK").isEmpty())
        missing << "cpack (HYJF_CPACK)";
    if (!missing.isEmpty())
        QSKIP(qPrintable("needs " + missing.join(", ")));

    const QString out = m_work.filePath("deb");
    const Run cpack
        = run(qEnvironmentVariable("HYJF_CPACK"),
              { "--config", qEnvironmentVariable("HYJF_BUILD") + "/CPackConfig.cmake", "-B", out });
    QVERIFY2(cpack.code == 0, qPrintable(cpack.output));
    const QStringList debs = QDir(out).entryList({ "*.deb" }, QDir::Files);
    // Exactly one package is expected from the build.
    QCOMPARE(debs.size(), 1);
    m_deb = QDir(out).filePath(debs.first());
}

QString TestPackage::field(const QString &name)
{
    // dpkg-deb prints the value of the named control field. A missing field gives an empty string.
    return run("dpkg-deb", { "--field", m_deb, name }).output.trimmed();
}

// Name, version (the about box's), architecture, and dependencies: every library the programs
// link by a package that holds it, and every run-time package of the list. The package has no
// maintainer scripts, so installing, upgrading or removing it runs nothing of ours, and a
// user's data folder is out of its reach.
void TestPackage::controlData()
{
    QCOMPARE(field("Package"), QString("huiyuanjifen"));
    // The version is the part of AppTexts::Version after the full-width colon "：".
    QCOMPARE(field("Version"), AppTexts::Version.section(QString("："), 1));
    QCOMPARE(field("Architecture"), run("dpkg", { "--print-architecture" }).output.trimmed());
    QVERIFY(field("Maintainer").contains('@'));
    QVERIFY(field("Description").contains("会员积分管理系统"));

    const QStringList depends = dependsEntries(field("Depends"));
    for (const QString &line : runtimePackages())
        QVERIFY2(depends.contains(line), qPrintable(line + " missing from " + depends.join(", ")));

    QTemporaryDir unpacked;
    QCOMPARE(run("dpkg-deb", { "--extract", m_deb, unpacked.path() }).code, 0);
    const QDir programs(unpacked.filePath("usr/lib/huiyuanjifen"));
    QSet<QString> needed;
    // objdump -p lists each linked library on a NEEDED line, whose second word is the library's
    // soname.
    for (const QString &program : programs.entryList(QDir::Files)) {
        const Run dump = run("objdump", { "-p", programs.filePath(program) });
        for (const QString &line : dump.output.split('\n'))
            if (line.trimmed().startsWith("NEEDED"))
                needed << line.simplified().section(' ', 1);
    }
    QVERIFY(needed.contains("libQt6Widgets.so.6"));
    // An ordinary user's PATH has no sbin.
    QString ldconfig = QStandardPaths::findExecutable("ldconfig");
    // An ordinary user's PATH may lack sbin, so the usual sbin folders are searched as well.
    if (ldconfig.isEmpty())
        ldconfig = QStandardPaths::findExecutable("ldconfig", { "/usr/sbin", "/sbin" });
    const QString cache = run(ldconfig, { "-p" }).output;
    for (const QString &library : needed) {
        // Matches a library cache line such as "libQt6Widgets.so.6 (...) => /path" and captures
        // the path.
        const QRegularExpression entry("^\\s*" + QRegularExpression::escape(library)
                                           + " \\(.*\\) => (\\S+)$",
                                       QRegularExpression::MultilineOption);
        const QString path = entry.match(cache).captured(1);
        QVERIFY2(!path.isEmpty(), qPrintable(library + " not in the library cache"));
        // The canonical path resolves symlinks, so dpkg is asked about the real file it installed.
        const QString package = owner(QFileInfo(path).canonicalFilePath()).section(':', 0, 0);
        QVERIFY2(depends.contains(package),
                 qPrintable(library + " of " + package + " missing from " + depends.join(", ")));
    }

    QTemporaryDir controlDir;
    // The control archive must hold exactly control and md5sums. No maintainer script can then run
    // at install, upgrade or removal.
    QCOMPARE(
        run("sh",
            { "-c",
              QString("dpkg-deb --control '%1' '%2' && ls '%2'").arg(m_deb, controlDir.path()) })
            .output.split('\n', Qt::SkipEmptyParts),
        QStringList({ "control", "md5sums" }));
}

// Everything below /usr, in its place; nothing a user could mistake for his data.
void TestPackage::fileList()
{
    const QString id = "cn.qingheling.huiyuanjifen";
    const QStringList programs { "huiyuanjifen", "huiyuanjifen-mkdb", "huiyuanjifen-seed",
                                 "huiyuanjifen-shots", "huiyuanjifen-migrate" };
    QStringList expected { "usr/share/applications/" + id + ".desktop",
                           "usr/share/metainfo/" + id + ".metainfo.xml",
                           "usr/share/huiyuanjifen/database/database.mdb",
                           "usr/share/huiyuanjifen/image/海岸.jpg",
                           "usr/share/huiyuanjifen/help.html",
                           "usr/share/doc/huiyuanjifen/copyright",
                           "usr/share/doc/huiyuanjifen/changelog.gz" };
    for (const QString &size : { "48", "128", "256" })
        expected << QString("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size, id);
    for (const QString &program : programs)
        expected << "usr/lib/huiyuanjifen/" + program
                 << "usr/bin/" + program + " -> ../lib/huiyuanjifen/" + program
                 << "usr/share/man/man1/" + program + ".1.gz";
    expected.sort();

    QStringList files;
    const Run contents = run("dpkg-deb", { "--contents", m_deb });
    QVERIFY2(contents.code == 0, qPrintable(contents.output));
    for (const QString &line : contents.output.split('\n', Qt::SkipEmptyParts)) {
        // drwxr-xr-x root/root 0 2026-12-12 17:56 ./usr/bin/
        const QString name = line.section(' ', 5, -1, QString::SectionSkipEmpty).mid(2);
        // Every entry must belong to root/root.
        QVERIFY2(line.section(' ', 1, 1, QString::SectionSkipEmpty) == "root/root",
                 qPrintable(line));
        // Folders are checked for their mode below but left out of the list.
        if (!name.endsWith('/'))
            files << name;
        const QString mode = line.left(10);
        // Programs and folders must be 755 and other files 644. Symlinks, whose mode starts with
        // l, are not checked.
        if (name.startsWith("usr/lib/huiyuanjifen/") || name.endsWith('/'))
            QVERIFY2(mode == "-rwxr-xr-x" || mode == "drwxr-xr-x", qPrintable(line));
        else if (!mode.startsWith('l'))
            QVERIFY2(mode == "-rw-r--r--", qPrintable(line));
    }
    files.sort();
    QCOMPARE(files, expected);
}

// lintian finds no error; the launcher and the AppStream metadata pass their validators.
void TestPackage::checkersFindNoFault()
{
    // --fail-on error returns non-zero on error tags. The regular expression below also rejects
    // any line that starts with "E: ".
    const Run lintian = run("lintian", { "--fail-on", "error", m_deb });
    QVERIFY2(lintian.code == 0, qPrintable(lintian.output));
    QVERIFY2(
        !lintian.output.contains(QRegularExpression("^E: ", QRegularExpression::MultilineOption)),
        qPrintable(lintian.output));

    QTemporaryDir unpacked;
    QCOMPARE(run("dpkg-deb", { "--extract", m_deb, unpacked.path() }).code, 0);
    const QString id = "cn.qingheling.huiyuanjifen";
    const QString desktop = unpacked.filePath("usr/share/applications/" + id + ".desktop");
    const Run entry = run("desktop-file-validate", { desktop });
    // The validator must stay silent. A warning fails the test too, since output includes stderr.
    QVERIFY2(entry.code == 0 && entry.output.trimmed().isEmpty(), qPrintable(entry.output));
    QFile launcher(desktop);
    QVERIFY(launcher.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(launcher.readAll());
    for (const QString &line : QStringList { "Name=会员积分管理系统", "Exec=huiyuanjifen",
                                             "Icon=" + id, "Categories=Office;Finance;" })
        QVERIFY2(text.split('\n').contains(line), qPrintable(line));

    const Run metainfo = run("appstreamcli",
                             { "validate", "--no-net", "--pedantic",
                               unpacked.filePath("usr/share/metainfo/" + id + ".metainfo.xml") });
    QVERIFY2(metainfo.code == 0, qPrintable(metainfo.output));
}

// The package unpacked where nobody may write, started by an ordinary user with an empty home:
// the program makes his data folder with a new database, "0001" logs in, the close writes the
// day's backup there, and nothing else is written anywhere but the runtime lock. While it runs,
// every library, plugin, font and translation it has loaded comes from a package it depends
// on, directly or through those.
void TestPackage::firstStartAsAnOrdinaryUser()
{
    const QString missing = RealProgram::missingTools();
    if (!missing.isEmpty())
        QSKIP(qPrintable("needs " + missing));
    // As root, the program is started as nobody, which RealProgram::runAs does with setpriv.
    const bool root = ::getuid() == 0;
    if (root && QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP("needs setpriv");

    QTemporaryDir system;
    const QString tree = system.filePath("root");
    QCOMPARE(run("dpkg-deb", { "--extract", m_deb, tree }).code, 0);
    // Writable again at the end, so an ordinary user running the test can remove it.
    struct ReadOnly
    {
        QString tree;
        // Restores write permission when the test leaves, so QTemporaryDir can remove the tree.
        ~ReadOnly() { run("chmod", { "-R", "u+w", tree }); }
    } readOnly { tree };
    QCOMPARE(run("chmod", { "-R", "a-w", tree }).code, 0);
    // Others may only pass through the system folder, not list it or write to it.
    QFile::setPermissions(system.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                              | QFile::ExeOther);
    // Snapshot of the unpacked tree. The program must change nothing in it.
    const QStringList shipped = filesUnder(tree);

    RealProgram program;
    QString why;
    if (root)
        QVERIFY2(program.runAs("nobody", &why), qPrintable(why));
    QVERIFY2(program.launch(tree + "/usr/bin/huiyuanjifen", {}, &why), qPrintable(why));
    const QString login = program.waitForWindow("^进入系统$");
    QVERIFY2(!login.isEmpty(), qPrintable("no login window: " + program.state()));
    // Tab moves on from the preset 0001, and Return logs in with the empty password.
    QVERIFY(program.keys(login, { "Tab", "Return" })); // 0001 has no password
    const QString warning = program.waitForWindow("^提示$");
    QVERIFY2(!warning.isEmpty(), qPrintable("no shop name warning: " + program.state()));
    QVERIFY(program.keys(warning, { "Return" }));
    const QString main = program.waitForWindow("会员积分管理系统V4\\.68$");
    QVERIFY2(!main.isEmpty(), qPrintable("no main window: " + program.state()));

    // Qt's plugins, fonts and translations are loaded by name, so no linker sees them.
    QStringList loaded;
    // Read while the main window is up. From the sixth column on, a maps line gives the mapped
    // file's path.
    QFile maps(QString("/proc/%1/maps").arg(program.process().processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    for (const QString &line : QString::fromUtf8(maps.readAll()).split('\n')) {
        const QString path = line.section(' ', 5, -1, QString::SectionSkipEmpty);
        if ((path.contains("/qt6/plugins/") || path.startsWith("/usr/share/"))
            && !loaded.contains(path))
            loaded << path;
    }
    // Exactly one SQL driver plugin must be mapped.
    QVERIFY2(loaded.filter("/sqldrivers/").size() == 1, qPrintable(loaded.join('\n')));
    QVERIFY2(!loaded.filter("/usr/share/fonts/").isEmpty(), qPrintable(loaded.join('\n')));

    // A click at (25, 10) opens the menu. Up then Return wraps round to its last item.
    QVERIFY(program.click(main, 25, 10)); // 系统设置 › 退出系统
    QVERIFY(program.keys(main, { "Up", "Return" }));
    const QString confirm = program.waitForWindow("^系统提示$");
    QVERIFY2(!confirm.isEmpty(), qPrintable("no exit question: " + program.state()));
    QVERIFY(program.keys(confirm, { "Return" }));
    const QString again = program.waitForWindow("^提示$");
    QVERIFY2(!again.isEmpty(), qPrintable("no backup message: " + program.state()));
    QVERIFY(program.keys(again, { "Escape" }));
    QVERIFY(program.waitForExit());
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.process().exitCode() == 0,
             program.process().readAllStandardError().right(4000).constData());

    const QString data = program.outside("data") + "/huiyuanjifen";
    // The lists are joined so that a failure prints the whole listing at once.
    QCOMPARE(filesUnder(data).join(", "),
             QStringList({ "backup", "backup/" + Clock::todayText() + ".bak", "database",
                           "database/database.mdb", "help.html", "image", "image/海岸.jpg",
                           "myini.ini" })
                 .join(", "));
    QVERIFY2(CheckDatabaseFile(data + "/database/database.mdb").isEmpty(),
             qPrintable(CheckDatabaseFile(data + "/database/database.mdb")));
    // The database must belong to the home folder's owner, i.e. nobody, not root.
    if (root)
        QCOMPARE(QFileInfo(data + "/database/database.mdb").ownerId(),
                 QFileInfo(program.outside("home")).ownerId());
    QStringList outside;
    for (const QString &folder : program.outsideFolders())
        for (const QString &file : filesUnder(folder))
            outside << QDir(program.outside("")).relativeFilePath(folder + "/" + file);
    // Once the data folder is taken out, only the runtime lock may remain.
    outside.removeIf([](const QString &f) { return f.startsWith("data/huiyuanjifen"); });

    QCOMPARE(outside, QStringList({ "runtime/" + MutexName + ".lock" }));
    QCOMPARE(filesUnder(tree), shipped);

    // What it loaded, against what the package depends on, what those bring along, and the
    // packages every Debian system has.
    QStringList closureArguments { "depends",       "--recurse",      "--no-recommends",
                                   "--no-suggests", "--no-conflicts", "--no-breaks",
                                   "--no-replaces", "--no-enhances" };
    // Packages marked Essential "yes" join the roots of the closure, since every Debian system has
    // them.
    for (const QString &line :
         run("dpkg-query", { "-W", "-f", "${Package} ${Essential}\\n" }).output.split('\n'))
        if (line.endsWith(" yes"))
            closureArguments << line.section(' ', 0, 0);
    // Each alternative of a dependency becomes a root of its own.
    for (const QString &entry : dependsEntries(field("Depends")))
        closureArguments << entry.split(" | ");
    QSet<QString> closure;
    // apt-cache prints each package name unindented, with its dependencies indented under it. Only
    // the names are kept, without an architecture suffix.
    for (const QString &line : run("apt-cache", closureArguments).output.split('\n'))
        if (!line.startsWith(' ') && !line.isEmpty())
            closure << line.trimmed().section(':', 0, 0);
    QStringList outsideDepends;
    // Files that no installed package owns give an empty name and are not counted.
    for (const QString &file : loaded) {
        const QString package = owner(file).section(':', 0, 0);
        if (!package.isEmpty() && !closure.contains(package))
            outsideDepends << file + " (" + package + ")";
    }
    QVERIFY2(outsideDepends.isEmpty(), qPrintable(outsideDepends.join('\n')));
}

HYJF_TEST_MAIN(TestPackage)
#include "tst_package.moc"
