/*
 * Adds the tables and indexes that a database made by an older program lacks, and reports how far
 * that has got. missing() compares the caller's catalogue with Schema::upgrades for the engine and
 * drops optional steps that old data refuses. It also counts rows, up to a cap, to decide whether
 * index builds deserve a progress window. run() hands the plan to build() on a thread and
 * connection of its own, and polls it every 100 ms. The two share only an atomic count of finished
 * steps, which run() turns into OpeningProgress reports.
 */
#include "schemaupgrade.h"

#include "sql.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <future>

namespace {

// Makes a delimited identifier by doubling each double quote and wrapping the result, so a"b
// becomes "a""b".
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

bool present(const SchemaCatalogue &catalogue, const Schema::Upgrade &upgrade)
{
    // An index is looked for among the catalogue's indexes and a table among its tables, in both
    // cases by the upgrade's own name.
    return (upgrade.isIndex ? catalogue.indexes : catalogue.tables).contains(upgrade.name);
}

QString statementFor(const Engine &engine, const Schema::Upgrade &upgrade)
{
    const QString statement = upgrade.statementIfMissing();
    // Indexes go through the engine so that they are built while other counters keep saving;
    // tables are created with the IF NOT EXISTS statement unchanged.
    return upgrade.isIndex ? engine.indexBesideSaves(statement) : statement;
}

void exec(QSqlDatabase &db, const Engine &engine, const QString &statement)
{
    QSqlQuery q(db);
    if (!q.exec(statement))
        throw DbError::from(q.lastError(), engine);
}

// On the worker's own connection. The catalogue is read again once the schema lock is held:
// another counter may have added some of it meanwhile.
QString build(const DatabaseLocation &location, const SchemaUpgrade::Plan &plan,
              std::atomic<int> &done)
{
    const Engine &engine = EngineFor(location.kind);
    // A fresh name for each build keeps this connection apart from the opening's own connection in
    // Qt's connection registry, and from any other build running at the same time.
    const QString name
        = QStringLiteral("upgrade-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString why;
    if (!engine.connect(location, name, &why))
        return why;
    {
        // Passing false fetches the connection that connect() just opened, without opening it
        // again.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        try {
            // The schema lock is taken before the catalogue is read, so steps that a concurrent
            // upgrade finished meanwhile are seen as present and are skipped.
            engine.beginSchemaChanges(db);
            const SchemaCatalogue now = engine.catalogue(db);
            for (const Schema::Upgrade &upgrade : plan.steps) {
                if (!present(now, upgrade)) {
                    // An index left behind by an interrupted build is listed as unfinished rather
                    // than present; dropping it first stops the IF NOT EXISTS statement from
                    // keeping it.
                    if (now.unfinishedIndexes.contains(upgrade.name))
                        exec(db, engine, engine.dropIndexBesideSaves(upgrade.name));
                    try {
                        exec(db, engine, statementFor(engine, upgrade));
                    } catch (const DbError &) {
                        // Only a step with a refusedWhen query may fail quietly; a failure of any
                        // other step ends the build with the engine's text.
                        if (!upgrade.optional())
                            throw;
                        // A build that failed beside the saves leaves its index behind, unusable.
                        exec(db, engine, engine.dropIndexBesideSaves(upgrade.name));
                    }
                }
                // Steps skipped because they are already present are counted too, so done reaches
                // the number of steps on success.
                ++done;
            }
        } catch (const DbError &e) {
            // The first error stops the remaining steps, and its text becomes the result.
            why = e.text();
        }
        // The inner block ends db's lifetime before removeDatabase, which Qt requires so that no
        // handle is left using the removed connection.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return why;
}

} // namespace

namespace SchemaUpgrade {

Plan missing(QSqlDatabase &db, const Engine &engine, const SchemaCatalogue &catalogue)
{
    Plan plan;
    // Each table is counted at most once, however many of its indexes are missing.
    QSet<QString> counted;
    for (const Schema::Upgrade &upgrade : Schema::upgrades(engine.kind())) {
        if (present(catalogue, upgrade))
            continue;
        const bool tableThere = catalogue.tables.contains(upgrade.table);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The refusedWhen query runs only on a table that exists; a table still to be created
        // holds no rows that could conflict.
        if (upgrade.optional() && tableThere) {
            if (!q.exec(upgrade.refusedWhen))
                throw DbError::from(q.lastError(), engine);
            // Any returned row means old data would break the index, so the step is left out of
            // the plan entirely.
            if (q.next())
                continue;
            // Releases the result so that the same query object can run the count.
            q.finish();
        }
        // Counting stops once any table has made the plan lengthy.
        if (upgrade.isIndex && tableThere && !plan.lengthy && !counted.contains(upgrade.table)) {
            counted.insert(upgrade.table);
            // The limit caps the scan. A table of 250000 rows yields 100000 and marks the plan
            // lengthy, while a table of 99999 rows does not.
            if (!q.exec(QStringLiteral("select count(*) from (select 1 from %1 limit %2) s")
                            .arg(quoted(upgrade.table))
                            .arg(ManyRows))
                || !q.next())
                throw DbError::from(q.lastError(), engine);
            plan.lengthy = q.value(0).toLongLong() >= ManyRows;
            q.finish();
        }
        plan.steps << upgrade;
    }
    return plan;
}

QString run(const DatabaseLocation &location, const Plan &plan, const OpeningProgressReport &report)
{
    // An empty plan starts no thread, sends no statement and makes no report.
    if (plan.steps.isEmpty())
        return {};
    const Engine &engine = EngineFor(location.kind);
    for (const Schema::Upgrade &upgrade : plan.steps)
        Sql::noteStatement(statementFor(engine, upgrade), {});
    QElapsedTimer timer;
    timer.start();
    std::atomic<int> done { 0 };
    // std::launch::async forces a new thread. The lambda captures location, plan and done by
    // reference, which is sound because result.get() is awaited before run returns.
    std::future<QString> result
        = std::async(std::launch::async, [&] { return build(location, plan, done); });
    OpeningProgress progress;
    progress.steps = int(plan.steps.size());
    progress.lengthy = plan.lengthy;
    const auto tell = [&] {
        progress.done = qMin(done.load(), progress.steps);
        // done is also the index of the step under way: with 2 of 5 done, the table shown is
        // steps[2].table. When all steps are done it is empty.
        progress.table
            = progress.done < progress.steps ? plan.steps.at(progress.done).table : QString();
        progress.elapsedMs = timer.elapsed();
        if (report)
            report(progress);
    };
    // One report is made before any waiting, then another about every 100 ms until the worker
    // finishes.
    do
        tell();
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
    const QString why = result.get();
    // The last report, with done equal to steps, is sent only on success.
    if (why.isEmpty())
        tell();
    return why;
}

} // namespace SchemaUpgrade
