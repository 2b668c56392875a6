// A coupon opened at 23:58 and paid by card at 00:01, on every brand: the
// printer no longer takes the linked receipt nor the coupon's cancellation
// once its day has passed, so the coupon stands paid by the card, and the
// card stays with it: confirmed at the manager, never undone, the screen
// back to "Caixa Livre". The printer's journal, the store and the TEF ledger
// agree (the after-day checker).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/app/testing/VerificaDia.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// The company and the fiscal day, opened by the manager, who then sells.
constexpr size_t kAberturas = 2;

class CartaoMeiaNoite : public ZtRootTest, public ::testing::WithParamInterface<SMarcaDia> {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

TEST_P(CartaoMeiaNoite, CouponPaidByCardAfterMidnightKeepsItsCard) {
    SOpcoesDia opcoes;
    opcoes.marca = GetParam().nome;
    CDiaRoteiro dia(opcoes);
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    std::string mensagem;
    size_t razaoAntes = 0;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        {
            // The pinned day (15/06/2026) at 23:58: the coupon opens with its item.
            CRelogiosDia antes(15, 6, 2026, 23, 58);
            e.VendeItem("1004", "", "");
        }
        // 00:01 the next day: paid by credit card through the TEF manager.
        CRelogiosDia depois(16, 6, 2026, 0, 1);
        razaoAntes = CGerenciadorTEFSimulado::LeRazao().size();
        // The receipt refused: the operator does not try it again.
        e.caixas->AnswerPart("tentar imprimir novamente", IDNO);
        FechaResumido(e, {{"", 'r'}});
        EsperaCartao(e);
        EsperaAdministradora(e);
        QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("o cupom ficou aberto");
        mensagem = e.Tela()->GetTexto(ctl::Mensagem);
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << ::testing::PrintToString(dia.CaixasMostradas());
    EXPECT_EQ(mensagem, kTextoCaixaLivre);
    // One box tells what became of the coupon and its card; no bare refusal
    // of the cancellation comes before it. (The boxes' texts are UTF-8: the
    // searched parts are plain ASCII.)
    std::vector<std::string> cancelamento;
    for (const std::string& caixa : dia.CaixasMostradas())
        if (caixa.find("cancelar o Cupom Fiscal") != std::string::npos ||
            caixa.find("o cancelou o Cupom Fiscal") != std::string::npos)
            cancelamento.push_back(caixa);
    ASSERT_EQ(cancelamento.size(), 1u) << ::testing::PrintToString(dia.CaixasMostradas());
    EXPECT_NE(cancelamento[0].find("foi impresso e a impressora n"), std::string::npos)
        << cancelamento[0];

    // The day's one card transaction: approved, then confirmed.
    std::vector<std::string> razao;
    const auto linhas = CGerenciadorTEFSimulado::LeRazao();
    for (size_t i = razaoAntes; i < linhas.size(); ++i) razao.push_back(linhas[i].tipo);
    EXPECT_EQ(razao, (std::vector<std::string>{"APROVADA", "CONFIRMADA"}));

    CZTAppInfo app;
    ASSERT_TRUE(CVendaroDados().LeControle(&app.GetControle()));
    const auto violacoes = VerificaDia(OpcoesVerificaDia(app, kEmpresaDemo,
                                                         static_cast<uint16_t>(app.GetControle().iPonteiroECF),
                                                         GetParam().pastaEstado));
    EXPECT_TRUE(violacoes.empty()) << TextoViolacoes(violacoes);
}

INSTANTIATE_TEST_SUITE_P(Marcas, CartaoMeiaNoite, ::testing::ValuesIn(MarcasDia()),
                         [](const ::testing::TestParamInfo<SMarcaDia>& i) { return std::string(i.param.nome); });

}  // namespace
