// The scale item sale against the simulated Bematech printer on COM1: the
// weight and price of the reading on the printer, the tax code chosen here,
// the printer's subtotal compared, kits, and the refusals before the printer.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/CupomPerfil.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/VendaroItem.h"
#include "pos/front/testing/CaixasGravadasTeste.h"
#include "pos/front/testing/ImpressoraSimuladaTeste.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/VendaroDados.h"
#include "pos/front/testing/ControlesItemFalsos.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

std::vector<std::string> CamposEstado(const std::string& texto) {
    std::vector<std::string> partes(1);
    for (char c : texto) {
        if (c == '\x1f')
            partes.emplace_back();
        else
            partes.back() += c;
    }
    return partes;
}

// The simulated printer's items: number, code, description, unit, tax code,
// kind, ISS, rate index, quantity (thousandths), unit price (thousandths),
// gross, discount, surcharge, adjustment, cancelled.
std::vector<std::vector<std::string>> ItensBalanca(const std::string& pasta = "bematech-COM1") {
    std::vector<std::vector<std::string>> r;
    std::ifstream e(ZtPath("ecfsim/" + pasta + "/state"));
    std::string linha;
    while (std::getline(e, linha))
        if (linha.rfind("item\t", 0) == 0) r.push_back(CamposEstado(linha.substr(5)));
    return r;
}

int64_t SubTotalBalanca() {
    CY s{};
    EXPECT_TRUE(::SubTotal(s));
    return s.int64;
}

class TelaBalanca : public CTelaFormularioFalsa {
public:
    bool ExecutaAutorizacao(REG_DPL_CONTROLE& registro, uint16_t& codigo) override {
        ++autorizacoes;
        registro.iUsuario = supervisor;   // as the dialog does, on what it was given
        codigo = supervisor;
        return supervisor != 0;
    }
    uint16_t supervisor = 0;
    int autorizacoes = 0;
};

class VizinhosBalanca : public CVizinhosFalsos {
public:
    bool CancelaCupomFiscal(CVendaroFormViewLogica& tela) override {
        chamadas.push_back("CancelaCupomFiscal");
        if (!::CancelaCupom()) return false;
        tela.Venda().cupomAberto = false;
        return true;
    }
};

class VendaBalancaTeste : public ImpressoraSimuladaTeste, protected CCaixasGravadasTeste {
protected:
    void SetUp() override {
        AfxSetProfileName("Vendaro");
        ImpressoraSimuladaTeste::SetUp();
    }

    // The demo company with 50 products (product 50 a kit of 49 and twice
    // 48), its tax records made applicable unless `sql` says otherwise.
    void Prepara(std::vector<std::string> sql = {}, const char* uf = "SP", const std::string& serie = "BESIM000001") {
        OpcoesDemo opcoes = OpcoesDemoTeste(3, {SupervisorTeste(), CaixaTeste()});
        opcoes.produtos = 50;
        opcoes.numeroSerieECF = serie;
        sql.insert(sql.begin(), "UPDATE produto_aliquota SET aplicabilidade = 1");
        int32_t sessao = 0;
        ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(m_baseTeste, opcoes, sessao, sql));
        ASSERT_NO_FATAL_FAILURE(AbreEmpresaDemo(m_app, sessao));
        ASSERT_NO_FATAL_FAILURE(AtualizaCadastrosVenda(*m_app));
        REG_DPL_CONTROLE& c = m_app->GetControle();
        c.iFilial = 1;
        c.iChaveAliqServico = 5;
        std::memset(c.cUF, 0, sizeof c.cUF);
        std::strcpy(c.cUF, uf);
        ASSERT_NO_FATAL_FAILURE(GravaVinculo(c, serie));
        m_logica = std::make_unique<CVendaroFormViewLogica>(m_tela, m_vizinhos, m_impressora, *m_app);
        m_logica->SetControlesItem(&m_controles);
        ASSERT_TRUE(AberturaDoDia());
    }

    // The scale dialog's record: weight (3 decimals as money), unit price in
    // cents, product.
    static REG_DPL_CX_CI Leitura(int64_t gramas, int64_t centavos, int32_t produto) {
        REG_DPL_CX_CI r{};
        r.vQuantidade = gramas * 10;
        r.vValorUnitario = centavos * 1000000;
        r.lPonteiroProduto = produto;
        return r;
    }

    TelaBalanca m_tela;
    VizinhosBalanca m_vizinhos;
    CImpressoraTela m_impressora;
    CControlesItemFalsos m_controles;
};

