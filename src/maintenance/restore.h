#pragma once

#include <QString>

// "数据恢复": puts a chosen backup in place of the data in use and ends the program, so the
// next start works on the restored data. A file that is no backup of this program's data is
// refused before anything changes, and so is any restore while other counters work on the
// same database; the data in use is kept in backup/ first (the folder is made when it is
// missing).
void RestoreDatabase();

// backup/恢复前备份_yyyy-MM-dd_HHmmss.bak: the data as it was before a restore.
QString PreRestoreBackupPath();
