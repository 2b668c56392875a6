// zt-dia-soak: a day at the till for the crash soak, run as its own process on
// the ZT_ROOT the soak prepared (installation, company files, simulated
// printer, TEF folders, the control record in controle.bin):
//   zt-dia-soak dia      the till's start (an interrupted closing ended, the
//                        pending TEF settled, a coupon left open cancelled),
//                        then the day's steps from the one soak/passo names
//   zt-dia-soak envia    the day's movements sent to the central database
// A step is one coupon: three items sold, then by the step's number paid in
// cash with change, by cheque after an item cancellation, in exact cash (the
// card's place, see the executor), or cancelled while open. soak/passo moves on only
// after a step ended, so a step the process died in runs again from scratch
// (what the start left of it is the start's business).
//
// ZT_SOAK_MORRE_EM=N kills the process (SIGKILL) at the N-th named kill point
// it passes; with ZT_SOAK_PAUSA_ARQ set it instead arms the simulated printer
// to stop inside its next commit (creating that file), for the soak to kill it
// there. ZT_SOAK_CUPONS gives the number of coupons (8 unless set).
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/text/MoedaTexto.h"
#include "platform/win/Profile.h"
#include "platform/win/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/VendaroVizinhosApp.h"
#include "pos/front/VendaroItem.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/payment/FinalizaResumido.h"
#include "pos/payment/tef/Aguarda.h"
#include "pos/payment/testing/JanelaControlesFalsa.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "pos/front/testing/ControlesItemFalsos.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"

