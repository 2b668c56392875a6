#pragma once
// Loading a library by its Windows name and looking up its functions.
// "X.dll" means "libx.so" (lower case, no ".dll"), searched in the program's
// own folder, then the folders of ZT_LIB_PATH (':'-separated), then the
// system's library path.
#include <string>

#include "platform/win/WinTypes.h"

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using HINSTANCE = HMODULE;
using FARPROC = void (*)();

// "BemaFI32.dll" -> "libbemafi32.so"; a name already ending in ".so" is kept.
std::string LibraryFileName(const std::string& windowsName);

// Null on failure; GetLastError() then gives ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryA(LPCSTR name);
// Null on failure; GetLastError() then gives ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);

// The entry `funcao` of a windows' library loaded by name. A library's Qt
// windows are built apart from it ("lumetaqt.dll" beside liblumeta.so,
// "nuvrelqt.dll" beside libnuvrel.so), so that the library itself links no
// Qt and a program without windows never loads them; every such library is
// reached through here. It is loaded the first time an entry is asked for in
// a program that holds Qt's widgets (no window is drawn without them) and
// stays loaded for the life of the process. Null when the program holds no
// widgets (nothing loaded, nothing said: a program without windows), and when
// the library is missing, does not load or lacks the entry: then one line on
// stderr names the library (and the entry) and why, once; the caller goes on
// without that window. The caller's last error is left as it was.
FARPROC FuncaoBibliotecaJanelas(LPCSTR biblioteca, LPCSTR funcao);

// The framework's wrappers, the same calls here.
inline HMODULE AfxLoadLibrary(LPCSTR name) { return LoadLibraryA(name); }
inline BOOL AfxFreeLibrary(HMODULE module) { return FreeLibrary(module); }
