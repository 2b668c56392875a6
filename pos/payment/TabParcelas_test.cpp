// The instalments page over the fake screen, the local store and the
// simulated printer: its refusals, the special discount and its limit, the
// replay of stored instalments, the hand-off to the cheques page and OK.
#include "pos/payment/TabParcelas.h"

#include <algorithm>
#include <random>

#include "foundation/dates/Relogio.h"
#include "pos/payment/TabCheques.h"
#include "pos/payment/testing/JanelaPainelFalsa.h"
#include "pos/payment/testing/TesteResumido.h"
#include "pos/store/ZTAppInfoEmpresa.h"

using namespace resumido_teste;

namespace {
// Condition codes, matched against iPonteiroCondPgto in the records that SetUp writes. They are
// also what the tests type, in decimal, into the condition field.
constexpr WORD kAVista = 21, kTrintaSessenta = 20, kDesconto = 22;
}

// Fixture with an open sale of 100,00 and three payment conditions in the local store. Amounts
// carry four decimals, so 1000000 is 100,00 and 100 is one cent. The page runs over a fake window:
// tests type by setting a control's text and then call the page's handler themselves, because
// SetTexto alone runs no page logic that a test can rely on.
class TabParcelasTeste : public TesteResumido {
protected:
    void SetUp() override {
        TesteResumido::SetUp();
        std::vector<REG_DPL_CONDPGTO> condicoes(3);
        condicoes[0].iPonteiroCondPgto = kTrintaSessenta;
        // iPonteiroItens is the 1-based position of the condition's first item and cQtdItens the
        // number of items from there. Position 1 with 2 items covers itens[0] and itens[1];
        // position 3 with 1 item covers itens[2], which the two single-instalment conditions
        // share.
        condicoes[0].iPonteiroItens = 1;
        condicoes[0].cQtdItens = 2;
        std::strcpy(condicoes[0].cTexto20, "30/60");
        condicoes[1].iPonteiroCondPgto = kAVista;
        condicoes[1].iPonteiroItens = 3;
        condicoes[1].cQtdItens = 1;
        std::strcpy(condicoes[1].cTexto20, "A VISTA");
        condicoes[2].iPonteiroCondPgto = kDesconto;   // 5 % off, one instalment
        condicoes[2].iPonteiroItens = 3;
        condicoes[2].cQtdItens = 1;
        // The percentage is in hundredths, so 500 is 5 % and takes 5,00 off the 100,00 sale.
        condicoes[2].iValor4 = 500;
        condicoes[2].cConfig135 = 2;
        std::strcpy(condicoes[2].cTexto20, "A VISTA 5%");
        Escreve(ARQ_DPL_CONDPGTO, condicoes);
        std::vector<REG_DPL_CONDPGTO_ITENS> itens(3);
        // Each item is a share in hundredths of a percent and a number of days: 5000 and 30 put
        // half the value, 500000 of 1000000, 30 days ahead. The shares of one condition add up to
        // 10000.
        itens[0] = {5000, 30, {}};
        itens[1] = {5000, 60, {}};
        itens[2] = {10000, 0, {}};
        Escreve(ARQ_DPL_CONDPGTO_ITENS, itens);
        AbreVenda({1000000});
        auto& venda = m_telaPerfil.GetVenda();
        // With no condition stored in the coupon, the page starts from condicaoPagamento and
        // formaPagamento below. Tests that replay stored instalments set this field instead.
        venda.cupom.iPonteiroCondicoesPgto = 0;
        venda.condicaoPagamento = kAVista;
        venda.formaPagamento = kCarne;
        venda.descontoEspecial1 = true;
        // True makes the typed special discount an amount in reais, false a percentage. Tests that
        // switch it open the page again afterwards.
        venda.descontoEspecialValor = true;
    }
    // Builds the page on first use. Its closing callback just counts, so m_fechamentos shows
    // whether OK reached the closing without running a real one. A test that needs another
    // callback assigns m_pagina itself and must not call Abre after that, since Abre would bring
    // the counting callback back.
    CTabParcelas& Pagina() {
        if (!m_pagina)
            m_pagina = std::make_unique<CTabParcelas>(m_janela, m_painel, m_controle, [this] { ++m_fechamentos; });
        return *m_pagina;
    }
    // Opens a new page over the same sale and the same window. Selection, instalments and flags of
    // the old page are gone, but the sale's data, the boxes shown and m_fechamentos carry over.
    // References taken from the old page, such as the one Linhas returns, dangle after this call.
    void Abre() {
        m_pagina.reset();
        Pagina().OnInitDialog();
    }
    // Running total of the message boxes shown. Tests read it before an action and compare
    // afterwards, so boxes from earlier steps don't count.
    size_t Caixas() const { return m_caixas->shown().size(); }
    void Prepara(int caso);

    CJanelaPainelFalsa m_janelaPainel;
    // Declaration order matters here: the panel is built from the window above it, and the page
    // below keeps a reference to the panel, so it has to be destroyed first.
    CPainelControle m_painel{m_janelaPainel, m_telaPerfil};
    std::unique_ptr<CTabParcelas> m_pagina;
    int m_fechamentos = 0;
};

