// zt-instala: installs the till on this computer (ZT_ROOT). Usage:
//   zt-instala [pasta-de-dados] [--relogio-simulado]
// The data folder defaults to the one of the build's sources. With
// --relogio-simulado, when this computer's date lies outside 1927-2026 (the
// system's dates end on 31/12/2026), the clock of the installation is set to
// run from a moment in 2026.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/dates/Relogio.h"
#include "platform/win/CodePage.h"
#include "pos/front/Instalador.h"

#ifndef ZT_DADOS_PADRAO
#define ZT_DADOS_PADRAO "data"
#endif

namespace {
void Escreve(const std::string& cp1252) { std::printf("%s\n", Cp1252ToUtf8(cp1252).c_str()); }
}  // namespace

int main(int argc, char** argv) {
    std::string dados = ZT_DADOS_PADRAO;
    bool relogio = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--relogio-simulado") == 0)
            relogio = true;
        else
            dados = argv[i];
    }
    // The till and its libraries are built beside the installer.
    const ResultadoInstalacao r = InstalaTovra(dados, PastaProgramaAtual());
    for (const auto& linha : r.feito) Escreve(linha);
    if (!r.ok) {
        Escreve("Instalação interrompida: " + r.erro);
        return 1;
    }
    if (relogio) {
        SYSTEMTIME real{};
        FileTimeParaSystemTime(HoraLocalDaMaquina(), real);
        if (real.wYear < 1927 || real.wYear > 2026) {
            if (LeValorDataHoraSimulada().empty()) {
                const SYSTEMTIME inicio = MontaSystemTime(1, 6, 2026, real.wHour, real.wMinute, real.wSecond);
                if (GravaDataHoraSimulada(inicio) != ERROR_SUCCESS) {
                    Escreve("Não foi possível acertar o relógio simulado.");
                    return 1;
                }
            }
            Escreve("A data deste computador está fora de 1927-2026: o Tovra ECF usa um relógio simulado em 2026 "
                    "(ZT_DATETIME).");
        }
    }
    return 0;
}
