// The pending-closing check's table over a scripted printer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/dates/DMA.h"
#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/testing/TelaVendaFalsa.h"

namespace {

// Each row scripts a printer's movement date, current date and last reduction, then checks what
// VerificaFechamentoPendente answers and how many message boxes it raises. Day numbers become
// dates through Dia before they reach the scripted printer, while ultimaZ is handed over as raw
// text. A separate test makes two of the date reads fail in turn and compares the message shown.
struct CasoPendente {
    const char* nome;
    int movimento, impressora;   // days after 1 Dec 2026 (0 = no movement date)
    const char* ultimaZ;         // text of the last reduction's date
    int reducao;                 // DataHoraReducao's day (fallback)
    bool pendente;
};

class PendenteTeste : public LogicaTelaFalsaTeste {
protected:
    // Zero stays 0, the value for no date, so n = 0 cannot stand for 1 December; n = 9 gives
    // 10/12/2026.
    static WORD Dia(int n) { return n == 0 ? 0 : static_cast<WORD>(MontaDMA(1, 12, 2026) + n); }
};

class TabelaPendente : public PendenteTeste, public ::testing::WithParamInterface<CasoPendente> {};

TEST_P(TabelaPendente, PendingOnlyWhenTheDayLiesBetweenLastReductionAndPrinterDate) {
    const CasoPendente& caso = GetParam();
    m_impressora.movimento = Dia(caso.movimento);
    m_impressora.dataImpressora = Dia(caso.impressora);
    m_impressora.ultimaZ = caso.ultimaZ;
    m_impressora.dataReducao = Dia(caso.reducao);
    // With false a pending day makes the check fail; with true it passes even then, and the two
    // calls together leave two boxes.
    EXPECT_EQ(m_logica.VerificaFechamentoPendente(false), !caso.pendente);
    EXPECT_TRUE(m_logica.VerificaFechamentoPendente(true));
    EXPECT_EQ(m_caixas->count(), caso.pendente ? 2u : 0u);
}

// In the "xx" row the fallback is day 3, 4 December, before the movement of 10 December, so the
// closing is pending.
INSTANTIATE_TEST_SUITE_P(
    Casos, TabelaPendente,
    ::testing::Values(CasoPendente{"MovimentoIgualAImpressora", 10, 10, "05/12/2026", 0, false},
                      CasoPendente{"MovimentoDiaAnterior", 9, 10, "05/12/2026", 0, true},
                      CasoPendente{"ReducaoNoProprioMovimento", 9, 10, "10/12/2026", 0, false},
                      CasoPendente{"SemMovimento", 0, 10, "05/12/2026", 0, false},
                      CasoPendente{"TextoSemDataUsaAReducao", 9, 10, "", 9, false},
                      CasoPendente{"TextoSemDataReducaoAntiga", 9, 10, "xx", 3, true}),
    [](const ::testing::TestParamInfo<CasoPendente>& caso) { return std::string(caso.param.nome); });

TEST_F(PendenteTeste, UnreadableDatesShowTheirMessages) {
    m_impressora.movimentoFalha = true;
    EXPECT_FALSE(m_logica.VerificaFechamentoPendente(true));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(130, "JQ"));
    // Cleared so that the reduction's date is the one scripted failure left.
    m_impressora.movimentoFalha = false;
    m_impressora.ultimaZFalha = true;
    EXPECT_FALSE(m_logica.VerificaFechamentoPendente(true));
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(124, "JQ"));
}

}  // namespace
