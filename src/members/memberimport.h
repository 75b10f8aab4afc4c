#pragma once

#include "common/clock.h"
#include "records/importer.h"

#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>

// Members brought in from a file: their rows in 会员卡信息, and for opening points one journal
// row of reason "期初积分" each, so every member's points stay the sum of his journal rows.
// The birthday comes from the identity number as registration takes it; no referrer earns
// a bonus. A stored member that is updated keeps his points: they move only by journal rows.
class MemberImport final : public Import::Target
{
public:
    // The category given to members whose file leaves it empty, asked at the time of writing.
    explicit MemberImport(std::function<QString()> defaultCategory);

    QString noun() const override { return QStringLiteral("会员"); }
    const QList<Import::Field> &fields() const override;
    void start(const QList<bool> &present) override;
    void check(Import::Row &row) override;
    void checkAll(const QString &previewTable) override;
    void beginWrite(const QString &previewTable) override;
    Import::Outcome write(const Import::Row &row, bool update, QString *reason) override;
    void endWrite() override;

    // The reason written into the journal for opening points.
    static const QString OpeningReason;

private:
    std::function<QString()> m_defaultCategory;
    QSet<QString> m_categories;
    QString m_category;
    QString m_nextNumber;
    Clock::Stamp m_at;
    // The database changed since the preview in a way that touches its rows: each row is
    // checked again before it is written.
    bool m_checkEachRow = true;
    // New members and their opening rows not sent yet: many rows go in one statement.
    QVariantList m_members;
    QVariantList m_openings;
    int m_memberRows = 0;
    int m_openingRows = 0;

    void sendMembers();
    void sendOpenings();
};
