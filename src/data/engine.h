#pragma once

#include "database.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// What went wrong in the engine, read from its error code (SQLite's extended result code,
// PostgreSQL's SQLSTATE), never from its English text.
enum class DbFault {
    Other,
    Unique,         // a value that must be unique is taken
    Check,          // a column's check refused the value
    NotNull,        // a required value is missing
    NotANumber,     // text or an impossible number for a number column
    Busy,           // another save holds the database; waited long enough
    Timeout,        // the statement ran longer than the program waits
    ConnectionLost, // the server went away or ended the connection
};

// What a database holds, from one read of the engine's catalogue.
struct SchemaCatalogue
{
    QStringList tables;  // without the engine's own
    QStringList indexes; // ready for use
    // Indexes whose build was cut short: a server keeps them, unusable, under their names.
    QStringList unfinishedIndexes;
};

// Everything that differs between the two engines. Stores and windows write one SQL text
// that both accept and never ask which engine they run on; what cannot be written so lives
// behind this interface.
class Engine
{
public:
    virtual ~Engine() = default;

    virtual EngineKind kind() const = 0;

    // Opens a connection with the given name and applies the engine's settings (journal
    // and sync mode; timeouts and the counter's name on a server). On failure the
    // connection is removed again and error holds the engine's reason.
    virtual bool connect(const DatabaseLocation &location, const QString &name, QString *error) const = 0;
    // The tables the database holds, without the engine's own.
    virtual QStringList tablesPresent(QSqlDatabase &db) const = 0;
    // Its tables and indexes, in one statement; takes no lock that a save would wait for.
    virtual SchemaCatalogue catalogue(QSqlDatabase &db) const = 0;

    // The one schema description, in this engine's column types. A number column refuses
    // text (and, on the server, NaN and infinities); a flag holds 0 or 1.
    virtual QString textColumn(const QString &column, const QString &extra = {}) const = 0;
    virtual QString numberColumn(const QString &column, const QString &extra = {}) const = 0;
    virtual QString flagColumn(const QString &column, const QString &extra = {}) const = 0;
    // A whole-number key the database assigns in increasing order (商品档案.编号).
    virtual QString serialKeyColumn(const QString &column) const = 0;
    // Columns the engine needs beyond the described ones (their names, and their
    // definitions): the server keeps each table's insertion order in a key of its own.
    virtual QStringList hiddenColumns(const QString &table) const = 0;
    virtual QStringList hiddenColumnDefinitions(const QString &table) const = 0;
    virtual QString createIndex(const QString &name, const QString &table, const QStringList &columns,
                                bool unique) const = 0;

    // Adding tables and indexes to a database that other counters may be using (an opening
    // that finds some missing), on a connection of its own. beginSchemaChanges() lets its
    // statements run and wait as long as they need (an index on millions of rows takes
    // minutes) and, on a server, takes the shop's schema lock, so that two counters starting
    // together build each index once; it waits for that lock in short tries, so that an index
    // build waiting for old transactions to end never waits for it in turn.
    virtual void beginSchemaChanges(QSqlDatabase &db) const = 0;
    // The statement that adds an index to a database in use: a server builds it beside the
    // other counters' saves (CONCURRENTLY, outside any transaction) instead of stopping them
    // until it is done; a file has one program at a time and builds it as it is.
    virtual QString indexBesideSaves(const QString &createIndex) const = 0;
    // Drops an index, also one whose build was cut short, without stopping saves.
    virtual QString dropIndexBesideSaves(const QString &name) const = 0;

    // After a lost connection: opens the same database again with the same settings.
    // False, with the engine's reason, when it cannot be reached.
    virtual bool reconnect(QSqlDatabase &db, QString *error) const = 0;

    // A save's transaction. begin() takes the database for this save alone before the
    // save's first statement, so checks read inside it stay true until the commit: one
    // shop-wide lock that every counter's saves queue for. A save that waited for it longer
    // than SaveLockWaitSeconds fails with DbFault::Busy.
    virtual void begin(QSqlDatabase &db) const = 0;
    virtual void commit(QSqlDatabase &db) const = 0;
    // A statement with the values for its placeholders.
    struct Statement
    {
        QString text;
        QVariantList values;
    };
    // Statements the engine keeps prepared on the connection, by their text; forgotten with
    // the session.
    using PreparedNames = QHash<QString, QString>;
    // Runs a save's last writes, in order, and commits. The server gets them and the commit
    // in one text: the lock every other counter waits for is held for one round trip, and
    // the statements stay prepared, so the server does not plan them again each time.
    virtual void commitAfter(QSqlDatabase &db, const QList<Statement> &last, PreparedNames &prepared) const = 0;
    virtual void rollback(QSqlDatabase &db) const = 0;
    // Many reads under one look at the database, ended by commit(): takes no write lock, so
    // other counters' saves go on (a SQLite file lets them in at the next commit).
    virtual void beginRead(QSqlDatabase &db) const = 0;
    // A save of very many rows: what the engine may hold in memory until its commit instead
    // of writing it out early. Returns the setting to give back to endBulkWrite().
    virtual QVariant beginBulkWrite(QSqlDatabase &db) const = 0;
    virtual void endBulkWrite(QSqlDatabase &db, const QVariant &saved) const = 0;

    // The engine's own words for a failure, without what only a developer reads (a server's
    // severity word, the statement's line and position, the error code).
    virtual QString errorText(const QSqlError &error) const = 0;
    virtual DbFault classify(const QSqlError &error) const = 0;
    // The column an engine error names (the refused or duplicate column), when it names one.
    virtual QString faultColumn(const QSqlError &error) const = 0;

    // The expression that orders a table's rows as they were inserted, and tells one row
    // from another. Only the data layer puts it into statements.
    virtual QString rowKey(const QString &table) const = 0;

    // Backup and restore: true when the database is one file that a plain copy saves
    // whole (SQLite); a server is saved and restored by pg_dump and pg_restore.
    virtual bool isSingleFile() const = 0;
    // Other programs of ours connected to the same database now (their names); a restore
    // or an initialisation must not pull the data from under them.
    virtual QStringList otherCounters(QSqlDatabase &db) const = 0;

    // The notification every committed save sends the other counters (begin() arranges it;
    // a save rolled back sends nothing); empty when the engine tells nobody, as a file's
    // other programs look for themselves.
    virtual QString savesChannel() const = 0;
};

// How long a save waits for another counter's save before it gives up.
inline constexpr int SaveLockWaitSeconds = 5;

const Engine &EngineFor(EngineKind kind);
// The engine of the program's open connection (SQLite when none is open).
const Engine &CurrentEngine();

// The name this program gives its connections on a server (application_name).
QString CounterName();
// The connection string of a counter's connections to a server: the program's timeouts,
// keepalives and counter name, then the shop's own string, whose keywords win. The server's
// tools the program runs (pg_dump, pg_restore, psql) connect with it too.
QString ServerConnectionString(const DatabaseLocation &location);
