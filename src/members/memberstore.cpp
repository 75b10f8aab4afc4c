/*
 * Reads and writes member cards, the card categories and the two single-value settings (automatic
 * card change and referral bonus). Before an update or a delete, expectAsRead checks inside the
 * transaction that the stored row still matches the MemberRow the window loaded, and throws
 * EditConflict otherwise. registerMember inserts the member and, when a referrer is named, credits
 * him the referral bonus with a journal row, all in one transaction. Every write is wrapped in a
 * TransactionGuard that commits explicitly as its last step.
 */
#include "memberstore.h"

#include "birthday.h"

#include "common/clock.h"
#include "common/numtext.h"
#include "common/session.h"
#include "data/editcheck.h"
#include "data/memberlookupstore.h"
#include "data/sql.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace MemberStore {

namespace {

// A number field's text as the engine should receive it: empty is NULL, a number is that
// number, anything else stays text so that the column's type check refuses it.
QVariant numberValue(const QString &text)
{
    // For example, "  " gives NULL, "12.5" gives 12.5, and "abc" stays "abc".
    if (text.trimmed().isEmpty())
        return QVariant();
    bool ok = false;
    const double value = TextNumber(text, &ok);
    return ok ? QVariant(value) : QVariant(text);
}

const QString memberTable = QStringLiteral("会员卡信息");
const QString cardColumn = QStringLiteral("会员卡号");

// The columns the edit window shows and writes, holding the texts it read.
QSqlRecord asRead(const MemberRow &row)
{
    // columns and texts pair up by index, so the two lists must keep the same order. The card, the
    // points and the lost flag are not compared here.
    static const QStringList columns{QStringLiteral("卡类别"),     QStringLiteral("会员姓名"),
                                     QStringLiteral("性别"),       QStringLiteral("身份证号"),
                                     QStringLiteral("会员生日"),   QStringLiteral("地址"),
                                     QStringLiteral("固定电话"),   QStringLiteral("手机"),
                                     QStringLiteral("起用日期"),   QStringLiteral("引荐人卡号"),
                                     QStringLiteral("引荐人姓名")};
    const QStringList texts{row.category,  row.name,         row.sex,         row.idNumber,
                            row.birthday,  row.address,      row.phone,       row.mobile,
                            row.startDate, row.referrerCard, row.referrerName};
    QSqlRecord record;
    for (int i = 0; i < columns.size(); ++i) {
        record.append(QSqlField(columns.at(i), QMetaType(QMetaType::QString)));
        record.setValue(i, texts.at(i));
    }
    return record;
}

// Inside the save's transaction: the member is still stored as the window read it. A card
// reported lost meanwhile is as closed to the window as at loading.
void expectAsRead(const MemberRow &loaded)
{
    // The stored row must still hold these eleven texts for this card.
    EditCheck::expect(memberTable, cardColumn, loaded.card, asRead(loaded));
    const QVariant lost = Sql::scalar(
        QStringLiteral("select 口头挂失标志 from 会员卡信息 where 会员卡号 = ?"), {loaded.card});
    // A flag that changed either way since loading counts as a conflicting change.
    if (Sql::isTrue(lost) != loaded.verballyLost)
        throw EditConflict(EditConflict::Kind::Changed);
}

} // namespace

QStringList categoryNames()
{
    // In the table's own order, as the category window lists them.
    QSqlQuery q = Sql::exec(QStringLiteral("select 卡类别 from 卡类别 order by %1")
                                .arg(Sql::insertionOrder(QStringLiteral("卡类别"))));
    QStringList names;
    while (q.next())
        names << Sql::text(q.value(0));
    return names;
}

bool autoChangeOn()
{
    // Only the exact text "是" counts as on; any other value counts as off.
    return Sql::text(Sql::scalar(QStringLiteral("select 自动变卡 from 自动变卡")))
           == QStringLiteral("是");
}

void setAutoChange(bool on)
{
    TransactionGuard transaction;
    // Has no where clause, so every row of the settings table is set.
    Sql::execute(QStringLiteral("update 自动变卡 set 自动变卡 = ?"),
                 {on ? QStringLiteral("是") : QStringLiteral("否")});
    transaction.commit();
}

QString referralBonusText()
{
    return Sql::text(Sql::scalar(QStringLiteral("select 引荐积分 from 引荐积分")));
}

void setReferralBonus(const QString &text)
{
    TransactionGuard transaction;
    // Goes through numberValue: empty text stores NULL, and text that is not a number stays text.
    Sql::execute(QStringLiteral("update 引荐积分 set 引荐积分 = ?"), {numberValue(text)});
    transaction.commit();
}

bool isReplacedCard(const QString &card)
{
    return MemberLookupStore::wasReplacedAway(card);
}

bool memberExists(const QString &card)
{
    // A stored member yields the value 1, which is valid. No row yields an invalid value, which
    // reads as false.
    return Sql::scalar(QStringLiteral("select 1 from 会员卡信息 where 会员卡号 = ?"), {card})
        .isValid();
}

