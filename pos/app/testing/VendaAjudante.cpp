// A till for the item sale's crash tests, run as its own process on the
// ZT_ROOT the test prepared (installation, company files, simulated printer,
// the control record in controle.bin):
//   zt_venda_ajudante vende    sells product 4 twice, cancels item 1, sells again
//   zt_venda_ajudante vende-desconto-recusado
//                              sells product 4, then product 4 with 3 % off,
//                              a discount the (Epson) printer refuses: it
//                              prints the item and takes it off again
//   zt_venda_ajudante inicio   the sales screen's start: a coupon left open is
//                              rebuilt from the mirror and cancelled
// ZT_PONTO_MORTE names the point where it kills itself; ZT_VENDA_PAUSA_EM
// names one where it arms the simulated printer to stop inside its next
// commit (creating ZT_VENDA_PAUSA_ARQ there), for the test to kill it;
// ZT_VENDA_MORTE_EM and ZT_VENDA_MORTE_VEZ kill it at the n-th pass of a point.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/errors/PontoMorte.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/VendaroVizinhosApp.h"
#include "pos/front/VendaroItem.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/ZTAppInfo.h"
#include "pos/front/testing/ControlesItemFalsos.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"

namespace {

std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    const std::string passo = argv[1];
    AfxSetRegistryKey("ZT Rezoruvi");
    AfxSetProfileName("Vendaro");
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend backend(caixas);
    DefineEsperaLumeta([](DWORD) {});

    const std::string bruto = Le(ZtPath("controle.bin"));
    CZTAppInfo app;
    if (bruto.size() != sizeof(REG_DPL_CONTROLE)) return 65;
    std::memcpy(&app.GetControle(), bruto.data(), sizeof(REG_DPL_CONTROLE));
    app.SetPastaExportacao(ZtPath("exporta/"));
    if (!InicializaImpressoraFiscal()) return 66;

    const char* pausaEm = std::getenv("ZT_VENDA_PAUSA_EM");
    const char* pausaArq = std::getenv("ZT_VENDA_PAUSA_ARQ");
    if (pausaEm && pausaArq)
        DefineObservadorPontoMorte([=](const char* nome) {
            if (std::strcmp(nome, pausaEm) != 0) return;
            std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "pause-commit " << pausaArq << "\n";
        });
    const char* morteEm = std::getenv("ZT_VENDA_MORTE_EM");
    const char* morteVez = std::getenv("ZT_VENDA_MORTE_VEZ");
    if (morteEm && morteVez)
        DefineObservadorPontoMorte([=, vezes = std::make_shared<int>(0)](const char* nome) {
            if (std::strcmp(nome, morteEm) == 0 && ++*vezes == std::atoi(morteVez)) ::kill(::getpid(), SIGKILL);
        });

    CTelaFormularioFalsa tela;
    CImpressoraTela impressora;
    CVendaroVizinhosApp vizinhos(app);
    CVendaroFormViewLogica logica(tela, vizinhos, impressora, app);
    vizinhos.Liga(logica, nullptr);
    vizinhos.Adaptador()->SetDialogos({});
    CControlesItemFalsos controles;
    controles.produto.lPonteiroProduto = 4;
    logica.SetControlesItem(&controles);
    int resultado = 0;
    if (passo == "vende") {
        const auto item = [&] {
            tela.valores[ctl::Quantidade] = 100000000;
            tela.casas[ctl::Quantidade] = 3;
            tela.valores[ctl::ValorUnitario] = 298000000;
            tela.casas[ctl::ValorUnitario] = 2;
            tela.valores[ctl::DescontoUnitario] = 0;
            logica.OnVenderItem();
        };
        item();
        item();
        if (!logica.CancelaItemCupom(1)) resultado = 2;
        item();
        if (logica.Venda().itens.size() != 3) resultado = 3;
    } else if (passo == "vende-desconto-recusado") {
        tela.valores[ctl::Quantidade] = 100000000;
        tela.casas[ctl::Quantidade] = 3;
        tela.valores[ctl::ValorUnitario] = 298000000;
        tela.casas[ctl::ValorUnitario] = 2;
        tela.valores[ctl::DescontoUnitario] = 0;
        logica.OnVenderItem();
        std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "fail EPSON_Fiscal_Desconto_Acrescimo_Item 1 once\n";
        tela.valores[ctl::Quantidade] = 100000000;
        tela.casas[ctl::Quantidade] = 3;
        tela.valores[ctl::ValorUnitario] = 298000000;
        tela.casas[ctl::ValorUnitario] = 2;
        // A unit discount the till's limit allows (10, as a percentage or an amount).
        app.GetControle().vDescontoMaximo = 100000;
        tela.percentual = true;
        tela.valores[ctl::DescontoUnitario] = 300000000;   // 3 %
        tela.casas[ctl::DescontoUnitario] = 2;
        logica.OnVenderItem();
        if (logica.Venda().itens.size() != 2 || logica.Venda().itens[1].cCancelado != 1) {
            std::fprintf(stderr, "itens %zu; caixas: %s\n", logica.Venda().itens.size(), caixas->Texts().c_str());
            resultado = 5;
        }
    } else if (passo == "inicio") {
        logica.ReiniciaCupom();
        resultado = logica.Venda().cupomAberto ? 4 : 0;
    } else {
        resultado = 64;
    }
    logica.SetControlesItem(nullptr);
    FinalizaImpressoraFiscal();
    return resultado;
}
