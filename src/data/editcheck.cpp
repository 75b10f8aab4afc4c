/*
 * Detects an edit another counter crossed and words the message for it. expect re-reads the stored
 * row under its key, selecting only the columns the window loaded, and compares each value with
 * sameValue; a missing or differing row throws EditConflict, whose kind chooses the text.
 */
#include "editcheck.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QStringList>

EditConflict::EditConflict(Kind kind)
    : DbError(kind == Kind::Changed
                  ? QStringLiteral("此记录已被其他收银台或窗口修改，本次没有保存！")
                  : QStringLiteral("此记录已被其他收银台或窗口删除，本次没有保存！"))
    , m_kind(kind)
{
}

QString EditConflict::text(const QString &what, bool deleting) const
{
    if (m_kind == Kind::Gone)
        return deleting
            ? QStringLiteral("此%1已被其他收银台或窗口删除！\n窗口已显示现在的内容。").arg(what)
            : QStringLiteral("此%1已被其他收银台或窗口删除，本次没有保存！\n窗口已显示现在的内容。")
                  .arg(what);
    return deleting
        ? QStringLiteral(
              "此%"
              "1已被其他收银台或窗口修改，本次没有删除！\n窗口已显示现在的内容，请核对后再删除。")
              .arg(what)
        : QStringLiteral(
              "此%"
              "1已被其他收银台或窗口修改，本次没有保存！\n窗口已显示现在的内容，请核对后重新修改。")
              .arg(what);
}

namespace EditCheck {

QString keyCondition(const QString &column, const QVariant &key, QVariantList &values)
{
    // A null or invalid key binds nothing, so values stays aligned with the placeholders already
    // in it.
    if (key.isNull() || !key.isValid())
        return QStringLiteral("%1 is null").arg(column);
    values << key;
    return QStringLiteral("%1 = ?").arg(column);
}

void expect(const QString &table, const QString &keyColumn, const QVariant &key,
            const QSqlRecord &loaded)
{
    QStringList columns;
    for (int i = 0; i < loaded.count(); ++i)
        columns << QStringLiteral("\"%1\"").arg(loaded.fieldName(i));
    QVariantList values;
    const QString where = keyCondition(keyColumn, key, values);
    QSqlQuery q = Sql::exec(QStringLiteral("select %1 from %2 where %3")
                                .arg(columns.join(QStringLiteral(", ")), table, where),
                            values);
    bool found = false;
    // Every row under the key is compared, so where old data holds several keyless rows, each must
    // still match.
    while (q.next()) {
        found = true;
        for (int i = 0; i < loaded.count(); ++i)
            if (!sameValue(q.value(i), loaded.value(i)))
                throw EditConflict(EditConflict::Kind::Changed);
    }
    // No row at all means the row was deleted after the window read it.
    if (!found)
        throw EditConflict(EditConflict::Kind::Gone);
}

// Equality rests wholly on Sql::text: values whose texts match count as unchanged, whatever their
// types.
bool sameValue(const QVariant &a, const QVariant &b)
{
    return Sql::text(a) == Sql::text(b);
}

} // namespace EditCheck