std::optional<MemberRow> member(const QString &card)
{
    QSqlQuery q = Sql::exec(QStringLiteral("select * from 会员卡信息 where 会员卡号 = ?"), {card});
    if (!q.next())
        return std::nullopt;
    // Reads by column name, so the order of columns that select * returns does not matter.
    const auto t = [&q](const char *column) { return Sql::text(q.value(QString::fromUtf8(column))); };
    MemberRow row;
    row.card = t("会员卡号");
    row.category = t("卡类别");
    row.name = t("会员姓名");
    row.sex = t("性别");
    row.idNumber = t("身份证号");
    row.birthday = t("会员生日");
    row.address = t("地址");
    row.phone = t("固定电话");
    row.mobile = t("手机");
    row.startDate = t("起用日期");
    row.referrerCard = t("引荐人卡号");
    row.referrerName = t("引荐人姓名");
    row.verballyLost = Sql::isTrue(q.value(QStringLiteral("口头挂失标志")));
    return row;
}

const QString SelfReferralText = QStringLiteral("引荐人卡号不能是本会员的卡号！");

bool isSelfReferral(const MemberEntry &e)
{
    // An empty referrer is never a self-referral.
    return !e.referrerCard.isEmpty() && e.referrerCard == e.card;
}

Registration registerMember(const MemberEntry &e)
{
    // Refused before any transaction begins, so nothing is written.
    if (isSelfReferral(e))
        throw DbError(SelfReferralText);
    Registration result;
    TransactionGuard transaction;
    // The values follow the column list, 生日 first, so the two lists must change together.
    Sql::execute(QStringLiteral(
                     "insert into 会员卡信息 (生日, 会员卡号, 卡类别, 会员姓名, 性别, "
                     "身份证号, 会员生日, 地址, 固定电话, 手机, 引荐人卡号, "
                     "引荐人姓名, 起用日期) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {BirthdayKey(e.birthday), e.card, e.category, e.name, e.sex, e.idNumber,
                  Clock::dateText(e.birthday), e.address, e.phone, e.mobile, e.referrerCard,
                  e.referrerName, Clock::dateText(e.startDate)});
    if (!e.referrerCard.isEmpty()) {
        // A missing or empty setting credits nothing rather than turning the points NULL.
        result.bonus = Sql::scalar(QStringLiteral("select 引荐积分 from 引荐积分")).toDouble();
        // Returns the number of rows updated. An unregistered referrer gives 0; the new member is
        // still inserted, but no journal row is written and bonusCredited stays false.
        const int credited = Sql::execute(
            QStringLiteral("update 会员卡信息 set 积分 = round(cast(coalesce(积分, 0) + ? as numeric), 2) "
                           "where 会员卡号 = ?"),
            {result.bonus, e.referrerCard});
        if (credited > 0) {
            const Clock::Stamp at = Clock::stamp();
            // No 编号 is given here, unlike the journal rows the import writes.
            Sql::execute(QStringLiteral("insert into 流水记录 (会员卡号, 会员姓名, 增减积分, "
                                        "增减原因, 日期, 时间, 经手人) "
                                        "values (?, ?, ?, ?, ?, ?, ?)"),
                         {e.referrerCard, e.referrerName, result.bonus, QStringLiteral("引荐会员"),
                          at.date, at.time, CurrentOperatorCode()});
            result.bonusCredited = true;
        }
    }
    transaction.commit();
    return result;
}

void updateMember(const MemberRow &loaded, const MemberEntry &e)
{
    TransactionGuard transaction;
    // The check runs inside the same transaction, so nothing changes between the check and the
    // update.
    expectAsRead(loaded);
    Sql::execute(QStringLiteral("update 会员卡信息 set 卡类别 = ?, 会员姓名 = ?, 性别 = ?, "
                                "身份证号 = ?, 会员生日 = ?, 地址 = ?, 固定电话 = ?, 手机 = ?, "
                                "引荐人卡号 = ?, 引荐人姓名 = ?, 起用日期 = ?, 生日 = ? "
                                "where 会员卡号 = ?"),
                 {e.category, e.name, e.sex, e.idNumber, Clock::dateText(e.birthday), e.address,
                  e.phone, e.mobile, e.referrerCard, e.referrerName, Clock::dateText(e.startDate),
                  BirthdayKey(e.birthday), loaded.card});
    // Team rows where the member is listed follow his new name and referrer.
    Sql::execute(QStringLiteral("update 团队 set 团队成员姓名 = ?, 卡号 = ?, 姓名 = ? "
                                "where 团队成员卡号 = ?"),
                 {e.name, e.referrerCard, e.referrerName, loaded.card});
    transaction.commit();
}

void deleteMember(const MemberRow &loaded)
{
    TransactionGuard transaction;
    expectAsRead(loaded);
    // Runs only after the check, so a member changed or reported lost meanwhile is not deleted.
    Sql::execute(QStringLiteral("delete from 会员卡信息 where 会员卡号 = ?"), {loaded.card});
    transaction.commit();
}

} // namespace MemberStore
