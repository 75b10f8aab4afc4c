/*
 * The login dialog fills an editable combo with every operator code and stores their passwords in
 * m_passwords at the same indexes. It shows the name for the chosen code and checks the typed
 * password against the entry at that code's index. A successful login records the operator in the
 * session. When a shell is given, it also writes the code into the shell's text and enables the
 * commands granted by the operator's flags. Five wrong passwords in one dialog reject it, and 退出
 * ends it with Quit. A focus watch on the application refuses an unknown typed code when focus
 * moves from the combo to the password field.
 */
#include "login.h"

#include "common/windowsupport.h"
#include "operatorstore.h"
#include "permissions.h"

#include "common/dialogs.h"
#include "common/session.h"
#include "common/shell.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tloginform::Tloginform(Shell *shell, QWidget *parent)
    : QDialog(parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("Tloginform"));
    setWindowTitle(QStringLiteral("进入系统"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    m_operatorBox = new QComboBox(this);
    m_operatorBox->setObjectName(QStringLiteral("operatorBox"));
    m_operatorBox->setEditable(true);
    // NoInsert keeps typed text out of the item list, so item i always stays paired with
    // m_passwords[i].
    m_operatorBox->setInsertPolicy(QComboBox::NoInsert);

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_nameEdit->setReadOnly(true);
    // The name is shown for reading only and is skipped by Tab.
    m_nameEdit->setFocusPolicy(Qt::NoFocus);

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);

    auto *hint = new QLabel(QStringLiteral("系统管理员初始密码为 空"), this);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setStyleSheet(QStringLiteral("color: blue;"));

    m_loginButton = MakeButton(QStringLiteral("进入"), QStringLiteral("loginButton"), this);
    m_quitButton = MakeButton(QStringLiteral("退出"), QStringLiteral("quitButton"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("操作员编号"), m_operatorBox);
    form->addRow(QStringLiteral("操作员姓名"), m_nameEdit);
    form->addRow(QStringLiteral("操作员密码"), m_passwordEdit);
    form->addRow(QString(), hint);
    auto *buttons = CentredButtonRow({m_loginButton, m_quitButton});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedSize(340, 200);

    connect(m_operatorBox, &QComboBox::currentTextChanged, this, [this] { operatorBoxChange(); });
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, [this] { loginButtonClick(); });
    connect(m_loginButton, &QPushButton::clicked, this, [this] { loginButtonClick(); });
    connect(m_quitButton, &QPushButton::clicked, this, [this] { done(Quit); });
    // The handle is kept because qApp outlives the dialog, and the destructor must cut this lambda
    // off before the object is gone.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Leaving the operator box for the password field with a code nobody has.
        if (!isVisible() || !old || !(old == m_operatorBox || m_operatorBox->isAncestorOf(old)))
            return;
        // An exact match selects that item, so the combo's index agrees with the typed text. For
        // example, typing "002" while item 0 is current moves the index to the "002" item.
        const int index = m_operatorBox->findText(m_operatorBox->currentText(), Qt::MatchExactly);
        if (index >= 0) {
            if (m_operatorBox->currentIndex() != index)
                m_operatorBox->setCurrentIndex(index);
        } else if (now == m_passwordEdit) {
            refuseUnknownOperator();
        }
    });

    FormShow();
}

Tloginform::~Tloginform()
{
    // Hiding the destroyed dialog moves the focus; this object is no login window by then.
    disconnect(m_focusWatch);
}

void Tloginform::FormShow()
{
    // m_loading mutes operatorBoxChange while the combo is refilled, so clearing and adding items
    // neither looks up names repeatedly nor pulls focus to the password field.
    m_loading = true;
    m_operatorBox->clear();
    m_passwords.clear();
    for (const OperatorStore::Login &login : OperatorStore::logins()) {
        m_operatorBox->addItem(login.code);
        m_passwords << login.password;
    }
    // With no operators the combo has no current item and the name stays empty.
    m_operatorBox->setCurrentIndex(m_operatorBox->count() > 0 ? 0 : -1);
    m_passwordEdit->clear();
    m_operatorBox->setFocus();
    m_nameEdit->clear();
    m_loading = false;
    // The name is looked up once, after loading, because the change handler was muted during the
    // refill.
    showOperatorName();
}

void Tloginform::showOperatorName()
{
    m_nameEdit->setText(OperatorStore::nameOf(m_operatorBox->currentText()));
}

void Tloginform::operatorBoxChange()
{
    if (m_loading)
        return;
    showOperatorName();
    // Choosing an operator moves straight on to the password.
    m_passwordEdit->setFocus();
}

void Tloginform::refuseUnknownOperator()
{
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("不存在的用户！"), MsgIcon::Error,
                     MsgButtons::Ok, this);
    m_operatorBox->setFocus();
    // The combo is editable, so it has a line edit. Selecting all its text lets the next
    // keystrokes replace the refused code.
    if (m_operatorBox->lineEdit())
        m_operatorBox->lineEdit()->selectAll();
}

void Tloginform::loginButtonClick()
{
    const QString code = m_operatorBox->currentText();
    // The code may have been typed rather than picked, so its index is looked up again instead of
    // trusting currentIndex.
    const int index = m_operatorBox->findText(code, Qt::MatchExactly);
    if (index < 0) {
        refuseUnknownOperator();
        return;
    }
    const QString typed = m_passwordEdit->text();
    // m_passwords.value gives an empty string for an out-of-range index. The comparison ignores
    // case only for a-z.
    if (!OperatorStore::passwordsMatch(typed, m_passwords.value(index))) {
        ++m_failures;
        // m_failures counts wrong passwords for any operator and is not reset by FormShow. The
        // first four failures show a retry message; the fifth (m_failures 5) rejects the dialog.
        if (m_failures > 4) {
            Dialogs::message(QStringLiteral("提示"), QStringLiteral("密码错误超过五次，软件将被关闭！"),
                             MsgIcon::Error, MsgButtons::Ok, this);
            reject();
            return;
        }
        Dialogs::message(QStringLiteral("提示"), QStringLiteral("密码错误，请重新输入！"),
                         MsgIcon::Error, MsgButtons::Ok, this);
        m_passwordEdit->clear();
        return;
    }

    // The session stores the password as typed, which can differ from the stored one in the case
    // of a-z letters.
    SetCurrentOperator(code, typed);
    if (m_shell) {
        m_shell->setOperatorText(QStringLiteral("当前用户为:") + code);
        // Permissions are read afresh from the table for this code, not taken from the list loaded
        // at FormShow.
        ApplyPermissions(*m_shell, OperatorStore::permissionsOf(code));
    }
    accept();
}
