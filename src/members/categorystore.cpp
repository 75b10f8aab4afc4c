/*
 * Writes the category window's saves as positional SQL over a fixed list of six columns, each
 * inside a TransactionGuard that commits only at the end. An insert binds the values straight in.
 * An update or delete first runs EditCheck::expect against the row the window loaded, and builds
 * its where clause from that row's key.
 */
#include "categorystore.h"

#include "data/editcheck.h"
#include "data/sql.h"

namespace CategoryStore {

namespace {

const QString table = QStringLiteral("卡类别");
const QString key = QStringLiteral("卡类别");

// Values come out in columns() order, which the placeholders rely on since they are bound by
// position.
QVariantList valuesOf(const QSqlRecord &record)
{
    QVariantList values;
    for (const QString &column : columns())
        values << record.value(column);
    return values;
}

} // namespace

const QStringList &columns()
{
    static const QStringList names { QStringLiteral("卡类别"),       QStringLiteral("折扣"),
                                     QStringLiteral("积分比例"),     QStringLiteral("自动变卡下限"),
                                     QStringLiteral("允许兑换礼品"), QStringLiteral("允许返现金") };
    return names;
}

void save(const std::optional<QSqlRecord> &loaded, const QSqlRecord &values)
{
    QStringList quoted;
    // Each name is double-quoted so it goes into the statement as an identifier.
    for (const QString &column : columns())
        quoted << QStringLiteral("\"%1\"").arg(column);
    QVariantList bound = valuesOf(values);
    TransactionGuard transaction;
    if (!loaded) {
        QStringList marks;
        // One placeholder per column, e.g. six columns give "?, ?, ?, ?, ?, ?".
        for (int i = 0; i < columns().size(); ++i)
            marks << QStringLiteral("?");
        Sql::execute(QStringLiteral("insert into 卡类别 (%1) values (%2)")
                         .arg(quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     bound);
    } else {
        const QVariant loadedKey = loaded->value(key);
        EditCheck::expect(table, key, loadedKey, *loaded);
        // The where clause comes after the set list, so any value it binds has to follow the six
        // already in bound.
        const QString where = EditCheck::keyCondition(key, loadedKey, bound);
        Sql::execute(QStringLiteral("update 卡类别 set %1 = ? where %2")
                         .arg(quoted.join(QStringLiteral(" = ?, ")), where),
                     bound);
    }
    transaction.commit();
}

void remove(const QSqlRecord &loaded)
{
    const QVariant loadedKey = loaded.value(key);
    TransactionGuard transaction;
    EditCheck::expect(table, key, loadedKey, loaded);
    QVariantList bound;
    Sql::execute(QStringLiteral("delete from 卡类别 where %1")
                     .arg(EditCheck::keyCondition(key, loadedKey, bound)),
                 bound);
    transaction.commit();
}

} // namespace CategoryStore
