// The restart's cancellation of a coupon the till left open reaches the
// payment's cancellation: cancelled on the printer, stored once with status 1
// and every item cancelled, the screen's sale emptied.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "foundation/dates/DMA.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/app/VendaroVizinhosApp.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/testing/ImpressoraFalsaInstalada.h"
#include "printer/core/testing/JanelasGravadas.h"

namespace {

// Cancelamentos() counts the fake printer's calls by this number and the refusal test scripts its
// result under the same one, so both have to mean the same printer call.
constexpr int kSlotCancelaCupom = 26;
constexpr WORD kECF = 3;

// Joins the real sale logic and its neighbours to a store on disk and a fake printer, so a test
// can cancel an open sale and then compare three places: the calls the printer got, the records in
// the coupon and item files, and the sale left in memory.
class CancelamentoReinicioTeste : public LojaLocalTeste {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        AfxSetRegistryKey("ZT Rezoruvi");
        // The fake has to be installed before InicializaImpressoraFiscal() runs, so that the
        // initialisation meets it and not a real device.
        m_impressora = std::make_unique<ImpressoraFalsaInstalada>();
        ASSERT_TRUE(InicializaImpressoraFiscal());
        const std::string pasta = m_root.path() + "exporta/";
        std::filesystem::create_directories(pasta);
        m_app->SetPastaExportacao(pasta);
        REG_DPL_CONTROLE& controle = m_app->GetControle();
        std::strcpy(controle.cCodigoEmpresa, kEmpresa);
        std::strcpy(controle.cNomeUsuario, "ana");
        // The same kECF goes into the control record, the stored ECF record and the coupon of
        // AbreVenda(), so that all three point at one printer.
        controle.iPonteiroECF = kECF;
        REG_DPL_ECF ecf{};
        ecf.lPonteiroECF = kECF;
        std::strcpy(ecf.cNumeroSerie, "BE0123");
        EscreveArquivo(Caminho(ARQ_DPL_ECF), std::vector<REG_DPL_ECF>{ecf});
        // The two objects need each other: the logic's constructor takes the neighbours by
        // reference, so they are built first, and Liga() then hands them the finished logic.
        m_vizinhos = std::make_unique<CVendaroVizinhosApp>(*m_app);
        m_logica = std::make_unique<CVendaroFormViewLogica>(m_tela, *m_vizinhos, m_impressoraTela, *m_app);
        m_vizinhos->Liga(*m_logica, nullptr);
        // The export's control prompts answer as cancelled: no modal dialog runs.
        m_vizinhos->Adaptador()->SetDialogos({});
    }
    // Undone in the reverse order of SetUp(): the logic goes before the neighbours it was built
    // on, and the base class comes last because both were built on its application object.
    void TearDown() override {
        m_logica.reset();
        m_vizinhos.reset();
        m_impressora.reset();
        AfxSetRegistryKey(nullptr);
        LojaLocalTeste::TearDown();
    }

    // The sale of COO 123, two items, open on the screen.
    void AbreVenda() {
        REG_DPL_CX_CC& c = m_logica->Venda().cupom;
        c.iDataEmissao = MontaDMA(14, 12, 2026);
        c.lHoraEmissao = 101500;
        c.lNumeroCupom = 123;
        c.iPonteiroECF = kECF;
        // The sum of the two items' final values, 100000 + 50000; change one and this has to
        // follow.
        c.vValorTotal = 150000;
        REG_DPL_CX_CI item{};
        item.vQuantidade = 10000;
        item.vValorUnitario = 100000;
        item.vValorFinalVenda = 100000;
        item.cSitTributariaECF = 'T';
        REG_DPL_CX_CI outro = item;
        outro.vValorFinalVenda = 50000;
        m_logica->Venda().itens = {item, outro};
        // The sale exists only in memory here: nothing has been written to the coupon or item
        // files yet.
        m_logica->Venda().cupomAberto = true;
    }

    size_t Cancelamentos() const {
        const auto& s = m_impressora->atual()->m_chamadas;
        return static_cast<size_t>(std::count(s.begin(), s.end(), kSlotCancelaCupom));
    }

    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    // Built from m_caixas, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    ScopedMessageBoxBackend m_escopo{m_caixas};
    CJanelasSubstitutas m_janelas{std::make_shared<CJanelasGravadas>()};
    std::unique_ptr<ImpressoraFalsaInstalada> m_impressora;
    CTelaFormularioFalsa m_tela;
    CImpressoraTelaFalsa m_impressoraTela;
    std::unique_ptr<CVendaroVizinhosApp> m_vizinhos;
    std::unique_ptr<CVendaroFormViewLogica> m_logica;
};

}  // namespace

TEST_F(CancelamentoReinicioTeste, OpenCouponIsCancelledByThePayment) {
    AbreVenda();
    ASSERT_TRUE(m_vizinhos->CancelaCupomFiscal(*m_logica));
    EXPECT_EQ(Cancelamentos(), 1u);

    auto cupons = LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC));
    ASSERT_EQ(cupons.size(), 2u);  // record 0 and the coupon
    EXPECT_EQ(cupons[1].lNumeroCupom, 123);
    EXPECT_EQ(cupons[1].cStatus, 1);
    auto itens = LeTodos<REG_DPL_CX_CI>(Caminho(ARQ_DPL_CX_CI));
    // Record 0 and the sale's two items, which is why the checks below start at index 1.
    ASSERT_EQ(itens.size(), 3u);
    EXPECT_EQ(itens[1].cCancelado, 1);
    EXPECT_EQ(itens[2].cCancelado, 1);

    // The payment's emptied sale is handed back to the screen.
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    EXPECT_EQ(m_logica->Venda().cupom.lNumeroCupom, 0);
    EXPECT_TRUE(m_logica->Venda().itens.empty());
}

TEST_F(CancelamentoReinicioTeste, PrinterRefusingKeepsTheSale) {
    AbreVenda();
    // Set after SetUp() has initialised the printer and before the cancellation, the call that is
    // to meet it.
    m_impressora->atual()->m_resultados[kSlotCancelaCupom] = 1;  // refused
    EXPECT_FALSE(m_vizinhos->CancelaCupomFiscal(*m_logica));
    EXPECT_TRUE(m_logica->Venda().cupomAberto);
    EXPECT_EQ(m_logica->Venda().cupom.lNumeroCupom, 123);
    EXPECT_EQ(m_logica->Venda().itens.size(), 2u);
    // Not even record 0 is there: a refused cancellation leaves the coupon file without records,
    // against two after a successful one.
    EXPECT_EQ(LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC)).size(), 0u);
}
