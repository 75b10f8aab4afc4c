/*
 * Shows rows in a read-only table view over a RecordModel, with a one-row footer table under it
 * for counts, sums and fixed texts. Rows come either from a SharedQuery, rerun with the grid's
 * sort keys when the query changes or a title is clicked, or from rows handed to setRows and
 * sorted here in memory. Footer totals are counted on a worker thread over a connection of its
 * own, and a QFutureWatcher brings them back; a new run, the destructor or a snapshot drops a
 * count in flight. Widths follow the columns' own, stretched to the viewport when fitting, never
 * below their footer text.
 */
#include "recordgrid.h"

#include "common/reportpreview.h"
#include "common/windowsupport.h"
#include "data/dm1frm.h"
#include "data/readconnection.h"
#include "data/sql.h"
#include "gridfind.h"
#include "gridprint.h"
#include "gridsql.h"
#include "recordmodel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

namespace {

// Room a footer cell needs around its text: the item view's text margins and the grid line.
constexpr int FooterTextMargin = 10;

// A footer figure still being counted.
const QString CountingText = QStringLiteral("…");

} // namespace

// The footer's count and sums, or why they could not be read.
struct GridTotals
{
    // First the row count, then one sum per summed field in m_sumFields order; empty when the
    // count failed, was dropped or found no row.
    QVariantList values;
    QString error;
};

namespace {

// On a worker thread: the totals statement over a connection of its own, so the window's
// connection and thread stay free for the rows while millions of them are added up.
GridTotals countTotals(const DatabaseLocation &location, const BoundStatement &statement, int terms,
                       const std::shared_ptr<std::atomic_bool> &dropped)
{
    // A count dropped before the worker started returns at once with no values; its watcher was
    // already disconnected by stopCounting.
    GridTotals t;
    if (*dropped)
        return t;
    try {
        const ReadConnection db(location);
        QSqlQuery q = db.exec(statement.text, statement.values);
        // Only the first result row is read: the count, then terms minus one sums. A statement
        // returning no row leaves the values empty, so the footer shows blanks rather than zeros.
        if (q.next())
            for (int i = 0; i < terms; ++i)
                t.values << q.value(i);
    } catch (const DbError &e) {
        // Values read before the failure are discarded, so the footer never shows half a result
        // beside the message.
        t.values.clear();
        t.error = e.text();
    }
    return t;
}

} // namespace

RecordGrid::RecordGrid(QWidget *parent)
    : QWidget(parent)
    , m_model(new RecordModel(this))
    , m_view(new QTableView(this))
    , m_footer(new QTableWidget(1, 0, this))
{
    m_view->setObjectName(QStringLiteral("recordView"));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid sorts by itself through its statement or held rows, so the view must not reorder
    // rows; sort marks live in the header texts (updateMarks) instead of the indicator.
    m_view->setSortingEnabled(false);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->verticalHeader()->setMinimumWidth(12);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    m_view->horizontalHeader()->setHighlightSections(false);
    // sectionClicked carries no modifiers, so the header viewport's mouse events are watched to
    // read the Ctrl key; the view's viewport is watched for resizes while fitting.
    m_view->horizontalHeader()->viewport()->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);

    m_footer->setObjectName(QStringLiteral("footerView"));
    m_footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_footer->setSelectionMode(QAbstractItemView::NoSelection);
    m_footer->setFocusPolicy(Qt::NoFocus);
    m_footer->horizontalHeader()->hide();
    m_footer->setVerticalHeaderLabels({ QString() });
    m_footer->verticalHeader()->setDefaultSectionSize(20);
    m_footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setFixedHeight(22);
    // Sums are long numbers under narrow columns: no padding, a little smaller type.
    m_footer->setStyleSheet(QStringLiteral("QTableWidget { background: #eef3f7; font-size: 11px; }"
                                           "QTableWidget::item { padding: 0px; }"));
    m_footer->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        columnTitleClick(section, m_pressModifiers.testFlag(Qt::ControlModifier));
    });
    // The footer mirrors each width change and horizontal scroll of the view, so every footer cell
    // stays under its column.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { m_footer->setColumnWidth(section, size); });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged,
            m_footer->horizontalScrollBar(), &QScrollBar::setValue);
    connect(m_view->verticalHeader(), &QHeaderView::geometriesChanged, this, [this] {
        // The footer's cells stand under the view's cells, past its row-number column.
        m_footer->verticalHeader()->setFixedWidth(m_view->verticalHeader()->width());
    });
    connect(m_view, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { Q_EMIT rowDoubleClicked(index.row()); });
    // Listeners get -1 when there is no current row, and again after each model reset, which
    // invalidates the current index.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                Q_EMIT currentRowChanged(current.isValid() ? current.row() : -1);
            });
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { Q_EMIT currentRowChanged(-1); });
    // Rows are fetched while the view lays out or paints: the message waits for the event loop.
    connect(m_model, &RecordModel::fetchFailed, this,
            [this](const QString &text) { ShowStandardError(text, this); }, Qt::QueuedConnection);

    // The platform's Find keys open the find dialog while focus is anywhere inside the grid.
    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &RecordGrid::showFindDialog);
}