TEST_F(VendaBalancaTeste, WeightAndPriceGoToThePrinterAsDigitsWithTheFractionalFlag) {
    Prepara();
    if (HasFatalFailure()) return;
    m_controles.produto.lPonteiroProduto = 1;
    ASSERT_TRUE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(735, 1290, 1))) << ::testing::PrintToString(Caixas());
    EXPECT_EQ(m_tela.casas[ctl::Quantidade], 3);
    const auto itens = ItensBalanca();
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0][1], "1001");
    EXPECT_EQ(itens[0][8], "735");     // 0,735: the quantity text "0735" read with 3 decimals
    EXPECT_EQ(itens[0][9], "12900");
    EXPECT_EQ(itens[0][10], "948");    // 9,48
    ASSERT_EQ(m_logica->Venda().itens.size(), 1u);
    const REG_DPL_CX_CI& item = m_logica->Venda().itens[0];
    EXPECT_EQ(item.vQuantidade, 7350);
    EXPECT_EQ(item.vValorUnitario, 129000);
    EXPECT_EQ(item.vValorFinalVenda, 94800);
    EXPECT_EQ(item.lPonteiroProduto, 1);
    EXPECT_EQ(item.cSitTributariaECF, 'T');
    EXPECT_EQ(m_logica->Venda().cupom.iQtdItens, 1);
    EXPECT_EQ(m_logica->Venda().cupom.vValorTotal, SubTotalBalanca());
    EXPECT_EQ(LeCupomItens().size(), 1u);
    EXPECT_TRUE(m_logica->Venda().cupomAberto);
}

struct CasoTributoBalanca {
    const char* nome;
    const char* sql;
    bool servico;
    bool vende;
    const char* tipo;        // kind on the printer
    const char* iss;
    const char* indice;      // rate index on the printer
    const char* texto;       // the box shown when refused
    const char* uf;
};

class TabelaTributoBalanca : public VendaBalancaTeste, public ::testing::WithParamInterface<CasoTributoBalanca> {};

TEST_P(TabelaTributoBalanca, TaxCodeChosenForThePrinter) {
    const CasoTributoBalanca& caso = GetParam();
    std::vector<std::string> sql;
    if (caso.sql[0]) sql.push_back(caso.sql);
    Prepara(sql, caso.uf);
    if (HasFatalFailure()) return;
    m_controles.produto.lPonteiroProduto = 1;
    bool vendeu = false;
    if (caso.servico) {
        m_tela.marcados[ctl::RadioServico] = true;
        m_tela.textos[ctl::Servico] = "S101";
        m_tela.SetValor(ctl::Quantidade, 100000000, 3);
        m_tela.SetValor(ctl::ValorUnitario, 1250000000, 2);
        vendeu = m_logica->VendaBalanca().VendeItemBalanca(Leitura(1000, 1250, 1), false);
    } else {
        vendeu = m_logica->VendaBalanca().VendeItemBalanca(Leitura(1000, 1000, 1));
    }
    EXPECT_EQ(vendeu, caso.vende) << ::testing::PrintToString(Caixas());
    const auto itens = ItensBalanca();
    if (caso.vende) {
        ASSERT_EQ(itens.size(), 1u);
        EXPECT_EQ(itens[0][5], caso.tipo);
        EXPECT_EQ(itens[0][6], caso.iss);
        EXPECT_EQ(itens[0][7], caso.indice);
    } else {
        EXPECT_TRUE(itens.empty());
        EXPECT_EQ(Caixas(), std::vector<std::string>{caso.texto});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TabelaTributoBalanca,
    ::testing::Values(
        CasoTributoBalanca{"T700", "UPDATE produto_aliquota SET aliquota = 700 WHERE produto = 1", false, true, "T",
                           "0", "3", "", "SP"},
        CasoTributoBalanca{"LetraI", "UPDATE produto_aliquota SET sit_tributaria = 'I' WHERE produto = 1", false,
                           true, "I", "0", "0", "", "SP"},
        CasoTributoBalanca{"Reduzida", "UPDATE produto_aliquota SET aliquota = 2000, percentual = 1000 WHERE produto = 1",
                           false, true, "T", "0", "1", "", "SP"},   // 20 % less 10 %: 18 %
        CasoTributoBalanca{"ServicoComAliquota", "", true, true, "T", "1", "5", "", "SP"},
        CasoTributoBalanca{"ServicoSemRegistros", "DELETE FROM servico_aliquota", true, true, "I", "1", "0", "", "SP"},
        CasoTributoBalanca{"Aplicabilidade0", "UPDATE produto_aliquota SET aplicabilidade = 0 WHERE produto = 1",
                           false, false, "", "", "", "Não há alíquotas de ICMS cadastradas para operações de saída.",
                           "SP"},
        CasoTributoBalanca{"UFVazia", "", false, false, "", "", "",
                           "Não foi possível identificar a UF em que se encontra a impressora.", ""}),
    [](const ::testing::TestParamInfo<CasoTributoBalanca>& i) { return std::string(i.param.nome); });

TEST_F(VendaBalancaTeste, PrinterSubtotalOneCentOffCancelsTheLastItem) {
    Prepara();
    if (HasFatalFailure()) return;
    // The screen truncates, the printer rounds: 0,735 x 12,99 = 9,54765.
    ASSERT_TRUE(m_logica->IniciaVenda());
    m_logica->SetImpressoraTrunca(true);
    m_controles.produto.lPonteiroProduto = 1;
    EXPECT_TRUE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(735, 1299, 1)));
    EXPECT_EQ(Caixas(), std::vector<std::string>{"Último Item cancelado por inconsistência nos descontos!"});
    const auto itens = ItensBalanca();
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0][14], "1");
    ASSERT_EQ(m_logica->Venda().itens.size(), 1u);
    EXPECT_EQ(m_logica->Venda().itens[0].cCancelado, 1);
    EXPECT_EQ(SubTotalBalanca(), 0);
}

