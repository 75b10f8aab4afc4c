/*
 * Registers new members through a MemberForm: Enter steps along the form's inputs, leaving the
 * card or ID field by the operator's own move queues a check, and Save repeats the card and
 * self-referral checks before MemberStore::registerMember writes the member and any referral
 * bonus. Database failures are caught and shown as messages, not passed on. The edit/delete button
 * creates the Txiugai dialog from the window registry and runs it through modalRunner, a
 * replaceable static hook.
 */
#include "xinhuiyuanfrm.h"

#include "birthday.h"
#include "memberform.h"
#include "memberstore.h"
#include "common/windowsupport.h"

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/shell.h"
#include "data/sql.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Leaving a field by the operator's own move, not by a message box or a closing window.
bool leftByOperator(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    // Other reasons, such as the active-window or popup reasons raised when a message box opens or
    // the window closes, return false, so a check's own message box never queues that check again.
    switch (static_cast<const QFocusEvent *>(event)->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    default:
        return false;
    }
}

} // namespace

// A function-local static, so one runner is shared by every instance; by default it calls
// QDialog::exec and returns its result, and anything assigned through the returned reference is
// used by every later editButtonClick.
std::function<int(QDialog *)> &Txinhuiyuan::modalRunner()
{
    static std::function<int(QDialog *)> runner = [](QDialog *d) { return d->exec(); };
    return runner;
}

Txinhuiyuan::Txinhuiyuan(QWidget *parent)
    : ChildWindow(parent, QPoint(250, 0), QSize(640, 330))
{
    setObjectName(QStringLiteral("Txinhuiyuan"));
    setWindowTitle(QStringLiteral("新增/修改会员信息"));

    m_form = new MemberForm(QString(), this);
    m_saveButton = MakeButton(QStringLiteral("保存"), QStringLiteral("saveButton"), this);
    m_editButton = MakeButton(QStringLiteral("修改/删除"), QStringLiteral("editButton"), this);
    m_exitButton = MakeButton(QStringLiteral("退出"), QStringLiteral("exitButton"), this);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveButtonClick(); });
    connect(m_editButton, &QPushButton::clicked, this, [this] { editButtonClick(); });
    connect(m_exitButton, &QPushButton::clicked, this, [this] { close(); });

    auto *buttons = CentredButtonRow({m_saveButton, m_editButton, m_exitButton});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_form);
    layout->addStretch();
    layout->addLayout(buttons);

    // Enter walks the form inputs in order; on the referrer card it runs the referrer lookup
    // instead of just advancing, and on the referrer name it jumps to Save.
    auto *chain = new EnterChain(this);
    for (QWidget *input : m_form->inputs()) {
        if (input == m_form->referrerCardEdit())
            chain->add(input, [this] { referrerCardEditEnter(); });
        else if (input == m_form->referrerNameEdit())
            chain->add(input, [this] { m_saveButton->setFocus(Qt::TabFocusReason); });
        else
            chain->add(input);
    }
    m_form->cardEdit()->installEventFilter(this);
    m_form->idEdit()->installEventFilter(this);

    FormShow();
}

void Txinhuiyuan::FormShow()
{
    try {
        m_form->loadLists(MemberStore::categoryNames());
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
    }
    m_form->clearFields();
}

bool Txinhuiyuan::eventFilter(QObject *watched, QEvent *event)
{
    // The checks run once the focus has moved, so their message boxes never cut into it.
    if (leftByOperator(event)) {
        if (watched == m_form->cardEdit())
            QMetaObject::invokeMethod(this, [this] { cardEditExit(); }, Qt::QueuedConnection);
        else if (watched == m_form->idEdit())
            QMetaObject::invokeMethod(this, [this] { idEditExit(); }, Qt::QueuedConnection);
    }
    return ChildWindow::eventFilter(watched, event);
}

