#pragma once
// The frame's memory-check timer of the suite library Sintel (libsintel.so).
#include "platform/win/WinTypes.h"

// Starts the timer on the window; true when it runs.
bool ZTSetTimerCheckMemory(HWND janela);
