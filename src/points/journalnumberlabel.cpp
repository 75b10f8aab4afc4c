#include "journalnumberlabel.h"

#include "common/windowsupport.h"
#include "data/dm1frm.h"
#include "data/journalnumber.h"
#include "data/sql.h"

JournalNumberLabel::JournalNumberLabel(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("journalNumberLabel"));
    setMinimumWidth(90);
    setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    if (TDM1 *dm = TDM1::instance()) {
        connect(dm, &TDM1::savedSomewhere, this, [this](bool here) {
            // The announcement of the save this label already follows changes nothing.
            if (here && m_current && showsNumberAfter(TransactionGuard::lastSave().number))
                return;
            m_current = false;
            refresh(false);
        });
    }
}

void JournalNumberLabel::refresh(bool report)
{
    const TDM1 *dm = TDM1::instance();
    // The server's announcement can be missed (the connection's driver may have read past it),
    // so a number older than this is formed again all the same.
    constexpr qint64 StaleAfterMs = 3000;
    if (!report && m_current && dm && dm->announcesSaves() && m_formed.isValid() && m_formed.elapsed() < StaleAfterMs)
        return;
    try {
        const QString number = NextJournalNumber();
        m_error.clear();
        m_current = true;
        m_formed.start();
        if (text() != number)
            setText(number);
    } catch (const DbError &e) {
        m_current = false;
        if (!report && e.text() == m_error)
            return;
        m_error = e.text();
        ShowStandardError(e.text(), window());
    }
}

bool JournalNumberLabel::showsNumberAfter(const QString &savedNumber) const
{
    try {
        return !savedNumber.isEmpty() && text() == JournalNumberAfter(savedNumber);
    } catch (const DbError &) {
        return false;
    }
}

void JournalNumberLabel::showAfterSave(const QString &savedNumber)
{
    QString number;
    try {
        number = JournalNumberAfter(savedNumber);
    } catch (const DbError &) {
        // The sequence is used up: the database's own answer says so.
        refresh(true);
        return;
    }
    m_error.clear();
    m_current = true;
    m_formed.start();
    setText(number);
}