// The path without discount or surcharge: one instalment of the whole value, its form taken from
// the sale, and one OK that writes the totals, stores the instalment and closes.
TEST_F(TabParcelasTeste, AVistaNoCarneFechaAVenda) {
    Abre();
    ASSERT_EQ(Pagina().Linhas().size(), 1u);
    EXPECT_EQ(Pagina().Linhas()[0].valor, "100,00");
    EXPECT_EQ(Pagina().Linhas()[0].forma, "CARNE");
    EXPECT_EQ(m_janela.GetTexto(kParSubtotal), "100,00");
    EXPECT_EQ(m_janela.GetTexto(kParNomeCondicao), "A VISTA");
    ASSERT_TRUE(Pagina().OnOK()) << m_caixas->Texts();
    const auto& venda = m_telaPerfil.GetVenda();
    EXPECT_EQ(m_fechamentos, 1);
    EXPECT_EQ(m_janelaPainel.resultado, 1);
    EXPECT_EQ(venda.cupom.iPonteiroCondicoesPgto, kAVista);
    EXPECT_EQ(venda.cupom.vValorTotal, 1000000);
    EXPECT_EQ(venda.cupom.vValorRecebido, 1000000);
    EXPECT_EQ(venda.cupom.vValorDescEspeciais, 0);
    EXPECT_EQ(venda.cupom.vValorAcrescimos, 0);
    ASSERT_EQ(venda.parcelas.size(), 1u);
    EXPECT_EQ(venda.parcelas[0].iPonteiroFormaPgto, kCarne);
    EXPECT_EQ(venda.parcelas[0].cTipoFormaPgto, 0);
    EXPECT_EQ(venda.parcelas[0].cFormaPgtoTEF, 0);
}

// A pre-sale issued 100 days ago in two instalments: Yes to "recalcular"
// gives the due days a sale of today has, not the pre-sale's.
TEST_F(TabParcelasTeste, PreVendaAntigaRecalculadaVenceAPartirDoDiaDaVenda) {
    auto& venda = m_telaPerfil.GetVenda();
    venda.cupom.iPonteiroCondicoesPgto = kTrintaSessenta;
    Abre();
    // Copied on purpose: Linhas returns a reference into the page, and the next Abre destroys that
    // page.
    const std::vector<SLinhaParcela> deHoje = Pagina().Linhas();
    ASSERT_EQ(deHoje.size(), 2u);

    venda.preVenda = 1;
    // With today as day T, the pre-sale is from T-100 and its instalments fall due on T-70 and
    // T-40, while a sale of today gives later days. The two sets can't coincide.
    venda.diaEmissaoPreVenda = static_cast<uint16_t>(PegaDMAHoje() - 100);
    for (uint16_t dias : {30, 60}) {
        REG_DPL_CX_CP p{};
        p.iDataVencimento = static_cast<uint16_t>(venda.diaEmissaoPreVenda + dias);
        p.iPonteiroFormaPgto = kCarne;
        p.vValorParcela = 500000;
        venda.parcelas.push_back(p);
    }
    Abre();
    ASSERT_EQ(Pagina().Linhas().size(), 2u);
    // Shows that the stored instalments were replayed on opening. Without this check the
    // comparison after the recalculation could pass with nothing recalculated.
    EXPECT_NE(Pagina().Linhas()[0].vencimento, deHoje[0].vencimento);
    m_perguntas->answers = {IDYES};
    // The question about the old pre-sale is asked by the panel, not by the page. The queued Yes
    // makes the panel run the callback, which recalculates on the page already open.
    m_painel.OnInitDialog([this] { Pagina().RecalculaParcelas(); });
    ASSERT_EQ(Pagina().Linhas().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Pagina().Linhas()[i].vencimento, deHoje[i].vencimento) << i;
        EXPECT_EQ(Pagina().Linhas()[i].forma, "CARNE") << i;
    }
}

// Brings an open page to the point where OK must refuse. The case numbers are the positions of the
// rows in the table of RecusasDoOKEmOrdem, so a row added or moved there needs the same change
// here.
void TabParcelasTeste::Prepara(int caso) {
    switch (caso) {
    case 0: m_telaPerfil.GetVenda().cupomAberto = false; break;
    case 1:
        m_janela.SetTexto(kParCondicao, "0");
        Pagina().OnKillFocusCondicao();
        break;
    case 2: m_janela.SetTexto(kParVencimento, std::to_string(m_telaPerfil.GetVenda().cupom.iDataEmissao - 1)); break;
    // The first instalment is changed to cash and applied; the second is selected and its cash
    // form only typed. OK therefore has to take the pending edit into account to find the second
    // cash instalment.
    case 3:
        m_janela.SetTexto(kParCondicao, std::to_string(kTrintaSessenta));
        Pagina().OnKillFocusCondicao();
        m_janela.SetTexto(kParForma, std::to_string(kDinheiro));
        Pagina().OnAlterarParcela();
        Pagina().OnItemChanged(1);
        m_janela.SetTexto(kParForma, std::to_string(kDinheiro));
        break;
    case 4: m_janela.SetTexto(kParValor, "0,00"); break;
    case 5: m_janela.SetTexto(kParForma, "0"); break;
    }
}

