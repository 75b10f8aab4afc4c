/*
 * Card category window: a form of fields and a read-only list, both on one CategoryModel and
 * joined by a QDataWidgetMapper with manual submit, plus a switch for automatic category change
 * stored by MemberStore. The navigation buttons move the window between no entry, a new entry and
 * an edit through setPending. While an entry is pending the list is disabled and the fields
 * editable. Saves and deletes go through CategoryStore, then reload drops the model's cache and
 * reselects, so the list shows stored rows. Editing keeps the row as read in m_loaded for the
 * store's conflict check.
 */
#include "leibiefrm.h"

#include "categorymodel.h"
#include "categorystore.h"
#include "memberstore.h"
#include "common/windowsupport.h"

#include "common/dialogs.h"
#include "data/editcheck.h"
#include "data/sql.h"

#include <QCheckBox>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QStringList noteLines{
    QStringLiteral("   说明："),
    QStringLiteral("1、积分比例是指每消费多少元增加积分1分,积分的计算是四舍五"),
    QStringLiteral("入、保留两位小数。"),
    QStringLiteral("2、消费折扣率是指本类型卡消费的折扣，比如8折就填写“80”，"),
    QStringLiteral("7.5折就填75，如果没有折扣就填100；   "),
    QStringLiteral("3、卡类别自动改变积分底限是指积分达到多少后卡类别自动变成"),
    QStringLiteral("当前的类别（设置了“卡类别根据积分自动改变”的前提下）。"),
};

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

Tleibie::Tleibie(QWidget *parent)
    : ChildWindow(parent, QPoint(90, 0), QSize(824, 430))
    , m_categories(new CategoryModel(this))
    , m_mapper(new QDataWidgetMapper(this))
{
    setObjectName(QStringLiteral("Tleibie"));
    setWindowTitle(QStringLiteral("会员卡类别设置"));
    KeepMinimiseOnly(this);

    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(buildSwitchGroup());
    left->addWidget(buildNavigationGroup());
    left->addWidget(buildFields());
    auto *note = new QLabel(noteLines.join(QLatin1Char('\n')), this);
    note->setObjectName(QStringLiteral("noteLabel"));
    note->setTextFormat(Qt::PlainText);
    note->setStyleSheet(QStringLiteral("color: red;"));
    left->addWidget(note);
    left->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(left);
    layout->addWidget(buildGrid(), 1);

    // The category delegate stores an empty number field as NULL and tick boxes as 1 or 0. Manual
    // submit means typed values reach the model only at the submit in saveButtonClick.
    m_mapper->setModel(m_categories);
    m_mapper->setItemDelegate(new CategoryFieldDelegate(m_categories, m_mapper));
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    m_mapper->addMapping(m_nameEdit, m_categories->nameColumn());
    m_mapper->addMapping(m_ratioEdit, m_categories->ratioColumn());
    m_mapper->addMapping(m_giftCheck, m_categories->giftColumn());
    m_mapper->addMapping(m_cashCheck, m_categories->cashColumn());
    m_mapper->addMapping(m_discountEdit, m_categories->discountColumn());
    m_mapper->addMapping(m_thresholdEdit, m_categories->thresholdColumn());
    buildEnterChain();

    // Loads the switch and the list and shows the first row, the same reset the window uses when
    // shown again.
    FormShow();
}

