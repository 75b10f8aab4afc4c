#include "sql.h"

#include "enginetext.h"

#include "common/clock.h"
#include "common/numtext.h"

#include <QHash>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

#include <cmath>

DbError::DbError(const QString &text, DbFault fault, const QString &column)
    : std::runtime_error(text.toStdString())
    , m_text(text)
    , m_fault(fault)
    , m_column(column)
{
}

namespace {

QString errorText(const QSqlError &error)
{
    return EngineErrorText(error);
}

} // namespace

namespace {

// The program's connection between statements: inside a save's transaction, and lost
// (a server gone or its session ended) so that the next statement connects again first.
struct ConnectionState
{
    bool inTransaction = false;
    bool lost = false;
    SaveReceipt lastSave;
    QString lastAttemptId;
};

ConnectionState &state()
{
    static ConnectionState s;
    return s;
}

} // namespace

DbError DbError::from(const QSqlError &error)
{
    const Engine &engine = CurrentEngine();
    const DbFault fault = engine.classify(error);
    if (fault == DbFault::ConnectionLost)
        state().lost = true;
    return DbError(errorText(error), fault, engine.faultColumn(error));
}

// A worker's own connection: its errors leave the program's connection state alone.
DbError DbError::from(const QSqlError &error, const Engine &engine)
{
    return DbError(EngineErrorText(error, engine), engine.classify(error), engine.faultColumn(error));
}

namespace {

QSqlDatabase defaultConnection()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

bool reconnectSession(QSqlDatabase &db, QString *why)
{
    // Statements prepared on the old session are gone with it.
    Sql::forgetPreparedStatements();
    if (!CurrentEngine().reconnect(db, why))
        return false;
    state().lost = false;
    return true;
}

QSqlDatabase openConnection()
{
    QSqlDatabase db = defaultConnection();
    // Never in the middle of a save: its transaction died with the old session.
    if (state().lost && !state().inTransaction && db.isValid()) {
        QString why;
        if (!reconnectSession(db, &why))
            throw DbError(QStringLiteral("与数据库服务器的连接中断了，现在仍然连接不上，请检查网络和服务器！\n") + why,
                          DbFault::ConnectionLost);
    }
    if (db.isOpen())
        return db;
    // The data module removes a connection it closes; one still there was closed by the
    // driver when the server ended it.
    if (db.isValid())
        throw DbError::from(QSqlError(QStringLiteral("no connection to the server"), {},
                                      QSqlError::ConnectionError, QStringLiteral("08003")));
    throw DbError(QStringLiteral("数据库没有连接"));
}

// A read outside a save that lost its connection is read again once on a new one; a
// statement that writes is not, as whether it was done is unknown.
template<typename Run>
auto readAgainWhenLost(const QString &statement, Run run)
{
    try {
        return run();
    } catch (const DbError &e) {
        const bool read = statement.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
        if (e.fault() != DbFault::ConnectionLost || state().inTransaction || !read)
            throw;
    }
    return run();
}

// The statements of lookups, balances and numbers run again and again with new values: each
// is prepared once per connection. Only scalar(), execute() and firstRow() use them, which
// finish a statement before returning, so no caller ever holds one that is run again.
struct PreparedStatements
{
    struct Entry
    {
        QSqlQuery query;
        qsizetype valueCount = 0;
    };
    QHash<QString, Entry> entries;
    const QSqlDriver *driver = nullptr;
    // The statements a save sends with its commit, by the names the engine gave them.
    Engine::PreparedNames atCommit;
};

PreparedStatements &prepared()
{
    static PreparedStatements p;
    return p;
}

// The statements prepared on this connection; none yet on another one.
PreparedStatements &preparedOn(const QSqlDatabase &db)
{
    PreparedStatements &p = prepared();
    if (p.driver != db.driver()) {
        p.entries.clear();
        p.atCommit.clear();
        p.driver = db.driver();
    }
    return p;
}

Sql::StatementObserver &observer()
{
    static Sql::StatementObserver o;
    return o;
}

void observe(const QString &statement, const QVariantList &values)
{
    if (observer())
        observer()(statement, values);
}

// The prepared statement, or nothing when it must be prepared afresh (another number of
// values than the first time: the engine's error is then the plain path's).
QSqlQuery *preparedQuery(const QString &statement, const QVariantList &values)
{
    QSqlDatabase db = openConnection();
    PreparedStatements &p = preparedOn(db);
    auto it = p.entries.find(statement);
    if (it == p.entries.end()) {
        // Statements with names chosen at run time (sorts, filters) vary: keep the cache small.
        if (p.entries.size() >= 128)
            p.entries.clear();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(statement))
            throw DbError::from(q.lastError());
        it = p.entries.insert(statement, {q, values.size()});
    }
    if (it->valueCount != values.size())
        return nullptr;
    observe(statement, values);
    QSqlQuery *q = &it->query;
    for (qsizetype i = 0; i < values.size(); ++i)
        q->bindValue(int(i), values.at(i));
    if (!q->exec()) {
        const QSqlError error = q->lastError();
        q->finish();
        throw DbError::from(error);
    }
    return q;
}

} // namespace

