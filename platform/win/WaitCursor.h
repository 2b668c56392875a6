#pragma once
// The framework's wait cursor (CWaitCursor): shown while at least one lives,
// so nested scopes share it and the last one out restores the normal cursor,
// also when its scope is left by an exception. How the cursor is drawn is a
// backend: GUI programs install the Qt one (WaitCursorQt.h); without one the
// scopes are only counted.
#include <functional>

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Called with true when the first scope begins, false when the last one ends.
using WaitCursorBackend = std::function<void(bool show)>;
// Installs `backend` (empty: none) and returns the one it replaces.
WaitCursorBackend SetWaitCursorBackend(WaitCursorBackend backend);
// How many wait-cursor scopes are alive now (0: the normal cursor).
int WaitCursorDepth();
