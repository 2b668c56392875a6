#pragma once
// The printer layer's Qt windows (the status windows, the configuration
// dialog) are built apart from liblumeta.so, into liblumetaqt.so (the qt/
// folders), so that the library itself links no Qt and a program without
// windows (the installer) never loads it. Their entries are asked for by name
// through the platform's windows' loader (FuncaoBibliotecaJanelas in
// platform/win/Library.h): null when the program holds no Qt widgets or the
// library or entry is missing; there is then no window to draw.
#include "platform/win/Library.h"

inline constexpr const char* kBibliotecaJanelasLumeta = "lumetaqt.dll";
