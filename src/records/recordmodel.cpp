/*
 * Backs the grid's table view with the rows of one statement, read in batches of BatchSize from a
 * PagedQuery as the view scrolls, or with rows handed over in full through hold(). run(), hold()
 * and clear() each reset the model and rebuild the column map, after which the view pulls rows
 * through canFetchMore() and fetchMore(), and callers can pull up to a given row with fetchTo().
 * Shown columns reach the result's columns through m_map, so a column whose field the result lacks
 * yields empty cells. Sort marks set by setHeaderMarks() are appended to the column headings.
 */
#include "recordmodel.h"

#include "data/sql.h"

#include <QSqlError>
#include <QSqlRecord>

RecordModel::RecordModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void RecordModel::setColumns(const QList<GridColumn> &columns)
{
    // A full reset is needed because the column count and the shown-to-result map both change.
    beginResetModel();
    m_columns = columns;
    mapColumns();
    endResetModel();
}

QList<GridColumn> RecordModel::columns() const
{
    return m_shown;
}

void RecordModel::mapColumns()
{
    m_shown = m_columns;
    // With no columns set, each result field becomes a column; before any run there are no fields,
    // so there are no columns either.
    if (m_shown.isEmpty()) {
        for (const QString &f : m_fields)
            m_shown << GridColumn { f };
    }
    m_map.clear();
    // Example: fields {卡号, 姓名} and columns {姓名, 时间} give the map {1, -1}; indexOf yields -1 for
    // the missing field.
    for (const GridColumn &c : m_shown)
        m_map << int(m_fields.indexOf(c.field));
    // Keeps one mark slot per shown column, so headerData's m_marks.value(section) stays aligned
    // after the columns change.
    m_marks.resize(m_shown.size());
}

void RecordModel::run(const QString &statement, const QVariantList &values, const QList<SortKey> &keys)
{
    // clear() runs before the PagedQuery is built, so when building it throws, the model is
    // already empty and inactive.
    clear();
    PagedQuery pages(statement, values, pageKeys(keys));
    beginResetModel();
    m_fields = pages.fields();
    m_pages = std::move(pages);
    m_active = true;
    m_atEnd = false;
    mapColumns();
    endResetModel();
    // Loads the first batch at once rather than waiting for the view to ask.
    fetchMore();
}

QVariantList RecordModel::totals(const QStringList &sumFields) const
{
    // After hold() or clear() there is no PagedQuery, so held rows never yield sums.
    return m_pages ? m_pages->totals(sumFields) : QVariantList();
}

BoundStatement RecordModel::totalsStatement(const QStringList &sumFields) const
{
    return m_pages ? m_pages->totalsStatement(sumFields) : BoundStatement();
}

void RecordModel::hold(const QStringList &fields, const QList<QVector<QVariant>> &rows)
{
    clear();
    beginResetModel();
    m_fields = fields;
    m_rows = rows;
    // m_atEnd is still true from clear(), so canFetchMore() stays false and held rows are never
    // extended.
    m_active = true;
    mapColumns();
    endResetModel();
}

void RecordModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_fields.clear();
    m_pages.reset();
    m_active = false;
    m_atEnd = true;
    mapColumns();
    endResetModel();
}

bool RecordModel::fetchTo(int row)
{
    // Each fetchMore() appends at most 256 rows; from empty, row 600 takes three batches (0–255,
    // 256–511, 512–767). A failed fetch sets m_atEnd, which ends the loop.
    while (row >= m_rows.size() && canFetchMore())
        fetchMore();
    return row >= 0 && row < m_rows.size();
}

QVariant RecordModel::value(int row, const QString &field) const
{
    // Looks the field up among the result's columns rather than the shown ones, so fields that are
    // not displayed can still be read.
    const int at = int(m_fields.indexOf(field));
    if (row < 0 || row >= m_rows.size() || at < 0)
        return {};
    return m_rows.at(row).at(at);
}

int RecordModel::sourceIndex(int column) const
{
    return column >= 0 && column < m_map.size() ? m_map.at(column) : -1;
}

QString RecordModel::cellText(int row, int column) const
{
    const int at = sourceIndex(column);
    if (row < 0 || row >= m_rows.size() || at < 0)
        return {};
    return CellText(m_rows.at(row).at(at), m_shown.at(column).format);
}

void RecordModel::setHeaderMarks(const QStringList &marks)
{
    m_marks = marks;
    m_marks.resize(m_shown.size());
    // The guard skips the signal when no columns are shown, where the last section would be -1.
    if (!m_shown.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_shown.size()) - 1);
}

int RecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant RecordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_shown.size())
        return {};
    const GridColumn &c = m_shown.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Boolean columns show no text, only the check box built under CheckStateRole.
        if (c.format == CellFormat::Boolean)
            return {};
        return cellText(index.row(), index.column());
    case Qt::CheckStateRole: {
        if (c.format != CellFormat::Boolean)
            return {};
        const int at = sourceIndex(index.column());
        // A Boolean column whose field the result lacks shows as unchecked.
        return at >= 0 && Sql::isTrue(m_rows.at(index.row()).at(at)) ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        return int(c.alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers fall back to the base class's default behaviour.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_shown.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        const QString mark = m_marks.value(section);
        return mark.isEmpty() ? m_shown.at(section).heading()
                              : m_shown.at(section).heading() + mark;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags RecordModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool RecordModel::canFetchMore(const QModelIndex &parent) const
{
    // Only the table's root can fetch; an inactive or exhausted model never does.
    return !parent.isValid() && m_active && !m_atEnd;
}

void RecordModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QList<QVector<QVariant>> batch;
    try {
        batch = m_pages->next(BatchSize);
        m_atEnd = m_pages->atEnd();
    } catch (const DbError &e) {
        m_atEnd = true;
        Q_EMIT fetchFailed(e.text());
    }
    // Skipping an empty batch avoids calling beginInsertRows with a last row before its first.
    if (batch.isEmpty())
        return;
    // Example: with 256 rows held and a batch of 100, rows 256 to 355 are inserted.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + batch.size()) - 1);
    m_rows << batch;
    endInsertRows();
}
