#include "platform/win/Library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/win/System.h"

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ProgramFolder() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    const std::string exe(buf, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::vector<std::string> LibPathFolders() {
    std::vector<std::string> folders;
    const char* env = std::getenv("ZT_LIB_PATH");
    if (!env) return folders;
    std::string all = env;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string folder = all.substr(start, end - start);
        if (!folder.empty()) {
            if (folder.back() != '/') folder += '/';
            folders.push_back(folder);
        }
        start = end + 1;
    }
    return folders;
}

HMODULE Open(const std::string& path) {
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && IsFile(path)) {
        // The file is there but does not load (a missing symbol or dependency):
        // that is a fault of the installation worth a line in the log.
        if (const char* why = dlerror()) std::fprintf(stderr, "LoadLibrary: %s\n", why);
    }
    return reinterpret_cast<HMODULE>(handle);
}

}  // namespace

std::string LibraryFileName(const std::string& windowsName) {
    std::string name = windowsName;
    for (char& c : name)
        if (c == '\\') c = '/';
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    if (file.ends_with(".so")) return folder + file;
    file = Lower(file);
    if (file.ends_with(".dll")) file.resize(file.size() - 4);
    return folder + "lib" + file + ".so";
}

HMODULE LoadLibraryA(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string file = LibraryFileName(name);
    HMODULE module = nullptr;
    if (file.find('/') != std::string::npos) {
        module = Open(file);   // a name with a folder is looked for there only
    } else {
        std::vector<std::string> folders;
        if (std::string own = ProgramFolder(); !own.empty()) folders.push_back(own);
        for (auto& f : LibPathFolders()) folders.push_back(f);
        bool found = false;
        for (const auto& folder : folders) {
            if (!IsFile(folder + file)) continue;
            found = true;   // the first copy found is the one, as Windows takes it
            module = Open(folder + file);
            break;
        }
        if (!found) module = Open(file);   // the system's library path
    }
    SetLastError(module ? ERROR_SUCCESS : ERROR_MOD_NOT_FOUND);
    return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Lookups by ordinal (a small number in place of the name) have no
    // counterpart in a shared object.
    if (!procName || reinterpret_cast<uintptr_t>(procName) < 0x10000u) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(reinterpret_cast<void*>(module), procName);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
    if (!module || dlclose(reinterpret_cast<void*>(module)) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
