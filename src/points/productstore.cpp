/*
 * Statements of the product catalogue window: listings by category or by number, a search on a
 * fixed set of columns, the list of categories, and adding, changing or removing one product by
 * its 编号. Update and remove each open a transaction and first call EditCheck::expect with the
 * table, the key and the values the window loaded, then change the row and commit.
 */
#include "productstore.h"

#include "data/editcheck.h"
#include "data/sql.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QVariantList values(const ProductStore::Product &p)
{
    // An empty price is stored as NULL; any other text goes to the database as typed.
    const QVariant price = p.price.isEmpty() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(p.price);
    // Same order as the column lists of the insert and update statements.
    return {p.category, p.code, p.name, p.unit, price};
}

// The record's columns holding what the window showed.
QSqlRecord shown(const ProductStore::Product &p)
{
    QSqlRecord record;
    const QStringList columns{QStringLiteral("所属类别"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                              QStringLiteral("单位"), QStringLiteral("预设单价")};
    const QStringList texts{p.category, p.code, p.name, p.unit, p.price};
    for (int i = 0; i < columns.size(); ++i) {
        // Every column is a string field holding the window's text, including an empty price as
        // empty text rather than NULL.
        record.append(QSqlField(columns.at(i), QMetaType(QMetaType::QString)));
        record.setValue(i, texts.at(i));
    }
    return record;
}

const QString table = QStringLiteral("商品档案");
const QString key = QStringLiteral("编号");

} // namespace

namespace ProductStore {

QString byCategoryStatement()
{
    return QStringLiteral("select * from 商品档案 order by 所属类别");
}

QString byNumberStatement()
{
    return QStringLiteral("select * from 商品档案 order by 编号");
}

const QStringList &searchColumns()
{
    static const QStringList columns{QStringLiteral("商品编号"), QStringLiteral("所属类别"), QStringLiteral("商品名称")};
    return columns;
}

QString searchStatement(const QString &column)
{
    // The column name is written into the statement text, so only the listed columns are accepted,
    // and any other name throws before a statement is formed.
    if (!searchColumns().contains(column))
        throw DbError(QStringLiteral("“%1”不是可以查找的列！").arg(column));
    // lower() on both sides makes the match ignore case, and the backslash escape lets the pattern
    // match "%" and "_" literally.
    return QStringLiteral("select * from 商品档案 where lower(coalesce(%1, '')) like lower(?) escape '\\'").arg(column);
}

QStringList categories()
{
    QStringList list;
    // Puts products without a category at the start of the list.
    QSqlQuery q = Sql::exec(QStringLiteral("select distinct 所属类别 from 商品档案 order by 所属类别 nulls first"));
    while (q.next())
        list << Sql::text(q.value(0));
    return list;
}

qint64 insert(const Product &product)
{
    // The number the database gave the row, read back with it (a server has no last id).
    TransactionGuard transaction;
    const qint64 number = Sql::scalar(QStringLiteral("insert into 商品档案 (所属类别, 商品编号, 商品名称, 单位, 预设单价) "
                                                     "values (?, ?, ?, ?, ?) returning 编号"),
                                      values(product))
                              .toLongLong();
    transaction.commit();
    return number;
}

void update(qint64 number, const Product &loaded, const Product &product)
{
    QVariantList v = values(product);
    // Bound last, for the where clause.
    v << number;
    TransactionGuard transaction;
    EditCheck::expect(table, key, number, shown(loaded));
    Sql::exec(QStringLiteral("update 商品档案 set 所属类别 = ?, 商品编号 = ?, 商品名称 = ?, 单位 = ?, 预设单价 = ? "
                             "where 编号 = ?"),
              v);
    transaction.commit();
}

void remove(qint64 number, const Product &loaded)
{
    TransactionGuard transaction;
    EditCheck::expect(table, key, number, shown(loaded));
    Sql::exec(QStringLiteral("delete from 商品档案 where 编号 = ?"), {number});
    transaction.commit();
}

} // namespace ProductStore
