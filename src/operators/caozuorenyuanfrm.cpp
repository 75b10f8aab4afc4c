/*
 * Lists operators in a two-column table and shows the permissions of the current row in a
 * PermissionBoxes panel that cannot be toggled. The table is reloaded from OperatorStore on every
 * show, each time its MDI frame becomes active, and after an edit or a delete. Editing goes
 * through the shared Txiugaicaozuoyuan dialog, and adding goes through the shell's new-operator
 * window. Deleting passes the code and name to OperatorStore::remove, plus the shown flags when
 * they were read for that code, so that a changed or removed operator raises EditConflict.
 */
#include "caozuorenyuanfrm.h"

#include "common/windowsupport.h"
#include "operatoreditor.h"
#include "operatorstore.h"
#include "permissionboxes.h"
#include "xiugaicaozuoyuanfrm.h"

#include "common/dialogs.h"
#include "common/shell.h"
#include "data/editcheck.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

Tcaozuorenyuan::Tcaozuorenyuan(QWidget *parent)
    : ChildWindow(parent, QPoint(270, 0), QSize(600, 470))
{
    setObjectName(QStringLiteral("Tcaozuorenyuan"));
    setWindowTitle(QStringLiteral("操作人员设置"));

    auto *listGroup = new QGroupBox(QStringLiteral("操作人员列表"), this);
    listGroup->setObjectName(QStringLiteral("listGroup"));
    // Starts with no rows and two columns, code and name; LoadOperatorList fills the rows.
    m_operatorGrid = new QTableWidget(0, 2, listGroup);
    m_operatorGrid->setObjectName(QStringLiteral("operatorGrid"));
    m_operatorGrid->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("姓名")});
    m_operatorGrid->verticalHeader()->hide();
    m_operatorGrid->verticalHeader()->setDefaultSectionSize(22);
    m_operatorGrid->horizontalHeader()->setFixedHeight(20);
    m_operatorGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_operatorGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_operatorGrid->setColumnWidth(0, 88);
    m_operatorGrid->setColumnWidth(1, 88);
    m_operatorGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_operatorGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_operatorGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Exactly both 88-pixel columns plus the frame on each side and a vertical scroll bar, so
    // neither column is cut; the hint label takes the same width.
    m_operatorGrid->setFixedWidth(88 * 2 + 2 * m_operatorGrid->frameWidth()
                                  + m_operatorGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    auto *hint = new QLabel(QStringLiteral("双击编号即在右边显示该操作人员的权限！"), listGroup);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setWordWrap(true);
    hint->setFixedWidth(m_operatorGrid->width());
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(m_operatorGrid, 1);
    listLayout->addWidget(hint);

    m_permissions = new PermissionBoxes(PermissionBoxes::Toggle::None, this);

    m_addButton = MakeButton(QStringLiteral("新增"), QStringLiteral("addButton"), this);
    m_modifyButton = MakeButton(QStringLiteral("修改"), QStringLiteral("modifyButton"), this);
    m_deleteButton = MakeButton(QStringLiteral("删除"), QStringLiteral("deleteButton"), this);
    m_closeButton = MakeButton(QStringLiteral("退出"), QStringLiteral("closeButton"), this);

    auto *top = new QHBoxLayout;
    top->addWidget(listGroup);
    top->addWidget(m_permissions, 1);
    auto *buttons = CentredButtonRow({m_addButton, m_modifyButton, m_deleteButton, m_closeButton});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(m_operatorGrid, &QTableWidget::cellDoubleClicked, this, [this] { ShowOperatorFlags(); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { addButtonClick(); });
    connect(m_modifyButton, &QPushButton::clicked, this, [this] { modifyButtonClick(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteButtonClick(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { close(); });
}

void Tcaozuorenyuan::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    LoadOperatorList();
    // Coming back to the window (from the new-operator window, say) shows the table as it is now.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()); frame && !m_watchingFrame) {
        m_watchingFrame = true;
        connect(frame, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Only a change from inactive to active reloads; other state changes, such as
                    // minimising, do not.
                    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                        LoadOperatorList();
                });
    }
}

// Each reload puts the current cell back on the first row, so the panel then shows the first
// operator's permissions, or none when the list is empty.
void Tcaozuorenyuan::LoadOperatorList()
{
    const QList<OperatorStore::Entry> entries = OperatorStore::entries();
    m_operatorGrid->clearContents();
    m_operatorGrid->setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const QStringList cells{entries.at(row).code, entries.at(row).name};
        for (int column = 0; column < 2; ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            item->setTextAlignment(Qt::AlignCenter);
            m_operatorGrid->setItem(row, column, item);
        }
    }
    if (!entries.isEmpty())
        m_operatorGrid->setCurrentCell(0, 0);
    ShowOperatorFlags();
}

