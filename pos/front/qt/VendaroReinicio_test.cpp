// The restart of a sale left open, against the simulated Bematech printer
// of the installation (COM1): the printer's coupon, the profile's mirror,
// the cancellation on the printer and the local coupon stored cancelled.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/CupomPerfil.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroApp.h"
#include "pos/front/qt/VendaroFormView.h"
#include "pos/front/qt/VendaroJanelas.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfoEmpresa.h"
#include "printer/core/Lumeta.h"
#include "printer/core/Registros.h"

namespace {

constexpr const char* kEmpresa = "LOJA1";

// Cancels the open coupon on the printer and stores it cancelled, as the
// payment does at a restart, counting the calls and the items it saw.
class VizinhosContados : public CVizinhosFalsos {
public:
    explicit VizinhosContados(CZTAppInfo*) {}
    bool CancelaCupomFiscal(CVendaroFormViewLogica& tela) override {
        ++cancelamentos;
        itens = tela.Venda().itens.size();
        cabecalho = tela.Venda().cupom;
        if (!CancelaCupom()) return false;
        for (REG_DPL_CX_CI& item : tela.Venda().itens) item.cCancelado = 1;
        REG_DPL_CX_CC gravado = tela.Venda().cupom;
        gravado.cStatus = 1;
        if (gravado.lNumeroCupom != 0 && gravado.iDataEmissao != 0) {
            CVendaroDados dados;
            dados.GravaCupomFiscal(tela.AppInfo().GetCodigoEmpresa(), gravado, &tela.Venda().itens, &tela.Venda().parcelas,
                                   &tela.Venda().cheques, tela.Venda().textoCupom);
        }
        return true;
    }
    int cancelamentos = 0;
    size_t itens = 0;
    REG_DPL_CX_CC cabecalho{};
};

class ReinicioImpressoraTeste : public ZtRootTest {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        ASSERT_TRUE(InstalaTovra(ZtSourceDir() + "data").ok);
        // Made after the installation, so the company's files lie in it.
        m_app = std::make_unique<CZTAppInfo>();
        m_vizinhos = std::make_unique<VizinhosContados>(m_app.get());
        InstalaMensagensTeste(m_root.path());
        ::mkdir(ZtPath("ecfsim").c_str(), 0755);
        Controle("");
        std::strcpy(m_app->GetControle().cCodigoEmpresa, kEmpresa);
        m_app->GetControle().iPonteiroECF = 1;
        std::filesystem::create_directories(
            std::filesystem::path(m_app->GetNomeArquivo(1, kEmpresa)).parent_path());
        ASSERT_TRUE(InicializaImpressoraFiscal());
    }
    void TearDown() override {
        FinalizaImpressoraFiscal();
        AfxSetRegistryKey(nullptr);
    }
    static void Controle(const std::string& linhas) {
        std::ofstream(ZtPath("ecfsim/control")) << "clock 2026-12-14 10:20:30\n" << linhas;
    }
    static std::string Fita() {
        std::ifstream f(ZtPath("ecfsim/bematech-COM1/tape.txt"), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    static std::vector<BYTE> Valor(const char* nome) {
        std::vector<BYTE> dados;
        GetProfileBinary(kSecaoCupomVenda, nome, dados);
        return dados;
    }
    static int32_t COO() {
        char coo[16] = {};
        return NumeroCupom(coo) ? std::atoi(coo) : -1;
    }
    // Opens a coupon on the printer and sells `n` items, each mirrored by the
    // screen as the sale does (item, tape line, profile).
    static void VendeItens(CVendaroFormViewLogica& logica, int n, int32_t coo) {
        ASSERT_TRUE(AbreCupom("", "", ""));
        logica.Venda().cupomAberto = true;
        logica.Venda().cupom.lNumeroCupom = coo;
        logica.Venda().cupom.iDataEmissao = 9479;
        logica.Venda().cupom.iPonteiroECF = 1;
        for (int i = 1; i <= n; ++i) {
            _REG_JQIMP_ITEM_CUPOM item{};
            item.vPrecoUnitario.int64 = 10000 * i;
            item.vQuantidade.int64 = 10000;
            std::snprintf(item.cCodigo, sizeof item.cCodigo, "%d", i);
            std::snprintf(item.cDescricao, sizeof item.cDescricao, "ITEM %d", i);
            std::strcpy(item.cUnidade, "UN");
            std::strcpy(item.cAliquota, "FF");
            ASSERT_TRUE(VendeItem(item));
            REG_DPL_CX_CI registro{};
            registro.vQuantidade = 10000;
            registro.vValorUnitario = 10000 * i;
            registro.vValorFinalVenda = 10000 * i;
            logica.AdicionaItemCupom(registro);
            logica.AdicionaLinhaFitaDetalhe("00" + std::to_string(i) + " ITEM " + std::to_string(i));
        }
    }

    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    std::unique_ptr<CZTAppInfo> m_app;
    CTelaFormularioFalsa m_tela;
    CImpressoraTela m_impressora;
    std::unique_ptr<VizinhosContados> m_vizinhos;
};

}  // namespace

TEST_F(ReinicioImpressoraTeste, NoCouponLeavesFiveEmptyValues) {
    CVendaroFormViewLogica logica(m_tela, *m_vizinhos, m_impressora, *m_app);
    EXPECT_EQ(logica.ReiniciaCupom(), EReinicioCupom::Feito);
    EXPECT_EQ(m_vizinhos->cancelamentos, 0);
    EXPECT_FALSE(logica.Venda().cupomAberto);
    EXPECT_EQ(Valor("Cabecalho"), std::vector<BYTE>(124, 0));
    for (const char* nome : {"ItensCupom", "Parcelas", "Cheques", "FitaDetalhe"}) EXPECT_TRUE(Valor(nome).empty());
}

TEST_F(ReinicioImpressoraTeste, MatchingCouponIsRestoredAndCancelled) {
    const int32_t coo = COO() + 1;
    {
        CVendaroFormViewLogica venda(m_tela, *m_vizinhos, m_impressora, *m_app);
        VendeItens(venda, 3, coo);
        // The consumer the opening identified, mirrored with the header.
        venda.Venda().textoCupom = "MARIA DA SILVA";
        ASSERT_TRUE(venda.GravaCupomCabecalho());
    }
    ASSERT_EQ(COO(), coo);
    CTelaFormularioFalsa tela;
    CVendaroFormViewLogica logica(tela, *m_vizinhos, m_impressora, *m_app);
    EXPECT_EQ(logica.ReiniciaCupom(), EReinicioCupom::Feito);
    EXPECT_EQ(m_vizinhos->cancelamentos, 1);
    EXPECT_EQ(m_vizinhos->itens, 3u);
    EXPECT_FALSE(logica.Venda().cupomAberto);
    EXPECT_TRUE(tela.lista.empty());
    EXPECT_NE(Fita().find("CUPOM CANCELADO"), std::string::npos);
    bool aberto = true;
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);
    CVendaroDados dados;
    REG_DPL_CX_CC cabecalho{};
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    std::string texto;
    ASSERT_TRUE(dados.LeCupomFiscalCompleto(kEmpresa, 1, &cabecalho, &itens, &parcelas, &cheques, &texto));
    EXPECT_EQ(cabecalho.lNumeroCupom, coo);
    EXPECT_EQ(cabecalho.cStatus, 1);
    EXPECT_EQ(texto, "MARIA DA SILVA");
    ASSERT_EQ(itens.size(), 3u);
    for (const auto& item : itens) EXPECT_EQ(item.cCancelado, 1);
    EXPECT_TRUE(LeCupomItens().empty());
    EXPECT_EQ(LeCupomTexto(), "");
}

