// The scale dialog's pages over the demo company's local files: the label of
// a back-office scale and the weight read from the simulated scale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "devices/scale/testing/BalancaTeste.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/VendaroBalanca.h"
#include "pos/front/qt/VendaroBalancaQt.h"
#include "suite/corvel/qt/CorvelTab.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/front/testing/TelaBalancaFalsa.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "suite/kesban/Kesban.h"

namespace {

// One unit in eight-decimal fixed point: 10,00 is 10 * kUm8, and 1234 * kUm8 / 100 is 12,34. The
// products stay exact in int64_t, so the tests compare for equality.
constexpr int64_t kUm8 = 100000000;
// Wait limit written to the registry in SetUp. It is kept short because the silent-scale test runs
// through it several times and derives its time bound from it.
constexpr unsigned kEsperaMs = 80;

// Runs the dialog's logic against a fake screen: a test writes a field's text or value there,
// calls the handler by hand and reads the result back. The logic, the database and the scale
// protocol are exercised without a window.
class BalancaDadosTeste : public ZtRootTest {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        AfxSetProfileName("Vendaro");
        // A fatal assertion inside a helper returns only from that helper; the wrapper is what
        // makes SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(InstalaComImpressoraSimulada());
        // Product 1 (sold by kg) gets the label code 123456 and the price 10,00 in table 1.
        const OpcoesDemo opcoes = OpcoesDemoTeste(1, {SupervisorTeste()});
        int32_t sessao = 0;
        // The rows change before the company is opened and its records are refreshed below, so the
        // dialog meets these codes and prices. preco8 has eight decimals: 1000000000 is 10,00.
        ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(
            m_baseTeste, opcoes, sessao,
            {"UPDATE produto SET codigo = '123456' WHERE empresa = 'DEMO' AND ponteiro = 1",
             "UPDATE tabela_preco_item SET preco8 = 1000000000 WHERE empresa = 'DEMO' AND tipo = 'P' AND "
             "tabela = 1 AND item = 1",
             // Product 2 (by kg too): label code 654321 at 2,00.
             "UPDATE produto SET codigo = '654321' WHERE empresa = 'DEMO' AND ponteiro = 2",
             "UPDATE tabela_preco_item SET preco8 = 200000000 WHERE empresa = 'DEMO' AND tipo = 'P' AND "
             "tabela = 1 AND item = 2",
             // Product 3 (by kg, code 1003) has no price.
             "DELETE FROM tabela_preco_item WHERE empresa = 'DEMO' AND tipo = 'P' AND item = 3"}));
        ASSERT_NO_FATAL_FAILURE(AbreEmpresaDemo(m_app, sessao));
        ASSERT_NO_FATAL_FAILURE(AtualizaCadastros(
            *m_app, {&CVendaroDados::AtualizaMestreECF, &CVendaroDados::AtualizaCadProdutos,
                     &CVendaroDados::AtualizaCadTabPrePro}));
        m_logica = std::make_unique<CVendaroFormViewLogica>(m_tela, m_vizinhos, m_impressora, *m_app);
        // Must match the tabela = 1 of the price rows changed above.
        m_logica->Venda().tabPrecoProduto = 1;
        m_dialogo = std::make_unique<CVendaroBalanca>(m_logica->VendaBalanca());
        // The screen is attached before OnInitDialog, the same order the window's constructor
        // keeps.
        m_dialogo->SetTela(&m_telaBalanca);
        m_dialogo->OnInitDialog();
        GravaDWordRegistry(HKEY_LOCAL_MACHINE, kKesbanChave, kKesbanValorEspera, kEsperaMs);
    }
    void TearDown() override {
        // Reverse order of creation: the dialog was built from m_logica, and m_logica was given
        // *m_app by reference, so each goes before what it depends on.
        m_dialogo.reset();
        // GoogleTest calls TearDown even when SetUp stopped on a fatal failure, so the logic may
        // not exist yet.
        if (m_logica) m_logica->OnClose();
        m_logica.reset();
        FinalizaImpressoraFiscal();
        m_app.reset();
        AfxSetRegistryKey(nullptr);
    }

    // The label typed into 1212 and the field left.
    void Etiqueta(const std::string& texto) {
        // The fake screen raises no focus events, so the text is stored first and the handler that
        // reads it is called directly.
        m_telaBalanca.textos[ctlbal::RtgCodigo] = texto;
        m_dialogo->Retaguarda().OnKillFocusCodigo();
    }
    // The scale on the pseudo-terminal, opened by the form, model `modelo`.
    void AbreBalanca(const std::string& modelo = "Filizola BP") {
        // The simulator must be running before its port name can be written to the registry.
        ASSERT_EQ(m_balanca.IniciaTeste(), "");
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Porta", m_balanca.Porta());
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Modelo", modelo);
        // A weight is in place before the opening read, which has to succeed. Tests that count
        // requests take their baseline after this helper, so this read stays out of their numbers.
        CBalancaSimulada::Controle("weight 01000");
        ASSERT_TRUE(m_logica->VendaBalanca().LePesoBalanca());
    }
    // Product `ponteiro` chosen in 1218 and the field left.
    void Produto(uint32_t ponteiro) {
        // Page 1 is "Frente de Caixa". It has to be the selected one, because OnVenderItem takes
        // the item from the page shown.
        m_telaBalanca.selecionada = 1;
        m_telaBalanca.posicaoProduto = ponteiro;
        m_dialogo->FrenteCaixa().OnKillFocusCodigo();
    }
    int64_t Valor(int controle) { return m_telaBalanca.valores[controle]; }

    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    // Initialized from m_caixas, so it must stay declared after it.
    ScopedMessageBoxBackend m_escopo{m_caixas};
    ZtBaseTeste m_baseTeste;
    std::unique_ptr<CZTAppInfo> m_app;
    CTelaFormularioFalsa m_tela;
    CVizinhosFalsos m_vizinhos;
    CImpressoraTela m_impressora;
    std::unique_ptr<CVendaroFormViewLogica> m_logica;
    CTelaBalancaFalsa m_telaBalanca;
    std::unique_ptr<CVendaroBalanca> m_dialogo;
    CBalancaTeste m_balanca;
};

}  // namespace

