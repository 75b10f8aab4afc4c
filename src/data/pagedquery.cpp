/*
 * Builds and runs the page statements behind PagedQuery. The constructor decides whether the
 * select is a plain one-table select that can be read by key. If so, it rewrites the select to
 * carry the engine's row key as a hidden column, notes the highest row key as a bound, and merges
 * the caller's sort keys with the statement's own order. Otherwise it keeps the statement and
 * reads by offset. next() turns the last row read into segments of conditions (segmentsAfter) and
 * runs each through run(), which wraps the inner statement with from() and orderClause(). totals()
 * counts and sums over the same bounded rows.
 */
#include "pagedquery.h"

#include "engine.h"
#include "sql.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace {

// The alias under which a keyed read carries the row key. It is added to the hidden columns, so
// rows returned by next() never show it.
const QString RowKey = QStringLiteral("行键");

// Doubles each embedded double quote, so a"b becomes "a""b", one quoted identifier.
QString quoted(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Undoes quoted() for names taken from the statement: it strips one pair of surrounding quotes and
// halves doubled quotes. A bare name comes back only trimmed.
QString unquoted(const QString &name)
{
    const QString t = name.trimmed();
    if (t.size() > 1 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t;
}

// "a asc, "b" desc nulls last" as keys; false when a term is more than a column name.
bool parseOrder(const QString &text, QList<PageKey> *keys)
{
    // Each comma-separated term must be a single bare or quoted name, with optional asc/desc and
    // nulls first/last. The nulls clause is accepted but dropped, since direction() always writes
    // its own. A term such as lower(a) fails, so the statement is read by position.
    static const QRegularExpression term(
        QStringLiteral("^\\s*(\"(?:[^\"]|\"\")+\"|[^\\s\",()]+)(?:\\s+(asc|desc))?(?:\\s+nulls\\s+(?:first|last))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = term.match(part);
        if (!m.hasMatch())
            return false;
        // A term with no direction counts as ascending.
        keys->append({unquoted(m.captured(1)),
                      m.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0 ? Qt::DescendingOrder
                                                                                            : Qt::AscendingOrder});
    }
    return true;
}

QString direction(Qt::SortOrder order)
{
    // SQLite's order: empty values are the smallest.
    return order == Qt::AscendingOrder ? QStringLiteral(" asc nulls first") : QStringLiteral(" desc nulls last");
}

} // namespace

PagedQuery::PagedQuery(const QString &statement, const QVariantList &values, const QList<PageKey> &keys)
    : m_values(values)
{
    // Captures the column list (1), the single table name (2), an optional where clause (3) and
    // the order by terms (4). The lazy groups keep the columns from running past from and the
    // where clause from swallowing the order by.
    static const QRegularExpression form(
        QStringLiteral("^\\s*select\\s+(.+?)\\s+from\\s+(\"(?:[^\"]|\"\")+\"|[^\\s\"(),;]+)((?:\\s+where\\s.*?)?)"
                       "(?:\\s+order\\s+by\\s+(.+?))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // A join, grouping, set operation, limit, offset, distinct or subselect anywhere in the text
    // rules out a keyed read, even when the overall form matched.
    static const QRegularExpression other(
        QStringLiteral("\\b(join|group\\s+by|union|limit|offset|having|distinct|intersect|except)\\b|\\(\\s*select\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(statement);
    QString table;
    QList<PageKey> own;
    // A keyed read also needs the statement's own order to be plain column names. When parseOrder
    // fails, the statement is read by offset.
    m_keyed = m.hasMatch() && !other.match(statement).hasMatch()
              && (m.captured(4).isEmpty() || parseOrder(m.captured(4), &own));
    if (m_keyed) {
        table = unquoted(m.captured(2));
        const Engine &engine = CurrentEngine();
        // For select a from T where x, this gives select <T's row key> as RowKey, a from T where
        // x. The order by is left out here and applied again through m_keys by orderClause.
        m_inner = QStringLiteral("select %1 as %2, %3 from %4%5")
                      .arg(engine.rowKey(table), quoted(RowKey), m.captured(1), m.captured(2), m.captured(3));
        // The engine's own columns and the row key are hidden from the shown fields but stay in
        // every row as read. This lets m_keyAt index the full result.
        m_hidden = engine.hiddenColumns(table);
        m_hidden << RowKey;
    } else {
        m_inner = statement;
    }

    // The columns, and the engine's verdict on the statement, without reading a row.
    const auto columns = [this] {
        // The lambda reads m_inner when it is called, so it checks the rewritten statement first
        // and the caller's text after a fallback.
        QSqlQuery q = Sql::exec(QStringLiteral("select *") + from() + QStringLiteral(" where 1 = 0"), m_values);
        QStringList names;
        for (int i = 0; i < q.record().count(); ++i)
            names << q.record().fieldName(i);
        return names;
    };
    QStringList names;
    if (m_keyed) {
        try {
            names = columns();
            // The statement's own order must be readable from its result.
            for (const PageKey &k : std::as_const(own))
                if (!names.contains(k.field))
                    m_keyed = false;
        } catch (const DbError &) {
            // Not what it looked like: the engine judges the statement itself below.
            m_keyed = false;
        }
        // The fallback restores the caller's text. The statement's own order then stays inside
        // that text instead of the outer order by.
        if (!m_keyed) {
            m_inner = statement;
            m_hidden.clear();
            own.clear();
        }
    }
    if (!m_keyed)
        names = columns();
    // A sort key the result lacks sorts by nothing.
    for (const PageKey &k : keys)
        if (names.contains(k.field))
            m_keys << k;
    // The statement's own keys follow the caller's and are skipped where the caller already sorts
    // that column. A caller's b desc therefore overrides the statement's b asc.
    for (const PageKey &k : std::as_const(own)) {
        bool known = false;
        for (const PageKey &have : std::as_const(m_keys))
            known = known || have.field == k.field;
        if (!known)
            m_keys << k;
    }
    m_resultFields = names;
    // Maps each shown field to its result column. With a result of (RowKey, a, b) and RowKey
    // hidden, m_fields is (a, b) and m_shownAt is (1, 2).
    for (int i = 0; i < names.size(); ++i) {
        if (!m_hidden.contains(names.at(i))) {
            m_fields << names.at(i);
            m_shownAt << i;
        }
    }
    if (m_keyed) {
        for (const PageKey &k : std::as_const(m_keys))
            m_keyAt << int(names.indexOf(k.field));
        m_keyAt << int(names.indexOf(RowKey));
        // Rows whose key is above this bound are left out of every page and of totals. An empty
        // table has no maximum, so the read is at its end before any page.
        m_bound = Sql::scalar(QStringLiteral("select max(%1) from %2").arg(CurrentEngine().rowKey(table), m.captured(2)));
        if (m_bound.isNull())
            m_atEnd = true;
    }
    m_valid = true;
}

// A keyed order always ends with the row key, in the direction of the first sort key (ascending
// when there is none). This gives rows that are equal in every key one fixed order that
// segmentsAfter can resume from. An unkeyed read without keys gets no order by at all.
QString PagedQuery::orderClause() const
{
    QStringList terms;
    for (const PageKey &k : m_keys)
        terms << quoted(k.field) + direction(k.order);
    if (m_keyed) {
        const Qt::SortOrder tie = m_keys.isEmpty() ? Qt::AscendingOrder : m_keys.first().order;
        terms << quoted(RowKey) + (tie == Qt::AscendingOrder ? QStringLiteral(" asc") : QStringLiteral(" desc"));
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" order by ") + terms.join(QStringLiteral(", "));
}

QString PagedQuery::from() const
{
    // A line break keeps a trailing comment in the statement from swallowing the rest.
    return QStringLiteral(" from (\n") + m_inner + QStringLiteral("\n) as 页");
}

// The segment's values are placed after the statement's own values because m_inner, and so its
// placeholders, comes first in the text.
QList<QVector<QVariant>> PagedQuery::run(const Segment &segment, int count) const
{
    QStringList conditions = segment.conditions;
    QVariantList values = m_values;
    values << segment.values;
    if (m_keyed && !m_bound.isNull()) {
        // Unary plus: the bound filters, it must not choose the index.
        conditions << QStringLiteral("+%1 <= ?").arg(quoted(RowKey));
        values << m_bound;
    }
    QString statement = QStringLiteral("select *") + from();
    if (!conditions.isEmpty())
        statement += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // A keyed page needs no offset because its segment already starts after the last row. A
    // positional page skips the m_read rows returned so far.
    statement += orderClause() + QStringLiteral(" limit ?");
    values << count;
    if (!m_keyed) {
        statement += QStringLiteral(" offset ?");
        values << m_read;
    }
    QSqlQuery q = Sql::exec(statement, values);
    const QSqlRecord record = q.record();
    QList<QVector<QVariant>> rows;
    const int width = record.count();
    while (q.next()) {
        QVector<QVariant> row(width);
        for (int i = 0; i < width; ++i)
            row[i] = q.value(i);
        rows << std::move(row);
    }
    // An error met while stepping through rows is raised rather than returned as a short page,
    // which next() would take for the end.
    if (q.lastError().isValid())
        throw DbError::from(q.lastError());
    return rows;
}

// The rows after the last one read, as conditions that each engine answers from an index:
// first those equal to it in every key and later inserted, then those equal in all but the
// last key and beyond it there, and so on to those beyond it in the first key.
QList<PagedQuery::Segment> PagedQuery::segmentsAfter(const QVector<QVariant> &last) const
{
    QList<Segment> segments;
    const Qt::SortOrder tie = m_keys.isEmpty() ? Qt::AscendingOrder : m_keys.first().order;
    // depth is how many leading keys are held equal to the last row. Running from all keys down to
    // none yields the segments in sort order. With keys (a asc) and a last row of a=5, row key 9,
    // this gives a = 5 and row key > 9, then a > 5.
    for (int depth = int(m_keys.size()); depth >= 0; --depth) {
        Segment equal;
        for (int i = 0; i < depth; ++i) {
            const QVariant v = last.at(m_keyAt.at(i));
            // A null key is matched with is null, because = ? bound to null matches no row.
            if (v.isNull()) {
                equal.conditions << quoted(m_keys.at(i).field) + QStringLiteral(" is null");
            } else {
                equal.conditions << quoted(m_keys.at(i).field) + QStringLiteral(" = ?");
                equal.values << v;
            }
        }
        // With every key equal, only the row key can advance. It moves the way orderClause sorts
        // it, so a descending first key means row key < last.
        if (depth == m_keys.size()) {
            Segment s = equal;
            s.conditions << quoted(RowKey) + (tie == Qt::AscendingOrder ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
            s.values << last.at(m_keyAt.last());
            segments << s;
            continue;
        }
        const PageKey &k = m_keys.at(depth);
        const QVariant v = last.at(m_keyAt.at(depth));
        const QString name = quoted(k.field);
        if (k.order == Qt::AscendingOrder) {
            Segment s = equal;
            // Ascending puts nulls first. After a null, every non-null value follows; after a
            // value, only larger ones do.
            if (v.isNull()) {
                s.conditions << name + QStringLiteral(" is not null");
            } else {
                s.conditions << name + QStringLiteral(" > ?");
                s.values << v;
            }
            segments << s;
        } else if (!v.isNull()) {
            Segment smaller = equal;
            smaller.conditions << name + QStringLiteral(" < ?");
            smaller.values << v;
            Segment empty = equal;
            empty.conditions << name + QStringLiteral(" is null");
            segments << smaller << empty;
        }
    }
    return segments;
}

// Runs the segments in order, asking each only for the rows still missing, and stops once count is
// met. For example, with count 256, a first segment giving 100 means the second is asked for 156.
// A first page or a positional read has a single unconditioned segment.
QList<QVector<QVariant>> PagedQuery::next(int count)
{
    QList<QVector<QVariant>> rows;
    if (!m_valid || m_atEnd || count <= 0)
        return rows;
    QList<Segment> segments;
    if (!m_started || !m_keyed)
        segments << Segment();
    else
        segments = segmentsAfter(m_last);
    for (const Segment &segment : std::as_const(segments)) {
        rows << run(segment, count - int(rows.size()));
        if (rows.size() >= count)
            break;
    }
    m_started = true;
    m_read += rows.size();
    // A short page marks the end, so no empty statement is run to find it. A page filled exactly
    // at the end costs one more call that returns nothing.
    if (rows.size() < count)
        m_atEnd = true;
    // m_last keeps the full row as read, row key included, because segmentsAfter indexes result
    // columns before the hidden ones are dropped below.
    if (!rows.isEmpty())
        m_last = rows.last();
    // Rows as shown: the engine's own columns left out.
    if (m_shownAt.size() != m_resultFields.size()) {
        for (QVector<QVariant> &row : rows) {
            QVector<QVariant> shown(m_shownAt.size());
            for (int i = 0; i < m_shownAt.size(); ++i)
                shown[i] = row.at(m_shownAt.at(i));
            row = std::move(shown);
        }
    }
    return rows;
}

// Counts and sums the same bounded rows the pages read, with no order by. A keyed read without a
// bound counts nothing, matching a read that ended at once.
BoundStatement PagedQuery::totalsStatement(const QStringList &sumFields) const
{
    QStringList terms{QStringLiteral("count(*)")};
    for (const QString &f : sumFields)
        terms << Sql::decimalSum(quoted(f));
    QVariantList values = m_values;
    QString statement = QStringLiteral("select ") + terms.join(QStringLiteral(", ")) + from();
    if (m_keyed) {
        if (m_bound.isNull()) {
            statement += QStringLiteral(" where 1 = 0");
        } else {
            statement += QStringLiteral(" where +%1 <= ?").arg(quoted(RowKey));
            values << m_bound;
        }
    }
    return {statement, values};
}

// Returns an empty list when no row comes back; otherwise the count, then one sum per field.
QVariantList PagedQuery::totals(const QStringList &sumFields) const
{
    const BoundStatement s = totalsStatement(sumFields);
    QSqlQuery q = Sql::exec(s.text, s.values);
    QVariantList result;
    if (q.next())
        for (qsizetype i = 0; i <= sumFields.size(); ++i)
            result << q.value(int(i));
    // Releases the read at once, so it is not left open while other statements run.
    q.finish();
    return result;
}

// count(*) alone; 0 when no row came back.
qint64 PagedQuery::count() const
{
    const QVariantList t = totals({});
    return t.isEmpty() ? 0 : t.first().toLongLong();
}