TEST_F(ReinicioImpressoraTeste, OtherCouponIsRebuiltFromThePrinter) {
    const int32_t coo = COO() + 1;
    {
        CVendaroFormViewLogica venda(m_tela, *m_vizinhos, m_impressora, *m_app);
        VendeItens(venda, 2, coo - 5);   // the mirror names another coupon
    }
    CY subtotal{};
    ASSERT_TRUE(SubTotal(subtotal));
    ASSERT_GT(subtotal.int64, 0);
    CTelaFormularioFalsa tela;
    CVendaroFormViewLogica logica(tela, *m_vizinhos, m_impressora, *m_app);
    logica.ReiniciaCupom();
    EXPECT_EQ(m_vizinhos->cancelamentos, 1);
    EXPECT_EQ(m_vizinhos->itens, 0u);
    EXPECT_NE(Fita().find("CUPOM CANCELADO"), std::string::npos);
    // The header the cancellation got is the printer's.
    const REG_DPL_CX_CC& cabecalho = m_vizinhos->cabecalho;
    EXPECT_EQ(cabecalho.lNumeroCupom, coo);
    EXPECT_EQ(cabecalho.vValorTotal, subtotal.int64);
    EXPECT_EQ(cabecalho.iPonteiroECF, 1);
    EXPECT_NE(cabecalho.iDataEmissao, 0);
    EXPECT_GT(cabecalho.lNumeroCCF, 0);
    CVendaroDados dados;
    REG_DPL_CX_CC guardado{};
    ASSERT_TRUE(dados.LeCupomFiscal(kEmpresa, 1, &guardado));
    EXPECT_EQ(guardado.lNumeroCupom, coo);
    EXPECT_EQ(guardado.cStatus, 1);
}

