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

// The framework's wrappers, the same calls here.
inline HMODULE AfxLoadLibrary(LPCSTR name) { return LoadLibraryA(name); }
inline BOOL AfxFreeLibrary(HMODULE module) { return FreeLibrary(module); }
