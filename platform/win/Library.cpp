#include "platform/win/Library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/Diagnostico.h"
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

// `motivo` receives the loader's reason when the library does not open.
HMODULE Open(const std::string& path, std::string& motivo) {
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        motivo = why ? why : path;
    }
    return reinterpret_cast<HMODULE>(handle);
}

// LoadLibraryA without the last error. `presente` tells whether a file of
// that name was found (and then did not load when the answer is null).
HMODULE Carrega(const std::string& windowsName, std::string& motivo, bool& presente) {
    const std::string file = LibraryFileName(windowsName);
    if (file.find('/') != std::string::npos) {   // a name with a folder is looked for there only
        presente = IsFile(file);
        return Open(file, motivo);
    }
    std::vector<std::string> folders;
    if (std::string own = ProgramFolder(); !own.empty()) folders.push_back(own);
    for (auto& f : LibPathFolders()) folders.push_back(f);
    for (const auto& folder : folders) {
        if (!IsFile(folder + file)) continue;
        presente = true;   // the first copy found is the one, as Windows takes it
        return Open(folder + file, motivo);
    }
    presente = false;
    return Open(file, motivo);   // the system's library path
}

// Asks only whether Qt's widgets are already in the process; loads nothing.
bool ProgramaTemQtWidgets() {
    void* widgets = dlopen("libQt6Widgets.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!widgets) return false;
    dlclose(widgets);   // the reference the question took
    return true;
}

void RegistraFaltaJanelas(const std::string& texto, const std::string& motivo) {
    // The literals are in the system's code page; the loader's reason is the system's own text.
    ZtDiagnosticoUtf8("LoadLibrary", Cp1252ToUtf8(texto) + (motivo.empty() ? "" : ": ") + motivo);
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
    std::string why;
    bool present = false;
    HMODULE module = Carrega(name, why, present);
    // The file is there but does not load (a missing symbol or dependency):
    // that is a fault of the installation worth a line in the log.
    if (!module && present) ZtDiagnosticoUtf8("LoadLibrary", why);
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

FARPROC FuncaoBibliotecaJanelas(LPCSTR biblioteca, LPCSTR funcao) {
    static std::mutex mutex;
    static std::map<std::string, HMODULE> carregadas;        // looked for once each, found or not
    static std::set<std::pair<std::string, std::string>> faltas;   // entries already reported missing
    if (!biblioteca || !*biblioteca || !funcao || !*funcao) return nullptr;
    std::scoped_lock trava(mutex);
    // Asked while the program has no widgets: it may load them later, so
    // nothing is remembered.
    if (!ProgramaTemQtWidgets()) return nullptr;
    const std::string nome = biblioteca;
    auto achada = carregadas.find(nome);
    if (achada == carregadas.end()) {
        std::string motivo;
        bool presente = false;
        HMODULE modulo = Carrega(nome, motivo, presente);
        if (!modulo)
            RegistraFaltaJanelas("Biblioteca de janelas " + nome +
                                     (presente ? " com defeito, não carregou" : " não encontrada") +
                                     "; o programa segue sem as janelas dela",
                                 motivo);
        achada = carregadas.emplace(nome, modulo).first;
    }
    if (!achada->second) return nullptr;
    dlerror();
    void* simbolo = dlsym(reinterpret_cast<void*>(achada->second), funcao);
    if (!simbolo && faltas.emplace(nome, funcao).second)
        RegistraFaltaJanelas("Biblioteca de janelas " + nome + " sem a função " + funcao +
                                 "; o programa segue sem essa janela",
                             "");
    return reinterpret_cast<FARPROC>(simbolo);
}