TEST_F(TabParcelasTeste, RecusasDoOKEmOrdem) {
    const std::pair<const char*, std::string> casos[] = {
        {"sem cupom", "Cupom Fiscal já está finalizado."},
        {"sem condicao", "Condição de pagamento deve ser informada"},
        {"vencimento antes da emissao", "Data de vencimento inferior à data de emissão do cupom fiscal."},
        {"dois em dinheiro", "Já foi informada uma parcela com pagamento em dinheiro."},
        {"valor zero", "O valor da parcela deve ser maior que zero."},
        {"sem forma", "150"},
    };
    int indice = 0;
    for (const auto& [nome, mensagem] : casos) {
        SCOPED_TRACE(nome);
        // Undoes case 0, which closes the coupon. The window is replaced as well, so that texts
        // typed for one case don't reach the next.
        m_telaPerfil.GetVenda().cupomAberto = true;
        m_janela = CJanelaControlesFalsa{};
        Abre();
        Prepara(indice++);
        // Counted after Prepara, because the handlers called there may show boxes of their own.
        const size_t antes = Caixas();
        EXPECT_FALSE(Pagina().OnOK());
        ASSERT_GT(Caixas(), antes);
        // "150" is a marker and not a message: for that row the test looks for a phrase in the box
        // instead of comparing the whole text.
        if (mensagem == "150")
            EXPECT_NE(UltimaCaixa().find("forma de pagamento"), std::string::npos) << UltimaCaixa();
        else
            EXPECT_EQ(UltimaCaixa(), mensagem);
        EXPECT_EQ(m_fechamentos, 0);
        // A refused OK must leave no instalment in the sale.
        EXPECT_TRUE(m_telaPerfil.GetVenda().parcelas.empty());
    }
}

// The two refusals that only OK makes, each at its place in the table: the
// instalments' sum after the condition and before the rows' checks; a row
// without a form after that row's other checks.
TEST_F(TabParcelasTeste, SomaNaoPositivaRecusadaDepoisDaCondicaoAntesDasParcelas) {
    auto& venda = m_telaPerfil.GetVenda();
    // A total of zero makes the instalments' sum zero while the condition stays valid, so the sum
    // is the first thing OK can refuse.
    venda.cupom.vValorTotal = 0;
    Abre();
    // A due date before the issue as well: the sum is refused first.
    m_janela.SetTexto(kParVencimento, std::to_string(venda.cupom.iDataEmissao - 1));
    EXPECT_FALSE(Pagina().OnOK());
    EXPECT_EQ(UltimaCaixa(),
              "Valor Total Inválido!\n\nPara finalizar a venda, o valor total deverá ser maior que R$ 0,00.");
    // Without a condition that refusal comes before the sum's.
    m_janela.SetTexto(kParCondicao, "0");
    Pagina().OnKillFocusCondicao();
    EXPECT_FALSE(Pagina().OnOK());
    EXPECT_EQ(UltimaCaixa(), "Condição de pagamento deve ser informada");
    EXPECT_EQ(m_fechamentos, 0);
    EXPECT_TRUE(venda.parcelas.empty());
}

TEST_F(TabParcelasTeste, ParcelaSemFormaRecusadaNoOKAposAsOutrasConferencias) {
    auto& venda = m_telaPerfil.GetVenda();
    venda.formaPagamento = 0;   // the rows keep no form
    venda.condicaoPagamento = kTrintaSessenta;
    Abre();
    ASSERT_EQ(Pagina().Linhas().size(), 2u);
    // The first row gets one, not the next rows (asked twice: here and at OK).
    m_perguntas->answers = {IDNO, IDNO};
    m_janela.SetTexto(kParForma, std::to_string(kCarne));
    ASSERT_TRUE(Pagina().OnAlterarParcela()) << m_caixas->Texts();
    ASSERT_EQ(Pagina().Linhas()[1].forma, "");
    EXPECT_FALSE(Pagina().OnOK());
    // The message counts instalments from 1, so the row at index 1 is the 2ª.
    EXPECT_EQ(UltimaCaixa(), "Forma de pagamento não foi informada para a 2ª parcela.");
    EXPECT_EQ(m_fechamentos, 0);
    EXPECT_TRUE(venda.parcelas.empty());
}

TEST_F(TabParcelasTeste, DuasParcelasTEFRecusadasNoOK) {
    m_janela.SetTexto(kParCondicao, std::to_string(kTrintaSessenta));
    Abre();
    m_janela.SetTexto(kParCondicao, std::to_string(kTrintaSessenta));
    Pagina().OnKillFocusCondicao();
    ASSERT_EQ(Pagina().Linhas().size(), 2u);
    // No to repeating the form on the following instalments. With Yes the second row would receive
    // the card form too.
    m_perguntas->answers = {IDNO};
    m_janela.SetTexto(kParForma, std::to_string(kCartao));
    ASSERT_TRUE(Pagina().OnAlterarParcela());
    Pagina().OnItemChanged(1);
    // A different form from the first row's, and typed without being applied. The refusal goes by
    // both forms being TEF, not by their being equal, and it covers the edit still pending.
    m_janela.SetTexto(kParForma, std::to_string(kChequeTEF));
    EXPECT_FALSE(Pagina().OnOK());
    EXPECT_EQ(UltimaCaixa(), "Já foi informada uma parcela com pagamento por TEF.");
}

