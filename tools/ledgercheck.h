#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One save a counter saw succeed, as it wrote it into its log.
struct SeenSave
{
    QString kind;   // purchase, return, exchange, redemption, register, loss, cancel, replace
    QString number; // the journal number the save returned; empty for saves without one
    QString card;   // the card it was made on (the old number of a replacement)
    double points = 0; // the journal row's 增减积分 as the save wrote it
    int lines = 0;  // consumption rows under its number
    QString other;  // a replacement's new number
    QString saveId; // the id stored with the save in 保存记录; empty in older logs
    double millis = 0;
};

// A rule of the books and what breaks it; no findings: the rule holds.
struct CheckResult
{
    QString rule;
    QStringList findings; // a few examples
    qint64 count = 0;     // how many break it in all
};

// Checks the books of the open database and, when given, the saves the counters saw succeed:
// journal numbers unique; every member's points equal to the sum of his journal rows; no
// redemption that took a balance below zero; every consumption row under a journal number of
// its card; no row left under a number that was replaced away; a loss flag set exactly while
// the card has an open loss report; every seen save stored exactly once. cardPattern (a LIKE
// pattern) narrows the redemption rule to the cards of a run; empty: every card.
QList<CheckResult> CheckLedger(const QList<SeenSave> &seen, const QString &cardPattern = {});