namespace {

// Exit codes the soak reads.
enum : int { kFim = 0, kErroUso = 64, kErroControle = 65, kErroImpressora = 66, kErroPasso = 70, kErroEnvio = 71 };

std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

// soak/passo: the next step, written whole or not at all.
int LePasso() { return std::atoi(Le(ZtPath("soak/passo")).c_str()); }
void GravaPasso(int passo) {
    std::filesystem::create_directories(ZtPath("soak"));
    const std::string tmp = ZtPath("soak/passo.tmp");
    {
        std::ofstream s(tmp, std::ios::binary | std::ios::trunc);
        s << passo << "\n";
    }
    std::filesystem::rename(tmp, ZtPath("soak/passo"));
}

// The kill at the N-th point passed (or the printer armed to stop there).
void ArmaMorte() {
    const char* em = std::getenv("ZT_SOAK_MORRE_EM");
    if (!em || std::atol(em) <= 0) return;
    const long alvo = std::atol(em);
    const char* pausa = std::getenv("ZT_SOAK_PAUSA_ARQ");
    const std::string arquivo = pausa ? pausa : "";
    auto passados = std::make_shared<long>(0);
    DefineObservadorPontoMorte([=](const char* nome) {
        if (++*passados != alvo) return;
        std::ofstream(ZtPath("soak/ponto"), std::ios::binary | std::ios::trunc) << nome << "\n";
        if (arquivo.empty()) std::raise(SIGKILL);
        std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "pause-commit " << arquivo << "\n";
    });
}

// How the step pays: by the step's number.
enum class EPagamento { Dinheiro, Cheque, Cartao, Cancela };
EPagamento PagamentoDoPasso(int passo) { return static_cast<EPagamento>(passo % 4); }

std::string Digitos(int64_t valor4) { return std::to_string(valor4 / 100); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return kErroUso;
    const std::string modo = argv[1];
    AfxSetRegistryKey("ZT Rezoruvi");
    AfxSetProfileName("Vendaro");
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend backend(caixas);
    // The TEF manager answers at each of the till's and the printer layer's waits.
    CGerenciadorTEFTeste gerenciador;
    CAguardaSubstituta aguarda([&](WORD) { gerenciador.Varre(); });
    CEsperaSubstituta esperaLumeta([&](DWORD) { gerenciador.Varre(); });

    const std::string bruto = Le(ZtPath("controle.bin"));
    CZTAppInfo app;
    if (bruto.size() != sizeof(REG_DPL_CONTROLE)) return kErroControle;
    std::memcpy(&app.GetControle(), bruto.data(), sizeof(REG_DPL_CONTROLE));
    app.SetPastaExportacao(ZtPath("exporta/"));

    if (modo == "envia") {
        const REG_DPL_CONTROLE& c = app.GetControle();
        return CVendaroDados().AtualizaMovimentosECF(app.GetCodigoEmpresa(), c.iUsuario, c.lSessao, false)
                   ? kFim
                   : kErroEnvio;
    }
    if (modo != "dia") return kErroUso;
    std::filesystem::create_directories(ZtPath("soak"));
    if (!InicializaImpressoraFiscal()) return kErroImpressora;
    ArmaMorte();

    CTelaFormularioFalsa tela;
    CImpressoraTela impressora;
    CVendaroVizinhosApp vizinhos(app);
    CVendaroFormViewLogica logica(tela, vizinhos, impressora, app);
    vizinhos.Liga(logica, nullptr);
    SDialogosPagamento dialogos;
    dialogos.leCheques = [](std::string& banco, std::string& agencia, std::string& conta, std::string& compensacao,
                            std::string& numero) {
        banco = "001";
        agencia = "1234";
        conta = "567890";
        compensacao = "018";
        numero = "000123";
        return true;
    };
    dialogos.solicitaOperadora = [](const std::string&, int32_t& administradora, BYTE& creditoDebito) {
        administradora = 1;
        creditoDebito = 1;
        return true;
    };
    vizinhos.Adaptador()->SetDialogos(dialogos);
    CControlesItemFalsos controles;
    controles.produto.lPonteiroProduto = 4;
    logica.controlesItem = &controles;

    // The summary closing as the operator types it: one amount, one kind.
    EPagamento pagamento = EPagamento::Dinheiro;
    vizinhos.SetExecutorResumido([&](IVendaroTelaVenda& t) {
        CJanelaControlesFalsa janela;
        CFinalizaResumido dialogo(janela, t, app.GetControle(), [](int32_t& forma) {
            forma = 3;   // the first card of the summary closing's list
            return true;
        });
        dialogo.OnInitDialog();
        const int64_t total = dialogo.TotalPagar();
        // The card step pays the exact amount in cash: the card through the
        // simulated TEF manager does not get its approval in this process yet.
        const std::string valor = pagamento == EPagamento::Dinheiro ? Digitos(total + 500000) + "d"
                                  : pagamento == EPagamento::Cheque ? Digitos(total) + "c"
                                                                    : Digitos(total) + "d";
        janela.SetTexto(kResValor, valor);
        dialogo.OnChangeValor();
        return dialogo.OnFinaliza();
    });

    // The start.
    logica.OnInitialUpdate({[&](int) { gerenciador.Varre(); }, [](int) {}});
    if (logica.cupomAberto) return kErroPasso;

    const int cupons = std::getenv("ZT_SOAK_CUPONS") ? std::atoi(std::getenv("ZT_SOAK_CUPONS")) : 8;
    int resultado = kFim;
    for (int passo = LePasso(); passo < cupons && resultado == kFim; ++passo) {
        pagamento = PagamentoDoPasso(passo);
        for (int i = 0; i < 3; ++i) {
            tela.valores[ctl::Quantidade] = 100000000;
            tela.casas[ctl::Quantidade] = 3;
            tela.valores[ctl::ValorUnitario] = 298000000;
            tela.casas[ctl::ValorUnitario] = 2;
            tela.valores[ctl::DescontoUnitario] = 0;
            logica.OnVenderItem();
        }
        if (logica.Itens().size() != 3) {
            std::fprintf(stderr, "passo %d: %zu itens vendidos\n", passo, logica.Itens().size());
            resultado = kErroPasso;
            break;
        }
        if (pagamento == EPagamento::Cheque && !logica.CancelaItemCupom(2)) resultado = kErroPasso;
        if (pagamento == EPagamento::Cancela) {
            if (!vizinhos.CancelaCupomFiscal(logica)) resultado = kErroPasso;
        } else {
            // The form shows the subtotal as text; this fake screen keeps the
            // text apart from the value, so it is written as the window would.
            tela.textos[ctl::SubTotal] = FormataCYCasas(CURRENCY{.int64 = logica.Cabecalho().vValorTotal}, 2);
            logica.OnFinalizaResumido();
        }
        if (logica.cupomAberto) {
            std::fprintf(stderr, "passo %d: cupom ainda aberto (%s)\n", passo,
                         caixas->shown().empty() ? "" : caixas->shown().back().text.c_str());
            resultado = kErroPasso;
        }
        if (resultado == kFim) GravaPasso(passo + 1);
    }
    logica.controlesItem = nullptr;
    FinalizaImpressoraFiscal();
    return resultado;
}
