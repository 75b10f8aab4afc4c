/*
 * Corrects or deletes one member through a MemberForm. The operator enters a card, load checks it
 * and fills the form, and the card field then turns read-only; that read-only state doubles as the
 * loaded flag that enables Save and Delete. m_loaded keeps the row as read, so that
 * MemberStore::updateMember and deleteMember can refuse when another counter has changed it; such
 * a conflict reloads the member. A save, FormShow or a conflict clears the form and unlocks the
 * card.
 */
#include "xiugaifrm.h"

#include "memberform.h"
#include "common/windowsupport.h"

#include "common/clock.h"
#include "common/dialogs.h"
#include "data/editcheck.h"
#include "data/sql.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Dates are stored "yyyy-MM-dd"; anything else cannot be shown in a date picker.
bool parseStoredDate(const QString &text, QDate *date)
{
    *date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // On failure the error shows without a parent widget and *date holds the invalid result, so
    // callers must stop on false.
    if (date->isValid())
        return true;
    ShowStandardError(QStringLiteral("“%1”不是有效的日期").arg(text));
    return false;
}

} // namespace

Txiugai::Txiugai(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Txiugai"));
    setWindowTitle(QStringLiteral("修改会员信息"));
    setModal(true);

    m_form = new MemberForm(QStringLiteral("直接刷卡或输入卡号后回车"), this);
    m_saveButton = MakeButton(QStringLiteral("保存"), QStringLiteral("saveButton"), this);
    m_deleteButton = MakeButton(QStringLiteral("删除"), QStringLiteral("deleteButton"), this);
    m_exitButton = MakeButton(QStringLiteral("退出"), QStringLiteral("exitButton"), this);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveButtonClick(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteButtonClick(); });
    connect(m_exitButton, &QPushButton::clicked, this, [this] { reject(); });

    auto *buttons = CentredButtonRow({m_saveButton, m_deleteButton, m_exitButton});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_form);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(640, 350);

    // Enter on the card runs the load; Enter on the referrer name moves to Save only while a
    // member is loaded, since Save is disabled otherwise.
    auto *chain = new EnterChain(this);
    for (QWidget *input : m_form->inputs()) {
        if (input == m_form->cardEdit())
            chain->add(input, [this] { cardEditEnter(); });
        else if (input == m_form->referrerNameEdit())
            chain->add(input, [this] {
                if (m_saveButton->isEnabled())
                    m_saveButton->setFocus(Qt::TabFocusReason);
            });
        else
            chain->add(input);
    }

    FormShow();
}

void Txiugai::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen's available area once shown, when the dialog's size is known; without
    // a screen the window system's position stays.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// The read-only state of the card field is the only loaded flag; setLoaded keeps it and both
// buttons in step.
bool Txiugai::isLoaded() const
{
    return m_form->cardEdit()->isReadOnly();
}

void Txiugai::FormShow()
{
    try {
        m_form->loadLists(MemberStore::categoryNames());
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
    }
    m_form->clearFields();
    setLoaded(false);
}

void Txiugai::setLoaded(bool loaded)
{
    m_form->cardEdit()->setReadOnly(loaded);
    m_saveButton->setEnabled(loaded);
    m_deleteButton->setEnabled(loaded);
}

void Txiugai::cardEditEnter()
{
    // The locked number belongs to the member shown; Enter there must not reload it over
    // the corrections typed since.
    if (isLoaded())
        return;
    load(m_form->cardEdit()->text());
}

