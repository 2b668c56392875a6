/*
 * Checks which menu commands are enabled in a given state, the text of the pending movements
 * report, and how the document starts a command and closes. The menu tests need no document: they
 * begin with a state that grants everything, take something away and compare the outcome across
 * TabelaMenu(). The document tests run on a fixture with a fake sales screen, and the message
 * boxes it records show what the operator would have been told.
 */
#include "pos/front/VendaroDoc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/testing/TelaVendaFalsa.h"

namespace {

// Collected as a set, so the comparisons depend neither on the table's order nor on an id being
// listed twice.
std::set<int> Habilitados(const SEstadoMenu& estado) {
    std::set<int> ids;
    for (const SComandoMenu& c : TabelaMenu())
        if (ComandoHabilitado(c.id, estado)) ids.insert(c.id);
    return ids;
}

// The coupon and blocked flags are left at their defaults; the tests count on both being false
// here.
SEstadoMenu Completo() {
    SEstadoMenu e;
    e.empresaAberta = true;
    e.vendaBalanca = true;
    e.impressoraMFD = e.todosDireitos = e.moduloTEF = e.direitoConfiguracao = e.direitoCaixa = e.direitoDia = 1;
    return e;
}

}  // namespace

TEST(VendaroDocMenuTest, WithoutACompanyOnlyTheOpeningHelpExitBarsAndAbout) {
    SEstadoMenu e = Completo();
    e.empresaAberta = false;
    EXPECT_EQ(Habilitados(e), (std::set<int>{cmd::AbrirEmpresa, cmd::Sair, cmd::BarraFerramentas, cmd::BarraStatus,
                                             cmd::Ajuda, cmd::ConteudoIndice, cmd::Sobre}));
    // With a company and every right, everything but the opening.
    std::set<int> todos;
    for (const SComandoMenu& c : TabelaMenu()) todos.insert(c.id);
    // Opening a company is greyed while one is already open, so no state built from Completo()
    // enables it.
    todos.erase(cmd::AbrirEmpresa);
    EXPECT_EQ(Habilitados(Completo()), todos);
}

TEST(VendaroDocMenuTest, AnOpenCouponGreysTheEntriesThatNeedNone) {
    SEstadoMenu e = Completo();
    e.cupomAberto = true;
    // AbrirEmpresa is in this list because a company is open, not because of the coupon.
    const std::set<int> cinzas = {cmd::AbrirEmpresa, cmd::FecharEmpresa, cmd::ConfigurarImpressoraFiscal,
                                  cmd::AbrirGaveta, cmd::AberturaDia, cmd::FechamentoDia, cmd::Sangrias,
                                  cmd::Suprimentos, cmd::FuncoesAdministrativasTEF, cmd::TrocaOperador,
                                  cmd::Sincronizar, cmd::IntegracaoComercial, cmd::NotaPromissoria,
                                  cmd::CuponsFiscaisEmitidos, cmd::MapaResumo, cmd::LogCOO,
                                  cmd::InformacoesImpressora, cmd::RelatorioInformacoesImpressora,
                                  cmd::DownloadMemoriaFiscal, cmd::ParametrosConfiguracao};
    // Checks both directions: an entry outside the list must stay enabled during a coupon.
    for (const SComandoMenu& c : TabelaMenu())
        EXPECT_EQ(ComandoHabilitado(c.id, e), !cinzas.count(c.id)) << c.id;
}

