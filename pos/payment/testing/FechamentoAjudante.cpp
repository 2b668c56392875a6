// A till for the sale closing's crash tests, run as its own process on the
// ZT_ROOT the test prepared (printer, store, TEF folders, the sale's mirror):
//   zt_fechamento_ajudante fecha     closes the mirrored sale
//   zt_fechamento_ajudante cancela   cancels the mirrored sale's open coupon (F8)
//   zt_fechamento_ajudante cancela-ultimo   cancels the last closed coupon (F8, no coupon open)
//   zt_fechamento_ajudante contas    a bill payment by TEF
//   zt_fechamento_ajudante adm       the TEF administrative transaction (module 2)
//   zt_fechamento_ajudante inicio    the next start: the interrupted closing
//                                    ended (exit 2 when it could not be, the
//                                    mirror left alone), the pending TEF
//                                    settled, a coupon left open cancelled
//                                    with the mirror's sale
// ZT_TEF_PONTO_MORTE names the point where it kills itself; ZT_FECHA_PAUSA_EM
// names one where it arms the simulated printer to stop inside its next
// commit (creating ZT_FECHA_PAUSA_ARQ there), for the test to kill it. The simulated TEF
// manager runs in this process, one pass at each wait of the till.
// ZT_FECHA_GRAVACAO_FALHA=1 makes every write of the local store fail;
// ZT_FECHA_RESPOSTAS holds the answers of the message boxes in order
// (e.g. "7,6"); the till's exit hook ends the process with code 5.
// Every COO-log record the till writes is appended to $ZT_ROOT/logcoo.txt
// (its kind, one a line), for the test to count across the processes.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/tef/Aguarda.h"
#include "pos/payment/tef/VendaroTEF.h"
#include "pos/payment/testing/TelaVendaFalsa.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/ZTAppInfo.h"
#include "pos/store/ZTAppInfoEmpresa.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"

namespace {

std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

template <typename T>
std::vector<T> LeEspelho(const char* valor) {
    std::vector<BYTE> dados;
    std::vector<T> r;
    if (!GetProfileBinary("Cupom", valor, dados)) return r;
    r.resize(dados.size() / sizeof(T));
    if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), dados.data(), r.size() * sizeof(T));
    return r;
}

template <typename T>
void GravaEspelho(const char* valor, const std::vector<T>& registros) {
    static const BYTE vazio = 0;
    WriteProfileBinary("Cupom", valor, registros.empty() ? &vazio : reinterpret_cast<const BYTE*>(registros.data()),
                       static_cast<UINT>(registros.size() * sizeof(T)));
}

// The till's screen: its saves reach the profile's mirror.
class Tela : public CTelaVendaFalsa {
public:
    void GravaCupomCabecalho() override { GravaEspelho("Cabecalho", std::vector<REG_DPL_CX_CC>{GetVenda().cupom}); }
    void GravaCupomItens() override { GravaEspelho("ItensCupom", GetVenda().itens); }
    void GravaCupomParcelas() override { GravaEspelho("Parcelas", GetVenda().parcelas); }
    void GravaCupomCheques() override { GravaEspelho("Cheques", GetVenda().cheques); }
    void RegistraLogCOO(WORD tipo) override {
        CTelaVendaFalsa::RegistraLogCOO(tipo);
        std::ofstream(ZtPath("logcoo.txt"), std::ios::app) << tipo << "\n";
    }
    void LeVenda() {
        auto& v = GetVenda();
        const auto cab = LeEspelho<REG_DPL_CX_CC>("Cabecalho");
        v.cupom = cab.size() == 1 ? cab.front() : REG_DPL_CX_CC{};
        v.itens = LeEspelho<REG_DPL_CX_CI>("ItensCupom");
        v.parcelas = LeEspelho<REG_DPL_CX_CP>("Parcelas");
        v.cheques = LeEspelho<REG_DPL_CX_CP_CHQ>("Cheques");
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    const std::string passo = argv[1];
    AfxSetRegistryKey("ZT Rezoruvi");
    AfxSetProfileName("Vendaro");
    auto caixas = std::make_shared<ScriptedMessageBox>();
    if (const char* respostas = std::getenv("ZT_FECHA_RESPOSTAS")) {
        std::istringstream lista(respostas);
        for (std::string resposta; std::getline(lista, resposta, ',');)
            if (!resposta.empty()) caixas->QueueAnswer(std::atoi(resposta.c_str()));
    }
    ScopedMessageBoxBackend backend(caixas);
    ZtDefineEncerraPrograma([](int) { std::_Exit(5); });
    if (const char* falha = std::getenv("ZT_FECHA_GRAVACAO_FALHA"); falha && std::strcmp(falha, "1") == 0)
        ZtSetInjetorGravacaoLocal([] { return ZtFalhaGravacaoLocal::falha; });
    CGerenciadorTEFTeste gerenciador;
    CAguardaSubstituta aguarda([&](WORD) { gerenciador.Varre(); });
    CEsperaSubstituta esperaLumeta([&](DWORD) { gerenciador.Varre(); });

    const std::string bruto = Le(ZtPath("controle.bin"));
    REG_DPL_CONTROLE controle{};
    if (bruto.size() != sizeof controle) return 65;
    std::memcpy(&controle, bruto.data(), sizeof controle);
    CZTAppInfo app;
    app.SetPastaExportacao(ZtPath("exporta/"));
    if (!InicializaImpressoraFiscal()) return 66;

    const char* pausaEm = std::getenv("ZT_FECHA_PAUSA_EM");
    const char* pausaArq = std::getenv("ZT_FECHA_PAUSA_ARQ");
    if (pausaEm && pausaArq)
        DefineObservadorPontoMorte([=](const char* nome) {
            if (std::strcmp(nome, pausaEm) != 0) return;
            std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "pause-commit " << pausaArq << "\n";
        });

    Tela tela;
    CVendaroPagamento pagamento(tela, controle);
    int resultado = 0;
    if (passo == "fecha") {
        tela.LeVenda();
        tela.GetVenda().cupomAberto = true;
        tela.SetTextoControle(ctl::SubTotal, Le(ZtPath("subtotal.txt")));
        resultado = pagamento.FechaCupomFiscal() ? 0 : 1;
    } else if (passo == "cancela") {
        tela.LeVenda();
        tela.GetVenda().cupomAberto = true;
        resultado = pagamento.CancelaCupomFiscal(false) ? 0 : 1;
    } else if (passo == "cancela-ultimo") {
        resultado = pagamento.CancelaCupomFiscal(false) ? 0 : 1;
    } else if (passo == "contas") {
        resultado = pagamento.RecebimentoContasTEF(CZTCurrencyEx(), true) ? 0 : 1;
    } else if (passo == "adm") {
        SalvaTEFRegistry("ModuloTEF", "2");
        CVendaroTEF tef(&tela, 2);
        resultado = tef.ExecutaAdministrativo() ? 0 : 1;
    } else if (passo == "inicio") {
        // As the till's start: a closing the store still refuses keeps the
        // mirror, and nothing else runs.
        if (!pagamento.RetomaFechamentoInterrompido()) {
            FinalizaImpressoraFiscal();
            return 2;
        }
        if (!pagamento.VerificaTEFPendente()) resultado = 3;
        bool aberto = false;
        if (resultado == 0 && TemCupomAberto(&aberto) && aberto) {
            tela.LeVenda();
            tela.GetVenda().cupomAberto = true;
            if (!pagamento.CancelaCupomFiscal(false)) resultado = 4;
        }
    } else {
        resultado = 64;
    }
    FinalizaImpressoraFiscal();
    return resultado;
}
