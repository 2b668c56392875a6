#pragma once
// Leak checks: how many descriptors this process holds open on files whose
// path starts with `prefixo` (a test's own folder, so other threads' files
// do not count).
#include <cstddef>
#include <filesystem>
#include <string>

inline size_t DescritoresAbertos(const std::string& prefixo) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string alvo = std::filesystem::read_symlink(e.path(), ec).string();
        if (!ec && alvo.compare(0, prefixo.size(), prefixo) == 0) ++n;
    }
    return n;
}
