#pragma once

#include <QSqlRecord>
#include <QStringList>

#include <optional>

// The saves of the category window, each in its own transaction. A row the window read
// is written or deleted only while it is stored as the window read it: otherwise
// EditConflict (another counter changed or deleted it) and nothing is written. What the
// table refuses (a duplicate name, a number column given text) is a DbError with its text.
namespace CategoryStore {

// The columns of a category the window reads and writes.
const QStringList &columns();
// A new category (nothing loaded), or the one the window read as loaded, now holding values.
// Both records carry the columns above by name.
void save(const std::optional<QSqlRecord> &loaded, const QSqlRecord &values);
void remove(const QSqlRecord &loaded);

} // namespace CategoryStore
