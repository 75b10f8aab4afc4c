#pragma once

#include "permissions.h"

#include <QList>
#include <QString>

#include <optional>

// Statements on 操作员 used by the login and the operator windows.
namespace OperatorStore {

struct Login
{
    QString code;
    QString password; // null reads as empty
};

struct Entry
{
    QString code;
    QString name;
};

struct Operator
{
    QString code;
    QString name;
    QString password; // null reads as empty
    PermissionSet flags{};
};

// Every operator in the order the table returns them.
QList<Login> logins();
QList<Entry> entries();
// Name of the operator with this code; empty when there is none.
QString nameOf(const QString &code);
// Flags 1..23 of the operator; a null flag reads as no, a missing operator has none.
PermissionSet permissionsOf(const QString &code);
std::optional<Operator> find(const QString &code);
bool exists(const QString &code);

// The saves of the operator windows, each in its own transaction. Throw DbError.
// False when the code is taken, by another counter since the window looked, say: nothing
// is written.
bool add(const Operator &op);
// Rewrites the row of loaded.code (its code included) with op, only while it is stored as
// the window read it (loaded): EditConflict otherwise, Gone when it was deleted meanwhile,
// Changed when another counter changed it; nothing is written then.
void modify(const Operator &loaded, const Operator &op);
// Deletes the operator the list shows under code and name (and flags, when the list shows
// them), only while it is stored so; EditConflict otherwise.
void remove(const QString &code, const QString &name, const std::optional<PermissionSet> &flags = {});

// The stored password exactly as it is (null reads as empty); nothing when there is no
// such operator.
std::optional<QString> storedPassword(const QString &code);
// Returns the number of rows changed.
int setPassword(const QString &code, const QString &password);

// A-Z compared without regard to case; everything else exactly.
bool passwordsMatch(const QString &typed, const QString &stored);

} // namespace OperatorStore
