#pragma once
// The windows' calls into the suite's window libraries (Corvel, Sintel).
#include "pos/front/SuiteFront.h"

class QKeyEvent;
class QObject;
class QWidget;

// Corvel's grid controls.
void IniciaGradesSuite();
// Sintel's memory-check timer on the frame; true when started.
bool IniciaTimerMemoria(QObject* janela);
// The till's context help: a prepared dialog names the till's program
// file for the help index (so its topics are found whichever program
// shows it), and F1 opens the topic of the focused control (or of the dialog)
// for module "JQ". TeclaAjudaTovra answers true when it took the key.
inline constexpr const char* kProgramaAjudaTovra = "Vendaro";
void PreparaAjudaTovra(QWidget* dialogo);
bool TeclaAjudaTovra(QWidget* dialogo, QKeyEvent* evento);
// Corvel's about box for "Tovra ECF", module "JQ", resource 128.
bool MostraSobreSuite();
