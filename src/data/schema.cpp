/*
 * Produces the database's table and index statements for each engine kind and creates a fresh,
 * initialised database. Create statements are built once per engine from Engine's column helpers
 * and followed by the upgrade statements, so a new database has the same shape as an old one that
 * has been upgraded. Upgrades are also offered on their own, each with a form that tolerates an
 * object already there. createDatabase connects under a unique name and refuses a target already
 * holding any known table. It runs creation, seeding and initialisation in one transaction, and on
 * failure removes the file.
 */
#include "schema.h"

#include "engine.h"
#include "sql.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Columns go one per line, and the engine's hidden columns for the table come last, so one list
// gives each engine its own physical table.
QString table(const Engine &e, const QString &name, QStringList columns)
{
    columns << e.hiddenColumnDefinitions(name);
    return QStringLiteral("CREATE TABLE \"%1\" (\n  %2\n)").arg(name, columns.join(QStringLiteral(",\n  ")));
}

// One index on one table, optionally unique. Its text comes from the engine, so syntax differences
// between engines stay there.
struct IndexDefinition
{
    QString name;
    QString table;
    QStringList columns;
    bool unique = false;

    QString statement(const Engine &e) const { return e.createIndex(name, table, columns, unique); }
};

// One index for every lookup a window makes.
const QList<IndexDefinition> &indexDefinitions()
{
    // The unique indexes on 会员卡号, 卡类别 and 操作员 make the engine itself reject a second row with the
    // same value.
    static const QList<IndexDefinition> indexes{
        {QStringLiteral("会员卡信息_会员卡号"), QStringLiteral("会员卡信息"), {QStringLiteral("会员卡号")}, true},
        {QStringLiteral("会员卡信息_生日"), QStringLiteral("会员卡信息"), {QStringLiteral("生日")}},
        {QStringLiteral("会员卡信息_卡类别"), QStringLiteral("会员卡信息"), {QStringLiteral("卡类别")}},
        {QStringLiteral("卡类别_卡类别"), QStringLiteral("卡类别"), {QStringLiteral("卡类别")}, true},
        {QStringLiteral("流水记录_会员卡号"), QStringLiteral("流水记录"), {QStringLiteral("会员卡号"), QStringLiteral("增减原因")}},
        {QStringLiteral("流水记录_编号"), QStringLiteral("流水记录"), {QStringLiteral("编号")}},
        {QStringLiteral("流水记录_日期"), QStringLiteral("流水记录"), {QStringLiteral("日期")}},
        // The journal window sorts millions of rows by any of its columns: each has an index
        // to read in order. The footer's two sums read the (增减积分, 返现金) index alone.
        {QStringLiteral("流水记录_增减积分"), QStringLiteral("流水记录"), {QStringLiteral("增减积分"), QStringLiteral("返现金")}},
        {QStringLiteral("流水记录_返现金"), QStringLiteral("流水记录"), {QStringLiteral("返现金")}},
        {QStringLiteral("流水记录_会员姓名"), QStringLiteral("流水记录"), {QStringLiteral("会员姓名")}},
        {QStringLiteral("流水记录_商品"), QStringLiteral("流水记录"), {QStringLiteral("商品")}},
        {QStringLiteral("流水记录_兑换礼品"), QStringLiteral("流水记录"), {QStringLiteral("兑换礼品")}},
        {QStringLiteral("流水记录_增减原因"), QStringLiteral("流水记录"), {QStringLiteral("增减原因")}},
        {QStringLiteral("流水记录_退换货说明"), QStringLiteral("流水记录"), {QStringLiteral("退/换货说明")}},
        {QStringLiteral("流水记录_时间"), QStringLiteral("流水记录"), {QStringLiteral("时间")}},
        {QStringLiteral("流水记录_经手人"), QStringLiteral("流水记录"), {QStringLiteral("经手人")}},
        {QStringLiteral("消费记录_会员卡号"), QStringLiteral("消费记录"), {QStringLiteral("会员卡号"), QStringLiteral("消费金额")}},
        {QStringLiteral("消费记录_编号"), QStringLiteral("消费记录"), {QStringLiteral("编号")}},
        {QStringLiteral("消费记录_日期"), QStringLiteral("消费记录"), {QStringLiteral("日期")}},
        {QStringLiteral("挂失记录_旧卡号"), QStringLiteral("挂失记录"), {QStringLiteral("旧卡号")}},
        {QStringLiteral("挂失记录_新卡号"), QStringLiteral("挂失记录"), {QStringLiteral("新卡号")}},
        {QStringLiteral("挂失记录_日期"), QStringLiteral("挂失记录"), {QStringLiteral("日期")}},
        {QStringLiteral("口头挂失记录_会员卡号"), QStringLiteral("口头挂失记录"), {QStringLiteral("会员卡号")}},
        {QStringLiteral("口头挂失记录_日期"), QStringLiteral("口头挂失记录"), {QStringLiteral("口头挂失日期")}},
        {QStringLiteral("操作员_操作员"), QStringLiteral("操作员"), {QStringLiteral("操作员")}, true},
        {QStringLiteral("商品档案_商品编号"), QStringLiteral("商品档案"), {QStringLiteral("商品编号")}},
        {QStringLiteral("团队_团队成员卡号"), QStringLiteral("团队"), {QStringLiteral("团队成员卡号")}},
    };
    return indexes;
}

