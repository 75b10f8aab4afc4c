/*
 * A Qt Test suite for the database layer. It covers schema creation and reference content, the
 * mkdb tool, how refusals from the engine become text for the operator, transactions, the query
 * plans of lookups and statistics, opening of damaged files and wrong servers, how the database is
 * chosen, a connection lost during a save, and prepared statements that are kept between calls.
 * Most tests build a Fixture and branch on Fixture::onServer(), so the same checks run against a
 * SQLite file or a PostgreSQL server. Some of them skip on the engine they do not concern.
 */
#include "common/basefolder.h"
#include "data/dm1frm.h"
#include "data/schema.h"
#include "data/sql.h"
#include "support/committed.h"
#include "support/fixture.h"
#include "support/queryplan.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Qt Test runs each private slot as one test case. A slot ending in _data fills a table, and the
// slot of the same name without the suffix runs once for each of its rows, reading the columns
// with QFETCH.
class TestData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void schemaHasTwelveTablesWithTheirColumns();
    void referenceContent();
    void mkdbRefusesExistingFile();
    void mkdbTakesNoOptionForAPath();
    void memberDefaultsAndQuotedNumbers();
    void numberColumnsRefuseText_data();
    void numberColumnsRefuseText();
    void quotesAreValuesNotSql();
    void transactionGuard();
    void lookupsUseIndexes_data();
    void lookupsUseIndexes();
    void statisticsReadIndexesAlone_data();
    void statisticsReadIndexesAlone();
    void statisticsIndexesAddedOnOpening();
    void openRefusesBadFiles_data();
    void openRefusesBadFiles();
    void openRefusesBadServers_data();
    void openRefusesBadServers();
    void databaseChoicePrecedence_data();
    void databaseChoicePrecedence();
    void serverLostMidSaveLeavesNothing();
    void emptyResultReadsEmpty();
    void preparedStatementsFollowTheConnection();
    void preparedStatementsHoldNoLock();
};

// Checks the tables of a fresh database against the lists in Schema. The count must match exactly,
// so any table that Schema does not name also fails the test. Columns are compared in record
// order, which means that reordering a create statement fails here too.
void TestData::schemaHasTwelveTablesWithTheirColumns()
{
    Fixture fx;
    const QSqlDatabase db = QSqlDatabase::database();
    QStringList tables = db.tables();
    // SQLite creates sqlite_sequence itself for autoincrement columns, and no schema list names
    // it, so it is dropped before counting.
    tables.removeAll("sqlite_sequence");
    QCOMPARE(Schema::tableNames().size(), 12);
    QCOMPARE(tables.size(), 12 + Schema::addedTableNames().size());
    for (const QString &t : Schema::tableNames() + Schema::addedTableNames())
        QVERIFY2(tables.contains(t), qPrintable(t));
    // A server keeps each table's insertion order in a column of its own.
    const auto columns = [&](const QString &table) {
        QStringList names;
        const QSqlRecord r = db.record(table);
        // The hidden columns depend on the engine, so each is removed by name before the
        // comparison. The engine's order is kept for the rest.
        for (int i = 0; i < r.count(); ++i)
            if (!CurrentEngine().hiddenColumns(table).contains(r.fieldName(i)))
                names << r.fieldName(i);
        return names;
    };
    QCOMPARE(columns("会员卡信息"), QStringList({"会员卡号", "卡类别", "会员姓名", "性别", "身份证号", "会员生日", "生日", "地址", "固定电话", "手机", "引荐人卡号", "引荐人姓名", "起用日期", "积分", "口头挂失标志"}));
    QCOMPARE(columns("流水记录"), QStringList({"编号", "会员卡号", "会员姓名", "增减积分", "增减原因", "退/换货说明", "兑换礼品", "返现金", "商品", "引荐人卡号", "引荐人姓名", "日期", "时间", "经手人"}));
    QCOMPARE(columns("消费记录"), QStringList({"编号", "会员卡号", "会员姓名", "商品", "单位", "数量", "消费金额", "增减原因", "退/换货说明", "日期", "时间", "经手人"}));
    QCOMPARE(columns("卡类别"), QStringList({"卡类别", "折扣", "积分比例", "自动变卡下限", "允许兑换礼品", "允许返现金"}));
    QCOMPARE(columns("挂失记录"), QStringList({"旧卡号", "新卡号", "会员姓名", "原有积分", "日期", "时间", "经手人"}));
    QCOMPARE(columns("口头挂失记录"), QStringList({"会员卡号", "会员姓名", "口头挂失日期", "口头挂失时间", "挂失经手人", "取消挂失日期", "取消挂失时间", "取消挂失经手人"}));
    QCOMPARE(columns("商品档案"), QStringList({"编号", "所属类别", "商品编号", "商品名称", "单位", "预设单价"}));
    QCOMPARE(columns("团队"), QStringList({"团队成员卡号", "团队成员姓名", "卡号", "姓名"}));
    QCOMPARE(columns("停用卡号"), QStringList({"旧卡号"}));
    // 操作员 is checked only by its size and its last name. Its 26 columns end with "23", which
    // matches the numbered flag columns 1 to 23 that referenceContent reads.
    QCOMPARE(columns("操作员").size(), 26);
    QCOMPARE(columns("操作员").last(), QString("23"));
}

