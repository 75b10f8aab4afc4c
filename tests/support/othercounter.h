#pragma once

#include "data/database.h"
#include "data/engine.h"
#include "support/fixture.h"

#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QUuid>

#include <optional>
#include <thread>

// Runs body(db, engine) on a connection of its own to the location, made and dropped on the
// calling thread.
template<typename Body>
void AsAnotherCounter(const DatabaseLocation &location, Body body)
{
    const QString name = QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        const Engine &engine = EngineFor(location.kind);
        QString why;
        if (!engine.connect(location, name, &why))
            qFatal("the other counter cannot connect: %s", qPrintable(why));
        QSqlDatabase db = QSqlDatabase::database(name, false);
        body(db, engine);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Runs the statements on the connection; their failures, one a line.
inline QString RunStatements(QSqlDatabase &db, const QStringList &statements)
{
    QString errors;
    QSqlQuery q(db);
    for (const QString &s : statements)
        if (!q.exec(s))
            errors += s + QStringLiteral(": ") + q.lastError().text() + QLatin1Char('\n');
    q.finish();
    return errors;
}

// Another counter: its own connection on its own thread. It takes the save lock as every
// save does, signals that it holds it, waits, runs its statements and commits, so that a save
// of this counter started meanwhile waits for it and then meets its changes.
class OtherCounter
{
public:
    OtherCounter(const DatabaseLocation &location, QStringList statements, int holdMs)
    {
        m_thread = std::thread([this, location, statements, holdMs] {
            AsAnotherCounter(location, [&](QSqlDatabase &db, const Engine &engine) {
                engine.begin(db);
                m_holding.release();
                QThread::msleep(holdMs);
                m_error = RunStatements(db, statements);
                engine.commit(db);
            });
        });
        m_holding.acquire();
    }
    ~OtherCounter() { finish(); }
    // Waits for it to commit; its statements' failures, if any.
    QString finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    std::thread m_thread;
    QSemaphore m_holding;
    QString m_error;
};

// Another counter in the middle of a save: it takes the save lock, runs its statements, and
// keeps the transaction open until finish() (at most 30 s), then commits.
class SaveInProgress
{
public:
    SaveInProgress(const DatabaseLocation &location, QStringList statements)
    {
        m_thread = std::thread([this, location, statements] {
            AsAnotherCounter(location, [&](QSqlDatabase &db, const Engine &engine) {
                engine.begin(db);
                m_error = RunStatements(db, statements);
                m_holding.release();
                m_release.tryAcquire(1, 30000);
                engine.commit(db);
            });
        });
        m_holding.acquire();
    }
    ~SaveInProgress() { finish(); }
    // Lets it commit and waits for that; its statements' failures, if any.
    QString finish()
    {
        m_release.release();
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    std::thread m_thread;
    QSemaphore m_holding;
    QSemaphore m_release;
    QString m_error;
};

// One action of this counter (a click on a save button, say) crossed by another counter's
// statements: run at once before it, as a change made after the window read the rows; or,
// whileWaiting, by an OtherCounter that holds the save lock while the action's save waits
// for it. Returns the other counter's failures (empty when all its statements ran).
template<typename Action>
QString CrossedAction(Fixture &fx, const QStringList &other, bool whileWaiting, Action action)
{
    std::optional<OtherCounter> counter;
    if (whileWaiting)
        counter.emplace(fx.location(), other, 300);
    else
        for (const QString &statement : other)
            fx.exec(statement);
    action();
    return counter ? counter->finish() : QString();
}
