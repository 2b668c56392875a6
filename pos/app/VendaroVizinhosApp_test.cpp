// The program's wiring of the sales screen to the payment: the adapter gives
// the payment the screen's own sale in progress, the TEF menu and bill payment
// reach pos/payment.
#include "pos/app/VendaroVizinhosApp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/CupomPerfil.h"
#include "pos/front/testing/TelaVendaFalsa.h"

namespace {

// A real CVendaroVizinhosApp and a real CVendaroFormViewLogica are joined here, with a fake form,
// a fake printer and a scripted message box around them. Members are built in the order they are
// declared and later ones take earlier ones by reference: m_escopo needs m_caixas, m_vizinhos
// needs m_app, and m_logica needs all four objects it is given. Moving one above what it uses
// would hand over an object not yet built.
class VizinhosAppTeste : public ZtRootTest {
protected:
    void SetUp() override {
        // The key is process-wide state, so TearDown puts it back to null for the next test.
        AfxSetRegistryKey("ZT Rezoruvi");
        InstalaMensagensTeste(m_root.path());
        std::strcpy(m_app.GetControle().cCodigoEmpresa, "LOJA1");
        // Liga creates the adapter and the payment. It has to run before the next line, which goes
        // through Adaptador(), a null pointer until then. The null window means that dialogs would
        // have no parent.
        m_vizinhos.Liga(m_logica, nullptr);
        m_vizinhos.Adaptador()->SetDialogos({});   // no modal dialog runs in a test
    }
    void TearDown() override { AfxSetRegistryKey(nullptr); }

    // Shared with the backend scope below, so a test can queue answers and read the boxes shown
    // while the backend is in use.
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    CZTAppInfo m_app;
    CTelaFormularioFalsa m_tela;
    CImpressoraTelaFalsa m_impressora;
    // Built unbound: until SetUp calls Liga, its payment entries return their default answers
    // without reaching pos/payment.
    CVendaroVizinhosApp m_vizinhos{m_app};
    CVendaroFormViewLogica m_logica{m_tela, m_vizinhos, m_impressora, m_app};
};

}  // namespace

// No executor is replaced here, so the one set by the constructor stands. The single box is
// message 161.
TEST_F(VizinhosAppTeste, TefMenuWhileBlockedShows161AndNoDialog) {
    // The flag is read from the sale when the menu is chosen, so setting it after Liga is enough.
    m_logica.Venda().bloqueado = true;
    m_logica.OnMenuFuncoesAdministrativasTEF();
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(161, "JQ"));
}

// The executor is replaced by one that only keeps its arguments, which lets the test look at each
// and run the bill payment callback later by itself.
TEST_F(VizinhosAppTeste, TefMenuGivesTheDialogTheModuleAndTheBillPayment) {
    m_app.GetControle().cModuloTEF = 2;
    // Both start at values the call must change: the module goes from 0 to 2 and the flag from
    // true to false. An executor that was never run would therefore fail the checks.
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
    // Compares addresses: the dialog gets the bound adapter itself, not another view of the
    // screen.
    EXPECT_EQ(tela, m_vizinhos.Adaptador());
    EXPECT_EQ(modulo, 2);
    EXPECT_FALSE(bloqueado);
    // Calling an empty std::function throws, so the test stops here if no callback came.
    ASSERT_TRUE(recebimento);
    // The bill payment is the payment's: with no printer it asks to retry,
    // and No ends it with false before any TEF request.
    m_caixas->QueueAnswer(IDNO);
    // The callback asks ConfereJanelaDatas first and pays only if that agrees. A refusal by the
    // dates would also return false, so the box's text below is what shows that the payment was
    // reached.
    EXPECT_FALSE(recebimento());
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Impressora não responde. Tentar novamente?");
}

TEST_F(VizinhosAppTeste, PendingTefCheckIsThePayments) {
    // No TEF module: nothing can be pending.
    EXPECT_TRUE(m_vizinhos.VerificaTEFPendente());
    // True is also the answer of an unbound object; here Liga has run, so the payment gave it, and
    // without asking the operator anything.
    EXPECT_EQ(m_caixas->count(), 0u);
}

