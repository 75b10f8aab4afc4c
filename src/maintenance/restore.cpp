#include "restore.h"

#include "backup.h"

#include "common/basefolder.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/safecopy.h"
#include "common/shell.h"
#include "data/dm1frm.h"

#include <QDir>

namespace {

// Puts the chosen file in place with the connection closed. Empty when done; otherwise why
// not, and the database in use is as it was.
QString replaceDatabase(const QString &chosen)
{
    // The data in use is kept in the backup folder first, which is made when it is missing.
    const QString folder = BaseFolder::backupFolder();
    if (!QDir().mkpath(folder))
        return QStringLiteral("无法建立文件夹“%1”，恢复前的数据无法保存。")
            .arg(QDir::toNativeSeparators(folder));
    const QString database = BaseFolder::databasePath();
    const QString keep = PreRestoreBackupPath();
    QString error;
    if (!CopyFileReplacing(database, keep, &error))
        return QStringLiteral("恢复前的数据无法保存到“%1”：%2")
            .arg(QDir::toNativeSeparators(keep), error);
    if (!CopyFileReplacing(chosen, database, &error))
        return QStringLiteral("数据库文件“%1”无法替换：%2")
            .arg(QDir::toNativeSeparators(database), error);
    return {};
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
    if (!CheckDatabaseFile(chosen).isEmpty()) {
        Dialogs::message(QStringLiteral("提示"), QStringLiteral("所选文件不是有效的数据库备份！"),
                         MsgIcon::Error);
        return;
    }

    TDM1 *dm = TDM1::instance();
    if (dm)
        dm->close();
    if (const QString why = replaceDatabase(chosen); !why.isEmpty()) {
        if (dm)
            dm->open(BaseFolder::databasePath());
        Dialogs::message(QStringLiteral("错误"), QStringLiteral("恢复数据失败，请重试！!\n") + why,
                         MsgIcon::Error);
        return;
    }
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("恢复数据成功！请重新启动软件！"),
                     MsgIcon::Information);
    if (Shell *shell = Shell::instance())
        shell->terminate();
}
