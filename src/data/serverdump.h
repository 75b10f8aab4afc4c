#pragma once

#include "database.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Backup and restore of a database on a server, through the server's own tools: pg_dump
// writes an archive of its custom format, pg_restore reads one back. Each returns an empty
// text when done, otherwise why not, in Chinese, with the tool's or server's own words.
namespace ServerDump {

// A complete archive of the database, written beside the target and renamed over it, so a
// failure never leaves half a file.
QString write(const DatabaseLocation &location, const QString &target);

// The columns of each of the program's tables in the database that a backup goes back into.
using TableColumns = QHash<QString, QStringList>;

// Empty when the file is a whole archive of pg_dump's custom format holding every table of
// this program, with columns the database has. Reads the archive to its end, so a truncated
// one is found before anything changes.
QString check(const QString &file, const TableColumns &columns);

// Puts the archive's rows in place of every row of the program's tables, in one transaction:
// all or nothing. The tables themselves, their indexes and their owners stay as they are.
QString restore(const DatabaseLocation &location, const QString &file, const TableColumns &columns);

// One statement that sets every identity column's next value after the largest stored one,
// after rows were written with their numbers given (a restore, a migration); a number
// already given beyond them stays given.
QString identityCatchUpStatement();

} // namespace ServerDump
