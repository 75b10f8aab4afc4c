/*
 * Quotes identifiers for statement text and lists a table's column names as the default connection
 * reports them. Names that Sql::internalColumns gives for that table are dropped, so callers can
 * test a column name against the list before putting it into a statement.
 */
#include "gridsql.h"

#include "data/sql.h"

#include <QSqlDatabase>
#include <QSqlRecord>

namespace GridSql {

QString quoteName(const QString &name)
{
    QString inner = name;
    // Each inner quote is doubled, so a"b becomes "a""b" and stays one identifier.
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QStringList tableColumns(const QString &table)
{
    // Passing false fetches the connection without opening it. record() of a missing table has no
    // fields, so the list comes back empty.
    const QSqlRecord r
        = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false)
              .record(table);
    const QStringList internal = Sql::internalColumns(table);
    QStringList names;
    for (int i = 0; i < r.count(); ++i)
        if (!internal.contains(r.fieldName(i)))
            names << r.fieldName(i);
    return names;
}

bool isTableColumn(const QString &table, const QString &column)
{
    return !column.isEmpty() && tableColumns(table).contains(column);
}

} // namespace GridSql