// Returns false when the number is refused or the query fails; on a database error the number is
// kept and only the error shows. The replaced-card test comes first, so a number matching both
// gets the loss message.
bool Txinhuiyuan::cardEditExit()
{
    QLineEdit *card = m_form->cardEdit();
    // The message opens first, then the number is cleared and the focus put back on it for a new
    // entry; the message box taking the focus is not an operator move, so it queues no further
    // check.
    const auto refuse = [&](const QString &caption, const QString &text, MsgIcon icon) {
        Dialogs::message(caption, text, icon, MsgButtons::Ok, this);
        card->clear();
        card->setFocus(Qt::OtherFocusReason);
        return false;
    };
    try {
        if (MemberStore::isReplacedCard(card->text()))
            return refuse(QStringLiteral("系统提示"), QStringLiteral("此卡已经挂失，不能使用!"),
                          MsgIcon::Question);
        if (MemberStore::memberExists(card->text()))
            return refuse(QStringLiteral("提示"), QStringLiteral("此卡号已经存在！"), MsgIcon::Error);
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
        return false;
    }
    return true;
}

void Txinhuiyuan::idEditExit()
{
    // An outcome that is neither Valid nor Invalid leaves the birthday picker as it is and shows
    // nothing.
    const IdBirthday found = BirthdayFromIdNumber(m_form->idEdit()->text(), Clock::today().year());
    if (found.outcome == IdBirthday::Valid)
        m_form->birthdayEdit()->setDate(found.date);
    else if (found.outcome == IdBirthday::Invalid)
        ShowStandardError(QStringLiteral("“%1”不是有效的日期").arg(found.dateText), this);
}

bool Txinhuiyuan::refuseSelfReferral()
{
    if (!MemberStore::isSelfReferral(m_form->entry()))
        return false;
    Dialogs::message(QStringLiteral("提示"), MemberStore::SelfReferralText, MsgIcon::Error,
                     MsgButtons::Ok, this);
    m_form->referrerCardEdit()->setFocus(Qt::OtherFocusReason);
    m_form->referrerCardEdit()->selectAll();
    return true;
}

// Reached by Enter on the referrer card. An unknown referrer only warns and keeps the focus there;
// Save still works and then registers the member without a bonus.
void Txinhuiyuan::referrerCardEditEnter()
{
    if (refuseSelfReferral())
        return;
    std::optional<MemberStore::MemberRow> referrer;
    try {
        referrer = MemberStore::member(m_form->referrerCardEdit()->text());
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
        return;
    }
    if (!referrer) {
        Dialogs::message(QStringLiteral("提示"), QStringLiteral("引荐人卡号不存在！"),
                         MsgIcon::Error, MsgButtons::Ok, this);
        return;
    }
    m_form->referrerNameEdit()->setText(referrer->name);
    m_form->referrerNameEdit()->setFocus(Qt::TabFocusReason);
}

void Txinhuiyuan::saveButtonClick()
{
    if (m_form->cardEdit()->text().isEmpty()) {
        Dialogs::message(QStringLiteral("系统提示"), QStringLiteral("卡号不能为空!"),
                         MsgIcon::Question, MsgButtons::Ok, this);
        return;
    }
    // The card checks run again at save, so a refused number never reaches registerMember even
    // when no focus-out check ran before the click.
    if (!cardEditExit() || refuseSelfReferral())
        return;
    const MemberStore::MemberEntry entry = m_form->entry();
    MemberStore::Registration registered;
    try {
        registered = MemberStore::registerMember(entry);
    } catch (const DbError &e) {
        // Nothing of the save remains and every field keeps what was typed.
        ShowSaveFailure(e.text(), this);
        return;
    }
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("新增会员成功！"),
                     MsgIcon::Information, MsgButtons::Ok, this);
    // The member is saved; the operator must still learn that the referrer earned nothing.
    if (!entry.referrerCard.isEmpty() && !registered.bonusCredited)
        Dialogs::message(QStringLiteral("提示"), QStringLiteral("引荐人卡号不存在，未增加引荐积分！"),
                         MsgIcon::Warning, MsgButtons::Ok, this);
    reset();
}

void Txinhuiyuan::reset()
{
    m_form->clearFields();
    m_form->selectFirstEntries();
    m_form->cardEdit()->setFocus(Qt::OtherFocusReason);
}

// A registry entry that is not a QDialog is deleted unopened. The dialog is deleted as soon as the
// runner returns, so a replacement runner must not keep the pointer.
void Txinhuiyuan::editButtonClick()
{
    QWidget *window = WindowRegistry::create(QStringLiteral("Txiugai"), this);
    auto *dialog = qobject_cast<QDialog *>(window);
    if (!dialog) {
        delete window;
        return;
    }
    modalRunner()(dialog);
    delete dialog;
}