// m_flagsShownFor and m_flagsShown record whose flags the panel holds, for DeleteOperator to
// compare against; with no current row both are empty and the panel gets an empty PermissionSet.
void Tcaozuorenyuan::ShowOperatorFlags()
{
    const int row = m_operatorGrid->currentRow();
    m_flagsShownFor = row < 0 ? QString() : selectedCode();
    m_flagsShown = row < 0 ? PermissionSet{} : OperatorStore::permissionsOf(m_flagsShownFor);
    m_permissions->setFlags(m_flagsShown);
}

QString Tcaozuorenyuan::selectedCode() const
{
    // item returns null for row -1 or a missing cell, which yields an empty code.
    const QTableWidgetItem *item = m_operatorGrid->item(m_operatorGrid->currentRow(), 0);
    return item ? item->text() : QString();
}

QString Tcaozuorenyuan::selectedName() const
{
    const QTableWidgetItem *item = m_operatorGrid->item(m_operatorGrid->currentRow(), 1);
    return item ? item->text() : QString();
}

void Tcaozuorenyuan::addButtonClick()
{
    // Without a shell instance nothing opens.
    if (Shell *shell = Shell::instance())
        shell->openChildWindow(QStringLiteral("新增操作人员"), QStringLiteral("Txinzengcaozuorenyuan"));
}

void Tcaozuorenyuan::modifyButtonClick()
{
    if (m_operatorGrid->currentRow() < 0)
        return;
    const QString code = selectedCode();
    // Here the code alone marks the system administrator, whereas DeleteOperator also needs the
    // name.
    if (code == QStringLiteral("0001")) {
        Dialogs::message(QStringLiteral("提示"),
                         QStringLiteral("对不起！系统管理员的信息不能修改！如要修改密码，请点击“密码修改”！"),
                         MsgIcon::Error, MsgButtons::Ok, window());
        return;
    }
    // The list may be older than the table: an operator deleted since is not edited.
    if (!OperatorStore::exists(code)) {
        ShowMissingOperator(window());
        LoadOperatorList();
        return;
    }
    // The shared dialog is given the code before exec, and the list reloads after it closes
    // whatever its result.
    Txiugaicaozuoyuan *dialog = Txiugaicaozuoyuan::instance();
    dialog->setOperatorCode(code);
    dialog->exec();
    LoadOperatorList();
}

void Tcaozuorenyuan::DeleteOperator()
{
    if (m_operatorGrid->currentRow() < 0)
        return;
    const QString code = selectedCode();
    // Protection needs both code 0001 and this name; an operator coded 0001 under another name
    // reaches the confirmation.
    if (code == QStringLiteral("0001") && selectedName() == QStringLiteral("系统管理员")) {
        Dialogs::message(QStringLiteral("提示"), QStringLiteral("对不起！系统管理员不能删除！"),
                         MsgIcon::Error, MsgButtons::Ok, window());
        return;
    }
    if (!Dialogs::confirm(QStringLiteral("删除记录"), QStringLiteral("确实删除记录？该操作不可恢复！"),
                          MsgIcon::Question, window()))
        return;
    // The operator as the list shows it, with the flags when they are the ones shown.
    std::optional<PermissionSet> flags;
    // A single click moves the current row without reading flags, so the shown flags may belong to
    // another operator; only a match sends them, otherwise std::nullopt goes.
    if (code == m_flagsShownFor)
        flags = m_flagsShown;
    try {
        OperatorStore::remove(code, selectedName(), flags);
    } catch (const EditConflict &e) {
        // Both conflict kinds reload the list so it shows the table as it stands; a plain database
        // error keeps the list as it was.
        if (e.kind() == EditConflict::Kind::Gone)
            ShowMissingOperator(window());
        else
            Dialogs::message(QStringLiteral("提示"), e.text(QStringLiteral("操作人员"), true), MsgIcon::Error,
                             MsgButtons::Ok, window());
        LoadOperatorList();
        return;
    } catch (const DbError &e) {
        ShowStandardError(e.text(), window());
        return;
    }
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("删除操作人员成功！"), MsgIcon::Information,
                     MsgButtons::Ok, window());
    LoadOperatorList();
}
