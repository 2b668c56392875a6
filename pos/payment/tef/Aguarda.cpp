#include "pos/payment/tef/Aguarda.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {
std::mutex g_mutex;
FuncaoAguarda g_espera;
FuncaoPontoMorte g_observador;
}  // namespace

void Aguarda(WORD milissegundos) {
    FuncaoAguarda espera;
    {
        std::scoped_lock trava(g_mutex);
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

FuncaoPontoMorte DefineObservadorPontoMorte(FuncaoPontoMorte observador) {
    std::scoped_lock trava(g_mutex);
    std::swap(g_observador, observador);
    return observador;
}

void PontoMorteTEF(const char* nome) {
    FuncaoPontoMorte observador;
    {
        std::scoped_lock trava(g_mutex);
        observador = g_observador;
    }
    if (observador) observador(nome);
    const char* ponto = std::getenv("ZT_TEF_PONTO_MORTE");
    if (ponto && nome && std::strcmp(ponto, nome) == 0) std::raise(SIGKILL);
}
