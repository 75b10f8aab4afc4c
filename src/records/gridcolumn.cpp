/*
 * Turns stored values into the text the grid, its print-out and its exports show, and tells number
 * values apart. SnapshotRows reads a snapshot's rows a page at a time, either from a PagedQuery
 * over its statement or from its held rows, and maps each snapshot column to its position in those
 * rows once, at construction.
 */
#include "gridcolumn.h"

#include "data/sql.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QTime>

namespace {

// Tries the formats in order and writes the first that parses as two-digit HH:mm:ss, so "9:05"
// becomes "09:05:00"; an ISO date-time keeps only its time; text no format reads comes back
// unchanged.
QString timeText(const QString &text)
{
    for (const char *format : { "H:mm:ss", "H:mm", "H:mm:ss.zzz" }) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t.toString(QStringLiteral("HH:mm:ss"));
    }
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (dt.isValid())
        return dt.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

QString dateText(const QString &text)
{
    // Text already in yyyy-MM-dd is returned as it is; an ISO date-time is cut to its date.
    if (QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid())
        return text;
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (dt.isValid())
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return text;
}

} // namespace

QString CellText(const QVariant &value, CellFormat format)
{
    // A null or invalid value is empty in every format, so a null Boolean shows neither 是 nor 否.
    if (!value.isValid() || value.isNull())
        return {};
    switch (format) {
    case CellFormat::Plain:
        return Sql::text(value);
    case CellFormat::Time:
        return timeText(Sql::text(value));
    case CellFormat::Date:
        return dateText(Sql::text(value));
    case CellFormat::Boolean:
        return Sql::isTrue(value) ? QStringLiteral("是") : QStringLiteral("否");
    }
    return Sql::text(value);
}

bool IsNumberValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    // Only these six types count, so a number held as a string, such as a code with leading zeros,
    // stays text.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QList<PageKey> pageKeys(const QList<SortKey> &keys)
{
    QList<PageKey> order;
    for (const SortKey &k : keys)
        order << PageKey{k.field, k.order};
    return order;
}

SnapshotRows::SnapshotRows(const GridSnapshot &snapshot)
    : m_snapshot(snapshot)
{
    QStringList fields = snapshot.heldFields;
    if (!snapshot.holdsRows() && !snapshot.statement.isEmpty()) {
        m_pages.emplace(snapshot.statement, snapshot.values, pageKeys(snapshot.keys));
        fields = m_pages->fields();
    }
    // indexOf gives -1 for a column whose field the rows lack; value() then returns an empty
    // QVariant for it.
    for (const GridColumn &c : snapshot.columns)
        m_at << int(fields.indexOf(c.field));
}

qint64 SnapshotRows::count() const
{
    return m_pages ? m_pages->count() : m_snapshot.heldRows.size();
}

bool SnapshotRows::atEnd() const
{
    return m_pages ? m_pages->atEnd() : m_nextHeld >= m_snapshot.heldRows.size();
}

QList<QVector<QVariant>> SnapshotRows::next(int count)
{
    if (m_pages)
        return m_pages->next(count);
    const QList<QVector<QVariant>> rows = m_snapshot.heldRows.mid(m_nextHeld, count);
    m_nextHeld += rows.size();
    return rows;
}

QVariant SnapshotRows::value(const QVector<QVariant> &row, int column) const
{
    const int at = m_at.value(column, -1);
    return at < 0 ? QVariant() : row.value(at);
}
