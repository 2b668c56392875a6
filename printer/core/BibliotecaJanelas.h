#pragma once
// The printer layer's Qt windows (the status windows, the configuration
// dialog) are built apart from liblumeta.so, into liblumetaqt.so
// ("lumetaqt.dll", the qt/ folders), so that the library itself links no Qt
// and a program without windows (the installer) never loads it. The windows'
// library is loaded by name the first time a window is to be drawn in a
// program that holds Qt's widgets (no Qt application runs without them), and
// stays loaded for the life of the process.
#include "platform/win/Library.h"

// The windows' library export `nome`; null when the program holds no Qt
// widgets or the library cannot be loaded: there is then no window to draw.
// The caller's last error is left as it was.
FARPROC FuncaoJanelasQt(const char* nome);
