#include "restore.h"

#include "backup.h"
#include "counters.h"

#include "common/basefolder.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/shell.h"
#include "data/backupstore.h"

#include <QDir>

namespace {

// Keeps the data in use in the backup folder, which is made when it is missing, then puts
// the chosen backup in its place. Empty when done; otherwise why not, and the data in use is
// as it was.
QString replaceData(const QString &chosen)
{
    const QString folder = BaseFolder::backupFolder();
    if (!QDir().mkpath(folder))
        return QStringLiteral("无法建立文件夹“%1”，恢复前的数据无法保存。")
            .arg(QDir::toNativeSeparators(folder));
    const QString keep = PreRestoreBackupPath();
    if (const QString why = BackupStore::write(keep); !why.isEmpty())
        return QStringLiteral("恢复前的数据无法保存到“%1”：%2").arg(QDir::toNativeSeparators(keep), why);
    return BackupStore::restore(chosen);
}

} // namespace

QString PreRestoreBackupPath()
{
    const QDateTime now = Clock::now();
    return QDir(BaseFolder::backupFolder())
        .filePath(QStringLiteral("恢复前备份_%1_%2.bak")
                      .arg(Clock::dateText(now.date()), now.time().toString(QStringLiteral("HHmmss"))));
}

void RestoreDatabase()
{
    if (!Dialogs::confirm(QStringLiteral("数据恢复"),
                          QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？")))
        return;
    const QString chosen = Dialogs::openFileName(QStringLiteral("数据恢复"), BackupFilter);
    if (chosen.isEmpty())
        return;
    if (const QString why = BackupStore::check(chosen); !why.isEmpty()) {
        Dialogs::message(QStringLiteral("提示"), QStringLiteral("所选文件不是有效的数据库备份！\n") + why,
                         MsgIcon::Error);
        return;
    }
    if (RefusedForOtherCounters(QStringLiteral("数据恢复")))
        return;
    if (const QString why = replaceData(chosen); !why.isEmpty()) {
        Dialogs::message(QStringLiteral("错误"), QStringLiteral("恢复数据失败，请重试！!\n") + why,
                         MsgIcon::Error);
        return;
    }
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("恢复数据成功！请重新启动软件！"),
                     MsgIcon::Information);
    if (Shell *shell = Shell::instance())
        shell->terminate();
}
