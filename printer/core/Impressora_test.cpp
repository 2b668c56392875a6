/*
 * Checks the logic CImpressora shares among printers through CImpressoraFalsa, a fake, and calls
 * the static text, registry and host name helpers directly. A test scripts the fake by setting its
 * clock, rates or folder, or by storing a result in m_resultados under an operation's number. It
 * then checks what comes back and, where the calls themselves matter, m_chamadas, the operation
 * numbers in the order they were called. Tests that depend on the time replace the computer's
 * clock with ZTClockOverride, so the day of the run does not change the expected values.
 */
#include "printer/core/Impressora.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/BlockInput.h"
#include "platform/win/Registry.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/testing/ImpressoraFalsa.h"

namespace {

_REG_JQIMP_ALIQUOTA Aliquota(uint16_t taxa, char icms, uint8_t indice = 0) {
    _REG_JQIMP_ALIQUOTA a{};
    a.iAliquota = taxa;
    a.cEhICMS = icms;
    a.cIndice = indice;
    return a;
}

}  // namespace

// Within five minutes of the printer's clock the computer's hour and minute are taken; beyond that
// the printer's time moves five minutes towards the computer. With the printer at 10:00:17, a
// computer at 10:03 gives 10:03:17, one at 10:09 gives 10:05:17 and one at 9:50 gives 9:55:17.
TEST(CImpressoraDataHoraSistemaAjustada, CasosDaJanelaDeCincoMinutos) {
    const DMA d = MontaDMA(10, 6, 2026);
    struct Caso {
        const char* nome;
        DMA dataImpressora;
        // Times are decimal HHMMSS numbers without leading zeros: 200 is 00:02:00 and 95517 is
        // 09:55:17.
        DWORD horaImpressora;
        WORD diaPc, mesPc, anoPc, horaPc, minutoPc;
        DMA dataEsperada;
        DWORD horaEsperada;
    };
    // The date follows the time across midnight: 23:58:30 plus five minutes is 00:03:30 of d + 1,
    // and 00:02:45 less five is 23:57:45 of d - 1. A computer two days away still moves the
    // printer by five minutes only.
    const Caso casos[] = {
        {"mesmo dia, 3 min adiante", d, 100017, 10, 6, 2026, 10, 3, d, 100317},
        {"mesmo dia, 9 min adiante", d, 100017, 10, 6, 2026, 10, 9, d, 100517},
        {"mesmo dia, 10 min atrás", d, 100017, 10, 6, 2026, 9, 50, d, 95517},
        {"mesmo dia, meia-noite e impressora 00:02", d, 200, 10, 6, 2026, 0, 0, d, 0},
        {"dia seguinte dentro da janela", d, 235800, 11, 6, 2026, 0, 1, static_cast<DMA>(d + 1), 100},
        {"dia seguinte fora da janela", d, 235830, 11, 6, 2026, 0, 10, static_cast<DMA>(d + 1), 330},
        {"dia seguinte, impressora longe da meia-noite", d, 120000, 11, 6, 2026, 12, 0, d, 120500},
        {"dia anterior dentro da janela", d, 200, 9, 6, 2026, 23, 59, static_cast<DMA>(d - 1), 235900},
        {"dia anterior fora da janela", d, 245, 9, 6, 2026, 23, 40, static_cast<DMA>(d - 1), 235745},
        {"dia anterior, impressora longe da meia-noite", d, 120000, 9, 6, 2026, 12, 0, d, 115500},
        {"computador dois dias adiante", d, 120000, 12, 6, 2026, 8, 0, d, 120500},
        {"computador dois dias adiante, impressora 23:57", d, 235700, 12, 6, 2026, 8, 0, static_cast<DMA>(d + 1), 200},
        {"computador dois dias atrás", d, 120000, 8, 6, 2026, 8, 0, d, 115500},
        {"computador dois dias atrás, impressora 00:03", d, 300, 8, 6, 2026, 8, 0, static_cast<DMA>(d - 1), 235800},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // No case expects 42 seconds, so the computer's seconds would show up at once if they
        // leaked into the result.
        ZTClockOverride relogio(c.diaPc, c.mesPc, c.anoPc, c.horaPc, c.minutoPc, 42);
        CImpressoraFalsa impressora;
        impressora.m_dataImpressora = c.dataImpressora;
        impressora.m_horaImpressora = c.horaImpressora;
        WORD data = 1;
        DWORD hora = 1;
        EXPECT_EQ(impressora.DataHoraSistemaAjustada(data, hora), 0);
        EXPECT_EQ(data, c.dataEsperada);
        EXPECT_EQ(hora, c.horaEsperada);   // the seconds are always the printer's
    }
}

TEST(CImpressoraDataHoraSistemaAjustada, SemDataDoSistemaUsaOsDaImpressora) {
    ZTClockOverride relogio(1, 1, 2030, 10, 0);   // past the day numbers: no system date
    CImpressoraFalsa impressora;
    impressora.m_dataImpressora = MontaDMA(10, 6, 2026);
    impressora.m_horaImpressora = 101112;
    WORD data = 0;
    DWORD hora = 0;
    EXPECT_EQ(impressora.DataHoraSistemaAjustada(data, hora), 0);
    EXPECT_EQ(data, impressora.m_dataImpressora);
    EXPECT_EQ(hora, 101112u);
}

