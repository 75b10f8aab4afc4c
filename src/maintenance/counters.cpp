/*
 * Asks the backup store which other counters are connected to the database. When any are, it names
 * the refused command and lists them one per line in a warning, then refuses.
 */
#include "counters.h"

#include "common/dialogs.h"
#include "data/backupstore.h"

bool RefusedForOtherCounters(const QString &command)
{
    const QStringList others = BackupStore::otherCounters();
    if (others.isEmpty())
        return false;
    Dialogs::message(QStringLiteral("提示"),
                     QStringLiteral("其他收银台正在使用数据库，不能进行%1！请先退出这些收银台上的程序，再重试。\n%2")
                         .arg(command, others.join(QLatin1Char('\n'))),
                     MsgIcon::Warning);
    return true;
}