// A fresh database holds no member, journal, card or product rows. It holds one operator, "0001",
// whose password is null and whose numbered flags are all 1. It also holds exactly one row each in
// 引荐积分, 自动变卡 and 小票, with the default values checked below.
void TestData::referenceContent()
{
    Fixture fx;
    for (const QString &t : {"挂失记录", "口头挂失记录", "流水记录", "会员卡信息", "消费记录", "卡类别", "商品档案", "团队"})
        QCOMPARE(fx.count(t), 0);
    QCOMPARE(fx.count("操作员"), 1);
    QSqlQuery q = Sql::exec("select * from 操作员");
    QVERIFY(q.next());
    QCOMPARE(q.value("操作员").toString(), QString("0001"));
    QCOMPARE(q.value("姓名").toString(), QString("系统管理员"));
    QVERIFY(q.value("密码").isNull());
    // The flag columns are named by their number, so QString::number(flag) is itself the column
    // name.
    for (int flag = 1; flag <= 23; ++flag)
        QCOMPARE(q.value(QString::number(flag)).toInt(), 1);
    QCOMPARE(fx.scalar("select 引荐积分 from 引荐积分").toDouble(), 0.0);
    QCOMPARE(fx.count("引荐积分"), 1);
    QCOMPARE(fx.scalar("select 自动变卡 from 自动变卡").toString(), QString("否"));
    QCOMPARE(fx.count("自动变卡"), 1);
    // The two columns are joined with '|' so that one scalar checks both the shop name and the
    // receipt footer.
    QCOMPARE(fx.scalar("select 店铺 || '|' || 票尾 from 小票").toString(), QString("青禾岭软件|谢谢惠顾！"));
    QCOMPARE(fx.count("小票"), 1);
}