RecordGrid::~RecordGrid()
{
    // The view and its parts are hidden and destroyed after this object has stopped being a
    // RecordGrid; the signals they send on the way must no longer reach the handlers above.
    for (QObject *part : findChildren<QObject *>())
        disconnect(part, nullptr, this, nullptr);
    // Marks any count in flight as dropped and lets go of its watcher, so a result arriving later
    // reaches nothing.
    stopCounting();
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
}

void RecordGrid::setColumns(const QList<GridColumn> &columns)
{
    // Marks, footer and widths all derive from the columns; widths come last because they depend
    // on the footer's text widths.
    m_model->setColumns(columns);
    updateMarks();
    updateFooter();
    applyWidths();
}

QList<GridColumn> RecordGrid::columns() const
{
    return m_model->columns();
}

void RecordGrid::setQuery(SharedQuery *query)
{
    // Only one query feeds the grid: the old one's changed signal is cut and any held rows are
    // given up before the new query's rows are read.
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_holding = false;
    m_heldFields.clear();
    m_heldRows.clear();
    m_query = query;
    if (m_query)
        connect(m_query, &SharedQuery::changed, this, &RecordGrid::refresh);
    refresh();
}

void RecordGrid::refresh()
{
    runQuery();
}

void RecordGrid::setRows(const QStringList &fields, const QList<QVector<QVariant>> &rows)
{
    // Detaching from any query first (which also runs once with nothing) keeps a later change of
    // that query from replacing the held rows.
    setQuery(nullptr);
    m_holding = true;
    m_heldFields = fields;
    m_heldRows = rows;
    runQuery();
}

