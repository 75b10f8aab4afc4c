/*
 * Opens the seeded database on the default connection and counts its members, journal, consumption
 * and product rows. It then samples card numbers and basket products for the cases, each list read
 * in a fixed order so repeated runs pick the same rows. A database that cannot be opened, or that
 * yields too few samples, ends the process with status 2, the same status a usage error gives.
 */
#include "shop.h"

#include "data/dm1frm.h"
#include "data/sql.h"

#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>

Shop Shop::open(const QString &path)
{
    QString error;
    // The same call accepts either a file path or a server's connection string.
    if (!TDM1::instance()->open(DatabaseLocation::parse(path), &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
        std::exit(2);
    }
    Shop shop;
    shop.path = path;
    shop.members = Sql::scalar(QStringLiteral("select count(*) from 会员卡信息")).toLongLong();
    shop.journalRows = Sql::scalar(QStringLiteral("select count(*) from 流水记录")).toLongLong();
    shop.consumptionRows = Sql::scalar(QStringLiteral("select count(*) from 消费记录")).toLongLong();
    shop.products = Sql::scalar(QStringLiteral("select count(*) from 商品档案")).toLongLong();

    // Each list read to its end and finished before the next statement: a server
    // connection carries one result at a time.
    const auto firstColumn = [](const QString &statement) {
        QStringList values;
        QSqlQuery q = Sql::exec(statement);
        while (q.next())
            values << q.value(0).toString();
        q.finish();
        return values;
    };
    // Every 997th member: the lookups touch cold and warm parts of the indexes alike.
    const QString row = Sql::insertionOrder(QStringLiteral("会员卡信息"));
    shop.cards = firstColumn(QStringLiteral("select 会员卡号 from 会员卡信息 where 口头挂失标志 = 0 "
                                            "and 会员卡号 not in (select 旧卡号 from 挂失记录) "
                                            "and %1 % 997 = 1 order by %1 limit 200")
                                 .arg(row));
    // Remainder 50 modulo 97 takes rows 50, 147, 244 and so on, up to 100 cards, with the same two
    // exclusions.
    shop.spareCards = firstColumn(QStringLiteral("select 会员卡号 from 会员卡信息 where 口头挂失标志 = 0 "
                                                 "and 会员卡号 not in (select 旧卡号 from 挂失记录) "
                                                 "and %1 % 97 = 50 order by %1 limit 100")
                                      .arg(row));
    // Ordering by card number after balance breaks ties, so the same 64 cards come back on every
    // run.
    shop.richCards = firstColumn(QStringLiteral("select 会员卡号 from 会员卡信息 where 口头挂失标志 = 0 "
                                                "order by 积分 desc, 会员卡号 limit 64"));
    {
        // Remainder 7 modulo 101 takes products 7, 108, 209 and so on, up to 50. The braces end
        // the query before the sizes are checked.
        QSqlQuery q = Sql::exec(QStringLiteral("select 所属类别, 商品编号, 商品名称, 单位, 预设单价 from 商品档案 "
                                               "where 编号 % 101 = 7 order by 编号 limit 50"));
        while (q.next())
            shop.basketProducts << BasketGrid::Product{q.value(0).toString(), q.value(1).toString(),
                                                       q.value(2).toString(), q.value(3).toString(),
                                                       Sql::text(q.value(4))};
    }
    // The minimums are two lookup cards, one rich card and five products for a five-line basket.
    // spareCards may still be empty.
    if (shop.cards.size() < 2 || shop.richCards.isEmpty() || shop.basketProducts.size() < 5) {
        std::fprintf(stderr, "%s is too small a shop to measure\n", qPrintable(path));
        std::exit(2);
    }
    return shop;
}
