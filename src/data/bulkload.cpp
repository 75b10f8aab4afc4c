/*
 * Fills tables with many rows quickly. RowWriter gathers rows as one flat list of values until a
 * batch is full, then binds them all to a single multi-row insert, prepared once and reused;
 * flush() writes the shorter remainder with a statement sized for it. BulkLoad's constructor
 * lowers the engine's durability and drops the named tables' indexes; finish() rebuilds them,
 * restores the settings and refreshes the statistics. The engine is told apart by the connection's
 * driver name.
 */
#include "bulkload.h"

#include "engine.h"
#include "schema.h"
#include "sql.h"

#include <QSqlError>

namespace {

const Engine &engineOf(const QSqlDatabase &db)
{
    // The QPSQL driver means PostgreSQL; a connection with any other driver is treated as SQLite.
    return EngineFor(db.driverName() == QLatin1String("QPSQL") ? EngineKind::PostgreSQL : EngineKind::SQLite);
}

QString quoted(const QString &name)
{
    // Inner quotes are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The program's own tables only: a plain ANALYZE on a server also visits the system's
// catalogues, which only a superuser may, and warns about each.
QString analyzeOurTables()
{
    QStringList names;
    for (const QString &t : Schema::tableNames() + Schema::addedTableNames())
        names << quoted(t);
    return QStringLiteral("ANALYZE ") + names.join(QStringLiteral(", "));
}

} // namespace

// The batch is 4000 divided by the column count, at least one row: 7 columns give 571 rows (3997
// values); more than 4000 columns give 1 row; an empty column list counts as one column and gives
// 4000.
RowWriter::RowWriter(const QString &table, const QStringList &columns, QSqlDatabase db)
    : m_db(std::move(db))
    , m_table(table)
    , m_columns(columns)
    // Some four thousand values a statement: well below either engine's limit of bound values.
    , m_batch(qMax(1, 4000 / int(qMax<qsizetype>(1, columns.size()))))
    , m_full(m_db)
{
}

QString RowWriter::statement(int rows) const
{
    QStringList names;
    for (const QString &c : m_columns)
        names << quoted(c);
    // One placeholder group per row: 3 columns and 2 rows give (?,?,?),(?,?,?).
    const QString row = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                        + QLatin1Char(')');
    return QStringLiteral("insert into %1 (%2) values %3")
        .arg(quoted(m_table), names.join(QStringLiteral(", ")), QStringList(rows, row).join(QLatin1Char(',')));
}

void RowWriter::write(QSqlQuery &query, int rows)
{
    // Positions follow m_pending, which holds the rows' values one row after another, matching the
    // placeholders' order.
    for (int i = 0; i < m_pending.size(); ++i)
        query.bindValue(i, m_pending.at(i));
    if (!query.exec())
        throw DbError::from(query.lastError());
    // The counters change only after a successful exec; when exec throws, the pending rows are
    // still held.
    m_written += rows;
    m_pending.clear();
    m_pendingRows = 0;
}

void RowWriter::add(const QVariantList &row)
{
    // A row of the wrong size would shift every later value into the wrong column, so it is
    // refused before it joins the batch.
    if (row.size() != m_columns.size())
        throw DbError(QStringLiteral("%1: %2 values for %3 columns").arg(m_table).arg(row.size()).arg(m_columns.size()));
    m_pending << row;
    if (++m_pendingRows < m_batch)
        return;
    // Prepared at the first full batch only; a load of fewer rows than a batch never prepares it
    // and is written by flush() alone.
    if (!m_fullPrepared) {
        if (!m_full.prepare(statement(m_batch)))
            throw DbError::from(m_full.lastError());
        m_fullPrepared = true;
    }
    write(m_full, m_batch);
}

void RowWriter::flush()
{
    if (m_pendingRows == 0)
        return;
    // A fresh query, since the remainder's row count needs its own statement.
    QSqlQuery rest(m_db);
    if (!rest.prepare(statement(m_pendingRows)))
        throw DbError::from(rest.lastError());
    write(rest, m_pendingRows);
}

BulkLoad::BulkLoad(const QStringList &tables, QSqlDatabase db)
    : m_db(std::move(db))
    , m_tables(tables)
{
    if (engineOf(m_db).kind() == EngineKind::SQLite)
        run({QStringLiteral("PRAGMA synchronous=OFF"), QStringLiteral("PRAGMA cache_size=-524288"),
             QStringLiteral("PRAGMA temp_store=MEMORY")});
    else {
        // The index builds of millions of rows may take longer than a counter waits for one
        // statement; the connection's own limit comes back with finish().
        QSqlQuery q(m_db);
        // The connection's timeout is kept so that finish() can set it back.
        if (!q.exec(QStringLiteral("select current_setting('statement_timeout')")) || !q.next())
            throw DbError::from(q.lastError());
        m_statementTimeout = q.value(0).toString();
        run({QStringLiteral("SET synchronous_commit = off"), QStringLiteral("SET statement_timeout = 0"),
             QStringLiteral("SET maintenance_work_mem = '256MB'")});
    }
    run(Schema::dropIndexStatements(m_tables));
}

void BulkLoad::finish()
{
    const Engine &engine = engineOf(m_db);
    // Indexes are rebuilt while the load settings still hold, and only then are the settings
    // restored.
    run(Schema::indexStatements(engine.kind(), m_tables));
    if (engine.kind() == EngineKind::SQLite)
        run({QStringLiteral("PRAGMA synchronous=FULL"), QStringLiteral("ANALYZE")});
    else
        run({QStringLiteral("RESET synchronous_commit"),
             QStringLiteral("SET statement_timeout = '%1'").arg(m_statementTimeout.remove(QLatin1Char('\''))),
             QStringLiteral("RESET maintenance_work_mem"), analyzeOurTables()});
}

void BulkLoad::run(const QStringList &statements)
{
    QSqlQuery q(m_db);
    for (const QString &s : statements)
        if (!q.exec(s))
            throw DbError::from(q.lastError());
}