// ---------------------------------------------------------------- "Retaguarda"

TEST_F(BalancaDadosTeste, EtiquetaDaRetaguarda) {
    struct Caso {
        const char* nome;
        const char* digitado;
        const char* campo;       // 1212 after leaving it
        int64_t total8, quantidade8;
    };
    // In 2123456012349 the digits 123456 are the product code and 01234 the total in cents, 12,34.
    // At 10,00 per kg that makes 1,234 kg. The last case carries 00005: 0,05 in total and 0,005
    // kg.
    const Caso casos[] = {
        {"13 characters", "2123456012349", "2123456012349", 1234 * kUm8 / 100, 1234 * kUm8 / 1000},
        {"15 keep the last 13", "992123456012349", "2123456012349", 1234 * kUm8 / 100, 1234 * kUm8 / 1000},
        {"blanks trimmed", "  2123456000057 ", "2123456000057", 5 * kUm8 / 100, 5 * kUm8 / 1000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from an empty page and an empty focus list, so neither the values nor
        // focos.back() can come from the case before.
        m_dialogo->OnLimpaTela();
        m_telaBalanca.focos.clear();
        Etiqueta(c.digitado);
        EXPECT_EQ(m_telaBalanca.textos[ctlbal::RtgCodigo], c.campo);
        EXPECT_EQ(Valor(ctlbal::RtgTotal), c.total8);
        EXPECT_EQ(Valor(ctlbal::RtgValorUnitario), 10 * kUm8);
        EXPECT_EQ(Valor(ctlbal::RtgQuantidade), c.quantidade8);
        EXPECT_EQ(m_telaBalanca.casas[ctlbal::RtgQuantidade], 3);
        EXPECT_FALSE(m_telaBalanca.textos[ctlbal::RtgDescricao].empty());
        EXPECT_EQ(m_telaBalanca.focos.back(), ctlbal::RtgValorUnitario);
        const REG_DPL_CX_CI item = m_dialogo->Item(0);
        EXPECT_EQ(item.lPonteiroProduto, 1);
        EXPECT_EQ(item.vValorFinalVenda, c.total8);
        // The item keeps its quantity with four decimals while the screen uses eight: 1,234 kg is
        // 123400000 on the screen and 12340 in the item. The prices keep eight decimals in both.
        EXPECT_EQ(item.vQuantidade, c.quantidade8 / 10000);
        EXPECT_EQ(item.vValorUnitario, 10 * kUm8);
    }
}

TEST_F(BalancaDadosTeste, EtiquetaDeProdutoDesconhecidoZeraOsCampos) {
    // A good label fills the page first; otherwise the empty fields checked below would prove
    // nothing. The second label's code, 999999, belongs to no product.
    Etiqueta("2123456012349");
    m_telaBalanca.focos.clear();
    Etiqueta("2999999012349");
    EXPECT_EQ(m_telaBalanca.textos[ctlbal::RtgCodigo], "");
    EXPECT_EQ(m_telaBalanca.textos[ctlbal::RtgDescricao], "");
    for (int c : {ctlbal::RtgValorUnitario, ctlbal::RtgQuantidade, ctlbal::RtgTotal}) EXPECT_EQ(Valor(c), 0) << c;
    ASSERT_FALSE(m_telaBalanca.focos.empty());
    // The list was emptied just before the bad label, so front() is the first focus that label
    // asked for.
    EXPECT_EQ(m_telaBalanca.focos.front(), ctlbal::RtgCodigo);
}

TEST_F(BalancaDadosTeste, EtiquetaDeOutroTamanhoLimpaAPaginaEVaziaNaoFazNada) {
    Etiqueta("2123456012349");
    // Five characters fit neither accepted length, 13 or 15, so the page and its item are cleared,
    // including what the good label had left.
    Etiqueta("12345");
    EXPECT_EQ(Valor(ctlbal::RtgTotal), 0);
    EXPECT_EQ(m_telaBalanca.textos[ctlbal::RtgCodigo], "");
    EXPECT_EQ(m_dialogo->Item(0).lPonteiroProduto, 0);

    Etiqueta("2123456012349");
    // Blanks trim down to an empty label, which counts as nothing typed: the total of 12,34 read
    // before must survive.
    Etiqueta("   ");
    EXPECT_EQ(Valor(ctlbal::RtgTotal), 1234 * kUm8 / 100);
}

TEST_F(BalancaDadosTeste, ValorUnitarioNovoRecalculaAQuantidadeEZeroADeixa) {
    Etiqueta("2123456012349");
    // The total printed on the label stays fixed, so a new unit price can only change the
    // quantity.
    m_telaBalanca.valores[ctlbal::RtgValorUnitario] = 20 * kUm8;
    m_dialogo->Retaguarda().OnChangeValorUnitario();
    EXPECT_EQ(Valor(ctlbal::RtgQuantidade), 617 * kUm8 / 1000);   // 12,34 / 20,00 = 0,617
    // A zero price cannot divide the total, so the quantity of the last valid price, 0,617,
    // remains.
    m_telaBalanca.valores[ctlbal::RtgValorUnitario] = 0;
    m_dialogo->Retaguarda().OnChangeValorUnitario();
    EXPECT_EQ(Valor(ctlbal::RtgQuantidade), 617 * kUm8 / 1000);
}

// ---------------------------------------------------------------- "Frente de Caixa"

TEST_F(BalancaDadosTeste, PesoDoModeloBPPeloPseudoterminal) {
    ASSERT_NO_FATAL_FAILURE(AbreBalanca());
    CBalancaSimulada::Controle("weight 01250");
    Produto(1);
    EXPECT_EQ(Valor(ctlbal::FcxQuantidade), 125 * kUm8 / 100);   // 1,250 kg
    EXPECT_EQ(Valor(ctlbal::FcxValorUnitario), 10 * kUm8);
    // 1,250 kg at 10,00 gives 12,50.
    EXPECT_EQ(Valor(ctlbal::FcxTotal), 1250 * kUm8 / 100);
    EXPECT_EQ(m_dialogo->Item(1).lPonteiroProduto, 1);
    m_dialogo->OnVenderItem();
    REG_DPL_CX_CI item{};
    m_dialogo->GetItem(&item);
    EXPECT_EQ(item.lPonteiroProduto, 1);
    // Four decimals again: 1,2500 kg is 12500.
    EXPECT_EQ(item.vQuantidade, 12500);
    EXPECT_EQ(item.vValorUnitario, 10 * kUm8);
    EXPECT_EQ(m_caixas->count(), 0u);
}

TEST_F(BalancaDadosTeste, PesoZeradoCincoVezes) {
    ASSERT_NO_FATAL_FAILURE(AbreBalanca());
    const int antes = m_balanca.Pedidos();
    CBalancaSimulada::Controle("weight 00000");
    Produto(1);
    // A zero weight is an answer, but not a usable one: the scale is asked five times before the
    // single message appears, and no question is put to the operator.
    EXPECT_EQ(m_balanca.Pedidos() - antes, 5);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, kTextoPesoZerado);
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF");
    EXPECT_EQ(Valor(ctlbal::FcxQuantidade), 0);
    EXPECT_EQ(m_telaBalanca.posicaoProduto, 0u);   // page cleared
}