TEST_F(ReinicioImpressoraTeste, FailedCancellationKeepsTheSale) {
    const int32_t coo = COO() + 1;
    {
        CVendaroFormViewLogica venda(m_tela, *m_vizinhos, m_impressora, *m_app);
        VendeItens(venda, 3, coo);
    }
    Controle("fail Bematech_FI_CancelaCupom 0\n");
    CTelaFormularioFalsa tela;
    CVendaroFormViewLogica logica(tela, *m_vizinhos, m_impressora, *m_app);
    logica.ReiniciaCupom();
    EXPECT_EQ(m_vizinhos->cancelamentos, 1);
    EXPECT_TRUE(logica.Venda().cupomAberto);
    EXPECT_EQ(logica.Venda().itens.size(), 3u);
    EXPECT_EQ(logica.Fita().size(), 3u);
    EXPECT_TRUE(tela.lista.empty());
    EXPECT_EQ(LeCupomItens().size(), 3u);
}

TEST_F(ReinicioImpressoraTeste, SilentPrinterKeepsTheMirrorUntilItAnswers) {
    const int32_t coo = COO() + 1;
    {
        CVendaroFormViewLogica venda(m_tela, *m_vizinhos, m_impressora, *m_app);
        VendeItens(venda, 3, coo);
    }
    const auto antes = Valor("ItensCupom");
    const auto cabecalhoAntes = Valor("Cabecalho");
    ASSERT_EQ(antes.size(), 3 * sizeof(REG_DPL_CX_CI));
    Controle("silent\n");
    CTelaFormularioFalsa tela;
    CVendaroFormViewLogica logica(tela, *m_vizinhos, m_impressora, *m_app);
    EXPECT_EQ(logica.ReiniciaCupom(), EReinicioCupom::PerguntaFalhou);
    EXPECT_EQ(Valor("ItensCupom"), antes);
    EXPECT_EQ(Valor("Cabecalho"), cabecalhoAntes);
    EXPECT_EQ(m_vizinhos->cancelamentos, 0);
    Controle("");
    EXPECT_EQ(logica.ReiniciaCupom(), EReinicioCupom::Feito);
    EXPECT_EQ(m_vizinhos->cancelamentos, 1);
    EXPECT_EQ(m_vizinhos->itens, 3u);
}

// A till killed in the middle of a sale: what it mirrored up to its third
// tape line is what the next start restores and cancels.
TEST_F(ReinicioImpressoraTeste, KilledAfterTheThirdTapeLineRestoresAndCancels) {
    FinalizaImpressoraFiscal();
    int canal[2];
    ASSERT_EQ(::pipe(canal), 0);
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        ::close(canal[0]);
        // The profile's key is the process's own: the child names it again.
        AfxSetRegistryKey("ZT Rezoruvi");
        if (!InicializaImpressoraFiscal()) ::_exit(2);
        CTelaFormularioFalsa tela;
        CVendaroFormViewLogica venda(tela, *m_vizinhos, m_impressora, *m_app);
        char coo[16] = {};
        NumeroCupom(coo);
        venda.Venda().textoCupom = "MARIA DA SILVA";   // the consumer the opening identified
        VendeItens(venda, 3, std::atoi(coo) + 1);
        const char pronto = 'k';
        if (::write(canal[1], &pronto, 1) != 1) ::_exit(3);
        for (;;) ::pause();
    }
    ::close(canal[1]);
    char lido = 0;
    ASSERT_EQ(::read(canal[0], &lido, 1), 1);
    ::close(canal[0]);
    ::kill(filho, SIGKILL);
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFSIGNALED(estado));

    ASSERT_TRUE(InicializaImpressoraFiscal());
    CTelaFormularioFalsa tela;
    CVendaroFormViewLogica logica(tela, *m_vizinhos, m_impressora, *m_app);
    EXPECT_EQ(logica.ReiniciaCupom(), EReinicioCupom::Feito);
    EXPECT_EQ(m_vizinhos->cancelamentos, 1);
    EXPECT_EQ(m_vizinhos->itens, 3u);
    EXPECT_NE(Fita().find("CUPOM CANCELADO"), std::string::npos);
    EXPECT_FALSE(logica.Venda().cupomAberto);
    // The cancelled coupon keeps the consumer's name the killed till had.
    REG_DPL_CX_CC cabecalho{};
    std::string texto;
    ASSERT_TRUE(CVendaroDados().LeCupomFiscal(kEmpresa, 1, &cabecalho, &texto));
    EXPECT_EQ(cabecalho.cStatus, 1);
    EXPECT_EQ(texto, "MARIA DA SILVA");
}

