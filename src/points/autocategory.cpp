/*
 * Builds the three subquery columns that decide an automatic category change, and applies the
 * result to one card. The single-card form reads those columns with the new balance bound as a
 * parameter.
 */
#include "autocategory.h"

#include "data/sql.h"

QString AutoCategoryColumns(const QString &balance)
{
    // The switch, the first category without a threshold, the category reached. A name read
    // empty stays apart from none found.
    return QStringLiteral("(select 自动变卡 from 自动变卡 limit 1) as 自动变卡, "
                          "(select coalesce(卡类别, '') from 卡类别 where 自动变卡下限 is null order by %1 limit 1) as 无下限, "
                          "(select coalesce(卡类别, '') from 卡类别 where 自动变卡下限 <= %2 "
                          "order by 自动变卡下限 desc, %1 desc limit 1) as 达到")
        .arg(Sql::insertionOrder(QStringLiteral("卡类别")), balance);
}

void ApplyAutoCategoryChange(const QString &card, double newBalance)
{
    const std::optional<QSqlRecord> row
        = Sql::firstRow(QStringLiteral("select ") + AutoCategoryColumns(QStringLiteral("?")), {newBalance});
    if (row)
        ApplyAutoCategoryChange(card, *row, 0, std::nullopt);
}

void ApplyAutoCategoryChange(const QString &card, const QSqlRecord &row, int first,
                             const std::optional<QString> &storedCategory)
{
    // Any switch text other than 是 leaves the card alone, before any threshold is looked at.
    if (Sql::text(row.value(first)) != QStringLiteral("是"))
        return;
    // A non-null value means some category has no threshold. coalesce turns an unnamed category
    // into an empty name, so that case still throws.
    if (!row.value(first + 1).isNull())
        throw DbError(QStringLiteral("卡类别“%1”的“卡类别自动改变积分底限”为空，不能自动改变卡类别！"
                                     "请先在会员卡类别设置中填写。")
                          .arg(Sql::text(row.value(first + 1))));
    // Null here means the balance is below every threshold.
    if (row.value(first + 2).isNull())
        return;
    const QString reached = Sql::text(row.value(first + 2));
    if (storedCategory && *storedCategory == reached)
        return;
    Sql::execute(QStringLiteral("update 会员卡信息 set 卡类别 = ? where 会员卡号 = ?"), {reached, card});
}
