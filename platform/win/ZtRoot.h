#pragma once
// The machine state of an installation: $ZT_ROOT (default
// $HOME/.local/share/zt-rezoruvi). Registry store, drive folders and runtime
// sockets all live below it.
#include <string>

// The root folder, ending with '/', created when missing.
std::string ZtRoot();

// A path below the root: ZtPath("c/tef_dial/req/") -> "$ZT_ROOT/c/tef_dial/req/".
std::string ZtPath(const std::string& relative);