// Every field the payment and the screen share, by the payment's name and the
// screen's: the payment's object is the screen's own sale, so a value written
// on either side is read on the other at once, with no payment operation
// around it and no save in between.
TEST_F(VizinhosAppTeste, EachSharedFieldWrittenOnOneSideIsReadOnTheOther) {
    // The address check comes first because it is the real guarantee; the table then shows it
    // field by field.
    CTelaVendaAdaptador& adaptador = *m_vizinhos.Adaptador();
    EXPECT_EQ(&adaptador.GetVenda(), &m_logica.Venda());
    CVendaEmCurso& p = adaptador.GetVenda();
    CVendaroFormViewLogica& t = m_logica;
    // One row of the table: a writer and a reader for each side. Every field is reduced to an int
    // going in and an int64_t coming out, so that one loop can check flags, numbers and lists
    // alike.
    struct Campo {
        const char* nome;
        std::function<void(int)> escrevePagamento, escreveTela;
        std::function<int64_t()> lePagamento, leTela;
    };
    // Narrows the loop's int to the WORD of the 16-bit fields.
    const auto n = [](int v) { return static_cast<WORD>(v); };
    // For lists and text the value is the length: writing 1 leaves one element, writing 0 empties
    // it, and the reader returns size().
    const Campo campos[] = {
        {"cupom", [&](int v) { p.cupom.lNumeroCupom = v; }, [&](int v) { t.Venda().cupom.lNumeroCupom = v; },
         [&] { return int64_t{p.cupom.lNumeroCupom}; }, [&] { return int64_t{t.Venda().cupom.lNumeroCupom}; }},
        {"itens", [&](int v) { p.itens.assign(static_cast<size_t>(v), REG_DPL_CX_CI{}); },
         [&](int v) { t.Venda().itens.assign(static_cast<size_t>(v), REG_DPL_CX_CI{}); },
         [&] { return static_cast<int64_t>(p.itens.size()); }, [&] { return static_cast<int64_t>(t.Venda().itens.size()); }},
        {"parcelas", [&](int v) { p.parcelas.assign(static_cast<size_t>(v), REG_DPL_CX_CP{}); },
         [&](int v) { t.Venda().parcelas.assign(static_cast<size_t>(v), REG_DPL_CX_CP{}); },
         [&] { return static_cast<int64_t>(p.parcelas.size()); },
         [&] { return static_cast<int64_t>(t.Venda().parcelas.size()); }},
        {"cheques", [&](int v) { p.cheques.assign(static_cast<size_t>(v), REG_DPL_CX_CP_CHQ{}); },
         [&](int v) { t.Venda().cheques.assign(static_cast<size_t>(v), REG_DPL_CX_CP_CHQ{}); },
         [&] { return static_cast<int64_t>(p.cheques.size()); },
         [&] { return static_cast<int64_t>(t.Venda().cheques.size()); }},
        {"textoCupom", [&](int v) { p.textoCupom.assign(static_cast<size_t>(v), 'x'); },
         [&](int v) { t.Venda().textoCupom.assign(static_cast<size_t>(v), 'x'); },
         [&] { return static_cast<int64_t>(p.textoCupom.size()); },
         [&] { return static_cast<int64_t>(t.Venda().textoCupom.size()); }},
        {"cupomAberto", [&](int v) { p.cupomAberto = v != 0; }, [&](int v) { t.Venda().cupomAberto = v != 0; },
         [&] { return int64_t{p.cupomAberto}; }, [&] { return int64_t{t.Venda().cupomAberto}; }},
        {"bloqueado", [&](int v) { p.bloqueado = v != 0; }, [&](int v) { t.Venda().bloqueado = v != 0; },
         [&] { return int64_t{p.bloqueado}; }, [&] { return int64_t{t.Venda().bloqueado}; }},
        {"ultimoCupomCancelado", [&](int v) { p.ultimoCupomCancelado = v != 0; },
         [&](int v) { t.Venda().ultimoCupomCancelado = v != 0; }, [&] { return int64_t{p.ultimoCupomCancelado}; },
         [&] { return int64_t{t.Venda().ultimoCupomCancelado}; }},
        {"tabPrecoProduto", [&](int v) { p.tabPrecoProduto = n(v); }, [&](int v) { t.Venda().tabPrecoProduto = n(v); },
         [&] { return int64_t{p.tabPrecoProduto}; }, [&] { return int64_t{t.Venda().tabPrecoProduto}; }},
        {"condicaoPagamento", [&](int v) { p.condicaoPagamento = n(v); },
         [&](int v) { t.Venda().condicaoPagamento = n(v); }, [&] { return int64_t{p.condicaoPagamento}; },
         [&] { return int64_t{t.Venda().condicaoPagamento}; }},
        {"formaPagamento", [&](int v) { p.formaPagamento = n(v); },
         [&](int v) { t.Venda().formaPagamento = n(v); }, [&] { return int64_t{p.formaPagamento}; },
         [&] { return int64_t{t.Venda().formaPagamento}; }},
        {"preVenda", [&](int v) { p.preVenda = n(v); }, [&](int v) { t.Venda().preVenda = n(v); },
         [&] { return int64_t{p.preVenda}; }, [&] { return int64_t{t.Venda().preVenda}; }},
        {"diaEmissaoPreVenda", [&](int v) { p.diaEmissaoPreVenda = n(v); },
         [&](int v) { t.Venda().diaEmissaoPreVenda = n(v); }, [&] { return int64_t{p.diaEmissaoPreVenda}; },
         [&] { return int64_t{t.Venda().diaEmissaoPreVenda}; }},
        {"numeroPreVenda", [&](int v) { p.numeroPreVenda = v; }, [&](int v) { t.Venda().numeroPreVenda = v; },
         [&] { return int64_t{p.numeroPreVenda}; }, [&] { return int64_t{t.Venda().numeroPreVenda}; }},
        // The scale sale's credit warning: the same flag the closing clears.
        {"limiteCreditoAvisado", [&](int v) { p.limiteCreditoAvisado = v != 0; },
         [&](int v) { t.Venda().limiteCreditoAvisado = v != 0; },
         [&] { return int64_t{p.limiteCreditoAvisado}; },
         [&] { return int64_t{t.Venda().limiteCreditoAvisado}; }},
    };
    // Four steps for each field: the payment writes 1, the screen writes 0, the screen writes 1,
    // the payment writes 0, and the other side reads after each. Every write after the first
    // changes the value left before it, so a side working on its own copy would be caught. Each
    // field ends at 0.
    for (const Campo& c : campos) {
        SCOPED_TRACE(c.nome);
        c.escrevePagamento(1);
        EXPECT_EQ(c.leTela(), 1);
        c.escreveTela(0);
        EXPECT_EQ(c.lePagamento(), 0);
        c.escreveTela(1);
        EXPECT_EQ(c.lePagamento(), 1);
        c.escrevePagamento(0);
        EXPECT_EQ(c.leTela(), 0);
    }
    // A save the payment asks for writes the sale both see.
    p.cupom.lNumeroCupom = 42;
    // The number was set through the payment's reference alone. Reading 42 back from the saved
    // header shows that the save takes the shared sale.
    adaptador.GravaCupomCabecalho();
    EXPECT_EQ(LeCupomCabecalho().lNumeroCupom, 42);
    // The screen's controls by number.
    adaptador.SetTextoControle(ctl::Mensagem, "ABC");
    // The control is written by its name and read by its number, which ties ctl::Mensagem to 1035.
    EXPECT_EQ(m_tela.textos[1035], "ABC");
    EXPECT_EQ(adaptador.GetQuebraLinha(), m_logica.QuebraLinha());
}