// Schema::createDatabase must refuse a target that already exists. On a server, the target is a
// database that already holds the tables, and the error names 会员卡信息. On a file, the file must come
// out unchanged byte for byte.
void TestData::mkdbRefusesExistingFile()
{
    if (Fixture::onServer()) {
        // A database that holds the tables already is refused, and keeps its rows.
        Fixture fx;
        fx.exec("insert into 会员卡信息 (会员卡号) values ('A1')");
        QString error;
        QVERIFY(!Schema::createDatabase(fx.location(), &error));
        QVERIFY(error.contains("会员卡信息"));
        QCOMPARE(fx.count("会员卡信息"), 1);
        return;
    }
    Fixture fx(false);
    const QString path = BaseFolder::databasePath();
    // The file is read inside a lambda so that the QFile closes before createDatabase touches the
    // path. Its open result is checked later, when the file is read again.
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QString error;
    QVERIFY(!Schema::createDatabase(path, &error));
    QVERIFY(!error.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// Runs the built huiyuanjifen-mkdb from HYJF_DIST in the base folder, passing "--help". The tool
// must exit normally with code 2 within 10000 ms, and must not have made a database file named
// "--help", which would mean the option was taken as a path.
void TestData::mkdbTakesNoOptionForAPath()
{
    Fixture fx(false);
    QProcess mkdb;
    mkdb.setWorkingDirectory(BaseFolder::path());
    mkdb.start(qEnvironmentVariable("HYJF_DIST") + "/huiyuanjifen-mkdb", {"--help"});
    QVERIFY(mkdb.waitForFinished(10000));
    QCOMPARE(mkdb.exitStatus(), QProcess::NormalExit);
    QCOMPARE(mkdb.exitCode(), 2);
    QVERIFY(!QFile::exists(QDir(BaseFolder::path()).filePath("--help")));
}

// A new member gets 积分 0 and 口头挂失标志 0 from the column defaults. The first update binds "5" as a
// QString, and the cast to numeric turns it into the number 5.
void TestData::memberDefaultsAndQuotedNumbers()
{
    Fixture fx;
    fx.exec("insert into 会员卡信息 (会员卡号, 会员姓名) values (?, ?)", {"A1", "张三"});
    QCOMPARE(fx.scalar("select 积分 from 会员卡信息 where 会员卡号 = ?", {"A1"}).toDouble(), 0.0);
    QCOMPARE(fx.scalar("select 口头挂失标志 from 会员卡信息").toInt(), 0);
    // Numbers held as text by the windows are converted by the engine.
    fx.exec("update 会员卡信息 set 积分 = round(cast(积分 + ? as numeric), 2) where 会员卡号 = ?", {QString("5"), "A1"});
    QCOMPARE(fx.scalar("select 积分 from 会员卡信息").toDouble(), 5.0);
    // Each step rounds to two places, so adding 0.1 a thousand times gives exactly 5 + 1000 × 0.1
    // = 105. Sql::text must then render that value as "105".
    for (int i = 0; i < 1000; ++i)
        fx.exec("update 会员卡信息 set 积分 = round(cast(积分 + ? as numeric), 2) where 会员卡号 = ?", {0.1, "A1"});
    QCOMPARE(Sql::text(fx.scalar("select 积分 from 会员卡信息")), QString("105"));
}

// Each row holds a statement the engine must refuse, the text expected for it, and whether that
// text is compared whole or only searched for within the error.
void TestData::numberColumnsRefuseText_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("explained"); // what the operator reads
    QTest::addColumn<bool>("exact"); // or a part of the engine's own text
    // %1 is the label the operator sees, and it is not always the column name: the "empty
    // discount" row writes column 折扣 but expects the label 消费折扣率.
    const QString number = "“%1”只能填写数字，不能保存！";
    QTest::newRow("ratio") << "insert into 卡类别 (卡类别, 积分比例) values ('金卡', 'abc')"
                           << number.arg("积分比例") << true;
    QTest::newRow("empty discount") << "insert into 卡类别 (卡类别, 折扣) values ('金卡', '')"
                                    << number.arg("消费折扣率") << true;
    QTest::newRow("price") << "insert into 商品档案 (商品名称, 预设单价) values ('x', '1.2.3')"
                           << number.arg("预设单价") << true;
    QTest::newRow("points") << "insert into 会员卡信息 (会员卡号, 积分) values ('B', 'x')"
                            << number.arg("积分") << true;
    // The duplicate rows rely on the test inserting 'DUP' into 会员卡信息 and 卡类别 first. The operator
    // row relies on the reference operator "0001".
    QTest::newRow("duplicate card") << "insert into 会员卡信息 (会员卡号) values ('DUP')"
                                    << "“会员卡号”已经存在，不能重复！" << true;
    QTest::newRow("duplicate category") << "insert into 卡类别 (卡类别) values ('DUP')"
                                        << "“卡类别”已经存在，不能重复！" << true;
    QTest::newRow("duplicate operator") << "insert into 操作员 (操作员) values ('0001')"
                                        << "“操作员编号”已经存在，不能重复！" << true;
    QTest::newRow("no card") << "insert into 会员卡信息 (会员姓名) values ('无卡')"
                             << "“会员卡号”不能为空，不能保存！" << true;
    // Refusals no operator can cause keep the engine's text.
    QTest::newRow("flag") << "insert into 会员卡信息 (会员卡号, 口头挂失标志) values ('B', 5)"
                          << "口头挂失标志" << false;
    QTest::newRow("no table") << "insert into 没有的表 values (1)" << "没有的表" << false;
}

// The engine refuses what does not fit a column, and the operator reads why in Chinese.
void TestData::numberColumnsRefuseText()
{
    QFETCH(QString, statement);
    QFETCH(QString, explained);
    QFETCH(bool, exact);
    Fixture fx;
    fx.exec("insert into 会员卡信息 (会员卡号) values ('DUP')");
    // The quoted '95' is accepted and stored as a number, as 折扣 + 1 = 96 shows, so only text that
    // is not numeric is refused.
    fx.exec("insert into 卡类别 (卡类别, 折扣) values ('DUP', '95')");
    QCOMPARE(fx.scalar("select 折扣 + 1 from 卡类别").toDouble(), 96.0);
    // When the expected text follows the number template, Fixture::notANumberText rebuilds it from
    // the label and the value. section('\'', -2, -2) takes the text between the last two single
    // quotes: "abc" for the ratio row, an empty string for the discount row, "1.2.3" for the price
    // row.
    static const QRegularExpression field("^“([^”]*)”只能填写数字，不能保存！$");
    const QRegularExpressionMatch m = field.match(explained);
    if (m.hasMatch())
        explained = Fixture::notANumberText(m.captured(1), statement.section('\'', -2, -2));
    const int members = fx.count("会员卡信息");
    // Each statement is tried through both Sql::exec and the prepared Sql::execute, so both paths
    // must translate the engine's error in the same way.
    for (const bool prepared : {false, true}) {
        try {
            if (prepared)
                Sql::execute(statement);
            else
                Sql::exec(statement);
            // This line is reached only if no DbError was thrown.
            QFAIL("the engine accepted it");
        } catch (const DbError &e) {
            if (exact)
                QCOMPARE(e.text(), explained);
            else
                QVERIFY2(e.text().contains(explained), qPrintable(e.text()));
        }
    }
    // The member count is taken after both attempts, so no refused insert may leave a row behind.
    QCOMPARE(fx.count("会员卡信息"), members);
}

// A value holding a single quote, a double quote, a semicolon, a drop statement and a comment
// marker is bound as a parameter. It must come back unchanged, including the two trailing spaces
// of the name, and the single row shows the table is still there.
void TestData::quotesAreValuesNotSql()
{
    Fixture fx;
    const QString hostile = "O'Brien\"; drop table 会员卡信息; --";
    fx.exec("insert into 会员卡信息 (会员卡号, 会员姓名) values (?, ?)", {hostile, hostile + "  "});
    QCOMPARE(fx.scalar("select 会员姓名 from 会员卡信息 where 会员卡号 = ?", {hostile}).toString(), hostile + "  ");
    QCOMPARE(fx.count("会员卡信息"), 1);
}

// Covers three cases. First, a throw before commit: the guard is destroyed during unwinding and T1
// does not stay. Second, an explicit commit keeps T2. Third, a guard leaving its scope without a
// commit drops T3. Only T2 remains at the end.
void TestData::transactionGuard()
{
    Fixture fx;
    try {
        TransactionGuard tx;
        fx.exec("insert into 会员卡信息 (会员卡号) values ('T1')");
        // Inserting into a table that does not exist throws DbError, and its text names the table.
        fx.exec("insert into 没有的表 values (1)");
        tx.commit();
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY(e.text().contains("没有的表"));
    }
    QCOMPARE(fx.count("会员卡信息"), 0);
    {
        TransactionGuard tx;
        fx.exec("insert into 会员卡信息 (会员卡号) values ('T2')");
        tx.commit();
    }
    {
        TransactionGuard tx;
        fx.exec("insert into 会员卡信息 (会员卡号) values ('T3')");
    }
    QCOMPARE(fx.count("会员卡信息"), 1);
    QCOMPARE(fx.scalar("select 会员卡号 from 会员卡信息").toString(), QString("T2"));
}

// Each row is a lookup that must be answered through an index.
void TestData::lookupsUseIndexes_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("member by card") << "select * from 会员卡信息 where 会员卡号 = 'x'";
    QTest::newRow("member by birthday") << "select * from 会员卡信息 where 生日 = '3-6'";
    QTest::newRow("purchases of a card") << "select count(*) from 流水记录 where 会员卡号 = 'x' and 增减原因 = '购物消费'";
    QTest::newRow("spending of a card") << "select sum(消费金额) from 消费记录 where 会员卡号 = 'x'";
    QTest::newRow("last journal number") << "select max(编号) from 流水记录";
    QTest::newRow("journal by date") << "select * from 流水记录 where 日期 between '2026-01-01' and '2026-02-01'";
    QTest::newRow("consumption by number") << "select * from 消费记录 where 编号 = '0000000001'";
    QTest::newRow("replaced card") << "select 旧卡号 from 挂失记录 where 旧卡号 = 'x'";
    QTest::newRow("loss reports of a card") << "select * from 口头挂失记录 where 会员卡号 = 'x'";
}