TEST(VendaroDocMenuTest, EachRightAndFlagGreysItsOwnEntries) {
    // The member pointer lets one loop clear a different flag for each case.
    struct Caso {
        BYTE SEstadoMenu::*campo;
        std::set<int> cinzas;
    };
    const Caso casos[] = {
        {&SEstadoMenu::direitoConfiguracao, {cmd::ConfigurarImpressoraFiscal, cmd::RelatorioInformacoesImpressora}},
        {&SEstadoMenu::direitoCaixa, {cmd::Sangrias, cmd::Suprimentos}},
        {&SEstadoMenu::direitoDia, {cmd::AberturaDia, cmd::FechamentoDia}},
        {&SEstadoMenu::todosDireitos, {cmd::FuncoesAdministrativasTEF, cmd::DownloadMemoriaFiscal}},
        {&SEstadoMenu::moduloTEF, {cmd::FuncoesAdministrativasTEF}},
        {&SEstadoMenu::impressoraMFD, {cmd::Sintegra, cmd::DownloadMemoriaFiscal}},
    };
    for (const Caso& c : casos) {
        // A fresh state for each case, so just one flag is off at a time.
        SEstadoMenu e = Completo();
        e.*c.campo = 0;
        for (const SComandoMenu& m : TabelaMenu()) {
            const bool esperado = m.id != cmd::AbrirEmpresa && !c.cinzas.count(m.id);
            EXPECT_EQ(ComandoHabilitado(m.id, e), esperado) << m.id;
        }
    }
    SEstadoMenu bloqueado = Completo();
    bloqueado.bloqueado = true;
    for (const SComandoMenu& m : TabelaMenu()) {
        // `regra` is a bit mask; entries without this bit are not checked for being enabled here.
        if (m.regra & NaoBloqueado) { EXPECT_FALSE(ComandoHabilitado(m.id, bloqueado)) << m.id; }
        // Every entry greyed while blocked answers 161 when reached anyway.
        EXPECT_EQ(m.bloqueio161, (m.regra & NaoBloqueado) != 0) << m.id;
    }
    // An id that is not in the table is refused even with every right granted.
    EXPECT_FALSE(ComandoHabilitado(4242, Completo()));
}

TEST(VendaroDocMenuTest, PendingMovementsReportHasThreeOrFourRows) {
    REG_DPL_CONTAGEM_MOVIMENTOS c{};
    // The tens digit marks the row and the units digit the column, so a swapped value shows at
    // once: 32 is the COO log's third figure, printed as Central.
    for (int i = 0; i < 4; ++i) {
        c.iCupons[i] = static_cast<uint16_t>(10 + i);
        c.iMapaResumo[i] = static_cast<uint16_t>(20 + i);
        c.iLogCOO[i] = static_cast<uint16_t>(30 + i);
        c.iTrocaOperador[i] = static_cast<uint16_t>(40 + i);
    }
    const std::string quatro = TextoMovimentosPendentes(c, true);
    const std::string tres = TextoMovimentosPendentes(c, false);
    // rfind from position 0 matches only at the start, so this tests the opening words.
    EXPECT_EQ(quatro.rfind("Existem movimentações na Base de Dados Local (Filial) que ainda\nnão foram", 0), 0u);
    EXPECT_NE(quatro.find("Situação atual das movimentações: \n\nCupons Fiscais Emitidos : \t10\t Local: 11\t "
                          "Central: 12\t Inválidos: 13\nFechamento do dia(Red.Z): \t20\t Local: 21\t Central: 22\t "
                          "Inválidos: 23\nContador Ordem Operação : \t30\t Local: 31\t Central: 32\t Inválidos: 33\n"
                          "Troca de Operadores     : \t40\t Local: 41\t Central: 42\t Inválidos: 43\n"),
              std::string::npos);
    // Without the fourth row the text must end exactly where that row would begin.
    EXPECT_EQ(tres, quatro.substr(0, quatro.find("Troca de Operadores")));
}

class VendaroDocTest : public LogicaTelaFalsaTeste {};

TEST_F(VendaroDocTest, BlockedCommandsAnswer161BeforeAnythingElse) {
    CVendaroDoc doc(m_app);
    doc.SetFormView(&m_logica);
    // Drops whatever boxes the set-up left, so the counts below start from zero.
    m_caixas->Clear();
    // The document reads the block from the sale of the form view attached above.
    m_logica.Venda().bloqueado = true;
    EXPECT_FALSE(doc.IniciaComando(cmd::Suprimentos));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(161, "JQ"));
    // An unmarked command without identification goes through while blocked.
    EXPECT_TRUE(doc.IniciaComando(cmd::Sincronizar));
    // Still the one box from the refused command: the accepted one showed nothing.
    EXPECT_EQ(m_caixas->count(), 1u);
}

TEST_F(VendaroDocTest, ClosingTheDocumentRunsWhatTheWindowInstalled) {
    CVendaroDoc doc(m_app);
    int fechou = 0;
    // Counts the calls, so a callback run twice would fail the test as surely as one never run.
    doc.SetFechaDocumento([&] { ++fechou; });
    EXPECT_FALSE(doc.Fechado());
    doc.FechaDocumento();
    EXPECT_TRUE(doc.Fechado());
    EXPECT_EQ(fechou, 1);
}
