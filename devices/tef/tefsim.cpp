// tefsim: the simulated TEF payment manager as a program. Runs until SIGTERM
// or SIGINT, answering in $ZT_ROOT's TEF folders.
//   tefsim [--intervalo MS] [--demo]
// --demo first writes the demo's TEF settings where missing: the default
// folders of "DiretoriosTEF" and the company name of field 716-000.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/Registry.h"

#include "devices/tef/GerenciadorTEFSimulado.h"

namespace {
std::atomic<bool> g_fim{false};
void Termina(int) { g_fim = true; }

void GravaSeFaltar(const char* subchave, const char* nome, const std::string& valor) {
    HKEY chave = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, subchave, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &chave, nullptr) !=
        ERROR_SUCCESS)
        return;
    DWORD tipo = 0, tamanho = 0;
    if (RegQueryValueExA(chave, nome, nullptr, &tipo, nullptr, &tamanho) != ERROR_SUCCESS || tamanho <= 1)
        RegSetValueExA(chave, nome, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                       static_cast<DWORD>(valor.size() + 1));
    RegCloseKey(chave);
}

void PreparaDemo() {
    const char* pastas[8][2] = {{"DirReq_V_A_R", "c:\\tef_dial\\req"},    {"DirRes_V_A_R", "c:\\tef_dial\\resp"},
                                {"DirReq_PAYGO", "c:\\paygo\\req"},       {"DirRes_PAYGO", "c:\\paygo\\resp"},
                                {"DirReq_TECBAN", "c:\\tef_disc\\req"},   {"DirRes_TECBAN", "c:\\tef_disc\\resp"},
                                {"DirReq_HIPERCARD", "c:\\hipertef\\req"}, {"DirRes_HIPERCARD", "c:\\hipertef\\resp"}};
    for (const auto& p : pastas) GravaSeFaltar("Software\\ZT Rezoruvi\\Tovra ECF\\TEF\\DiretoriosTEF", p[0], p[1]);
    GravaSeFaltar("Software\\ZT Rezoruvi\\Tovra ECF\\TEF", "Empresa", "ZT Rezoruvi");
}
}  // namespace

int main(int argc, char** argv) {
    unsigned intervalo = 50;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--intervalo") == 0) intervalo = static_cast<unsigned>(std::atoi(argv[i + 1]));
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--demo") == 0) PreparaDemo();
    std::signal(SIGTERM, Termina);
    std::signal(SIGINT, Termina);
    CGerenciadorTEFSimulado gerenciador(true);
    std::printf("tefsim: %zu pares de pastas\n", gerenciador.Pares().size());
    std::fflush(stdout);
    gerenciador.Executa(g_fim, intervalo);
    return 0;
}
