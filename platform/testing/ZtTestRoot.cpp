/*
 * Gives tests a throwaway ZT_ROOT and the paths they need, working through environment variables
 * that child processes inherit. Folder paths get a trailing slash so that callers can append names
 * directly.
 */
#include "platform/testing/ZtTestRoot.h"
#include "platform/testing/PastaExecucao.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {
std::string WithSlash(std::string s) {
    // Empty stays empty; a slash added to it would name the filesystem root.
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}
}  // namespace

ZtTempRoot::ZtTempRoot() {
    if (const char* prev = std::getenv("ZT_ROOT")) {
        m_hadPrevious = true;
        m_previous = prev;
    }
    std::string base = std::filesystem::temp_directory_path().string() + "/zt-test-XXXXXX";
    // mkdtemp replaces the six X's inside base itself, so base holds the real folder name
    // afterwards.
    if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
    m_path = WithSlash(base);
    setenv("ZT_ROOT", m_path.c_str(), 1);
}

ZtTempRoot::~ZtTempRoot() {
    if (m_hadPrevious)
        setenv("ZT_ROOT", m_previous.c_str(), 1);
    else
        unsetenv("ZT_ROOT");
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void ZtPastaExecucaoPrivada(const ZtTempRoot& raiz) {
    struct stat st {};
    if (const char* atual = std::getenv("XDG_RUNTIME_DIR");
        atual && *atual && ::stat(atual, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
        return;
    const std::string pasta = raiz.path() + "xdg-runtime";
    // The umask can cut the mode given to mkdir, so chmod sets the full 0700; on failure the
    // variable keeps its old value.
    if (::mkdir(pasta.c_str(), 0700) != 0 || ::chmod(pasta.c_str(), 0700) != 0) return;
    setenv("XDG_RUNTIME_DIR", pasta.c_str(), 1);
}

std::string ZtBinDir() {
    if (const char* d = std::getenv("ZT_BIN_DIR"); d && *d) return WithSlash(d);
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    // readlink writes no terminator; the size passed to it leaves one byte for this.
    buf[n] = 0;
    return WithSlash(std::filesystem::path(buf).parent_path().string());
}

std::string ZtSourceDir() {
    if (const char* d = std::getenv("ZT_TEST_SOURCE_DIR"); d && *d) return WithSlash(d);
    return WithSlash(ZT_SOURCE_DIR_FALLBACK);
}

uint64_t ZtEscritasRegistro() {
    const char* raiz = std::getenv("ZT_ROOT");
    if (!raiz) return 0;
    std::ifstream f(WithSlash(raiz) + "registry.db-gen", std::ios::binary);
    uint64_t contador = 0;
    if (!f.read(reinterpret_cast<char*>(&contador), sizeof contador)) return 0;
    return contador;
}