TEST_F(BalancaDadosTeste, BalancaMudaPerguntaNaQuintaTentativa) {
    ASSERT_NO_FATAL_FAILURE(AbreBalanca());
    const int antes = m_balanca.Pedidos();
    CBalancaSimulada::Controle("silent");
    // Queued before Produto, because the question is asked and answered inside that call.
    m_caixas->QueueAnswer(IDNO);
    const auto inicio = std::chrono::steady_clock::now();
    Produto(1);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    // Five tries, the question, a sixth and last one; none waits past the limit.
    EXPECT_EQ(m_balanca.Pedidos() - antes, 6);
    // Six tries, each allowed its 80 ms limit plus 150 ms of slack: 6 * 230 = 1380 ms.
    EXPECT_LT(ms, 6 * (kEsperaMs + 150));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Balança não responde\n\nTentar novamente?");
    // The type combines button and icon flags, so the icon bit is picked out before comparing.
    EXPECT_EQ(m_caixas->last().type & MB_ICONQUESTION, static_cast<UINT>(MB_ICONQUESTION));
    EXPECT_EQ(Valor(ctlbal::FcxQuantidade), 0);
}

TEST_F(BalancaDadosTeste, ProdutoQueNaoEVendidoPorKg) {
    ASSERT_NO_FATAL_FAILURE(AbreBalanca());
    const int antes = m_balanca.Pedidos();
    Produto(4);   // sold by the unit
    // The unit is checked before the scale is asked, so the request count must not move.
    EXPECT_EQ(m_balanca.Pedidos(), antes);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, kTextoUnidadeNaoKg);
    EXPECT_EQ(m_telaBalanca.posicaoProduto, 0u);
}