QStringList buildCreateStatements(const Engine &e)
{
    // The helpers take UTF-8 literals. Columns with an extra clause or another type call the
    // Engine directly.
    const auto text = [&e](const char *column) { return e.textColumn(QString::fromUtf8(column)); };
    const auto number = [&e](const char *column, const QString &extra = {}) {
        return e.numberColumn(QString::fromUtf8(column), extra);
    };
    QStringList s;
    s << table(e, QStringLiteral("会员卡信息"),
               {e.textColumn(QStringLiteral("会员卡号"), QStringLiteral(" NOT NULL")), text("卡类别"),
                text("会员姓名"), text("性别"), text("身份证号"), text("会员生日"), text("生日"), text("地址"),
                text("固定电话"), text("手机"), text("引荐人卡号"), text("引荐人姓名"), text("起用日期"),
                number("积分", QStringLiteral(" DEFAULT 0")),
                e.flagColumn(QStringLiteral("口头挂失标志"), QStringLiteral(" DEFAULT 0"))});
    s << table(e, QStringLiteral("卡类别"),
               {text("卡类别"), number("折扣"), number("积分比例"), number("自动变卡下限"),
                e.flagColumn(QStringLiteral("允许兑换礼品")), e.flagColumn(QStringLiteral("允许返现金"))});
    s << table(e, QStringLiteral("流水记录"),
               {text("编号"), text("会员卡号"), text("会员姓名"), number("增减积分"), text("增减原因"),
                text("退/换货说明"), text("兑换礼品"), number("返现金"), text("商品"), text("引荐人卡号"),
                text("引荐人姓名"), text("日期"), text("时间"), text("经手人")});
    s << table(e, QStringLiteral("消费记录"),
               {text("编号"), text("会员卡号"), text("会员姓名"), text("商品"), text("单位"), number("数量"),
                number("消费金额"), text("增减原因"), text("退/换货说明"), text("日期"), text("时间"),
                text("经手人")});
    s << table(e, QStringLiteral("挂失记录"),
               {text("旧卡号"), text("新卡号"), text("会员姓名"), number("原有积分"), text("日期"), text("时间"),
                text("经手人")});
    s << table(e, QStringLiteral("口头挂失记录"),
               {text("会员卡号"), text("会员姓名"), text("口头挂失日期"), text("口头挂失时间"), text("挂失经手人"),
                text("取消挂失日期"), text("取消挂失时间"), text("取消挂失经手人")});
    QStringList operatorColumns{e.textColumn(QStringLiteral("操作员"), QStringLiteral(" NOT NULL")), text("姓名"),
                                text("密码")};
    // Operator rights are 23 flag columns named 1 to 23, each defaulting to 0. buildInitialisation
    // sets the same 23 to 1 for the first operator, so both loops must change together.
    for (int flag = 1; flag <= 23; ++flag)
        operatorColumns << e.flagColumn(QString::number(flag), QStringLiteral(" DEFAULT 0"));
    s << table(e, QStringLiteral("操作员"), operatorColumns);
    s << table(e, QStringLiteral("小票"), {text("店铺"), text("票尾")});
    s << table(e, QStringLiteral("商品档案"),
               {e.serialKeyColumn(QStringLiteral("编号")), text("所属类别"), text("商品编号"), text("商品名称"),
                text("单位"), number("预设单价")});
    // 引荐积分 and 自动变卡, like 小票, hold one row. createDatabase inserts the 小票 and 自动变卡 rows, and the
    // initialisation inserts the 引荐积分 row.
    s << table(e, QStringLiteral("引荐积分"), {number("引荐积分")});
    s << table(e, QStringLiteral("自动变卡"), {text("自动变卡")});
    s << table(e, QStringLiteral("团队"), {text("团队成员卡号"), text("团队成员姓名"), text("卡号"), text("姓名")});

    // Indexes come after all tables, so each statement finds its table.
    for (const IndexDefinition &i : indexDefinitions())
        s << i.statement(e);
    return s;
}

