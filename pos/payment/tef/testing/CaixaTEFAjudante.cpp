// A till for the TEF crash tests, run as its own process:
//   zt_tef_caixa_ajudante venda <module>       a card sale, confirmed, then the pending state cleared
//   zt_tef_caixa_ajudante venda-ncn <module>   a card sale, not confirmed
//   zt_tef_caixa_ajudante inicio <module>      the start-up check
// ZT_TEF_PONTO_MORTE names the point where it kills itself. Waits poll the
// simulated manager (a process) in short real steps; a printer-layer wait
// lasts until the manager has answered the activity check.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/win/Profile.h"
#include "platform/win/ZtRoot.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/tef/Aguarda.h"
#include "pos/payment/tef/VendaroTEF.h"
#include "pos/payment/testing/TelaVendaFalsa.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

bool StatusPresente() {
    struct stat st {};
    for (const char* pasta : {"c/tef_dial/resp/IntPos.sts", "c/tef_disc/resp/IntPos.sts"})
        if (::stat(ZtPath(pasta).c_str(), &st) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 64;
    const std::string passo = argv[1];
    const char modulo = static_cast<char>(std::atoi(argv[2]));
    AfxSetRegistryKey("ZT Rezoruvi");
    AfxSetProfileName("Vendaro");
    // The long waits (the manager check's 3000 ms, the printer layer's
    // 1000 ms steps) last until the manager has answered, within a generous
    // bound; the polls of 300 ms take a millisecond.
    const auto espera = [](DWORD ms) {
        if (ms < 1000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        for (int i = 0; i < 20000 && !StatusPresente(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    CAguardaSubstituta aguarda([&](WORD ms) { espera(ms); });
    CEsperaSubstituta esperaLumeta([&](DWORD ms) { espera(ms); });
    CTelaVendaFalsa tela;

    if (passo == "inicio") {
        REG_DPL_CONTROLE controle{};
        controle.cModuloTEF = static_cast<uint8_t>(modulo);
        CVendaroPagamento pagamento(tela, controle);
        if (pagamento.VerificaTEFPendente()) return 0;
        for (const auto& c : tela.Chamadas()) std::fprintf(stderr, "tela: %s\n", c.c_str());
        return 1;
    }
    CVendaroTEF tef(&tela, modulo);
    bool comprovante = false;
    if (!tef.EnviaRequisicaoCartao("1000", "1", comprovante)) return 2;
    if (passo == "venda-ncn") return tef.ConfirmaTransacao(false, true, true) == EResultadoConfirmacao::Falhou ? 3 : 0;
    if (tef.ConfirmaTransacao(true, false, true) != EResultadoConfirmacao::Enviada) return 3;
    PontoMorteTEF(morte::TEFAntesLimpar);
    SalvaTEFRegistry("QtdTEF", "0");
    SalvaTEFRegistry("TEF-Confirmando", "0");
    SalvaTEFRegistry("TEF-Impressao-1", "");
    SalvaTEFRegistry("TEF-Resposta-1", "");
    SalvaTEFRegistry("ModuloTEF", "0");
    return 0;
}
