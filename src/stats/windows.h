#pragma once

// Registers this subsystem's window classes with the shell.
void RegisterStatsWindows();
