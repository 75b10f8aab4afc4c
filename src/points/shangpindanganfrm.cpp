/*
 * Runs the product catalogue window: a RecordGrid over the shared query m_products, an edit panel
 * that mirrors the grid's current row, a navigator, a quick search and an export. m_state holds
 * Browse, Insert or Edit, and setState derives every button's enablement from it and from whether
 * the grid has a current row. Typing into the panel while browsing switches to Edit, or to Insert
 * when no row is current. Saves and deletes go to ProductStore together with m_loaded, the values
 * the panel was filled from. After each one the query is refreshed and selectRecord puts the grid
 * back on the same record or on the nearest row.
 */
#include "shangpindanganfrm.h"

#include "common/dialogs.h"
#include "common/windowsupport.h"
#include "data/editcheck.h"
#include "data/memberlookupstore.h"
#include "data/sql.h"
#include "records/exportgrid.h"
#include "records/recordgrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Editable, so that a category not yet used by any product can be typed in. NoInsert keeps typed
// text out of the list, which showPopup rebuilds anyway.
RefreshingComboBox::RefreshingComboBox(std::function<QStringList()> entries, QWidget *parent)
    : QComboBox(parent)
    , m_entries(std::move(entries))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

// The list is read again from m_entries each time it opens, so categories saved since the last
// opening appear.
void RefreshingComboBox::showPopup()
{
    // Replacing the entries must not replace what is typed.
    const QString typed = currentText();
    // Silences every signal the combo box would emit during clear, addItems and the restore below,
    // so listeners see no index or text changes caused by the rebuild.
    const QSignalBlocker quiet(this);
    clear();
    addItems(m_entries());
    // findText gives -1 when the typed text is not an entry, which leaves no item selected.
    // setEditText then puts back the text that clear() emptied. For example, typing "abc" with no
    // such category leaves index -1 and the edit text "abc".
    setCurrentIndex(findText(typed, Qt::MatchExactly));
    setEditText(typed);
    QComboBox::showPopup();
}

Tshangpindangan::Tshangpindangan(QWidget *parent)
    : ChildWindow(parent, QPoint(100, 0), QSize(829, 601))
{
    setObjectName(QStringLiteral("Tshangpindangan"));
    setWindowTitle(QStringLiteral("商品档案预录入"));
    KeepMinimiseOnly(this);

    auto *listGroup = new QGroupBox(QStringLiteral("商品档案列表"), this);
    listGroup->setObjectName(QStringLiteral("listGroup"));
    m_productGrid = new RecordGrid(listGroup);
    m_productGrid->setObjectName(QStringLiteral("productGrid"));
    // These captions are the same field names that showCurrent reads through value().
    m_productGrid->setColumns({{QStringLiteral("所属类别"), {}, 80},
                               {QStringLiteral("商品编号"), {}, 100},
                               {QStringLiteral("商品名称"), {}, 150},
                               {QStringLiteral("单位"), {}, 65},
                               {QStringLiteral("预设单价"), {}, 65}});
    m_productGrid->setHint(QStringLiteral("单击列头可实现排序"));
    (new QVBoxLayout(listGroup))->addWidget(m_productGrid);

    m_exportButton = MakeButton(QStringLiteral("导出到EXCEL"), QStringLiteral("exportButton"), this);
    m_closeButton = MakeButton(QStringLiteral("退出"), QStringLiteral("closeButton"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_exportButton);
    buttons->addWidget(m_closeButton);

    auto *left = new QVBoxLayout;
    left->addWidget(buildNavigator());
    left->addWidget(buildPanel());
    left->addWidget(buildSearch());
    left->addLayout(buttons);
    left->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(left);
    layout->addWidget(listGroup, 1);

    auto *chain = new EnterChain(this);
    for (QWidget *w : std::initializer_list<QWidget *>{m_categoryBox, m_codeEdit, m_nameEdit, m_unitEdit, m_priceEdit})
        chain->add(w);

    // A move in the grid refills the panel. showCurrent ignores the move outside Browse, where the
    // grid is disabled anyway.
    connect(m_productGrid, &RecordGrid::currentRowChanged, this, [this] { showCurrent(); });
    // As a freshly opened query, the grid stands on its first record.
    connect(m_productGrid, &RecordGrid::refreshed, this, [this] {
        // After a refresh with no current row, the grid is put on row 0. showCurrent then fills
        // the panel from that row, or empties it when the result has no rows.
        if (m_productGrid->currentRow() < 0)
            m_productGrid->setCurrentRow(0);
        showCurrent();
    });
    connect(m_searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });
    connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] { searchButtonClick(); });
    connect(m_cancelSearchButton, &QPushButton::clicked, this, [this] { cancelSearchButtonClick(); });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportButtonClick(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { close(); });

    // The query is attached before FormShow, so the statement set there is the one this grid
    // shows.
    m_productGrid->setQuery(&m_products);
    FormShow();
}