QWidget *Tleibie::buildSwitchGroup()
{
    auto *group = new QGroupBox(QStringLiteral("卡类别自动改变配置"), this);
    group->setObjectName(QStringLiteral("switchGroup"));
    m_autoChangeRadio = new QRadioButton(QStringLiteral("卡类别根据积分自动改变"), group);
    m_autoChangeRadio->setObjectName(QStringLiteral("autoChangeRadio"));
    m_manualChangeRadio = new QRadioButton(QStringLiteral("卡类别不根据积分自动改变（手动改变卡类别）"), group);
    m_manualChangeRadio->setObjectName(QStringLiteral("manualChangeRadio"));
    m_switchConfirmButton = MakeButton(QStringLiteral("确定"), QStringLiteral("switchConfirmButton"), group);
    connect(m_switchConfirmButton, &QPushButton::clicked, this, [this] { switchConfirmButtonClick(); });

    auto *choices = new QVBoxLayout;
    choices->addWidget(m_autoChangeRadio);
    choices->addWidget(m_manualChangeRadio);
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addLayout(choices, 1);
    layout->addWidget(m_switchConfirmButton);
    return group;
}

QWidget *Tleibie::buildNavigationGroup()
{
    auto *group = new QGroupBox(QStringLiteral("操作导航"), this);
    group->setObjectName(QStringLiteral("navigationGroup"));
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(8, 2, 8, 2);
    // Every navigator button gets the same width of 52 and goes into the group's row.
    const auto button = [&](const QString &caption, const char *name, QStyle::StandardPixmap icon) {
        return MakeNavigatorButton(group, layout, caption, QString::fromLatin1(name), icon, 52);
    };
    m_newButton = button(QStringLiteral("新增"), "newButton", QStyle::SP_FileDialogNewFolder);
    m_deleteButton = button(QStringLiteral("删除"), "deleteButton", QStyle::SP_TrashIcon);
    m_editButton = button(QStringLiteral("修改"), "editButton", QStyle::SP_FileDialogDetailedView);
    m_saveButton = button(QStringLiteral("保存"), "saveButton", QStyle::SP_DialogSaveButton);
    m_cancelButton = button(QStringLiteral("取消"), "cancelButton", QStyle::SP_DialogCancelButton);
    m_exitButton = button(QStringLiteral("退出"), "exitButton", QStyle::SP_DialogCloseButton);
    layout->addStretch();
    connect(m_newButton, &QToolButton::clicked, this, [this] { newButtonClick(); });
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { deleteButtonClick(); });
    connect(m_editButton, &QToolButton::clicked, this, [this] { editButtonClick(); });
    connect(m_saveButton, &QToolButton::clicked, this, [this] { saveButtonClick(); });
    connect(m_cancelButton, &QToolButton::clicked, this, [this] { cancelButtonClick(); });
    connect(m_exitButton, &QToolButton::clicked, this, [this] { close(); });
    return group;
}

QWidget *Tleibie::buildFields()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("fieldsPanel"));
    m_nameEdit = lineEdit(box, "nameEdit");
    m_ratioEdit = lineEdit(box, "ratioEdit");
    m_giftCheck = new QCheckBox(QStringLiteral("允许兑换礼品"), box);
    m_giftCheck->setObjectName(QStringLiteral("giftCheck"));
    m_cashCheck = new QCheckBox(QStringLiteral("允许返现金"), box);
    m_cashCheck->setObjectName(QStringLiteral("cashCheck"));
    m_discountEdit = lineEdit(box, "discountEdit");
    m_thresholdEdit = lineEdit(box, "thresholdEdit");

    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("卡类别"), box), 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("积分比例"), box), 0, 2);
    grid->addWidget(m_ratioEdit, 0, 3);
    grid->addWidget(m_giftCheck, 1, 1);
    grid->addWidget(m_cashCheck, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("消费折扣率"), box), 2, 0);
    auto *discount = new QHBoxLayout;
    discount->addWidget(m_discountEdit);
    discount->addWidget(new QLabel(QStringLiteral("%"), box));
    grid->addLayout(discount, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("卡类别自动改变积分底限"), box), 3, 0, 1, 2);
    grid->addWidget(m_thresholdEdit, 3, 2, 1, 2);
    return box;
}

