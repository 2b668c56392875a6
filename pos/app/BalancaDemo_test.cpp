// What the demo lets a new user do at the scale dialog, through the real
// program on the demo as ./run.sh installs it: a scale's label typed on the
// "Retaguarda" page sells the product and amount it names, and a kit is sold
// by weight on the "Frente de Caixa" page.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTabWidget>

#include <map>
#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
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
        e.Espera("163", [&e](QDialog* d) {
            auto* abas = e.Controle<QTabWidget>(d, ctlbal::Abas);
            if (!abas) return;
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d)) e.Falha("janela 163 inativa");
            // The operator clicks the "Retaguarda" tab.
            QTabBar* barra = abas->tabBar();
            QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(0).center());
            if (abas->currentIndex() != 0) e.Falha("a página Retaguarda não abriu");
            QWidget* campo = e.Controle(d, ctlbal::RtgCodigo);
            e.Digita(campo, kEtiquetaDemo);
            e.Tecla(campo, Qt::Key_Tab);
            QApplication::processEvents();
            QWidget* foco = QApplication::focusWidget();
            QTest::keyClick(foco && d->isAncestorOf(foco) ? foco : d, Qt::Key_F9);
        });
        dia_roteiro::AbreBalanca(e);
        itens = tela->Logica().Itens().size();
        if (itens > 0) vendido = tela->Logica().Itens().back();
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas());
    ASSERT_EQ(itens, 1u);
    EXPECT_EQ(vendido.lPonteiroProduto, 41);
    // 5,00 of the label: its quantity at the product's price.
    EXPECT_EQ(vendido.vValorFinalVenda, 50000);
    EXPECT_GT(vendido.vQuantidade, 0);
}

TEST_F(BalancaDemo, KitVendidoPeloPesoDaBalanca) {
    CDiaRoteiro dia{SOpcoesDia{}};
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    std::vector<REG_DPL_CX_CI> itens;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        dia_roteiro::VendeItemPesado(e, "1061", "01000");
        itens = e.Tela()->Logica().Itens();
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas());
    // One kilo of kit 1061: half a kilo of each of its weighed products.
    std::map<int32_t, int64_t> quantidades;
    for (const REG_DPL_CX_CI& i : itens) quantidades[i.lPonteiroProduto] += i.vQuantidade;
    EXPECT_EQ(quantidades, (std::map<int32_t, int64_t>{{42, 5000}, {43, 5000}}));
}

}  // namespace
