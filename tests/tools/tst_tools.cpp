/*
 * Tests the shop's command-line tools, run as separate processes from the folder in HYJF_DIST, and
 * Migration::compare, called directly. Each test makes a Fixture and an empty target, which is a
 * new file or, when Fixture::onServer, a new server database. It runs a tool through runTool and
 * then opens its own connection with Open to check tables, row counts, ledger sums, indexes and
 * row contents. The migration tests need the server and skip without it. seedTrickyFile builds the
 * source file whose awkward rows the migration and the comparison must carry. Server databases
 * made here are dropped at the end of each test.
 */
#include "data/engine.h"
#include "data/migration.h"
#include "data/schema.h"
#include "support/fixture.h"
#include "support/testmain.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {

// exitCode stays -1 when the tool did not finish or crashed, so any comparison with 0, 1 or 2
// fails.
struct ToolRun
{
    int exitCode = -1;
    QString out, err;
};

// Starts the tool from HYJF_DIST and waits up to 240 seconds. On timeout or an abnormal exit it
// returns the default run, with empty output.
ToolRun runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("HYJF_DIST") + "/" + tool, arguments);
    ToolRun run;
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A database of this engine that holds nothing yet: a new file's path, or a new database on
// the test server (dropped by the owner).
DatabaseLocation emptyTarget(const Fixture &fx, const QString &name)
{
    return Fixture::onServer() ? Fixture::createServerDatabase() : DatabaseLocation::file(fx.file(name));
}

// A file target lives in the fixture's folder, so only a server database is dropped here.
void dropTarget(const DatabaseLocation &location)
{
    if (location.isServer())
        Fixture::dropServerDatabase(location);
}

