#pragma once
// The fiscal day's windows (dialogs 105, 106, 108, 117 and 123) over their
// logic (VendaroDia.h), and the input lock of the till's windows.
#include "pos/front/VendaroDia.h"

// Runs the dialog's window modally; what the sales screen's runner is in the program.
int ExecutaDialogoDiaQt(CDialogoDia& dialogo);

// Installs the lock of keyboard and mouse on the application: while
// InputBlocked() a filter drops every key and mouse event to its windows.
// Call once, after the QApplication exists.
void InstalaBloqueioEntrada();
