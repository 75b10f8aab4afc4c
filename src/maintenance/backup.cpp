/*
 * Backs up the data on exit to a file named for the day in the installation's backup folder, and
 * on demand to a file the user picks. ExitBackup stops at a failure; after a success it offers a
 * second, manual backup by issuing the menu command. The name proposed for a manual backup is one
 * static value, read by ManualBackupName, reset by PresetManualBackupName and replaced by
 * ManualBackup with the path last chosen.
 */
#include "backup.h"

#include "common/basefolder.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/shell.h"
#include "data/backupstore.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Set to today's text on the first call, not when the program starts.
QString &proposedName()
{
    static QString name = Clock::todayText();
    return name;
}

} // namespace

QString DailyBackupPath()
{
    // The path depends only on the day, so every exit backup of one day goes to the same file.
    return QDir(BaseFolder::backupFolder()).filePath(Clock::todayText() + QStringLiteral(".bak"));
}

void ExitBackup(Shell *shell)
{
    // The backup folder is part of the installation; a missing one means the copy fails.
    const QString folder = BaseFolder::backupFolder();
    const QString why = QFileInfo(folder).isDir()
                            ? BackupStore::write(DailyBackupPath())
                            : QStringLiteral("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(folder));
    if (!why.isEmpty()) {
        Dialogs::message(QStringLiteral("错误"), QStringLiteral("备份数据失败，请重试！\n") + why, MsgIcon::Error);
        return;
    }
    const bool again = Dialogs::confirm(
        QStringLiteral("提示"),
        QStringLiteral("退出系统前软件已经自动进行数据备份！备份文件名称为当前日期，备份文件存放地址为软件安装目录下的“backup”文件夹下。您还需要再次手动备份，以便保留备份文件副本吗？点击“确定”再次进行备份，点击“取消”不再次备份！"));
    // Without a shell the question is still asked, but nothing follows from the answer.
    if (again && shell)
        shell->issueMenuCommand(QStringLiteral("数据备份"));
}

QString ManualBackupName()
{
    return proposedName();
}

void PresetManualBackupName()
{
    proposedName() = Clock::todayText();
}

void ManualBackup()
{
    const QString chosen = Dialogs::saveFileName(QStringLiteral("数据备份"), BackupFilter, proposedName());
    if (chosen.isEmpty())
        return;
    // Kept even when the write below fails, so the next dialog proposes this path again.
    proposedName() = chosen;
    // Always appended, so a chosen "x.BAK" is never overwritten: the copy goes to "x.BAK.bak".
    const QString target = chosen + QStringLiteral(".bak");
    if (const QString why = BackupStore::write(target); why.isEmpty())
        Dialogs::message(QStringLiteral("提示！"), QStringLiteral("备份数据成功！"), MsgIcon::Information);
    else
        Dialogs::message(QStringLiteral("错误！"), QStringLiteral("备份数据失败，请重试！!\n") + why, MsgIcon::Error);
}
