#pragma once

#include "database.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class Engine;

// A connection of its own to the program's database, for long reads on a worker thread while
// the windows go on with theirs. It is made, used and dropped on one thread; where it goes is
// read from the data module on the main thread before the work starts.
class ReadConnection
{
public:
    // Where the data module's connection goes; an empty target when it has none.
    static DatabaseLocation currentLocation();

    // Opens the connection with the engine's settings; throws DbError when it cannot.
    explicit ReadConnection(const DatabaseLocation &location);
    ~ReadConnection();
    ReadConnection(const ReadConnection &) = delete;
    ReadConnection &operator=(const ReadConnection &) = delete;

    // A statement with its values bound, run forward-only. Throws DbError.
    QSqlQuery exec(const QString &statement, const QVariantList &values = {}) const;

private:
    const Engine &m_engine;
    QString m_name;
};
