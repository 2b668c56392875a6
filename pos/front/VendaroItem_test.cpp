// Product and service entry on the fake screen over local files written by
// the test, with a scripted set of lookup controls.
#include "pos/front/VendaroItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/Profile.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/testing/LojaLocalTeste.h"

namespace {

constexpr int64_t kUm8 = 100000000;

// Answers from public fields that a test sets beforehand, and stores what the logic writes.
// SetTabPreco and SetPosicaoPro also log their calls, because their order is part of what is
// checked.
class ControlesFalsos : public IControlesItem {
public:
    uint16_t GetCodigoTabPrecoProduto() override { return tabela1014; }
    uint16_t GetCodigoTabPrecoServico() override { return tabela1100; }
    bool GetConsiderarIPIPrecoVenda() override { return ipiNoPreco; }
    uint16_t GetTabPreco() override { return tabelaProduto; }
    void SetTabPreco(uint16_t t) override {
        tabelaProduto = t;
        chamadas.push_back("SetTabPreco " + std::to_string(t));
    }
    void SetPosicaoPro(uint32_t p) override {
        produto.lPonteiroProduto = p;
        chamadas.push_back("SetPosicaoPro " + std::to_string(p));
    }
    // Supplies the product pointer and the grades it uses. GetPosicaoGrades answers from lidas
    // instead, so a test can tell scanned positions from the product's own grades.
    void GetGradesPro(_REG_POSICAO_PRODUTOPS& p) override { p = produto; }
    bool IsModoCodigoBarras() override { return barras; }
    void GetPosicaoGrades(_REG_POSICAO_PRODUTOPS& p) override { p = lidas; }
    bool GetTeclouF4() override { return f4; }
    void SetTeclouF4(bool t) override { f4 = t; }
    // Grades arrive numbered 1 to 3 and are kept at index 0 to 2, so codigos[2] is grade 3.
    void SetGradePro(int n, uint16_t c) override { codigos[n - 1] = c; }
    void SetPosicaoGradeProItem(int n, uint16_t p) override { itens[n - 1] = p; }
    uint16_t GetPosicaoGradeProItem(int n) override { return itens[n - 1]; }
    uint16_t GetTabPrecoSer() override { return tabelaServico; }
    void SetTabPrecoSer(uint16_t t) override { tabelaServico = t; }
    uint32_t GetPosicaoSer() override { return servico; }
    void SetPosicaoSer(uint32_t r) override { servico = r; }

