#include "platform/win/ZtRoot.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string ZtRoot() {
    std::string root;
    if (const char* env = std::getenv("ZT_ROOT"); env && *env) {
        root = env;
    } else {
        const char* home = std::getenv("HOME");
        root = std::string(home && *home ? home : "/tmp") + "/.local/share/zt-rezoruvi";
    }
    if (root.back() != '/') root += '/';
    // The folder is made once per distinct root: the clock asks for it on every call.
    thread_local std::string made;
    if (made != root) {
        std::error_code ec;
        std::filesystem::create_directories(root, ec);
        if (!ec) made = root;
    }
    return root;
}

std::string ZtPath(const std::string& relative) {
    std::string rel = relative;
    while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
    return ZtRoot() + rel;
}
