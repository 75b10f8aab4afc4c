#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QString>

// The receipt number a transaction window shows after "单据编号：": the next journal
// number, formed again whenever the window asks (on showing, repainting, after a save). On
// a server a repaint forms it again when any counter's save was announced, and otherwise at
// most every few seconds, never on every repaint.
class JournalNumberLabel : public QLabel
{
    Q_OBJECT
public:
    explicit JournalNumberLabel(QWidget *parent = nullptr);

    // Quietly keeps the text when the number cannot be formed, unless asked to report (on
    // showing and after a save) or the failure is a new one: a repaint must not raise the
    // same message again and again.
    void refresh(bool report);
    // After this window's save under savedNumber: the number after it, formed without asking
    // the database (the save held every counter's saves off until it committed; a later one
    // is announced, or found by the next repaint on a file).
    void showAfterSave(const QString &savedNumber);

private:
    bool showsNumberAfter(const QString &savedNumber) const;

    QString m_error;
    bool m_current = false; // the text follows every save the server announced
    QElapsedTimer m_formed;
};