TEST_F(BalancaDadosTeste, BalancaFechadaNaoLeNada) {
    // AbreBalanca is left out on purpose: with the scale closed, choosing a product sends no
    // request and shows no message.
    Produto(1);
    EXPECT_EQ(m_balanca.Pedidos(), 0);
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_EQ(Valor(ctlbal::FcxQuantidade), 0);
}

// ---------------------------------------------------------------- the window

namespace {

// Dialog 163's window over the fixture's screen, on "Frente de Caixa", with
// product 1 typed and weighed (1,250 kg at 10,00), then F12 to "Retaguarda".
class BalancaJanelaTeste : public BalancaDadosTeste {
protected:
    void PesaProdutoUmEVaiParaARetaguarda(CVendaroBalancaJanela& janela) {
        janela.show();
        // Key clicks below go to the focused widget, and focus changes only reach widgets of the
        // active window.
        QApplication::setActiveWindow(&janela);
        ASSERT_EQ(janela.Abas()->GetCurSel(), 1);
        QWidget* produto = janela.Controle(ctlbal::FcxCodigo);
        produto->setFocus();
        QTest::keyClicks(produto, "123456");   // product 1's code
        // Tab makes the field lose focus, and that loss is what looks the product up and weighs
        // it.
        QTest::keyClick(produto, Qt::Key_Tab);
        ASSERT_EQ(janela.GetValor(ctlbal::FcxQuantidade), 125 * kUm8 / 100);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
        ASSERT_EQ(janela.Abas()->GetCurSel(), 0);
    }
    void SetUp() override {
        BalancaDadosTeste::SetUp();
        // Assertions in the base SetUp return only from there, so the failure is tested here
        // before the scale is opened on a half-built fixture.
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(AbreBalanca());
        CBalancaSimulada::Controle("weight 01250");
        // Set before a test builds its window, which then opens on page 1, as the helper above
        // asserts.
        m_app->GetControle().cBalancaFrenteCaixa = 1;
    }
};

}  // namespace

