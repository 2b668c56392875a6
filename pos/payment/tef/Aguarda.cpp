/*
 * Runs each wait through one process-wide replaceable function, or a real sleep when none is
 * installed.
 */
#include "pos/payment/tef/Aguarda.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {
std::mutex g_mutex;
FuncaoAguarda g_espera;
}  // namespace

void Aguarda(WORD milissegundos) {
    FuncaoAguarda espera;
    {
        std::scoped_lock trava(g_mutex);
        // Copied so the wait runs unlocked; it may even call DefineAguarda.
        espera = g_espera;
    }
    if (espera)
        espera(milissegundos);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milissegundos));
}

FuncaoAguarda DefineAguarda(FuncaoAguarda espera) {
    std::scoped_lock trava(g_mutex);
    std::swap(g_espera, espera);
    return espera;
}
