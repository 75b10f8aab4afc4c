/*
 * Edits the referral bonus. On opening, the field shows the stored bonus. A key filter and a
 * textEdited handler keep the field to digits, and both use ReferralKeyAccepted, so typed and
 * pasted text obey the same rule. Confirm writes the value through MemberStore::setReferralBonus
 * and closes the window only after success.
 */
#include "yinjianjifenfrm.h"

#include "memberstore.h"
#include "common/windowsupport.h"

#include "common/dialogs.h"
#include "data/sql.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Accepts ASCII digits, control codes below 32 and the code 255; for example '7' and Backspace
// (code 8) pass while '-' and '.' do not, so the field never takes a sign or a fraction.
bool ReferralKeyAccepted(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c.unicode() < 32
           || c.unicode() == 255;
}

Tyinjianjifen::Tyinjianjifen(QWidget *parent)
    : ChildWindow(parent, QPoint(380, 0), QSize(334, 157))
{
    setObjectName(QStringLiteral("Tyinjianjifen"));
    setWindowTitle(QStringLiteral("引荐人增加积分设置"));
    KeepMinimiseOnly(this);

    auto *caption = new QLabel(QStringLiteral("每引荐一位新会员\n引荐人增加积分"), this);
    caption->setObjectName(QStringLiteral("captionLabel"));
    m_bonusEdit = new QLineEdit(this);
    m_bonusEdit->setObjectName(QStringLiteral("bonusEdit"));
    m_bonusEdit->installEventFilter(this);
    // Pasted text passes no key filter; it is sifted the same way.
    connect(m_bonusEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        // setText does not emit textEdited, so correcting the text does not run this handler
        // again.
        QString kept;
        for (const QChar c : text)
            if (ReferralKeyAccepted(c))
                kept += c;
        if (kept != text)
            m_bonusEdit->setText(kept);
    });
    m_confirmButton = MakeButton(QStringLiteral("确定"), QStringLiteral("confirmButton"), this);
    m_exitButton = MakeButton(QStringLiteral("退出"), QStringLiteral("exitButton"), this);
    connect(m_confirmButton, &QPushButton::clicked, this, [this] { confirmButtonClick(); });
    connect(m_exitButton, &QPushButton::clicked, this, [this] { close(); });

    auto *row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(m_bonusEdit, 1);
    row->addWidget(new QLabel(QStringLiteral("分"), this));
    auto *buttons = CentredButtonRow({m_confirmButton, m_exitButton});
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    layout->addLayout(buttons);

    FormShow();
}

void Tyinjianjifen::FormShow()
{
    // Cleared first so a failed read leaves the field empty instead of showing an earlier value.
    m_bonusEdit->clear();
    try {
        m_bonusEdit->setText(MemberStore::referralBonusText());
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
    }
}

bool Tyinjianjifen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bonusEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+letter is a control character (a shortcut such as paste), not typed text.
        if (key->modifiers() & Qt::ControlModifier)
            return ChildWindow::eventFilter(watched, event);
        // Only characters that would be typed are sifted: editing keys carry control codes
        // too (Delete carries 127) and must reach the field.
        const QString text = key->text();
        // Returning true swallows the whole key, so a key carrying several characters is dropped
        // if any printable one among them is refused.
        for (const QChar c : text)
            if (c.isPrint() && !ReferralKeyAccepted(c))
                return true;
    }
    return ChildWindow::eventFilter(watched, event);
}

void Tyinjianjifen::confirmButtonClick()
{
    // An empty field is refused before any write; on a database error the window stays open with
    // the text as typed.
    if (m_bonusEdit->text().isEmpty()) {
        Dialogs::message(QStringLiteral("提示"), QStringLiteral("请填写完整！"), MsgIcon::Error,
                         MsgButtons::Ok, this);
        return;
    }
    try {
        MemberStore::setReferralBonus(m_bonusEdit->text());
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
        return;
    }
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("修改成功！"), MsgIcon::Information,
                     MsgButtons::Ok, this);
    close();
}
