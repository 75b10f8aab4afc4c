/*
 * Reads and writes the tables that receipts are printed from, through the Sql helpers. Every query
 * row becomes a map from column name to text, so callers never handle column types. Journal and
 * consumption rows for one journal number come back in the order they were inserted. The
 * consumption total is summed inside the query.
 */
#include "receiptstore.h"

#include "data/sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Runs the statement with its bound values and copies every column of every row, keyed by the
// field name the query reports. A query with no rows gives an empty list.
QList<ReceiptStore::Row> rows(const QString &statement, const QVariantList &values = {})
{
    QSqlQuery q = Sql::exec(statement, values);
    QList<ReceiptStore::Row> result;
    while (q.next()) {
        const QSqlRecord record = q.record();
        ReceiptStore::Row row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), Sql::text(q.value(i)));
        result << row;
    }
    return result;
}

} // namespace

namespace ReceiptStore {

QString memberPoints(const QString &cardNumber)
{
    return Sql::text(Sql::scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号 = ?"),
                                 {cardNumber}));
}

// Only the first row of 小票 is read. An empty table gives an empty Row, not a row of empty fields.
Row receiptHeader()
{
    const QList<Row> all = rows(QStringLiteral("select * from 小票 limit 1"));
    return all.isEmpty() ? Row() : all.first();
}

// The update has no where clause, so shop and footer are set on every row of 小票. On an empty table
// nothing is stored.
void saveReceiptHeader(const QString &shopName, const QString &footer)
{
    TransactionGuard transaction;
    Sql::exec(QStringLiteral("update 小票 set 店铺 = ?, 票尾 = ?"), {shopName, footer});
    transaction.commit();
}

QList<Row> journalRows(const QString &journalNumber)
{
    return rows(QStringLiteral("select * from 流水记录 where 编号 = ? order by %1")
                    .arg(Sql::insertionOrder(QStringLiteral("流水记录"))),
                {journalNumber});
}

QList<Row> consumptionRows(const QString &journalNumber)
{
    // The lines in the order the basket saved them.
    return rows(QStringLiteral("select * from 消费记录 where 编号 = ? order by %1")
                    .arg(Sql::insertionOrder(QStringLiteral("消费记录"))),
                {journalNumber});
}

// Uses the same filter as consumptionRows, so the total covers exactly the lines the receipt
// lists.
QString consumptionTotal(const QString &journalNumber)
{
    return Sql::decimalSumText(Sql::scalar(
        QStringLiteral("select %1 from 消费记录 where 编号 = ?").arg(Sql::decimalSum(QStringLiteral("消费金额"))),
        {journalNumber}));
}

} // namespace ReceiptStore
