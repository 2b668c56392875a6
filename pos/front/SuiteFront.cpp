/*
 * Forwards window-class registration to the foundation and keeps no state itself.
 */
#include "pos/front/SuiteFront.h"

#include "foundation/ui/JanelasSuite.h"

void RegistraClassesJanelaSuite() { RegistraClassesJanela(); }

void RegistraClasseDibWnd() { RegistraClasseJanela(kClasseDibWnd); }
