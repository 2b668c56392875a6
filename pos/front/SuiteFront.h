#pragma once
// The till's few calls into the suite's libraries and window-class registry,
// kept in one place. A suite library that is not part of the build leaves its
// call doing nothing.
#include "platform/win/WinTypes.h"

// Corvel's grid controls.
void IniciaGradesSuite();
// The foundation's window classes.
void RegistraClassesJanelaSuite();
// Registers the logo window class "ZTDIBWND" once per process.
void RegistraClasseDibWnd();
inline constexpr const char* kClasseDibWnd = "ZTDIBWND";
// Sintel's memory-check timer on the frame; true when started (or when the
// library is absent: the frame does not depend on it).
bool IniciaTimerMemoria(HWND janela);
// Corvel's about box for "Tovra ECF", module "JQ", resource 128; false when
// the library is absent.
bool MostraSobreSuite();
