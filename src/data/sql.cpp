#include "sql.h"

#include "enginetext.h"

#include "common/numtext.h"

#include <QHash>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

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

DbError DbError::from(const QSqlError &error)
{
    const Engine &engine = CurrentEngine();
    return DbError(errorText(error), engine.classify(error), engine.faultColumn(error));
}

namespace {

QSqlDatabase openConnection()
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库没有连接"));
    return db;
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
};

PreparedStatements &prepared()
{
    static PreparedStatements p;
    return p;
}

// The prepared statement, or nothing when it must be prepared afresh (another number of
// values than the first time: the engine's error is then the plain path's).
QSqlQuery *preparedQuery(const QString &statement, const QVariantList &values)
{
    QSqlDatabase db = openConnection();
    PreparedStatements &p = prepared();
    if (p.driver != db.driver()) {
        p.entries.clear();
        p.driver = db.driver();
    }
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

void forgetPreparedStatements()
{
    prepared().entries.clear();
    prepared().driver = nullptr;
}

QSqlQuery exec(const QString &statement, const QVariantList &values)
{
    QSqlQuery q(openConnection());
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        throw DbError::from(q.lastError());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError::from(q.lastError());
    return q;
}

int execute(const QString &statement, const QVariantList &values)
{
    if (QSqlQuery *q = preparedQuery(statement, values)) {
        const int changed = q->numRowsAffected();
        q->finish();
        return changed;
    }
    QSqlQuery q = exec(statement, values);
    return q.numRowsAffected();
}

QVariant scalar(const QString &statement, const QVariantList &values)
{
    if (QSqlQuery *q = preparedQuery(statement, values)) {
        const QVariant value = q->next() ? q->value(0) : QVariant();
        q->finish();
        return value;
    }
    QSqlQuery q = exec(statement, values);
    if (!q.next())
        return {};
    return q.value(0);
}

std::optional<QSqlRecord> firstRow(const QString &statement, const QVariantList &values)
{
    if (QSqlQuery *q = preparedQuery(statement, values)) {
        std::optional<QSqlRecord> row;
        if (q->next())
            row = q->record();
        q->finish();
        return row;
    }
    QSqlQuery q = exec(statement, values);
    if (!q.next())
        return std::nullopt;
    return q.record();
}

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

} // namespace Sql

TransactionGuard::TransactionGuard()
{
    QSqlDatabase db = openConnection();
    CurrentEngine().begin(db);
    m_open = true;
}

TransactionGuard::~TransactionGuard()
{
    if (!m_open)
        return;
    try {
        QSqlDatabase db = openConnection();
        CurrentEngine().rollback(db);
    } catch (const DbError &) {
        // The engine rolls back by itself after some failures; nothing is left open then.
    }
}

void TransactionGuard::commit()
{
    QSqlDatabase db = openConnection();
    CurrentEngine().commit(db);
    m_open = false;
}