TEST_F(VendaBalancaTeste, UnreadableProductMakesNoPrinterCall) {
    Prepara();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(500, 1000, 999)));
    EXPECT_EQ(Caixas(), std::vector<std::string>{"Não foi possível realizar a leitura do produto."});
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    bool aberto = true;
    ASSERT_TRUE(::TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);
    // The product field's product unreadable at the sale itself: no item.
    m_controles.produto.lPonteiroProduto = 999;
    EXPECT_FALSE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(500, 1000, 1)));
    EXPECT_EQ(Caixas().back(), "Não foi possível realizar a leitura do produto.");
    EXPECT_TRUE(ItensBalanca().empty());
}

TEST_F(VendaBalancaTeste, UnreadableServiceMakesNoItem) {
    Prepara();
    if (HasFatalFailure()) return;
    m_tela.marcados[ctl::RadioServico] = true;
    m_tela.textos[ctl::Servico] = "S999";
    m_tela.SetValor(ctl::Quantidade, 100000000, 3);
    m_tela.SetValor(ctl::ValorUnitario, 1250000000, 2);
    EXPECT_FALSE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(1000, 1250, 1), false));
    EXPECT_EQ(Caixas().back(), "Não foi possível ler o serviço da base local.");
    EXPECT_TRUE(ItensBalanca().empty());
}

TEST_F(VendaBalancaTeste, KitSellsItsComponentsAsDigitTexts) {
    Prepara();
    if (HasFatalFailure()) return;
    m_controles.produto.lPonteiroProduto = 50;
    ASSERT_TRUE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(2000, 5000, 50)))
        << ::testing::PrintToString(Caixas());
    const auto itens = ItensBalanca();
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_EQ(itens[0][1], "1049");
    EXPECT_EQ(itens[0][8], "2000");   // 1 per kit, 2 kits
    EXPECT_EQ(itens[1][1], "1048");
    EXPECT_EQ(itens[1][8], "4000");   // 2 per kit
    ASSERT_EQ(m_logica->Venda().itens.size(), 2u);
    EXPECT_EQ(m_logica->Venda().itens[0].lPonteiroProdutoKit, 50);
    EXPECT_EQ(m_logica->Venda().cupom.vValorTotal, SubTotalBalanca());
}

TEST_F(VendaBalancaTeste, KitComponentWithoutPriceIsSkipped) {
    Prepara({"DELETE FROM tabela_preco_item WHERE tipo = 'P' AND item = 49"});
    if (HasFatalFailure()) return;
    m_controles.produto.lPonteiroProduto = 50;
    ASSERT_TRUE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(1000, 5000, 50)));
    const auto itens = ItensBalanca();
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0][1], "1048");
}

