#pragma once

#include <QString>
#include <QStringList>

namespace Schema {
// The twelve tables a database of this program holds.
const QStringList &tableNames();
// Tables this program adds to a database of ours when it opens one that lacks them; a file
// without them is still one of ours. 停用卡号 keeps the numbers replaced away whose
// replacement records a history cleanup deleted, so that they stay refused for good.
const QStringList &addedTableNames();
// Creates the added tables and their indexes where they are missing.
const QStringList &upgradeStatements();
// CREATE TABLE and CREATE INDEX statements of a new database.
const QStringList &createStatements();
// The data initialisation: after it the database holds the reference content.
// Leaves 团队 as it is.
const QStringList &initialisationStatements();
// Writes a new database file with the reference content. Refuses an existing file.
bool createDatabase(const QString &path, QString *error);
} // namespace Schema
