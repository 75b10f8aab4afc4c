/*
 * Gives each test its own program folder and database, removes both afterwards, and offers helpers
 * that run statements on that database. The constructor points BaseFolder at a temporary
 * directory, fixes the clock and operator, and takes either the SQLite file in the folder or a
 * newly created server database. It then builds the schema and opens it through dm, and the
 * destructor undoes these steps. Server databases and the password role are made through
 * adminExec, a short-lived connection to the server's maintenance database. refuseInserts and
 * allowInserts build the same trigger name from the table, so they pair by table.
 */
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
    // This is set before the location is chosen, because the file location comes from
    // BaseFolder::databasePath().
    BaseFolder::setPath(m_dir.path());
    Clock::setFixed(fixedNow());
    SetCurrentOperator(QStringLiteral("0001"), QString());
    m_location = onServer() ? createServerDatabase() : DatabaseLocation::file(BaseFolder::databasePath());
    // What the program chooses when it starts (TMAIN, tools) is this database too.
    if (onServer())
        qputenv("HYJF_DATABASE", m_location.target.toUtf8());
    QString error;
    // A failure here ends the whole test process through qFatal, not just the current test.
    if (!Schema::createDatabase(m_location, &error))
        qFatal("cannot create the test database: %s", qPrintable(error));
    // With openDatabase false the schema is still created, but dm stays closed.
    if (openDatabase && !dm.open(m_location, &error))
        qFatal("cannot open the test database: %s", qPrintable(error));
}

Fixture::~Fixture()
{
    // dm is closed before the server database is dropped. The environment variable is cleared so
    // that nothing started later is pointed at a database that no longer exists.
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
    // Read once per process from the conninfo file in HYJF_TEST_PGDIR, and trimmed so that
    // parameters callers append follow it directly. A missing file ends the process.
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
    // The fixed connection name is added and removed within each call. The inner block destroys db
    // and q before removeDatabase, so no handle to the connection is alive when it is removed.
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
    // The process id plus a static counter keep names apart across fixtures and across test
    // processes sharing one server: the second call in process 4242 makes t4242_2.
    const QString name = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    adminExec(QStringLiteral("create database \"%1\"").arg(name));
    return DatabaseLocation::server(serverConninfo() + QStringLiteral(" dbname=") + name);
}

void Fixture::dropServerDatabase(const DatabaseLocation &location)
{
    // The name is whatever follows the last dbname=, which is where createServerDatabase put it:
    // "host=h dbname=t4242_2" gives t4242_2. With (force) ends sessions still on that database,
    // and if exists lets one that is already gone pass.
    const QString name = location.target.section(QStringLiteral("dbname="), -1).trimmed();
    adminExec(QStringLiteral("drop database if exists \"%1\" with (force)").arg(name));
}

QString Fixture::passwordConninfo(const QString &password)
{
    static bool made = false;
    if (!made) {
        // The role is made at most once per process, and the do block looks in pg_roles first, so
        // a role left by an earlier process raises no error.
        adminExec(QStringLiteral("do $$begin if not exists (select from pg_roles where rolname = 'hyjf_password') "
                                 "then create role hyjf_password login password 'right'; end if; end$$"));
        made = true;
    }
    return serverConninfo() + QStringLiteral(" user=hyjf_password dbname=postgres password=") + password;
}

QString Fixture::file(const QString &relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

void Fixture::exec(const QString &statement, const QVariantList &values)
{
    // With values, the statement goes through Sql::exec as a prepared statement. Without values,
    // it runs unprepared on the default connection.
    if (!values.isEmpty()) {
        Sql::exec(statement, values);
        return;
    }
    // Sent as it is: a server prepares no schema change (create, drop, alter).
    QSqlQuery q(QSqlDatabase::database());
    if (!q.exec(statement))
        throw DbError::from(q.lastError());
}

void Fixture::refuseInserts(const QString &table, const QString &message)
{
    const QString name = QStringLiteral("\"refuse %1\"").arg(table);
    QString text = message;
    // Single quotes are doubled so that the message fits inside an SQL string literal.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (onServer()) {
        // On the server % is doubled too, because RAISE reads % as a format mark: "50% off" is
        // written as '50%% off' and raised as "50% off". The two-argument arg fills %1 and %2 in a
        // single pass, so a % inside the message is never read as an argument mark.
        exec(QStringLiteral("create function %1() returns trigger language plpgsql as "
                            "$$begin raise exception '%2'; end$$")
                 .arg(name, QString(text).replace(QLatin1Char('%'), QStringLiteral("%%"))));
        exec(QStringLiteral("create trigger %1 before insert on \"%2\" for each row execute function %1()")
                 .arg(name, table));
    } else {
        exec(QStringLiteral("create trigger %1 before insert on \"%2\" begin select raise(abort, '%3'); end")
                 .arg(name, table, text));
    }
}

void Fixture::allowInserts(const QString &table)
{
    const QString name = QStringLiteral("\"refuse %1\"").arg(table);
    if (onServer()) {
        // The trigger is dropped before the function, because the trigger depends on it.
        exec(QStringLiteral("drop trigger %1 on \"%2\"").arg(name, table));
        exec(QStringLiteral("drop function %1()").arg(name));
    } else {
        exec(QStringLiteral("drop trigger %1").arg(name));
    }
}

void Fixture::endConnectionOnInsert(const QString &table)
{
    // The function ends its own backend and then sleeps, so the insert cannot complete before the
    // termination lands. Create or replace lets several tables share the function.
    exec(QStringLiteral("create or replace function \"end connection\"() returns trigger language plpgsql as "
                        "$$begin perform pg_terminate_backend(pg_backend_pid()); perform pg_sleep(5); return new; end$$"));
    exec(QStringLiteral("create trigger \"end connection\" before insert on \"%1\" for each row "
                        "execute function \"end connection\"()")
             .arg(table));
}

QString Fixture::notANumberText(const QString &label, const QString &typed)
{
    return onServer() ? QStringLiteral("“%1”不是数字，不能保存！").arg(typed)
                      : QStringLiteral("“%1”只能填写数字，不能保存！").arg(label);
}

QVariant Fixture::scalar(const QString &statement, const QVariantList &values)
{
    return Sql::scalar(statement, values);
}

int Fixture::count(const QString &table, const QString &where, const QVariantList &values)
{
    // The table name is quoted and the condition is appended as written, with its ? marks bound to
    // values: count("T", "a = ?", {1}) runs select count(*) from "T" where a = ?.
    QString statement = QStringLiteral("select count(*) from \"%1\"").arg(table);
    if (!where.isEmpty())
        statement += QStringLiteral(" where ") + where;
    return Sql::scalar(statement, values).toInt();
}

void Fixture::writeIni(const QByteArray &bytes)
{
    QFile f(BaseFolder::iniPath());
    // A short write counts as a failure, and either failure ends the process.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the settings file");
}