// A connection of its own to a database, closed and removed when it goes.
class Open
{
public:
    // Connects through the engine for the location's kind under the given connection name. Two
    // Open objects alive together need different names, hence "from", "to" and "tricky". A failed
    // connect ends the whole test run.
    explicit Open(const DatabaseLocation &location, const QString &name = "tools-check")
        : m_name(name)
    {
        QString error;
        if (!EngineFor(location.kind).connect(location, m_name, &error))
            qFatal("cannot open %s: %s", qPrintable(location.describe()), qPrintable(error));
    }
    ~Open()
    {
        // The handle from database() is a temporary that is gone before removeDatabase, so no copy
        // keeps the connection in use.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    QStringList tables() const
    {
        QSqlDatabase handle = db();
        return engine().tablesPresent(handle);
    }
    const Engine &engine() const
    {
        // The engine is picked from the driver name: QPSQL means PostgreSQL, and any other driver
        // means SQLite.
        return EngineFor(db().driverName() == "QPSQL" ? EngineKind::PostgreSQL : EngineKind::SQLite);
    }
    // Returns the first column of the first row. A failing statement, or one with no rows, ends
    // the run, so callers need no checks.
    QVariant scalar(const QString &statement) const
    {
        QSqlQuery q(db());
        if (!q.exec(statement) || !q.next())
            qFatal("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        return q.value(0);
    }
    void exec(const QString &statement) const
    {
        QSqlQuery q(db());
        if (!q.exec(statement))
            qFatal("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
    }
    // Every row of a table in insertion order, with the columns the program describes.
    QList<QVariantList> rows(const QString &table, const QStringList &columns) const
    {
        // Names are double-quoted for the non-ASCII table and column names. Ordering by the
        // engine's rowKey is what lets a file and a server database be compared row by row.
        QStringList names;
        for (const QString &c : columns)
            names << "\"" + c + "\"";
        QSqlQuery q(db());
        if (!q.exec(QString("select %1 from \"%2\" order by %3")
                        .arg(names.join(", "), table, engine().rowKey(table))))
            qFatal("%s: %s", qPrintable(table), qPrintable(q.lastError().text()));
        QList<QVariantList> all;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns.size(); ++i)
                row << q.value(i);
            all << row;
        }
        return all;
    }
    // "where 1 = 0" returns no rows, but the record still carries the column names in table order.
    // The engine's hidden columns are left out so the lists of two engines can match. The result
    // of exec is not checked, so an unknown table gives an empty list.
    QStringList columns(const QString &table) const
    {
        QSqlQuery q(db());
        q.exec(QString("select * from \"%1\" where 1 = 0").arg(table));
        QStringList names;
        const QStringList hidden = engine().hiddenColumns(table);
        for (int i = 0; i < q.record().count(); ++i)
            if (!hidden.contains(q.record().fieldName(i)))
                names << q.record().fieldName(i);
        return names;
    }

private:
    QString m_name;
};

// Members whose points differ from the sum of their journal rows, and consumption rows
// without a journal row: both none in a shop the seeder writes.
QString ledgerFaults(const Open &db)
{
    // The 0.005 tolerance keeps binary rounding of summed amounts from counting as a difference.
    const int members = db.scalar("select count(*) from 会员卡信息 m where abs(coalesce(m.积分, 0) - "
                                  "(select coalesce(sum(j.增减积分), 0) from 流水记录 j where j.会员卡号 = m.会员卡号)) > 0.005")
                            .toInt();
    // A consumption row is an orphan when no journal row has its 编号.
    const int orphans = db.scalar("select count(*) from 消费记录 c where not exists "
                                  "(select 1 from 流水记录 j where j.编号 = c.编号)")
                            .toInt();
    return QString("%1 members off, %2 orphan lines").arg(members).arg(orphans);
}

// A shop's file with what a plain copy could get wrong: rows whose insertion order is not
// their key order, a deleted last product (its number must not be given again), card
// numbers a cleanup kept, texts with quotes, tabs, line breaks, backslashes and characters
// outside the BMP, and amounts that binary floating point cannot hold exactly.
void seedTrickyFile(const QString &path)
{
    // Here the path is given as a plain argument, not with --database.
    const ToolRun seed = runTool("huiyuanjifen-seed", {path, "--members", "60", "--journal", "500"});
    QCOMPARE(seed.exitCode, 0);
    Open file(DatabaseLocation::file(path), "tricky");
    // Operator 0009 goes in before 0003 and OLD-2 before OLD-1, so insertion order differs from
    // key order. ZZ1 is inserted and then deleted, which raises the autoincrement sequence of 商品档案
    // past every remaining row. Q1's two journal rows add up to its 12345.67 balance, so the
    // ledger stays consistent. 0.1 and 0.2 have no exact binary value.
    for (const char *statement : {
             "insert into 操作员 (操作员, 姓名) values ('0009', '后来的')",
             "insert into 操作员 (操作员, 姓名) values ('0003', '最后的')",
             "insert into 停用卡号 (旧卡号) values ('OLD-2'), ('OLD-1')",
             "insert into 商品档案 (商品编号, 商品名称, 预设单价) values ('ZZ1', '删掉的', 1)",
             "delete from 商品档案 where 商品编号 = 'ZZ1'",
             "insert into 会员卡信息 (会员卡号, 会员姓名, 地址, 积分) values ('Q1', 'O''Brien \"引号\"', "
             "'第一行' || char(10) || '第二行' || char(9) || '\\N \\ 😀', 12345.67)",
             "insert into 流水记录 (编号, 会员卡号, 增减积分, 返现金, 日期) values ('9000000001', 'Q1', 12345.67, 0.1, "
             "'2026-03-14')",
             "insert into 流水记录 (编号, 会员卡号, 增减积分, 返现金, 日期) values ('9000000002', 'Q1', 0, 0.2, "
             "'2026-03-14')",
             "update 小票 set 票尾 = null"}) {
        file.exec(QString::fromUtf8(statement));
    }
}

} // namespace

class TestTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mkdb();
    void seedKeepsTheLedger();
    void migrateKeepsEveryRow();
    void migrateRefuses_data();
    void migrateRefuses();
    void compareFindsDifferences_data();
    void compareFindsDifferences();
};

void TestTools::mkdb()
{
    Fixture fx(false);
    // The fixture's database holds the tables already: refused, untouched.
    ToolRun refused = runTool("huiyuanjifen-mkdb", {"--database", fx.location().target});
    QCOMPARE(refused.exitCode, 1);
    // On failure the message shows what the tool wrote to stdout.
    QVERIFY2(!refused.err.trimmed().isEmpty(), qPrintable(refused.out));

    // The second run uses the "--database=X" form, so both argument spellings get exercised.
    const DatabaseLocation target = emptyTarget(fx, "new.mdb");
    const ToolRun made = runTool("huiyuanjifen-mkdb", {"--database=" + target.target});
    QCOMPARE(made.exitCode, 0);
    {
        Open db(target);
        QCOMPARE(db.engine().kind(), target.kind);
        const QStringList present = db.tables();
        for (const QString &t : Schema::tableNames() + Schema::addedTableNames())
            QVERIFY2(present.contains(t), qPrintable(t));
        // Only the first row is read, so this requires operator 0001 to be the row mkdb returns
        // first.
        QCOMPARE(db.scalar("select 操作员 from 操作员").toString(), QString("0001"));
    }
    // Made once: a second run finds the tables.
    QCOMPARE(runTool("huiyuanjifen-mkdb", {"--database", target.target}).exitCode, 1);
    dropTarget(target);
}

