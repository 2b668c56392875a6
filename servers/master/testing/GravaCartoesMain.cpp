// Writes a card list of the short closing for company LOJA (the folder comes
// from ZT_ROOT's registry) as user 1 in session ZT_SESSAO_TESTE: arguments
// are the card payment forms. Runs under
// the kill shim in the tests that crash the writer: ZT_MORTE_NO_GRAVADOR names
// the operation to kill at, and the shim starts counting it only when the
// writer is called (the start-up's own log lines and opens do not count).
#include <cstdlib>

#include "servers/master/MestreBase.h"

int main(int argc, char** argv) {
    CMestreBase base;
    const char* sessao = std::getenv("ZT_SESSAO_TESTE");
    base.Inicializa("LOJA", 1, sessao ? std::atoi(sessao) : 0, kCompilacaoMestre);
    tagREG_TAB_JQ_ITENS_CARTAOPS tabela;
    for (int i = 1; i < argc; ++i) {
        tagREG_JQ_ITENS_CARTAOPS item{};
        const uint16_t forma = static_cast<uint16_t>(std::atoi(argv[i]));
        item.cDados[0] = static_cast<uint8_t>(forma & 0xFF);
        item.cDados[1] = static_cast<uint8_t>(forma >> 8);
        tabela.registros.push_back(item);
    }
    tabela.iQtd = static_cast<int32_t>(tabela.registros.size());
    if (const char* operacao = std::getenv("ZT_MORTE_NO_GRAVADOR")) setenv("ZT_SHIM_MORTE_OPERACAO", operacao, 1);
    return base.GravaFormaPagtoFechaResumidoItensCartao(tabela) == S_OK ? 0 : 1;
}
