#pragma once

#include <QString>

// A command that replaces or empties the whole database must not pull the data from under
// other counters working on it: when any is connected, says which and returns true.
bool RefusedForOtherCounters(const QString &command);