void TestTools::seedKeepsTheLedger()
{
    Fixture fx(false);
    const DatabaseLocation target = emptyTarget(fx, "seeded.mdb");
    const ToolRun seed = runTool("huiyuanjifen-seed", {"--database", target.target, "--members", "50", "--journal",
                                                       "400", "--consumption", "300"});
    QVERIFY2(seed.exitCode == 0, qPrintable(seed.err));
    {
        Open db(target);
        QCOMPARE(db.scalar("select count(*) from 会员卡信息").toInt(), 50);
        QCOMPARE(db.scalar("select count(*) from 流水记录").toInt(), 400);
        QCOMPARE(db.scalar("select count(*) from 消费记录").toInt(), 300);
        QCOMPARE(ledgerFaults(db), QString("0 members off, 0 orphan lines"));
        // The indexes dropped for the load are all back.
        for (const QString &index : Schema::indexStatements(target.kind, {"流水记录", "消费记录"})) {
            // Takes the text between the first and second double quote, the first quoted name in
            // the statement. For example, create index "ix_a" on ... gives ix_a.
            const QString name = index.section('"', 1, 1);
            // Each engine lists its indexes in its own catalog.
            const QString where = target.isServer() ? "from pg_indexes where indexname = '%1'"
                                                    : "from sqlite_master where type = 'index' and name = '%1'";
            QVERIFY2(db.scalar("select count(*) " + where.arg(name)).toInt() == 1, qPrintable(name));
        }
    }
    // Seeding never writes into a database that has a shop already.
    QCOMPARE(runTool("huiyuanjifen-seed", {"--database", target.target, "--members", "5", "--journal", "5"}).exitCode, 1);
    dropTarget(target);
}

void TestTools::migrateKeepsEveryRow()
{
    if (!Fixture::onServer())
        QSKIP("moves a file onto the test server");
    Fixture fx(false);
    const QString file = fx.file("shop.mdb");
    seedTrickyFile(file);
    const DatabaseLocation server = Fixture::createServerDatabase();
    const ToolRun run = runTool("huiyuanjifen-migrate", {file, "--database", server.target});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    // "行数  2 / 2" means OLD-1 and OLD-2 were counted in both source and target.
    QVERIFY(run.out.contains("迁移完成，全部检查一致"));
    QVERIFY(!run.out.contains("不一致"));
    for (const QString &line : {"停用卡号：行数  2 / 2", "商品档案：行数", "账目：积分与流水合计不符的会员  0 / 0"})
        QVERIFY2(run.out.contains(line), qPrintable(line));
    {
        Open from(DatabaseLocation::file(file), "from");
        Open to(server, "to");
        // For each table, the server's columns must match the file's, in the same order. Rows are
        // then compared as text: a null must stay null, and a non-null value must not turn null.
        for (const QString &table : Schema::tableNames() + Schema::addedTableNames()) {
            const QStringList columns = from.columns(table);
            QCOMPARE(to.columns(table), columns);
            const QList<QVariantList> a = from.rows(table, columns), b = to.rows(table, columns);
            QCOMPARE(b.size(), a.size());
            for (qsizetype r = 0; r < a.size(); ++r)
                for (qsizetype c = 0; c < columns.size(); ++c)
                    QVERIFY2(a[r][c].isNull() ? b[r][c].isNull()
                                              : !b[r][c].isNull() && a[r][c].toString() == b[r][c].toString(),
                             qPrintable(QString("%1 row %2 %3: %4 / %5")
                                            .arg(table).arg(r).arg(columns[c], a[r][c].toString(), b[r][c].toString())));
        }
        // The deleted product's number stays given.
        const int next = from.scalar("select seq from sqlite_sequence where name = '商品档案'").toInt() + 1;
        to.exec("insert into 商品档案 (商品编号, 商品名称) values ('NEW', '新')");
        QCOMPARE(to.scalar("select 编号 from 商品档案 where 商品编号 = 'NEW'").toInt(), next);
        // The row inserted last on the server must still sort last by rowKey, even though its key
        // '0002x' sorts before '0009'.
        to.exec("insert into 操作员 (操作员, 姓名) values ('0002x', '新来的')");
        QCOMPARE(to.rows("操作员", {"操作员"}).last().first().toString(), QString("0002x"));
    }
    Fixture::dropServerDatabase(server);
}

void TestTools::migrateRefuses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    // Each refused input exits with 1. A missing target exits with 2.
    QTest::newRow("target holds a table") << "not empty" << 1;
    QTest::newRow("no such file") << "missing" << 1;
    QTest::newRow("a text file") << "text" << 1;
    QTest::newRow("another program's database") << "foreign" << 1;
    QTest::newRow("a file as the target") << "file target" << 1;
    QTest::newRow("no target") << "no target" << 2;
}

