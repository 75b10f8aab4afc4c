#pragma once

#include "data/engine.h"
#include "data/sql.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QStringList>

// How the engine of the open database would run a statement: one line a step, as each engine
// words it, and what that says about indexes. On the server whole-table reads, bitmap scans
// and sorts are priced out while the plan is made, so a small test table cannot hide a
// missing index: a plan that still reads the table or sorts has no index to do otherwise.
struct QueryPlan
{
    QStringList steps;
    bool server = false;

    QString text() const { return steps.join(QStringLiteral(" | ")); }

    // Reads through an index (the given one, when named).
    bool readsIndex(const QString &index = {}) const
    {
        for (const QString &s : steps) {
            const bool uses = server ? s.contains(QLatin1String("Index Scan")) || s.contains(QLatin1String("Index Only Scan"))
                                     : s.contains(QLatin1String("INDEX")) || s.contains(QLatin1String("PRIMARY KEY"));
            if (uses && (index.isEmpty() || s.contains(index)))
                return true;
        }
        return false;
    }
    // Reads an index alone, never the table's rows.
    bool readsIndexOnly() const
    {
        for (const QString &s : steps)
            if (s.contains(server ? QLatin1String("Index Only Scan") : QLatin1String("COVERING INDEX")))
                return true;
        return false;
    }
    // Sorts the whole result itself rather than reading it in order. Sorting only rows that
    // tie in the index's leading columns (SQLite's "right part of order by", the server's
    // incremental sort) still reads in the index's order, a small group at a time.
    bool sorts() const
    {
        static const QRegularExpression sortStep(QStringLiteral("^(->\\s+)?Sort\\s+\\("));
        for (const QString &s : steps)
            if (server ? sortStep.match(s.trimmed()).hasMatch() : s.contains(QLatin1String("TEMP B-TREE FOR ORDER BY")))
                return true;
        return false;
    }
    // Reads the whole table, not through an index.
    bool scans(const QString &table) const
    {
        for (const QString &s : steps) {
            if (server ? s.contains(QStringLiteral("Seq Scan on %1").arg(table))
                       : s.trimmed() == QStringLiteral("SCAN %1").arg(table))
                return true;
        }
        return false;
    }
    // Reads every row of the table or of one of its indexes, rather than seeking the rows
    // asked for.
    bool readsWhole(const QString &table) const
    {
        if (!server) {
            for (const QString &s : steps)
                if (s.trimmed().startsWith(QStringLiteral("SCAN %1").arg(table)))
                    return true;
            return false;
        }
        if (scans(table))
            return true;
        // An index step on the table without a condition on the index.
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString &s = steps.at(i);
            if (!s.contains(QLatin1String("Index")) || !s.contains(QStringLiteral(" on %1").arg(table)))
                continue;
            bool seeks = false;
            for (qsizetype j = i + 1; j < steps.size() && !steps.at(j).contains(QLatin1String("->")); ++j)
                seeks = seeks || steps.at(j).contains(QLatin1String("Index Cond:"));
            if (!seeks)
                return true;
        }
        return false;
    }
};

inline QueryPlan PlanOf(const QString &statement, const QVariantList &values = {})
{
    QueryPlan plan;
    plan.server = CurrentEngine().kind() == EngineKind::PostgreSQL;
    if (!plan.server) {
        QSqlQuery q = Sql::exec(QStringLiteral("explain query plan ") + statement, values);
        while (q.next())
            plan.steps << q.value(3).toString();
        return plan;
    }
    // A server explains no prepared statement: the values go into the text as literals.
    QSqlDatabase db = QSqlDatabase::database();
    QString text;
    qsizetype next = 0;
    for (const QChar c : statement) {
        if (c == QLatin1Char('?') && next < values.size()) {
            const QVariant &v = values.at(next++);
            QSqlField field(QStringLiteral("v"), v.metaType());
            field.setValue(v);
            text += db.driver()->formatValue(field);
        } else {
            text += c;
        }
    }
    QSqlQuery q(db);
    const auto run = [&q](const QString &s) {
        if (!q.exec(s))
            throw DbError::from(q.lastError());
    };
    // A bitmap scan visits the table's pages too; on a small table it wins where a large
    // one would be read from an index alone.
    static const QStringList pricedOut{QStringLiteral("enable_seqscan"), QStringLiteral("enable_sort"),
                                       QStringLiteral("enable_bitmapscan")};
    for (const QString &setting : pricedOut)
        run(QStringLiteral("set %1 = off").arg(setting));
    const auto reset = qScopeGuard([&db] {
        QSqlQuery reset(db);
        for (const QString &setting : pricedOut)
            reset.exec(QStringLiteral("reset ") + setting);
    });
    run(QStringLiteral("explain ") + text);
    while (q.next())
        plan.steps << q.value(0).toString();
    return plan;
}