// Product 1 weighed on "Frente de Caixa", a label of product 2 read on
// "Retaguarda" (4,00 at 2,00: 2,000 kg), back to "Frente de Caixa" and F9:
// the item is the page's own, product 1 at its weight and price.
TEST_F(BalancaJanelaTeste, VenderItemTakesProductQuantityAndPricesFromThePageShown) {
    // A separate dialog object, because the window attaches itself as its screen; the fixture's
    // m_dialogo stays on the fake one.
    CVendaroBalanca dialogo(m_logica->VendaBalanca());
    // Declared after dialogo so that it is destroyed first: its destructor still calls SetTela on
    // the dialog.
    CVendaroBalancaJanela janela(dialogo);
    ASSERT_NO_FATAL_FAILURE(PesaProdutoUmEVaiParaARetaguarda(janela));
    QWidget* etiqueta = janela.Controle(ctlbal::RtgCodigo);
    etiqueta->setFocus();
    QTest::keyClicks(etiqueta, "2654321004009");
    QTest::keyClick(etiqueta, Qt::Key_Tab);
    ASSERT_EQ(janela.GetValor(ctlbal::RtgQuantidade), 2 * kUm8);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    ASSERT_EQ(janela.Abas()->GetCurSel(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    ASSERT_EQ(dialogo.Resultado(), IDOK);
    REG_DPL_CX_CI item{};
    dialogo.GetItem(&item);
    // Were the item taken from the last page read, it would be product 2 with 20000, that is 2,000
    // kg.
    EXPECT_EQ(item.lPonteiroProduto, 1);
    EXPECT_EQ(item.vQuantidade, 12500);
    EXPECT_EQ(item.vValorUnitario, 10 * kUm8);
    EXPECT_EQ(item.vValorFinalVenda, 1250 * kUm8 / 100);
}

// The label's page shown with nothing read on it: F9 sells nothing of the
// product weighed on the other page.
TEST_F(BalancaJanelaTeste, VenderItemOnAnEmptyPageCarriesNothingOfTheOtherPage) {
    CVendaroBalanca dialogo(m_logica->VendaBalanca());
    CVendaroBalancaJanela janela(dialogo);
    ASSERT_NO_FATAL_FAILURE(PesaProdutoUmEVaiParaARetaguarda(janela));
    // F9 in the label field decodes the label before selling. The field is empty, so decoding does
    // nothing and the page shown has no product to give.
    QTest::keyClick(janela.Controle(ctlbal::RtgCodigo), Qt::Key_F9);
    // The dialog still closes with IDOK; the zero product pointer is what tells that nothing was
    // sold.
    ASSERT_EQ(dialogo.Resultado(), IDOK);
    REG_DPL_CX_CI item{};
    dialogo.GetItem(&item);
    EXPECT_EQ(item.lPonteiroProduto, 0);
    EXPECT_EQ(item.vQuantidade, 0);
    EXPECT_EQ(item.vValorUnitario, 0);
}

// Product 1 weighed on "Frente de Caixa", then product 3, which has no price,
// typed on the same page: its name shows with no weight, price or total of
// the product before.
TEST_F(BalancaJanelaTeste, AProductWithoutAPriceLeavesNoWeightOrTotalOfTheOneBefore) {
    CVendaroBalanca dialogo(m_logica->VendaBalanca());
    CVendaroBalancaJanela janela(dialogo);
    janela.show();
    QApplication::setActiveWindow(&janela);
    QWidget* produto = janela.Controle(ctlbal::FcxCodigo);
    produto->setFocus();
    QTest::keyClicks(produto, "123456");
    QTest::keyClick(produto, Qt::Key_Tab);
    ASSERT_EQ(janela.GetValor(ctlbal::FcxTotal), 1250 * kUm8 / 100);
    // Tab moved the focus away and keyClicks types into the existing text, so the field is focused
    // and emptied first. Without that, the new code would mix with 123456.
    produto->setFocus();
    qobject_cast<QLineEdit*>(produto)->clear();
    QTest::keyClicks(produto, "1003");
    QTest::keyClick(produto, Qt::Key_Tab);
    // The scale still answers 1,250 kg, so zeros here mean that nothing was carried over or
    // weighed for the unpriced product.
    EXPECT_EQ(janela.GetValor(ctlbal::FcxQuantidade), 0);
    EXPECT_EQ(janela.GetValor(ctlbal::FcxValorUnitario), 0);
    EXPECT_EQ(janela.GetValor(ctlbal::FcxTotal), 0);
}