// The item written ahead of the printer's sale: the printer's item count
// decides whether the restart keeps it (and the cancellation stores it) or
// drops it; either way no pending item is left behind.
namespace {

// Item `numero` sold on the printer only, as a sale killed before its item
// list was saved leaves it; its record is the pending one.
REG_DPL_CX_CI VendeSoNaImpressora(int numero, bool vende) {
    REG_DPL_CX_CI pendente{};
    pendente.vQuantidade = 20000;
    pendente.vValorUnitario = 12500;
    pendente.vValorFinalVenda = 1;   // the printer's subtotal corrects it
    pendente.lPonteiroProduto = numero;
    EXPECT_TRUE(GravaCupomItemPendente(pendente));
    if (vende) {
        _REG_JQIMP_ITEM_CUPOM item{};
        item.vPrecoUnitario.int64 = 12500;
        item.vQuantidade.int64 = 20000;
        std::snprintf(item.cCodigo, sizeof item.cCodigo, "%d", numero);
        std::strcpy(item.cDescricao, "PENDENTE");
        std::strcpy(item.cUnidade, "UN");
        std::strcpy(item.cAliquota, "FF");
        EXPECT_TRUE(VendeItem(item));
    }
    return pendente;
}

struct CasoPendente {
    const char* nome;
    bool naImpressora;    // the printer sold it
    bool naLista;         // the item list was saved with it too
    size_t itensGravados;
};

class ItemPendenteTeste : public ReinicioImpressoraTeste, public ::testing::WithParamInterface<CasoPendente> {};

}  // namespace