QGroupBox *Tshangpindangan::buildNavigator()
{
    auto *group = new QGroupBox(QStringLiteral("操作导航"), this);
    group->setObjectName(QStringLiteral("navigatorGroup"));
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(6, 2, 6, 2);
    const auto button = [&](const QString &caption, const char *name, QStyle::StandardPixmap icon) {
        return MakeNavigatorButton(group, layout, caption, QString::fromLatin1(name), icon, 48);
    };
    m_newButton = button(QStringLiteral("新增"), "newButton", QStyle::SP_FileDialogNewFolder);
    m_deleteButton = button(QStringLiteral("删除"), "deleteButton", QStyle::SP_TrashIcon);
    m_editButton = button(QStringLiteral("修改"), "editButton", QStyle::SP_FileDialogDetailedView);
    m_saveButton = button(QStringLiteral("保存"), "saveButton", QStyle::SP_DialogSaveButton);
    m_cancelButton = button(QStringLiteral("取消"), "cancelButton", QStyle::SP_DialogCancelButton);
    connect(m_newButton, &QToolButton::clicked, this, [this] { newButtonClick(); });
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { deleteButtonClick(); });
    connect(m_editButton, &QToolButton::clicked, this, [this] { editButtonClick(); });
    connect(m_saveButton, &QToolButton::clicked, this, [this] { saveButtonClick(); });
    connect(m_cancelButton, &QToolButton::clicked, this, [this] { cancelButtonClick(); });
    return group;
}

QWidget *Tshangpindangan::buildPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("editPanel"));
    // A callable rather than a list, so that every popup asks ProductStore for the categories
    // again.
    m_categoryBox = new RefreshingComboBox([] { return ProductStore::categories(); }, panel);
    m_categoryBox->setObjectName(QStringLiteral("categoryBox"));
    const auto edit = [panel](const char *name) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_codeEdit = edit("codeEdit");
    m_nameEdit = edit("nameEdit");
    m_unitEdit = edit("unitEdit");
    m_priceEdit = edit("priceEdit");
    auto *form = new QFormLayout(panel);
    form->setContentsMargins(4, 4, 4, 4);
    form->addRow(QStringLiteral("所属类别"), m_categoryBox);
    form->addRow(QStringLiteral("商品编号"), m_codeEdit);
    form->addRow(QStringLiteral("商品名称"), m_nameEdit);
    form->addRow(QStringLiteral("单位"), m_unitEdit);
    form->addRow(QStringLiteral("预设单价"), m_priceEdit);
    // textEdited reports only the user's typing, not setText or clear, so filling the panel in
    // code does not start an edit.
    for (QLineEdit *e : {m_codeEdit, m_nameEdit, m_unitEdit, m_priceEdit})
        connect(e, &QLineEdit::textEdited, this, [this] { panelEdited(); });
    connect(m_categoryBox->lineEdit(), &QLineEdit::textEdited, this, [this] { panelEdited(); });
    // Choosing an entry from the drop-down emits activated but no textEdited, so it has to start
    // an edit separately.
    connect(m_categoryBox, &QComboBox::activated, this, [this] { panelEdited(); });
    return panel;
}

QGroupBox *Tshangpindangan::buildSearch()
{
    auto *group = new QGroupBox(QStringLiteral("快速模糊查找"), this);
    group->setObjectName(QStringLiteral("searchGroup"));
    m_columnBox = new QComboBox(group);
    m_columnBox->setObjectName(QStringLiteral("columnBox"));
    // The drop-down holds exactly the columns ProductStore offers, so its current text is always a
    // column that searchStatement accepts.
    m_columnBox->addItems(ProductStore::searchColumns());
    m_searchEdit = new QLineEdit(group);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchButton = MakeButton(QStringLiteral("查找"), QStringLiteral("searchButton"), group);
    m_cancelSearchButton = MakeButton(QStringLiteral("取消查找"), QStringLiteral("cancelSearchButton"), group);
    auto *row = new QHBoxLayout;
    row->addWidget(m_columnBox);
    row->addWidget(new QLabel(QStringLiteral("包含"), group));
    row->addWidget(m_searchEdit, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_searchButton);
    buttons->addWidget(m_cancelSearchButton);
    auto *layout = new QVBoxLayout(group);
    layout->addLayout(row);
    layout->addLayout(buttons);
    return group;
}

