#pragma once

#include "database.h"
#include "engine.h"
#include "schema.h"

#include <QList>
#include <QString>

#include <functional>

class QSqlDatabase;

// How far an opening is in adding what a database made by an older program lacks. Reported on
// the opening's thread as it starts, about every tenth of a second while it works and once at
// the end, so that a window telling the clerk about it stays painted.
struct OpeningProgress
{
    int done = 0; // steps finished
    int steps = 0; // of how many
    QString table; // the table the step under way adds, or adds an index to
    // An index is built on a table of many rows: minutes for a large shop, worth a window.
    bool lengthy = false;
    qint64 elapsedMs = 0;
};
using OpeningProgressReport = std::function<void(const OpeningProgress &)>;

namespace SchemaUpgrade {
// From this many rows on, an index build is announced as lengthy.
inline constexpr qint64 ManyRows = 100000;

struct Plan
{
    QList<Schema::Upgrade> steps;
    bool lengthy = false;
};

// What the database lacks, from its catalogue (read once by the caller on the connection).
// For a missing index it also counts its table's rows up to ManyRows, and runs the index's
// refusedWhen query. Nothing for a database that lacks nothing: its opening then sends no
// schema statement at all. Throws DbError.
Plan missing(QSqlDatabase &db, const Engine &engine, const SchemaCatalogue &catalogue);

// Adds what the plan lists, on a connection of its own on a worker thread, while the calling
// thread reports progress. Other counters go on saving meanwhile (see Engine::indexBesideSaves);
// a counter that upgrades the same database at the same time is waited for, and what it added
// is not added again. Empty when done, otherwise the engine's reason.
QString run(const DatabaseLocation &location, const Plan &plan,
            const OpeningProgressReport &report = {});
} // namespace SchemaUpgrade
