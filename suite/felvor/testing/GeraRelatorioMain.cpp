// Writes a text report of n numbered lines to a file, for the tests that
// end the builder midway: zt_felvor_gera <file> <n> [<module> <report id>].
// The catalogue and the registry come from the caller's ZT_ROOT; the report
// is company EMP's. ZT_GERA_MEMORIA_LINHAS, when set, is the bytes of lines
// the builder holds before they go to its temporary file; ZT_GERA_CLIENTE,
// the client computer the report is written for.
#include <cstdlib>
#include <string>

#include "platform/com/ComServidor.h"
#include "suite/felvor/MontaRelatorio.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string modulo = argc > 4 ? argv[3] : "TS";
    const std::string id = argc > 4 ? argv[4] : "Teste";
    const char* cliente = std::getenv("ZT_GERA_CLIENTE");
    CZtComClienteDaThread doCliente(cliente ? cliente : "");
    CMontaRelatorio r;
    if (FAILED(r.Inicializa("EMP", 1, 1, "Empresa Teste", modulo, id, argv[1], "Relatório de teste", 0))) return 3;
    if (const char* memoria = std::getenv("ZT_GERA_MEMORIA_LINHAS"))
        r.SetMemoriaLinhas(static_cast<size_t>(std::atol(memoria)));
    const int n = std::atoi(argv[2]);
    for (int i = 0; i < n; ++i) {
        r.InicializaLinha();
        if (i == 0) r.AdicionaDetalhe(1, kRelTipoTexto, 12, 0, "", true);
        r.Adiciona("linha " + std::to_string(i + 1), 12);
        r.FinalizaLinha();
    }
    const HRESULT hr = r.GeraRelatorio();
    r.Finaliza();
    return FAILED(hr) ? 4 : 0;
}
