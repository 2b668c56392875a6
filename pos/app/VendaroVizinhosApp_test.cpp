// The program's wiring of the sales screen to the payment: the adapter hands
// the payment's edits back to the screen, the TEF menu and bill payment reach
// pos/payment.
#include "pos/app/VendaroVizinhosApp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/CupomPerfil.h"
#include "pos/front/testing/TelaVendaFalsa.h"

namespace {

class VizinhosAppTeste : public ZtRootTest {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        InstalaMensagensTeste(m_root.path());
        std::strcpy(m_app.GetControle().cCodigoEmpresa, "LOJA1");
        m_vizinhos.Liga(m_logica, nullptr);
        m_vizinhos.Adaptador()->SetDialogos({});   // no modal dialog runs in a test
    }
    void TearDown() override { AfxSetRegistryKey(nullptr); }

    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    CZTAppInfo m_app;
    CTelaFormularioFalsa m_tela;
    CImpressoraTelaFalsa m_impressora;
    CVendaroVizinhosApp m_vizinhos{m_app};
    CVendaroFormViewLogica m_logica{m_tela, m_vizinhos, m_impressora, m_app};
};

}  // namespace

TEST_F(VizinhosAppTeste, TefMenuWhileBlockedShows161AndNoDialog) {
    m_logica.bloqueado = true;
    m_logica.OnMenuFuncoesAdministrativasTEF();
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(161, "JQ"));
}

TEST_F(VizinhosAppTeste, TefMenuGivesTheDialogTheModuleAndTheBillPayment) {
    m_app.GetControle().cModuloTEF = 2;
    BYTE modulo = 0;
    bool bloqueado = true;
    std::function<bool()> recebimento;
    IVendaroTelaVenda* tela = nullptr;
    m_vizinhos.SetExecutorTEFAdministrativo([&](IVendaroTelaVenda& t, BYTE m, bool b, std::function<bool()> r) {
        tela = &t;
        modulo = m;
        bloqueado = b;
        recebimento = std::move(r);
    });
    m_logica.OnMenuFuncoesAdministrativasTEF();
    EXPECT_EQ(tela, m_vizinhos.Adaptador());
    EXPECT_EQ(modulo, 2);
    EXPECT_FALSE(bloqueado);
    ASSERT_TRUE(recebimento);
    // The bill payment is the payment's: with no printer it asks to retry,
    // and No ends it with false before any TEF request.
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(recebimento());
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Impressora não responde. Tentar novamente?");
}

TEST_F(VizinhosAppTeste, PendingTefCheckIsThePayments) {
    // No TEF module: nothing can be pending.
    EXPECT_TRUE(m_vizinhos.VerificaTEFPendente());
    EXPECT_EQ(m_caixas->count(), 0u);
}

TEST_F(VizinhosAppTeste, PaymentEditsReachTheScreenAndTheProfile) {
    m_logica.Cabecalho().lNumeroCupom = 7;
    m_logica.cupomAberto = true;
    CTelaVendaAdaptador& adaptador = *m_vizinhos.Adaptador();
    {
        COperacaoPagamento operacao(adaptador);
        EXPECT_EQ(adaptador.GetVenda().cupom.lNumeroCupom, 7);
        EXPECT_TRUE(adaptador.GetVenda().cupomAberto);
        adaptador.GetVenda().cupom.lNumeroCupom = 42;
        adaptador.GetVenda().itens.push_back(REG_DPL_CX_CI{});
        adaptador.GravaCupomCabecalho();
        EXPECT_EQ(m_logica.Cabecalho().lNumeroCupom, 42);
        EXPECT_EQ(LeCupomCabecalho().lNumeroCupom, 42);
        adaptador.GetVenda().cupomAberto = false;
    }
    EXPECT_FALSE(m_logica.cupomAberto);
    EXPECT_EQ(m_logica.Itens().size(), 1u);
    // Outside an operation a save hands nothing back: a stale copy never
    // overwrites the screen's sale.
    adaptador.GetVenda().cupom.lNumeroCupom = 99;
    m_logica.Cabecalho().lNumeroCupom = 43;
    adaptador.GravaCupomCabecalho();
    EXPECT_EQ(m_logica.Cabecalho().lNumeroCupom, 43);
    EXPECT_EQ(LeCupomCabecalho().lNumeroCupom, 43);
    EXPECT_EQ(adaptador.GetVenda().cupom.lNumeroCupom, 43);
    // Nested operations hand the copy back once, at the end of the outermost.
    {
        COperacaoPagamento externa(adaptador);
        {
            COperacaoPagamento interna(adaptador);
            adaptador.GetVenda().cupom.lNumeroCupom = 44;
        }
        EXPECT_EQ(adaptador.GetVenda().cupom.lNumeroCupom, 44);
        adaptador.GetVenda().cupom.lNumeroCupom = 45;
    }
    EXPECT_EQ(m_logica.Cabecalho().lNumeroCupom, 45);
    // The screen's controls by number.
    adaptador.SetTextoControle(ctl::Mensagem, "ABC");
    EXPECT_EQ(m_tela.textos[1035], "ABC");
    EXPECT_EQ(adaptador.GetQuebraLinha(), m_logica.QuebraLinha());
}

TEST_F(VizinhosAppTeste, F6GoesThroughThePaymentsChecks) {
    int dialogos = 0;
    m_vizinhos.SetExecutorResumido([&](IVendaroTelaVenda&) { return ++dialogos, false; });
    m_logica.bloqueado = true;
    m_logica.OnFinalizaResumido();
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(161, "JQ"));
    m_logica.bloqueado = false;
    m_logica.OnFinalizaResumido();
    EXPECT_EQ(m_caixas->last().text,
              "Finalização da Venda Resumido.\n\nRecurso bloqueado pelas propriedades do sistema!");
    m_app.GetControle().cFechamentoResumido = 1;
    m_logica.OnFinalizaResumido();
    EXPECT_EQ(m_caixas->last().text, "Cupom Fiscal já está finalizado.");
    EXPECT_EQ(dialogos, 0);
}

TEST_F(VizinhosAppTeste, F8RunsThePanelOnTheAdapter) {
    IVendaroTelaVenda* tela = nullptr;
    m_vizinhos.SetExecutorPainel([&](IVendaroTelaVenda& t) {
        tela = &t;
        return false;
    });
    m_logica.OnPainelControle();
    EXPECT_EQ(tela, m_vizinhos.Adaptador());
    EXPECT_EQ(m_caixas->count(), 0u);
}
