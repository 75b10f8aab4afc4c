/*
 * Builds the operator form that the new-operator window and the modify dialog share: four line
 * edits, a PermissionBoxes group with the 全选 toggle, and 保存/退出. input reads the whole form into an
 * Operator. The check methods show a refusal and clear the offending fields before returning
 * false. Each message is parented to window(), the top-level window that holds the editor.
 * ShowMissingOperator is the shared message for an operator that is no longer in the table.
 */
#include "operatoreditor.h"

#include "common/windowsupport.h"
#include "permissionboxes.h"

#include "common/apptexts.h"
#include "common/dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

OperatorEditor::OperatorEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("operatorEditor"));
    // Every edit is owned by the editor, and the two password fields are masked.
    const auto makeEdit = [this](const QString &name, bool secret) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        if (secret)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    m_codeEdit = makeEdit(QStringLiteral("codeEdit"), false);
    m_nameEdit = makeEdit(QStringLiteral("nameEdit"), false);
    m_passwordEdit = makeEdit(QStringLiteral("passwordEdit"), true);
    m_repeatEdit = makeEdit(QStringLiteral("repeatEdit"), true);

    auto *basic = new QGroupBox(QStringLiteral("基本信息"), this);
    basic->setObjectName(QStringLiteral("basicGroup"));
    auto *form = new QFormLayout(basic);
    form->addRow(QStringLiteral("编号"), m_codeEdit);
    form->addRow(QStringLiteral("姓名"), m_nameEdit);
    form->addRow(QStringLiteral("密码"), m_passwordEdit);
    form->addRow(QStringLiteral("重复密码"), m_repeatEdit);

    // Toggle::Shown adds the 全选/全清 button to the permission group.
    m_permissions = new PermissionBoxes(PermissionBoxes::Toggle::Shown, this);

    m_saveButton = MakeButton(QStringLiteral("保存"), QStringLiteral("saveButton"), this);
    m_closeButton = MakeButton(QStringLiteral("退出"), QStringLiteral("closeButton"), this);

    // Enter moves on to the next field.
    const QList<QLineEdit *> chain{m_codeEdit, m_nameEdit, m_passwordEdit, m_repeatEdit};
    // The loop stops at i + 1 < size, so the repeat field, last in the chain, gets no Enter link
    // of its own.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        QLineEdit *next = chain.at(i + 1);
        connect(chain.at(i), &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
    }

    auto *buttons = CentredButtonRow({m_saveButton, m_closeButton});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(basic);
    layout->addWidget(m_permissions, 1);
    layout->addLayout(buttons);
}

OperatorStore::Operator OperatorEditor::input() const
{
    OperatorStore::Operator op;
    op.code = m_codeEdit->text();
    op.name = m_nameEdit->text();
    op.password = m_passwordEdit->text();
    // The flags come from the boxes in flag order, so index i is flag i + 1.
    op.flags = m_permissions->flags();
    return op;
}

bool OperatorEditor::checkCodeGiven()
{
    if (!m_codeEdit->text().isEmpty())
        return true;
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("编号不能为空！"), MsgIcon::Error,
                     MsgButtons::Ok, window());
    m_codeEdit->clear();
    return false;
}

bool OperatorEditor::checkPasswordsMatch()
{
    if (m_passwordEdit->text() == m_repeatEdit->text())
        return true;
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("两次密码不一致！"), MsgIcon::Error,
                     MsgButtons::Ok, window());
    // Both fields are cleared, so the password must be typed twice again.
    m_passwordEdit->clear();
    m_repeatEdit->clear();
    return false;
}

void OperatorEditor::showSaveError(const QString &text)
{
    // The title comes from AppTexts, and the text is shown without an icon. Nothing in the form is
    // cleared, so the user can correct and save again.
    Dialogs::message(AppTexts::ApplicationTitle, text, MsgIcon::None, MsgButtons::Ok, window());
}

void ShowMissingOperator(QWidget *parent)
{
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("不存在的用户！"), MsgIcon::Error,
                     MsgButtons::Ok, parent);
}
