#pragma once

#include "support/fixture.h"

#include <QString>
#include <QVariantList>

// A small shop written row by row as the business windows write them: purchases, returns,
// exchanges, redemptions with and without cash, a referral bonus, an opening balance, a row
// without reason; on the days around a year's end, a month's end and a week's end (Sunday
// 2026-03-01, Monday 2026-03-02). Twenty-two members spend in February, one of them returns
// more than he bought, two spend the same, and a deleted member's card spends most.
inline void AddStatsShop(Fixture &fx)
{
    const auto member = [&fx](const QString &card, const QString &name, const QVariant &category,
                              const QString &since, double points) {
        fx.exec("insert into 会员卡信息 (会员卡号, 会员姓名, 卡类别, 起用日期, 积分) values (?,?,?,?,?)",
                {card, name, category, since, points});
    };
    member("A001", "张三", "普通卡", "2025-12-31", 120.5);
    member("A002", "李四", "金卡", "2026-01-01", 0);
    member("0007", "王五", "普通卡", "2026-03-14", -3);
    member("A004", "赵六", QVariant(), "2026-02-28", 50.25);
    for (int i = 1; i <= 22; ++i)
        member(QString("B%1").arg(i, 2, 10, QChar('0')), QString("会员%1").arg(i), "银卡", "2026-02-01", 0);

    // Journal numbers are unique (a server's index refuses a second one).
    int number = 0;
    const auto journal = [&fx, &number](const QString &date, const QString &card, const QVariant &reason,
                                        double points, double cash) {
        fx.exec("insert into 流水记录 (编号, 会员卡号, 会员姓名, 增减积分, 增减原因, 返现金, 日期, 时间, 经手人) "
                "values (?, ?, '', ?, ?, ?, ?, '10:00:00', '0001')",
                {QString("%1").arg(++number, 10, 10, QChar('0')), card, points, reason, cash, date});
    };
    journal("2025-01-15", "A001", "购物消费", 8, 0);
    journal("2025-12-31", "A001", "购物消费", 12.34, 0);
    journal("2026-01-01", "A001", "引荐会员", 10, 0);
    journal("2026-01-01", "A001", "退货", -3.5, 0);
    journal("2026-02-28", "A004", "换货", -1.25, 0);
    journal("2026-03-01", "A001", "兑换积分", -20, 5.5);
    journal("2026-03-02", "A001", "兑换积分", -30, 0);
    journal("2026-03-02", "A002", "期初积分", 100, 0);
    journal("2026-03-14", "A001", QVariant(), 1, 0);
    journal("2026-03-14", "A001", "购物消费", 0.1, 0);
    journal("2026-03-14", "A001", "购物消费", 0.2, 0);

    const auto line = [&fx](const QString &date, const QString &card, double amount) {
        fx.exec("insert into 消费记录 (编号, 会员卡号, 会员姓名, 商品, 数量, 消费金额, 增减原因, 日期, 时间, 经手人) "
                "values ('0000000001', ?, '', '商品', ?, ?, ?, ?, '10:00:00', '0001')",
                {card, amount < 0 ? -1 : 1, amount, amount < 0 ? "退货" : "购物消费", date});
    };
    line("2025-01-15", "A001", 80);
    line("2025-12-31", "A001", 123.4);
    line("2026-01-01", "A001", -35);
    line("2026-02-28", "A004", -12.5);
    for (int i = 1; i <= 22; ++i)
        line("2026-02-10", QString("B%1").arg(i, 2, 10, QChar('0')), i >= 21 ? 200 : 100 + i);
    line("2026-02-20", "B05", -200);
    line("2026-02-11", "GONE", 5000);
    line("2026-03-14", "A001", 0.1);
    line("2026-03-14", "A001", 0.2);
    line("2026-03-14", "0007", 31.6635);
}
