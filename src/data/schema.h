#pragma once

#include "database.h"

#include <QString>
#include <QStringList>

namespace Schema {
// The twelve tables a database of this program holds.
const QStringList &tableNames();
// Tables this program adds to a database of ours when it opens one that lacks them; a file
// without them is still one of ours. 停用卡号 keeps the numbers replaced away whose
// replacement records a history cleanup deleted, so that they stay refused for good.
// 保存记录 keeps the id of every save, so that a save whose commit lost its reply is found.
const QStringList &addedTableNames();
// A table or index added since the first databases were made: a new database has it, and
// the opening of an older one adds it where the catalogue does not list it.
struct Upgrade
{
    QString name;  // of the table or index
    QString table; // the table it is, or is on
    bool isIndex = false;
    QString statement; // CREATE TABLE or CREATE INDEX
    // A query that finds a row where the database cannot have it (a unique index on values
    // old data holds twice): it is then left out, and a failure to build it is no failure.
    QString refusedWhen;

    bool optional() const { return !refusedWhen.isEmpty(); }
    // The statement with IF NOT EXISTS, for a database that someone else may upgrade too.
    QString statementIfMissing() const;
};
const QList<Upgrade> &upgrades(EngineKind kind);
// CREATE TABLE and CREATE INDEX statements of a new database.
const QStringList &createStatements(); // the SQLite file's
const QStringList &createStatements(EngineKind kind);
// The indexes of the named tables (all tables when none are named): creating them, dropping
// them. A tool filling a new database with many rows builds each index once at the end, which
// is many times faster than keeping it up to date row by row.
QStringList indexStatements(EngineKind kind, const QStringList &tables = {});
QStringList dropIndexStatements(const QStringList &tables = {});
// The data initialisation: after it the database holds the reference content.
// Leaves 团队 as it is.
const QStringList &initialisationStatements();
// Writes a new database with the reference content: a new SQLite file (an existing file is
// refused), or the tables on a server (a database that holds any table of ours is refused).
bool createDatabase(const QString &path, QString *error);
bool createDatabase(const DatabaseLocation &location, QString *error);
} // namespace Schema
