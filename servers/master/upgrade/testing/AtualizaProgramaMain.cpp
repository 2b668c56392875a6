// Runs one call of the master store on a company in a process of its own,
// so a test can kill it at a chosen file operation:
//   zt_atualiza_programa <company> atualiza <version>   AtualizaVersoes
//   zt_atualiza_programa <company> versoes              GetVersoes
// as user 1 in session ZT_SESSAO_TESTE. Prints the HRESULT (and the data
// version) on standard output.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "servers/master/MestreBase.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    CMestreBase base;
    // Binds the company even when the other servers cannot be reached.
    const char* sessao = std::getenv("ZT_SESSAO_TESTE");
    base.Inicializa(argv[1], 1, sessao ? std::atoi(sessao) : 0, kCompilacaoMestre);
    HRESULT hr = E_FAIL;
    if (std::strcmp(argv[2], "atualiza") == 0 && argc > 3) {
        hr = base.AtualizaVersoes(10, static_cast<uint16_t>(std::atoi(argv[3])), 0);
        std::printf("%d\n", hr);
    } else {
        uint16_t s = 0, d = 0, i = 0;
        hr = base.GetVersoes(&s, &d, &i);
        std::printf("%d %u\n", hr, unsigned(d));
    }
    return 0;
}
