#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// Statements of the member windows: categories and programme settings, registration,
// edit and deletion. Failures throw DbError with the engine's text; nothing here shows
// a message.
namespace MemberStore {

// What the registration and edit windows write.
struct MemberEntry
{
    QString card;
    QString category;
    QString name;
    QString sex;
    QString idNumber;
    QDate birthday; // invalid: no birthday known
    QString address;
    QString phone;
    QString mobile;
    QDate startDate;
    QString referrerCard;
    QString referrerName;
};

// A stored member as the edit window shows it; dates as stored text.
struct MemberRow
{
    QString card;
    QString category;
    QString name;
    QString sex;
    QString idNumber;
    QString birthday;
    QString address;
    QString phone;
    QString mobile;
    QString startDate;
    QString referrerCard;
    QString referrerName;
    bool verballyLost = false;
};

// Category names in table order.
QStringList categoryNames();

// The automatic category change switch: on only when the first row holds "是".
bool autoChangeOn();
// Rewrites every row; a table without rows stays empty.
void setAutoChange(bool on);

// The referral bonus of the first row, as the windows show numbers; empty without a row.
QString referralBonusText();
// Digits become the number; anything else goes to the engine, which refuses it.
void setReferralBonus(const QString &text);

// A number that was once replaced away (it stands as an old card) can never be used again.
bool isReplacedCard(const QString &card);
bool memberExists(const QString &card);
std::optional<MemberRow> member(const QString &card);

struct Registration
{
    bool bonusCredited = false; // the referrer's row took the bonus and it was journaled
    double bonus = 0;
};

// A member who names his own card as the referrer's would earn himself the bonus.
bool isSelfReferral(const MemberEntry &entry);
extern const QString SelfReferralText;

// In one transaction: the member row, and with a referrer card the bonus on the referrer's
// points plus its journal row. A referrer card that no member holds gets neither, since the
// journal must not claim points that were never added. A self-referral throws DbError with
// SelfReferralText before anything is written.
Registration registerMember(const MemberEntry &entry);

// The edit window's saves, each in one transaction, written only while the member is
// stored as the window read it (loaded): the columns the window edits and the verbal loss
// flag as they were. Otherwise another counter changed, replaced, deleted or reported the
// card lost meanwhile: EditConflict (Gone when no member holds loaded.card any more) and
// nothing is written. Points are not compared: purchases move them all day long.

// The member row (生日 recomputed from the birthday) and the 团队 rows naming the member.
// Points and the verbal loss flag are never written; the card number stays loaded.card.
void updateMember(const MemberRow &loaded, const MemberEntry &entry);

// Only the member row goes; its journal, consumption and loss history stay.
void deleteMember(const MemberRow &loaded);

} // namespace MemberStore
