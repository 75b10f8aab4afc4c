/*
 * Builds and runs the SQL behind a member card lookup, the member search and the card checks a
 * save makes, all through the Sql helpers. lookUpStatement and lookUp share one column layout: the
 * optional figures come first and are read by position in the order they were added, then the
 * member's own columns, read by name through memberFrom. The replaced-away checks read two tables,
 * 挂失记录 and 停用卡号. refuseUnusableCard folds its checks, the next journal number and the stored
 * balance into one row, read under a save's lock.
 */
#include "memberlookupstore.h"

#include "journalnumber.h"
#include "sql.h"

namespace MemberLookupStore {

QString columnName(SearchColumn column)
{
    switch (column) {
    case SearchColumn::Name:
        return QStringLiteral("会员姓名");
    case SearchColumn::Identity:
        return QStringLiteral("身份证号");
    case SearchColumn::Phone:
        return QStringLiteral("固定电话");
    case SearchColumn::Mobile:
        return QStringLiteral("手机");
    }
    // Reached only for a value outside the four enumerators; the name is empty then.
    return {};
}

bool isReplaced(const QString &card)
{
    const QVariant old = Sql::scalar(QStringLiteral("select 旧卡号 from 挂失记录 where 旧卡号 = ?"), {card});
    // A card with no replacement record gives no value, and only a non-empty text read back counts
    // as replaced.
    return !Sql::text(old).isEmpty();
}

bool wasReplacedAway(const QString &card)
{
    // The replacement record is tried first; 停用卡号 is read only when 挂失记录 has none.
    if (isReplaced(card))
        return true;
    const QVariant kept = Sql::scalar(QStringLiteral("select 旧卡号 from 停用卡号 where 旧卡号 = ?"), {card});
    return !Sql::text(kept).isEmpty();
}

CardRefused::CardRefused(Reason reason, const QString &card)
    : DbError(reason == Reason::Replaced ? QStringLiteral("此卡已经更换，不能使用！") : QStringLiteral("此卡已经挂失，不能使用！"))
    , m_reason(reason)
    , m_card(card)
{
}

CardAtSave refuseUnusableCard(const QString &card)
{
    // The one-row table on the left keeps a row even where no member holds the card, so the
    // replaced flag and the largest journal number still come back; the card is bound twice, for
    // the replaced check and for the join.
    const std::optional<QSqlRecord> row = Sql::firstRow(
        QStringLiteral("select (select 1 from 挂失记录 where 旧卡号 = ? limit 1) as 已更换, "
                       "(select max(编号) from 流水记录) as 最大编号, "
                       "会员卡信息.会员卡号, 会员卡信息.口头挂失标志, 会员卡信息.积分 "
                       "from (select 1 as 一行) as 一行 left join 会员卡信息 on 会员卡信息.会员卡号 = ?"),
        {card, card});
    if (!row)
        throw DbError(QStringLiteral("数据库没有返回结果"));
    // Replaced is tested before lost, so a card that is both replaced and verbally lost is refused
    // as Replaced.
    if (!row->value(0).isNull())
        throw CardRefused(CardRefused::Reason::Replaced, card);
    if (Sql::isTrue(row->value(3)))
        throw CardRefused(CardRefused::Reason::Lost, card);
    CardAtSave at;
    // The number follows the largest 编号 in 流水记录, read in the same statement.
    at.journalNumber = JournalNumberAfter(Sql::text(row->value(1)));
    // Without a member row the joined columns are null, so member is false and points stays a null
    // QVariant.
    at.member = !row->value(2).isNull();
    at.points = row->value(4);
    return at;
}

qint64 countReplacedAway(const QString &numbers, const QVariantList &values)
{
    // The caller's select is pasted in as a subquery named n, and its placeholders take values.
    // Empty numbers are never counted. Each row of n counts once, even when its number stands in
    // both tables.
    return Sql::scalar(QStringLiteral("select count(*) from (%1) as n where n.卡号 <> '' and "
                                      "(n.卡号 in (select 旧卡号 from 挂失记录) or n.卡号 in (select 旧卡号 from 停用卡号))")
                           .arg(numbers),
                       values)
        .toLongLong();
}

namespace {

Member memberFrom(const QSqlRecord &row)
{
    // Columns are read by name because the number of figures before 会员卡信息.* varies with the parts
    // asked for.
    const auto text = [&row](const char *column) { return Sql::text(row.value(QString::fromUtf8(column))); };
    Member m;
    m.card = text("会员卡号");
    m.category = text("卡类别");
    m.name = text("会员姓名");
    m.sex = text("性别");
    m.identity = text("身份证号");
    m.birthday = text("会员生日");
    m.address = text("地址");
    m.phone = text("固定电话");
    m.mobile = text("手机");
    m.points = text("积分");
    m.issued = text("起用日期");
    m.verballyLost = Sql::isTrue(row.value(QStringLiteral("口头挂失标志")));
    return m;
}

} // namespace

SqlStatement lookUpStatement(const QString &card, const LookupParts &parts)
{
    // The figures first, by position; then the member's own columns, by name. The one-row
    // table on the left keeps a row (and the replaced flag) where no member holds the card.
    QStringList figures{QStringLiteral("(select 1 from 挂失记录 where 旧卡号 = ? limit 1)")};
    // Values follow the placeholders in text order: the replaced check's card, two more for the
    // totals, and last the join's. The discount and ratio subqueries use the joined row's 卡类别 and
    // bind nothing. With totals only, values are {card, card, card, card}.
    QVariantList values{card};
    if (parts.totals) {
        figures << QStringLiteral("(select count(*) from 流水记录 where 会员卡号 = ? and 增减原因 = '购物消费')")
                << QStringLiteral("(select %1 from 消费记录 where 会员卡号 = ?)").arg(Sql::decimalSum(QStringLiteral("消费金额")));
        values << card << card;
    }
    if (parts.discount)
        figures << QStringLiteral("(select 折扣 from 卡类别 where 卡类别 = 会员卡信息.卡类别)");
    if (parts.pointsRatio)
        figures << QStringLiteral("(select 积分比例 from 卡类别 where 卡类别 = 会员卡信息.卡类别)");
    values << card;
    return {QStringLiteral("select %1, 会员卡信息.* from (select 1 as 一行) as 一行 left join 会员卡信息 on 会员卡信息.会员卡号 = ?")
                .arg(figures.join(QStringLiteral(", "))),
            values};
}

CardLookup lookUp(const QString &card, const LookupParts &parts)
{
    const SqlStatement statement = lookUpStatement(card, parts);
    const std::optional<QSqlRecord> row = Sql::firstRow(statement.text, statement.values);

    CardLookup found;
    if (!row)
        return found;
    int at = 0;
    // The replaced flag is read before the member check, so a replaced card with no member row
    // still reports replaced.
    found.replaced = !row->value(at++).isNull();
    Member m = memberFrom(*row);
    // A row whose card number reads empty counts as no member, so an empty field finds none.
    if (m.card.isEmpty())
        return found;
    if (parts.totals) {
        // at advances in the order lookUpStatement added the figures; changing one order without
        // the other reads the wrong columns.
        found.purchaseCount = row->value(at++).toLongLong();
        const QString total = Sql::decimalSumText(row->value(at++));
        found.totalAmount = total.isEmpty() ? QStringLiteral("0") : total;
    }
    if (parts.discount)
        found.discount = Sql::text(row->value(at++));
    if (parts.pointsRatio) {
        const QVariant ratio = row->value(at++);
        // A missing category leaves the subquery null, and that is read as 0.0.
        m.pointsRatio = ratio.isNull() ? 0.0 : ratio.toDouble();
    }
    found.member = m;
    return found;
}

QString containsPattern(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

SqlStatement search(SearchColumn column, const QString &text)
{
    // The column comes from the fixed list above, never from typed text. An empty cell
    // counts as empty text, so an empty search lists every member. Letters match in either
    // case, on every engine.
    return SqlStatement{QStringLiteral("select 会员卡号, 会员姓名, 身份证号 from 会员卡信息 "
                                          "where lower(coalesce(%1, '')) like lower(?) escape '\\'")
                               .arg(columnName(column)),
                        {containsPattern(text)}};
}

QString replacementRecordsStatement()
{
    // One placeholder, the card, which the caller binds.
    return QStringLiteral("select * from 挂失记录 where 旧卡号 = ?");
}

QString lossRecordsStatement()
{
    return QStringLiteral("select * from 口头挂失记录 where 会员卡号 = ?");
}

} // namespace MemberLookupStore
