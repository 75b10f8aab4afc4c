#include "maintenancestore.h"

#include "common/clock.h"
#include "data/schema.h"
#include "data/sql.h"

namespace MaintenanceStore {

void deleteHistoryBefore(const QDate &day)
{
    // Dates are stored yyyy-MM-dd, so text order is date order.
    const QString before = Clock::dateText(day);
    // One save: stopping half-way would leave journal rows whose replacement records are gone.
    TransactionGuard transaction;
    // The replacement records go, but not the knowledge that their old numbers were replaced
    // away: registration and card replacement must refuse them for good.
    Sql::exec(QStringLiteral("insert into 停用卡号 (旧卡号) select distinct r.旧卡号 from 挂失记录 r "
                             "where r.日期 < ? and coalesce(r.旧卡号, '') <> '' and not exists "
                             "(select 1 from 停用卡号 s where s.旧卡号 = r.旧卡号)"),
              {before});
    Sql::exec(QStringLiteral("delete from 挂失记录 where 日期 < ?"), {before});
    Sql::exec(QStringLiteral("delete from 口头挂失记录 where 口头挂失日期 < ?"), {before});
    Sql::exec(QStringLiteral("delete from 流水记录 where 日期 < ?"), {before});
    // The ids of old saves, whose replies nobody awaits any more.
    Sql::exec(QStringLiteral("delete from 保存记录 where 日期 < ?"), {before});
    transaction.commit();
}

void initialise()
{
    // Stopping half-way could leave the table of operators empty, and nobody could log in.
    TransactionGuard transaction;
    for (const QString &statement : Schema::initialisationStatements())
        Sql::exec(statement);
    transaction.commit();
}

void zeroAllPoints()
{
    TransactionGuard transaction;
    Sql::exec(QStringLiteral("update 会员卡信息 set 积分 = 0"));
    transaction.commit();
}

} // namespace MaintenanceStore
