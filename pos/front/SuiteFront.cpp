#include "pos/front/SuiteFront.h"

#include "foundation/ui/JanelasSuite.h"
#include "suite/corvel/Corvel.h"
#include "suite/sintel/SintelTimer.h"

// Resolved when the library is linked; null otherwise.
extern void InicializaGrid() __attribute__((weak));
extern void ZTAboutBox(const std::string& titulo, const std::string& modulo, int recurso) __attribute__((weak));
extern bool ZTSetTimerCheckMemory(HWND janela) __attribute__((weak));

void IniciaGradesSuite() {
    if (InicializaGrid) InicializaGrid();
}

void RegistraClassesJanelaSuite() { RegistraClassesJanela(); }

void RegistraClasseDibWnd() { RegistraClasseJanela(kClasseDibWnd); }

bool IniciaTimerMemoria(HWND janela) {
    if (!ZTSetTimerCheckMemory) return true;
    return ZTSetTimerCheckMemory(janela);
}

bool MostraSobreSuite() {
    if (!ZTAboutBox) return false;
    ZTAboutBox("Tovra ECF", "JQ", 128);
    return true;
}
