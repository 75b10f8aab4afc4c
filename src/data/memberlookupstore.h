#pragma once

#include "pagedmodel.h"
#include "sql.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

// The statements of the member card lookup and the member search, shared by every window
// that starts from a member card.
namespace MemberLookupStore {

// A member's row as the panel shows it: every value as text.
struct Member
{
    QString card;
    QString category;
    QString name;
    QString sex;
    QString identity;
    QString birthday;
    QString address;
    QString phone;
    QString mobile;
    QString points;
    QString issued;
    bool verballyLost = false;
    // Money per point of the member's category, read with the member where the window asked
    // for it (0 when the category is gone or has no ratio).
    std::optional<double> pointsRatio;
};

// What the windows show beside the member row; each read only where a window asks for it.
struct LookupParts
{
    bool totals = false; // purchase count and consumption total
    bool discount = false; // the category's discount
    bool pointsRatio = false; // the category's points ratio
};

// Everything a card lookup reads, in one statement (a counter far from the server waits for
// each statement's answer).
struct CardLookup
{
    bool replaced = false; // the card stands in 挂失记录 as 旧卡号
    std::optional<Member> member; // nothing when no member holds the card
    qint64 purchaseCount = 0; // journal rows of the card whose reason is 购物消费
    QString totalAmount; // sum of 消费金额 over the card's consumption rows; "0" for none
    QString discount; // 折扣 of the category; empty when there is no such category
};
CardLookup lookUp(const QString &card, const LookupParts &parts);
// Its statement (the benchmark runs it bare).
SqlStatement lookUpStatement(const QString &card, const LookupParts &parts);

// The columns the four search buttons search.
enum class SearchColumn { Name, Identity, Phone, Mobile };
QString columnName(SearchColumn column);

// True when the card was replaced by another card (it stands in 挂失记录 as 旧卡号).
bool isReplaced(const QString &card);
// True when the number was ever replaced away: in 挂失记录, or in 停用卡号 once a history
// cleanup has deleted its replacement record. Such a number can never be used again.
bool wasReplacedAway(const QString &card);
// A card a save refuses although the lookup let it through: another counter has replaced it
// or reported it lost since. The window answers as its lookup would have.
class CardRefused : public DbError
{
public:
    enum class Reason { Replaced, Lost };
    CardRefused(Reason reason, const QString &card);
    Reason reason() const { return m_reason; }
    QString card() const { return m_card; }

private:
    Reason m_reason;
    QString m_card;
};
// What a save on a card reads under its lock before it writes.
struct CardAtSave
{
    QString journalNumber; // the number the save takes (NextJournalNumber())
    bool member = false; // a member holds the card
    QVariant points; // the member's balance as stored
};
// Run inside a save, under its lock: throws CardRefused for a replaced or verbally lost card.
// One statement for the checks, the next journal number and the balance: the save holds
// every other counter up meanwhile.
CardAtSave refuseUnusableCard(const QString &card);

// How many of the numbers a select gives were ever replaced away: wasReplacedAway for many
// numbers at once (an import's), from the same two tables. The select names its one column
// 卡号.
qint64 countReplacedAway(const QString &numbers, const QVariantList &values = {});

// Members whose column contains the text anywhere (quotes, "%" and "_" taken literally):
// 会员卡号, 会员姓名, 身份证号. A scrollable query for a grid that fetches rows as needed.
SqlStatement search(SearchColumn column, const QString &text);

// Statements and values of the record windows a refused card offers.
QString replacementRecordsStatement();
QString lossRecordsStatement();

// "%", "_" and "\" escaped for like ... escape '\', wrapped in "%".
QString containsPattern(const QString &text);

} // namespace MemberLookupStore
