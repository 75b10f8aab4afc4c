/*
 * Owns the program's default connection and checks database files. open() rolls back an
 * interrupted save, checks a file's header and tables, connects through the engine, reads the
 * catalogue once and runs a schema upgrade only when no required table is missing; any failure
 * removes the connection again. When the engine has a saves channel, the driver's notifications on
 * it become savedSomewhere(). SharedQuery keeps a statement and its values, checks that it
 * prepares, and emits changed() so views reload. current points at the latest TDM1 built, for
 * instance().
 */
#include "dm1frm.h"

#include "engine.h"
#include "schema.h"
#include "schemaupgrade.h"
#include "sql.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Set by each TDM1 constructor; a destructor clears it only while it still points at that object.
TDM1 *current = nullptr;

// Reads len bytes as one big-endian number: 0x10 0x00 gives 4096.
quint32 bigEndian(const QByteArray &b, int at, int len)
{
    quint32 v = 0;
    for (int i = 0; i < len; ++i)
        v = (v << 8) | uchar(b.at(at + i));
    return v;
}

// A truncated file still opens; its header tells how long it must be.
QString checkHeader(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("不是数据库文件");
    quint32 pageSize = bigEndian(header, 16, 2);
    // In the SQLite header a stored page size of 1 means 65536, which two bytes cannot hold.
    if (pageSize == 1)
        pageSize = 65536;
    // Power-of-two test: 4096 & 4095 is 0, while 3000 & 2999 is not.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("数据库文件已损坏");
    const quint32 changeCounter = bigEndian(header, 24, 4);
    const quint32 pages = bigEndian(header, 28, 4);
    const quint32 validFor = bigEndian(header, 92, 4);
    const qint64 size = f.size();
    if (size % pageSize != 0)
        return QStringLiteral("数据库文件不完整");
    // The page count is trusted only when its valid-for number equals the change counter. A file
    // of 10 pages of 4096 bytes needs 40960 bytes; a 36864-byte file passes the modulo test but
    // fails here.
    if (pages != 0 && changeCounter == validFor && qint64(pages) * pageSize > size)
        return QStringLiteral("数据库文件不完整");
    return {};
}

QString missingTables(const QStringList &present)
{
    QStringList missing;
    for (const QString &t : Schema::tableNames())
        if (!present.contains(t))
            missing << t;
    // For example "缺少数据表: A,B" when tables A and B are absent.
    return missing.isEmpty() ? QString() : QStringLiteral("缺少数据表: ") + missing.join(QLatin1Char(','));
}

QString missingTables(const Engine &engine, QSqlDatabase &db)
{
    try {
        return missingTables(engine.tablesPresent(db));
    } catch (const DbError &e) {
        // tablesPresent() throws DbError; its text becomes the problem so callers get one kind of
        // answer.
        return e.text();
    }
}

// A save cut short by a crash or a power cut leaves its rollback journal beside the file.
// The engine rolls it back at the first read of a writing connection; the read-only check
// below cannot, and would call the file broken for good. So a writing connection has that
// first read before anything else looks at the file.
void rollBackInterruptedSave(const QString &path)
{
    const QFileInfo journal(path + QStringLiteral("-journal"));
    if (!QFileInfo(path).isFile() || !journal.isFile() || journal.size() == 0)
        return;
    // A unique name keeps this connection apart from the default one and from any other check.
    const QString name = QStringLiteral("recover-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            // The result is not used; the read itself makes the engine roll the journal back,
            // waiting up to 5000 ms for other connections.
            q.exec(QStringLiteral("select count(*) from sqlite_master"));
            q.finish();
        }
        db.close();
    }
    // The connection's handle goes out of scope in the block above, so no copy of it is left when
    // it is removed.
    QSqlDatabase::removeDatabase(name);
}

} // namespace

SharedQuery::SharedQuery(QString statement, QObject *parent)
    : QObject(parent)
    , m_statement(std::move(statement))
{
}

