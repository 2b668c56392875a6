// What the demo lets a new user do at the scale dialog, through the real
// program on the demo as ./run.sh installs it: a scale's label typed on the
// "Retaguarda" page sells the product and amount it names, and a kit is sold
// by weight on the "Frente de Caixa" page.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QLineEdit>
#include <QTabWidget>

#include <map>
#include <string>
#include <vector>

#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/front/VendaroBalanca.h"
#include "printer/core/Lumeta.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// The company and the fiscal day, opened by the manager.
constexpr size_t kAberturas = 2;
// The label README gives: "2", the product's code 100041, 5,00 and its check digit.
constexpr const char* kEtiquetaDemo = "2100041005007";

// Dialog 163, once it shows: the operator clicks the "Retaguarda" tab, types
// the label in its code field, Tab, and F9 where the focus stands.
void DigitaEtiquetaNaRetaguarda(Estado& e, std::string etiqueta) {
    e.Espera("163", [&e, etiqueta](QDialog* d) {
        auto* abas = e.Controle<QTabWidget>(d, ctlbal::Abas);
        if (!abas) return;
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d)) e.Falha("janela 163 inativa");
        QTabBar* barra = abas->tabBar();
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(0).center());
        if (abas->currentIndex() != 0) e.Falha("a página Retaguarda não abriu");
        QWidget* campo = e.Controle(d, ctlbal::RtgCodigo);
        e.Digita(campo, etiqueta);
        e.Tecla(campo, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && d->isAncestorOf(foco) ? foco : d, Qt::Key_F9);
    });
}

class BalancaDemo : public ZtRootTest {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

TEST_F(BalancaDemo, EtiquetaDoReadmeVendeSeuProdutoPeloValor) {
    CDiaRoteiro dia{SOpcoesDia{}};
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    REG_DPL_CX_CI vendido{};
    size_t itens = 0;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        CVendaroFormView* tela = e.Tela();
        DigitaEtiquetaNaRetaguarda(e, kEtiquetaDemo);
        dia_roteiro::AbreBalanca(e);
        itens = tela->Logica().Venda().itens.size();
        if (itens > 0) vendido = tela->Logica().Venda().itens.back();
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas());
    ASSERT_EQ(itens, 1u);
    EXPECT_EQ(vendido.lPonteiroProduto, 41);
    // 5,00 of the label: its quantity at the product's price.
    EXPECT_EQ(vendido.vValorFinalVenda, 50000);
    EXPECT_GT(vendido.vQuantidade, 0);
}

// A label of product 100041 for 0,00 ("2", 100041, 00000, check digit 2):
// its quantity is nothing, which the quantity's check refuses. The refusal
// leaves nothing of the product on the sales screen: the operator's next
// keys where the focus stands, 1004, Tab, F9, sell one 1004 (product 4) in a
// coupon of its own, and nothing of 100041.
TEST_F(BalancaDemo, EtiquetaRecusadaNaoDeixaSeuProdutoNaTela) {
    CDiaRoteiro dia{SOpcoesDia{}};
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    std::vector<REG_DPL_CX_CI> itens;
    std::string produto = "?";
    bool aberto = true;
    std::vector<std::string> caixas;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        CVendaroFormView* tela = e.Tela();
        DigitaEtiquetaNaRetaguarda(e, "2100041000002");
        const size_t antes = e.caixasMostradas.size();
        dia_roteiro::AbreBalanca(e);
        caixas.assign(e.caixasMostradas.begin() + static_cast<std::ptrdiff_t>(antes), e.caixasMostradas.end());
        e.Ativa();
        aberto = tela->Logica().Venda().cupomAberto;
        if (auto* campo = e.Controle<QLineEdit>(tela, ctl::Produto)) produto = Estado::U(campo->text());
        // Typed key by key where the focus stands.
        e.DigitaNoFoco("1004");
        e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
        e.Tecla(QApplication::focusWidget(), Qt::Key_F9);
        QApplication::processEvents();
        itens = tela->Logica().Venda().itens;
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas());
    // The label weighs nothing: refused with the range a weighed quantity
    // takes (a gram up to the Bematech's 9999,999), not a unit item's.
    ASSERT_EQ(caixas.size(), 1u) << ::testing::PrintToString(caixas);
    EXPECT_NE(caixas[0].find(Cp1252ToUtf8("Quantidade inválida, informe uma quantidade de \"0,001\" até \"9999,999\".")),
              std::string::npos)
        << caixas[0];
    EXPECT_FALSE(aberto);
    EXPECT_EQ(produto, "");
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0].lPonteiroProduto, 4);
    EXPECT_EQ(itens[0].vQuantidade, 10000);
}

TEST_F(BalancaDemo, KitVendidoPeloPesoDaBalanca) {
    CDiaRoteiro dia{SOpcoesDia{}};
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    std::vector<REG_DPL_CX_CI> itens;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        dia_roteiro::VendeItemPesado(e, "1061", "01000");
        itens = e.Tela()->Logica().Venda().itens;
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas());
    // One kilo of kit 1061: half a kilo of each of its weighed products.
    std::map<int32_t, int64_t> quantidades;
    for (const REG_DPL_CX_CI& i : itens) quantidades[i.lPonteiroProduto] += i.vQuantidade;
    EXPECT_EQ(quantidades, (std::map<int32_t, int64_t>{{42, 5000}, {43, 5000}}));
}

