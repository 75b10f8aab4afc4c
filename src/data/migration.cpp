/*
 * Copies a program database file into a new, empty PostgreSQL database and proves the copy by
 * comparing figures read the same way on both sides. migrate opens both connections through
 * Connections, holds a transaction on the file while it reads, creates the schema on the server
 * inside the server's own transaction, copies each table present with copyRows, carries the
 * product numbering over, and then runs compare. A figure that disagrees, or a DbError thrown by
 * any step, returns false before the server's commit. compare yields per table a row count, one
 * sum per number column and the total text length, and then three ledger checks.
 */
#include "migration.h"

#include "bulkload.h"
#include "dm1frm.h"
#include "engine.h"
#include "schema.h"
#include "serverdump.h"
#include "sql.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

// Embedded quotes are doubled so any name works as an identifier: a"b becomes "a""b".
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The base tables come first, then the added ones; copying and comparing follow this order.
QStringList ourTables()
{
    return Schema::tableNames() + Schema::addedTableNames();
}

// Every driver other than QPSQL is treated as SQLite.
const Engine &engineOf(const QSqlDatabase &db)
{
    return EngineFor(db.driverName() == QLatin1String("QPSQL") ? EngineKind::PostgreSQL : EngineKind::SQLite);
}

// A failure throws DbError with the database text and at most the first 300 characters of the
// statement, and that throw is what sends every step of migrate into its catch.
QSqlQuery run(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(statement))
        throw DbError(q.lastError().databaseText().trimmed() + QStringLiteral(": ") + statement.left(300));
    return q;
}

// The table's columns as the program describes them, without the engine's own.
QSqlRecord describedColumns(QSqlDatabase &db, const QString &table)
{
    // The false condition returns no rows but still gives the column record; the engine's hidden
    // columns are then removed so both sides list only described columns.
    QSqlRecord record = run(db, QStringLiteral("select * from %1 where 1 = 0").arg(quoted(table))).record();
    for (const QString &hidden : engineOf(db).hiddenColumns(table))
        record.remove(record.indexOf(hidden));
    return record;
}