void TestTools::migrateRefuses()
{
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    if (!Fixture::onServer())
        QSKIP("moves a file onto the test server");
    Fixture fx(false);
    // By default the source is the fixture's own database.
    QString file = fx.location().target;
    const DatabaseLocation server = Fixture::createServerDatabase();
    if (kind == "not empty") {
        // The temporary Open closes its connection as soon as exec returns.
        Open(server).exec("create table 别的程序 (x integer)");
    } else if (kind == "missing") {
        file = fx.file("nothing.mdb");
    } else if (kind == "text") {
        file = fx.file("notes.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One hundred lines of comma-separated text: a file that is not a database at all.
        f.write(QByteArray("会员卡号,积分\n").repeated(100));
    } else if (kind == "foreign") {
        file = fx.file("other.db");
        // A SQLite file with one table of a matching name but none of the program's schema.
        Open(DatabaseLocation::file(file)).exec("create table 会员卡信息 (会员卡号 text)");
    }
    QStringList arguments{file};
    // "file target" passes a file path where a server database is expected.
    if (kind == "file target")
        arguments << "--database" << fx.file("copy.mdb");
    else if (kind != "no target")
        arguments << "--database" << server.target;
    const ToolRun run = runTool("huiyuanjifen-migrate", arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(!run.err.trimmed().isEmpty());
    QVERIFY(!run.out.contains("迁移完成"));
    {
        Open db(server);
        // After a refusal the server database must hold only what the test itself put there.
        QCOMPARE(db.tables(), kind == "not empty" ? QStringList({"别的程序"}) : QStringList());
    }
    // A refused "file target" run must not create the file either.
    QVERIFY(!QFile::exists(fx.file("copy.mdb")));
    Fixture::dropServerDatabase(server);
}

void TestTools::compareFindsDifferences_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("differing");
    // Each row applies one change to the server copy and lists, in the order compare returns them,
    // the exact subjects whose check must disagree. For example, deleting OLD-1 changes both the
    // row count and the total character count.
    QTest::newRow("a row lost") << "delete from 停用卡号 where 旧卡号 = 'OLD-1'"
                                << QStringList({"停用卡号：行数", "停用卡号：文字总字数"});
    QTest::newRow("a cent") << "update 流水记录 set 返现金 = 0.11 where 编号 = '9000000001'"
                            << QStringList({"流水记录.返现金：合计"});
    // Lowering Q1's balance by one cent makes it differ from its journal sum, so the two ledger
    // checks disagree as well as the balance total.
    QTest::newRow("a balance") << "update 会员卡信息 set 积分 = 12345.66 where 会员卡号 = 'Q1'"
                               << QStringList({"会员卡信息.积分：合计", "账目：积分与流水合计不符的会员",
                                               "账目：不符之差的绝对值合计"});
    QTest::newRow("a character") << "update 会员卡信息 set 会员姓名 = 'O''Brien' where 会员卡号 = 'Q1'"
                                 << QStringList({"会员卡信息：文字总字数"});
    // Prefixing 'X' lengthens one journal number by a character and leaves the smallest
    // consumption 编号 without a journal row.
    QTest::newRow("an orphan line") << "update 流水记录 set 编号 = 'X' || 编号 where 编号 = (select min(编号) from 消费记录)"
                                    << QStringList({"流水记录：文字总字数", "账目：不属于任何流水编号的消费记录"});
}

void TestTools::compareFindsDifferences()
{
    QFETCH(QString, change);
    QFETCH(QStringList, differing);
    if (!Fixture::onServer())
        QSKIP("compares a file with the test server");
    Fixture fx(false);
    const QString file = fx.file("shop.mdb");
    seedTrickyFile(file);
    const DatabaseLocation server = Fixture::createServerDatabase();
    QCOMPARE(runTool("huiyuanjifen-migrate", {file, "--database", server.target}).exitCode, 0);
    {
        Open from(DatabaseLocation::file(file), "from");
        Open to(server, "to");
        // Only the server copy changes. The file stays as the migration's source.
        to.exec(change);
        QStringList found;
        // found keeps compare's order, and QCOMPARE needs the same order as the data row.
        for (const MigrationCheck &c : Migration::compare(from.db(), to.db()))
            if (!c.agrees())
                found << c.subject;
        QCOMPARE(found, differing);
    }
    Fixture::dropServerDatabase(server);
}

HYJF_TEST_MAIN(TestTools)
#include "tst_tools.moc"
