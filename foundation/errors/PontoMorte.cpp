/*
 * Reports each point passed to the observer, then raises SIGKILL if the environment variable names
 * that point.
 */
#include "foundation/errors/PontoMorte.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
std::mutex g_mutex;
FuncaoPontoMorte g_observador;
}  // namespace

FuncaoPontoMorte DefineObservadorPontoMorte(FuncaoPontoMorte observador) {
    std::scoped_lock trava(g_mutex);
    std::swap(g_observador, observador);
    return observador;
}

void PontoMorte(const char* nome, const char* variavel) {
    // The observer is copied under the lock and called after its release, so it may itself install
    // another observer without deadlock.
    FuncaoPontoMorte observador;
    {
        std::scoped_lock trava(g_mutex);
        observador = g_observador;
    }
    if (observador) observador(nome);
    const char* ponto = variavel ? std::getenv(variavel) : nullptr;
    if (ponto && nome && std::strcmp(ponto, nome) == 0) std::raise(SIGKILL);
}
