/*
 * Checks the day and month counts against worked numbers, an independent formula and the older DMA
 * and MA functions. A date is held as one number, so the tests go from day, month and year to that
 * number and back, then through text, formats and weekday names. In these tests 0 stands for no
 * date. Today's date is tested under a clock override, so the result doesn't depend on the day of
 * the run.
 */
#include "foundation/dates/ZTDia.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/dates/ZTClockOverride.h"

namespace {

// The count as the Gregorian formula gives it, to check the class against.
uint32_t Formula(uint32_t d, uint32_t m, uint32_t a) {
    // Days before each month in a common year, indexed from 1; entry 0 is filler.
    static constexpr uint32_t kAntes[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool bissexto = (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
    uint32_t v = kAntes[m] + 365 * a + a / 4 - a / 100 + a / 400 + d - 674966;
    // The terms in a already count the leap day of year a itself, which January and February have
    // not reached. For 1/1/1848 the sum is 3, and taking one off gives 2, the first valid count.
    if (bissexto && m <= 2) --v;
    return v;
}

}  // namespace

TEST(CZTDia, LimitesEFormula) {
    EXPECT_EQ(CZTDia(1, 1, 1848).GetValor(), 2u);
    EXPECT_EQ(CZTDia(31, 12, 4717).GetValor(), CZTDia::kMaximo);
    // These two counts are neighbours, which proves that 1900 has no 29 February.
    EXPECT_EQ(CZTDia(1, 3, 1900).GetValor(), 19054u);
    EXPECT_EQ(CZTDia(28, 2, 1900).GetValor(), 19053u);
    // Both ends of the range, plus century years without a leap day (1900, 2100) and with one
    // (2000, 2400).
    for (uint32_t a : {1848u, 1899u, 1900u, 1904u, 2000u, 2100u, 2400u, 4717u}) {
        for (uint32_t m = 1; m <= 12; ++m) {
            SCOPED_TRACE(testing::Message() << m << "/" << a);
            EXPECT_EQ(CZTDia(15, static_cast<uint16_t>(m), static_cast<uint16_t>(a)).GetValor(), Formula(15, m, a));
        }
    }
    // A year, day or month outside its range gives 0, not the nearest date.
    EXPECT_EQ(CZTDia(1, 1, 1847).GetValor(), 0u);
    EXPECT_EQ(CZTDia(1, 1, 4718).GetValor(), 0u);
    EXPECT_EQ(CZTDia(0, 1, 2000).GetValor(), 0u);
    EXPECT_EQ(CZTDia(1, 13, 2000).GetValor(), 0u);
    EXPECT_FALSE(CZTDia(1).Valido());
    EXPECT_TRUE(CZTDia(2).Valido());
}

TEST(CZTDia, AcompanhaODMANaJanela) {
    // Walks the window day by day. ASSERT stops at the first day that differs, instead of
    // repeating the failure for those after it.
    for (uint32_t v = kDMAMinimo; v <= kDMAMaximo; ++v) {
        uint16_t d, m, a;
        DesmontaDMA(static_cast<DMA>(v), &d, &m, &a);
        const CZTDia dia(d, m, a);
        // Inside the window a day's count and its DMA are the same number, so either can be
        // compared with v directly.
        ASSERT_EQ(dia.GetValor(), v);
        ASSERT_EQ(dia.ParaDMA(), v);
        ASSERT_EQ(CZTDia::DeDMA(static_cast<DMA>(v)), dia);
        ASSERT_EQ(dia.DiaSemana(), PegaDiaSemana(v));
        uint16_t d2, m2, a2;
        dia.Desmonta(&d2, &m2, &a2);
        ASSERT_EQ(d2, d);
        ASSERT_EQ(m2, m);
        ASSERT_EQ(a2, a);
        ASSERT_EQ(CZTDia::DeDiaAlternativo(dia.ParaDiaAlternativo()), dia);
        ASSERT_EQ(dia.ParaDiaAlternativo(), DMAParaDiaAlternativo(static_cast<DMA>(v)));
    }
}

TEST(CZTDia, DiaAlemDoMesEAnosDeDoisDigitos) {
    EXPECT_EQ(CZTDia(29, 2, 1900), CZTDia(28, 2, 1900));   // 1900 is no leap year here
    EXPECT_EQ(CZTDia(29, 2, 2000).GetValor(), MontaDMA(29, 2, 2000));
    // Two rules at once: day 31 falls back to April's last day, and year 14 is read as 2014. Year
    // 27, on the next line, is read as 1927.
    EXPECT_EQ(CZTDia(31, 4, 14), CZTDia(30, 4, 2014));
    EXPECT_EQ(CZTDia(1, 1, 27), CZTDia(1, 1, 1927));
    EXPECT_EQ(CZTDia(5, 3, 2014).PrimeiroDiaDoMes(), CZTDia(1, 3, 2014));
    EXPECT_EQ(CZTDia(5, 2, 2016).UltimoDiaDoMes(), CZTDia(29, 2, 2016));
    EXPECT_EQ(CZTDia(1, 1, 1848).DiaSemana(), 7);   // a Saturday
    EXPECT_EQ(CZTDia().DiaSemana(), 0);
}

TEST(CZTDia, NomeDoDiaNoBuffer) {
    char buffer[20];
    CZTDia(1, 1, 2014).NomeDiaSemana(buffer, sizeof buffer, false);
    EXPECT_STREQ(buffer, "Quarta-feira");
    CZTDia(4, 1, 2014).NomeDiaSemana(buffer, sizeof buffer, true);
    EXPECT_STREQ(buffer, "Sáb");
    // Size 5 leaves room for four characters and the terminator, so the name is cut to fit.
    CZTDia(1, 1, 2014).NomeDiaSemana(buffer, 5, false);
    EXPECT_STREQ(buffer, "Quar");
}

TEST(CZTDia, Formatos) {
    const CZTDia dia(7, 3, 2014);
    EXPECT_EQ(dia.Formata(CZTDia::DiaMesAno, '/', false), "07/03/2014");
    EXPECT_EQ(dia.Formata(CZTDia::DiaMesAno, '/', true), "07/03/14");
    EXPECT_EQ(dia.Formata(CZTDia::MesDiaAno, '-', true), "03-07-14");
    // The short year is asked for here too, but the year-first order keeps four digits, as does
    // the year 2100 below.
    EXPECT_EQ(dia.Formata(CZTDia::AnoMesDia, '.', true), "2014.03.07");
    EXPECT_EQ(CZTDia(7, 3, 2100).Formata(CZTDia::DiaMesAno, '/', true), "07/03/2100");
    // The text needs 10 characters and a terminator. With 10 bytes the result is empty, not cut as
    // a weekday name is; 11 bytes are just enough.
    char curto[10];
    dia.Formata(curto, sizeof curto, CZTDia::DiaMesAno, '/', false);
    EXPECT_STREQ(curto, "");
    char justo[11];
    dia.Formata(justo, sizeof justo, CZTDia::DiaMesAno, '/', false);
    EXPECT_STREQ(justo, "07/03/2014");
}

TEST(CZTDia, LeituraDeTextos) {
    CZTDia dia;
    EXPECT_TRUE(dia.LeTexto("07/03/2014", CZTDia::DiaMesAno));
    EXPECT_EQ(dia, CZTDia(7, 3, 2014));
    EXPECT_TRUE(dia.LeTexto(" 3 7\t14 ", CZTDia::MesDiaAno));
    EXPECT_EQ(dia, CZTDia(7, 3, 2014));
    EXPECT_TRUE(dia.LeTexto("4717/12/31", CZTDia::AnoMesDia));
    EXPECT_EQ(dia.GetValor(), CZTDia::kMaximo);
    EXPECT_TRUE(dia.LeTexto("07 - 03 - 2014", '-', CZTDia::DiaMesAno));
    EXPECT_EQ(dia, CZTDia(7, 3, 2014));
    // With the last argument true, month 13 of 2013 carries over to January 2014; without it the
    // same text is refused below.
    EXPECT_TRUE(dia.LeTexto("01/13/2013", CZTDia::DiaMesAno, true));
    EXPECT_EQ(dia, CZTDia(1, 1, 2014));
    // Reading is stricter than the constructor: 31/04 is refused here, not moved back to 30/04.
    const char* invalidos[] = {"31/04/2014", "29/02/2015", "01/13/2013", "00/01/2014", "01/01/1847",
                               "01/01/4718", "07-03-2014", "07/03",      "1/2/3/4",    ""};
    for (const char* texto : invalidos) {
        SCOPED_TRACE(texto);
        EXPECT_FALSE(dia.LeTexto(texto, CZTDia::DiaMesAno));
    }
    EXPECT_FALSE(dia.LeTexto("07-03", '-', CZTDia::DiaMesAno));
    EXPECT_FALSE(dia.LeTexto("07-x-2014", '-', CZTDia::DiaMesAno));
}

TEST(CZTDia, HojeVemDoRelogio) {
    // One second before midnight, so the advance below carries today into 14/12.
    ZTClockOverride relogio(13, 12, 2026, 23, 59, 59);
    EXPECT_EQ(CZTDia::Hoje(), CZTDia(13, 12, 2026));
    EXPECT_EQ(CZTMes::Atual(), CZTMes(12, 2026));
    relogio.Avanca(1000);
    EXPECT_EQ(CZTDia::Hoje(), CZTDia(14, 12, 2026));
}

TEST(CZTMes, ValoresEFormatos) {
    EXPECT_EQ(CZTMes(1, 1848).GetValor(), 1);
    EXPECT_EQ(CZTMes(12, 4717).GetValor(), CZTMes::kMaximo);
    EXPECT_EQ(CZTMes(13, 2014).GetValor(), 0);
    EXPECT_EQ(CZTMes(3, 14), CZTMes(3, 2014));
    EXPECT_EQ(CZTMes(CZTDia(7, 3, 2014)), CZTMes(3, 2014));
    EXPECT_EQ(CZTMes(3, 2014).ParaMA(), MontaMA(3, 2014));
    // Months count from 1 at 1/1848: (2014 - 1848) * 12 + 3 = 1995.
    EXPECT_EQ(CZTMes::DeMA(1995), CZTMes(3, 2014));
    EXPECT_EQ(CZTMes(3, 2100).ParaMA(), 0);
    EXPECT_EQ(CZTMes::DeMesAlternativo(1), CZTMes(1, 1850));
    EXPECT_EQ(CZTMes(2, 2016).UltimoDia(), CZTDia(29, 2, 2016));
    EXPECT_EQ(CZTMes(3, 2014).Formata(CZTMes::MesAno, '/', true), "03/14");
    EXPECT_EQ(CZTMes(3, 2014).Formata(CZTMes::MesAno, '/', false), "03/2014");
    EXPECT_EQ(CZTMes(3, 2014).Formata(CZTMes::AnoMes, '-', true), "2014-03");
    EXPECT_EQ(CZTMes(3, 1900).Formata(CZTMes::MesAno, '/', true), "03/1900");
}

TEST(CZTDMAeCZTMA, SoGuardamValoresValidos) {
    // 28855 is 31/12/1926 and 28856 is 01/01/1927, the first day kept; 65381 would be 01/01/2027.
    EXPECT_EQ(CZTDMA(28855).GetValor(), 0);
    EXPECT_EQ(CZTDMA(28856).GetValor(), 28856);
    EXPECT_EQ(CZTDMA(65381).GetValor(), 0);
    EXPECT_EQ(CZTDMA(1, 1, 2014).GetValor(), 60633);
    EXPECT_EQ(CZTDMA(1, 1, 14).GetValor(), 60633);
    // Past the window's last day there is no date, not 01/01/1927.
    EXPECT_EQ(CZTDMA(31, 12, 2026).GetValor(), 65380);
    EXPECT_FALSE(CZTDMA(1, 1, 2027).Valido());
    EXPECT_FALSE(CZTDMA(31, 12, 1926).Valido());
    EXPECT_EQ(CZTDMA(60633).ParaDia(), CZTDia(1, 1, 2014));
    EXPECT_FALSE(CZTDMA(1).Valido());
    // 948 is 12/1926, one month too early; 2148 is 12/2026, the last month of the same window.
    EXPECT_EQ(CZTMA(948).GetValor(), 0);
    EXPECT_EQ(CZTMA(2148).GetValor(), 2148);
    EXPECT_EQ(CZTMA(3, 2014).GetValor(), 1995);
    EXPECT_EQ(CZTMA(13, 2014).GetValor(), 0);
}