// Only these four types are summed; compare measures every other column, a date for example, by
// its text length instead.
bool isNumber(const QSqlField &field)
{
    switch (field.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

// A table's figures on one side: rows, then a sum per number column, then the texts' length.
QList<QVariant> figures(QSqlDatabase &db, const QString &table, const QStringList &numbers, const QStringList &texts)
{
    // A table missing on this side gives an empty list, which compare reads as null figures.
    if (!engineOf(db).tablesPresent(db).contains(table))
        return {};
    QStringList parts{QStringLiteral("count(*)")};
    for (const QString &c : numbers)
        parts << Sql::decimalSum(quoted(c));
    QStringList lengths;
    for (const QString &c : texts)
        lengths << QStringLiteral("coalesce(length(%1), 0)").arg(quoted(c));
    // Without text columns a constant 0 keeps the length at position numbers.size() + 1; with two
    // number columns the figures are count, sum, sum, length at positions 0 to 3.
    parts << (lengths.isEmpty() ? QStringLiteral("0") : QStringLiteral("sum(%1)").arg(lengths.join(QStringLiteral(" + "))));
    QSqlQuery q = run(db, QStringLiteral("select %1 from %2").arg(parts.join(QStringLiteral(", ")), quoted(table)));
    QList<QVariant> values;
    if (q.next())
        for (int i = 0; i < parts.size(); ++i)
            values << q.value(i);
    return values;
}

QString wholeNumber(const QVariant &value)
{
    // Both a null (a sum over no rows) and an invalid value print as 0.
    return value.isNull() || !value.isValid() ? QStringLiteral("0") : QString::number(value.toLongLong());
}

// Millionths added up by both engines exactly, written back as decimals.
QString decimal(const QVariant &value)
{
    // An empty decimal text is shown as 0.
    const QString text = Sql::decimalSumText(value);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// The ledger, read the same way on both sides.
QList<QVariant> ledger(QSqlDatabase &db)
{
    // Counts members whose points, in rounded millionths, differ from the rounded sum of their
    // journal changes, and adds up the absolute differences. A member without journal rows is
    // compared against 0 through the left join and coalesce. Points 10.5 with changes +10 and +0.5
    // give d = 0, so that member is not counted.
    QSqlQuery members = run(
        db, QStringLiteral("select count(*), sum(abs(d)) from (select round(coalesce(m.积分, 0) * 1000000) - "
                           "coalesce(j.s, 0) as d from 会员卡信息 m left join (select 会员卡号, "
                           "sum(round(增减积分 * 1000000)) as s from 流水记录 group by 会员卡号) j "
                           "on j.会员卡号 = m.会员卡号) x where d <> 0"));
    members.next();
    const QVariant count = members.value(0), difference = members.value(1);
    // Counts purchase records whose 编号 appears in no journal row.
    QSqlQuery orphans = run(db, QStringLiteral("select count(*) from 消费记录 c where not exists "
                                               "(select 1 from 流水记录 j where j.编号 = c.编号)"));
    orphans.next();
    return {count, difference, orphans.value(0)};
}

// Copies one table's rows in the file's order, so the server keeps their order too.
qint64 copyRows(QSqlDatabase &source, QSqlDatabase &target, const QString &table)
{
    const QSqlRecord from = describedColumns(source, table);
    const QSqlRecord to = describedColumns(target, table);
    QStringList columns, names;
    // Columns follow the target's order, keeping only those the source also has; a column only the
    // target has is not written.
    for (int i = 0; i < to.count(); ++i) {
        if (from.contains(to.fieldName(i))) {
            columns << to.fieldName(i);
            names << quoted(to.fieldName(i));
        }
    }
    // Ordered by the engine's row key, so the rows reach the writer in the file's order.
    QSqlQuery read = run(source, QStringLiteral("select %1 from %2 order by %3")
                                     .arg(names.join(QStringLiteral(", ")), quoted(table),
                                          engineOf(source).rowKey(table)));
    RowWriter writer(table, columns, target);
    QVariantList row;
    while (read.next()) {
        row.clear();
        for (int i = 0; i < columns.size(); ++i)
            row << read.value(i);
        writer.add(row);
    }
    // flush comes after the last row and before written() is read for the progress line.
    writer.flush();
    return writer.written();
}

// A product number given once stays given: the server's next number follows the file's.
void keepProductNumbers(QSqlDatabase &source, QSqlDatabase &target)
{
    // The file's sequence row holds the last product number it gave; with no such row nothing is
    // set.
    QSqlQuery q = run(source, QStringLiteral("select seq from sqlite_sequence where name = '商品档案'"));
    if (!q.next())
        return;
    QSqlQuery set(target);
    // setval runs only when the file's number is above the highest number copied. With sequence
    // 120 after products 101 to 120 were deleted and 100 the highest left, the sequence is set to
    // 120 and the next product gets 121, so 101 to 120 are not given again.
    set.prepare(QStringLiteral("select setval(pg_get_serial_sequence('\"商品档案\"', '编号'), ?) "
                               "where ? > (select coalesce(max(编号), 0) from 商品档案)"));
    set.addBindValue(q.value(0).toLongLong());
    set.addBindValue(q.value(0).toLongLong());
    if (!set.exec())
        throw DbError(set.lastError().databaseText());
}

// Named connections for one migration, closed and removed however it ends.
class Connections
{
public:
    // A fresh UUID prefix keeps these names apart from every other connection in the process.
    Connections()
        : m_prefix(QStringLiteral("migrate-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
    }
    // Runs on return and on throw alike; passing false keeps database() from reopening a
    // connection only to close it.
    ~Connections()
    {
        for (const QString &name : std::as_const(m_names)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
    Connections(const Connections &) = delete;
    Connections &operator=(const Connections &) = delete;

    QSqlDatabase open(const DatabaseLocation &location, const QString &role)
    {
        // The name is recorded only after connect succeeds.
        const QString name = m_prefix + role;
        QString why;
        if (!EngineFor(location.kind).connect(location, name, &why))
            throw DbError(QStringLiteral("无法连接到“%1”：%2").arg(location.describe(), why));
        m_names << name;
        return QSqlDatabase::database(name, false);
    }

private:
    QString m_prefix;
    QStringList m_names;
};

} // namespace

namespace Migration {

QList<MigrationCheck> compare(QSqlDatabase source, QSqlDatabase target)
{
    QList<MigrationCheck> checks;
    for (const QString &table : ourTables()) {
        // The target's description decides which columns are compared, narrowed to those the
        // source has too. A table missing in the file borrows the target's columns, so both sides
        // still get the same figure positions.
        const QSqlRecord described = describedColumns(target, table);
        const QSqlRecord sourceColumns = engineOf(source).tablesPresent(source).contains(table)
                                             ? describedColumns(source, table)
                                             : described;
        QStringList numbers, texts;
        for (int i = 0; i < described.count(); ++i) {
            const QString name = described.fieldName(i);
            if (!sourceColumns.contains(name))
                continue;
            (isNumber(described.field(i)) ? numbers : texts) << name;
        }
        const QList<QVariant> from = figures(source, table, numbers, texts);
        const QList<QVariant> to = figures(target, table, numbers, texts);
        // A missing figure becomes a null QVariant and so prints as 0.
        const auto at = [](const QList<QVariant> &values, qsizetype i) {
            return i < values.size() ? values.at(i) : QVariant();
        };
        checks << MigrationCheck{table + QStringLiteral("：行数"), wholeNumber(at(from, 0)), wholeNumber(at(to, 0))};
        for (qsizetype i = 0; i < numbers.size(); ++i)
            checks << MigrationCheck{QStringLiteral("%1.%2：合计").arg(table, numbers.at(i)), decimal(at(from, i + 1)),
                                     decimal(at(to, i + 1))};
        checks << MigrationCheck{table + QStringLiteral("：文字总字数"), wholeNumber(at(from, numbers.size() + 1)),
                                 wholeNumber(at(to, numbers.size() + 1))};
    }
    // ledger always returns three values, so at() needs no bounds check here.
    const QList<QVariant> from = ledger(source);
    const QList<QVariant> to = ledger(target);
    checks << MigrationCheck{QStringLiteral("账目：积分与流水合计不符的会员"), wholeNumber(from.at(0)), wholeNumber(to.at(0))};
    checks << MigrationCheck{QStringLiteral("账目：不符之差的绝对值合计"), decimal(from.at(1)), decimal(to.at(1))};
    checks << MigrationCheck{QStringLiteral("账目：不属于任何流水编号的消费记录"), wholeNumber(from.at(2)),
                             wholeNumber(to.at(2))};
    return checks;
}

bool migrate(const QString &file, const DatabaseLocation &target, QList<MigrationCheck> *checks, QString *error,
             const std::function<void(const QString &)> &progress)
{
    // The reason is stored only when the caller passed an error string.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!target.isServer())
        return fail(QStringLiteral("迁移的目标必须是数据库服务器（--database 后面写连接参数，例如 "
                                   "\"host=192.168.1.10 dbname=huiyuan user=counter1\"）。"));
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("找不到数据库文件“%1”。").arg(file));
    try {
        Connections connections;
        QSqlDatabase source = connections.open(DatabaseLocation::file(file), QStringLiteral("-source"));
        // The first read also rolls back a save that a crash cut short, as the program would.
        QStringList missing;
        const QStringList present = engineOf(source).tablesPresent(source);
        for (const QString &t : Schema::tableNames())
            if (!present.contains(t))
                missing << t;
        if (!missing.isEmpty())
            return fail(QStringLiteral("“%1”不是本程序的数据库文件：缺少数据表 %2。").arg(file, missing.join(QLatin1Char(','))));
        // A non-empty text from CheckDatabaseFile is a problem and is reported under the file's
        // name.
        if (const QString problem = CheckDatabaseFile(file); !problem.isEmpty())
            return fail(QStringLiteral("“%1”：%2").arg(file, problem));
        // The file stays as it is while it is read: a counter still working on it waits.
        if (!source.transaction())
            throw DbError(source.lastError().text());

        QSqlDatabase server = connections.open(target, QStringLiteral("-target"));
        // Any existing table refuses the target before anything is written to it.
        if (const QStringList tables = engineOf(server).tablesPresent(server); !tables.isEmpty())
            return fail(QStringLiteral("目标数据库不是空的（已有数据表：%1），迁移只写入新建的空数据库。")
                            .arg(tables.join(QLatin1Char(','))));
        // The schema, the copy and the numbering all happen inside this transaction, which is
        // committed only once every check agrees.
        engineOf(server).begin(server);
        for (const QString &statement : Schema::createStatements(EngineKind::PostgreSQL))
            run(server, statement);
        BulkLoad load(Schema::tableNames(), server);
        for (const QString &table : ourTables()) {
            // Only added tables can be missing here, since base tables were required above; their
            // created tables stay empty.
            if (!present.contains(table))
                continue;
            const qint64 rows = copyRows(source, server, table);
            if (progress)
                progress(QStringLiteral("%1：%2 行").arg(table).arg(rows));
        }
        // finish() comes after every table is copied and before the identity catch-up, the
        // numbering and the checks.
        load.finish();
        run(server, ServerDump::identityCatchUpStatement());
        keepProductNumbers(source, server);

        const QList<MigrationCheck> figures = compare(source, server);
        // The checks reach the caller even when one of them then makes the migration fail.
        if (checks)
            *checks = figures;
        for (const MigrationCheck &c : figures)
            if (!c.agrees())
                return fail(QStringLiteral("服务器上的数据与文件不一致（%1），迁移已撤销，服务器上什么也没有留下。").arg(c.subject));
        engineOf(server).commit(server);
        // Ends the read transaction without changing the file, and lets a counter waiting on the
        // file go on.
        source.rollback();
    } catch (const DbError &e) {
        return fail(QStringLiteral("迁移没有完成，服务器上什么也没有留下：%1").arg(e.text()));
    }
    return true;
}

} // namespace Migration
