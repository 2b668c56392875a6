// A coupon opened at 23:58 and paid by card at 00:01, on every brand: the
// printer no longer takes the linked receipt nor the coupon's cancellation
// once its day has passed, so the coupon stands paid by the card, and the
// card stays with it: confirmed at the manager, never undone, the screen
// back to "Caixa Livre". The printer's journal, the store and the TEF ledger
// agree (the after-day checker).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/app/testing/VerificaDia.h"
#include "pos/front/VendaroDoc.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"
#include "suite/nuvrel/testing/ArquivoFiscalTeste.h"
#include "suite/nuvrel/testing/FigurasFiscaisTeste.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// The company and the fiscal day, opened by the manager, who then sells.
constexpr size_t kAberturas = 2;

class CartaoMeiaNoite : public ZtRootTest, public ::testing::WithParamInterface<SMarcaDia> {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }

    // Two items sold at 23:58 of 15/06/2026 and `aMeiaNoite` run at 00:01 of
    // the 16th (the coupon must end there); then the movements of 15/06 from
    // the fiscal menu, the clocks back in that day (on the 16th the till asks
    // for the day's closing first). The journal dates the coupon 15/06 at
    // 23:58; hands back its COO and the file's lines less the signature,
    // their figures checked against the journal.
    void VendeEFechaAposAMeiaNoite(const std::function<void(Estado&)>& aMeiaNoite, int64_t& coo,
                                   std::vector<std::string>& linhas) {
        SOpcoesDia opcoes;
        opcoes.marca = GetParam().nome;
        CDiaRoteiro dia(opcoes);
        ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
        const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
            {
                CRelogiosDia antes(15, 6, 2026, 23, 58);
                e.VendeItem("1004", "", "");
                e.VendeItem("1008", "", "");
            }
            {
                CRelogiosDia depois(16, 6, 2026, 0, 1);
                aMeiaNoite(e);
                QApplication::processEvents();
                if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("o cupom ficou aberto");
            }
            CRelogiosDia volta(15, 6, 2026, 23, 59);
            e.Espera("Movimentos por ECF", [&](QDialog* d) {
                e.Digita(d->findChild<QLineEdit*>(QString::fromLatin1("DataInicial")), "15062026");
                e.Digita(d->findChild<QLineEdit*>(QString::fromLatin1("DataFinal")), "15062026");
                e.Clica(d->findChild<QAbstractButton*>(QString::fromLatin1("OK")));
            });
            return e.Menu(cmd::MovimentosECF) && e.falhas.empty();
        });
        ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas())
                            << ::testing::PrintToString(dia.CaixasMostradas());

        const auto jornal = LeJornalFiscal(ZtPath("ecfsim/" + std::string(GetParam().pastaEstado) + "/mfd.txt"));
        const auto cf = std::find_if(jornal.rbegin(), jornal.rend(), [](const auto& d) { return d.tipo == "CF"; });
        ASSERT_NE(cf, jornal.rend());
        EXPECT_EQ(cf->data, 20260615);
        EXPECT_EQ(cf->hora, 235800);
        coo = cf->coo;
        linhas = ConfereLayoutFiscal(PastaPAFPadrao() + NomeArquivoFiscal("Movimentos", GetParam().serie, "15062026"));
        ASSERT_GT(linhas.size(), 2u);
        linhas.pop_back();   // the signature
        ConfereFigurasMovimentos(linhas, jornal, 20260615);
    }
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

// A cash coupon opened at 23:58 and paid at 00:01 belongs to the day it was
// opened in, on the printer as at the till: the journal dates it 15/06 at
// 23:58, and the movements file of 15/06, written from the fiscal menu,
// holds it with every figure the journal's (the figure check).
TEST_P(CartaoMeiaNoite, CashCouponPaidAfterMidnightIsInItsOpeningDaysFiles) {
    int64_t coo = 0;
    std::vector<std::string> linhas;
    ASSERT_NO_FATAL_FAILURE(VendeEFechaAposAMeiaNoite(
        [](Estado& e) {
            FechaResumido(e, {{"1000", 'd'}});
            QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
        },
        coo, linhas));
    bool noArquivo = false;
    for (const auto& l : linhas)
        if (l.rfind("R04", 0) == 0 && std::stoll(CamposFiscais("R04", l).at("coo")) == coo) noArquivo = true;
    EXPECT_TRUE(noArquivo) << "the coupon is in its opening day's file";
}

// A coupon opened at 23:58 and cancelled while open at 00:01 (the control
// panel; the manager sells, so no supervisor is asked) is its opening day's too: the journal holds it
// dated 15/06 at 23:58, and the movements file of 15/06 has it, cancelled,
// with the journal's figures.
TEST_P(CartaoMeiaNoite, CouponCancelledAfterMidnightIsInItsOpeningDaysFiles) {
    int64_t coo = 0;
    std::vector<std::string> linhas;
    ASSERT_NO_FATAL_FAILURE(VendeEFechaAposAMeiaNoite(
        [](Estado& e) {
            e.caixas->AnswerPart("cancel", IDYES);
            dia_roteiro::CancelaNoPainel(e, -1, false);
        },
        coo, linhas));
    std::string cancelado;
    for (const auto& l : linhas)
        if (l.rfind("R04", 0) == 0 && std::stoll(CamposFiscais("R04", l).at("coo")) == coo)
            cancelado = CamposFiscais("R04", l).at("cancelado");
    EXPECT_EQ(cancelado, "S") << "the cancelled coupon is in its opening day's file";
}

INSTANTIATE_TEST_SUITE_P(Marcas, CartaoMeiaNoite, ::testing::ValuesIn(MarcasDia()),
                         [](const ::testing::TestParamInfo<SMarcaDia>& i) { return std::string(i.param.nome); });

}  // namespace
