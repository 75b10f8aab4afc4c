#pragma once

#include <QString>
#include <QStringList>

// Backups of the shop's data on either engine, for the maintenance commands, which never ask
// which engine they run on: a database file is copied whole; a database on a server is
// written by pg_dump and read back by pg_restore. Each returns an empty text when done,
// otherwise why not.
namespace BackupStore {

// A complete copy of the database in use, written to target and replacing it; never half a
// file.
QString write(const QString &target);

// Empty when the file is a backup of this program's data that the database in use can be
// restored from; otherwise why not. Changes nothing.
QString check(const QString &file);

// The other counters working on the same database now (their names): a restore or a data
// initialisation must not pull the data from under them. Always none on a file, which only
// this counter uses.
QStringList otherCounters();

// Puts a checked backup's data in place of the data in use, all or nothing. The program's
// connection is closed; when the restore fails it is opened again, on the data as it was.
QString restore(const QString &file);

} // namespace BackupStore
