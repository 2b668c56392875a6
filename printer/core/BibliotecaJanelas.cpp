#include "printer/core/BibliotecaJanelas.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/win/System.h"

namespace {

// Asks only whether the widgets are already in the process; loads nothing.
bool ProgramaTemQtWidgets() {
    void* widgets = dlopen("libQt6Widgets.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!widgets) return false;
    dlclose(widgets);   // the reference the question took
    return true;
}

}  // namespace

FARPROC FuncaoJanelasQt(const char* nome) {
    static std::mutex mutex;
    static bool procurada = false;
    static HMODULE biblioteca = nullptr;
    std::scoped_lock trava(mutex);
    const DWORD erro = GetLastError();
    // Asked again while the program has no widgets: it may load them later.
    // Once they are there, the library is looked for once, found or not.
    if (!procurada && ProgramaTemQtWidgets()) {
        procurada = true;
        biblioteca = LoadLibraryA("lumetaqt.dll");
    }
    const FARPROC funcao = biblioteca ? GetProcAddress(biblioteca, nome) : nullptr;
    SetLastError(erro);
    return funcao;
}
