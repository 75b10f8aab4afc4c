/*
 * Chooses the program's data folder and fills it with what it lacks. useForProgram gathers the
 * arguments, the environment, the executable's folder and its writability, and the user's data
 * folder. choose turns these into a folder, a source of shipped data and a permission to create.
 * prepare copies missing or outdated shipped files into that folder. The chosen folder is kept in
 * a file-level variable that path and file read, and setPath can replace it directly.
 */
#include "basefolder.h"

#include "safecopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {
// Empty means path() answers with the executable's folder.
QString overridden;

const QString DatabaseFile = QStringLiteral("database/database.mdb");
const QString PictureFile = QStringLiteral("image/海岸.jpg");
const QString HelpFile = QStringLiteral("help.html");

// Argument 0 is skipped and the last --folder given wins. A bare --folder with nothing after it is
// ignored. "--folder=/srv/shop" becomes "/srv/shop", because the prefix is 9 characters long.
QString folderArgument(const QStringList &arguments)
{
    QString folder;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--folder") && i + 1 < arguments.size())
            folder = arguments.at(++i);
        else if (a.startsWith(QLatin1String("--folder=")))
            folder = a.mid(9);
    }
    return folder;
}

// An unreadable or missing file reads as empty, so a help file absent on both sides compares
// equal.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool copyShipped(const QString &shipped, const QString &folder, const QString &relative,
                 QString *error)
{
    const QString source = QDir(shipped).filePath(relative);
    const QString target = QDir(folder).filePath(relative);
    // Returning true lets prepare go on when the shipped data lacks this file.
    if (!QFileInfo(source).isFile())
        return true; // nothing shipped to copy; the program copes without it
    // This reason is reported when mkpath fails, since CopyFileReplacing is not reached then.
    QString why = QStringLiteral("cannot make its folder");
    if (!QDir().mkpath(QFileInfo(target).path()) || !CopyFileReplacing(source, target, &why)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(target, why);
        return false;
    }
    return true;
}

} // namespace

namespace BaseFolder {

QString path()
{
    return overridden.isEmpty() ? QCoreApplication::applicationDirPath() : overridden;
}

void setPath(const QString &folder)
{
    // Stored absolute, so a relative folder keeps meaning the same place after a change of working
    // directory.
    overridden = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString file(const QString &relative)
{
    return QDir(path()).filePath(relative);
}

QString installedData(const QString &executableFolder)
{
    // An executable in PREFIX/lib/huiyuanjifen gives PREFIX/share/huiyuanjifen. It counts only
    // when it holds the database template.
    const QString data
        = QDir::cleanPath(executableFolder + QStringLiteral("/../../share/huiyuanjifen"));
    return QFileInfo(QDir(data).filePath(DatabaseFile)).isFile() ? data : QString();
}

Choice choose(const Surroundings &s)
{
    const QString installed = installedData(s.executableFolder);
    const QString shipped = installed.isEmpty() ? s.executableFolder : installed;
    QString named = folderArgument(s.arguments);
    if (named.isEmpty())
        named = s.environment;
    // A named folder wins but must already exist, since mayCreate is false.
    if (!named.isEmpty())
        return { QDir(named).absolutePath(), shipped, false };
    // A writable portable copy uses its own folder as it is, with nothing to copy from.
    if (installed.isEmpty() && s.executableFolderWritable)
        return { s.executableFolder, {}, false };
    return { QDir(s.dataHome).filePath(QStringLiteral("huiyuanjifen")), shipped, true };
}

bool prepare(const Choice &choice, QString *error)
{
    if (choice.shippedData.isEmpty()
        || QFileInfo(choice.folder).canonicalFilePath()
            == QFileInfo(choice.shippedData).canonicalFilePath())
        return true;
    const QDir folder(choice.folder);
    // A missing folder is made only when mayCreate allows; the error text says which case failed.
    if (!folder.exists() && !(choice.mayCreate && QDir().mkpath(choice.folder))) {
        if (error)
            *error = choice.mayCreate ? QStringLiteral("cannot make %1").arg(choice.folder)
                                      : QStringLiteral("%1 does not exist").arg(choice.folder);
        return false;
    }
    const QString backup = folder.filePath(QStringLiteral("backup"));
    // True only when backup/ already has entries; this decides below whether a new database may be
    // copied in.
    const bool hadBackups = !QDir(backup).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (!QDir().mkpath(backup)) {
        if (error)
            *error = QStringLiteral("cannot make %1").arg(backup);
        return false;
    }
    if (!QFile::exists(folder.filePath(PictureFile))
        && !copyShipped(choice.shippedData, choice.folder, PictureFile, error))
        return false;
    // The help file is replaced whenever its contents differ from the shipped one, not only when
    // missing.
    if (contents(folder.filePath(HelpFile)) != contents(QDir(choice.shippedData).filePath(HelpFile))
        && !copyShipped(choice.shippedData, choice.folder, HelpFile, error))
        return false;
    // Last, so a folder with a database is a whole one even if a first start was cut short.
    if (!QFile::exists(folder.filePath(DatabaseFile)) && !hadBackups)
        return copyShipped(choice.shippedData, choice.folder, DatabaseFile, error);
    return true;
}

bool useForProgram(const QStringList &arguments, QString *error)
{
    // A path set before, by setPath, is kept and nothing is prepared.
    if (!overridden.isEmpty())
        return true;
    Surroundings s;
    s.arguments = arguments;
    s.environment = qEnvironmentVariable("HYJF_FOLDER");
    s.executableFolder = QCoreApplication::applicationDirPath();
    // access() also answers for a read-only file system, where permission bits say nothing.
    s.executableFolderWritable = ::access(QFile::encodeName(s.executableFolder), W_OK) == 0;
    s.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const Choice choice = choose(s);
    // The folder is used even when prepare then fails; the database check reports that case to the
    // user.
    setPath(choice.folder);
    return prepare(choice, error);
}

} // namespace BaseFolder