void TestData::lookupsUseIndexes()
{
    QFETCH(QString, statement);
    Fixture fx;
    const QueryPlan plan = PlanOf(statement);
    // Only 会员卡信息 and 流水记录 are checked for whole-table reads. For the other tables, it is enough
    // that some index is read. The plan text is printed on failure.
    QVERIFY2(plan.readsIndex() && !plan.readsWhole("会员卡信息") && !plan.readsWhole("流水记录"), qPrintable(plan.text()));
}

void TestData::statisticsReadIndexesAlone_data()
{
    QTest::addColumn<QString>("statement");
    // When this column is false, only a covering index is required. The month row groups by
    // substr(起用日期, 1, 7), which no index orders.
    QTest::addColumn<bool>("inIndexOrder"); // grouped as the index reads, without sorting
    QTest::newRow("points of a year by day and reason")
        << "select 日期, 增减原因, sum(增减积分), sum(返现金) from 流水记录 "
           "where 日期 between '2026-01-01' and '2026-12-31' group by 日期, 增减原因"
        << true;
    QTest::newRow("spending of a year by day")
        << "select 日期, sum(消费金额) from 消费记录 where 日期 between '2026-01-01' and '2026-12-31' group by 日期"
        << true;
    QTest::newRow("a member's spending in a year")
        << "select sum(消费金额) from 消费记录 where 会员卡号 = 'x' and 日期 between '2026-01-01' and '2026-12-31'"
        << true;
    QTest::newRow("members by category") << "select 卡类别, count(*), sum(积分) from 会员卡信息 group by 卡类别" << true;
    QTest::newRow("new members by month")
        << "select substr(起用日期, 1, 7), count(*) from 会员卡信息 "
           "where 起用日期 between '2026-01-01' and '2026-12-31' group by substr(起用日期, 1, 7)"
        << false;
}