// Resets the search controls and reopens the catalogue in category order, leaving the window in
// Browse.
void Tshangpindangan::FormShow()
{
    m_columnBox->setCurrentIndex(0);
    m_searchEdit->clear();
    m_products.setStatement(ProductStore::byCategoryStatement());
    setState(State::Browse);
}

// Browse with a row enables new, edit and delete. Browse on an empty grid enables only new. Insert
// and Edit enable delete, save and cancel. Search, export and the grid are locked while editing,
// because a new statement or another row would replace the record being edited.
void Tshangpindangan::setState(State state)
{
    m_state = state;
    const bool browsing = state == State::Browse;
    // This reads the row current at the moment of the call, so showCurrent calls setState again
    // after each row change.
    const bool any = m_productGrid->currentRow() >= 0;
    m_newButton->setEnabled(browsing);
    m_editButton->setEnabled(browsing && any);
    m_deleteButton->setEnabled(!browsing || any);
    m_saveButton->setEnabled(!browsing);
    m_cancelButton->setEnabled(!browsing);
    // A record being edited stays the grid's current one until it is saved or cancelled.
    m_productGrid->setEnabled(browsing);
    for (QWidget *w : std::initializer_list<QWidget *>{m_searchButton, m_cancelSearchButton, m_exportButton})
        w->setEnabled(browsing);
}

// Gives -1 when no row is current. Otherwise it reads the record's 编号 field, which is not one of
// the five grid columns.
qint64 Tshangpindangan::currentNumber() const
{
    const int row = m_productGrid->currentRow();
    return row < 0 ? -1 : m_productGrid->value(row, QStringLiteral("编号")).toLongLong();
}

void Tshangpindangan::showCurrent()
{
    // While a record is being added or edited, row changes and refreshes must not overwrite what
    // has been typed.
    if (m_state != State::Browse)
        return;
    const int row = m_productGrid->currentRow();
    const auto text = [&](const char *field) {
        return row < 0 ? QString() : Sql::text(m_productGrid->value(row, QString::fromUtf8(field)));
    };
    // m_showing keeps panelEdited from treating this filling as typing.
    m_showing = true;
    // What an edit or a delete of this record expects to find stored.
    m_loaded = {text("所属类别"), text("商品编号"), text("商品名称"), text("单位"), text("预设单价")};
    m_categoryBox->setEditText(m_loaded.category);
    m_codeEdit->setText(m_loaded.code);
    m_nameEdit->setText(m_loaded.name);
    m_unitEdit->setText(m_loaded.unit);
    m_priceEdit->setText(m_loaded.price);
    m_showing = false;
    // Updates edit and delete for whether a row now exists.
    setState(State::Browse);
}

void Tshangpindangan::panelEdited()
{
    if (m_showing || m_state != State::Browse)
        return;
    // Only the first keystroke changes the state; later ones find the state is no longer Browse
    // and do nothing.
    setState(m_productGrid->currentRow() >= 0 ? State::Edit : State::Insert);
}

ProductStore::Product Tshangpindangan::panelProduct() const
{
    // On the editable combo box, currentText is whatever is typed, whether or not it is a listed
    // category.
    return {m_categoryBox->currentText(), m_codeEdit->text(), m_nameEdit->text(), m_unitEdit->text(),
            m_priceEdit->text()};
}

void Tshangpindangan::newButtonClick()
{
    m_showing = true;
    m_categoryBox->setEditText(QString());
    for (QLineEdit *e : {m_codeEdit, m_nameEdit, m_unitEdit, m_priceEdit})
        e->clear();
    m_showing = false;
    // The grid keeps its current row while locked, so a failed or abandoned insert falls back to
    // that row.
    setState(State::Insert);
    m_categoryBox->setFocus();
}

void Tshangpindangan::editButtonClick()
{
    if (m_state == State::Browse && m_productGrid->currentRow() >= 0) {
        setState(State::Edit);
        m_categoryBox->setFocus();
    }
}