namespace {

// Held rows sort as the engine would: empty first, numbers by value, text by characters.
int compareCells(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return int(bNull) - int(aNull);
    if (IsNumberValue(a) && IsNumberValue(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return a.toString().compare(b.toString());
}

} // namespace

QList<QVector<QVariant>> RecordGrid::sortedHeldRows() const
{
    // Sorts a copy, so m_heldRows keeps the order it was handed in and each key list starts from
    // that order.
    QList<QVector<QVariant>> rows = m_heldRows;
    QList<QPair<qsizetype, Qt::SortOrder>> keys;
    for (const SortKey &k : m_sortKeys)
        keys << qMakePair(m_heldFields.indexOf(k.field), k.order);
    // Keys are tried in order until one differs; stable_sort keeps the handed-in order among rows
    // equal on every key. Example: keys [A asc, B desc] order rows (1,5), (1,7), (0,9) as (0,9),
    // (1,7), (1,5).
    std::stable_sort(rows.begin(), rows.end(),
                     [&keys](const QVector<QVariant> &a, const QVector<QVariant> &b) {
                         for (const auto &[at, order] : keys) {
                             const int c = compareCells(a.value(at), b.value(at));
                             if (c != 0)
                                 return order == Qt::AscendingOrder ? c < 0 : c > 0;
                         }
                         return false;
                     });
    return rows;
}

void RecordGrid::runQuery(bool recount)
{
    // Rows are cleared first, so a failed statement leaves an empty grid; recount also forgets the
    // cached total that totalRowCount would otherwise return.
    m_model->clear();
    if (recount)
        m_total = -1;
    if (m_holding) {
        // Keys for fields the held rows lack are dropped before sorting, so the marks show only
        // keys in effect.
        QList<SortKey> known;
        for (const SortKey &k : std::as_const(m_sortKeys))
            if (m_heldFields.contains(k.field))
                known << k;
        m_sortKeys = known;
        m_model->hold(m_heldFields, sortedHeldRows());
    } else if (m_query && m_query->isOpen()) {
        try {
            m_model->run(m_query->statement(), m_query->values(), m_sortKeys);
            // The engine reads an unknown quoted name as a text constant, so a sort key
            // the new result lacks would sort by nothing: drop such keys.
            QList<SortKey> known;
            for (const SortKey &k : std::as_const(m_sortKeys))
                if (m_model->fields().contains(k.field))
                    known << k;
            // The statement runs a second time only when a key was dropped, so the rows shown
            // follow the keys kept.
            if (known.size() != m_sortKeys.size()) {
                m_sortKeys = known;
                m_model->run(m_query->statement(), m_query->values(), m_sortKeys);
            }
        } catch (const DbError &e) {
            // An empty grid alone would pass for an empty result.
            ShowStandardError(e.text(), this);
        }
    }
    // Marks follow the keys as they stand after any were dropped.
    updateMarks();
    // A new order holds the same rows: the footer's count and sums stand, and over
    // millions of rows they cost more than the sorted first page.
    if (recount || !m_model->isActive()) {
        m_total = -1;
        updateFooter();
    }
    applyWidths();
    Q_EMIT refreshed();
}

void RecordGrid::setFitColumnsToWidth(bool fit)
{
    m_fit = fit;
    // Fitting hides the scroll bar; applyWidths turns it back on when the footer minimums together
    // exceed the viewport.
    m_view->setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    applyWidths();
}

void RecordGrid::setHint(const QString &hint)
{
    m_view->setToolTip(hint);
    m_view->horizontalHeader()->setToolTip(hint);
}

void RecordGrid::applyWidths()
{
    // Without fitting, each column gets the larger of its own width and its footer minimum, at
    // least 1. With fitting, the viewport width is shared in proportion to the columns' own
    // widths.
    const QList<GridColumn> shown = m_model->columns();
    const int count = int(shown.size());
    m_footer->setColumnCount(count);
    // A column is never narrower than its footer's text: a busy shop's totals stay whole.
    QList<int> minimum(count, 1);
    for (int i = 0; i < count; ++i)
        minimum[i] = qMax(1, m_footerMinimum.value(i));
    QList<int> widths(count);
    for (int i = 0; i < count; ++i)
        widths[i] = qMax(qMax(1, shown.at(i).width), minimum.at(i));
    const int available = m_view->viewport()->width();
    if (m_fit && count > 0 && available > 0) {
        // Shares of the width; a column whose share is below its minimum keeps the minimum
        // and the others share what is left.
        QList<bool> atMinimum(count, false);
        QList<int> share(count);
        // The loop repeats until no column newly falls to its minimum; each pass pins at least one
        // more column or ends. Example: viewport 300, widths 100,100,100, first footer minimum
        // 150: pass one gives 100 each and pins the first; pass two shares the 150 left as 75 and
        // 75, giving 150,75,75.
        for (bool changed = true; changed;) {
            changed = false;
            int weight = 0;
            int rest = available;
            for (int i = 0; i < count; ++i) {
                if (atMinimum.at(i))
                    rest -= minimum.at(i);
                else
                    weight += qMax(1, shown.at(i).width);
            }
            int used = 0;
            int last = -1;
            for (int i = 0; i < count; ++i) {
                if (atMinimum.at(i)) {
                    share[i] = minimum.at(i);
                    continue;
                }
                // Integer shares round down: three widths of 100 over 301 pixels give 100 each,
                // and the last unpinned column takes the spare 1.
                share[i] = weight > 0 ? qMax(1, shown.at(i).width) * qMax(0, rest) / weight : 0;
                used += share.at(i);
                last = i;
            }
            if (last >= 0)
                share[last] += qMax(0, rest) - used; // the rounding remainder
            for (int i = 0; i < count; ++i) {
                // A share under 8 pixels or under the footer minimum pins the column at the larger
                // of the two, so no column is squeezed to nothing.
                if (!atMinimum.at(i) && share.at(i) < qMax(8, minimum.at(i))) {
                    atMinimum[i] = true;
                    minimum[i] = qMax(8, minimum.at(i));
                    changed = true;
                }
            }
        }
        widths = share;
        // Totals too wide for the window together: scroll rather than hide the last columns.
        int sum = 0;
        for (const int w : std::as_const(widths))
            sum += w;
        m_view->setHorizontalScrollBarPolicy(sum > available ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    // The view's sections and the footer's columns are set to the same widths.
    for (int i = 0; i < count; ++i) {
        m_view->horizontalHeader()->resizeSection(i, widths.at(i));
        m_footer->setColumnWidth(i, widths.at(i));
    }
}

void RecordGrid::setSortKeys(const QList<SortKey> &keys)
{
    // A sort on a grid with no active result recounts, there being no count to keep; on an active
    // one the footer stands.
    m_sortKeys = keys;
    runQuery(!m_model->isActive());
}

void RecordGrid::columnTitleClick(int column, bool addKey)
{
    const QList<GridColumn> shown = m_model->columns();
    if (column < 0 || column >= shown.size())
        return;
    const QString field = shown.at(column).field;
    // Only a column of the result may go into the statement.
    if (!m_model->fields().contains(field))
        return;
    // The position of the clicked field among the keys, or -1 when it is no key.
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_sortKeys.size(); ++i)
        if (m_sortKeys.at(i).field == field)
            at = i;
    const auto flip = [](Qt::SortOrder o) {
        return o == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    };
    // Example: keys [A asc]; clicking A gives [A desc]; clicking B gives [B asc]; Ctrl-clicking C
    // then gives [B asc, C asc]; Ctrl-clicking B gives [B desc, C asc]; a plain click on B now
    // gives [B asc] alone.
    QList<SortKey> keys = m_sortKeys;
    if (addKey) {
        if (at >= 0)
            keys[at].order = flip(keys.at(at).order);
        else
            keys << SortKey { field, Qt::AscendingOrder };
    } else if (keys.size() == 1 && at == 0) {
        keys[0].order = flip(keys.at(0).order);
    } else {
        keys = { SortKey { field, Qt::AscendingOrder } };
    }
    setSortKeys(keys);
}

void RecordGrid::updateMarks()
{
    // A column that is a sort key gets ▲ or ▼, followed by its 1-based rank when several keys are
    // in force: keys [B asc, C desc] mark B " ▲1" and C " ▼2"; other columns get an empty mark.
    const QList<GridColumn> shown = m_model->columns();
    QStringList marks;
    for (const GridColumn &c : shown) {
        QString mark;
        for (qsizetype i = 0; i < m_sortKeys.size(); ++i) {
            if (m_sortKeys.at(i).field != c.field)
                continue;
            mark = m_sortKeys.at(i).order == Qt::AscendingOrder ? QStringLiteral(" ▲")
                                                                : QStringLiteral(" ▼");
            if (m_sortKeys.size() > 1)
                mark += QString::number(i + 1);
        }
        marks << mark;
    }
    m_model->setHeaderMarks(marks);
}

bool RecordGrid::hasFooter() const
{
    for (const GridColumn &c : m_model->columns())
        if (c.footer.kind != GridFooter::None)
            return true;
    return false;
}

void RecordGrid::updateFooter()
{
    // A count still running belongs to the previous rows and is dropped first.
    stopCounting();
    const QList<GridColumn> shown = m_model->columns();
    // A cell past the last column is refused (and its item never freed): columns first.
    m_footer->setColumnCount(int(shown.size()));
    m_sumFields.clear();
    // With no footer kind on any column, the footer is hidden and footerReady is sent at once.
    const bool any = hasFooter();
    m_footer->setVisible(any);
    if (!any) {
        m_footerTexts.clear();
        Q_EMIT footerReady();
        return;
    }
    // Only a Count column, or a Sum whose field the result has, needs the totals statement; a Sum
    // of a field the result lacks shows blank. Each summed field is listed once, however many
    // columns show it.
    bool needsSql = false;
    for (const GridColumn &c : shown) {
        if (c.footer.kind == GridFooter::Count)
            needsSql = true;
        if (c.footer.kind == GridFooter::Sum && m_model->fields().contains(c.field)) {
            needsSql = true;
            if (!m_sumFields.contains(c.field))
                m_sumFields << c.field;
        }
    }
    // Held rows, text-only footers and inactive results are filled without a worker: held rows
    // give their count alone, so sums stay blank; the others give nothing.
    if (m_holding || !needsSql || !m_model->isActive()) {
        showFooter(m_holding ? QVariantList{qint64(m_heldRows.size())} : QVariantList(), false);
        Q_EMIT footerReady();
        return;
    }
    // Over the rows the grid reads: saves made since it opened are not counted.
    const BoundStatement statement = m_model->totalsStatement(m_sumFields);
    Sql::noteStatement(statement.text, statement.values);
    // Each run gets its own dropped flag, shared with its worker, so stopping this run cannot
    // touch a later one.
    m_countDropped = std::make_shared<std::atomic_bool>(false);
    auto *watcher = new QFutureWatcher<GridTotals>(this);
    m_counting = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { countDone(watcher); });
    // The worker opens its own connection at the current database location; the terms are the
    // count plus one per summed field, and countTotals reads that many values from the first row.
    watcher->setFuture(QtConcurrent::run(countTotals, ReadConnection::currentLocation(), statement,
                                         int(m_sumFields.size()) + 1, m_countDropped));
    // Until the result arrives, Count and summed columns show the placeholder.
    showFooter({}, true);
}

void RecordGrid::countDone(QFutureWatcher<GridTotals> *watcher)
{
    if (watcher != m_counting)
        return; // an older run's count
    const GridTotals totals = watcher->result();
    m_counting = nullptr;
    m_countDropped.reset();
    watcher->deleteLater();
    // A failed count leaves the count and sum cells blank before the message appears.
    showFooter(totals.values, false);
    if (!totals.error.isEmpty())
        ShowStandardError(totals.error, this);
    // The message waits for the clerk: the rows may have been run again meanwhile.
    if (!m_counting)
        Q_EMIT footerReady();
}

void RecordGrid::stopCounting()
{
    if (!m_counting)
        return;
    // The worker cannot be stopped mid-statement; its result goes nowhere.
    *m_countDropped = true;
    // Cutting the finished signal keeps countDone from ever seeing this watcher; deleteLater frees
    // it without waiting for the worker.
    disconnect(m_counting, nullptr, this, nullptr);
    m_counting->deleteLater();
    m_counting = nullptr;
    m_countDropped.reset();
}

void RecordGrid::countFooterNow()
{
    // Only a count still running is redone; otherwise the footer already shows final figures.
    if (!m_counting)
        return;
    stopCounting();
    QVariantList results;
    try {
        // Counted here through the model, blocking until done; a failure leaves the results empty,
        // so count and sums show blank.
        results = m_model->totals(m_sumFields);
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
    }
    showFooter(results, false);
    Q_EMIT footerReady();
}

void RecordGrid::showFooter(const QVariantList &results, bool pending)
{
    const QList<GridColumn> shown = m_model->columns();
    m_footerTexts.clear();
    // The first result is always the row count and also refreshes the cached total.
    if (!results.isEmpty())
        m_total = results.first().toLongLong();
    for (const GridColumn &c : shown) {
        QString text;
        switch (c.footer.kind) {
        case GridFooter::None:
            break;
        case GridFooter::Text:
            text = c.footer.text;
            break;
        case GridFooter::Count:
            if (pending)
                text = CountingText;
            else if (!results.isEmpty())
                text = QString::number(results.first().toLongLong());
            break;
        case GridFooter::Sum: {
            const qsizetype at = m_sumFields.indexOf(c.field);
            if (at >= 0 && pending) {
                text = CountingText;
            } else if (at >= 0 && at + 1 < results.size()) {
                // Sums follow the count in m_sumFields order, so the second summed field's sum is
                // result 2; an empty text from decimalSumText shows as 0.
                text = Sql::decimalSumText(results.at(at + 1));
                if (text.isEmpty())
                    text = QStringLiteral("0");
            }
            break;
        }
        }
        m_footerTexts << text;
    }
    for (int i = 0; i < m_footerTexts.size(); ++i) {
        // New items replace the old ones in the same cells; the tooltip repeats the text, or
        // explains the placeholder.
        auto *item = new QTableWidgetItem(m_footerTexts.at(i));
        item->setTextAlignment(int(shown.at(i).footer.alignment | Qt::AlignVCenter));
        item->setToolTip(m_footerTexts.at(i) == CountingText ? QStringLiteral("正在统计…") : m_footerTexts.at(i));
        m_footer->setItem(0, i, item);
    }
    m_footer->ensurePolished(); // the style sheet's type size
    const QFontMetrics metrics(m_footer->font());
    QList<int> minimum;
    // Each nonempty text needs its advance plus 10 pixels: a sum 62 pixels wide makes its column
    // at least 72. Widths are reapplied only when a minimum changed, as applyWidths also runs on
    // every resize.
    for (const QString &text : std::as_const(m_footerTexts))
        minimum << (text.isEmpty() ? 0 : metrics.horizontalAdvance(text) + FooterTextMargin);
    if (minimum != m_footerMinimum) {
        m_footerMinimum = minimum;
        applyWidths();
    }
}

QString RecordGrid::footerText(int column) const
{
    return m_footerTexts.value(column);
}

QStringList RecordGrid::footerTexts() const
{
    return m_footerTexts;
}

int RecordGrid::fetchedRowCount() const
{
    return m_model->rowCount();
}

qint64 RecordGrid::totalRowCount()
{
    // No active result counts 0 and held rows count themselves; otherwise the total cached from
    // the footer is used, or, while unknown (-1), counted now through the model with no sums,
    // blocking, and cached.
    if (!m_model->isActive())
        return 0;
    if (m_holding)
        return m_heldRows.size();
    if (m_total < 0) {
        const QVariantList totals = m_model->totals({});
        m_total = totals.isEmpty() ? 0 : totals.first().toLongLong();
    }
    return m_total;
}

QString RecordGrid::cellText(int row, int column)
{
    // The model is asked to reach the row first, as rows are fetched a part at a time while the
    // view needs them.
    m_model->fetchTo(row);
    return m_model->cellText(row, column);
}

QVariant RecordGrid::value(int row, const QString &field)
{
    m_model->fetchTo(row);
    return m_model->value(row, field);
}

int RecordGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void RecordGrid::setCurrentRow(int row)
{
    // A row the model cannot reach leaves the current row as it is; otherwise the current column
    // is kept, or column 0 when there is none.
    if (!m_model->fetchTo(row))
        return;
    const int column = qMax(0, m_view->currentIndex().column());
    const QModelIndex index = m_model->index(row, column);
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
}

int RecordGrid::findNext(int column, const QString &value, bool wholeCell)
{
    const QList<GridColumn> shown = m_model->columns();
    if (!m_model->isActive() || column < 0 || column >= shown.size())
        return -1;
    // The search starts below the current row, or at row 0 when none is current, and does not wrap
    // around.
    const int start = currentRow() + 1;
    const CellFormat format = shown.at(column).format;
    const auto matches = [&](const QVariant &cell) {
        // Cells are compared as displayed, formatted by the column's format, ignoring case:
        // wholeCell needs the whole text to match, otherwise any part.
        const QString text = CellText(cell, format);
        return wholeCell ? text.compare(value, Qt::CaseInsensitive) == 0
                         : text.contains(value, Qt::CaseInsensitive);
    };
    if (m_holding) {
        for (int row = start; row < m_model->rowCount(); ++row) {
            if (matches(m_model->value(row, shown.at(column).field))) {
                setCurrentRow(row);
                return row;
            }
        }
        return -1;
    }
    // A fresh pass over the grid's own order finds rows not fetched yet without holding
    // them; only the rows up to the match are then fetched.
    PagedQuery pages(m_query->statement(), m_query->values(), pageKeys(m_sortKeys));
    // A column whose field the fresh pass lacks cannot be searched.
    const int at = int(pages.fields().indexOf(shown.at(column).field));
    if (at < 0)
        return -1;
    int row = 0;
    while (!pages.atEnd()) {
        for (const QVector<QVariant> &r : pages.next(PassPageSize)) {
            // Rows are numbered from 0 as the pass returns them; rows above the start are read but
            // not tested.
            if (row >= start && matches(r.at(at))) {
                setCurrentRow(row);
                return row;
            }
            ++row;
        }
    }
    return -1;
}

void RecordGrid::showFindDialog()
{
    // The dialog is made once as a child and kept; later calls prepare and show the same one.
    if (!m_findDialog)
        m_findDialog = new GridFindDialog(this);
    m_findDialog->prepare();
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

GridSnapshot RecordGrid::snapshot()
{
    GridSnapshot s;
    s.columns = m_model->columns();
    // Held rows go in sorted as shown; a query result goes in as its statement, values and keys
    // rather than its rows.
    if (m_holding) {
        s.heldFields = m_heldFields;
        s.heldRows = sortedHeldRows();
    } else if (m_model->isActive()) {
        s.statement = m_query->statement();
        s.values = m_query->values();
        s.keys = m_sortKeys;
    }
    // The print-out and the export carry the figures, not the placeholder.
    countFooterNow();
    if (hasFooter())
        s.footerTexts = m_footerTexts;
    return s;
}

void RecordGrid::print(const QString &heading, int headingPointSize)
{
    // The printer is shared so the preview's painting callback keeps it alive for as long as the
    // preview holds that callback.
    auto printer = std::make_shared<GridPrinter>(snapshot(), heading, headingPointSize);
    ReportPreview::show(this, heading, [printer](QPrinter *p) { printer->paint(p); });
}

bool RecordGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->horizontalHeader()->viewport()
        && (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease)) {
        // Press and release both record the modifiers; the header sees the release after this
        // filter, so columnTitleClick reads the state at release.
        m_pressModifiers = static_cast<QMouseEvent *>(event)->modifiers();
    } else if (watched == m_view->viewport() && event->type() == QEvent::Resize && m_fit) {
        // With fitting on, each viewport resize shares the new width out again.
        applyWidths();
    }
    // Events are never consumed here.
    return QWidget::eventFilter(watched, event);
}