// On the server, sequential scans are turned off for this session and the EXPLAIN output must
// mention "Index" and never "Seq Scan". inIndexOrder is not checked there. On SQLite, the plan
// must use a COVERING INDEX, so that no table rows are read, and rows marked inIndexOrder must not
// use a TEMP B-TREE, which SQLite builds to sort for grouping.
void TestData::statisticsReadIndexesAlone()
{
    QFETCH(QString, statement);
    QFETCH(bool, inIndexOrder);
    Fixture fx;
    QStringList plan;
    if (Fixture::onServer()) {
        // The tables are empty: a whole-table read would win if it were allowed. The server
        // hashes a year's few hundred groups rather than reading them in order.
        QSqlQuery q(QSqlDatabase::database());
        QVERIFY(q.exec("set enable_seqscan = off"));
        QVERIFY2(q.exec("explain " + statement), qPrintable(q.lastError().text()));
        while (q.next())
            plan << q.value(0).toString();
        const QString text = plan.join(" / ");
        QVERIFY2(text.contains("Index") && !text.contains("Seq Scan"), qPrintable(text));
        return;
    }
    QSqlQuery q = Sql::exec("explain query plan " + statement);
    // Column 3 of each row of SQLite's explain query plan is the detail text. The steps are joined
    // with " / " so that a single search covers the whole plan.
    while (q.next())
        plan << q.value(3).toString();
    const QString text = plan.join(" / ");
    QVERIFY2(text.contains("COVERING INDEX"), qPrintable(text));
    QVERIFY2(!inIndexOrder || !text.contains("TEMP B-TREE"), qPrintable(text));
}

// A database made before the statistics' indexes gets them when it is opened.
void TestData::statisticsIndexesAddedOnOpening()
{
    // Drops the five statistics indexes, closes the connection, and reopens it through fx.dm. Each
    // drop must then succeed again, which proves that opening recreated them. The names are
    // double-quoted because they are identifiers that are not plain ASCII.
    Fixture fx;
    const QStringList indexes{"流水记录_日期_增减原因", "消费记录_日期_消费金额", "消费记录_会员卡号_日期",
                              "会员卡信息_起用日期", "会员卡信息_卡类别_积分"};
    // Not prepared: the server prepares no DDL.
    const auto dropped = [](const QString &index) {
        return QSqlQuery(QSqlDatabase::database()).exec(QString("drop index \"%1\"").arg(index));
    };
    for (const QString &index : indexes)
        QVERIFY(dropped(index));
    // A second drop of the same index fails. This shows that dropped() reports an index that is
    // absent, so the success after reopening means the index was really created again.
    QVERIFY(!dropped(indexes.first()));
    fx.dm.close();
    QVERIFY(fx.dm.open(fx.location()));
    for (const QString &index : indexes)
        QVERIFY2(dropped(index), qPrintable(index)); // there again
}

void TestData::openRefusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("kind");
    // The rows are a missing file, an empty file, a short text file, random bytes, a half-length
    // copy, a SQLite file of unrelated tables, and our schema without 团队.
    for (const char *k : {"missing", "empty", "text", "random", "truncated", "foreign", "missing table"})
        QTest::newRow(k) << QByteArray(k);
}