QWidget *Tleibie::buildGrid()
{
    auto *group = new QGroupBox(QStringLiteral("卡类别列表"), this);
    group->setObjectName(QStringLiteral("listGroup"));
    m_categoryGrid = new QTableView(group);
    m_categoryGrid->setObjectName(QStringLiteral("categoryGrid"));
    m_categoryGrid->setModel(m_categories);
    m_categoryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_categoryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_categoryGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_categoryGrid->verticalHeader()->hide();
    m_categoryGrid->verticalHeader()->setDefaultSectionSize(20);
    QHeaderView *header = m_categoryGrid->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    // The threshold stays hidden in the list, though the form edits it.
    m_categoryGrid->setColumnHidden(m_categories->thresholdColumn(), true);
    for (int column : m_categories->internalColumns())
        m_categoryGrid->setColumnHidden(column, true);
    // Each pair is a logical column and its width. The loop below moves them into visual places 0
    // to 4 in this order, whatever order the table's columns have.
    const QList<QPair<int, int>> columns{{m_categories->nameColumn(), 85},
                                         {m_categories->ratioColumn(), 85},
                                         {m_categories->giftColumn(), 80},
                                         {m_categories->cashColumn(), 80},
                                         {m_categories->discountColumn(), 40}};
    for (int visual = 0; visual < columns.size(); ++visual) {
        const auto [logical, width] = columns.at(visual);
        // visualIndex is looked up on each pass because earlier moves shift the visual positions.
        header->moveSection(header->visualIndex(logical), visual);
        m_categoryGrid->setColumnWidth(logical, width);
    }
    connect(m_categoryGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // When the current row changes during a pending entry, for example when revertAll
                // drops a new row, the mapper is left alone and the pending code places it itself.
                if (current.isValid() && !isPending())
                    m_mapper->setCurrentIndex(current.row());
            });
    (new QVBoxLayout(group))->addWidget(m_categoryGrid);
    return group;
}

void Tleibie::buildEnterChain()
{
    auto *chain = new EnterChain(this);
    chain->add(m_nameEdit);
    chain->add(m_ratioEdit);
    chain->add(m_giftCheck);
    chain->add(m_cashCheck);
    // The threshold is only reached while it can be typed into.
    chain->add(m_discountEdit, [this] {
        if (m_thresholdEdit->isEnabled())
            m_thresholdEdit->setFocus(Qt::TabFocusReason);
    });
    chain->add(m_thresholdEdit);
}

void Tleibie::FormShow()
{
    // A failure reading the switch leaves both radios and the threshold as they were, and the list
    // still loads.
    try {
        const bool on = MemberStore::autoChangeOn();
        (on ? m_autoChangeRadio : m_manualChangeRadio)->setChecked(true);
        m_thresholdEdit->setEnabled(on);
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
    }
    if (!m_categories->select())
        ShowStandardError(m_categories->failureText(), this);
    // Pending goes to None before a row is shown, so the fields are read-only. showRow(0) shows
    // the first row or clears the fields on an empty table.
    setPending(Pending::None);
    showRow(0);
}

void Tleibie::setPending(Pending pending)
{
    m_pending = pending;
    const bool editing = pending != Pending::None;
    m_saveButton->setEnabled(editing);
    for (QLineEdit *edit : {m_nameEdit, m_ratioEdit, m_discountEdit, m_thresholdEdit})
        edit->setReadOnly(!editing);
    m_giftCheck->setEnabled(editing);
    m_cashCheck->setEnabled(editing);
    // The list shows the pending row until it is saved or cancelled.
    m_categoryGrid->setEnabled(!editing);
}

int Tleibie::currentRow() const
{
    return m_mapper->currentIndex();
}

void Tleibie::showRow(int row)
{
    const int count = m_categories->rowCount();
    // With no rows the mapper is given index -1 and the fields are cleared here, so nothing of an
    // earlier row stays on screen.
    if (count == 0) {
        m_mapper->setCurrentIndex(-1);
        for (QLineEdit *edit : {m_nameEdit, m_ratioEdit, m_discountEdit, m_thresholdEdit})
            edit->clear();
        m_giftCheck->setChecked(false);
        m_cashCheck->setChecked(false);
        return;
    }
    // Out-of-range rows are clamped, e.g. showRow(5) with 3 rows shows row 2 and showRow(-1) shows
    // row 0.
    row = qBound(0, row, count - 1);
    m_mapper->setCurrentIndex(row);
    m_categoryGrid->selectRow(row);
}