TEST_F(VendaBalancaTeste, SantaCatarinaRuleCancelsAProductCouponButNotAKit) {
    Prepara({"UPDATE produto_aliquota SET uf = 'SC'"}, "SC");
    if (HasFatalFailure()) return;
    reinterpret_cast<BYTE*>(&m_app->GetControle())[1503] = 1;
    m_controles.produto.lPonteiroProduto = 1;
    // 10 kg at 25,00: 250,00 with no consumer identified.
    EXPECT_FALSE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(10000, 2500, 1)));
    EXPECT_EQ(Caixas().back(), CarregaMensagem(143, "JQ"));
    EXPECT_EQ(m_vizinhos.chamadas, std::vector<std::string>{"CancelaCupomFiscal"});
    bool aberto = true;
    ASSERT_TRUE(::TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);
    // Ten kits (581,50) in a new coupon: the rule is not applied to a kit.
    m_vizinhos.chamadas.clear();
    m_controles.produto.lPonteiroProduto = 50;
    EXPECT_TRUE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(10000, 5000, 50)));
    EXPECT_TRUE(m_vizinhos.chamadas.empty());
    EXPECT_EQ(ItensBalanca().size(), 2u);
    EXPECT_GT(m_logica->Venda().cupom.vValorTotal, 2000000);
    ASSERT_TRUE(::TemCupomAberto(&aberto));
    EXPECT_TRUE(aberto);
}

// A unit discount by a user without right 16: the supervisor approves on a
// copy of the session record, and the session user stays.
TEST_F(VendaBalancaTeste, ApprovedDiscountLeavesTheSessionUser) {
    Prepara();
    if (HasFatalFailure()) return;
    m_app->GetControle().iUsuario = 2;
    m_app->GetControle().cTodosDireitos = 0;
    m_app->GetControle().vDescontoMaximo = 50000;   // 5,00 per unit
    reinterpret_cast<BYTE*>(&m_app->GetControle())[70] = 0;
    m_tela.supervisor = 1;
    m_controles.produto.lPonteiroProduto = 1;
    m_tela.SetValor(ctl::Quantidade, 100000000, 3);
    m_tela.SetValor(ctl::ValorUnitario, 1000000000, 2);
    m_tela.SetValor(ctl::DescontoUnitario, 100000000, 2);   // 1,00 per unit
    EXPECT_TRUE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(1000, 1000, 1), false))
        << ::testing::PrintToString(Caixas());
    EXPECT_EQ(m_tela.autorizacoes, 1);
    EXPECT_EQ(m_app->GetControle().iUsuario, 2);
    const auto itens = ItensBalanca();
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0][11], "100");   // 1,00 of discount
    // A supervisor without the right too: refused before the printer.
    m_tela.supervisor = 2;
    m_tela.SetValor(ctl::DescontoUnitario, 100000000, 2);
    m_tela.SetValor(ctl::ValorUnitario, 1000000000, 2);
    EXPECT_FALSE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(1000, 1000, 1), false));
    EXPECT_EQ(Caixas().back(), "O usuário não tem permissão para aplicar descontos unitários.");
    EXPECT_EQ(ItensBalanca().size(), 1u);
}

// Grades required (control byte 1497): the product of the screen (15, with
// grades at levels 1 and 2) without the item of level 2 is refused with
// message 121 before anything else; with both items, or without the rule,
// the reading is sold.
TEST_F(VendaBalancaTeste, GradeItemsRequiredByTheControlRecord) {
    Prepara();
    if (HasFatalFailure()) return;
    struct Caso {
        const char* nome;
        uint8_t exige;
        uint16_t itens[3];
        bool vende;
    };
    const Caso casos[] = {
        {"level 2 missing", 1, {3, 0, 0}, false},
        {"level 1 missing", 1, {0, 4, 0}, false},
        {"both chosen", 1, {3, 4, 0}, true},
        {"rule off", 0, {0, 0, 0}, true},
    };
    size_t vendidos = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m_caixas->Clear();
        m_app->GetControle().cExigeItemGrade = c.exige;
        m_controles.produto = {15, 1, 2, 0};
        std::copy(std::begin(c.itens), std::end(c.itens), std::begin(m_controles.itens));
        EXPECT_EQ(m_logica->VendaBalanca().VendeItemBalanca(Leitura(500, 1000, 1)), c.vende)
            << ::testing::PrintToString(Caixas());
        if (c.vende) ++vendidos;
        else
            EXPECT_EQ(Caixas(), std::vector<std::string>{CarregaMensagem(121, "JQ")});
        EXPECT_EQ(ItensBalanca().size(), vendidos);
    }
}

