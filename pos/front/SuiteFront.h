#pragma once
// The till's few calls into the suite's libraries and window-class registry,
// kept in one place. The calls into the window libraries (Corvel, Sintel) are
// defined with the windows (SuiteFrontQt.cpp).
class QKeyEvent;
class QObject;
class QWidget;

// Corvel's grid controls.
void IniciaGradesSuite();
// The foundation's window classes.
void RegistraClassesJanelaSuite();
// Registers the logo window class "ZTDIBWND" once per process.
void RegistraClasseDibWnd();
inline constexpr const char* kClasseDibWnd = "ZTDIBWND";
// Sintel's memory-check timer on the frame; true when started.
bool IniciaTimerMemoria(QObject* janela);
// The till's context help: a dialog whose Part gives F1 names the till's
// program file for the help index (so its topics are found whichever program
// shows it), and F1 opens the topic of the focused control (or of the dialog)
// for module "JQ". TeclaAjudaTovra answers true when it took the key.
inline constexpr const char* kProgramaAjudaTovra = "Vendaro";
void PreparaAjudaTovra(QWidget* dialogo);
bool TeclaAjudaTovra(QWidget* dialogo, QKeyEvent* evento);
// Corvel's about box for "Tovra ECF", module "JQ", resource 128.
bool MostraSobreSuite();
