// A closing or a cancellation killed after the printer, or a sale killed
// with its coupon open, the next start with the printer silent (the till
// cannot finish what the closing record names, nor cancel the open coupon),
// then the printer back and a cash sale on the same running program: the
// sale's opening finishes the record first (and only then settles the
// card), or cancels and stores the coupon the killed run left open (never
// selling into it), so the printer's journal, the store, the exports and
// the TEF ledger agree. The day runs in the real program (zt-dia-soak, killed at the
// named point of its step); the start and the sale run offscreen in this
// process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/ProcessoFilho.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/VerificaDia.h"
#include "pos/front/VendaroDoc.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"
#include "suite/nuvrel/testing/ArquivoFiscalTeste.h"
#include "suite/nuvrel/testing/FigurasFiscaisTeste.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

using Estado = CDiaRoteiro::Estado;

std::string Programa() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zt-dia-soak").string();
}

std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

// Fiscal coupons on the printer's journal.
int CuponsNoJornal() {
    const std::string jornal = Le(ZtPath("ecfsim/bematech-COM1/mfd.txt"));
    int n = 0;
    for (size_t p = jornal.find("@DOC CF "); p != std::string::npos; p = jornal.find("@DOC CF ", p + 1)) ++n;
    return n;
}

struct CasoPendente {
    const char* nome;
    const char* passo;   // the day's step the kill falls in
    const char* ponto;   // its kill point
    int cupons;          // fiscal coupons the start and the sale add to the journal
};

class FechamentoPendente : public ZtRootTest, public ::testing::WithParamInterface<CasoPendente> {
protected:
    // The environment of the day's process, without any kill of the caller's.
    static SAmbienteFilho Ambiente() {
        SAmbienteFilho a;
        a.remover = {"ZT_PONTO_MORTE",   "ZT_TEF_PONTO_MORTE", "ZT_SOAK_MORRE_EM",  "ZT_SOAK_MORRE_PONTO",
                     "ZT_SOAK_PAUSA_ARQ", "ZT_SOAK_DIA",        "ZT_SOAK_ATE", "ZT_SOAK_SILENCIO_INICIO"};
        return a;
    }
};

