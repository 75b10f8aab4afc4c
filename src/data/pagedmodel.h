#pragma once

#include "pagedquery.h"

#include <QAbstractTableModel>

#include <optional>

// A select statement and its values, as stores hand them to lists.
struct SqlStatement
{
    QString text;
    QVariantList values;
};

// A read-only list of a statement's rows (the pick lists), read a page at a time as the
// view scrolls; values show as the windows show numbers.
class PagedModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PagedModel(QObject *parent = nullptr);

    // Runs the statement and shows its first rows under the headings. Throws DbError; the
    // list is empty then.
    void setQuery(const SqlStatement &statement, const QStringList &headings);
    // Reads every row (for tests and small results); the number of rows.
    int fetchAll();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    static constexpr int BatchSize = 256;

private:
    std::optional<PagedQuery> m_pages;
    QStringList m_headings;
    QList<QVector<QVariant>> m_rows;
};