TEST_F(TabParcelasTeste, DescontoEspecialNaDigitacaoENoLimite) {
    Abre();
    // The whole subtotal, or 100 % in percent mode, refused on typing.
    m_janela.SetTexto(kParDescontoEspecial, "100,00");
    Pagina().OnChangeDescontoEspecial();
    EXPECT_NE(UltimaCaixa().find("Desconto inválido."), std::string::npos);
    EXPECT_EQ(m_janela.GetTexto(kParDescontoEspecial), "0,00");
    // In percent mode the same text "100,00" means 100 %, which would also leave nothing to pay.
    m_telaPerfil.GetVenda().descontoEspecialValor = false;
    Abre();
    const size_t antes = Caixas();
    m_janela.SetTexto(kParDescontoEspecial, "100,00");
    Pagina().OnChangeDescontoEspecial();
    EXPECT_EQ(Caixas(), antes + 1);
    // 10,00 with an items discount of 5,00 over a 10 % limit of the gross 100,00.
    m_telaPerfil.GetVenda().descontoEspecialValor = true;
    // The gross is 95,00 + 5,00 = 100,00 and the 10 % limit is 10,00 for both discounts together.
    // A special discount of 10,00 makes 15,00 and is refused; 5,00 makes exactly 10,00 and passes,
    // so the limit itself is allowed.
    m_telaPerfil.GetVenda().cupom.vValorDescItens = 50000;
    m_telaPerfil.GetVenda().cupom.vValorTotal = 950000;
    Abre();
    m_janela.SetTexto(kParDescontoEspecial, "10,00");
    Pagina().OnChangeDescontoEspecial();
    EXPECT_FALSE(Pagina().AplicaDescontoEspecial());
    EXPECT_EQ(UltimaCaixa(), "Valor total de descontos superior ao limite de descontos.");
    EXPECT_EQ(m_janela.GetTexto(kParDescontoEspecial), "0,00");
    // 5,00 fits: the condition's value is 90,00.
    m_janela.SetTexto(kParDescontoEspecial, "5,00");
    EXPECT_TRUE(Pagina().AplicaDescontoEspecial());
    // Whatever the control's name suggests, it shows the value left after the special discount:
    // 95,00 - 5,00 = 90,00. The instalments are then computed from that value.
    EXPECT_EQ(m_janela.GetTexto(kParTotalDescontos), "90,00");
    EXPECT_EQ(Pagina().Linhas()[0].valor, "90,00");
}

// An exact half cent rounds to the even cent: 10 % of 1,25 is 0,125, which becomes 0,12 and leaves
// 1,13. Rounding halves up would give 0,13 and leave 1,12.
TEST_F(TabParcelasTeste, PercentualMeioPar) {
    m_telaPerfil.GetVenda().descontoEspecialValor = false;
    m_telaPerfil.GetVenda().cupom.vValorTotal = 12500;   // 1,25
    m_controle.vDescontoMaximo = 1000000;
    Abre();
    m_janela.SetTexto(kParDescontoEspecial, "10,00");   // 0,125 -> 0,12
    Pagina().OnChangeDescontoEspecial();
    EXPECT_EQ(m_janela.GetTexto(kParTotalDescontos), "1,13");
}

// Lowering the one instalment by hand is a discount on the sale, so it needs right 8, from the
// user or from a supervisor.
TEST_F(TabParcelasTeste, UnicaParcelaBaixadaPedeDireitoOito) {
    Abre();
    m_telaPerfil.respostaDialogo = false;   // no supervisor
    // 10,00 off 100,00 is right at the 10 % limit, so the missing approval is the reason for the
    // refusal, not the amount. The cash received is lowered along with the value.
    m_janela.SetTexto(kParValor, "90,00");
    m_janela.SetTexto(kParRecebido, "90,00");
    EXPECT_FALSE(Pagina().OnOK());
    EXPECT_EQ(m_fechamentos, 0);
    EXPECT_EQ(m_telaPerfil.Chamadas("Autorizacao").size(), 1u);
    // A supervisor with right 8 lets it through within the limit.
    m_telaPerfil.respostaDialogo = true;
    // User 2 is the one who holds right 8 in these tests.
    m_telaPerfil.codigoUsuario = 2;
    Abre();
    m_janela.SetTexto(kParValor, "95,00");
    m_janela.SetTexto(kParRecebido, "95,00");
    EXPECT_TRUE(Pagina().OnOK()) << m_caixas->Texts();
    EXPECT_EQ(m_telaPerfil.GetVenda().cupom.vValorTotal, 950000);
    // The supervisor's approval serves this OK alone: the user on duty remains user 1.
    EXPECT_EQ(m_controle.iUsuario, 1);
}