namespace Sql {

namespace {
QSqlQuery execOnce(const QString &statement, const QVariantList &values);
int executeOnce(const QString &statement, const QVariantList &values);
QVariant scalarOnce(const QString &statement, const QVariantList &values);
std::optional<QSqlRecord> firstRowOnce(const QString &statement, const QVariantList &values);
} // namespace

void forgetPreparedStatements()
{
    prepared().entries.clear();
    prepared().atCommit.clear();
    prepared().driver = nullptr;
}

void observeStatements(StatementObserver o)
{
    observer() = std::move(o);
}

void noteStatement(const QString &statement, const QVariantList &values)
{
    observe(statement, values);
}

QSqlQuery exec(const QString &statement, const QVariantList &values)
{
    return readAgainWhenLost(statement, [&] { return execOnce(statement, values); });
}

namespace {
QSqlQuery execOnce(const QString &statement, const QVariantList &values)
{
    QSqlQuery q(openConnection());
    observe(statement, values);
    q.setForwardOnly(true);
    // Nothing to bind: sent as it is, in one round trip. A prepared statement costs a server
    // three (prepare, execute, deallocate).
    if (values.isEmpty()) {
        if (!q.exec(statement))
            throw DbError::from(q.lastError());
        return q;
    }
    if (!q.prepare(statement))
        throw DbError::from(q.lastError());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError::from(q.lastError());
    return q;
}
} // namespace

int execute(const QString &statement, const QVariantList &values)
{
    return readAgainWhenLost(statement, [&] { return executeOnce(statement, values); });
}

namespace {
int executeOnce(const QString &statement, const QVariantList &values)
{
    if (QSqlQuery *q = preparedQuery(statement, values)) {
        const int changed = q->numRowsAffected();
        q->finish();
        return changed;
    }
    QSqlQuery q = execOnce(statement, values);
    return q.numRowsAffected();
}
} // namespace

QVariant scalar(const QString &statement, const QVariantList &values)
{
    return readAgainWhenLost(statement, [&] { return scalarOnce(statement, values); });
}

namespace {
QVariant scalarOnce(const QString &statement, const QVariantList &values)
{
    if (QSqlQuery *q = preparedQuery(statement, values)) {
        const QVariant value = q->next() ? q->value(0) : QVariant();
        q->finish();
        return value;
    }
    QSqlQuery q = execOnce(statement, values);
    if (!q.next())
        return {};
    return q.value(0);
}
} // namespace

std::optional<QSqlRecord> firstRow(const QString &statement, const QVariantList &values)
{
    return readAgainWhenLost(statement, [&] { return firstRowOnce(statement, values); });
}

namespace {
std::optional<QSqlRecord> firstRowOnce(const QString &statement, const QVariantList &values)
{
    if (QSqlQuery *q = preparedQuery(statement, values)) {
        std::optional<QSqlRecord> row;
        if (q->next())
            row = q->record();
        q->finish();
        return row;
    }
    QSqlQuery q = execOnce(statement, values);
    if (!q.next())
        return std::nullopt;
    return q.record();
}
} // namespace

QString insertionOrder(const QString &table)
{
    return CurrentEngine().rowKey(table);
}

QStringList internalColumns(const QString &table)
{
    return CurrentEngine().hiddenColumns(table);
}

QString text(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(value.toDouble());
    default:
        return value.toString();
    }
}

QString decimalSum(const QString &expression)
{
    return QStringLiteral("sum(round((%1) * 1000000))").arg(expression);
}

QString decimalSumText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    DecimalSum sum;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sum.addScaled(value.toLongLong(), 6);
        break;
    case QMetaType::QString:
        // A numeric the driver hands over as text, exactly.
        if (!sum.add(value.toString().trimmed() + QStringLiteral("E-6")))
            return {};
        break;
    default: {
        // Whole numbers as a double, exactly so up to 2^53 millionths (about 9e9).
        const double units = value.toDouble();
        if (std::fabs(units) < 9.2e18)
            sum.addScaled(qint64(std::llround(units)), 6);
        else
            sum.add(units / 1e6);
    }
    }
    return sum.text();
}