bool Tshangpindangan::saveButtonClick()
{
    // Nothing is pending, so nothing fails.
    if (m_state == State::Browse)
        return true;
    // The basket takes a product only with its category and its code: without either it
    // could never be sold.
    const ProductStore::Product product = panelProduct();
    if (product.category.isEmpty() || product.code.isEmpty()) {
        const bool category = product.category.isEmpty();
        Dialogs::message(QStringLiteral("提示"),
                         category ? QStringLiteral("所属类别不能为空！") : QStringLiteral("商品编号不能为空！"),
                         MsgIcon::Error, MsgButtons::Ok, this);
        if (category)
            m_categoryBox->setFocus();
        else
            m_codeEdit->setFocus();
        return false;
    }
    // The row is taken before the store call, so it serves as the fallback once the refreshed grid
    // no longer holds the record.
    const int row = m_productGrid->currentRow();
    // In Edit this is the record being changed; in Insert it is replaced by the new record's 编号.
    qint64 number = currentNumber();
    try {
        if (m_state == State::Insert)
            number = ProductStore::insert(product);
        else
            ProductStore::update(number, m_loaded, product);
    } catch (const EditConflict &e) {
        showConflict(e, false, number, row);
        return false;
    } catch (const DbError &e) {
        // The state and the typed panel stay unchanged, so the clerk can correct the entry and
        // save again.
        ShowStandardError(e.text(), this);
        return false;
    }
    // Browse is set before the refresh so that the refreshed handler's showCurrent is not skipped;
    // selectRecord then moves to the saved record.
    m_state = State::Browse;
    m_products.refresh();
    selectRecord(number, row);
    return true;
}

void Tshangpindangan::cancelButtonClick()
{
    m_state = State::Browse;
    showCurrent();
}

void Tshangpindangan::deleteButtonClick()
{
    // Deleting a record that is being added only abandons it.
    if (m_state == State::Insert) {
        cancelButtonClick();
        return;
    }
    // In Edit the delete goes on with m_loaded, and whatever was typed into the panel is
    // discarded.
    const int row = m_productGrid->currentRow();
    if (row < 0)
        return;
    if (!Dialogs::confirm(QStringLiteral("确认"), QStringLiteral("Delete record?"), MsgIcon::Question, this))
        return;
    const qint64 number = currentNumber();
    try {
        ProductStore::remove(number, m_loaded);
    } catch (const EditConflict &e) {
        showConflict(e, true, number, row);
        return;
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
        return;
    }
    m_state = State::Browse;
    m_products.refresh();
    // Number -1 skips the search, so the grid lands on the same row index, which now holds the
    // next record. For example, deleting row 4 of rows 0 to 4 leaves a total of 4, so min(4, 3)
    // gives row 3.
    selectRecord(-1, row);
}

void Tshangpindangan::showConflict(const EditConflict &conflict, bool deleting, qint64 number, int row)
{
    // Another counter's change stands; the grid shows the products as they are now.
    Dialogs::message(QStringLiteral("提示"), conflict.text(QStringLiteral("商品"), deleting), MsgIcon::Error,
                     MsgButtons::Ok, this);
    m_state = State::Browse;
    // A conflict on a delete may find the record still stored with other values; selectRecord
    // finds it again by its number.
    m_products.refresh();
    selectRecord(number, row);
}

// Scans every row for a matching 编号; number -1 skips the scan. If nothing matches, fallbackRow is
// clamped to the last row. On an empty grid total - 1 is -1, so no row is set and showCurrent
// empties the panel.
void Tshangpindangan::selectRecord(qint64 number, int fallbackRow)
{
    const qint64 total = m_productGrid->totalRowCount();
    int found = -1;
    for (int row = 0; number >= 0 && row < total && found < 0; ++row)
        if (m_productGrid->value(row, QStringLiteral("编号")).toLongLong() == number)
            found = row;
    if (found < 0)
        found = int(qMin<qint64>(fallbackRow, total - 1));
    if (found >= 0)
        m_productGrid->setCurrentRow(found);
    showCurrent();
}

void Tshangpindangan::searchButtonClick()
{
    // The only value bound to the statement is the contains pattern built from the typed text.
    m_products.setStatement(ProductStore::searchStatement(m_columnBox->currentText()),
                            {MemberLookupStore::containsPattern(m_searchEdit->text())});
}

void Tshangpindangan::cancelSearchButtonClick()
{
    // Restores the full list in record-number order, not the category order that FormShow opens
    // with. The search text stays in its field.
    m_products.setStatement(ProductStore::byNumberStatement());
}

void Tshangpindangan::exportButtonClick()
{
    // Only a successful export is reported here.
    if (ExportGrid(m_productGrid))
        Dialogs::message(QStringLiteral("提示"), QStringLiteral("导出数据成功！"), MsgIcon::Information, MsgButtons::Ok,
                         this);
}
