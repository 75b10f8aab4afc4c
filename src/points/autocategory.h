#pragma once

#include <QSqlRecord>
#include <QString>

#include <optional>

// Moves the card to the category its new points balance reaches, when the switch in
// 自动变卡 reads "是": the category with the highest threshold (自动变卡下限) not above the
// balance; among tied thresholds the one listed last. Below every threshold the card keeps
// its category. Runs inside the caller's open transaction and throws DbError, so the
// caller's whole transaction rolls back, when a threshold is empty.
void ApplyAutoCategoryChange(const QString &card, double newBalance);

// The same change, its inputs read by the caller's own statement: AutoCategoryColumns(balance)
// in its column list (balance: an expression of the new balance, such as an update's
// returned 会员卡信息.积分), those columns starting at first in the row it read. The card is
// written only when the category differs from its stored one (nothing: written anyway).
QString AutoCategoryColumns(const QString &balance);
void ApplyAutoCategoryChange(const QString &card, const QSqlRecord &row, int first,
                             const std::optional<QString> &storedCategory);
