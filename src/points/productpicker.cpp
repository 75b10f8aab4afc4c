/*
 * Searches the catalogue by code or name and hands the chosen product to the window.
 * searchButtonClick fills a paged model from PointStore::searchProducts and shows the pick list.
 * eventFilter catches Enter on the grid and double clicks on its viewport and sends both through
 * pickGridDoubleClick, which emits productChosen, returns focus to the search field and hides the
 * list.
 */
#include "productpicker.h"

#include "pointstore.h"

#include "common/windowsupport.h"
#include "data/sql.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

ProductPicker::ProductPicker(bool keepListWhenEmpty, QWidget *parent)
    : QWidget(parent)
    , m_keepListWhenEmpty(keepListWhenEmpty)
{
    setObjectName(QStringLiteral("productPicker"));
    auto *prompt = new QLabel(QStringLiteral("请输入商品编码或名称进行模糊查找"), this);
    prompt->setObjectName(QStringLiteral("productPrompt"));
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("productSearchEdit"));
    m_searchButton = MakeButton(QStringLiteral("查找"), QStringLiteral("productSearchButton"), this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(prompt);
    layout->addWidget(m_searchEdit, 1);
    layout->addWidget(m_searchButton);

    // Without a parent the list has to live in the picker itself.
    QWidget *host = parent ? parent : this;
    m_model = new PagedModel(this);
    const PickListParts pick = MakePickList(QStringLiteral("请双击选中的商品"), QStringLiteral("product"),
                                            host, m_model, this, QSize(520, 220));
    m_pickGroup = pick.group;
    m_pickGrid = pick.grid;
    m_hideButton = pick.hideButton;

    connect(m_searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });
    connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] { searchButtonClick(); });
    // Focus is moved first, so hiding the list does not hand it to another control.
    connect(m_hideButton, &QPushButton::clicked, this, [this] {
        m_searchEdit->setFocus();
        m_pickGroup->hide();
    });
}

void ProductPicker::searchButtonClick()
{
    m_pickGroup->show();
    // Keeps the popped-up list above the window's other controls.
    m_pickGroup->raise();
    const QStringList headings{QStringLiteral("所属类别"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                               QStringLiteral("单位"), QStringLiteral("预设单价")};
    m_model->setQuery(PointStore::searchProducts(m_searchEdit->text()), headings);
    // With the first row current, an Enter right after the search takes the first result.
    if (m_model->rowCount() > 0)
        m_pickGrid->setCurrentIndex(m_model->index(0, 0));
    m_pickGrid->setFocus();
}

int ProductPicker::resultCount() const
{
    // Loads every page of the result before counting, so a large result costs a full fetch.
    return m_model->fetchAll();
}

BasketGrid::Product ProductPicker::product(int row) const
{
    const auto text = [this, row](int column) { return Sql::text(m_model->index(row, column).data()); };
    // Columns 0 to 4 in the order searchProducts selects them: category, code, name, unit, price.
    return {text(0), text(1), text(2), text(3), text(4)};
}

void ProductPicker::pickGridDoubleClick()
{
    const QModelIndex current = m_pickGrid->currentIndex();
    // The focus goes back first, so hiding the list does not hand it to another control.
    if (m_model->rowCount() == 0 || !current.isValid()) {
        m_searchEdit->setFocus();
        if (!m_keepListWhenEmpty)
            m_pickGroup->hide();
        return;
    }
    Q_EMIT productChosen(product(current.row()));
    m_searchEdit->setFocus();
    // The next code scanned replaces this one.
    m_searchEdit->selectAll();
    m_pickGroup->hide();
}

bool ProductPicker::eventFilter(QObject *watched, QEvent *event)
{
    // Enter takes the product as a double click does: a scanner's code, Enter, Enter.
    if (watched == m_pickGrid && IsEnterPress(event)) {
        pickGridDoubleClick();
        // Returning true keeps the grid from also handling the Enter.
        return true;
    }
    if (watched == m_pickGrid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Mouse events arrive on the viewport, not the grid. The row under the pointer becomes
        // current, so that row is taken; a click outside any row keeps the previous current row.
        const QModelIndex at = m_pickGrid->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (at.isValid())
            m_pickGrid->setCurrentIndex(at);
        pickGridDoubleClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
