#pragma once

#include <QString>
#include <QStringList>

// The program's folder: database, settings, pictures, manual and backups all live below it.
// A portable copy keeps it beside the executable; an installed program, whose executable
// lives where users cannot write, keeps it in the user's data folder. Tests and tools
// point it wherever they like.
namespace BaseFolder {
QString path();
void setPath(const QString &folder); // empty restores the executable's folder

QString file(const QString &relative);
inline QString databasePath() { return file(QStringLiteral("database/database.mdb")); }
inline QString iniPath() { return file(QStringLiteral("myini.ini")); }
inline QString backupFolder() { return file(QStringLiteral("backup")); }
inline QString defaultPicture() { return file(QStringLiteral("image/海岸.jpg")); }
inline QString helpPath() { return file(QStringLiteral("help.html")); }

// Where a run of the program finds what it needs to choose its folder.
struct Surroundings
{
    QStringList arguments;
    QString environment; // HYJF_FOLDER
    QString executableFolder;
    bool executableFolderWritable = true;
    QString dataHome; // $XDG_DATA_HOME
};

struct Choice
{
    QString folder;
    // The read-only data a folder other than the executable's own is filled from; empty when
    // the executable's folder is used as it is.
    QString shippedData;
    // The user's data folder is made on the first start; a folder the user named must exist,
    // so a disk that is not mounted is noticed instead of replaced by a new, empty shop.
    bool mayCreate = false;
};

// --folder DIR, then HYJF_FOLDER, then the executable's folder when it is writable and not
// an installed copy, then $XDG_DATA_HOME/huiyuanjifen.
Choice choose(const Surroundings &surroundings);

// share/huiyuanjifen beside an installed copy's lib/huiyuanjifen; empty for a portable copy.
QString installedData(const QString &executableFolder);

// Fills a chosen folder with what it lacks: backup/, the default picture, the manual (the
// shipped one, so an upgraded program shows its own) and, when there is neither a database
// nor a backup, a new database from the shipped template. A folder that holds backups but no
// database has lost its data: it gets no new database, so the start fails visibly and the
// shop restores one. Nothing else of the shop's own is ever written.
bool prepare(const Choice &choice, QString *error);

// At program start: choose and prepare the folder from the command line and the environment,
// and use it. A folder set before (a tool or benchmark) stays. False with a reason when the
// folder cannot be prepared; the database check then tells the user.
bool useForProgram(const QStringList &arguments, QString *error);
} // namespace BaseFolder
