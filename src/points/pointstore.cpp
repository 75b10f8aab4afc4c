#include "pointstore.h"

#include "autocategory.h"
#include "pointsmath.h"

#include "common/clock.h"
#include "common/session.h"
#include "data/journalnumber.h"
#include "data/memberlookupstore.h"
#include "data/sql.h"

namespace {

// Basket lines per insert statement: well below both engines' limit on bound values.
constexpr qsizetype LinesPerInsert = 100;

// A number for a number column: empty text is NULL, anything else must be a number.
QVariant numberValue(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::Double));
    const std::optional<long double> value = ReadExtended(text);
    if (!value)
        throw DbError(NotANumberMessage(text));
    return double(*value);
}

// Points as the balance and the journal both keep them: two decimals, half up. The
// balance is rounded on every update, so a journal row with more decimals would no longer
// add up to it.
QVariant pointsValue(const QString &text)
{
    const QVariant value = numberValue(text);
    return value.isNull() ? value : QVariant(RoundTwoDecimals(value.toDouble()));
}

// Minus a number for a number column; zero stays 0, without a sign.
QVariant negated(const QVariant &value)
{
    if (value.isNull() || value.toDouble() == 0)
        return value;
    return -value.toDouble();
}

// Adds the points to the member (or takes them off) and moves the card to the category the
// new balance reaches, reading what that needs in the same statement; false when no member
// holds the card. The balance is rounded to two decimals, as it is kept.
bool changePoints(const QString &card, const QVariant &points, bool add)
{
    const std::optional<QSqlRecord> row = Sql::firstRow(
        QStringLiteral("update 会员卡信息 set 积分 = round(cast(积分 %1 ? as numeric), 2) where 会员卡号 = ? "
                       "returning 卡类别, %2")
            .arg(add ? QLatin1Char('+') : QLatin1Char('-'))
            .arg(AutoCategoryColumns(QStringLiteral("会员卡信息.积分"))),
        {points, card});
    if (!row)
        return false;
    const std::optional<QString> stored
        = row->value(0).isNull() ? std::nullopt : std::optional<QString>(Sql::text(row->value(0)));
    ApplyAutoCategoryChange(card, *row, 1, stored);
    return true;
}

} // namespace

namespace PointStore {

SqlStatement searchProducts(const QString &text)
{
    const QString pattern = MemberLookupStore::containsPattern(text);
    return SqlStatement{QStringLiteral("select 所属类别, 商品编号, 商品名称, 单位, 预设单价 from 商品档案 "
                                          "where lower(coalesce(商品编号, '')) like lower(?) escape '\\' "
                                          "or lower(coalesce(商品名称, '')) like lower(?) escape '\\'"),
                        {pattern, pattern}};
}

double pointsRatio(const QString &category)
{
    const QVariant ratio = Sql::scalar(QStringLiteral("select 积分比例 from 卡类别 where 卡类别 = ?"), {category});
    return ratio.isNull() ? 0.0 : ratio.toDouble();
}

RedemptionRights redemptionRights(const QString &category)
{
    const std::optional<QSqlRecord> row
        = Sql::firstRow(QStringLiteral("select 允许兑换礼品, 允许返现金 from 卡类别 where 卡类别 = ?"), {category});
    RedemptionRights rights;
    if (row) {
        rights.gifts = row->value(0).toInt() != 0;
        rights.cash = row->value(1).toInt() != 0;
    }
    return rights;
}

QString storedPoints(const QString &card)
{
    return Sql::text(Sql::scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号 = ?"), {card}));
}

QString journalStatement()
{
    return QStringLiteral("select * from 流水记录 where 会员卡号 = ?");
}

QString savePurchase(const Purchase &purchase)
{
    const QVariant points = pointsValue(purchase.points.trimmed().isEmpty() ? QStringLiteral("0") : purchase.points);
    const QVariant journalPoints = purchase.returned ? negated(points) : points;
    // Purchases leave the note column empty; a return writes it as typed.
    const QVariant note = purchase.returned ? QVariant(purchase.note) : QVariant(QMetaType(QMetaType::QString));

    TransactionGuard transaction;
    // Another counter may have replaced the card or reported it lost since it was shown. The
    // number is taken under the save lock, so two counters showing the same number cannot
    // both save under it.
    const QString number = MemberLookupStore::refuseUnusableCard(purchase.card).journalNumber;
    const Clock::Stamp at = Clock::stamp();
    if (!changePoints(purchase.card, points, !purchase.returned))
        throw DbError(QStringLiteral("此卡号不存在！"));
    // The journal row and the basket's lines go with the commit; the basket in few
    // statements, in the basket's order.
    transaction.executeAtCommit(
        QStringLiteral("insert into 流水记录 (\"退/换货说明\", 编号, 会员卡号, 会员姓名, 增减积分, 增减原因, 日期, 时间, "
                       "经手人) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {note, number, purchase.card, purchase.name, journalPoints, purchase.reason, at.date, at.time,
         CurrentOperatorCode()});
    QVariantList values;
    qsizetype rows = 0;
    const auto insertLines = [&] {
        if (rows == 0)
            return;
        QStringList tuples(rows, QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        transaction.executeAtCommit(QStringLiteral("insert into 消费记录 (\"退/换货说明\", 编号, 会员卡号, 会员姓名, 商品, 单位, "
                                                   "数量, 消费金额, 增减原因, 日期, 时间, 经手人) values ")
                                        + tuples.join(QStringLiteral(", ")),
                                    values);
        values.clear();
        rows = 0;
    };
    for (const ConsumptionLine &line : purchase.lines) {
        QVariant quantity = numberValue(line.quantity);
        QVariant amount = numberValue(line.amount);
        if (purchase.returned) {
            quantity = negated(quantity);
            amount = negated(amount);
        }
        values << note << number << purchase.card << purchase.name << line.product << line.unit << quantity << amount
               << purchase.reason << at.date << at.time << CurrentOperatorCode();
        if (++rows == LinesPerInsert)
            insertLines();
    }
    insertLines();
    transaction.commit(number);
    return number;
}

std::optional<QString> saveRedemption(const Redemption &redemption)
{
    const QVariant points = pointsValue(redemption.points);
    const QString cash = redemption.cash.trimmed().isEmpty() ? QStringLiteral("0") : redemption.cash;
    const QVariant cashValue = numberValue(cash);

    TransactionGuard transaction;
    const MemberLookupStore::CardAtSave card = MemberLookupStore::refuseUnusableCard(redemption.card);
    if (!card.member)
        throw DbError(QStringLiteral("此卡号不存在！"));
    // The balance as stored now, not as the panel showed it when the member was read.
    if (points.toDouble() > card.points.toDouble())
        return std::nullopt;
    if (!changePoints(redemption.card, points, false))
        throw DbError(QStringLiteral("此卡号不存在！"));
    const Clock::Stamp at = Clock::stamp();
    transaction.executeAtCommit(
        QStringLiteral("insert into 流水记录 (编号, 会员卡号, 会员姓名, 兑换礼品, 返现金, 增减积分, 增减原因, 日期, "
                       "时间, 经手人) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {card.journalNumber, redemption.card, redemption.name, redemption.gift, cashValue, negated(points),
         QStringLiteral("兑换积分"), at.date, at.time, CurrentOperatorCode()});
    transaction.commit(card.journalNumber);
    return card.journalNumber;
}

} // namespace PointStore