    // Chosen and current tables start equal, so the table handlers see no change until a test
    // alters one.
    uint16_t tabela1014 = 1, tabela1100 = 1, tabelaProduto = 1, tabelaServico = 1;
    bool ipiNoPreco = false, barras = false, f4 = false;
    _REG_POSICAO_PRODUTOPS produto{}, lidas{};
    uint16_t codigos[3] = {}, itens[3] = {};
    uint32_t servico = 0;
    std::vector<std::string> chamadas;
};

// The pointer is what the price and IPI records refer to; the code is derived from it, so 1 gives
// "P1".
REG_DPL_PRODUTOS Produto(uint32_t ponteiro, uint16_t indicador, uint8_t decimaisQtd) {
    REG_DPL_PRODUTOS p{};
    p.lPonteiroProduto = ponteiro;
    std::snprintf(p.cCodigo, sizeof p.cCodigo, "P%u", ponteiro);
    p.iIndicadorDecimais = indicador;
    p.cDecimaisQuantidade = decimaisQtd;
    return p;
}

// Gives each test a screen with product P1 entered and two price tables on disk. The product and
// IPI files are left to the test, through Produtos and IPI.
class EntradaItem : public LojaLocalTeste {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        AfxSetRegistryKey("ZT Rezoruvi");
        InstalaMensagensTeste(m_root.path());
        std::strcpy(m_app->GetControle().cCodigoEmpresa, kEmpresa);
        m_logica = std::make_unique<CVendaroFormViewLogica>(m_tela, m_vizinhos, m_impressora, *m_app);
        // Without the controls every item handler returns at once, and the tests would see nothing
        // happen.
        m_logica->SetControlesItem(&m_controles);
        m_tela.textos[ctl::Produto] = "P1";
        m_tela.textos[ctl::NomeProduto] = "ARROZ";
        // Starts at 0 so that the default quantity of 1 can be observed.
        m_tela.valores[ctl::Quantidade] = 0;
        // Table 1: product 1 at 10.12345678; table 2 includes IPI.
        REG_DPL_TAB_PRECO t1{}, t2{};
        t1.iPonteiroTabela = 1;
        // Each table has one item: table 1 points to the first record of the items file and table
        // 2 to the second, which is why i1 and i2 are written in that order.
        t1.lQtdItens = 1;
        t1.lPonteiroItens = 1;
        t2.iPonteiroTabela = 2;
        t2.lQtdItens = 1;
        t2.lPonteiroItens = 2;
        t2.cIPINoPreco = 1;
        EscreveArquivo(Caminho(ARQ_DPL_TAB_PRECO_PRO), std::vector<REG_DPL_TAB_PRECO>{t1, t2});
        REG_DPL_TAB_PRECO_PRO_ITENS i1{}, i2{};
        // The digits differ beyond the second and third decimals, so a cut at either place shows:
        // 10.12 or 10.123.
        i1.vPreco8 = 1012345678;
        i1.lPonteiroProduto = 1;
        i2.vPreco8 = 10 * kUm8;
        i2.lPonteiroProduto = 1;
        EscreveArquivo(Caminho(ARQ_DPL_TAB_PRECO_PRO_ITENS), std::vector<REG_DPL_TAB_PRECO_PRO_ITENS>{i1, i2});
        m_controles.produto.lPonteiroProduto = 1;
    }
    void TearDown() override {
        // The logic was built on the app and the fakes, so it goes before the base fixture is torn
        // down.
        m_logica.reset();
        AfxSetRegistryKey(nullptr);
        LojaLocalTeste::TearDown();
    }
    void Produtos(uint16_t indicador, uint8_t decimaisQtd) {
        EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS), std::vector<REG_DPL_PRODUTOS>{Produto(1, indicador, decimaisQtd)});
    }
    // The rate is in hundredths of a percent and the fixed value has 4 decimals: 1000 is 10 % and
    // 25050 is 2.505.
    void IPI(uint8_t tipo, uint16_t aliquota, int64_t fixo4) {
        REG_DPL_PRODUTOS_IPI ipi{};
        ipi.lPonteiroProduto = 1;
        ipi.cUsaAliquota = tipo;
        ipi.iAliquota = aliquota;
        ipi.vValorFixo = fixo4;
        EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS_IPI), std::vector<REG_DPL_PRODUTOS_IPI>{ipi});
    }

    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    // Must follow m_caixas, since members are built in declaration order and this one is given
    // that object.
    ScopedMessageBoxBackend m_escopo{m_caixas};
    CTelaFormularioFalsa m_tela;
    CVizinhosFalsos m_vizinhos;
    CImpressoraTelaFalsa m_impressora;
    ControlesFalsos m_controles;
    std::unique_ptr<CVendaroFormViewLogica> m_logica;
};

// Pairs the decimals stored in the product with those expected on the screen; preco8 is table 1's
// price after truncation.
struct CasoCasas {
    uint16_t indicador;
    uint8_t decimaisQtd;
    int casasPreco, casasQtd;
    int64_t preco8;
};

class TabelaCasas : public EntradaItem, public ::testing::WithParamInterface<CasoCasas> {};

// Goes through the focus handler rather than LeProduto alone, so the default quantity and the
// message line are covered as well.
TEST_P(TabelaCasas, DecimalsOfUnitValueAndQuantity) {
    Produtos(GetParam().indicador, GetParam().decimaisQtd);
    m_logica->OnKillFocusProduto();
    EXPECT_EQ(m_tela.casas[ctl::ValorUnitario], GetParam().casasPreco);
    EXPECT_EQ(m_tela.casas[ctl::Quantidade], GetParam().casasQtd);
    EXPECT_EQ(m_tela.valores[ctl::ValorUnitario], GetParam().preco8);
    EXPECT_EQ(m_tela.valores[ctl::Quantidade], kUm8);   // 0 became 1
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], "ARROZ");
}

