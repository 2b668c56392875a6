#include "platform/win/ZtRoot.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// The account's home from the password database, never from a shared folder
// another user could have made first; empty when the account has none.
std::string PastaPessoal() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd conta{};
    passwd* achada = nullptr;
    if (getpwuid_r(getuid(), &conta, buffer.data(), buffer.size(), &achada) != 0 || !achada || !conta.pw_dir ||
        conta.pw_dir[0] != '/')
        return {};
    return conta.pw_dir;
}

// Everything the installation's programs create is the owner's only: the
// umask gains 077 once per process (it never loses a bit), and is never
// cleared, not even for a moment, since other threads may be creating files.
void MantemArquivosDoDono() {
    static std::once_flag uma;
    std::call_once(uma, [] {
        const mode_t antes = umask(077);
        if ((antes | 077) != 077) umask(antes | 077);
    });
}

}  // namespace

std::string ZtRoot() {
    MantemArquivosDoDono();
    std::string root;
    if (const char* env = std::getenv("ZT_ROOT"); env && *env) {
        root = env;
    } else {
        const std::string home = PastaPessoal();
        if (home.empty()) {
            std::fprintf(stderr, "ZT_ROOT is not set and this account has no home folder: refusing to start\n");
            std::exit(78);
        }
        root = home + "/.local/share/zt-rezoruvi";
    }
    if (root.back() != '/') root += '/';
    // The folder is made once per distinct root: the clock asks for it on every call.
    thread_local std::string made;
    if (made != root) {
        std::error_code ec;
        std::filesystem::create_directories(root, ec);
        // A root made before (or by hand) with room for others is tightened.
        struct stat st {};
        if (!ec && stat(root.c_str(), &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) != 0)
            chmod(root.c_str(), st.st_mode & 0700);
        if (!ec) made = root;
    }
    return root;
}

std::string ZtPath(const std::string& relative) {
    std::string rel = relative;
    while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
    return ZtRoot() + rel;
}
