#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// A temporary table of this connection alone, dropped with this object: rows too many to
// hold in memory (an import's preview of several hundred thousand lines) that a record grid
// shows, sorts and exports like any other query. The first column is an integer, the row's
// number; the others hold text. Rows are written in batches. Throws DbError.
class ScratchTable
{
public:
    ScratchTable(const QString &name, const QString &numberColumn, const QStringList &textColumns);
    ~ScratchTable();
    ScratchTable(const ScratchTable &) = delete;
    ScratchTable &operator=(const ScratchTable &) = delete;

    QString name() const { return m_name; }
    // The quoted name, for statements.
    QString quotedName() const;

    // An index on one column, for the statements that look rows up by it.
    void addIndex(const QString &column);

    // One row: the number, then a value for each text column.
    void append(qint64 number, const QStringList &texts);
    // Writes the rows still held back; done by every statement that reads the table here.
    void flush();
    qint64 rowCount() const { return m_rows; }

private:
    QString m_name;
    QStringList m_columns;
    QVariantList m_pending;
    int m_pendingRows = 0;
    qint64 m_rows = 0;
};