TEST(CImpressoraDataHoraSistemaAjustada, FalhaDoRelogioDaImpressoraZeraSaidas) {
    CImpressoraFalsa impressora;
    // The failure of operation 54 has to come back as the result, with both outputs zeroed instead
    // of left at 7.
    impressora.m_resultados[54] = 1;
    WORD data = 7;
    DWORD hora = 7;
    EXPECT_EQ(impressora.DataHoraSistemaAjustada(data, hora), 1);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(hora, 0u);
}

TEST(CImpressoraAliquotaEstaCadastrada, ComparaTaxaETipo) {
    CImpressoraFalsa impressora;
    impressora.m_aliquotas = {Aliquota(1800, 1, 1), Aliquota(500, 0, 2), Aliquota(1200, 1, 3)};
    struct Caso {
        uint16_t taxa;
        char icms;
        bool achada;
    };
    const Caso casos[] = {{1800, 1, true}, {1800, 0, false}, {500, 0, true}, {500, 1, false}, {700, 1, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.taxa);
        // Starts as the opposite of the expected answer, so a method that never writes it fails
        // the case.
        bool achada = !c.achada;
        // Index 9 belongs to none of the three registered rates: only the rate and its type may
        // decide the match.
        EXPECT_EQ(impressora.AliquotaEstaCadastrada(Aliquota(c.taxa, c.icms, 9), achada), 0);
        EXPECT_EQ(achada, c.achada);
    }
}

TEST(CImpressoraAliquotaEstaCadastrada, TaxaForaDaFaixaNaoPerguntaAImpressora) {
    for (uint16_t taxa : {uint16_t{0}, uint16_t{10000}}) {
        CImpressoraFalsa impressora;
        // The fake does hold the rate, so a false answer can only come from the range check.
        impressora.m_aliquotas = {Aliquota(taxa, 1)};
        bool achada = true;
        EXPECT_EQ(impressora.AliquotaEstaCadastrada(Aliquota(taxa, 1), achada), 0);
        EXPECT_FALSE(achada);
        // Only 61 was called; the reading of the rates, operation 59, must not be reached.
        EXPECT_EQ(impressora.m_chamadas, std::vector<int>{61});
    }
}

TEST(CImpressoraAliquotaEstaCadastrada, FalhaAoLerAliquotas) {
    CImpressoraFalsa impressora;
    impressora.m_resultados[59] = 1;
    bool achada = true;
    EXPECT_EQ(impressora.AliquotaEstaCadastrada(Aliquota(1800, 1), achada), 1);
    EXPECT_FALSE(achada);
}

TEST(CImpressoraCaminhoRetorno, JuntaPastaERetorno) {
    CImpressoraFalsa impressora;
    EXPECT_FALSE(impressora.PegaPathArqRetorno(nullptr));

    std::string caminho = "antigo";
    // A failure empties the old text, so a caller cannot go on with a stale path.
    EXPECT_FALSE(impressora.PegaPathArqRetorno(&caminho));   // files folder unknown
    EXPECT_TRUE(caminho.empty());

    impressora.m_pastaArquivos = "/opt/bema/";
    EXPECT_TRUE(impressora.PegaPathArqRetorno(&caminho));
    EXPECT_EQ(caminho, "/opt/bema/Retorno.txt");
    // The separator is added only when the folder lacks it; both spellings give the same path.
    impressora.m_pastaArquivos = "/opt/bema";
    EXPECT_TRUE(impressora.PegaPathArqRetorno(&caminho));
    EXPECT_EQ(caminho, "/opt/bema/Retorno.txt");
}

TEST(CImpressoraFechamentoDoDia, ComumZUsaAMesmaFlag) {
    CImpressoraFalsa impressora;
    // This overload hands the result of operation 71 back unchanged, where the one with date and
    // time turns a failing 5 into 1.
    impressora.m_resultados[71] = 3;
    EXPECT_EQ(impressora.FechamentoDoDia(true), 3);
    EXPECT_EQ(impressora.m_chamadas, (std::vector<int>{5, 71}));
}

TEST(CImpressoraFechamentoDoDia, HoraAtualNoBufferDoChamadorMesmoQuandoFalha) {
    ZTClockOverride relogio(10, 6, 2026, 9, 5, 7);
    for (int32_t resultado : {0, 5}) {
        SCOPED_TRACE(resultado);
        CImpressoraFalsa impressora;
        impressora.m_resultados[72] = resultado;
        char data[] = "100626";
        // Filled with other text to prove that the time is written into the caller's buffer, on
        // failure as well as on success.
        char hora[16] = "xxxxxxxxxxxxxx";
        EXPECT_EQ(impressora.FechamentoDoDia(data, hora), resultado == 0 ? 0 : 1);
        EXPECT_STREQ(hora, "090507");
        EXPECT_EQ(impressora.m_ultimaData, "100626");
        EXPECT_EQ(impressora.m_ultimaHora, "090507");
    }
}