// A discount that comes from the condition itself, 5 % of 100,00, lowers the total to 95,00
// without asking for authorization.
TEST_F(TabParcelasTeste, DescontoDaPropriaCondicaoNaoPedeDireito) {
    m_telaPerfil.GetVenda().condicaoPagamento = kDesconto;
    Abre();
    EXPECT_EQ(m_janela.GetTexto(kParDescontos), "5,00");
    EXPECT_TRUE(Pagina().OnOK()) << m_caixas->Texts();
    EXPECT_TRUE(m_telaPerfil.Chamadas("Autorizacao").empty());
    EXPECT_EQ(m_telaPerfil.GetVenda().cupom.vValorTotal, 950000);
}

TEST_F(TabParcelasTeste, ParcelasGuardadasRepetidasOuRecalculadas) {
    auto& venda = m_telaPerfil.GetVenda();
    venda.cupom.iPonteiroCondicoesPgto = kTrintaSessenta;
    REG_DPL_CX_CP p{};
    // 30,00 and 70,00, due after 10 and 40 days, differ from the condition's own 50,00 and 50,00
    // after 30 and 60 days, so a replay can't be mistaken for a fresh calculation.
    p.vValorParcela = p.vValorRecebido = 300000;
    p.iPonteiroFormaPgto = kCarne;
    p.iDataVencimento = static_cast<uint16_t>(venda.cupom.iDataEmissao + 10);
    venda.parcelas = {p, p};
    venda.parcelas[1].vValorParcela = 700000;
    venda.parcelas[1].iDataVencimento = static_cast<uint16_t>(venda.cupom.iDataEmissao + 40);
    Abre();
    ASSERT_EQ(Pagina().Registros().size(), 2u);
    EXPECT_EQ(Pagina().Registros()[0].vValorParcela, 300000);
    EXPECT_EQ(Pagina().Registros()[0].iDataVencimento, venda.cupom.iDataEmissao + 10);
    EXPECT_EQ(Pagina().Registros()[1].vValorParcela, 700000);
    // One stored instalment no longer fits a condition of two. The page then ignores it and splits
    // the total again, 50,00 each.
    venda.parcelas.pop_back();
    Abre();
    EXPECT_EQ(Pagina().Registros()[0].vValorParcela, 500000);
    EXPECT_EQ(Pagina().Registros()[1].vValorParcela, 500000);
}

TEST_F(TabParcelasTeste, FormaDeChequeLevaAosChequesDepoisFecha) {
    Abre();
    m_janela.SetTexto(kParForma, std::to_string(kCheque));
    // False here does not mean that nothing was done: OK has already written condition, total and
    // instalment into the sale and moved the panel to the cheques page. Only the closing is left,
    // to be run once the cheques are confirmed.
    EXPECT_FALSE(Pagina().OnOK());
    EXPECT_EQ(m_fechamentos, 0);
    EXPECT_TRUE(m_janelaPainel.PaginaHabilitada(kPagCheques));
    EXPECT_EQ(m_janelaPainel.pagina, kPagCheques);
    EXPECT_NE(UltimaCaixa().find("certifique-se que esses cheques"), std::string::npos);
    const auto& venda = m_telaPerfil.GetVenda();
    EXPECT_EQ(venda.cupom.iPonteiroCondicoesPgto, kAVista);
    EXPECT_EQ(venda.cupom.vValorTotal, 1000000);
    ASSERT_EQ(venda.parcelas.size(), 1u);
    // The instalment stores the kind of its form: 2 for this cheque, where the carnê in the first
    // test gives 0.
    EXPECT_EQ(venda.parcelas[0].cTipoFormaPgto, 2);

    CJanelaControlesFalsa janelaCheques;
    // The cheques page gets ConfirmaCheques as its confirm callback. That marks the cheques as
    // confirmed and runs the instalments page's OK again, which this time goes on to the closing
    // instead of handing over once more.
    CTabCheques cheques(janelaCheques, m_painel, m_controle, [this] { Pagina().ConfirmaCheques(); }, [] {});
    cheques.OnInitDialog();
    const auto linhas = cheques.OnShowWindow();
    ASSERT_EQ(linhas.size(), 1u);
    // One cheque for the whole 100,00, so no residual is left on the instalment when the page is
    // confirmed.
    janelaCheques.SetTexto(kChqValor, "100,00");
    janelaCheques.SetTexto(kChqData, std::to_string(PegaDMAHoje()));
    cheques.OnAdicionar(linhas[0].indice);
    EXPECT_TRUE(cheques.OnOK());
    EXPECT_EQ(m_fechamentos, 1);
    EXPECT_EQ(m_janelaPainel.resultado, 1);
}

