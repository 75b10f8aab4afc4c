/*
 * Opens its own uniquely named connection for each ReadConnection, so several can exist beside the
 * data module's own, and runs prepared statements on it. Failures reach the caller as DbError,
 * with the engine passed along to form the message.
 */
#include "readconnection.h"

#include "dm1frm.h"
#include "engine.h"
#include "sql.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QUuid>

DatabaseLocation ReadConnection::currentLocation()
{
    // With no data module, or a closed one, the location comes back empty, which the constructor
    // refuses.
    const TDM1 *dm = TDM1::instance();
    if (!dm || !dm->isOpen())
        return {};
    return dm->location();
}

ReadConnection::ReadConnection(const DatabaseLocation &location)
    : m_engine(EngineFor(location.kind))
    , m_name(QStringLiteral("read-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    if (location.target.isEmpty())
        throw DbError(QStringLiteral("数据库没有连接"));
    // A file that is not there would be made empty by the driver.
    if (!location.isServer() && !QFileInfo::exists(location.target))
        throw DbError(QStringLiteral("数据库文件不存在: %1").arg(location.target));
    QString why;
    if (!m_engine.connect(location, m_name, &why))
        throw DbError(why);
}

ReadConnection::~ReadConnection()
{
    {
        // The handle lives in its own block so that no QSqlDatabase copy is alive when
        // removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery ReadConnection::exec(const QString &statement, const QVariantList &values) const
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    // Forward-only spares the driver from keeping rows for scrolling back on long reads.
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        throw DbError::from(q.lastError(), m_engine);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError::from(q.lastError(), m_engine);
    return q;
}