bool isTrue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("-1") || t == QLatin1String("1");
    }
    return value.toDouble() != 0;
}

bool reconnect()
{
    QSqlDatabase db = defaultConnection();
    return db.isValid() && reconnectSession(db, nullptr);
}

} // namespace Sql

TransactionGuard::TransactionGuard()
    : m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = openConnection();
    state().lastAttemptId = m_id;
    CurrentEngine().begin(db);
    m_open = true;
    state().inTransaction = true;
}

TransactionGuard::~TransactionGuard()
{
    if (!m_open)
        return;
    state().inTransaction = false;
    try {
        QSqlDatabase db = defaultConnection();
        CurrentEngine().rollback(db);
    } catch (const DbError &) {
        // The engine rolls back by itself after some failures; nothing is left open then.
    }
}

void TransactionGuard::executeAtCommit(const QString &statement, const QVariantList &values)
{
    Sql::noteStatement(statement, values);
    m_atCommit.append({statement, values});
}

void TransactionGuard::commit(const QString &journalNumber)
{
    const Clock::Stamp at = Clock::stamp();
    // The save's id goes with the commit: a reply lost after it leaves both or neither.
    executeAtCommit(QStringLiteral("insert into 保存记录 (保存标识, 编号, 日期, 时间) values (?, ?, ?, ?)"),
                    {m_id, journalNumber.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(journalNumber),
                     at.date, at.time});
    QSqlDatabase db = defaultConnection();
    try {
        CurrentEngine().commitAfter(db, m_atCommit, preparedOn(db).atCommit);
    } catch (const DbError &e) {
        if (e.fault() != DbFault::ConnectionLost)
            throw;
        m_open = false;
        state().inTransaction = false;
        findLostCommit();
    }
    m_open = false;
    state().inTransaction = false;
    state().lastSave = {m_id, journalNumber};
}

void TransactionGuard::findLostCommit()
{
    QSqlDatabase db = defaultConnection();
    QString why;
    if (!reconnectSession(db, &why))
        throw DbError(QStringLiteral("保存时与数据库服务器的连接中断了，现在仍然连接不上，不知道本次是否已经保存。"
                                     "请检查网络和服务器，恢复后先查看流水记录，再决定是否重新保存！\n")
                          + why,
                      DbFault::ConnectionLost);
    std::optional<QString> stored;
    try {
        // A session that lost its client may still be committing: it holds the save lock
        // until it has, so the id is looked up under the lock.
        TransactionGuard look;
        stored = storedSave(m_id);
        state().lastAttemptId = m_id;
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("保存时与数据库服务器的连接中断了，不知道本次是否已经保存。"
                                     "请先查看流水记录，再决定是否重新保存！\n")
                          + e.text(),
                      DbFault::ConnectionLost);
    }
    if (!stored)
        throw DbError(QStringLiteral("保存时与数据库服务器的连接中断了，本次没有保存。已经重新连接，请再按确定！"),
                      DbFault::ConnectionLost);
}

SaveReceipt TransactionGuard::lastSave()
{
    return state().lastSave;
}

QString TransactionGuard::lastAttemptId()
{
    return state().lastAttemptId;
}

std::optional<QString> TransactionGuard::storedSave(const QString &id)
{
    const std::optional<QSqlRecord> row
        = Sql::firstRow(QStringLiteral("select 编号 from 保存记录 where 保存标识 = ?"), {id});
    if (!row)
        return std::nullopt;
    return Sql::text(row->value(0));
}

ReadTransaction::ReadTransaction()
{
    QSqlDatabase db = openConnection();
    CurrentEngine().beginRead(db);
    m_open = true;
}

ReadTransaction::~ReadTransaction()
{
    try {
        finish();
    } catch (const DbError &) {
        // Nothing was written that a failed end could lose.
    }
}

void ReadTransaction::restart()
{
    finish();
    QSqlDatabase db = openConnection();
    CurrentEngine().beginRead(db);
    m_open = true;
}

void ReadTransaction::finish()
{
    if (!m_open)
        return;
    m_open = false;
    QSqlDatabase db = openConnection();
    CurrentEngine().commit(db);
}

BulkWriteScope::BulkWriteScope()
{
    QSqlDatabase db = openConnection();
    m_saved = CurrentEngine().beginBulkWrite(db);
}

BulkWriteScope::~BulkWriteScope()
{
    try {
        QSqlDatabase db = openConnection();
        CurrentEngine().endBulkWrite(db, m_saved);
    } catch (const DbError &) {
        // The connection is gone, and its setting with it.
    }
}
