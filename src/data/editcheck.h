#pragma once

#include "sql.h"

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

// An edit another counter crossed: the row a window read was changed or deleted by someone
// else before the window saved it. Thrown inside the save, so nothing of it is written.
class EditConflict : public DbError
{
public:
    enum class Kind { Changed, Gone };
    explicit EditConflict(Kind kind);
    Kind kind() const { return m_kind; }
    // What the clerk reads about "此" + what (a 会员类别, a 商品, ...) on a save, or on a
    // delete, and that the window now shows the rows as they are.
    QString text(const QString &what, bool deleting = false) const;

private:
    Kind m_kind;
};

// The optimistic check of a window that edits rows other counters may edit too: it keeps
// each row's values as it read them and, inside the save's transaction (after the shop-wide
// lock, so nobody can change the row between the check and the write), compares the row as
// it is stored now.
namespace EditCheck {
// "column = ?" with the key appended to values; "column is null" for a null key (old data
// may hold a row without its key, and it must stay editable).
QString keyCondition(const QString &column, const QVariant &key, QVariantList &values);
// Every stored row of table under key must hold the loaded values in each column of loaded.
// Throws EditConflict: Gone when there is no such row, Changed when one differs.
void expect(const QString &table, const QString &keyColumn, const QVariant &key,
            const QSqlRecord &loaded);
// Values compare as the windows show them: null and empty alike, numbers by their text.
bool sameValue(const QVariant &a, const QVariant &b);
} // namespace EditCheck
