#include "fixture.h"

#include "common/basefolder.h"
#include "common/clock.h"
#include "common/session.h"
#include "data/schema.h"
#include "data/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

Fixture::Fixture(bool openDatabase)
{
    QDir dir(m_dir.path());
    dir.mkpath(QStringLiteral("database"));
    dir.mkpath(QStringLiteral("backup"));
    dir.mkpath(QStringLiteral("image"));
    BaseFolder::setPath(m_dir.path());
    Clock::setFixed(fixedNow());
    SetCurrentOperator(QStringLiteral("0001"), QString());
    m_location = onServer() ? createServerDatabase() : DatabaseLocation::file(BaseFolder::databasePath());
    // What the program chooses when it starts (TMAIN, tools) is this database too.
    if (onServer())
        qputenv("HYJF_DATABASE", m_location.target.toUtf8());
    QString error;
    if (!Schema::createDatabase(m_location, &error))
        qFatal("cannot create the test database: %s", qPrintable(error));
    if (openDatabase && !dm.open(m_location, &error))
        qFatal("cannot open the test database: %s", qPrintable(error));
}

Fixture::~Fixture()
{
    dm.close();
    if (onServer()) {
        qunsetenv("HYJF_DATABASE");
        dropServerDatabase(m_location);
    }
    Clock::setFixed({});
    BaseFolder::setPath({});
}

bool Fixture::onServer()
{
    return qEnvironmentVariable("HYJF_TEST_ENGINE") == QLatin1String("PostgreSQL");
}

QString Fixture::serverConninfo()
{
    static const QString conninfo = [] {
        QFile f(QDir(qEnvironmentVariable("HYJF_TEST_PGDIR")).filePath(QStringLiteral("conninfo")));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("the test server is not running: no %s", qPrintable(f.fileName()));
        return QString::fromUtf8(f.readAll()).trimmed();
    }();
    return conninfo;
}

namespace {

// Runs one statement on the test server's maintenance database.
void adminExec(const QString &statement)
{
    const QString name = QStringLiteral("fixture-admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(Fixture::serverConninfo() + QStringLiteral(" dbname=postgres"));
        if (!db.open())
            qFatal("cannot reach the test server: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(statement))
            qFatal("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

DatabaseLocation Fixture::createServerDatabase()
{
    static int made = 0;
    const QString name = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    adminExec(QStringLiteral("create database \"%1\"").arg(name));
    return DatabaseLocation::server(serverConninfo() + QStringLiteral(" dbname=") + name);
}

void Fixture::dropServerDatabase(const DatabaseLocation &location)
{
    const QString name = location.target.section(QStringLiteral("dbname="), -1).trimmed();
    adminExec(QStringLiteral("drop database if exists \"%1\" with (force)").arg(name));
}

QString Fixture::file(const QString &relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

void Fixture::exec(const QString &statement, const QVariantList &values)
{
    Sql::exec(statement, values);
}

QVariant Fixture::scalar(const QString &statement, const QVariantList &values)
{
    return Sql::scalar(statement, values);
}

int Fixture::count(const QString &table, const QString &where, const QVariantList &values)
{
    QString statement = QStringLiteral("select count(*) from \"%1\"").arg(table);
    if (!where.isEmpty())
        statement += QStringLiteral(" where ") + where;
    return Sql::scalar(statement, values).toInt();
}

void Fixture::writeIni(const QByteArray &bytes)
{
    QFile f(BaseFolder::iniPath());
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the settings file");
}