// The rows sit around the limits: indicator 3 still gives 2 price decimals and 4 gives 3, while 5
// quantity decimals are cut to 3.
INSTANTIATE_TEST_SUITE_P(Tabela, TabelaCasas,
                         ::testing::Values(CasoCasas{0, 0, 2, 0, 1012000000}, CasoCasas{3, 2, 2, 2, 1012000000},
                                           CasoCasas{4, 3, 3, 3, 1012300000}, CasoCasas{4, 5, 3, 3, 1012300000},
                                           CasoCasas{1, 1, 2, 1, 1012000000}));

// ipi4 is the expected unit IPI with 4 decimals, and unitario8 the unit value shown, with 8.
struct CasoIPI {
    const char* nome;
    uint16_t tabela;
    uint8_t tipo;
    int64_t fixo4;
    int64_t ipi4, unitario8;
};

class TabelaIPI : public EntradaItem, public ::testing::WithParamInterface<CasoIPI> {};

// Calls LeProduto directly, so no default quantity or sale interferes. The rate is 10 % in every
// row; the fixed-value row ignores it.
TEST_P(TabelaIPI, UnitIPIAndUnitValue) {
    Produtos(0, 0);
    IPI(GetParam().tipo, 1000, GetParam().fixo4);
    m_controles.tabela1014 = GetParam().tabela;
    // The logic asks the control whether the price includes the IPI, so the fake has to agree with
    // the flag written in table 2.
    m_controles.ipiNoPreco = GetParam().tabela == 2;
    m_logica->LeProduto();
    EXPECT_EQ(m_logica->IpiUnitario(), GetParam().ipi4);
    EXPECT_EQ(m_tela.valores[ctl::ValorUnitario], GetParam().unitario8);
}

// In the first row 10.00 at 10 % gives 1.00, stored as 10000 and added to make 11.00. Table 1
// computes the IPI on the truncated 10.12 but does not add it. The fixed value makes 10.00 into
// 12.50. Table 9 does not exist, so without a price both results stay 0.
INSTANTIATE_TEST_SUITE_P(
    Tabela, TabelaIPI,
    ::testing::Values(CasoIPI{"TaxaComIPINoPreco", 2, 1, 0, 10000, 11 * kUm8},
                      CasoIPI{"TaxaSemIPINoPreco", 1, 1, 0, 10100, 1012000000},   // 10.12 x 10 % = 1.012 -> 1.01
                      CasoIPI{"ValorFixo", 2, 0, 25050, 25000, 1250000000},        // 2.505 half to even: 2.50
                      CasoIPI{"ForaDaTabela", 9, 1, 0, 0, 0}),
    [](const ::testing::TestParamInfo<CasoIPI>& i) { return std::string(i.param.nome); });

// Grade 2 stays 0 and must remain closed between two open ones. The focus list proves that only
// the first grade takes the focus, and the quantity of 2 that a positive value is not replaced by
// the default.
TEST_F(EntradaItem, GradesFiveZeroSevenEnableFirstAndThird) {
    Produtos(0, 0);
    m_controles.produto.iPonteiroItemGrade1 = 5;
    m_controles.produto.iPonteiroItemGrade3 = 7;
    m_tela.valores[ctl::Quantidade] = 2 * kUm8;
    m_logica->OnKillFocusProduto();
    EXPECT_TRUE(m_tela.habilitados[ctl::Grade1]);
    EXPECT_FALSE(m_tela.habilitados[ctl::Grade2]);
    EXPECT_TRUE(m_tela.habilitados[ctl::Grade3]);
    EXPECT_EQ(m_controles.codigos[0], 5);
    EXPECT_EQ(m_controles.codigos[1], 0);
    EXPECT_EQ(m_controles.codigos[2], 7);
    EXPECT_EQ(m_tela.focos, std::vector<int>{ctl::Grade1});
    EXPECT_EQ(m_tela.valores[ctl::Quantidade], 2 * kUm8);
}