// Walks through the refusals in the order the payment makes them, clearing one at a time. In the
// first call the summary closing is also disabled and no coupon is open, yet message 161 is the
// one shown, so the block is checked first.
TEST_F(VizinhosAppTeste, F6GoesThroughThePaymentsChecks) {
    int dialogos = 0;
    // The comma expression counts the run and then answers false, as a cancelled dialog would.
    m_vizinhos.SetExecutorResumido([&](IVendaroTelaVenda&) { return ++dialogos, false; });
    m_logica.Venda().bloqueado = true;
    m_logica.OnFinalizaResumido();
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(161, "JQ"));
    m_logica.Venda().bloqueado = false;
    m_logica.OnFinalizaResumido();
    EXPECT_EQ(m_caixas->last().text,
              "Finalização da Venda Resumido.\n\nRecurso bloqueado pelas propriedades do sistema!");
    // With the feature enabled the next refusal shows: the sale has no open coupon to close.
    m_app.GetControle().cFechamentoResumido = 1;
    m_logica.OnFinalizaResumido();
    EXPECT_EQ(m_caixas->last().text, "Cupom Fiscal já está finalizado.");
    // All three calls were refused before the dialog was run.
    EXPECT_EQ(dialogos, 0);
}

// Nothing blocks the sale here, so the panel is reached; its false answer stands for a dialog left
// without OK.
TEST_F(VizinhosAppTeste, F8RunsThePanelOnTheAdapter) {
    IVendaroTelaVenda* tela = nullptr;
    m_vizinhos.SetExecutorPainel([&](IVendaroTelaVenda& t) {
        tela = &t;
        return false;
    });
    m_logica.OnPainelControle();
    EXPECT_EQ(tela, m_vizinhos.Adaptador());
    // Neither opening the panel nor leaving it without OK shows a box.
    EXPECT_EQ(m_caixas->count(), 0u);
}
