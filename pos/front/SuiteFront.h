#pragma once
// The till's few calls into the foundation's window-class registry, kept in
// one place. The calls into the window libraries (Corvel, Sintel) are made by
// the windows themselves (qt/SuiteFrontQt.h).

// The foundation's window classes.
void RegistraClassesJanelaSuite();
// Registers the logo window class "ZTDIBWND" once per process.
void RegistraClasseDibWnd();
inline constexpr const char* kClasseDibWnd = "ZTDIBWND";