// Each upgrade carries its object's name, its table, whether it is an index, its create statement
// and an optional refusal query. Each added table comes before the index on it.
QList<Schema::Upgrade> buildUpgrades(const Engine &e)
{
    const auto addedTable = [&e](const char *name, const QStringList &columns) {
        const QString n = QString::fromUtf8(name);
        return Schema::Upgrade{n, n, false, table(e, n, columns), {}};
    };
    const auto addedIndex = [&e](const char *name, const char *table, const QStringList &columns, bool unique) {
        const QString n = QString::fromUtf8(name);
        const QString t = QString::fromUtf8(table);
        return Schema::Upgrade{n, t, true, e.createIndex(n, t, columns, unique), {}};
    };
    QList<Schema::Upgrade> u{
        addedTable("停用卡号", {e.textColumn(QStringLiteral("旧卡号"), QStringLiteral(" NOT NULL"))}),
        addedIndex("停用卡号_旧卡号", "停用卡号", {QStringLiteral("旧卡号")}, true),
        addedTable("保存记录", {e.textColumn(QStringLiteral("保存标识"), QStringLiteral(" NOT NULL")),
                                e.textColumn(QStringLiteral("编号")), e.textColumn(QStringLiteral("日期")),
                                e.textColumn(QStringLiteral("时间"))}),
        addedIndex("保存记录_保存标识", "保存记录", {QStringLiteral("保存标识")}, true),
    };
    // Several counters save at once on a server: a journal number taken twice would be
    // refused by the engine itself, whatever a save's code did. A file written by one
    // program at a time keeps its format. A shop whose old data already holds a number twice
    // cannot have it, and goes on without.
    if (e.kind() == EngineKind::PostgreSQL) {
        // A partial unique index: only non-null numbers must be unique, so journal rows without a
        // number are still allowed.
        Schema::Upgrade journalNumbers = addedIndex("流水记录_编号_唯一", "流水记录", {QStringLiteral("编号")}, true);
        journalNumbers.statement += QStringLiteral(" WHERE \"编号\" IS NOT NULL");
        // Returns a row exactly when some non-null number is held twice, the case the comment
        // above describes.
        journalNumbers.refusedWhen = QStringLiteral(
            "select 编号 from 流水记录 where 编号 is not null group by 编号 having count(*) > 1 limit 1");
        u << journalNumbers;
    }
    // The business statistics read a year of journal and consumption rows from these
    // indexes alone, in date order, and a member's spending in a range by one seek. A
    // database made before them gets them when it is opened (once; minutes for a large one).
    u << addedIndex("流水记录_日期_增减原因", "流水记录",
                    {QStringLiteral("日期"), QStringLiteral("增减原因"), QStringLiteral("增减积分"), QStringLiteral("返现金")},
                    false)
      << addedIndex("消费记录_日期_消费金额", "消费记录", {QStringLiteral("日期"), QStringLiteral("消费金额")}, false)
      << addedIndex("消费记录_会员卡号_日期", "消费记录",
                    {QStringLiteral("会员卡号"), QStringLiteral("日期"), QStringLiteral("消费金额")}, false)
      << addedIndex("会员卡信息_起用日期", "会员卡信息", {QStringLiteral("起用日期")}, false)
      << addedIndex("会员卡信息_卡类别_积分", "会员卡信息", {QStringLiteral("卡类别"), QStringLiteral("积分")}, false);
    return u;
}

