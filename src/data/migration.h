#pragma once

#include "database.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// One figure compared between a shop's file and the server it moved to.
struct MigrationCheck
{
    QString subject; // what was counted or added up
    QString source;  // the figure in the file
    QString target;  // the figure on the server
    bool agrees() const { return source == target; }
};

// Moving a one-counter shop onto a server: its SQLite file is copied into an empty database on
// the server, and the copy is checked against the file before it is kept.
namespace Migration {

// Copies every table of the file into the server's empty database in one transaction, then
// compares them (compare()); commits only when every figure agrees. A target that holds any
// table is refused. progress, when given, hears of each table as it is copied. Returns false
// with error set when nothing was kept; checks holds the figures whenever they were taken.
bool migrate(const QString &file, const DatabaseLocation &target, QList<MigrationCheck> *checks, QString *error,
             const std::function<void(const QString &)> &progress = {});

// The figures of the program's tables on two open connections: each table's row count, the
// sum of each number column and the length of its texts, and the ledger: the members whose
// points differ from the sum of their journal rows (and by how much in all), and the
// consumption rows under no journal number. A file after a history cleanup or a points
// zeroing breaks the ledger by design, so its figures must be equal on both sides, not zero.
QList<MigrationCheck> compare(QSqlDatabase source, QSqlDatabase target);

} // namespace Migration
