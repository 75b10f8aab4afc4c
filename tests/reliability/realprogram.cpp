/*
 * Runs the built program the way a user would, under test control. The constructor makes a
 * temporary root holding empty home, XDG and tmp folders. start() copies the ready-to-run folder
 * next to them, and launch() brings up a private Xvfb and starts the program on it, with every
 * per-user location pointed into the root. After that, xdotool subprocesses on the same display
 * find windows and send keys and clicks. runAs() has to come before start() or launch(), because
 * launch() reads the wrapper command that runAs() sets. The destructor stops the program before
 * the X server.
 */
#include "realprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

// Each name becomes a subfolder of the root; outside() builds paths from these names, and launch()
// points one environment variable at each folder.
const QStringList OutsideNames { "home", "runtime", "config", "cache", "data", "state", "tmp" };

QString distFolder()
{
    return qEnvironmentVariable("HYJF_DIST");
}

// Copies recursively and merges into what is already there: a file that already exists at the
// target is kept, while subfolders are descended into. The first failed copy stops the walk and
// leaves a partial copy behind.
bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (!entry.isDir() && QFile::exists(target))
            continue; // the test's own file
        if (entry.isDir() ? !copyFolder(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

// XDG_RUNTIME_DIR is set to the runtime folder, which is restricted to owner-only access because
// Qt warns about a runtime directory with wider permissions.
RealProgram::RealProgram()
{
    for (const QString &name : OutsideNames)
        QDir(m_root.path()).mkpath(name);
    QFile::setPermissions(outside("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Members are destroyed after this body, m_root last, so the QTemporaryDir removes the folders
// only once both processes are gone.
RealProgram::~RealProgram()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
    // Asked to end, the X server removes its socket and lock file from /tmp.
    if (m_xserver.state() != QProcess::NotRunning) {
        // terminate() gives the X server a chance to clean up; kill() is used only if it is still
        // running after 5 s.
        m_xserver.terminate();
        if (!m_xserver.waitForFinished(5000)) {
            m_xserver.kill();
            m_xserver.waitForFinished(5000);
        }
    }
}

// Looks up each tool on PATH and checks for the executable in the HYJF_DIST folder; the missing
// items are joined with ", ", so an empty result means everything is present.
QString RealProgram::missingTools()
{
    QStringList missing;
    for (const char *tool : { "Xvfb", "xdotool" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    if (!QFile::exists(distFolder() + "/huiyuanjifen"))
        missing << "the built program (HYJF_DIST)";
    return missing.join(", ");
}

QString RealProgram::folder() const
{
    // The program folder is not one of OutsideNames, so runAs() leaves its owner unchanged.
    return QDir(m_root.path()).filePath("program");
}

QString RealProgram::outside(const QString &name) const
{
    return QDir(m_root.path()).filePath(name);
}

QStringList RealProgram::outsideFolders() const
{
    QStringList folders;
    for (const QString &name : OutsideNames)
        folders << outside(name);
    return folders;
}

// Of the entries here, only the two files are checked for existence first, because QFile::copy
// refuses to overwrite; a file the test placed there beforehand therefore wins. The copied
// executable is then started with no arguments.
bool RealProgram::start(QString *why)
{
    // The program's folder as the build makes it, without the other tools.
    QDir().mkpath(folder());
    for (const char *entry : { "database", "backup", "image" }) {
        if (!copyFolder(distFolder() + "/" + entry, folder() + "/" + entry)) {
            *why = QString("cannot copy ") + entry;
            return false;
        }
    }
    for (const char *file : { "huiyuanjifen", "help.html" }) {
        if (!QFile::exists(folder() + "/" + file)
            && !QFile::copy(distFolder() + "/" + file, folder() + "/" + file)) {
            *why = QString("cannot copy ") + file;
            return false;
        }
    }
    return launch(folder() + "/huiyuanjifen", {}, why);
}

bool RealProgram::runAs(const QString &user, QString *why)
{
    // getpwnam gives the account's uid and gid, and both are used for chown and for setpriv.
    const passwd *account = ::getpwnam(user.toLocal8Bit().constData());
    if (!account) {
        *why = "no user " + user;
        return false;
    }
    QStringList folders = outsideFolders();
    folders << m_root.path();
    // chown here is not recursive: it changes only these folders themselves and the root, not
    // anything already inside them.
    for (const QString &folder : folders) {
        if (::chown(QFile::encodeName(folder).constData(), account->pw_uid, account->pw_gid) != 0) {
            *why = "cannot give " + folder + " to " + user;
            return false;
        }
    }
    // The owner keeps full access to the root, and group and others get only search permission, so
    // they can pass through it.
    QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                             | QFile::ExeGroup | QFile::ExeOther);
    // setpriv sets real and effective uid and gid and drops supplementary groups before running
    // what follows "--"; launch() puts this in front of the program path, e.g. setpriv
    // --reuid=1001 --regid=1001 --clear-groups -- …/program/huiyuanjifen.
    m_wrapper = QStringList { "setpriv", "--reuid=" + QString::number(account->pw_uid),
                              "--regid=" + QString::number(account->pw_gid), "--clear-groups",
                              "--" };
    return true;
}

bool RealProgram::launch(const QString &program, const QStringList &arguments, QString *why)
{
    // The X server picks a free display itself and writes its number, once it accepts
    // connections, to the descriptor given (here its standard output).
    m_xserver.start("Xvfb",
                    { "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" });
    if (!m_xserver.waitForStarted(5000)) {
        *why = "Xvfb does not start";
        return false;
    }
    // Reading stops once a newline arrives, once the server exits, or once 20 s pass with no
    // output; output "99\n" gives the display ":99".
    QByteArray number;
    while (!number.contains('\n') && m_xserver.state() == QProcess::Running
           && m_xserver.waitForReadyRead(20000))
        number += m_xserver.readAllStandardOutput();
    if (number.trimmed().isEmpty()) {
        *why = "Xvfb gives no display: " + QString::fromLocal8Bit(m_xserver.readAllStandardError());
        return false;
    }
    m_display = ":" + QString::fromLatin1(number.trimmed());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These are removed so that nothing from the tester's own session reaches the program; the
    // platform is then forced to xcb on the private display.
    for (const char *variable : { "QT_QPA_PLATFORM", "XAUTHORITY", "WAYLAND_DISPLAY" })
        env.remove(variable);
    env.insert("DISPLAY", m_display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", outside("home"));
    env.insert("XDG_RUNTIME_DIR", outside("runtime"));
    env.insert("XDG_CONFIG_HOME", outside("config"));
    env.insert("XDG_CACHE_HOME", outside("cache"));
    env.insert("XDG_DATA_HOME", outside("data"));
    env.insert("XDG_STATE_HOME", outside("state"));
    env.insert("TMPDIR", outside("tmp"));
    m_program.setProcessEnvironment(env);
    m_program.setWorkingDirectory(outside("home"));
    if (m_wrapper.isEmpty())
        m_program.start(program, arguments);
    else
        m_program.start(m_wrapper.first(), m_wrapper.mid(1) + QStringList { program } + arguments);
    if (!m_program.waitForStarted(5000)) {
        *why = m_program.errorString();
        return false;
    }
    return true;
}

// Each call starts a new xdotool process aimed at the program's display. On timeout the process is
// killed and false is returned without reading its output; otherwise success means a normal exit
// with code 0.
bool RealProgram::xdotool(const QStringList &arguments, QByteArray *output, int timeoutMs)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    tool.setProcessEnvironment(env);
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    if (output)
        *output = tool.readAllStandardOutput();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QString RealProgram::waitForWindow(const QString &pattern, int timeoutMs)
{
    // waited counts only the 100 ms sleeps, not the time each xdotool run takes, so the real wait
    // can be longer than timeoutMs. The loop also ends as soon as the program is no longer
    // running.
    for (int waited = 0; waited < timeoutMs && m_program.state() == QProcess::Running;
         waited += 100) {
        QByteArray found;
        // The X server is this program's alone, so its windows are all the program's.
        if (xdotool({ "search", "--onlyvisible", "--name", pattern }, &found)
            && !found.trimmed().isEmpty())
            return QString::fromLatin1(found.trimmed().split('\n').constLast());
        QThread::msleep(100);
    }
    return {};
}

bool RealProgram::keys(const QString &window, const QStringList &keys)
{
    // windowfocus --sync waits until the window has focus before any key is sent; the keys are
    // xdotool key names, sent 50 ms apart.
    return xdotool(QStringList { "windowfocus", "--sync", window, "key", "--delay", "50" } + keys);
}

bool RealProgram::click(const QString &window, int x, int y)
{
    // The coordinates are relative to the window, and button 1 is the left button.
    return xdotool({ "windowfocus", "--sync", window, "mousemove", "--window", window,
                     QString::number(x), QString::number(y), "click", "1" });
}

// Gives diagnostics for a failed step, e.g. "program ended (status 1, code 0), X server running on
// :99; " followed by the id and title of each window. The pattern "." matches every window that
// has a non-empty name.
QString RealProgram::state()
{
    QString text
        = QString("program %1").arg(m_program.state() == QProcess::Running ? "running" : "ended");
    if (m_program.state() == QProcess::NotRunning)
        text += QString(" (status %1, code %2)")
                    .arg(int(m_program.exitStatus()))
                    .arg(m_program.exitCode());
    text += QString(", X server %1 on %2; ")
                .arg(m_xserver.state() == QProcess::Running ? "running" : "ended", m_display);
    QByteArray windows;
    xdotool({ "search", "--name", "." }, &windows);
    for (const QByteArray &id : windows.trimmed().split('\n')) {
        QByteArray name;
        xdotool({ "getwindowname", QString::fromLatin1(id) }, &name);
        text += QString::fromLatin1(id) + " " + QString::fromUtf8(name.trimmed()) + "; ";
    }
    // Reading consumes QProcess's buffer, so a later call shows only newer error output, capped at
    // its last 2000 bytes.
    return text + QString::fromLocal8Bit(m_program.readAllStandardError().right(2000));
}

bool RealProgram::waitForExit(int timeoutMs)
{
    // Returns false both on timeout and when the program was never running.
    return m_program.waitForFinished(timeoutMs);
}