QStringList upgradeStatements(EngineKind kind)
{
    QStringList s;
    for (const Schema::Upgrade &u : Schema::upgrades(kind))
        s << u.statement;
    return s;
}

// Statements that reset a database to a new shop's state: the tables are emptied, the single-row
// tables are set back, and one operator with code 0001 is inserted with every one of the 23 flags
// set to 1.
QStringList buildInitialisation()
{
    QStringList flags, trues;
    for (int flag = 1; flag <= 23; ++flag) {
        flags << QStringLiteral("\"%1\"").arg(flag);
        trues << QStringLiteral("1");
    }
    return {
        QStringLiteral("delete from 挂失记录"),
        QStringLiteral("delete from 停用卡号"),
        QStringLiteral("delete from 保存记录"),
        QStringLiteral("delete from 口头挂失记录"),
        QStringLiteral("delete from 流水记录"),
        QStringLiteral("delete from 会员卡信息"),
        QStringLiteral("delete from 消费记录"),
        QStringLiteral("delete from 卡类别"),
        QStringLiteral("delete from 商品档案"),
        QStringLiteral("update 自动变卡 set 自动变卡='否'"),
        QStringLiteral("delete from 操作员"),
        QStringLiteral("insert into 操作员 (\"操作员\", \"姓名\", %1)\nvalues ('0001', '系统管理员', %2)")
            .arg(flags.join(QStringLiteral(", ")), trues.join(QStringLiteral(", "))),
        QStringLiteral("delete from 引荐积分"),
        QStringLiteral("insert into 引荐积分 (\"引荐积分\") values (0)"),
        QStringLiteral("update 小票 set 店铺='青禾岭软件', 票尾='谢谢惠顾！'"),
    };
}

} // namespace