// A customer beyond the credit: the warning comes with the first scale item
// of the coupon only, and both items are sold.
TEST_F(VendaBalancaTeste, CreditWarningOncePerCoupon) {
    Prepara();
    if (HasFatalFailure()) return;
    m_tela.valores[ctl::LimiteCredito] = -30 * 100000000LL;
    m_controles.produto.lPonteiroProduto = 1;
    ASSERT_TRUE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(500, 1000, 1)));
    ASSERT_TRUE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(250, 1000, 1)));
    const std::string aviso =
        "Venda bloqueada.\nLimite de crédito atingido.\nCliente deverá comparecer junto ao setor financeiro\npara "
        "realizar ajustes de crédito antes de realizar\nnovas compras nesse estabelecimento.";
    EXPECT_EQ(Caixas(), std::vector<std::string>{aviso});
    EXPECT_EQ(ItensBalanca().size(), 2u);
}

// The scale's opening starts a new coupon: whatever the sale in memory held
// of another coupon (a header naming a pre-sale, an order and a seller, an
// item, an instalment, a cheque, a consumer) is not carried into it.
TEST_F(VendaBalancaTeste, TheOpeningStartsACouponOfItsOwn) {
    Prepara();
    if (HasFatalFailure()) return;
    CVendaEmCurso& venda = m_logica->Venda();
    venda.cupom.iMAPreVenda = MontaMA(12, 2026);
    venda.cupom.lSeqPreVenda = 7;
    venda.cupom.lChavePedido = 4321;
    venda.cupom.iPonteiroVendedor = 2;
    venda.itens.push_back(REG_DPL_CX_CI{});
    venda.parcelas.push_back(REG_DPL_CX_CP{});
    venda.cheques.push_back(REG_DPL_CX_CP_CHQ{});
    venda.nomeConsumidor = "OUTRO";
    venda.textoCupom = "OUTRO";
    m_controles.produto.lPonteiroProduto = 1;
    ASSERT_TRUE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(735, 1290, 1))) << ::testing::PrintToString(Caixas());
    ASSERT_EQ(ItensBalanca().size(), 1u);
    EXPECT_EQ(venda.itens.size(), 1u);
    EXPECT_TRUE(venda.parcelas.empty());
    EXPECT_TRUE(venda.cheques.empty());
    EXPECT_EQ(venda.nomeConsumidor, "");
    EXPECT_EQ(venda.textoCupom, "");
    const REG_DPL_CX_CC espelho = LeCupomCabecalho();
    for (const REG_DPL_CX_CC* c : std::initializer_list<const REG_DPL_CX_CC*>{&venda.cupom, &espelho}) {
        EXPECT_EQ(c->iMAPreVenda, 0);
        EXPECT_EQ(c->lSeqPreVenda, 0);
        EXPECT_EQ(c->lChavePedido, 0);
        EXPECT_EQ(c->iPonteiroVendedor, 0);
        EXPECT_EQ(c->iQtdItens, 1);
    }
    EXPECT_EQ(LeCupomItens().size(), 1u);
}

// The scale's coupon opened, its COO refused (the operator does not try
// again) and its cancellation refused too: the coupon is given up, and the
// message line still says so once the weighed item's refusal is over.
TEST_F(VendaBalancaTeste, ACouponGivenUpAtTheOpeningIsSaidOnTheMessageLine) {
    Prepara();
    if (HasFatalFailure()) return;
    m_controles.produto.lPonteiroProduto = 1;
    std::ofstream(ZtPath("ecfsim/control")) << kRelogioImpressoraTeste
                                            << "fail Bematech_FI_NumeroCupom 0 always\n"
                                               "fail Bematech_FI_CancelaCupom 0 always\n";
    m_caixas->AnswerPart("Impressora n", IDNO);
    m_logica->VendaBalanca().VendeItemBalanca(Leitura(500, 1000, 1));
    std::ofstream(ZtPath("ecfsim/control")) << kRelogioImpressoraTeste;
    EXPECT_TRUE(ItensBalanca().empty());
    EXPECT_TRUE(m_logica->CupomDeixadoAberto());
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    EXPECT_NE(m_tela.textos[ctl::Mensagem].find("será cancelado antes da próxima venda"), std::string::npos)
        << m_tela.textos[ctl::Mensagem];
}

