/*
 * Statements on the 操作员 table. Each row holds a code, a name, a password and 23 flag columns named
 * "1".."23". The flag columns are read into PermissionSet by position and written from it in the
 * same order. Lists follow Sql::insertionOrder. add, modify, remove and setPassword each run
 * inside a TransactionGuard that commits only at its last step, so an early return or a throw
 * leaves nothing committed. modify and remove re-read the row inside their transaction and throw
 * EditConflict when it no longer matches what the caller loaded.
 */
#include "operatorstore.h"

#include "data/editcheck.h"
#include "data/sql.h"

#include <QStringList>

namespace OperatorStore {

namespace {

QString flagColumns()
{
    QStringList columns;
    // Numeric column names need double quotes, giving "\"1\", \"2\", ..., \"23\"".
    for (int flag = 1; flag <= 23; ++flag)
        columns << QStringLiteral("\"%1\"").arg(flag);
    return columns.join(QStringLiteral(", "));
}

void appendFlags(QVariantList &values, const PermissionSet &flags)
{
    // Flags are written as 0/1 ints in set order, so position i binds to column "i+1".
    for (bool on : flags)
        values << (on ? 1 : 0);
}

} // namespace

QList<Login> logins()
{
    QList<Login> result;
    QSqlQuery q = Sql::exec(QStringLiteral("select 操作员, 密码 from 操作员 order by %1")
                                .arg(Sql::insertionOrder(QStringLiteral("操作员"))));
    while (q.next())
        result.append({Sql::text(q.value(0)), Sql::text(q.value(1))});
    return result;
}

QList<Entry> entries()
{
    QList<Entry> result;
    QSqlQuery q = Sql::exec(QStringLiteral("select 操作员, 姓名 from 操作员 order by %1")
                                .arg(Sql::insertionOrder(QStringLiteral("操作员"))));
    while (q.next())
        result.append({Sql::text(q.value(0)), Sql::text(q.value(1))});
    return result;
}

QString nameOf(const QString &code)
{
    return Sql::text(Sql::scalar(QStringLiteral("select 姓名 from 操作员 where 操作员 = ?"), {code}));
}

PermissionSet permissionsOf(const QString &code)
{
    const std::optional<Operator> op = find(code);
    // A missing operator gets an all-false set, so every command stays disabled.
    return op ? op->flags : PermissionSet{};
}

std::optional<Operator> find(const QString &code)
{
    QSqlQuery q = Sql::exec(QStringLiteral("select 操作员, 姓名, 密码, %1 from 操作员 where 操作员 = ?")
                                .arg(flagColumns()),
                            {code});
    if (!q.next())
        return std::nullopt;
    Operator op;
    op.code = Sql::text(q.value(0));
    op.name = Sql::text(q.value(1));
    op.password = Sql::text(q.value(2));
    // Flags start at value(3) because code, name and password occupy columns 0 to 2.
    for (int i = 0; i < 23; ++i)
        op.flags[i] = Sql::isTrue(q.value(3 + i));
    return op;
}

bool exists(const QString &code)
{
    return Sql::scalar(QStringLiteral("select 1 from 操作员 where 操作员 = ?"), {code}).isValid();
}

bool add(const Operator &op)
{
    QStringList marks;
    // There are 26 placeholders: 3 for code, name and password plus 23 for the flags, matching the
    // values list.
    for (int i = 0; i < 26; ++i)
        marks << QStringLiteral("?");
    QVariantList values{op.code, op.name, op.password};
    appendFlags(values, op.flags);
    TransactionGuard transaction;
    // The existence check runs inside the transaction. Returning false here drops the guard
    // uncommitted, so nothing is inserted.
    if (exists(op.code))
        return false;
    Sql::exec(QStringLiteral("insert into 操作员 (操作员, 姓名, 密码, %1) values (%2)")
                  .arg(flagColumns(), marks.join(QStringLiteral(", "))),
              values);
    transaction.commit();
    return true;
}

void modify(const Operator &loaded, const Operator &op)
{
    QStringList sets{QStringLiteral("操作员 = ?"), QStringLiteral("姓名 = ?"), QStringLiteral("密码 = ?")};
    for (int flag = 1; flag <= 23; ++flag)
        sets << QStringLiteral("\"%1\" = ?").arg(flag);
    QVariantList values{op.code, op.name, op.password};
    appendFlags(values, op.flags);
    // The final value binds the where clause to loaded.code, while the first binds the new code,
    // so a row can be renamed.
    values << loaded.code;
    TransactionGuard transaction;
    const std::optional<Operator> stored = find(loaded.code);
    if (!stored)
        throw EditConflict(EditConflict::Kind::Gone);
    // The code is not compared because the row was found by it. Name, password and all flags must
    // still match what the window read.
    if (stored->name != loaded.name || stored->password != loaded.password || stored->flags != loaded.flags)
        throw EditConflict(EditConflict::Kind::Changed);
    Sql::execute(QStringLiteral("update 操作员 set %1 where 操作员 = ?").arg(sets.join(QStringLiteral(", "))), values);
    transaction.commit();
}

void remove(const QString &code, const QString &name, const std::optional<PermissionSet> &flags)
{
    TransactionGuard transaction;
    const std::optional<Operator> stored = find(code);
    if (!stored)
        throw EditConflict(EditConflict::Kind::Gone);
    // Flags are compared only when the caller passes them.
    if (stored->name != name || (flags && stored->flags != *flags))
        throw EditConflict(EditConflict::Kind::Changed);
    Sql::execute(QStringLiteral("delete from 操作员 where 操作员 = ?"), {code});
    transaction.commit();
}

std::optional<QString> storedPassword(const QString &code)
{
    QSqlQuery q = Sql::exec(QStringLiteral("select 密码 from 操作员 where 操作员 = ?"), {code});
    if (!q.next())
        return std::nullopt;
    return Sql::text(q.value(0));
}

int setPassword(const QString &code, const QString &password)
{
    TransactionGuard transaction;
    // Nothing checks that the operator exists. An unknown code simply changes 0 rows.
    const int changed = Sql::execute(QStringLiteral("update 操作员 set 密码 = ? where 操作员 = ?"), {password, code});
    transaction.commit();
    return changed;
}

bool passwordsMatch(const QString &typed, const QString &stored)
{
    // Lengths must match first. fold shifts only a-z down by 32 to A-Z, so "abc" matches "ABC",
    // while other characters must match exactly.
    if (typed.size() != stored.size())
        return false;
    const auto fold = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
    };
    for (qsizetype i = 0; i < typed.size(); ++i)
        if (fold(typed.at(i)) != fold(stored.at(i)))
            return false;
    return true;
}

} // namespace OperatorStore