// Money typed on the pages reads as the value edits read it: "1.000" is one
// thousand, and a text that does not read ("1.0.0") is refused, never taken
// as another amount.
TEST_F(TabParcelasTeste, ValoresDigitadosLidosComoNasCaixasDeValor) {
    Abre();
    m_janela.SetTexto(kParForma, std::to_string(kDinheiro));
    // Read as one real this would not cover the sale of 100,00; read as one thousand it does, and
    // OK closes.
    m_janela.SetTexto(kParRecebido, "1.000");
    EXPECT_TRUE(Pagina().OnOK()) << m_caixas->Texts();
    EXPECT_EQ(m_fechamentos, 1);

    Abre();
    m_janela.SetTexto(kParForma, std::to_string(kCheque));
    EXPECT_FALSE(Pagina().OnOK());
    CJanelaControlesFalsa janelaCheques;
    CTabCheques cheques(janelaCheques, m_painel, m_controle, [this] { Pagina().ConfirmaCheques(); }, [] {});
    cheques.OnInitDialog();
    const auto linhas = cheques.OnShowWindow();
    ASSERT_EQ(linhas.size(), 1u);
    janelaCheques.SetTexto(kChqData, std::to_string(PegaDMAHoje()));
    // Neither text may add a cheque, but for different reasons: "1.000" is a valid amount above
    // the 100,00 still open, while "1.0.0" is no amount at all.
    for (const char* digitado : {"1.000", "1.0.0"}) {
        SCOPED_TRACE(digitado);
        const size_t antes = Caixas();
        janelaCheques.SetTexto(kChqValor, digitado);
        cheques.OnAdicionar(linhas[0].indice);
        EXPECT_TRUE(m_telaPerfil.GetVenda().cheques.empty());
        ASSERT_EQ(Caixas(), antes + 1);
    }
    // The last two boxes belong to the two texts in order. The one about the residual value proves
    // that "1.000" was read as one thousand, since one real would have fitted.
    EXPECT_NE(m_caixas->shown()[Caixas() - 2].text.find("superior ao Valor Residual"), std::string::npos);
    EXPECT_NE(UltimaCaixa().find("Valor inválido: \"1.0.0\""), std::string::npos);
    // A negative value is no cheque either: the same box, naming the range
    // every payment field takes.
    const size_t antes = Caixas();
    janelaCheques.SetTexto(kChqValor, "-1");
    cheques.OnAdicionar(linhas[0].indice);
    EXPECT_TRUE(m_telaPerfil.GetVenda().cheques.empty());
    ASSERT_EQ(Caixas(), antes + 1) << m_caixas->Texts();
    // rfind with position 0 tests that the text starts with this prefix.
    EXPECT_EQ(UltimaCaixa().rfind("Valor inválido: \"-1\"", 0), 0u) << UltimaCaixa();
    EXPECT_NE(UltimaCaixa().find("9.999.999,99"), std::string::npos) << UltimaCaixa();
    EXPECT_EQ(janelaCheques.foco, kChqValor);
}

TEST_F(TabParcelasTeste, MensagensDeErroDaParcela) {
    const std::pair<int16_t, const char*> tabela[] = {
        {5, "Parcela já existe."}, {6, "Valor da parcela é maior que o valor total."},
        {7, "Não é possível ratear o valor da venda."}, {9, "Valor da parcela é menor/igual a zero."},
        {10, "Data de vencimento inválida.\n\nAs datas de vencimento vão até 31/12/2026."}, {8, "Não foi possível alterar a parcela selecionada."},
        {42, "Não foi possível alterar a parcela selecionada."}};
    // Code 42 is not in the table of known errors and falls back to the same general text as code
    // 8.
    for (const auto& [codigo, texto] : tabela) EXPECT_EQ(CTabParcelas::MensagemErroParcela(codigo), texto);
}

// 30/60 by cheque with a cheque on the second instalment, then back on the
// instalments A VISTA in cash: OK asks before dropping the cheque whose
// instalment is gone (No keeps the page open and closes nothing); dropped,
// the sale closes on the printer and is stored once.
TEST_F(TabParcelasTeste, ChequeDeParcelaQueNaoExisteMaisNuncaChegaAoFechamento) {
    auto& venda = m_telaPerfil.GetVenda();
    venda.condicaoPagamento = kTrintaSessenta;
    venda.formaPagamento = kCheque;
    // Taken before the closing, as the key to look up the stored sale afterwards.
    const int32_t coo = venda.cupom.lNumeroCupom;
    int encerrou = 0;
    ZtDefineEncerraPrograma([&](int) { ++encerrou; });
    // Unlike Pagina(), this callback also runs the real closing, so the test can follow the sale
    // to the printer and the store.
    m_pagina = std::make_unique<CTabParcelas>(m_janela, m_painel, m_controle, [this] {
        ++m_fechamentos;
        Pagamento().FinalizaVenda();
    });
    Pagina().OnInitDialog();
    ASSERT_EQ(Pagina().Linhas().size(), 2u);
    m_perguntas->answers = {IDNO};   // not the same form for the next instalments
    EXPECT_FALSE(Pagina().OnOK());
    EXPECT_EQ(m_janelaPainel.pagina, kPagCheques);

    CJanelaControlesFalsa janelaCheques;
    CTabCheques cheques(janelaCheques, m_painel, m_controle, [this] { Pagina().ConfirmaCheques(); }, [] {});
    cheques.OnInitDialog();
    const auto linhas = cheques.OnShowWindow();
    ASSERT_EQ(linhas.size(), 2u);
    janelaCheques.SetTexto(kChqValor, "50,00");
    janelaCheques.SetTexto(kChqData, std::to_string(PegaDMAHoje()));
    cheques.OnAdicionar(linhas[1].indice);
    ASSERT_EQ(venda.cheques.size(), 1u);
    // iNrParcela counts from 0: 1 is the second instalment. A VISTA has just index 0, which is
    // what leaves this cheque without an instalment further on.
    ASSERT_EQ(venda.cheques[0].iNrParcela, 1);

    m_janela.SetTexto(kParCondicao, std::to_string(kAVista));
    Pagina().OnKillFocusCondicao();
    ASSERT_EQ(Pagina().Linhas().size(), 1u);
    m_janela.SetTexto(kParForma, std::to_string(kDinheiro));
    m_janela.SetTexto(kParRecebido, "100,00");
    m_perguntas->answers = {IDNO};
    EXPECT_FALSE(Pagina().OnOK());
    ASSERT_FALSE(m_perguntas->asked.empty());
    EXPECT_EQ(m_perguntas->asked.back(),
              "Há cheques cadastrados para parcelas que não existem mais.\n\nDeseja excluir esses cheques?");
    EXPECT_EQ(m_fechamentos, 0);
    // No must change nothing: the cheque remains, the coupon stays open and the same OK can be
    // tried again.
    EXPECT_EQ(venda.cheques.size(), 1u);
    EXPECT_TRUE(CupomAberto());

    m_perguntas->answers = {IDYES};
    EXPECT_TRUE(Pagina().OnOK()) << m_caixas->Texts();
    // The handler captures the local encerrou by reference, so it has to be removed before the
    // test returns.
    ZtDefineEncerraPrograma({});
    EXPECT_EQ(m_fechamentos, 1);
    EXPECT_EQ(encerrou, 0);
    EXPECT_FALSE(CupomAberto());
    const auto gravados = Gravados(coo);
    ASSERT_EQ(gravados.size(), 1u);
    EXPECT_EQ(gravados[0].iQtdParcelas, 1);
    EXPECT_TRUE(LimpezaDevida(coo));
}

