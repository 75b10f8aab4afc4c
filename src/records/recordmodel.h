#pragma once

#include "gridcolumn.h"

#include "data/pagedquery.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

// The rows of one statement, read a page at a time as the view asks for more (fetchMore), so
// a large result opens at once and only the rows scrolled to are held.
class RecordModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordModel(QObject *parent = nullptr);

    // Empty: every column of the result, headed by its name.
    void setColumns(const QList<GridColumn> &columns);
    // The columns shown: the set ones, or the result's own.
    QList<GridColumn> columns() const;
    // Runs the statement in the order of the keys and shows its first rows. Throws DbError;
    // the model is empty then.
    void run(const QString &statement, const QVariantList &values, const QList<SortKey> &keys = {});
    // count(*) and sums over the rows the model reads (count first); empty when inactive.
    QVariantList totals(const QStringList &sumFields) const;
    // The statement of totals(), for a connection of its own; empty text when inactive.
    BoundStatement totalsStatement(const QStringList &sumFields) const;
    // Shows rows given in full (fields names their values' columns): nothing to fetch.
    void hold(const QStringList &fields, const QList<QVector<QVariant>> &rows);
    void clear();
    bool isActive() const { return m_active; }
    // Column names of the last result.
    const QStringList &fields() const { return m_fields; }

    // Fetches until the row is there; false when the result is shorter.
    bool fetchTo(int row);
    QVariant value(int row, const QString &field) const;
    QString cellText(int row, int column) const;
    void setHeaderMarks(const QStringList &marks);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    static constexpr int BatchSize = 256;

Q_SIGNALS:
    // The engine failed while reading on: the rows so far stay, the rest cannot be read.
    void fetchFailed(const QString &text);

private:
    int sourceIndex(int column) const;
    void mapColumns();

    QList<GridColumn> m_columns;
    QList<GridColumn> m_shown;
    QVector<int> m_map; // shown column -> result column, -1 when the result lacks it
    QStringList m_fields;
    QStringList m_marks;
    QList<QVector<QVariant>> m_rows;
    std::optional<PagedQuery> m_pages;
    bool m_active = false;
    bool m_atEnd = true;
};