void Tleibie::switchConfirmButtonClick()
{
    const bool on = m_autoChangeRadio->isChecked();
    try {
        MemberStore::setAutoChange(on);
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
        return;
    }
    // The threshold field follows the switch only once the store has accepted it.
    m_thresholdEdit->setEnabled(on);
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("修改成功！"), MsgIcon::Information,
                     MsgButtons::Ok, this);
}

void Tleibie::newButtonClick()
{
    // Like a data set, a new entry first stores the one pending.
    if (isPending() && !saveButtonClick())
        return;
    // The new row is appended to the model's cache only; the table gets it at save.
    const int row = m_categories->rowCount();
    if (!m_categories->insertRow(row)) {
        ShowStandardError(m_categories->failureText(), this);
        return;
    }
    m_mapper->setCurrentIndex(row);
    m_categoryGrid->selectRow(row);
    // The pending state is set after selectRow, so the row-change handler still moves the mapper
    // to the new row.
    setPending(Pending::New);
    m_nameEdit->setFocus(Qt::OtherFocusReason);
}

void Tleibie::editButtonClick()
{
    if (isPending())
        return;
    if (m_categories->rowCount() == 0) {
        newButtonClick(); // nothing to edit: the edit starts a new row, as on a data set
        return;
    }
    // What the save expects to find stored; another counter may change it meanwhile.
    m_loaded = m_categories->categoryRecord(currentRow());
    setPending(Pending::Edit);
    m_nameEdit->setFocus(Qt::OtherFocusReason);
}