void TestData::openRefusesBadFiles()
{
    QFETCH(QByteArray, kind);
    if (Fixture::onServer())
        QSKIP("a file's damage; openRefusesBadServers covers the server");
    Fixture fx(false);
    const QString path = BaseFolder::databasePath();
    QFile f(path);
    QByteArray good;
    QVERIFY(f.open(QIODevice::ReadOnly));
    good = f.readAll();
    f.close();
    // The good file is larger than 8192 bytes, so the random and truncated copies keep a real
    // size.
    QVERIFY(good.size() > 8192);
    const auto write = [&](const QByteArray &bytes) {
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
    };
    if (kind == "missing") {
        QFile::remove(path);
    } else if (kind == "empty") {
        write({});
    } else if (kind == "text") {
        write("这不是数据库\r\n");
    } else if (kind == "random") {
        QByteArray junk(good.size(), 0);
        // The fixed seed 7 makes the random bytes the same on every run.
        QRandomGenerator rng(7);
        for (char &c : junk)
            c = char(rng.bounded(256));
        write(junk);
    } else if (kind == "truncated") {
        write(good.left(good.size() / 2));
    } else if (kind == "foreign" || kind == "missing table") {
        QFile::remove(path);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            if (kind == "foreign") {
                QVERIFY(q.exec("create table t (x)"));
            } else {
                for (const QString &s : Schema::createStatements())
                    QVERIFY(q.exec(s));
                QVERIFY(q.exec("drop table 团队"));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("other");
    }
    // The size is taken after the damage, so the final check sees only what open did. Open must
    // refuse without writing to, repairing or growing the file.
    const qint64 sizeBefore = QFileInfo(path).size();
    TDM1 dm;
    QString error;
    QVERIFY(!dm.open(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!dm.isOpen());
    // A failed open must not create a missing file.
    QCOMPARE(QFileInfo::exists(path), kind != "missing");
    if (kind != "missing")
        QCOMPARE(QFileInfo(path).size(), sizeBefore);
}

// What a counter pointed at the wrong server sees: a reason, no hang, nothing open.
void TestData::openRefusesBadServers_data()
{
    // "foreign" is a marker. The test replaces it with a newly created server database that holds
    // an unrelated table.
    QTest::addColumn<QString>("conninfo");
    QTest::newRow("typo in a keyword") << "hots=/nowhere dbname=x";
    QTest::newRow("server not running") << "host=/nonexistent/socket/folder user=hyjf dbname=x";
    if (Fixture::onServer()) {
        QTest::newRow("no such database") << Fixture::serverConninfo() + " dbname=no_such_database";
        // The test server asks this role, and only this one, for its password.
        QTest::newRow("wrong password") << Fixture::passwordConninfo("wrong");
    }
    QTest::newRow("another program's database") << "foreign";
}

void TestData::openRefusesBadServers()
{
    QFETCH(QString, conninfo);
    if (!Fixture::onServer())
        QSKIP("needs the test server");
    Fixture fx(false);
    DatabaseLocation location = DatabaseLocation::server(conninfo);
    // The unrelated table is created through a separate connection named "foreign". That
    // connection is closed and removed before fx.dm opens the same database.
    if (conninfo == "foreign") {
        location = Fixture::createServerDatabase();
        TDM1 other;
        QVERIFY(CurrentEngine().kind() == EngineKind::SQLite); // nothing open yet
        QVERIFY(EngineFor(EngineKind::PostgreSQL).connect(location, "foreign", nullptr));
        {
            QSqlQuery q(QSqlDatabase::database("foreign", false));
            QVERIFY(q.exec("create table t (x integer)"));
        }
        QSqlDatabase::database("foreign", false).close();
        QSqlDatabase::removeDatabase("foreign");
    }
    if (conninfo == Fixture::passwordConninfo("wrong")) {
        // The right password gets in (to a database without our tables): only the password
        // is wrong.
        QString error;
        // With the right password, the connection gets in but is refused for the missing tables
        // ("缺少数据表"). This shows that the later failure comes from the password alone.
        QVERIFY(!fx.dm.open(DatabaseLocation::server(Fixture::passwordConninfo("right")), &error));
        QVERIFY2(error.contains("缺少数据表"), qPrintable(error));
    }
    QElapsedTimer timer;
    timer.start();
    QString error;
    QVERIFY(!fx.dm.open(location, &error));
    QVERIFY(!error.trimmed().isEmpty());
    QVERIFY(!fx.dm.isOpen());
    // A refusal must arrive within 15000 ms rather than waiting on an unreachable server.
    QVERIFY(timer.elapsed() < 15000);
    if (conninfo == "foreign") {
        // The refusal of a foreign database names the member table 会员卡信息.
        QVERIFY2(error.contains("会员卡信息"), qPrintable(error));
        Fixture::dropServerDatabase(location);
    }
}

void TestData::databaseChoicePrecedence_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QByteArray>("ini");
    // An empty target means the program's own file at BaseFolder::databasePath().
    QTest::addColumn<QString>("kind"); // "file", "server" or "error"
    QTest::addColumn<QString>("target");
    const QByteArray server = "[数据库]\n类型=PostgreSQL\n连接=host=/ini dbname=shop\n";
    QTest::newRow("nothing: the file") << QStringList() << "" << QByteArray() << "file" << "";
    QTest::newRow("section without type") << QStringList() << "" << QByteArray("[数据库]\n连接=host=/x\n") << "file" << "";
    QTest::newRow("ini") << QStringList() << "" << server << "server" << "host=/ini dbname=shop";
    // The type is matched after trimming and in any case, so " postgresql " selects the server.
    QTest::newRow("type in any case") << QStringList() << "" << QByteArray("[数据库]\n类型= postgresql \n连接=service=shop\n")
                                      << "server" << "service=shop";
    QTest::newRow("unknown type") << QStringList() << "" << QByteArray("[数据库]\n类型=Access\n") << "error" << "";
    QTest::newRow("environment over ini") << QStringList() << "host=/env dbname=a" << server << "server"
                                          << "host=/env dbname=a";
    // An environment value that is a path picks a file, while a connection string picks the
    // server. Both come ahead of the ini.
    QTest::newRow("environment naming a file") << QStringList() << "/tmp/other.mdb" << server << "file"
                                               << "/tmp/other.mdb";
    QTest::newRow("argument over environment") << QStringList{"prog", "--database", "host=/arg dbname=b"}
                                               << "host=/env dbname=a" << server << "server" << "host=/arg dbname=b";
    QTest::newRow("argument with =") << QStringList{"prog", "--database=service=c"} << "host=/env" << server
                                     << "server" << "service=c";
    // An argument wins even over an ini type that is otherwise an error, so no error is reported.
    QTest::newRow("argument over an unknown type") << QStringList{"prog", "--database", "/tmp/x.mdb"} << ""
                                                   << QByteArray("[数据库]\n类型=Access\n") << "file" << "/tmp/x.mdb";
}

// --database, then HYJF_DATABASE, then myini.ini, then the program's own file.
void TestData::databaseChoicePrecedence()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QByteArray, ini);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    Fixture fx(false);
    const QByteArray saved = qgetenv("HYJF_DATABASE");
    // The scope guard restores HYJF_DATABASE on every exit, including a failed check and the early
    // return. A variable that was set but empty comes back unset.
    const auto restore = qScopeGuard([&] {
        if (saved.isEmpty())
            qunsetenv("HYJF_DATABASE");
        else
            qputenv("HYJF_DATABASE", saved);
    });
    if (environment.isEmpty())
        qunsetenv("HYJF_DATABASE");
    else
        qputenv("HYJF_DATABASE", environment.toUtf8());
    if (!ini.isEmpty())
        fx.writeIni(ini);
    // An empty list is replaced by {"prog"}, because the first argument is the program name.
    const DatabaseChoice choice = ChooseDatabase(arguments.isEmpty() ? QStringList{"prog"} : arguments);
    if (kind == "error") {
        // An unknown type is reported with its name, here "Access".
        QVERIFY2(choice.error.contains("Access"), qPrintable(choice.error));
        return;
    }
    QVERIFY2(choice.ok(), qPrintable(choice.error));
    QCOMPARE(choice.location.isServer(), kind == "server");
    QCOMPARE(choice.location.target, target.isEmpty() ? BaseFolder::databasePath() : target);
}

