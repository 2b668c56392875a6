#include "platform/win/BlockInput.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace {

std::atomic<bool> g_blocked{false};
std::mutex g_hookMutex;
BlockInputHook g_hook;

}  // namespace

BOOL BlockInput(BOOL block) {
    const bool on = block != FALSE;
    BlockInputHook hook;
    {
        std::scoped_lock lock(g_hookMutex);
        g_blocked = on;
        hook = g_hook;
    }
    // Called outside the lock: a hook may ask for the state again.
    if (hook) hook(on);
    return TRUE;
}

bool InputBlocked() {
    return g_blocked;
}

BlockInputHook SetBlockInputHook(BlockInputHook hook) {
    std::scoped_lock lock(g_hookMutex);
    return std::exchange(g_hook, std::move(hook));
}
