#pragma once

#include "data/pagedquery.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <Qt>

#include <optional>

// How a cell's value becomes text in the grid, its print-out and its exports.
enum class CellFormat {
    Plain, // text as stored; numbers through NumberText
    Time, // "hh:mm:ss"
    Date, // "yyyy-MM-dd"
    Boolean, // a tick in the grid, "是"/"否" in print-outs and files
};

// What the footer row shows under a column. Counts and sums are SQL over the grid's
// whole query, never over the rows fetched so far.
struct GridFooter
{
    enum Kind { None, Text, Count, Sum };
    Kind kind = None;
    QString text;
    Qt::Alignment alignment = Qt::AlignCenter;

    static GridFooter label(const QString &text, Qt::Alignment alignment = Qt::AlignCenter)
    {
        return { Text, text, alignment };
    }
    static GridFooter count() { return { Count, {}, Qt::AlignCenter }; }
    static GridFooter sum() { return { Sum, {}, Qt::AlignCenter }; }
};

// One column of a record grid: the query's column it shows and how.
struct GridColumn
{
    QString field; // column name in the query's result
    QString title = {}; // empty: headed by the field name
    int width = 80; // pixels; also the share of the page when printed
    CellFormat format = CellFormat::Plain;
    GridFooter footer = {};
    Qt::Alignment alignment = Qt::AlignCenter;

    QString heading() const { return title.isEmpty() ? field : title; }
};

struct SortKey
{
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;

    bool operator==(const SortKey &other) const = default;
};

// A cell's text as the grid shows it.
QString CellText(const QVariant &value, CellFormat format);
// True for values that go into a spreadsheet cell as a number.
bool IsNumberValue(const QVariant &value);

// The grid's SQL order as the data layer reads it.
QList<PageKey> pageKeys(const QList<SortKey> &keys);
// Rows read by one statement in a pass over a whole result (find, print, export).
inline constexpr int PassPageSize = 2000;

// What a grid hands to its print-out and exports: its columns as shown, its statement
// and sort keys (or, for a grid of held rows, those rows in the grid's order), and the
// footer row's texts (empty when it has no footer).
struct GridSnapshot
{
    QList<GridColumn> columns;
    QString statement; // without the sort, which keys holds
    QVariantList values;
    QList<SortKey> keys;
    QStringList footerTexts;
    QStringList heldFields; // empty unless the grid holds its rows
    QList<QVector<QVariant>> heldRows;

    bool holdsRows() const { return statement.isEmpty() && !heldFields.isEmpty(); }
};

// The rows of a snapshot in its order, a page at a time: its statement's, read by the data
// layer, or the rows it holds. A closed query has none.
class SnapshotRows
{
public:
    // Throws DbError when the engine refuses the statement.
    explicit SnapshotRows(const GridSnapshot &snapshot);

    // Where each of the snapshot's columns stands in the rows; -1 for one they lack.
    const QList<int> &columnsAt() const { return m_at; }
    qint64 count() const;
    bool atEnd() const;
    // The next rows, at most count. Throws DbError.
    QList<QVector<QVariant>> next(int count);
    // The value of a column of the snapshot in a row.
    QVariant value(const QVector<QVariant> &row, int column) const;

private:
    const GridSnapshot &m_snapshot;
    std::optional<PagedQuery> m_pages;
    QList<int> m_at;
    qsizetype m_nextHeld = 0;
};