// The server goes away in the middle of a save (here: the save's connection is ended from the
// server's side after its first statements ran). The save reports the lost connection in
// words a cashier reads, without waiting, and none of its statements stays.
void TestData::serverLostMidSaveLeavesNothing()
{
    if (!Fixture::onServer())
        QSKIP("a server connection");
    Fixture fx;
    fx.exec("insert into 会员卡信息 (会员卡号, 积分) values ('A1', 10)");
    // The server ends the save's connection when 流水记录 receives an insert. By then the update of 积分
    // has already run inside the same transaction.
    fx.endConnectionOnInsert("流水记录");
    QElapsedTimer timer;
    timer.start();
    try {
        TransactionGuard tx;
        Sql::execute("update 会员卡信息 set 积分 = 积分 + 5 where 会员卡号 = ?", {"A1"});
        Sql::execute("insert into 流水记录 (会员卡号, 增减积分) values (?, 5)", {"A1"});
        tx.commit();
        QFAIL("the save went through");
    } catch (const DbError &e) {
        // The fault must be classified as ConnectionLost, and its text must begin with the Chinese
        // sentence a cashier reads.
        QVERIFY2(e.fault() == DbFault::ConnectionLost, qPrintable(e.text()));
        QVERIFY2(e.text().startsWith("与数据库服务器的连接中断了"), qPrintable(e.text()));
    }
    QVERIFY(timer.elapsed() < 5000);
    // CommittedCount shows no journal row and 积分 still at 10, so the update did not stay either.
    QCOMPARE(CommittedCount("select count(*) from 流水记录"), 0);
    QCOMPARE(CommittedCount("select count(*) from 会员卡信息 where 积分 = 10"), 1);
    // Whatever runs next runs on a new session, rather than failing or hanging.
    QCOMPARE(Sql::scalar("select count(*) from 会员卡信息 where 积分 = 10").toInt(), 1);
}

