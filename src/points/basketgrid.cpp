/*
 * A QTableWidget used as a purchase basket. It has fixed columns, only price and quantity are
 * editable, and each line's amount is recomputed from them, with the sum published through
 * totalChanged. Cells filled by code are written with m_filling set, so the itemChanged handler
 * does not recompute them. Hand edits and leaving a row recompute the line and republish the
 * total. A conversion error is shown once for the same line and texts. When focus leaves the grid
 * for another control of its window, the completeness check runs.
 */
#include "basketgrid.h"

#include "digitfilter.h"
#include "pointsmath.h"

#include "common/dialogs.h"
#include "common/numtext.h"
#include "common/windowsupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

// Price and quantity are typed through the digit filter.
class NumberDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // The default editor is kept; only when it is a line edit does it get the digit filter and
        // centred text.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            edit->setValidator(new DigitFilter(edit));
            edit->setAlignment(Qt::AlignCenter);
        }
        return editor;
    }
};

// The window the grid sits in: leaving the grid for another control of it is what counts.
QWidget *hostWindow(QWidget *w)
{
    // Climbs until it reaches a top-level widget or the widget directly inside an MDI subwindow.
    // In an MDI area the host is therefore the child window's content, not the main window.
    while (w->parentWidget() && !w->isWindow() && !qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        w = w->parentWidget();
    return w;
}

struct LineResult
{
    std::optional<long double> amount;
    QString error; // empty when the amount could be formed
};

LineResult lineAmount(const QString &priceText, const QString &quantityText, bool asDoubles)
{
    const std::optional<long double> price = ReadExtended(priceText);
    if (!price)
        return {std::nullopt, NotANumberMessage(priceText)};
    const std::optional<long double> quantity = ReadExtended(quantityText);
    if (!quantity)
        return {std::nullopt, NotANumberMessage(quantityText)};
    // With asDoubles, both values are narrowed to double before multiplying; otherwise the product
    // is formed in long double. For example, price "12.5" and quantity "2" give 25.
    const long double amount = asDoubles ? (long double)double(*quantity) * double(*price) : *quantity * *price;
    // At a magnitude of 1e15 or more, no amount is formed and the line gets this error instead.
    if (std::fabs(amount) >= 1e15L)
        return {std::nullopt, QStringLiteral("金额太大，不能计算！")};
    return {amount, {}};
}

} // namespace

BasketGrid::BasketGrid(QWidget *parent)
    : QTableWidget(20, ColumnCount, parent)
{
    setObjectName(QStringLiteral("basketGrid"));
    setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("所属类别"), QStringLiteral("商品编号"),
                               QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("预设单价"),
                               QStringLiteral("数量"), QStringLiteral("金额")});
    const int widths[ColumnCount] = {35, 80, 100, 180, 50, 80, 50, 100};
    for (int c = 0; c < ColumnCount; ++c)
        setColumnWidth(c, widths[c]);
    horizontalHeader()->setFixedHeight(20);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key starts editing, but initLine leaves only price and quantity editable, so typing in
    // other columns opens no editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the basket for the next control; the arrow keys move between its cells.
    setTabKeyNavigation(false);
    auto *numbers = new NumberDelegate(this);
    setItemDelegateForColumn(Price, numbers);
    setItemDelegateForColumn(Quantity, numbers);

    // Set while the lines are built, so the itemChanged handler ignores these items.
    m_filling = true;
    for (int row = 0; row < rowCount(); ++row)
        initLine(row);
    m_filling = false;

    connect(this, &QTableWidget::currentCellChanged, this, [this](int, int, int previousRow, int) {
        // previousRow is -1 the first time a cell becomes current. After that, the row just left
        // is recalculated with errors reported.
        if (previousRow >= 0) {
            recalculateLine(previousRow, true);
            publishTotal();
        }
    });
    // A price or quantity changed by hand is reflected in its amount at once, so a line is
    // never saved with the amount of an earlier quantity.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Amount and number cells are also written by code, often without m_filling, so they are
        // filtered out by column here.
        if (m_filling || (item->column() != Price && item->column() != Quantity))
            return;
        recalculateLine(item->row(), true);
        publishTotal();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) { focusChange(old, now); });
}

void BasketGrid::initLine(int row)
{
    for (int c = 0; c < ColumnCount; ++c) {
        auto *item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        if (c != Price && c != Quantity)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        setItem(row, c, item);
    }
    item(row, Number)->setText(QString::number(row + 1));
}