// A silent printer asks whether to try again; No stops with nothing sold.
TEST_F(VendaBalancaTeste, SilentPrinterAsksAndNoSellsNothing) {
    Prepara();
    if (HasFatalFailure()) return;
    m_controles.produto.lPonteiroProduto = 1;
    std::ofstream(ZtPath("ecfsim/control")) << "silent\n";
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(500, 1000, 1)));
    std::ofstream(ZtPath("ecfsim/control")) << "";
    EXPECT_EQ(Caixas(), std::vector<std::string>{"Impressora não responde. Tentar novamente?"});
    EXPECT_TRUE(ItensBalanca().empty());
    EXPECT_TRUE(m_logica->Venda().itens.empty());
}

// The printer missing one check asks whether to try again, in the suite's
// Yes/No box: No, or the box closed without an answer (the question reads it
// as No), sells nothing; Yes asks the printer again and sells the item.
TEST_F(VendaBalancaTeste, PrinterMissingACheckAsksAndOnlyYesSells) {
    Prepara();
    if (HasFatalFailure()) return;
    const struct {
        const char* nome;
        int resposta;
        bool vende;
    } casos[] = {{"não", IDNO, false}, {"fechada", IDCANCEL, false}, {"sim", IDYES, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        m_controles.produto.lPonteiroProduto = 1;
        m_caixas->Clear();
        std::ofstream(ZtPath("ecfsim/control"))
            << kRelogioImpressoraTeste << "fail Bematech_FI_VerificaImpressoraLigada 0 once\n";
        m_caixas->QueueAnswer(c.resposta);
        EXPECT_EQ(m_logica->VendaBalanca().VendeItemBalanca(Leitura(500, 1000, 1)), c.vende);
        std::ofstream(ZtPath("ecfsim/control")) << kRelogioImpressoraTeste;
        EXPECT_EQ(Caixas(), std::vector<std::string>{"Impressora não responde. Tentar novamente?"});
        EXPECT_EQ(m_caixas->shown().at(0).caption, "Tovra ECF - Duplano");
        EXPECT_EQ(m_caixas->shown().at(0).type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(ItensBalanca().size(), c.vende ? 1u : 0u);
    }
}

// The product's IPI record cannot be read (a folder in place of file 24):
// numbered message 147 and nothing reaches the printer.
TEST_F(VendaBalancaTeste, UnreadableIpiRecordShows147) {
    Prepara();
    if (HasFatalFailure()) return;
    const std::string ipi = m_app->GetNomeArquivo(ARQ_DPL_PRODUTOS_IPI, kEmpresaDemo);
    std::filesystem::remove(ipi);
    std::filesystem::create_directories(ipi);
    m_controles.produto.lPonteiroProduto = 1;
    EXPECT_FALSE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(500, 1000, 1)));
    EXPECT_EQ(Caixas().back(), CarregaMensagem(147, "JQ"));
    EXPECT_TRUE(ItensBalanca().empty());
    EXPECT_TRUE(m_logica->Venda().itens.empty());
}

// A kit's unit discount above the maximum (60 % against 50 %) is refused
// with the kit's own text; one that leaves a component's total at 0 (100 %)
// with message 267. Nothing
// of the kit reaches the printer.
TEST_F(VendaBalancaTeste, KitDiscountAboveTheMaximumAndAComponentOfZero) {
    Prepara();
    if (HasFatalFailure()) return;
    REG_DPL_CONTROLE& c = m_app->GetControle();
    c.iUsuario = 1;   // the supervisor: all rights
    struct Caso {
        const char* nome;
        int64_t maximo;
        uint8_t tipoMaximo;
        int64_t desconto8;
        bool percentual;
        std::string caixa;
    };
    const Caso casos[] = {
        {"above the maximum", 500000, 1, 6000000000, true,
         "O valor total de descontos dados ultrapassa o valor permitido (definido no Cadastro de ECFs ou nas "
         "Propriedades do Tovra ECF)."},
        {"component total of zero", 1000000, 1, 10000000000, true, CarregaMensagem(267, "JQ")},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        m_caixas->Clear();
        c.vDescontoMaximo = k.maximo;
        c.cTipoDescontoMaximo = k.tipoMaximo;
        // The screen's fields as they stand: kit 50, one kit, the discount.
        m_tela.percentual = k.percentual;
        m_tela.SetValor(ctl::DescontoUnitario, k.desconto8, 2);
        m_tela.SetValor(ctl::Quantidade, 100000000, 3);
        m_controles.produto.lPonteiroProduto = 50;
        EXPECT_FALSE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(1000, 5000, 50), false));
        ASSERT_FALSE(Caixas().empty());
        EXPECT_EQ(Caixas().back(), k.caixa);
        EXPECT_TRUE(ItensBalanca().empty());
        EXPECT_TRUE(m_logica->Venda().itens.empty());
    }
}