TEST_P(ItemPendenteTeste, PrinterCountDecides) {
    const CasoPendente& caso = GetParam();
    const int32_t coo = COO() + 1;
    {
        CVendaroFormViewLogica venda(m_tela, *m_vizinhos, m_impressora, *m_app);
        VendeItens(venda, 3, coo);
        const REG_DPL_CX_CI pendente = VendeSoNaImpressora(4, caso.naImpressora);
        if (caso.naLista) {
            venda.AdicionaItemCupom(pendente);
            venda.AdicionaLinhaFitaDetalhe("004 PENDENTE");
        }
    }
    CTelaFormularioFalsa tela;
    CVendaroFormViewLogica logica(tela, *m_vizinhos, m_impressora, *m_app);
    EXPECT_EQ(logica.ReiniciaCupom(), EReinicioCupom::Feito);
    EXPECT_EQ(m_vizinhos->cancelamentos, 1);
    EXPECT_EQ(m_vizinhos->itens, caso.itensGravados);
    EXPECT_TRUE(Valor("ItemPendente").empty());
    CVendaroDados dados;
    REG_DPL_CX_CC cabecalho{};
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    ASSERT_TRUE(dados.LeCupomFiscalCompleto(kEmpresa, 1, &cabecalho, &itens, &parcelas, &cheques));
    EXPECT_EQ(cabecalho.lNumeroCupom, coo);
    EXPECT_EQ(cabecalho.cStatus, 1);
    EXPECT_EQ(cabecalho.iQtdItens, caso.itensGravados);
    ASSERT_EQ(itens.size(), caso.itensGravados);
    if (caso.naImpressora && !caso.naLista) {
        // 2 x 1,25 as the printer charged it.
        EXPECT_EQ(itens[3].lPonteiroProduto, 4);
        EXPECT_EQ(itens[3].vValorFinalVenda, 25000);
        EXPECT_EQ(cabecalho.vValorTotal, 10000 + 20000 + 30000 + 25000);
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, ItemPendenteTeste,
                         ::testing::Values(CasoPendente{"SoldOnThePrinterIsKept", true, false, 4},
                                           CasoPendente{"NeverSoldIsDropped", false, false, 3},
                                           CasoPendente{"AlreadyInTheListIsNotDoubled", true, true, 4}),
                         [](const ::testing::TestParamInfo<CasoPendente>& i) { return std::string(i.param.nome); });

TEST_F(ReinicioImpressoraTeste, PendingItemWaitsForThePrintersItemCount) {
    const int32_t coo = COO() + 1;
    {
        CVendaroFormViewLogica venda(m_tela, *m_vizinhos, m_impressora, *m_app);
        VendeItens(venda, 2, coo);
        VendeSoNaImpressora(3, true);
    }
    const auto itensAntes = Valor("ItensCupom");
    Controle("fail Bematech_FI_UltimoItemVendido 0 always\n");
    CTelaFormularioFalsa tela;
    CVendaroFormViewLogica logica(tela, *m_vizinhos, m_impressora, *m_app);
    EXPECT_EQ(logica.ReiniciaCupom(), EReinicioCupom::PerguntaFalhou);
    EXPECT_EQ(m_vizinhos->cancelamentos, 0);
    EXPECT_FALSE(logica.Venda().cupomAberto);
    EXPECT_TRUE(logica.Venda().itens.empty());
    EXPECT_EQ(Valor("ItensCupom"), itensAntes);
    EXPECT_EQ(Valor("ItemPendente").size(), sizeof(REG_DPL_CX_CI));
    Controle("");
    EXPECT_EQ(logica.ReiniciaCupom(), EReinicioCupom::Feito);
    EXPECT_EQ(m_vizinhos->cancelamentos, 1);
    EXPECT_EQ(m_vizinhos->itens, 3u);
    EXPECT_TRUE(Valor("ItemPendente").empty());
}

// An item cancellation written ahead of the printer's: the printer's
// subtotal tells whether it got there; the cancelled coupon's total follows.
TEST_F(ReinicioImpressoraTeste, PendingItemCancellationFollowsThePrintersSubtotal) {
    for (const bool cancelou : {true, false}) {
        SCOPED_TRACE(cancelou ? "cancelled on the printer" : "not cancelled on the printer");
        const int32_t coo = COO() + 1;
        {
            CVendaroFormViewLogica venda(m_tela, *m_vizinhos, m_impressora, *m_app);
            VendeItens(venda, 3, coo);
            ASSERT_TRUE(GravaCupomCancelamentoPendente(2));
            if (cancelou) { ASSERT_TRUE(CancelaItem(2)); }
        }
        CTelaFormularioFalsa tela;
        CVendaroFormViewLogica logica(tela, *m_vizinhos, m_impressora, *m_app);
        EXPECT_EQ(logica.ReiniciaCupom(), EReinicioCupom::Feito);
        EXPECT_EQ(m_vizinhos->itens, 3u);
        EXPECT_EQ(m_vizinhos->cabecalho.vValorTotal, cancelou ? 10000 + 30000 : 10000 + 20000 + 30000);
        EXPECT_TRUE(Valor("ItemCancelando").empty());
        EXPECT_FALSE(logica.Venda().cupomAberto);
    }
}

namespace {

// The till's own windows over the simulated printer, which is silent while
// the sales screen starts (its restart cannot ask whether a coupon is open)
// and answers from then on.
class AmbienteImpressoraTardia : public CAmbienteJanelas {
public:
    explicit AmbienteImpressoraTardia(IVendaroVizinhos* vizinhos) : m_vizinhos(vizinhos) {}
    bool InicializaImpressora() override { return true; }
    bool FinalizaImpressora() override { return true; }
    void ExibeMensagem(const std::string&, WORD) override {}
    bool PegaModeloPorta(std::string* modelo, std::string*, std::string*) override {
        *modelo = "Bematech";
        return true;
    }
    bool GerenciadorTEFAtivo(char) override { return true; }
    IVendaroVizinhos* Vizinhos() override { return m_vizinhos; }
    void Aguarda(int) override {}
    // The company's opening taken as done: it has tests of its own.
    bool AbreEmpresaLinhaComando() override { return true; }
    bool CriaJanelaPrincipal() override {
        std::ofstream(ZtPath("ecfsim/control")) << "clock 2026-12-14 10:20:30\nsilent\n";
        const bool criada = CAmbienteJanelas::CriaJanelaPrincipal();
        std::ofstream(ZtPath("ecfsim/control")) << "clock 2026-12-14 10:20:30\n";
        return criada;
    }

private:
    IVendaroVizinhos* m_vizinhos;
};

}  // namespace

// A start that opens the command line's company: the restart the silent
// printer put off runs once the company is open, and cancels the coupon
// left open with its three items.
TEST_F(ReinicioImpressoraTeste, StartWithTheCommandLinesCompanyRunsThePutOffRestart) {
    AfxSetProfileName(kTituloTovra);   // the program's profile, where the sale left its mirror
    const int32_t coo = COO() + 1;
    {
        CVendaroFormViewLogica venda(m_tela, *m_vizinhos, m_impressora, *m_app);
        VendeItens(venda, 3, coo);
    }
    auto ambiente = std::make_shared<AmbienteImpressoraTardia>(m_vizinhos.get());
    CVendaroApp app(ambiente);
    const char* args[] = {"Vendaro", "/ELOJA1"};
    ASSERT_TRUE(app.InitInstance(2, args));
    ASSERT_TRUE(app.GetAppInfo()->EmpresaAberta());
    EXPECT_EQ(m_vizinhos->cancelamentos, 1);
    EXPECT_EQ(m_vizinhos->itens, 3u);
    EXPECT_EQ(m_vizinhos->cabecalho.lNumeroCupom, coo);
    bool aberto = true;
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);
    ASSERT_NE(ambiente->Tela(), nullptr);
    EXPECT_FALSE(ambiente->Tela()->Logica().Venda().cupomAberto);
}

