#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

// A statement and the values bound to it.
struct BoundStatement
{
    QString text;
    QVariantList values;
};

struct PageKey
{
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
};

// The rows of a select, read in pages by short statements: each page is one statement run
// to its end, so no read is ever left open while other statements run (a server ends such a
// read; a SQLite file would stay locked against other programs).
//
// A select from one table ("select ... from T [where ...] [order by ...]") is read by key:
// in the order of the sort keys, then the statement's own order, then the order the rows
// were inserted, each page starting after the last row read. Rows inserted after the query
// was opened are not read, and count() counts the same rows, so a grid scrolled to its end
// shows exactly the count of its footer while saves go on. Empty values sort first, as
// SQLite sorts them. Any other select is read by position.
class PagedQuery
{
public:
    PagedQuery() = default;
    // Reads nothing yet. Throws DbError when the engine refuses the statement.
    PagedQuery(const QString &statement, const QVariantList &values, const QList<PageKey> &keys = {});

    bool isValid() const { return m_valid; }
    // Columns of the result, without the engine's own.
    const QStringList &fields() const { return m_fields; }
    bool atEnd() const { return m_atEnd; }
    // The next rows, at most count; fewer only at the end. Throws DbError.
    QList<QVector<QVariant>> next(int count);
    // count(*) and the sums of the given fields over the same rows (count first), each sum
    // as Sql::decimalSum gives it.
    QVariantList totals(const QStringList &sumFields) const;
    // The statement totals() runs, for a connection of its own (ReadConnection): one row of
    // 1 + sumFields.size() values.
    BoundStatement totalsStatement(const QStringList &sumFields) const;
    qint64 count() const;

private:
    struct Segment
    {
        QStringList conditions;
        QVariantList values;
    };
    QList<Segment> segmentsAfter(const QVector<QVariant> &last) const;
    QList<QVector<QVariant>> run(const Segment &segment, int count) const;
    QString orderClause() const;
    QString from() const;
    QVariantList fromValues() const;

    bool m_valid = false;
    bool m_keyed = false;
    QString m_inner;         // the statement, with the row key for a keyed read
    QVariantList m_values;   // its values
    QList<PageKey> m_keys;   // sort keys, then the statement's own order
    QVariant m_bound;        // the highest row key when opened (keyed)
    QStringList m_hidden;    // engine columns left out of rows
    QStringList m_fields;    // as shown
    QStringList m_resultFields; // as read, key included
    QList<int> m_shownAt;    // result column of each shown field
    QList<int> m_keyAt;      // result column of each key, then of the row key
    QVector<QVariant> m_last;
    qint64 m_read = 0;
    bool m_started = false;
    bool m_atEnd = false;
};
