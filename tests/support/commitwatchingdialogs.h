#pragma once

#include "support/committed.h"

// Scripted dialogs that note, at every message, how many journal rows another connection
// sees: only committed rows count there.
class CommitWatchingDialogs : public ScriptedDialogs
{
public:
    MsgResult message(QWidget *parent, const QString &caption, const QString &text, MsgIcon icon,
                      MsgButtons buttons) override
    {
        committedJournalRows << committedCount();
        return ScriptedDialogs::message(parent, caption, text, icon, buttons);
    }
    static int committedCount() { return CommittedCount(QStringLiteral("select count(*) from 流水记录")); }
    QList<int> committedJournalRows;
};
