/*
 * Counts the live scopes and calls the backend only when the count goes from 0 to 1 and back to 0.
 */
#include "platform/win/WaitCursor.h"

#include <utility>

namespace {

// The UI thread's cursor: only that thread opens scopes.
int g_depth = 0;

// Built on first use, so a backend can be installed even during static initialisation.
WaitCursorBackend& Backend() {
    static WaitCursorBackend backend;
    return backend;
}

}  // namespace

CWaitCursor::CWaitCursor() {
    if (g_depth++ == 0 && Backend()) Backend()(true);
}

CWaitCursor::~CWaitCursor() {
    if (--g_depth == 0 && Backend()) Backend()(false);
}

WaitCursorBackend SetWaitCursorBackend(WaitCursorBackend backend) {
    return std::exchange(Backend(), std::move(backend));
}

int WaitCursorDepth() { return g_depth; }
