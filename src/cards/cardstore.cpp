/*
 * Runs the database writes for a verbal loss report, its cancellation and a card replacement. Each
 * public function opens a TransactionGuard and calls commit() only at the end of its success path.
 * Every early return and every thrown DbError leaves before that commit. The helpers report
 * whether a member row matched, close open loss records with one stamp, and turn the points text
 * into a stored value.
 */
#include "cardstore.h"

#include "common/clock.h"
#include "common/numtext.h"
#include "common/session.h"
#include "data/memberlookupstore.h"
#include "data/sql.h"

#include <QVariant>

namespace CardStore {

namespace {

// True only when an update touched a row, that is when some member holds the card; callers use
// false to tell a missing card apart.
bool setLossFlag(const QString &card, bool lost)
{
    return Sql::execute(QStringLiteral("update 会员卡信息 set 口头挂失标志 = ? where 会员卡号 = ?"),
                        { lost ? 1 : 0, card })
        > 0;
}

// Only records whose three cancellation fields are all still null are closed, so records closed
// earlier keep their own stamp. A card with no open record changes nothing.
void closeOpenLossRecords(const QString &card, const Clock::Stamp &at)
{
    Sql::exec(QStringLiteral(
                  "update 口头挂失记录 set 取消挂失日期 = ?, 取消挂失时间 = ?, 取消挂失经手人 = ? "
                  "where 会员卡号 = ? and 取消挂失日期 is null and 取消挂失时间 is null "
                  "and 取消挂失经手人 is null"),
              { at.date, at.time, CurrentOperatorCode(), card });
}

// True when the statement yields a valid value for the one bound parameter.
bool exists(const QString &statement, const QString &value)
{
    return Sql::scalar(statement, { value }).isValid();
}

// Blank text becomes a null double, so the replacement record stores no points. Text that does not
// parse throws, and ReplaceCard calls this before opening its transaction.
QVariant pointsValue(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::Double));
    bool ok = false;
    const double value = TextNumber(text, &ok);
    if (!ok)
        throw DbError(QStringLiteral("“%1”不是有效的积分！").arg(text));
    return value;
}

} // namespace

bool ReportLoss(const QString &card, const QString &name)
{
    TransactionGuard transaction;
    // Reported at another counter since the lookup: one open report is enough.
    if (Sql::isTrue(Sql::scalar(QStringLiteral("select 口头挂失标志 from 会员卡信息 where 会员卡号 = ?"), {card})))
        throw DbError(QStringLiteral("此卡号已经挂失！"));
    // No member row means nothing is written: return before commit.
    if (!setLossFlag(card, true))
        return false;
    // One reading gives the record's date and time together.
    const Clock::Stamp at = Clock::stamp();
    Sql::exec(
        QStringLiteral(
            "insert into 口头挂失记录 (会员卡号, 会员姓名, 口头挂失日期, 口头挂失时间, 挂失经手人) "
            "values (?, ?, ?, ?, ?)"),
        { card, name, at.date, at.time, CurrentOperatorCode() });
    transaction.commit();
    return true;
}

bool CancelLoss(const QString &card)
{
    TransactionGuard transaction;
    if (!setLossFlag(card, false))
        return false;
    closeOpenLossRecords(card, Clock::stamp());
    transaction.commit();
    return true;
}

Replacement ReplaceCard(const QString &oldCard, const QString &newCard, const QString &name,
                        const QString &points)
{
    // The empty check and the points parsing come before the transaction, so neither needs the
    // database.
    if (newCard.isEmpty())
        return Replacement::NewEmpty;
    const QVariant pointsShown = pointsValue(points);

    TransactionGuard transaction;
    // Checked inside the transaction, so no other save can take the number in between.
    if (MemberLookupStore::wasReplacedAway(newCard))
        return Replacement::NewReplacedAway;
    if (exists(QStringLiteral("select 会员卡号 from 会员卡信息 where 会员卡号 = ?"), newCard))
        return Replacement::NewExists;

    // The loss flag is cleared in the same update that renumbers the member. Zero rows changed
    // means no member holds the old number.
    if (Sql::execute(QStringLiteral(
                         "update 会员卡信息 set 口头挂失标志 = 0, 会员卡号 = ? where 会员卡号 = ?"),
                     { newCard, oldCard })
        == 0)
        return Replacement::OldMissing;
    const Clock::Stamp at = Clock::stamp();
    // The journal and consumption rows follow the member to the new number.
    Sql::exec(QStringLiteral("update 流水记录 set 会员卡号 = ? where 会员卡号 = ?"),
              { newCard, oldCard });
    Sql::exec(QStringLiteral("update 消费记录 set 会员卡号 = ? where 会员卡号 = ?"),
              { newCard, oldCard });
    Sql::exec(QStringLiteral(
                  "insert into 挂失记录 (旧卡号, 新卡号, 会员姓名, 原有积分, 日期, 时间, 经手人) "
                  "values (?, ?, ?, ?, ?, ?, ?)"),
              { oldCard, newCard, name, pointsShown, at.date, at.time, CurrentOperatorCode() });
    // The old card's loss records keep the old number and are closed with the same stamp as the
    // replacement record.
    closeOpenLossRecords(oldCard, at);
    transaction.commit();
    return Replacement::Done;
}

} // namespace CardStore