// 1,250 kg of kit 1061 on the scale: the dialog's total is what the coupon
// charges, its components each at its own price in table 1: 0,625 kg of
// product 42 at 17,04 (10,65) and 0,625 kg of product 43 at 17,41
// (10,88125, so 10,88): 21,53 (the kit's own 24,07 a kilo would show 30,09).
TEST_F(BalancaDemo, KitPesadoMostraOQueOCupomCobra) {
    CDiaRoteiro dia{SOpcoesDia{}};
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    std::vector<REG_DPL_CX_CI> itens;
    std::string mostrado;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        dia_roteiro::VendeItemPesado(e, "1061", "01250", [&](QDialog* d) {
            if (auto* total = e.Controle<QLineEdit>(d, ctlbal::FcxTotal)) mostrado = Estado::U(total->text());
        });
        itens = e.Tela()->Logica().Venda().itens;
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas());
    EXPECT_EQ(mostrado, "21,53");
    int64_t cobrado = 0;
    for (const REG_DPL_CX_CI& i : itens) cobrado += i.vValorFinalVenda;
    EXPECT_EQ(cobrado, 215300);
    EXPECT_EQ(itens.size(), 2u);
}

// One gram of product 1001 (1,87 a kilo: 0,00187) is worth 0,00: the sale
// is refused with its reason before a coupon opens, and the till stays free.
TEST_F(BalancaDemo, ItemPesadoDeZeroCentavosRecusadoAntesDoCupom) {
    CDiaRoteiro dia{SOpcoesDia{}};
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    size_t itens = 99;
    bool cupomAberto = true;
    std::vector<std::string> caixas;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        const size_t antes = e.caixasMostradas.size();
        dia_roteiro::VendeItemPesado(e, "1001", "00001", {}, false);
        itens = e.Tela()->Logica().Venda().itens.size();
        cupomAberto = e.Tela()->Logica().Venda().cupomAberto;
        caixas.assign(e.caixasMostradas.begin() + static_cast<std::ptrdiff_t>(antes), e.caixasMostradas.end());
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas());
    EXPECT_EQ(itens, 0u);
    EXPECT_FALSE(cupomAberto);
    ASSERT_EQ(caixas.size(), 1u) << ::testing::PrintToString(caixas);
    EXPECT_NE(caixas[0].find("O valor total do item deve ser maior que zero."), std::string::npos) << caixas[0];
}

// Weights the till does not take: a text that is no number ("1,2,5" was
// read as 12,500 kg) and 99,999 kg, past the 15 kg a "BP" scale holds when
// the installation names no capacity. Nothing is sold, the operator is told
// why, and the till stays free.
TEST_F(BalancaDemo, PesoIlegivelOuAcimaDaCapacidadeNaoVende) {
    CDiaRoteiro dia{SOpcoesDia{}};
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    struct Caso {
        const char* peso;
        const char* aviso;
    };
    const Caso casos[] = {{"1,2,5", "A balança enviou um peso que não é um número: \"1,2,5\""},
                          {"99999", "Peso de 99,999 kg acima da capacidade da balança (15,000 kg)"}};
    std::vector<std::vector<std::string>> caixas;
    size_t itens = 99;
    bool cupomAberto = true;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        for (const Caso& c : casos) {
            const size_t antes = e.caixasMostradas.size();
            dia_roteiro::VendeItemPesado(e, "1001", c.peso, {}, false);
            caixas.emplace_back(e.caixasMostradas.begin() + static_cast<std::ptrdiff_t>(antes),
                                e.caixasMostradas.end());
        }
        itens = e.Tela()->Logica().Venda().itens.size();
        cupomAberto = e.Tela()->Logica().Venda().cupomAberto;
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas());
    ASSERT_EQ(caixas.size(), std::size(casos));
    for (size_t i = 0; i < caixas.size(); ++i) {
        ASSERT_FALSE(caixas[i].empty()) << casos[i].peso;
        // The boxes are kept as a person reads them (UTF-8).
        EXPECT_NE(caixas[i][0].find(Cp1252ToUtf8(casos[i].aviso)), std::string::npos) << caixas[i][0];
    }
    EXPECT_EQ(itens, 0u);
    EXPECT_FALSE(cupomAberto);
}

// The capacity the installation stores bounds the weight taken: "5" refuses
// a 6,000 kg reading; "5." (a separator with no decimals, which the scale tab
// used to store) is no capacity the till reads, and no weight is taken while
// it stands, rather than the model's 15 kg letting the 6 kg through.
TEST_F(BalancaDemo, CapacidadeGravadaLimitaOPesoOuRecusaAVenda) {
    CDiaRoteiro dia{SOpcoesDia{}};
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    struct Caso {
        const char* capacidade;
        const char* aviso;
    };
    const Caso casos[] = {{"5", "Peso de 6,000 kg acima da capacidade da balança (5,000 kg)"},
                          {"5.", "A Capacidade da Balança gravada (\"5.\") não é um peso em kg maior que zero"}};
    std::vector<std::vector<std::string>> caixas;
    size_t itens = 99;
    bool cupomAberto = true;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        for (const Caso& c : casos) {
            GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Capacidade", c.capacidade);
            const size_t antes = e.caixasMostradas.size();
            // 6,000 kg from the "BP" scale (grams).
            dia_roteiro::VendeItemPesado(e, "1001", "06000", {}, false);
            caixas.emplace_back(e.caixasMostradas.begin() + static_cast<std::ptrdiff_t>(antes),
                                e.caixasMostradas.end());
        }
        itens = e.Tela()->Logica().Venda().itens.size();
        cupomAberto = e.Tela()->Logica().Venda().cupomAberto;
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas());
    ASSERT_EQ(caixas.size(), std::size(casos));
    for (size_t i = 0; i < caixas.size(); ++i) {
        ASSERT_FALSE(caixas[i].empty()) << casos[i].capacidade;
        EXPECT_NE(caixas[i][0].find(Cp1252ToUtf8(casos[i].aviso)), std::string::npos) << caixas[i][0];
    }
    EXPECT_EQ(itens, 0u);
    EXPECT_FALSE(cupomAberto);
}

}  // namespace
