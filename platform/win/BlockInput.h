#pragma once
// Locking the keyboard and mouse. Here it can only lock the program's own
// windows: the GUI installs a hook (a Qt event filter) that follows the flag;
// without one only the flag changes. Every path that sets it must clear it.
#include <functional>

#include "platform/win/WinTypes.h"

// Sets the process-wide flag and tells the hook; TRUE when the state was applied.
BOOL BlockInput(BOOL block);
// Whether input is locked now.
bool InputBlocked();
// The hook the GUI installs (empty: none); returns the one installed before.
using BlockInputHook = std::function<void(bool blocked)>;
BlockInputHook SetBlockInputHook(BlockInputHook hook);
