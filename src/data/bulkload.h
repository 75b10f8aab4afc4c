#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Writes many rows into one table: a batch of rows in one insert statement of bound values
// rather than a statement a row, which on a server saves a round trip for every row.
// add() throws DbError; the rows still waiting are written by flush(), which the owner calls
// before it reads the table or commits.
class RowWriter
{
public:
    RowWriter(const QString &table, const QStringList &columns,
              QSqlDatabase db = QSqlDatabase::database());
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    void add(const QVariantList &row);
    void flush();
    qint64 written() const { return m_written; }

private:
    QString statement(int rows) const;
    void write(QSqlQuery &query, int rows);

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    int m_batch;
    QSqlQuery m_full;
    bool m_fullPrepared = false;
    QVariantList m_pending;
    int m_pendingRows = 0;
    qint64 m_written = 0;
};

// A new database being filled with many rows by a tool (sample data, a migration): the named
// tables' indexes are dropped until finish() builds each of them once, and the engine does not
// wait for the disk until then (a database left half-filled is thrown away anyway).
// Throws DbError.
class BulkLoad
{
public:
    BulkLoad(const QStringList &tables, QSqlDatabase db = QSqlDatabase::database());
    BulkLoad(const BulkLoad &) = delete;
    BulkLoad &operator=(const BulkLoad &) = delete;

    // Builds the indexes, makes the engine wait for the disk again and updates its statistics.
    void finish();

private:
    void run(const QStringList &statements);

    QSqlDatabase m_db;
    QStringList m_tables;
    QString m_statementTimeout;
};