QString BasketGrid::cellText(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

void BasketGrid::setCellText(int row, int column, const QString &text)
{
    if (QTableWidgetItem *cell = item(row, column))
        cell->setText(text);
}

bool BasketGrid::addProduct(const Product &product)
{
    int free = -1;
    // A line counts as free when category through price are empty. Quantity and amount are not
    // looked at, so a line holding only those is taken and overwritten.
    for (int row = 0; row < rowCount() && free < 0; ++row) {
        bool empty = true;
        for (int c = Category; c <= Price; ++c)
            empty = empty && cellText(row, c).isEmpty();
        if (empty)
            free = row;
    }
    if (free < 0)
        return false;
    m_filling = true;
    setCellText(free, Category, product.category);
    setCellText(free, Code, product.code);
    setCellText(free, Name, product.name);
    setCellText(free, Unit, product.unit);
    setCellText(free, Price, product.price);
    setCellText(free, Quantity, QStringLiteral("1"));
    // An empty or unusable price leaves the amount empty, without a message.
    const LineResult line = lineAmount(product.price, QStringLiteral("1"), false);
    setCellText(free, Amount, line.amount ? ExtendedText(*line.amount) : QString());
    m_filling = false;
    publishTotal();
    return true;
}

void BasketGrid::recalculateLine(int row, bool report)
{
    if (row < 0 || row >= rowCount())
        return;
    const QString price = cellText(row, Price);
    const QString quantity = cellText(row, Quantity);
    if (price.isEmpty() || quantity.isEmpty()) {
        // Nothing to multiply: an amount left from earlier texts would no longer be true.
        if (!cellText(row, Amount).isEmpty())
            setCellText(row, Amount, QString());
        return;
    }
    const LineResult line = lineAmount(price, quantity, true);
    if (line.amount) {
        setCellText(row, Amount, ExtendedText(*line.amount));
        m_reported.clear();
        return;
    }
    setCellText(row, Amount, QString());
    // The key looks like "3|1.2.3|2". The same failing texts on the same line are reported once,
    // however often the line is recalculated. Any successful line clears the key, so the error can
    // show again.
    const QString key = QString::number(row) + QLatin1Char('|') + price + QLatin1Char('|') + quantity;
    if (report && key != m_reported) {
        m_reported = key;
        ShowStandardError(line.error, this);
    }
}

std::optional<QString> BasketGrid::total() const
{
    DecimalSum sum;
    bool any = false;
    for (int row = 0; row < rowCount(); ++row) {
        const QString amount = cellText(row, Amount);
        if (amount.isEmpty())
            continue;
        any = true;
        sum.add(amount);
    }
    // An all-empty basket gives nothing rather than "0", which lets publishTotal tell the two
    // cases apart.
    if (!any)
        return std::nullopt;
    return sum.text();
}

void BasketGrid::publishTotal()
{
    if (const std::optional<QString> sum = total()) {
        m_totalShown = true;
        Q_EMIT totalChanged(*sum);
    } else if (m_totalShown) {
        m_totalShown = false;
        Q_EMIT totalChanged(QStringLiteral("0"));
    }
}

void BasketGrid::addLines(int count)
{
    const int first = rowCount();
    // New lines are appended at the end, and renumbering every line keeps the numbers consecutive.
    setRowCount(first + count);
    m_filling = true;
    for (int row = first; row < rowCount(); ++row)
        initLine(row);
    m_filling = false;
    renumber();
}

void BasketGrid::deleteCurrentLine()
{
    const int row = currentRow();
    if (row < 0)
        return;
    if (!Dialogs::confirm(QStringLiteral("删除"), QStringLiteral("确实删除该行？"), MsgIcon::Question, this))
        return;
    // Removing a row shifts every later line up by one, so the numbers are rewritten and the total
    // is recomputed without the removed amount.
    removeRow(row);
    renumber();
    publishTotal();
}

void BasketGrid::clearLines()
{
    m_filling = true;
    // The number column (0) is kept; category through amount are emptied.
    for (int row = 0; row < rowCount(); ++row)
        for (int c = Category; c < ColumnCount; ++c)
            setCellText(row, c, QString());
    m_filling = false;
    m_reported.clear();
    // Reset without emitting. The window is not sent "0", and a later empty basket emits nothing
    // until some line has an amount again.
    m_totalShown = false;
}

void BasketGrid::renumber()
{
    m_filling = true;
    for (int row = 0; row < rowCount(); ++row)
        setCellText(row, Number, QString::number(row + 1));
    m_filling = false;
}

int BasketGrid::halfFilledLine() const
{
    for (int row = 0; row < rowCount(); ++row)
        if (cellText(row, Category).isEmpty() != cellText(row, Code).isEmpty())
            return row;
    return -1;
}

int BasketGrid::incompleteLine() const
{
    for (int row = 0; row < rowCount(); ++row) {
        int filled = 0;
        for (const int c : {Code, Price, Quantity, Amount})
            filled += cellText(row, c).isEmpty() ? 0 : 1;
        // For example, with code and price filled but quantity and amount empty, filled is 2, so
        // this line is returned.
        if (filled != 0 && filled != 4)
            return row;
    }
    return -1;
}

QList<int> BasketGrid::linesWithAmount() const
{
    QList<int> rows;
    for (int row = 0; row < rowCount(); ++row)
        if (!cellText(row, Amount).isEmpty())
            rows << row;
    return rows;
}

void BasketGrid::selectLine(int row)
{
    // Keeps the column the user was in; with no current column, the category cell is chosen.
    setCurrentCell(row, currentColumn() >= 0 ? currentColumn() : Category);
}

bool BasketGrid::checkComplete()
{
    const int row = incompleteLine();
    if (row < 0)
        return true;
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("请将所购商品表格填写完整！"), MsgIcon::Error,
                     MsgButtons::Ok, this);
    selectLine(row);
    return false;
}

void BasketGrid::focusChange(QWidget *old, QWidget *now)
{
    // Acts only when focus moves from the grid, or from one of its children such as a cell editor,
    // to a widget outside the grid.
    if (!old || !now || !(old == this || isAncestorOf(old)) || now == this || isAncestorOf(now))
        return;
    // Only a move to another control of the same window leaves the basket.
    QWidget *host = hostWindow(this);
    // Focus going to another window, such as the message box checkComplete raises, does not count
    // as leaving the basket, so the check's own message does not trigger it again.
    if (host != now && !host->isAncestorOf(now))
        return;
    checkComplete();
}
