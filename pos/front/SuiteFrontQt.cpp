/*
 * Hands grid set-up, the memory-check timer and the about box to the suite libraries.
 */
#include "pos/front/SuiteFront.h"

#include "suite/corvel/Corvel.h"
#include "suite/sintel/SintelTimer.h"

void IniciaGradesSuite() { InicializaGrid(); }

bool IniciaTimerMemoria(QObject* janela) { return ZTSetTimerCheckMemory(janela); }

bool MostraSobreSuite() {
    ZTAboutBox("Tovra ECF", "JQ", 128);
    // Fixed result: it says nothing about the box.
    return true;
}