TEST_F(VendaBalancaTeste, BlockedScreenAndClosedCouponOpening) {
    Prepara();
    if (HasFatalFailure()) return;
    m_logica->Venda().bloqueado = true;
    EXPECT_FALSE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(500, 1000, 1)));
    EXPECT_EQ(Caixas(), std::vector<std::string>{CarregaMensagem(161, "JQ")});
    EXPECT_TRUE(ItensBalanca().empty());
}

// ---------------------------------------------------------------- five brands

struct MarcaBalanca {
    const char* nome;
    const char* modelo;      // the registry's "Modelo"
    const char* serie;       // the simulated printer's serial
    const char* pasta;       // its state folder
    const char* ini;         // the maker's settings file in the installation folder ("" none)
    const char* conteudoIni; // with %s for the files folder
};

class KitCincoMarcas : public VendaBalancaTeste, public ::testing::WithParamInterface<MarcaBalanca> {};

// The kit's texts (digits only) are taken by every brand's simulated printer.
TEST_P(KitCincoMarcas, KitTextsAreTakenByTheBrand) {
    const MarcaBalanca& marca = GetParam();
    if (marca.ini[0]) {
        const std::string arquivos = ZtPath("ecf/");
        std::filesystem::create_directories(arquivos);
        std::string ini = marca.conteudoIni;
        ini.replace(ini.find("%s"), 2, arquivos);
        std::ofstream(m_pasta + marca.ini, std::ios::binary) << ini;
    }
    if (std::string(marca.nome) == "Daruma") {
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Daruma\\ECF", "PortaSerial", "COM3"));
    }
    ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraInstalacao, "Modelo", marca.modelo));
    Prepara({}, "SP", marca.serie);
    if (HasFatalFailure()) return;
    m_controles.produto.lPonteiroProduto = 50;
    ASSERT_TRUE(m_logica->VendaBalanca().VendeItemBalanca(Leitura(2000, 5000, 50)))
        << ::testing::PrintToString(Caixas());
    const auto itens = ItensBalanca(marca.pasta);
    ASSERT_EQ(itens.size(), 2u) << ::testing::PrintToString(Caixas());
    EXPECT_EQ(itens[0][8], "2000");
    EXPECT_EQ(itens[0][9], "19630");   // 19,63
    EXPECT_EQ(itens[1][8], "4000");
    EXPECT_EQ(itens[1][9], "19260");
    ASSERT_EQ(m_logica->Venda().itens.size(), 2u);
    EXPECT_EQ(m_logica->Venda().cupom.vValorTotal, SubTotalBalanca());
}

INSTANTIATE_TEST_SUITE_P(
    Marcas, KitCincoMarcas,
    ::testing::Values(MarcaBalanca{"Bematech", "Bematech MP-4000 TH FI", "BESIM000001", "bematech-COM1", "", ""},
                      MarcaBalanca{"Daruma", "Daruma FS700 Mach 2", "DRSIM000003", "daruma-COM3", "", ""},
                      MarcaBalanca{"Epson", "Epson TM-T81FBII", "EPSIM000001", "epson-COM1", "", ""},
                      MarcaBalanca{"Elgin", "Elgin IF MFD FIT 1E", "ELSIM000002", "elgin-COM2", "Elgin.ini",
                                   "[Sistema]\r\nPorta=COM2\r\nPath=%s\r\n"},
                      MarcaBalanca{"Sweda", "Sweda IF ST200", "SWSIM000002", "sweda-COM2", "SWC.ini",
                                   "[SWEDA]\r\nPORTA=COM2\r\nDIRETORIO=%s\r\n"}),
    [](const ::testing::TestParamInfo<MarcaBalanca>& i) { return std::string(i.param.nome); });

}  // namespace