bool Tleibie::saveButtonClick()
{
    // Nothing pending counts as success, so newButtonClick goes on.
    if (!isPending())
        return true;
    const int row = currentRow();
    // Copies the mapped fields into the model's cache, which isUntouched and categoryRecord below
    // read; the table itself is not written.
    m_mapper->submit();
    if (m_pending == Pending::New && isUntouched(row)) {
        // "新增" twice, or "保存" on an entry nobody typed into: there is nothing to store,
        // and a nameless category would stop every automatic category change.
        m_categories->revertAll();
        setPending(Pending::None);
        // The new row was the last one, so the row before it is shown. In an empty list that is
        // -1, which showRow treats as no rows.
        showRow(row - 1);
        return true;
    }
    const QSqlRecord values = m_categories->categoryRecord(row);
    const QString name = values.value(QStringLiteral("卡类别")).toString();
    if (name.trimmed().isEmpty()) {
        // The row stays pending: type a name, or cancel.
        ShowStandardError(QStringLiteral("“卡类别”不能为空，不能保存！"), this);
        m_nameEdit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    try {
        // An edit passes the row as read, so the store updates it only if it is unchanged; a new
        // entry passes nothing, so the store inserts.
        CategoryStore::save(m_pending == Pending::Edit ? std::optional<QSqlRecord>(m_loaded) : std::nullopt,
                            values);
    } catch (const EditConflict &e) {
        // Another counter changed or deleted the row meanwhile: its change stands, and the
        // list shows it.
        Dialogs::message(QStringLiteral("提示"), e.text(QStringLiteral("会员类别")), MsgIcon::Error,
                         MsgButtons::Ok, this);
        // Goes back to the category by its loaded name if it is still stored, otherwise to the
        // same list position.
        reload(m_loaded.value(QStringLiteral("卡类别")).toString(), row);
        return false;
    } catch (const DbError &e) {
        // The refused row stays pending: correct it and save again, or cancel.
        ShowStandardError(e.text(), this);
        return false;
    }
    // Shows the stored category by its new name, e.g. a row renamed from 银卡 to 金卡 is found again
    // as 金卡 after the reselect.
    reload(name, row);
    return true;
}

void Tleibie::reload(const QString &name, int fallbackRow)
{
    // Dropping the cache first makes select return only what is stored, without the pending
    // values.
    m_categories->revertAll();
    if (!m_categories->select())
        ShowStandardError(m_categories->failureText(), this);
    setPending(Pending::None);
    int shown = fallbackRow;
    // Matches the edit value of the name column; an empty name skips the search, and showRow
    // clamps the fallback position.
    for (int r = 0; !name.isEmpty() && r < m_categories->rowCount(); ++r) {
        if (m_categories->data(m_categories->index(r, m_categories->nameColumn()), Qt::EditRole).toString() == name) {
            shown = r;
            break;
        }
    }
    showRow(shown);
}

bool Tleibie::isUntouched(int row) const
{
    for (int column = 0; column < m_categories->columnCount(); ++column) {
        const QVariant value = m_categories->data(m_categories->index(row, column), Qt::EditRole);
        // A tick column counts as touched only when it is true, any other column when its text is
        // not empty. A new entry with only unticked boxes is therefore untouched.
        if (m_categories->isBooleanColumn(column) ? Sql::isTrue(value) : !Sql::text(value).isEmpty())
            return false;
    }
    return true;
}

void Tleibie::cancelButtonClick()
{
    if (!isPending())
        return;
    const int row = currentRow();
    const bool wasNew = m_pending == Pending::New;
    m_categories->revertAll();
    setPending(Pending::None);
    // A cancelled new row was the last one, so the row before it is shown; a cancelled edit stays
    // on its row, now showing the stored values again.
    showRow(wasNew ? row - 1 : row);
}

void Tleibie::deleteButtonClick()
{
    // The confirmation comes first, even when only an unsaved new entry is discarded.
    if (!Dialogs::confirm(QStringLiteral("删除提示"),
                          QStringLiteral("确实删除当前会员类别？该操作不可恢复！"),
                          MsgIcon::Question, this))
        return;
    const QString done = QStringLiteral("删除当前会员类别成功！");
    const int row = currentRow();
    if (m_pending == Pending::New) {
        // Only the entry goes; no stored row is touched.
        m_categories->revertAll();
        setPending(Pending::None);
        showRow(row - 1);
        Dialogs::message(QStringLiteral("提示"), done, MsgIcon::Information, MsgButtons::Ok, this);
        return;
    }
    // An edit in progress is dropped first, so categoryRecord below gives the row as read, not as
    // typed.
    if (isPending()) {
        m_categories->revertAll();
        setPending(Pending::None);
    }
    // currentRow is -1 when the mapper shows no row, e.g. in an empty list.
    if (row < 0 || row >= m_categories->rowCount()) {
        ShowStandardError(QStringLiteral("列表中没有会员类别，不能删除！"), this);
        return;
    }
    // The row as the list shows it: deleted only while it is stored so.
    const QSqlRecord loaded = m_categories->categoryRecord(row);
    try {
        CategoryStore::remove(loaded);
    } catch (const EditConflict &e) {
        // The true argument gives the conflict text its wording for a delete.
        Dialogs::message(QStringLiteral("提示"), e.text(QStringLiteral("会员类别"), true), MsgIcon::Error,
                         MsgButtons::Ok, this);
        reload(loaded.value(QStringLiteral("卡类别")).toString(), row);
        return;
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
        // A refused delete leaves the cache as it was and selects the same row again.
        showRow(row);
        return;
    }
    // With no name to look for, the list stays at the same position, clamped. Deleting row 3 of 4
    // shows the new last row, row 2.
    reload(QString(), row);
    Dialogs::message(QStringLiteral("提示"), done, MsgIcon::Information, MsgButtons::Ok, this);
}
