// tefsim: the simulated TEF payment manager as a program. Runs until SIGTERM
// or SIGINT, answering in $ZT_ROOT's TEF folders.
//   tefsim [--intervalo MS]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devices/tef/GerenciadorTEFSimulado.h"

namespace {
std::atomic<bool> g_fim{false};
void Termina(int) { g_fim = true; }
}  // namespace

int main(int argc, char** argv) {
    unsigned intervalo = 50;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--intervalo") == 0) intervalo = static_cast<unsigned>(std::atoi(argv[i + 1]));
    std::signal(SIGTERM, Termina);
    std::signal(SIGINT, Termina);
    CGerenciadorTEFSimulado gerenciador(true);
    std::printf("tefsim: %zu pares de pastas\n", gerenciador.Pares().size());
    std::fflush(stdout);
    gerenciador.Executa(g_fim, intervalo);
    return 0;
}