TEST(CImpressoraTravarTeclado, ComumTravaELiberaSempreComSucesso) {
    CImpressoraFalsa impressora;
    bool avisado = false;
    // The hook captures a local variable by reference, so the earlier hook has to be put back
    // before the test ends.
    const auto anterior = SetBlockInputHook([&](bool b) { avisado = b; });
    EXPECT_EQ(impressora.TravarTeclado(true), 0);
    EXPECT_TRUE(InputBlocked());
    EXPECT_TRUE(avisado);
    EXPECT_EQ(impressora.TravarTeclado(false), 0);
    EXPECT_FALSE(InputBlocked());
    EXPECT_FALSE(avisado);
    SetBlockInputHook(anterior);
}

TEST(CImpressoraTextos, TextoParaMoeda) {
    struct Caso {
        const char* texto;
        BYTE casas;
        int64_t valor;
    };
    // CY counts ten-thousandths. Without a comma the last `casas` digits are decimals: "12345"
    // with 2 is 123.45, stored as 1234500, and "1234567" with 3 is 1234.567, stored as 12345670. A
    // comma in the text overrides `casas`: "123,4" is 123.40.
    const Caso casos[] = {
        {"12345", 2, 1234500}, {"123,4", 2, 1234000}, {"5", 2, 5000},       {"", 2, 0},
        {"12345", 0, 123450000}, {"000000123456", 2, 12345600}, {"1234567", 3, 12345670},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(CImpressora::TextoParaMoeda(c.texto, c.casas).int64, c.valor);
    }
}

TEST(CImpressoraTextos, FormatosDeDataHoraENumero) {
    const DMA d = MontaDMA(5, 3, 2026);
    // The first flag asks for a four-digit year, the second for the slashes.
    EXPECT_EQ(CImpressora::FormataData(d, false, false), "050326");
    EXPECT_EQ(CImpressora::FormataData(d, true, true), "05/03/2026");
    EXPECT_EQ(CImpressora::FormataData(d, true, false), "05032026");
    EXPECT_EQ(CImpressora::FormataData(d, false, true), "05/03/26");
    EXPECT_EQ(CImpressora::FormataHora(93005, true), "093005");
    EXPECT_EQ(CImpressora::FormataHora(93005, false), "0930");
    EXPECT_EQ(CImpressora::FormataNumero(7, 2), "07");
    EXPECT_EQ(CImpressora::FormataNumero(1800, 4), "1800");
    // The width is a minimum: a longer number keeps all its digits.
    EXPECT_EQ(CImpressora::FormataNumero(12345, 2), "12345");
    EXPECT_EQ(CImpressora::FormataNumero(42, 0), "42");
    // 23 * 60 + 59 = 1439; the seconds are dropped, which is why the way back takes them as an
    // argument.
    EXPECT_EQ(CImpressora::HoraParaMinutos(235959), 1439);
    EXPECT_EQ(CImpressora::MinutosParaHora(1439, 59), 235959u);
    char texto[] = "abcdef";
    EXPECT_EQ(CImpressora::TruncaString(texto, 3), "abc");
    EXPECT_EQ(CImpressora::TruncaString(texto, 30), "abcdef");
    EXPECT_EQ(CImpressora::TruncaString(nullptr, 3), "");
}

class CImpressoraRegistro : public ZtRootTest {};

TEST_F(CImpressoraRegistro, ModeloECheque) {
    std::string modelo = "x", porta = "porta", cheque = "y";
    // Without a stored model the call fails and leaves the caller's strings alone. The test
    // therefore needs a registry that starts without one.
    EXPECT_FALSE(CImpressora::PegaModeloPortaRegistry(&modelo, &porta, &cheque));
    EXPECT_EQ(modelo, "x");
    EXPECT_EQ(cheque, "y");

    CAcessaRegistry registro;
    ASSERT_TRUE(registro.SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", "Bematech MP-4000 TH FI"));
    EXPECT_TRUE(CImpressora::PegaModeloPortaRegistry(&modelo, &porta, &cheque));
    EXPECT_EQ(modelo, "Bematech MP-4000 TH FI");
    // A missing "Cheque" is no failure: it comes back empty, replacing the old "y". The port is
    // not written even on success.
    EXPECT_EQ(cheque, "");
    EXPECT_EQ(porta, "porta");

    ASSERT_TRUE(registro.SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Cheque", "1"));
    EXPECT_TRUE(CImpressora::PegaModeloPortaRegistry(&modelo, &porta, &cheque));
    EXPECT_EQ(cheque, "1");
}

TEST(CImpressoraNomeComputador, NomeDoHost) {
    char host[256] = {};
    // One byte is held back so that the zeroed buffer stays terminated even if the name is cut.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(CImpressora::PegaNomeComputador(), std::string(host).substr(0, 127));
}