TEST_F(EntradaItem, ScannedBarcodeSellsOnceUnlessLeftWithF4) {
    Produtos(0, 0);
    // A coupon the printer got ahead of: every sale attempt shows its box.
    m_logica->Venda().cupomAberto = true;
    m_logica->SetImpressoraAdiantada(true);
    m_controles.barras = true;
    // The scanned position of grade 2 is expected at itens[1], before any sale is attempted.
    m_controles.lidas.iPonteiroItemGrade2 = 4;
    const size_t antes = m_caixas->count();
    m_logica->OnKillFocusProduto();
    EXPECT_EQ(m_tela.textos[ctl::Produto], "");
    // One more box stands for one sale attempt, so a second attempt would raise the count by two.
    EXPECT_EQ(m_caixas->count(), antes + 1);
    EXPECT_EQ(m_controles.itens[1], 4);

    // The first pass emptied the field, so it is filled again. Leaving with F4 must keep the text,
    // attempt no sale and use up the flag.
    m_tela.textos[ctl::Produto] = "7891234567895";
    m_controles.f4 = true;
    m_logica->OnKillFocusProduto();
    EXPECT_EQ(m_caixas->count(), antes + 1);
    EXPECT_EQ(m_tela.textos[ctl::Produto], "7891234567895");
    EXPECT_FALSE(m_controles.f4);
}

// No product file is written: the empty text ends the handler before any read. Grade 5 is set in
// the control to show that it is not even looked at.
TEST_F(EntradaItem, EmptyProductZeroesValuesAndLeavesGradesDisabled) {
    m_tela.textos[ctl::Produto] = "";
    m_tela.valores[ctl::ValorUnitario] = 5 * kUm8;
    m_tela.valores[ctl::TotalItem] = 5 * kUm8;
    m_controles.produto.iPonteiroItemGrade1 = 5;
    m_logica->OnKillFocusProduto();
    EXPECT_EQ(m_tela.valores[ctl::ValorUnitario], 0);
    EXPECT_EQ(m_tela.valores[ctl::TotalItem], 0);
    EXPECT_FALSE(m_tela.habilitados[ctl::Grade1]);
}

TEST_F(EntradaItem, UnreadableProductShowsItsBoxAndChangesNothing) {
    Produtos(0, 0);
    // The file holds only product 1, so pointer 3 cannot be read. The earlier unit value of 7 must
    // survive because LeProduto returns before writing to the screen.
    m_controles.produto.lPonteiroProduto = 3;
    m_tela.valores[ctl::ValorUnitario] = 7 * kUm8;
    m_logica->LeProduto();
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Não foi possível ler o produto na base local.");
    EXPECT_EQ(m_tela.valores[ctl::ValorUnitario], 7 * kUm8);
}

// The first half proves that an equal table makes no logged call to the control. The second
// changes 1 to 2 and expects the table to be set before the product position is cleared.
TEST_F(EntradaItem, SameProductTableOnlyStoresIt) {
    m_controles.tabela1014 = 1;
    m_controles.tabelaProduto = 1;
    m_logica->OnKillFocusTabPrecoProduto();
    EXPECT_EQ(m_logica->Venda().tabPrecoProduto, 1);
    EXPECT_TRUE(m_controles.chamadas.empty());
    Produtos(0, 0);
    m_controles.tabela1014 = 2;
    m_logica->OnKillFocusTabPrecoProduto();
    EXPECT_EQ(m_controles.chamadas, (std::vector<std::string>{"SetTabPreco 2", "SetPosicaoPro 0"}));
    EXPECT_EQ(m_logica->Venda().tabPrecoProduto, 2);
}

}  // namespace