// Each refusal leaves the form and the loaded state untouched: a replaced card, an unknown card or
// a card reported lost verbally. A verbally lost member is read but never shown.
void Txiugai::load(const QString &card)
{
    std::optional<MemberStore::MemberRow> row;
    try {
        if (MemberStore::isReplacedCard(card)) {
            Dialogs::message(QStringLiteral("系统提示"), QStringLiteral("此卡已经挂失，不能使用！"),
                             MsgIcon::Question, MsgButtons::Ok, this);
            return;
        }
        row = MemberStore::member(card);
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
        return;
    }
    if (!row) {
        Dialogs::message(QStringLiteral("提示！"), QStringLiteral("此卡号不存在！"), MsgIcon::Error,
                         MsgButtons::Ok, this);
        return;
    }
    if (row->verballyLost) {
        Dialogs::message(QStringLiteral("系统提示"), QStringLiteral("此卡已经口头挂失，不能使用!"),
                         MsgIcon::Question, MsgButtons::Ok, this);
        return;
    }
    // m_loaded and the lock are set only after every field is filled, so a stored date that cannot
    // be read leaves the member unloaded.
    if (!fill(*row))
        return;
    m_loaded = *row;
    setLoaded(true);
    m_form->categoryBox()->setFocus(Qt::OtherFocusReason);
}

bool Txiugai::fill(const MemberStore::MemberRow &row)
{
    SetComboText(m_form->categoryBox(), row.category);
    m_form->nameEdit()->setText(row.name);
    SetComboText(m_form->sexBox(), row.sex);
    m_form->idEdit()->setText(row.idNumber);
    // An empty stored birthday shows as the picker's minimum date.
    QDate date = m_form->birthdayEdit()->minimumDate();
    if (!row.birthday.isEmpty() && !parseStoredDate(row.birthday, &date))
        return false;
    m_form->birthdayEdit()->setDate(date);
    m_form->addressEdit()->setText(row.address);
    m_form->phoneEdit()->setText(row.phone);
    m_form->mobileEdit()->setText(row.mobile);
    // The start date has no empty case: an empty one fails to parse and stops the fill.
    if (!parseStoredDate(row.startDate, &date))
        return false;
    m_form->startDateEdit()->setDate(date);
    m_form->referrerCardEdit()->setText(row.referrerCard);
    m_form->referrerNameEdit()->setText(row.referrerName);
    return true;
}

void Txiugai::saveButtonClick()
{
    if (!isLoaded())
        return;
    try {
        MemberStore::updateMember(m_loaded, m_form->entry());
    } catch (const EditConflict &e) {
        showConflict(e, false);
        return;
    } catch (const DbError &e) {
        // Both updates are undone; the member stays loaded for another try.
        ShowSaveFailure(e.text(), this);
        return;
    }
    // The form is emptied and unlocked before the message shows, so the dialog is ready for the
    // next card.
    m_form->clearFields();
    setLoaded(false);
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("修改成功！"), MsgIcon::Information,
                     MsgButtons::Ok, this);
}

void Txiugai::deleteButtonClick()
{
    if (!isLoaded())
        return;
    // Nothing is sent unless the operator confirms; a conflict reloads the member, while a
    // database error leaves it loaded for another try.
    if (!Dialogs::confirm(QStringLiteral("提示"),
                          QStringLiteral("确实要删除该会员？该操作不可恢复！请谨慎操作！"),
                          MsgIcon::Question, this))
        return;
    try {
        MemberStore::deleteMember(m_loaded);
    } catch (const EditConflict &e) {
        showConflict(e, true);
        return;
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
        return;
    }
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("删除成功！"), MsgIcon::Information,
                     MsgButtons::Ok, this);
    // The fields keep the deleted member's data, but Save and Delete turn off and the card
    // unlocks.
    setLoaded(false);
}

void Txiugai::showConflict(const EditConflict &conflict, bool deleting)
{
    // Another counter's change stands. The member is read again: shown as stored now, or,
    // when it is gone (deleted, replaced) or its card was reported lost, the load says why
    // it cannot be shown, in its own words.
    if (conflict.kind() == EditConflict::Kind::Changed)
        Dialogs::message(QStringLiteral("提示"), conflict.text(QStringLiteral("会员资料"), deleting),
                         MsgIcon::Error, MsgButtons::Ok, this);
    // The card is copied first because clearing the form empties the card field; putting it back
    // lets the operator see it, and enter it again, when load refuses.
    const QString card = m_loaded.card;
    setLoaded(false);
    m_form->clearFields();
    m_form->cardEdit()->setText(card);
    load(card);
}
