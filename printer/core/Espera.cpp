/*
 * Runs timed waits through one replaceable, process-wide function guarded by a mutex.
 */
#include "printer/core/Espera.h"

#include <mutex>
#include <utility>

#include "platform/win/System.h"

namespace {

std::mutex g_mutexEspera;
FuncaoEspera g_espera;

}  // namespace

void EsperaLumeta(DWORD milissegundos) {
    FuncaoEspera espera;
    {
        // Only the copy is locked, so a running wait may itself call DefineEsperaLumeta without
        // deadlock.
        std::scoped_lock trava(g_mutexEspera);
        espera = g_espera;
    }
    if (espera)
        espera(milissegundos);
    else
        Sleep(milissegundos);
}

FuncaoEspera DefineEsperaLumeta(FuncaoEspera espera) {
    std::scoped_lock trava(g_mutexEspera);
    return std::exchange(g_espera, std::move(espera));
}
