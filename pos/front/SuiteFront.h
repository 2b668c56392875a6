#pragma once
// The till's few calls into the suite's libraries and window-class registry,
// kept in one place. The calls into the window libraries (Corvel, Sintel) are
// defined with the windows (SuiteFrontQt.cpp).
class QObject;

// Corvel's grid controls.
void IniciaGradesSuite();
// The foundation's window classes.
void RegistraClassesJanelaSuite();
// Registers the logo window class "ZTDIBWND" once per process.
void RegistraClasseDibWnd();
inline constexpr const char* kClasseDibWnd = "ZTDIBWND";
// Sintel's memory-check timer on the frame; true when started.
bool IniciaTimerMemoria(QObject* janela);
// Corvel's about box for "Tovra ECF", module "JQ", resource 128.
bool MostraSobreSuite();
