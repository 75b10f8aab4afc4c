#pragma once

#include "gridcolumn.h"

#include <QList>
#include <QString>
#include <QStringList>

// Names a grid puts into statement text, always checked first: filter columns against the
// table's.
namespace GridSql {
// "name" quoted as an identifier, inner quotes doubled.
QString quoteName(const QString &name);
// The columns of a table of the database, in their order, without the engine's own; empty
// for no such table.
QStringList tableColumns(const QString &table);
// True when column names a real column of table, exactly as the table spells it.
bool isTableColumn(const QString &table, const QString &column);
} // namespace GridSql
