/*
 * Carries out the member import steps. fields() declares the thirteen columns a file may carry,
 * with the headings accepted for each. start() loads the category names once, and check() vets
 * each row against them. checkAll() marks the preview rows in SQL. beginWrite() finds out whether
 * the database moved since the preview, resets the batches and draws one journal number and
 * timestamp. write() updates stored members at once, but holds new members and their opening
 * journal rows and sends them BatchRows at a time. endWrite() sends whatever is left. The journal
 * numbers are advanced locally from the one drawn in beginWrite.
 */
#include "memberimport.h"

#include "birthday.h"
#include "memberstore.h"

#include "common/clock.h"
#include "common/numtext.h"
#include "common/session.h"
#include "data/journalnumber.h"
#include "data/memberlookupstore.h"
#include "data/sql.h"

#include <cmath>
#include <utility>

namespace {

// Indexes into fields(), in the template's order.
enum FieldIndex {
    // check() and write() index row.values with these values, so each must stay at the position of
    // its entry in fields().
    Card,
    Name,
    Sex,
    Identity,
    Category,
    Phone,
    Mobile,
    Address,
    StartDate,
    Points,
    Birthday,
    ReferrerCard,
    ReferrerName,
};

// A value the file leaves empty: the stored one stays (bound as NULL under coalesce).
QVariant given(const QString &value)
{
    // A null QVariant of string type is bound as NULL. For example, an empty phone turns into
    // coalesce(NULL, 固定电话), which keeps the stored phone.
    return value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

QString replacedAwayText()
{
    return QStringLiteral("此卡已经挂失，不能使用!");
}

// New rows sent in one insert: far fewer statements, far below the engines' limits on values.
constexpr int BatchRows = 64;

// "(?, ?), (?, ?)": rows of placeholders for a multi-row insert.
QString rowsOfValues(int rows, int columns)
{
    // For example, rowsOfValues(2, 3) gives "(?, ?, ?), (?, ?, ?)". write() fills the bound list
    // in the same row-major order.
    const QString row = QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(QStringLiteral(", "))
                        + QLatin1Char(')');
    return QStringList(rows, row).join(QStringLiteral(", "));
}

} // namespace

const QString MemberImport::OpeningReason = QStringLiteral("期初积分");

MemberImport::MemberImport(std::function<QString()> defaultCategory)
    : m_defaultCategory(std::move(defaultCategory))
{
}

const QList<Import::Field> &MemberImport::fields() const
{
    using Import::FieldKind;
    // Static, so the reference returned stays valid for every caller.
    static const QList<Import::Field> list{
        {QStringLiteral("会员卡号"), {QStringLiteral("会员卡号"), QStringLiteral("卡号")}, FieldKind::Key, 50},
        {QStringLiteral("会员姓名"), {QStringLiteral("会员姓名"), QStringLiteral("姓名")}, FieldKind::Text, 50},
        {QStringLiteral("性别"), {QStringLiteral("性别"), QStringLiteral("会员性别")}, FieldKind::Text, 10},
        {QStringLiteral("身份证号"), {QStringLiteral("身份证号"), QStringLiteral("身份证号码"), QStringLiteral("身份证")},
         FieldKind::Text, 30},
        {QStringLiteral("卡类别"), {QStringLiteral("卡类别"), QStringLiteral("会员卡类别")}, FieldKind::Text, 50},
        {QStringLiteral("固定电话"), {QStringLiteral("固定电话"), QStringLiteral("电话")}, FieldKind::Text, 30},
        {QStringLiteral("手机"), {QStringLiteral("手机号码"), QStringLiteral("手机"), QStringLiteral("手机号")},
         FieldKind::Text, 30},
        {QStringLiteral("地址"), {QStringLiteral("地址")}, FieldKind::Text, 200},
        {QStringLiteral("起用日期"), {QStringLiteral("起用日期"), QStringLiteral("启用日期")}, FieldKind::Date, 10},
        {QStringLiteral("积分"), {QStringLiteral("积分"), QStringLiteral("期初积分")}, FieldKind::Number, 20},
        {QStringLiteral("会员生日"), {QStringLiteral("会员生日"), QStringLiteral("出生日期")}, FieldKind::Date, 10},
        {QStringLiteral("引荐人卡号"), {QStringLiteral("引荐人卡号")}, FieldKind::Text, 50},
        {QStringLiteral("引荐人姓名"), {QStringLiteral("引荐人姓名")}, FieldKind::Text, 50},
    };
    return list;
}

void MemberImport::start(const QList<bool> &present)
{
    Q_UNUSED(present);
    // Read once per import, so a category added while the import runs is not seen by check().
    const QStringList names = MemberStore::categoryNames();
    m_categories = QSet<QString>(names.begin(), names.end());
}

void MemberImport::check(Import::Row &row)
{
    QStringList &v = row.values;
    // An empty category passes here; write() then gives the member the default category.
    if (!v.at(Category).isEmpty() && !m_categories.contains(v.at(Category)))
        row.reasons << QStringLiteral("卡类别“%1”不存在").arg(v.at(Category));
    if (!v.at(Points).isEmpty()) {
        bool ok = false;
        const double points = TextNumber(v.at(Points), &ok);
        // Checked in hundredths. 12.345 becomes 1234.5, which is 0.5 from 1235 and is refused.
        // 12.34 becomes 1234, within 1e-6, and passes. Text that fails to parse adds no reason
        // here.
        if (ok && points < 0)
            row.reasons << QStringLiteral("积分不能是负数");
        else if (ok && std::abs(points * 100 - std::round(points * 100)) > 1e-6)
            row.reasons << QStringLiteral("积分最多两位小数");
    }
    // As registration does: a birthday inside the identity number is the birthday.
    const IdBirthday fromId = BirthdayFromIdNumber(v.at(Identity), Clock::today().year());
    // A valid date in the identity number overwrites the file's birthday. An invalid one refuses
    // the row. Any other outcome keeps what the file gave.
    if (fromId.outcome == IdBirthday::Valid)
        v[Birthday] = Clock::dateText(fromId.date);
    else if (fromId.outcome == IdBirthday::Invalid)
        row.reasons << QStringLiteral("身份证号中的出生日期“%1”不是有效的日期").arg(fromId.dateText);
}

void MemberImport::checkAll(const QString &previewTable)
{
    using Import::StateText;
    using Import::Verdict;
    // A number replaced away can never be used again, whatever else the row says.
    const QString reason = replacedAwayText();
    // Appends to any reason already there, using '；' as the separator. The reason is bound twice,
    // once for an empty reason column and once for the appended case. An empty card number is
    // never matched.
    Sql::execute(QStringLiteral("update %1 set %2 = ?, %3 = case when coalesce(%3, '') = '' then ? else %3 || '；' || ? end "
                                "where 会员卡号 <> '' and (会员卡号 in (select 旧卡号 from 挂失记录) "
                                "or 会员卡号 in (select 旧卡号 from 停用卡号))")
                     .arg(previewTable, Import::StateColumn, Import::ReasonColumn),
                 {StateText(Verdict::Refused), reason, reason});
    // A row without a fault whose number is stored updates that member, or is skipped.
    Sql::execute(QStringLiteral("update %1 set %2 = ? where %2 = ? and 会员卡号 in (select 会员卡号 from 会员卡信息)")
                     .arg(previewTable, Import::StateColumn),
                 {StateText(Verdict::Existing), StateText(Verdict::New)});
}

void MemberImport::beginWrite(const QString &previewTable)
{
    // Rows to write whose number another counter has since registered or replaced away:
    // rare, so the rows are checked one by one only then.
    const QString rows = QStringLiteral("select 会员卡号 as 卡号 from %1 where %2 in (?, ?)").arg(previewTable, Import::StateColumn);
    const QVariantList states{Import::StateText(Import::Verdict::New), Import::StateText(Import::Verdict::Existing)};
    const qint64 replaced = MemberLookupStore::countReplacedAway(rows, states);
    // New rows whose number is stored now, stored rows whose member is gone.
    const qint64 moved = Sql::scalar(QStringLiteral("select count(*) from %1 p where (p.%2 = ? and p.会员卡号 in "
                                                    "(select 会员卡号 from 会员卡信息)) or (p.%2 = ? and not exists "
                                                    "(select 1 from 会员卡信息 m where m.会员卡号 = p.会员卡号))")
                                         .arg(previewTable, Import::StateColumn),
                                     states)
                             .toLongLong();
    // When nothing moved, write() trusts the preview verdicts and skips two lookups per row.
    m_checkEachRow = replaced > 0 || moved > 0;
    m_category = m_defaultCategory ? m_defaultCategory() : QString();
    // Drawn once. Each opening row then takes the next number from JournalNumberAfter, not from
    // the database.
    m_nextNumber = NextJournalNumber();
    // What an earlier try held back was rolled back with it.
    m_members.clear();
    m_openings.clear();
    m_memberRows = 0;
    m_openingRows = 0;
    // One moment for the whole import: every opening row carries the same date and time.
    m_at = Clock::stamp();
}

Import::Outcome MemberImport::write(const Import::Row &row, bool update, QString *reason)
{
    const QStringList &v = row.values;
    const QString &card = v.at(Card);
    // Checked only when the database moved. Otherwise checkAll() already refused these rows.
    if (m_checkEachRow && MemberLookupStore::wasReplacedAway(card)) {
        *reason = replacedAwayText();
        return Import::Outcome::Refused;
    }
    const QDate birthday = QDate::fromString(v.at(Birthday), QStringLiteral("yyyy-MM-dd"));
    // A date missing or not in yyyy-MM-dd gives an empty key. In an update, given() turns that
    // into NULL, so the stored key stays.
    const QString birthdayKey = birthday.isValid() ? BirthdayKey(birthday) : QString();
    const bool stored = m_checkEachRow ? MemberStore::memberExists(card) : row.verdict == Import::Verdict::Existing;
    if (stored) {
        if (!update)
            return Import::Outcome::Skipped;
        // Every file value goes through given(), so empty cells keep the stored values. 积分 is not
        // touched, so points move only through journal rows.
        Sql::execute(QStringLiteral("update 会员卡信息 set 会员姓名 = coalesce(?, 会员姓名), 性别 = coalesce(?, 性别), "
                                    "身份证号 = coalesce(?, 身份证号), 卡类别 = coalesce(?, 卡类别), "
                                    "固定电话 = coalesce(?, 固定电话), 手机 = coalesce(?, 手机), 地址 = coalesce(?, 地址), "
                                    "起用日期 = coalesce(?, 起用日期), 会员生日 = coalesce(?, 会员生日), "
                                    "生日 = coalesce(?, 生日), 引荐人卡号 = coalesce(?, 引荐人卡号), "
                                    "引荐人姓名 = coalesce(?, 引荐人姓名) where 会员卡号 = ?"),
                     {given(v.at(Name)), given(v.at(Sex)), given(v.at(Identity)), given(v.at(Category)),
                      given(v.at(Phone)), given(v.at(Mobile)), given(v.at(Address)), given(v.at(StartDate)),
                      given(v.at(Birthday)), given(birthdayKey), given(v.at(ReferrerCard)),
                      given(v.at(ReferrerName)), card});
        // The team rows naming the member follow his name and referrer, as an edit does.
        Sql::execute(QStringLiteral("update 团队 set 团队成员姓名 = coalesce(?, 团队成员姓名), 卡号 = coalesce(?, 卡号), "
                                    "姓名 = coalesce(?, 姓名) where 团队成员卡号 = ?"),
                     {given(v.at(Name)), given(v.at(ReferrerCard)), given(v.at(ReferrerName)), card});
        return Import::Outcome::Updated;
    }
    // An empty cell means zero points, so no opening journal row is written for it.
    const double points = v.at(Points).isEmpty() ? 0 : TextNumber(v.at(Points));
    const Clock::Stamp &at = m_at;
    // Fourteen values per member, in the column order of sendMembers(). An empty category falls
    // back to the default, and an empty start date falls back to the import's date.
    m_members << card << (v.at(Category).isEmpty() ? m_category : v.at(Category)) << v.at(Name) << v.at(Sex)
              << v.at(Identity) << v.at(Birthday) << birthdayKey << v.at(Address) << v.at(Phone) << v.at(Mobile)
              << v.at(ReferrerCard) << v.at(ReferrerName) << (v.at(StartDate).isEmpty() ? at.date : v.at(StartDate))
              << points;
    // Sends as soon as a batch is full, so no buffer ever grows past BatchRows rows.
    if (++m_memberRows == BatchRows)
        sendMembers();
    if (points != 0) {
        // Eight values in the column order of sendOpenings(). The number is advanced only when a
        // row is actually written.
        m_openings << m_nextNumber << card << v.at(Name) << points << OpeningReason << at.date << at.time
                   << CurrentOperatorCode();
        m_nextNumber = JournalNumberAfter(m_nextNumber);
        if (++m_openingRows == BatchRows)
            sendOpenings();
    }
    return Import::Outcome::Inserted;
}

void MemberImport::endWrite()
{
    sendMembers();
    sendOpenings();
}

void MemberImport::sendMembers()
{
    if (m_memberRows == 0)
        return;
    // The buffer is taken and emptied before the statement runs.
    const QVariantList values = std::exchange(m_members, {});
    Sql::execute(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 性别, 身份证号, 会员生日, 生日, 地址, "
                                "固定电话, 手机, 引荐人卡号, 引荐人姓名, 起用日期, 积分) values ")
                     + rowsOfValues(std::exchange(m_memberRows, 0), 14),
                 values);
}

void MemberImport::sendOpenings()
{
    if (m_openingRows == 0)
        return;
    const QVariantList values = std::exchange(m_openings, {});
    // Same pattern as sendMembers(), with eight columns per journal row.
    Sql::execute(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 会员姓名, 增减积分, 增减原因, 日期, 时间, 经手人) values ")
                     + rowsOfValues(std::exchange(m_openingRows, 0), 8),
                 values);
}
