#pragma once

#include "records/recordgrid.h"

#include <QSignalSpy>

// Waits until the grid's footer shows the figures of its current rows (they are counted on a
// worker thread); false when they did not come in time.
inline bool WaitForFooter(RecordGrid *grid, int timeoutMs = 30000)
{
    if (!grid->isCounting())
        return true;
    QSignalSpy ready(grid, &RecordGrid::footerReady);
    return ready.wait(timeoutMs) && !grid->isCounting();
}
