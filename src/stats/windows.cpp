/*
 * Makes Tjingyingtongji openable by name through WindowRegistry, created under the parent the
 * shell passes.
 */
#include "windows.h"

#include "jingyingtongjifrm.h"

#include "common/shell.h"

void RegisterStatsWindows()
{
    WindowRegistry::addWindow(QStringLiteral("Tjingyingtongji"),
                              [](QWidget *p) { return new Tjingyingtongji(p); });
}