// A coupon the printer closed that the store still refuses at the start: the
// mirror that alone describes it stays, and the till ends instead of selling
// over it; at a start whose store takes it, the restart goes on as usual.
TEST_F(ReinicioImpressoraTeste, ClosingTheStoreRefusesKeepsTheMirrorAndEndsTheTill) {
    class VizinhosRetoma : public VizinhosContados {
    public:
        using VizinhosContados::VizinhosContados;
        bool RetomaFechamentoInterrompido() override {
            ++retomadas;
            return aceita;
        }
        std::string GetMD5ListaProgramas() override { return "md5"; }
        int retomadas = 0;
        bool aceita = false;
    };
    VizinhosRetoma vizinhos(m_app.get());
    REG_DPL_CX_CC fechado{};
    fechado.lNumeroCupom = COO();
    fechado.iPonteiroECF = 1;
    ASSERT_TRUE(GravaCupomCabecalho(fechado));
    REG_DPL_CX_CI item{};
    item.vValorFinalVenda = 10000;
    ASSERT_TRUE(GravaCupomItens({item}));
    int encerrou = 0;
    ZtDefineEncerraPrograma([&](int) { ++encerrou; });
    const CVendaroFormViewLogica::Espera espera{[](int) {}, [&](int) { ++encerrou; }};
    {
        CVendaroFormViewLogica logica(m_tela, vizinhos, m_impressora, *m_app);
        logica.OnInitialUpdate(espera);
        EXPECT_EQ(encerrou, 1);
        EXPECT_EQ(vizinhos.retomadas, 2);   // at the start, and again once the printer answered
        EXPECT_EQ(LeCupomCabecalho().lNumeroCupom, fechado.lNumeroCupom);
        EXPECT_EQ(LeCupomItens().size(), 1u);
    }
    vizinhos.aceita = true;
    {
        CVendaroFormViewLogica logica(m_tela, vizinhos, m_impressora, *m_app);
        logica.OnInitialUpdate(espera);
        EXPECT_EQ(encerrou, 1);
        EXPECT_EQ(LeCupomCabecalho().lNumeroCupom, 0);
        EXPECT_TRUE(LeCupomItens().empty());
    }
    ZtDefineEncerraPrograma({});
}
