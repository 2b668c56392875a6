// A unit price of three decimals sold through the real program on a printer
// that prints two (Daruma, on the demo as ./run.sh installs it): the driver
// sends the price at the printer's decimals, and the till's store, the
// central database and the movements file hold the price the coupon shows,
// never the three-decimal price of the table.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <QApplication>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pos/app/testing/CupomEsperado.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/app/testing/RegistrosLocaisTeste.h"
#include "pos/front/VendaroDoc.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/nuvrel/testing/FigurasFiscaisTeste.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// The company, the fiscal day and the till handed to the cashier.
constexpr size_t kAberturas = 3;

SOpcoesDia NaDaruma() {
    SOpcoesDia o;
    o.marca = "Daruma";
    return o;
}

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string ArquivoLocal(uint16_t arquivo) {
    CZTAppInfo app;
    CVendaroDados().LeControle(&app.GetControle());
    return Le(app.GetNomeArquivo(arquivo, kEmpresaDemo));
}

class PrecoImpressoDaruma : public CDiaRoteiroTeste {
protected:
    PrecoImpressoDaruma() : CDiaRoteiroTeste(NaDaruma()) {}
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

}  // namespace

// Product 1003 (weighed), given three price decimals by the back office,
// at the wholesale table, 1,234 kg typed, paid in cash, the day's sales sent
// from the menu.
TEST_F(PrecoImpressoDaruma, PrecoDeTresCasasGuardadoComoAImpressoraImprimiu) {
    // A price-decimals indicator above 3 gives the product's prices three decimals at the till.
    ASSERT_TRUE(m_dia.AlteraBaseCentral(
        {"UPDATE produto SET indicador_decimais = 4 WHERE empresa = 'DEMO' AND ponteiro = 3"}))
        << Falhas();
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(&erro)) << erro;
    // The seed's wholesale price of the third product: 2,61 x 9/10 = 2,349.
    long long precoAtacado = 0;
    base.Sessao() << "SELECT preco8 FROM tabela_preco_item WHERE tipo = 'P' AND tabela = 2 AND item = 3",
        soci::into(precoAtacado);
    ASSERT_EQ(precoAtacado, 234900000LL);

    ASSERT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.Ativa();
        e.Digita(e.Controle(e.Tela(), ctl::TabPrecoProduto), "2");
        e.VendeItem("1003", "1,234", "");
        if (e.Tela()->Logica().Venda().itens.size() != 1) e.Falha("item nao vendido");
        FechaResumido(e, {{"", 'd'}});
        e.Tecla(e.Controle(e.Tela(), ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("cupom ficou aberto");
        // The day's sales sent to the central database from the menu.
        e.Espera("109", [&](QDialog* d) { e.Clica(e.Controle(d, 1)); });
        if (!e.Menu(cmd::Sincronizar)) return false;
        return e.falhas.empty();
    })) << Falhas();

    // The printer prints two price decimals: 2,349 is sent cut to 2,34, and
    // the item's total is 1,234 x 2,34 = 2,88756 -> 2,88, truncated as the
    // driver tells the framework (the table's price would have charged
    // 1,234 x 2,349 = 2,898666 -> 2,89 truncated).
    const std::vector<SDocumentoJornal> docs = JornalImpressora(MarcaDia("Daruma")->pastaEstado);
    const auto jornal = LeJornalFiscal(ZtPath("ecfsim/" + std::string(MarcaDia("Daruma")->pastaEstado) + "/mfd.txt"));
    const SDocumentoJornalFiscal* cupom = nullptr;
    for (const auto& d : jornal)
        if (d.tipo == "CF") cupom = &d;
    ASSERT_NE(cupom, nullptr);
    ASSERT_EQ(cupom->itens.size(), 1u);
    EXPECT_EQ(cupom->itens[0].codigo, "1003");
    EXPECT_EQ(cupom->itens[0].quantidade, 1234);
    EXPECT_EQ(cupom->itens[0].preco, 2340);
    EXPECT_EQ(cupom->itens[0].bruto, 288);
    EXPECT_EQ(cupom->total, 288);

    // The till's store keeps the printed price and total (four decimals).
    const auto itens = RegistrosLocaisDemo<REG_DPL_CX_CI>(ARQ_DPL_CX_CI);
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0].vQuantidade, 12340);
    EXPECT_EQ(itens[0].vValorUnitario, 23400);
    EXPECT_EQ(itens[0].vValorFinalVenda, 28800);
    // The store's and the central database's items against the printed coupon.
    cupom_esperado::SCadastroDemo cadastro;
    ASSERT_TRUE(cupom_esperado::LeCadastroDemo(base, kEmpresaDemo, 1, &cadastro, &erro)) << erro;
    EXPECT_EQ(cupom_esperado::ConfereGuardados(
                  cadastro, docs,
                  cupom_esperado::ItensGuardadosLocais(ArquivoLocal(ARQ_DPL_CX_CC), ArquivoLocal(ARQ_DPL_CX_CI)),
                  "local"),
              "");
    EXPECT_EQ(cupom_esperado::ConfereGuardados(cadastro, docs,
                                               cupom_esperado::ItensGuardadosCentrais(base, kEmpresaDemo), "central"),
              "");
}
