/*
 * Carries out the maintenance commands' backups on whichever engine holds the data now. Each
 * public call starts from inUse(): the open connection's location, or the program's own file when
 * nothing is open. A server database is handed to ServerDump, and its check and restore get the
 * live tables' column lists from tableColumns(), read while the connection is still open. A file
 * is copied whole, under a write lock when the program has it open. restore() closes the program's
 * connection before replacing the data and reopens it only when the replacement failed, so on
 * success the connection stays closed.
 */
#include "backupstore.h"

#include "dm1frm.h"
#include "engine.h"
#include "schema.h"
#include "serverdump.h"
#include "sql.h"

#include "common/basefolder.h"
#include "common/safecopy.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace {

// The database in use; the program's own file when none is open.
DatabaseLocation inUse()
{
    if (TDM1 *dm = TDM1::instance(); dm && dm->isOpen())
        return dm->location();
    return DatabaseLocation::file(BaseFolder::databasePath());
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The columns of the program's tables in the database in use.
ServerDump::TableColumns tableColumns()
{
    ServerDump::TableColumns columns;
    // The connection is only looked up, not opened; when it is closed, the query below fails and
    // the failure comes back as a DbError.
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    const QStringList present = CurrentEngine().tablesPresent(db);
    for (const QString &table : Schema::tableNames() + Schema::addedTableNames()) {
        if (!present.contains(table))
            continue;
        QSqlQuery q(db);
        // "where 1 = 0" returns no rows but still fills the record with the table's column names,
        // so reading the columns costs no data.
        if (!q.exec(QStringLiteral("select * from \"%1\" where 1 = 0").arg(table)))
            throw DbError::from(q.lastError());
        QStringList names;
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        columns.insert(table, names);
    }
    return columns;
}

bool looksLikeServerArchive(const QString &file)
{
    QFile f(file);
    // pg_dump's custom-format archives begin with these five bytes; a file shorter than five bytes
    // or unreadable reads as false.
    return f.open(QIODevice::ReadOnly) && f.read(5) == QByteArrayLiteral("PGDMP");
}

} // namespace

namespace BackupStore {

QString write(const QString &target)
{
    const DatabaseLocation location = inUse();
    if (location.isServer())
        return ServerDump::write(location, target);
    // The write lock keeps every other connection from changing the file during the copy, and
    // it cannot be taken inside a transaction of our own, whose pages may be half in the file.
    std::optional<TransactionGuard> writeLock;
    // With no open connection there is no lock to take, and the file is copied as it stands.
    if (TDM1 *dm = TDM1::instance(); dm && dm->isOpen()) {
        try {
            writeLock.emplace();
        } catch (const DbError &e) {
            return QStringLiteral("数据库正在保存数据，无法复制：%1").arg(e.text());
        }
    }
    QString error;
    if (!CopyFileReplacing(location.target, target, &error))
        return QStringLiteral("无法写入“%1”：%2").arg(native(target), error);
    return {};
}

QString check(const QString &file)
{
    // On a server, a failure to read the live columns becomes the answer instead of a dump check.
    if (inUse().isServer()) {
        try {
            return ServerDump::check(file, tableColumns());
        } catch (const DbError &e) {
            return e.text();
        }
    }
    // Tested before the SQLite check so that a server dump gets this message rather than a generic
    // "not a database file".
    if (looksLikeServerArchive(file))
        return QStringLiteral("这是数据库服务器的备份，不能恢复到单机的数据库文件。");
    return CheckDatabaseFile(file);
}

QStringList otherCounters()
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isOpen())
        return {};
    return CurrentEngine().otherCounters(db);
}

QString restore(const QString &file)
{
    const DatabaseLocation location = inUse();
    // The columns are read here, before the close below, because tableColumns() needs the open
    // default connection.
    ServerDump::TableColumns columns;
    if (location.isServer()) {
        try {
            columns = tableColumns();
        } catch (const DbError &e) {
            return e.text();
        }
    }
    TDM1 *dm = TDM1::instance();
    if (dm)
        dm->close();
    QString why;
    if (location.isServer()) {
        why = ServerDump::restore(location, file, columns);
    } else {
        QString error;
        if (!CopyFileReplacing(file, location.target, &error))
            why = QStringLiteral("数据库文件“%1”无法替换：%2").arg(native(location.target), error);
    }
    // Reopened only after a failure; after a successful restore the caller finds the connection
    // closed.
    if (!why.isEmpty() && dm)
        dm->open(location);
    return why;
}

} // namespace BackupStore