// A query that returns no row and a max over an empty table both read as an empty string and as
// false. A double such as 12.5 is rendered as "12.5".
void TestData::emptyResultReadsEmpty()
{
    Fixture fx;
    const QVariant none = Sql::scalar("select 会员姓名 from 会员卡信息 where 会员卡号 = ?", {"nobody"});
    QCOMPARE(Sql::text(none), QString());
    QCOMPARE(Sql::isTrue(none), false);
    QCOMPARE(Sql::text(Sql::scalar("select max(编号) from 流水记录")), QString());
    QCOMPARE(Sql::text(QVariant(12.5)), QString("12.5"));
}

// Statements stay prepared between calls; after the connection moves to another file
// (a restore), they must read that file, not the old one.
void TestData::preparedStatementsFollowTheConnection()
{
    Fixture fx;
    // The same three statement texts run before and after the switch to the other database. This
    // shows that statements kept from the first connection are not reused against it.
    const QString count = "select count(*) from 会员卡信息 where 会员卡号 = ?";
    fx.exec("insert into 会员卡信息 (会员卡号) values ('A1')");
    QCOMPARE(Sql::scalar(count, {"A1"}).toInt(), 1);
    QCOMPARE(Sql::execute("update 会员卡信息 set 积分 = 5 where 会员卡号 = ?", {"A1"}), 1);
    QCOMPARE(Sql::firstRow("select * from 会员卡信息 where 会员卡号 = ?", {"A1"})->value("积分").toDouble(), 5.0);

    const DatabaseLocation other = Fixture::onServer() ? Fixture::createServerDatabase()
                                                       : DatabaseLocation::file(fx.file("other.mdb"));
    QString error;
    QVERIFY2(Schema::createDatabase(other, &error), qPrintable(error));
    QVERIFY2(fx.dm.open(other, &error), qPrintable(error));
    // The guard closes the other database, and drops it on a server, even if a check fails first.
    const auto dropOther = qScopeGuard([&] {
        fx.dm.close();
        if (other.isServer())
            Fixture::dropServerDatabase(other);
    });
    QCOMPARE(Sql::scalar(count, {"A1"}).toInt(), 0);
    QCOMPARE(Sql::execute("update 会员卡信息 set 积分 = 5 where 会员卡号 = ?", {"A1"}), 0);
    // firstRow gives an empty result when no row matches, which tests as false.
    QVERIFY(!Sql::firstRow("select * from 会员卡信息 where 会员卡号 = ?", {"A1"}));

    fx.dm.close();
    // Once the connection is closed, a kept statement must throw DbError rather than run.
    QVERIFY_THROWS_EXCEPTION(DbError, Sql::scalar(count, {"A1"}));
}

// A statement kept prepared must not keep its read open: another connection can still write.
void TestData::preparedStatementsHoldNoLock()
{
    Fixture fx;
    fx.exec("insert into 会员卡信息 (会员卡号) values ('A1')");
    // The condition >= '' matches every card, so each statement could return more rows than the
    // one it reads.
    QVERIFY(Sql::scalar("select 会员卡号 from 会员卡信息 where 会员卡号 >= ?", {""}).isValid());
    QVERIFY(Sql::firstRow("select * from 会员卡信息 where 会员卡号 >= ?", {""}));
    {
        QString error;
        // The second connection is opened by the current engine on the same location, under the
        // name "writer".
        QVERIFY2(CurrentEngine().connect(fx.location(), "writer", &error), qPrintable(error));
        QSqlDatabase db = QSqlDatabase::database("writer", false);
        QSqlQuery q(db);
        QVERIFY2(q.exec("insert into 会员卡信息 (会员卡号) values ('B2')"), qPrintable(q.lastError().text()));
        db.close();
    }
    // removeDatabase runs only after the inner scope has destroyed db and q.
    QSqlDatabase::removeDatabase("writer");
    // The main connection sees the writer's row, so the reads kept prepared show the new data.
    QCOMPARE(Sql::scalar("select count(*) from 会员卡信息 where 会员卡号 >= ?", {""}).toInt(), 2);
}

// TestData is declared in this .cpp file, so its moc output is included at the end of the file.
HYJF_TEST_MAIN(TestData)
#include "tst_data.moc"
