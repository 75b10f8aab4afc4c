#pragma once

#include "engine.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>
#include <stdexcept>

// An engine error, carrying the engine's own text. The data layer never shows messages;
// callers catch this, roll back and show the text.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text, DbFault fault = DbFault::Other, const QString &column = {});
    // The engine's error, read by its code. A busy database, a timeout and a lost server
    // connection get a plain explanation before the engine's text.
    static DbError from(const QSqlError &error);
    // An error of a connection of the given engine (a worker thread's own).
    static DbError from(const QSqlError &error, const Engine &engine);

    QString text() const { return m_text; }
    DbFault fault() const { return m_fault; }
    // The column the engine named as refused or duplicate; empty when it named none.
    QString column() const { return m_column; }

private:
    QString m_text;
    DbFault m_fault;
    QString m_column;
};

// Every statement goes through here: prepared, values bound (never spliced into the
// text), checked. Throws DbError on any failure.
namespace Sql {
QSqlQuery exec(const QString &statement, const QVariantList &values = {});
// Runs a statement and returns the number of rows it changed.
int execute(const QString &statement, const QVariantList &values = {});
// First column of the first row; an invalid QVariant when there is no row.
QVariant scalar(const QString &statement, const QVariantList &values = {});
// The first row with its column names; nothing when there is no row.
std::optional<QSqlRecord> firstRow(const QString &statement, const QVariantList &values = {});
// Called with every statement these functions run, before it runs; none by default. Tests and
// the benchmark look at what the program sends this way.
using StatementObserver = std::function<void(const QString &statement, const QVariantList &values)>;
void observeStatements(StatementObserver observer);
// Tells the observer of a statement that a connection of its own runs on a worker thread; called
// on this thread as the statement is handed over, since the observer is not made for threads.
void noteStatement(const QString &statement, const QVariantList &values);
// execute(), scalar() and firstRow() keep their statements prepared on the connection;
// the data module drops them before it closes the connection.
void forgetPreparedStatements();
// The expression that orders a table's rows as they were inserted: "order by " + this
// where a list shows rows in the table's own order. The engine's own name; the only engine
// word a store's statement may carry, and only through here.
QString insertionOrder(const QString &table);
// Columns the engine keeps in a table beyond the program's own (a server's insertion
// order); windows that show a whole table row leave them out.
QStringList internalColumns(const QString &table);
// Text of a value as the windows show it: null reads as empty, numbers by NumberText.
QString text(const QVariant &value);
bool isTrue(const QVariant &value); // null reads as no

// A sum of a number column as the windows show totals. A sum of doubles carries noise into
// its last digits ("126800.299999999" for 126800.3): instead every value is rounded to whole
// millionths and the whole numbers are added, which both engines do exactly, and
// decimalSumText() writes the result back as the decimal a person adding the shown values
// gets. Exact for values of up to six decimals, as every amount, price and point here has.
QString decimalSum(const QString &expression);
// The text of a decimalSum() result; empty when there were no rows to add.
QString decimalSumText(const QVariant &value);
} // namespace Sql

// What a committed save left behind: the id stored with it in 保存记录, and the journal
// number it took (empty when it took none).
struct SaveReceipt
{
    QString id;
    QString number;
};

// Starts a save's transaction on construction (the engine takes the database for this save
// alone before its first statement, waiting at most SaveLockWaitSeconds for another counter's
// save); rolls back when destroyed uncommitted, so an exception anywhere in a save leaves
// nothing of it behind.
//
// Every save stores a new unique id in 保存记录 with its commit. When the connection to a
// server is lost during the commit, the reply saying whether it committed is lost too: the
// guard connects again, waits for the lost session's lock to go, and looks the id up, so
// a committed save is reported as saved (and never made twice) and any other ends in a
// DbError saying that nothing was saved.
class TransactionGuard
{
public:
    TransactionGuard();
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // This save's id, known from the start.
    const QString &saveId() const { return m_id; }
    // A write whose outcome the save does not read: sent with the commit, in the same round
    // trip on a server, so the lock the other counters wait for is held shorter. It runs
    // in the order given, before the save's id; its error fails the commit.
    void executeAtCommit(const QString &statement, const QVariantList &values = {});
    // Stores the save's id with the journal number it took, and commits.
    void commit(const QString &journalNumber = {});

    // The last save this program committed through a guard.
    static SaveReceipt lastSave();
    // The id of the last save begun, committed or not: after a save whose outcome could not
    // be found out, it can be looked up later.
    static QString lastAttemptId();
    // The number stored with a save id; nothing when no save with this id is stored.
    static std::optional<QString> storedSave(const QString &id);

private:
    void findLostCommit();

    QString m_id;
    bool m_open = false;
    QList<Engine::Statement> m_atCommit;
};

namespace Sql {
// After a lost server connection: connects again at once (the next statement would try
// anyway). False when the server cannot be reached.
bool reconnect();
} // namespace Sql

// Many reads under one look at the database (a preview that checks each row of a large file):
// one lock for all of them instead of one for each statement. Writes only to temporary tables
// may run inside it. Ends with finish() or when destroyed; restart() lets other programs that
// wait to write go first, then goes on.
class ReadTransaction
{
public:
    ReadTransaction();
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

    void restart();
    void finish();

private:
    bool m_open = false;
};

// While it lives, a save of very many rows keeps what it changes in memory until its commit
// where the engine would write it out early; the connection's own setting returns afterwards.
class BulkWriteScope
{
public:
    BulkWriteScope();
    ~BulkWriteScope();
    BulkWriteScope(const BulkWriteScope &) = delete;
    BulkWriteScope &operator=(const BulkWriteScope &) = delete;

private:
    QVariant m_saved;
};
