/*
 * Shows a PagedQuery's rows as a read-only Qt table. setQuery opens the query and reads one batch
 * of BatchSize rows. The view's canFetchMore and fetchMore calls then append further batches to
 * m_rows as it scrolls. Rows already read stay in memory. Column count and default headings come
 * from the query's shown fields.
 */
#include "pagedmodel.h"

#include "sql.h"

PagedModel::PagedModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void PagedModel::setQuery(const SqlStatement &statement, const QStringList &headings)
{
    // The old result is cleared and the model reset before the query is opened. If PagedQuery's
    // constructor throws, the view is left with no rows and no columns rather than the old rows
    // under the new headings.
    beginResetModel();
    m_pages.reset();
    m_rows.clear();
    m_headings = headings;
    endResetModel();
    PagedQuery pages(statement.text, statement.values);
    beginResetModel();
    m_pages = std::move(pages);
    endResetModel();
    // Only the first batch is read here; later ones come when the view asks.
    fetchMore();
}

int PagedModel::fetchAll()
{
    while (canFetchMore())
        fetchMore();
    return rowCount();
}

int PagedModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PagedModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_pages ? 0 : int(m_pages->fields().size());
}

QVariant PagedModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_rows.at(index.row()).size())
        return {};
    const QVariant &value = m_rows.at(index.row()).at(index.column());
    if (role == Qt::DisplayRole)
        return Sql::text(value);
    if (role == Qt::EditRole)
        return value;
    return {};
}

QVariant PagedModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_pages && section >= 0
        && section < m_pages->fields().size())
        return section < m_headings.size() ? m_headings.at(section) : m_pages->fields().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool PagedModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_pages && !m_pages->atEnd();
}

void PagedModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const QList<QVector<QVariant>> batch = m_pages->next(BatchSize);
    if (batch.isEmpty())
        return;
    // Each batch goes after the rows already held: with 256 held and a batch of 256, rows 256 to
    // 511 are announced.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + batch.size()) - 1);
    m_rows << batch;
    endInsertRows();
}
