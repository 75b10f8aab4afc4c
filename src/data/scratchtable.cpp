#include "scratchtable.h"

#include "sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Rows a single insert carries: few statements, far below the engines' limits on values.
constexpr int BatchRows = 64;

QString quoted(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Statements that define or drop the table: run as they are, since a server prepares only
// statements that read or change rows.
void define(const QString &statement)
{
    QSqlQuery q(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false));
    if (!q.exec(statement))
        throw DbError::from(q.lastError());
}

} // namespace

ScratchTable::ScratchTable(const QString &name, const QString &numberColumn, const QStringList &textColumns)
    : m_name(name)
    , m_columns(QStringList{numberColumn} + textColumns)
{
    // The engine's own columns first: grids read the table in pages by its row key.
    QStringList definitions = CurrentEngine().hiddenColumnDefinitions(name);
    definitions << quoted(numberColumn) + QStringLiteral(" integer not null");
    for (const QString &c : textColumns)
        definitions << quoted(c) + QStringLiteral(" text");
    // A table of the same name left by an earlier window of this run goes first.
    define(QStringLiteral("drop table if exists ") + quotedName());
    define(QStringLiteral("create temporary table %1 (%2)").arg(quotedName(), definitions.join(QStringLiteral(", "))));
    addIndex(numberColumn);
}

void ScratchTable::addIndex(const QString &column)
{
    define(QStringLiteral("create index %1 on %2 (%3)")
                  .arg(quoted(m_name + QStringLiteral("_") + column), quotedName(), quoted(column)));
}

ScratchTable::~ScratchTable()
{
    try {
        Sql::forgetPreparedStatements();
        define(QStringLiteral("drop table if exists ") + quotedName());
    } catch (const DbError &) {
        // The connection is gone: so is the table.
    }
}

QString ScratchTable::quotedName() const
{
    return quoted(m_name);
}

void ScratchTable::append(qint64 number, const QStringList &texts)
{
    m_pending << number;
    for (qsizetype i = 1; i < m_columns.size(); ++i)
        m_pending << (i - 1 < texts.size() ? texts.at(i - 1) : QString());
    ++m_rows;
    if (++m_pendingRows >= BatchRows)
        flush();
}

void ScratchTable::flush()
{
    if (m_pendingRows == 0)
        return;
    QStringList names;
    for (const QString &c : m_columns)
        names << quoted(c);
    const QString one = QStringLiteral("(") + QStringList(m_columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))
                        + QStringLiteral(")");
    const QString statement = QStringLiteral("insert into %1 (%2) values %3")
                                  .arg(quotedName(), names.join(QStringLiteral(", ")),
                                       QStringList(m_pendingRows, one).join(QStringLiteral(", ")));
    const QVariantList values = m_pending;
    m_pending.clear();
    m_pendingRows = 0;
    Sql::execute(statement, values);
}