namespace Schema {

// The twelve base tables, in the order buildCreateStatements creates them. Tables added by
// upgrades are listed apart.
const QStringList &tableNames()
{
    static const QStringList names{
        QStringLiteral("会员卡信息"), QStringLiteral("卡类别"),   QStringLiteral("流水记录"),
        QStringLiteral("消费记录"),   QStringLiteral("挂失记录"), QStringLiteral("口头挂失记录"),
        QStringLiteral("操作员"),     QStringLiteral("小票"),     QStringLiteral("商品档案"),
        QStringLiteral("引荐积分"),   QStringLiteral("自动变卡"), QStringLiteral("团队")};
    return names;
}

// Tables that come from upgrades. createDatabase counts them as ours as well.
const QStringList &addedTableNames()
{
    static const QStringList names{QStringLiteral("停用卡号"), QStringLiteral("保存记录")};
    return names;
}

// Inserts IF NOT EXISTS right after the first TABLE or INDEX keyword, which the statement must
// contain in upper case. For example, CREATE TABLE "停用卡号" ( becomes CREATE TABLE IF NOT EXISTS
// "停用卡号" (.
QString Upgrade::statementIfMissing() const
{
    QString s = statement;
    const QLatin1String create(isIndex ? "INDEX " : "TABLE ");
    return s.insert(s.indexOf(create) + create.size(), QStringLiteral("IF NOT EXISTS "));
}

// Built once per engine on first use. Any kind other than PostgreSQL gets the SQLite list.
const QList<Upgrade> &upgrades(EngineKind kind)
{
    static const QList<Upgrade> sqlite = buildUpgrades(EngineFor(EngineKind::SQLite));
    static const QList<Upgrade> postgres = buildUpgrades(EngineFor(EngineKind::PostgreSQL));
    return kind == EngineKind::PostgreSQL ? postgres : sqlite;
}

const QStringList &createStatements()
{
    return createStatements(EngineKind::SQLite);
}

// The upgrades are part of creation, so a new database starts with every added table and index,
// including the PostgreSQL-only ones on that engine.
const QStringList &createStatements(EngineKind kind)
{
    static const QStringList sqlite = buildCreateStatements(EngineFor(EngineKind::SQLite))
                                      + upgradeStatements(EngineKind::SQLite);
    static const QStringList postgres = buildCreateStatements(EngineFor(EngineKind::PostgreSQL))
                                        + upgradeStatements(EngineKind::PostgreSQL);
    return kind == EngineKind::PostgreSQL ? postgres : sqlite;
}

// An empty table list selects every base index. Indexes added by upgrades are not included.
QStringList indexStatements(EngineKind kind, const QStringList &tables)
{
    QStringList statements;
    for (const IndexDefinition &i : indexDefinitions())
        if (tables.isEmpty() || tables.contains(i.table))
            statements << i.statement(EngineFor(kind));
    return statements;
}

// Drops by name alone, choosing the same indexes as indexStatements for the same table list.
QStringList dropIndexStatements(const QStringList &tables)
{
    QStringList statements;
    for (const IndexDefinition &i : indexDefinitions())
        if (tables.isEmpty() || tables.contains(i.table))
            statements << QStringLiteral("DROP INDEX \"%1\"").arg(i.name);
    return statements;
}

const QStringList &initialisationStatements()
{
    static const QStringList statements = buildInitialisation();
    return statements;
}

// The path is taken as a file location.
bool createDatabase(const QString &path, QString *error)
{
    return createDatabase(DatabaseLocation::file(path), error);
}

bool createDatabase(const DatabaseLocation &location, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // An existing file is refused before connecting. A server database is checked for our tables
    // only after connecting.
    if (!location.isServer() && QFileInfo::exists(location.target))
        return fail(QStringLiteral("文件已存在: %1").arg(location.target));
    const Engine &engine = EngineFor(location.kind);
    // A unique name keeps this connection apart from any other open one.
    const QString name = QStringLiteral("mkdb-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString why;
    if (!engine.connect(location, name, &why))
        return fail(why);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        try {
            // A database that holds any table of ours is somebody's shop: never touched.
            QStringList ours;
            for (const QString &t : engine.tablesPresent(db))
                if (tableNames().contains(t) || addedTableNames().contains(t))
                    ours << t;
            if (!ours.isEmpty())
                throw DbError(QStringLiteral("数据库中已经有数据表: %1").arg(ours.join(QLatin1Char(','))));
            QStringList all = createStatements(location.kind);
            // The single-row tables exist before the initialisation only updates them.
            all << QStringLiteral("insert into 小票 (店铺, 票尾) values ('', '')")
                << QStringLiteral("insert into 自动变卡 (自动变卡) values ('否')");
            all << initialisationStatements();
            // Everything runs in one transaction. The first failing statement stops the loop, the
            // engine's text and that statement become the error, and the whole batch is rolled
            // back.
            engine.begin(db);
            QSqlQuery q(db);
            for (const QString &s : all) {
                if (!q.exec(s)) {
                    why = q.lastError().databaseText().trimmed() + QStringLiteral(": ") + s;
                    break;
                }
            }
            // The query is finished before commit or rollback, so no statement is still open on
            // the connection.
            q.finish();
            if (why.isEmpty())
                engine.commit(db);
            else
                engine.rollback(db);
        } catch (const DbError &e) {
            why = e.text();
        }
        // Closing inside the block drops the last handle before removeDatabase.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (why.isEmpty())
        return true;
    // On failure, a file target is deleted, so a new attempt will not be refused as existing. A
    // server database is left as the rollback made it.
    if (!location.isServer())
        QFile::remove(location.target);
    return fail(why);
}

} // namespace Schema