// Seeded walks over the instalments and cheques pages: random conditions,
// cheques added and removed, conditions changed after cheques, instalments
// lowered or raised by hand, special discounts, users with and without right
// 8 and a supervisor who comes or not. Whenever a sale reaches the closing,
// it is one the store takes, and any discount beyond the condition's own was
// approved by right 8 and kept within the limit.
TEST_F(TabParcelasTeste, PropriedadeTodoOKDaUmaVendaGravavelEDescontoAprovado) {
    // The fixed seed makes a failing round repeatable. The C++ standard fixes the sequence of
    // mt19937 but not the results of its distributions, hence the plain remainder in ate.
    std::mt19937 sorteio(20261215);
    // Gives 0 to n-1. n must not be 0, which is why the steps below check for empty lists before
    // drawing an index.
    const auto ate = [&](int n) { return static_cast<int>(sorteio() % static_cast<unsigned>(n)); };
    const WORD condicoes[] = {kAVista, kTrintaSessenta, kDesconto};
    const WORD formas[] = {kDinheiro, kCarne, kCheque};
    auto& venda = m_telaPerfil.GetVenda();
    int fechadas = 0, recusadas = 0;
    for (int rodada = 0; rodada < 120; ++rodada) {
        SCOPED_TRACE("rodada " + std::to_string(rodada));
        // The sale is shared by the rounds, and a closing or a special discount changes its
        // totals, so each round puts them back.
        venda.parcelas.clear();
        venda.cheques.clear();
        venda.cupom.vValorTotal = 1000000;
        venda.cupom.vValorDescEspeciais = 0;
        venda.cupom.iPonteiroCondicoesPgto = 0;
        venda.condicaoPagamento = condicoes[ate(3)];
        venda.formaPagamento = formas[ate(3)];
        m_controle.iUsuario = ate(2) == 0 ? 1 : 2;
        m_telaPerfil.respostaDialogo = ate(2) == 0;
        m_telaPerfil.codigoUsuario = ate(2) == 0 ? 1 : 2;
        m_janela = CJanelaControlesFalsa{};
        bool fechou = false;
        // Number of authorizations requested before the current OK. It lives outside the callback,
        // and the steps that press OK refresh it, so an approval given for an earlier attempt
        // doesn't count for this one.
        size_t autorizacoesAntes = 0;
        // The checks sit in the closing callback because what matters is the sale as it is at that
        // moment. Refused attempts are merely counted.
        m_pagina = std::make_unique<CTabParcelas>(m_janela, m_painel, m_controle, [&] {
            fechou = true;
            ++fechadas;
            EXPECT_TRUE(CVendaroDados::CupomFiscalGravavel(venda.itens, venda.parcelas, venda.cheques));
            for (const auto& c : venda.cheques) EXPECT_LT(c.iNrParcela, venda.parcelas.size());
            // What the condition alone gives off the value after the special
            // discount: 5 % for the discount condition (whole reais: exact cents).
            const int64_t especial = venda.cupom.vValorDescEspeciais;
            const int64_t propria = venda.cupom.iPonteiroCondicoesPgto == kDesconto ? (1000000 - especial) / 20 : 0;
            // What was taken off beyond the special discount and the condition. With no special
            // discount under A VISTA, a total of 900000 gives 100000; an instalment raised by hand
            // gives a negative number.
            const int64_t alem = 1000000 - especial - propria - venda.cupom.vValorTotal;
            if (especial > 0 || alem > 0) {
                const bool direito = m_controle.iUsuario == 2 ||
                                     (m_telaPerfil.Chamadas("Autorizacao").size() > autorizacoesAntes &&
                                      m_telaPerfil.respostaDialogo && m_telaPerfil.codigoUsuario == 2);
                EXPECT_TRUE(direito) << "especial " << especial << " alem " << alem;
                // 100000 is 10,00, the 10 % limit of the sale. A negative alem counts as zero, so
                // raising an instalment can't make room for a larger special discount.
                EXPECT_LE(especial + std::max<int64_t>(alem, 0), 100000)
                    << "condicao " << venda.cupom.iPonteiroCondicoesPgto << " especial " << especial << " total "
                    << venda.cupom.vValorTotal << " parcelas " << venda.parcelas.size();
            }
        });
        Pagina().OnInitDialog();
        CJanelaControlesFalsa janelaCheques;
        CTabCheques cheques(janelaCheques, m_painel, m_controle, [this] { Pagina().ConfirmaCheques(); }, [] {});
        cheques.OnInitDialog();
        for (int passo = 0; passo < 14 && !fechou; ++passo) {
            m_perguntas->answers.clear();
            // Answers are queued afresh for each step, so leftovers from one step never decide a
            // question in the next.
            for (int i = 0; i < 4; ++i) m_perguntas->answers.push_back(ate(2) == 0 ? IDYES : IDNO);
            switch (ate(8)) {
            case 0:
                m_janela.SetTexto(kParCondicao, std::to_string(condicoes[ate(3)]));
                Pagina().OnKillFocusCondicao();
                break;
            case 1: {
                const int linhas = static_cast<int>(Pagina().Linhas().size());
                if (linhas == 0) break;
                Pagina().OnItemChanged(ate(linhas));
                const WORD forma = formas[ate(3)];
                // Moves the value by whole cents: -1, 0 or 1 times 100 times 1 to 2000, that is up
                // to 20,00 down or up. Both sides of the 10,00 limit are reached.
                const int64_t valor = Pagina().Registros()[static_cast<size_t>(Pagina().ParcelaSelecionada())]
                                          .vValorParcela +
                                      (ate(3) - 1) * 100 * (1 + ate(2000));
                m_janela.SetTexto(kParForma, std::to_string(forma));
                m_janela.SetTexto(kParValor, fechamento_teste::Moeda(valor));
                m_janela.SetTexto(kParRecebido, fechamento_teste::Moeda(valor));
                Pagina().OnAlterarParcela();
                break;
            }
            case 2: {
                const auto linhas = cheques.OnShowWindow();
                if (linhas.empty()) break;
                const int indice = linhas[static_cast<size_t>(ate(static_cast<int>(linhas.size())))].indice;
                int64_t residual = 0;
                cheques.SaldoParcela(indice, residual);
                // Half the residual leaves the instalment partly uncovered, so the walks also
                // confirm cheques that don't add up.
                const int64_t valor = ate(2) == 0 ? residual : residual / 2;
                janelaCheques.SetTexto(kChqValor, fechamento_teste::Moeda(valor));
                janelaCheques.SetTexto(kChqData, std::to_string(PegaDMAHoje()));
                cheques.OnAdicionar(indice);
                break;
            }
            case 3:
                // Removed straight from the sale, behind the cheques page, so the pages must work
                // from the sale's current list.
                if (!venda.cheques.empty()) venda.cheques.erase(venda.cheques.begin() + ate(static_cast<int>(venda.cheques.size())));
                break;
            case 4:
                // Whole reais from 0,00 to 15,00, on both sides of the limit. Whole reais also
                // keep the condition's 5 % exact in cents, which the calculation of propria
                // depends on.
                m_janela.SetTexto(kParDescontoEspecial, fechamento_teste::Moeda(10000 * ate(16)));
                Pagina().OnChangeDescontoEspecial();
                Pagina().OnKillFocusDescontoEspecial();
                break;
            case 5:
                autorizacoesAntes = m_telaPerfil.Chamadas("Autorizacao").size();
                if (!Pagina().OnOK()) ++recusadas;
                break;
            case 6:
                autorizacoesAntes = m_telaPerfil.Chamadas("Autorizacao").size();
                cheques.OnShowWindow();
                if (!cheques.OnOK()) ++recusadas;
                break;
            case 7:   // typed over without leaving the field
                // OnKillFocusDescontoEspecial is not called here, so a later OK can meet a
                // discount that was typed but not yet applied.
                m_janela.SetTexto(kParDescontoEspecial, fechamento_teste::Moeda(10000 * ate(3)));
                Pagina().OnChangeDescontoEspecial();
                break;
            }
        }
    }
    // The walks reach the closing and are refused, both often.
    EXPECT_GT(fechadas, 10);
    // With the count of closings above, this keeps the property from passing merely because the
    // walks never closed or never met a refusal.
    EXPECT_GT(recusadas, 10);
}