TEST_P(FechamentoPendente, SilentStartThenASaleFinishesTheRecordFirst) {
    const CasoPendente& caso = GetParam();
    const int preparo = ExecutaFilho(Programa(), "prepara", Ambiente());
    ASSERT_TRUE(WIFEXITED(preparo) && WEXITSTATUS(preparo) == 0) << preparo;
    std::filesystem::create_directories(ZtPath("soak"));
    std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(0);
    SAmbienteFilho morte = Ambiente();
    morte.definir = {{"ZT_SOAK_MORRE_PASSO", caso.passo}, {"ZT_SOAK_MORRE_NO", caso.ponto}};
    const int status = ExecutaFilho(Programa(), "dia", morte);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(Le(ZtPath("soak/ponto")), std::string(caso.passo) + "\n" + caso.ponto + "\n");

    // The next start with the printer silent; it answers again before the sale.
    std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(0) << "silent\n";
    const int cuponsAntes = CuponsNoJornal();
    bool fechou = false;
    CDiaRoteiro dia(SOpcoesDia{});
    const bool passou = dia.ExecutaCom(0, [&](Estado& e) {
        std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(0);
        e.VendeItem("1008", "", "");
        FechaResumido(e, {{"", 'd'}});
        QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        fechou = !e.Tela()->Logica().Venda().cupomAberto;
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << ::testing::PrintToString(dia.CaixasMostradas());
    EXPECT_TRUE(fechou);
    EXPECT_EQ(CuponsNoJornal(), cuponsAntes + caso.cupons);

    CZTAppInfo app;
    ASSERT_TRUE(CVendaroDados().LeControle(&app.GetControle()));
    const auto violacoes = VerificaDia(
        OpcoesVerificaDia(app, kEmpresaDemo, static_cast<uint16_t>(app.GetControle().iPonteiroECF), "bematech-COM1"));
    EXPECT_TRUE(violacoes.empty()) << TextoViolacoes(violacoes);
}

// Coupon 2 (the closing's 0,45 off typed in window 125, paid by card) killed
// once its closed sale is stored, before the printer's closing took the
// discount: the next start cancels the coupon the printer still holds open,
// at the total it printed, with no discount; the store keeps it so, and the
// movements file the fiscal menu then writes has that coupon, its items and
// its payments as the printer's journal holds them (no discount the printer
// never gave, no payment that never reached it).
TEST_F(FechamentoPendente, ClosingDiscountKilledBeforeThePrinterLeavesTheFilesAsPrinted) {
    const int preparo = ExecutaFilho(Programa(), "prepara", Ambiente());
    ASSERT_TRUE(WIFEXITED(preparo) && WEXITSTATUS(preparo) == 0) << preparo;
    std::filesystem::create_directories(ZtPath("soak"));
    std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(0);
    SAmbienteFilho morte = Ambiente();
    morte.definir = {{"ZT_SOAK_MORRE_PASSO", "cupom-2"}, {"ZT_SOAK_MORRE_NO", morte::FechamentoVendaFechada}};
    const int status = ExecutaFilho(Programa(), "dia", morte);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(Le(ZtPath("soak/ponto")), std::string("cupom-2\n") + morte::FechamentoVendaFechada + "\n");

    CDiaRoteiro dia(SOpcoesDia{});
    const bool passou = dia.ExecutaCom(0, [&](Estado& e) {
        e.Espera("Movimentos por ECF",
                 [&](QDialog* d) { e.Clica(d->findChild<QAbstractButton*>(QString::fromLatin1("OK"))); });
        return e.Menu(cmd::MovimentosECF) && e.falhas.empty();
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << ::testing::PrintToString(dia.CaixasMostradas());

    const auto jornal = LeJornalFiscal(ZtPath("ecfsim/bematech-COM1/mfd.txt"));
    const auto cf = std::find_if(jornal.rbegin(), jornal.rend(), [](const auto& d) { return d.tipo == "CF"; });
    ASSERT_NE(cf, jornal.rend());
    EXPECT_TRUE(cf->cancelado) << "coupon 2, cancelled by the start";
    EXPECT_EQ(cf->ajuste, 0) << "the printer never took the closing's discount";
    std::vector<std::string> linhas =
        ConfereLayoutFiscal(PastaPAFPadrao() + NomeArquivoFiscal("Movimentos", MarcaDia("Bematech")->serie, "15062026"));
    ASSERT_GT(linhas.size(), 2u);
    linhas.pop_back();   // the signature
    ConfereFigurasMovimentos(linhas, jornal, 20260615);
    // Coupon 2's record: no discount, cancelled.
    bool achado = false;
    for (const auto& l : linhas) {
        if (l.rfind("R04", 0) != 0) continue;
        const auto c = CamposFiscais("R04", l);
        if (std::stoll(c.at("coo")) != cf->coo) continue;
        achado = true;
        EXPECT_EQ(std::stoll(c.at("desconto")), 0);
        EXPECT_EQ(c.at("cancelado"), "S");
    }
    EXPECT_TRUE(achado);

    CZTAppInfo app;
    ASSERT_TRUE(CVendaroDados().LeControle(&app.GetControle()));
    const auto violacoes = VerificaDia(
        OpcoesVerificaDia(app, kEmpresaDemo, static_cast<uint16_t>(app.GetControle().iPonteiroECF), "bematech-COM1"));
    EXPECT_TRUE(violacoes.empty()) << TextoViolacoes(violacoes);
}

INSTANTIATE_TEST_SUITE_P(
    Pontos, FechamentoPendente,
    ::testing::Values(CasoPendente{"CartaoGravado", "cupom-2", morte::FechamentoGravado, 1},
                      // The closing's clearing, its tape lines with it,
                      // committed (the tail then has none to save) and the
                      // tail after the promissory notes.
                      CasoPendente{"AntesDasLinhasDaFita", "cupom-2", morte::FechamentoVendaLimpa, 1},
                      CasoPendente{"DepoisDasLinhasDaFita", "cupom-2", morte::FechamentoPromissorias, 1},
                      // The closed sale and its closing record, one commit:
                      // killed just before it (the coupon, still open on the
                      // printer, is cancelled: a block of its own, then the
                      // sale) and just after it (the same: the printer had
                      // not ended the coupon).
                      CasoPendente{"VendaFechadaPorConcluir", "cupom-2", morte::FechamentoVendaFechadaPorConcluir, 2},
                      CasoPendente{"VendaFechadaConcluida", "cupom-2", morte::FechamentoAntesEncerrar, 2},
                      // The sale cleared with its record, one commit: killed
                      // just before it (the start finishes the record).
                      CasoPendente{"LimpezaPorConcluir", "cupom-2", morte::FechamentoLimpezaPorConcluir, 1},
                      // A cash closing (coupon 1): stored and exported
                      // leave no step in the record, the start tells them
                      // from the store and the export folder; its one
                      // clearing commit (record, mirror, tape lines, TEF
                      // module) killed just before and just after.
                      CasoPendente{"DinheiroGravado", "cupom-1", morte::FechamentoGravado, 1},
                      CasoPendente{"DinheiroExportado", "cupom-1", morte::FechamentoExportado, 1},
                      CasoPendente{"DinheiroLimpezaPorConcluir", "cupom-1", morte::FechamentoLimpezaPorConcluir, 1},
                      CasoPendente{"DinheiroVendaLimpa", "cupom-1", morte::FechamentoVendaLimpa, 1},
                      // A cash closing's one commit, the closed sale with
                      // its record "ending" before the printer's closing:
                      // killed just before it and just after it (the
                      // coupon, open on the printer, is cancelled: a block
                      // of its own, then the sale), and after the payments.
                      CasoPendente{"DinheiroVendaFechadaPorConcluir", "cupom-1", morte::FechamentoVendaFechadaPorConcluir, 2},
                      CasoPendente{"DinheiroVendaFechada", "cupom-1", morte::FechamentoVendaFechada, 2},
                      CasoPendente{"DinheiroAntesEncerrar", "cupom-1", morte::FechamentoAntesEncerrar, 2},
                      // Its clearing joins the next coupon's opening commit:
                      // coupon 2 killed on the printer before that commit
                      // (the record of coupon 1 still "ending") and after
                      // it; either way coupon 2 is cancelled, coupon 1 stays.
                      CasoPendente{"AberturaAntesDaLimpeza", "cupom-2", morte::VendaAposLogCOO, 2},
                      CasoPendente{"AberturaComALimpeza", "cupom-2", morte::VendaAposCabecalho, 2},
                      CasoPendente{"CancelamentoNaImpressora", "cancela-ultimo", morte::CancelamentoUltimoImpressora, 1},
                      // Coupon 1 killed after its first item was sold and
                      // stored: that coupon cancelled (a block of its own), then the sale.
                      CasoPendente{"CupomAbertoComItem", "cupom-1", morte::VendaAposGravacao, 2}),
    [](const ::testing::TestParamInfo<CasoPendente>& i) { return std::string(i.param.nome); });

}  // namespace