void SharedQuery::setStatement(const QString &statement, const QVariantList &values)
{
    m_statement = statement;
    m_values = values;
    // Marked closed before the check, so a failed statement leaves the query closed.
    m_open = false;
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    QString problem;
    if (!db.isOpen()) {
        problem = QStringLiteral("数据库没有连接");
    } else {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Prepared only to test it; the query is discarded and the views run the statement
        // themselves.
        if (!q.prepare(statement)) {
            // The driver's own message is preferred; the general text is the fallback when the
            // driver gives none.
            problem = q.lastError().databaseText();
            if (problem.isEmpty())
                problem = q.lastError().text();
        }
    }
    if (!problem.isEmpty()) {
        // Grids showing the old rows empty themselves before the error is reported.
        Q_EMIT changed();
        throw DbError(problem);
    }
    m_open = true;
    Q_EMIT changed();
}

void SharedQuery::close()
{
    m_open = false;
    Q_EMIT changed();
}

void SharedQuery::refresh()
{
    Q_EMIT changed();
}

TDM1::TDM1(QObject *parent)
    : QObject(parent)
{
    current = this;
}

TDM1::~TDM1()
{
    close();
    if (current == this)
        current = nullptr;
}

TDM1 *TDM1::instance()
{
    return current;
}

bool TDM1::open(const QString &path, QString *error)
{
    return open(DatabaseLocation::file(path), error);
}

bool TDM1::open(const DatabaseLocation &location, QString *error, const OpeningProgressReport &progress)
{
    // Any earlier connection goes first, so a failed open leaves none behind.
    close();
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!location.isServer()) {
        rollBackInterruptedSave(location.target);
        const QString problem = CheckDatabaseFile(location.target);
        if (!problem.isEmpty())
            return fail(problem);
    }
    const Engine &engine = EngineFor(location.kind);
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    QString why;
    if (!engine.connect(location, name, &why))
        return fail(why);
    {
        // One read of the catalogue; a database that lacks nothing gets no schema statement,
        // which would wait for (and hold up) other counters' saves on the tables it names.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        try {
            const SchemaCatalogue catalogue = engine.catalogue(db);
            why = missingTables(catalogue.tables);
            if (why.isEmpty())
                why = SchemaUpgrade::run(location, SchemaUpgrade::missing(db, engine, catalogue), progress);
        } catch (const DbError &e) {
            why = e.text();
        }
        if (!why.isEmpty())
            db.close();
    }
    if (!why.isEmpty()) {
        QSqlDatabase::removeDatabase(name);
        return fail(why);
    }
    m_location = location;
    // The driver stays the same when a lost session is replaced, and goes with the connection.
    if (const QString channel = engine.savesChannel(); !channel.isEmpty()) {
        connect(QSqlDatabase::database(name, false).driver(), &QSqlDriver::notification, this,
                [this, channel](const QString &notice, QSqlDriver::NotificationSource source) {
                    if (notice == channel)
                        Q_EMIT savedSomewhere(source == QSqlDriver::SelfSource);
                });
    }
    return true;
}

bool TDM1::announcesSaves() const
{
    // False when closed, and on an engine without a saves channel.
    return isOpen() && !EngineFor(m_location.kind).savesChannel().isEmpty();
}

void TDM1::close()
{
    // Prepared statements are forgotten first, even when there is no connection to remove.
    Sql::forgetPreparedStatements();
    if (!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    m_location = {};
}

bool TDM1::isOpen() const
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen();
}

QString CheckDatabaseFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return QStringLiteral("找不到数据库文件");
    QString problem = checkHeader(path);
    if (!problem.isEmpty())
        return problem;
    const QString name = QStringLiteral("check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Opened read-only so that checking changes nothing in the file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            problem = db.lastError().text();
        else
            problem = missingTables(EngineFor(EngineKind::SQLite), db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}
