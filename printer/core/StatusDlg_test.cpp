/*
 * Drives the two status window classes against a recording backend and compares the event strings
 * it gathered, so the order of create, show, text and close is checked without drawing anything.
 * The fixture's tests each get a fresh recorder, installed for the length of the test. The last
 * test stands outside the fixture: it removes the installed backend and replaces the wait
 * function, so the headless path runs instead.
 */
#include "printer/core/StatusDlg.h"

#include <gtest/gtest.h>

#include "printer/core/Espera.h"
#include "printer/core/testing/JanelasGravadas.h"

namespace {

class StatusDlgTest : public ::testing::Test {
protected:
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    // Must stay declared after m_janelas: members are initialised in declaration order, and this
    // one is handed the recorder.
    CJanelasSubstitutas m_uso{m_janelas};
};

using Eventos = std::vector<std::string>;

}  // namespace

TEST_F(StatusDlgTest, ModalGuardaPeriodoETexto) {
    CStatusDlg dlg;
    // Being non-zero, the period is only stored; 3000 comes back in the modal event below.
    dlg.SetPeriodo(3000);
    dlg.SetTexto("Erro de comunicação.");
    EXPECT_TRUE(m_janelas->Eventos().empty());   // nothing shown before the run
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(m_janelas->Eventos(), Eventos{"modal 3000: Erro de comunicação."});
}

TEST_F(StatusDlgTest, PeriodoZeroMostraSemModoETrocaOTexto) {
    {
        CStatusDlg dlg;
        // The window is created and shown while the text is still empty, which is why no text
        // event comes between "cria" and "mostra".
        dlg.SetPeriodo(0);
        dlg.SetTexto("Tentando novamente.");
        dlg.SetTexto("Abortando.");
        EXPECT_TRUE(dlg.EstaVisivel());
        EXPECT_EQ(m_janelas->JanelasAbertas(), 1);
    }
    EXPECT_EQ(m_janelas->JanelasAbertas(), 0);   // closed with the object
    EXPECT_EQ(m_janelas->Eventos(), (Eventos{"cria 3002", "mostra 3002", "texto 3002: Tentando novamente.",
                                             "texto 3002: Abortando.", "fecha 3002"}));
}

TEST_F(StatusDlgTest, RetornoDaImpressora) {
    CStatusRetImp janela;
    janela.Mostra();
    janela.SetTexto("Pouco Papel");
    janela.Fecha();
    EXPECT_FALSE(janela.EstaVisivel());
    EXPECT_EQ(m_janelas->Eventos(), (Eventos{"cria 3006", "mostra 3006", "texto 3006: Pouco Papel", "fecha 3006"}));
}

TEST(StatusDlgSemTela, ModalDuraOPeriodoPelaEsperaDaBiblioteca) {
    DefineJanelasLumeta(nullptr);
    std::vector<DWORD> esperas;
    // Records the period instead of sleeping, so the modal run returns at once and leaves 1500 in
    // the list.
    CEsperaSubstituta espera([&](DWORD ms) { esperas.push_back(ms); });
    CStatusDlg dlg;
    dlg.SetPeriodo(1500);
    dlg.SetTexto("Aguarde");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(esperas, std::vector<DWORD>{1500});
    CStatusRetImp retorno;
    retorno.Mostra();
    retorno.SetTexto("sem tela");   // logged, nothing blocks
}
