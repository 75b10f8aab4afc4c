/*
 * A group box of one check box per PermissionFlags entry, laid out in columns of Rows boxes, with
 * an optional 全选/全清 button. m_boxes is filled in PermissionFlags order, so flags and setFlags can
 * map box i to flag i + 1.
 */
#include "permissionboxes.h"

#include "common/windowsupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

namespace {
const int Rows = 12;
}

PermissionBoxes::PermissionBoxes(Toggle toggle, QWidget *parent)
    : QGroupBox(QStringLiteral("权限列表"), parent)
{
    setObjectName(QStringLiteral("permissionGroup"));
    auto *grid = new QGridLayout(this);
    grid->setVerticalSpacing(4);
    for (const PermissionFlag &f : PermissionFlags()) {
        auto *box = new QCheckBox(f.name, this);
        box->setObjectName(QStringLiteral("flagBox%1").arg(f.flag));
        // Flags 1-12 fill column 0 and flags 13-23 fill rows 0-10 of column 1. For example, flag
        // 13 lands at row 0, column 1, and flag 23 at row 10, column 1, which leaves row 11 of
        // column 1 free for the toggle.
        grid->addWidget(box, (f.flag - 1) % Rows, (f.flag - 1) / Rows);
        m_boxes << box;
    }
    if (toggle == Toggle::Shown) {
        m_toggleAllButton = MakeButton(QStringLiteral("全选"), QStringLiteral("toggleAllButton"), this);
        grid->addWidget(m_toggleAllButton, Rows - 1, 1, Qt::AlignLeft);
        connect(m_toggleAllButton, &QPushButton::clicked, this, [this] { ToggleAllFlags(); });
    }
}

PermissionSet PermissionBoxes::flags() const
{
    PermissionSet result{};
    for (int i = 0; i < 23; ++i)
        result[i] = m_boxes.at(i)->isChecked();
    return result;
}

void PermissionBoxes::setFlags(const PermissionSet &flags)
{
    for (int i = 0; i < 23; ++i)
        m_boxes.at(i)->setChecked(flags[i]);
}

void PermissionBoxes::setAll(bool on)
{
    for (QCheckBox *box : m_boxes)
        box->setChecked(on);
}

void PermissionBoxes::ToggleAllFlags()
{
    // The button's text holds the state: 全选 checks every box and then reads 全清, and pressing again
    // clears them. setFlags does not update this text.
    const bool selectAll = m_toggleAllButton->text() == QStringLiteral("全选");
    setAll(selectAll);
    m_toggleAllButton->setText(selectAll ? QStringLiteral("全清") : QStringLiteral("全选"));
}
