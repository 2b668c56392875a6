// zt-balanca-sim: the simulated scale as a program, for the demo. Runs until
// SIGTERM or SIGINT and prints the COM name the serial map gave it.
//   zt-balanca-sim [--demo]
// --demo also points the till at it: HKLM "Software\ZT Rezoruvi\Tovra ECF\Balança"
// "Porta" = that COM name and "Modelo" = "Filizola BP", and writes
// a weight of 1,250 kg into the control file when there is none.
#include <poll.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "devices/scale/BalancaSimulada.h"
#include "platform/win/CodePage.h"
#include "platform/win/Registry.h"

namespace {
volatile std::sig_atomic_t g_fim = 0;
void Termina(int) { g_fim = 1; }

bool Grava(const char* nome, const std::string& valor) {
    HKEY chave = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\ZT Rezoruvi\\Tovra ECF\\Balança\\", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &chave, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = RegSetValueExA(chave, nome, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                                   static_cast<DWORD>(valor.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(chave);
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    bool demo = false;
    for (int i = 1; i < argc; ++i) demo = demo || std::strcmp(argv[i], "--demo") == 0;
    std::signal(SIGTERM, Termina);
    std::signal(SIGINT, Termina);

    CBalancaSimulada balanca;
    std::string erro;
    if (!balanca.Inicia(&erro)) {
        std::fprintf(stderr, "zt-balanca-sim: %s\n", Cp1252ToUtf8(erro).c_str());
        return 1;
    }
    if (demo) {
        struct stat st {};
        if (stat(CBalancaSimulada::CaminhoControle().c_str(), &st) != 0) CBalancaSimulada::Controle("weight 01250");
        if (!Grava("Porta", balanca.Porta()) || !Grava("Modelo", "Filizola BP"))
            std::fprintf(stderr, "zt-balanca-sim: could not write the scale's port setting\n");
    }
    std::printf("zt-balanca-sim: %s %s\n", balanca.Porta().c_str(), CBalancaSimulada::CaminhoDispositivo().c_str());
    std::fflush(stdout);
    while (!g_fim) poll(nullptr, 0, 200);
    balanca.Para();
    return 0;
}
