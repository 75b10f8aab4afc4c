/*
 * A modal lock dialog for stepping away from the counter. Typing the current operator's password
 * and pressing 离开 puts it in a locked state, and from then on only 唤醒 with the same password ends
 * it. m_locked decides which buttons show and what Enter does. m_mayClose is set by finish just
 * before done, so reject and closeEvent let the dialog end only through its buttons. LockScreen
 * runs the dialog with exec and returns when it ends.
 */
#include "guaqifrm.h"

#include "common/dialogs.h"
#include "common/session.h"
#include "common/windowsupport.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tguaqi::Tguaqi(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tguaqi"));
    setWindowTitle(QStringLiteral("暂时离开"));
    // A title bar without any buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    m_lockGroup = new QGroupBox(QStringLiteral("暂时离开"), this);
    m_lockGroup->setObjectName(QStringLiteral("lockGroup"));
    m_lockGroup->setStyleSheet(QStringLiteral("QGroupBox { color: red; }"));
    m_passwordEdit = new QLineEdit(m_lockGroup);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);

    m_leaveButton = MakeButton(QStringLiteral("离开"), QStringLiteral("leaveButton"), m_lockGroup);
    m_wakeButton = MakeButton(QStringLiteral("唤醒"), QStringLiteral("wakeButton"), m_lockGroup);
    m_cancelButton = MakeButton(QStringLiteral("取消"), QStringLiteral("cancelButton"), m_lockGroup);

    auto *passwordRow = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("密码"), m_lockGroup);
    label->setStyleSheet(QStringLiteral("color: black;"));
    passwordRow->addWidget(label);
    passwordRow->addWidget(m_passwordEdit, 1);
    auto *buttons = CentredButtonRow({m_leaveButton, m_wakeButton, m_cancelButton});
    auto *groupLayout = new QVBoxLayout(m_lockGroup);
    groupLayout->addLayout(passwordRow);
    groupLayout->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lockGroup);
    setFixedSize(300, 130);

    connect(m_leaveButton, &QPushButton::clicked, this, [this] { leaveButtonClick(); });
    connect(m_wakeButton, &QPushButton::clicked, this, [this] { wakeButtonClick(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClick(); });
    // Enter acts as the one button that can use the password now.
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, [this] {
        if (m_locked)
            wakeButtonClick();
        else
            leaveButtonClick();
    });
    // The dialog starts unlocked, so only 离开 and 取消 are shown until a correct password locks it.
    m_wakeButton->hide();
}

void Tguaqi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Tguaqi::FormShow()
{
    m_passwordEdit->clear();
    // Each showing clears the field and matches 唤醒's visibility to the lock state, so a password
    // typed earlier never lingers.
    m_wakeButton->setVisible(m_locked);
    m_passwordEdit->setFocus();
}

bool Tguaqi::passwordRight()
{
    // The typed text must equal the session's current password exactly. On a mismatch the error is
    // shown and the field keeps what was typed.
    if (m_passwordEdit->text() == CurrentOperatorPassword())
        return true;
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("对不起，密码错误！"), MsgIcon::Error,
                     MsgButtons::Ok, this);
    return false;
}

void Tguaqi::leaveButtonClick()
{
    // Locking also needs the correct password. A second press after locking does nothing, because
    // 离开 is hidden and m_locked is already set.
    if (m_locked || !passwordRight())
        return;
    m_locked = true;
    m_wakeButton->show();
    // Once locked, 离开 and 取消 are hidden, which leaves 唤醒 with the password as the only way out.
    m_leaveButton->hide();
    m_cancelButton->hide();
    setWindowTitle(QStringLiteral("唤醒系统"));
    m_lockGroup->setTitle(QStringLiteral("唤醒系统"));
    m_passwordEdit->clear();
    m_passwordEdit->setFocus();
}

void Tguaqi::wakeButtonClick()
{
    // Waking only counts while locked. On success the confirmation is shown first, and then finish
    // ends the dialog as Accepted.
    if (!m_locked || !passwordRight())
        return;
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("系统已被成功唤醒！"), MsgIcon::Information,
                     MsgButtons::Ok, this);
    finish(Accepted);
}

void Tguaqi::cancelButtonClick()
{
    // Cancelling works only before locking. After that the button is hidden, and this check also
    // keeps Enter-free paths from ending a lock.
    if (!m_locked)
        finish(Rejected);
}

void Tguaqi::finish(int result)
{
    // m_mayClose opens reject and closeEvent, which otherwise refuse. It is never cleared again,
    // so once finish runs the dialog can close normally.
    m_mayClose = true;
    done(result);
}

void Tguaqi::reject()
{
    // Escape and the window manager's close land here; only the buttons end the dialog.
    if (m_mayClose)
        QDialog::reject();
}

void Tguaqi::closeEvent(QCloseEvent *event)
{
    if (m_mayClose)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void Tguaqi::keyPressEvent(QKeyEvent *event)
{
    // Escape is accepted and dropped here as well as refused in reject, so the key neither ends
    // the dialog nor reaches the parent.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LockScreen()
{
    // exec blocks until a button ends the dialog. The result code is not used.
    Tguaqi lock;
    lock.exec();
}
