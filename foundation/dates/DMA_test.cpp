/*
 * GoogleTest cases that pin the day, month and key encodings to worked numbers, and walk the whole
 * valid window against a second calendar taken from Calendario.h. That full walk is the backbone:
 * building, splitting, text, weekday and alternate count are all checked on the same day. The
 * remaining cases cover what the walk can't reach: clamped days, month 13, zero, null pointers,
 * rejected text and bit limits. The tests share no state and can run in any order; two small
 * helpers turn the caller-owned text buffers into strings.
 */
#include "foundation/dates/DMA.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/dates/Calendario.h"

namespace {

// The buffer is exactly the 11 bytes DD/MM/YYYY needs. Filling it with 'x' first means that the
// string ends correctly after DD/MM/YY only if DMAParaTexto writes its own terminator; a zero byte
// left on the stack can't hide a missing one.
std::string Texto(DMA dma, bool quatro) {
    char buffer[11];
    std::memset(buffer, 'x', sizeof buffer);
    DMAParaTexto(dma, buffer, quatro);
    return buffer;
}

// Eight bytes hold MM/YYYY and its terminator with nothing to spare, so a longer month text would
// overrun this buffer.
std::string TextoMA(MA ma, bool quatro) {
    char buffer[8];
    MAParaTexto(ma, buffer, quatro);
    return buffer;
}

}  // namespace

// Walks the window day by day with the day number simply counted upwards, so a skipped or doubled
// day shifts all later comparisons and fails at once. ASSERT rather than EXPECT stops at the first
// bad day instead of reporting thousands.
TEST(DMA, CadaDiaDe1927a2026IdaEVolta) {
    using namespace zt_interno;
    DMA esperado = kDMAMinimo;
    int dias = 0;
    // Three counters advance together: the reference calendar's day, the expected DMA and the
    // number of days seen. After the last day `esperado` stands at 65381, which still fits in 16
    // bits, so it doesn't wrap.
    for (int64_t d = DiasDesde1970(1927, 1, 1); d <= DiasDesde1970(2026, 12, 31); ++d, ++esperado, ++dias) {
        const DataCivil c = DataDeDias1970(d);
        const auto dia = static_cast<uint16_t>(c.dia), mes = static_cast<uint16_t>(c.mes);
        const auto ano = static_cast<uint16_t>(c.ano);
        ASSERT_EQ(MontaDMA(dia, mes, ano), esperado) << c.dia << "/" << c.mes << "/" << c.ano;
        // The same day must come out of the two-digit year, which shows that the window puts back
        // the right century: 27 to 1927, 26 to 2026.
        ASSERT_EQ(MontaDMA(dia, mes, static_cast<uint16_t>(ano % 100)), esperado);
        uint16_t dd = 0, mm = 0, aa = 0;
        DesmontaDMA(esperado, &dd, &mm, &aa);
        ASSERT_EQ(dd, dia);
        ASSERT_EQ(mm, mes);
        ASSERT_EQ(aa, ano);
        ASSERT_TRUE(DMAValido(esperado));
        ASSERT_EQ(TextoParaDMA(Texto(esperado, true)), esperado);
        ASSERT_EQ(TextoParaDMA(Texto(esperado, false)), esperado);
        // The reference weekday starts at 0 for Sunday while PegaDiaSemana starts at 1, because it
        // keeps 0 for "no date"; hence the + 1.
        ASSERT_EQ(PegaDiaSemana(esperado), DiaDaSemana1970(d) + 1);
        ASSERT_EQ(DMAParaMA(esperado), MontaMA(mes, ano));
        // The alternate count starts two years later, after the 366 days of 1848 and the 365 of
        // 1849, so it runs 731 behind: 01/01/1927 is 28856 as a DMA and 28125 there.
        ASSERT_EQ(DiaAlternativoParaDMA(DMAParaDiaAlternativo(esperado)), esperado);
        ASSERT_EQ(DMAParaDiaAlternativo(esperado), MontaDiaAlternativo(dia, mes, ano));
        char alt[11];
        DiaAlternativoParaTexto(DMAParaDiaAlternativo(esperado), alt);
        ASSERT_STREQ(alt, Texto(esperado, true).c_str());
    }
    // 100 years of 365 days plus the 25 leap days of 1928 to 2024 make 36525, and 28856 + 36525 -
    // 1 = 65380, the last valid day.
    EXPECT_EQ(dias, 36525);
    EXPECT_EQ(static_cast<DMA>(esperado - 1), kDMAMaximo);
    EXPECT_FALSE(DMAValido(kDMAMinimo - 1));
    EXPECT_FALSE(DMAValido(kDMAMaximo + 1));
}

TEST(DMA, MontaExemplos) {
    struct Caso { uint16_t d, m, a; DMA esperado; };
    const Caso casos[] = {
        {0, 0, 0, 0},          {1, 1, 1927, 28856},   {1, 1, 27, 28856},     {31, 12, 2026, 65380},
        {1, 1, 2014, 60633},   {31, 12, 1999, 55518}, {1, 1, 2000, 55519},   {29, 2, 2000, 55578},
    };
    // The table holds both ends of the window and the turn of the century, where 31/12/1999 and
    // 01/01/2000 must be neighbours (55518, 55519) although the two-digit year falls from 99 to
    // 00. 29/02/2000 is 31 + 28 days after the latter: 55578.
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.d << "/" << c.m << "/" << c.a);
        EXPECT_EQ(MontaDMA(c.d, c.m, c.a), c.esperado);
    }
}

// Clamping belongs to the functions that take numbers. It lets a fixed day such as 31 be combined
// with any month code without the caller knowing the month's length; the text parsers refuse such
// days instead.
TEST(DMA, DiaAlemDoFimDoMesViraUltimoDia) {
    EXPECT_EQ(MontaDMA(29, 2, 2015), MontaDMA(28, 2, 2015));
    EXPECT_EQ(MontaDMA(31, 4, 2014), MontaDMA(30, 4, 2014));
    EXPECT_EQ(MontaDMA(99, 1, 2014), MontaDMA(31, 1, 2014));
    EXPECT_EQ(DiaMAParaDMA(31, MontaMA(2, 2015)), MontaDMA(28, 2, 2015));
    EXPECT_EQ(DiaMAParaDMA(29, MontaMA(2, 2016)), MontaDMA(29, 2, 2016));
    const MA ma = MontaMA(4, 2014);
    EXPECT_EQ(DiaPtrMAParaDMA(31, &ma), MontaDMA(30, 4, 2014));
}

TEST(DMA, Mes13EhJaneiroDoAnoSeguinte) {
    EXPECT_EQ(MontaDMA(1, 13, 2013), MontaDMA(1, 1, 2014));
    EXPECT_EQ(MontaDMA(31, 13, 2012), MontaDMA(31, 1, 2013));
    // The carry into the next year has to cross the century too: year 99 plus one must be 2000
    // (55519).
    EXPECT_EQ(MontaDMA(1, 13, 1999), MontaDMA(1, 1, 2000));
}

TEST(DMA, MesForaDaTabelaNaoTemData) {
    // 13 is left out because it has a meaning of its own. 255 and 65535 are the largest byte and
    // 16-bit values, which must not index past a month table or wrap back to a real month.
    for (uint16_t mes : {14, 15, 99, 255, 65535}) {
        SCOPED_TRACE(mes);
        EXPECT_EQ(MontaDMA(1, mes, 2014), 0);
    }
    EXPECT_EQ(DiaMAParaDMA(5, 0), 0);
}

TEST(DMA, DesmontaZeroEValoresForaDaJanela) {
    // The outputs start at 9 so that the zeros below prove they were written, not just left alone.
    uint16_t d = 9, m = 9, a = 9;
    DesmontaDMA(0, &d, &m, &a);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(a, 0);
    // Splitting doesn't apply the window: day 1 lies far below 28856, so DMAValido refuses it, yet
    // it still comes apart as 01/01/1848.
    DesmontaDMA(1, d, m, a);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(a, 1848);
    DesmontaDMA(366, d, m, a);   // 1848 counted 366 days
    EXPECT_EQ(d, 31);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(a, 1848);
    DesmontaDMA(MontaDMA(1, 3, 2014), nullptr, &m, nullptr);   // optional outputs
    EXPECT_EQ(m, 3);
}

TEST(MA, MontaEDesmonta) {
    EXPECT_EQ(MontaMA(3, 2014), 1995);
    EXPECT_EQ(MontaMA(1, 1927), 949);
    EXPECT_EQ(MontaMA(12, 2026), 2148);
    EXPECT_EQ(MontaMA(0, 0), 0);
    uint16_t m = 0, a = 0;
    EXPECT_EQ(DesmontaMA(1995, &m, &a), 2014);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(a, 2014);
    // December is the edge of the month split: 1992 is exactly 166 * 12, so plain division would
    // give month 0 of 2014, where the right answer is month 12 of 2013.
    EXPECT_EQ(DesmontaMA(1992, &m, nullptr), 2013);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(DesmontaMA(0, &m, &a), 0);
    EXPECT_EQ(m, 0);
    // Runs through all 1200 month codes of the window. The text trip uses MM/YY, so it also checks
    // that the two-digit year gets its century back.
    for (MA ma = kMAMinimo; ma <= kMAMaximo; ++ma) {
        DesmontaMA(ma, &m, &a);
        ASSERT_EQ(MontaMA(m, a), ma);
        ASSERT_TRUE(MAValido(ma));
        ASSERT_EQ(TextoParaMA(TextoMA(ma, false)), ma);
    }
    EXPECT_FALSE(MAValido(948));
    EXPECT_FALSE(MAValido(2149));
    EXPECT_EQ(MAMinimo(), 949);
    EXPECT_EQ(MAMaximo(), 2148);
    EXPECT_EQ(DMAMinimo(), 28856);
    EXPECT_EQ(DMAMaximo(), 65380);
}

TEST(DMA, Textos) {
    EXPECT_EQ(Texto(0, false), "00/00/00");
    EXPECT_EQ(Texto(0, true), "00/00/0000");
    EXPECT_EQ(Texto(28856, true), "01/01/1927");
    EXPECT_EQ(Texto(65380, true), "31/12/2026");
    EXPECT_EQ(Texto(60633, false), "01/01/14");
    char buffer[11];
    FormataDMAAno2(60633, buffer);
    EXPECT_STREQ(buffer, "01/01/14");
    const DMA dma = 55578;
    FormataPtrDMAAno2(&dma, buffer);
    EXPECT_STREQ(buffer, "29/02/00");
    FormataPtrDMA(&dma, buffer, true);
    EXPECT_STREQ(buffer, "29/02/2000");
    EXPECT_EQ(TextoMA(1995, false), "03/14");
    EXPECT_EQ(TextoMA(1995, true), "03/2014");
    EXPECT_EQ(TextoMA(949, true), "01/1927");
    EXPECT_EQ(TextoMA(0, true), "00/0000");
}

TEST(DMA, TextoParaDMAExemplos) {
    struct Caso { const char* texto; DMA esperado; };
    const Caso casos[] = {
        {"01/01/1920", MontaDMA(1, 1, 2020)},   // only the window decides the century
        {"01/01/1820", 0},                      // a century other than 19 or 20
        {"010114", 60633},
        {"01012014", 60633},
        {"01/01/14", 60633},
        {"1.1.14 ", 0},                         // "1114": month 14
        {" 31-12-2026", 65380},
        {"29/02/2016", MontaDMA(29, 2, 2016)},
        {"00/00/00", 0},
        {"", 0},
        {"abc", 0},
    };
    // Separators don't pad a short field: "1.1.14 " shrinks to the digits 1114 and gives 0, while
    // " 31-12-2026" keeps eight digits and gives 65380.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TextoParaDMA(c.texto), c.esperado);
    }
    EXPECT_EQ(TextoParaDMA(nullptr), 0);
    EXPECT_EQ(TextoParaDMA(std::string("01/01/14")), 60633);
}

TEST(DMA, TextoDeDataImpossivelNaoViraOutroDia) {
    // Each of these would be some other real day, or a silent 0, if the parts went straight to
    // MontaDMA: 31/04/14 would become 30/04/2014 and 01/13/14 would become 01/01/2015. The parser
    // therefore has to check day and month before building.
    for (const char* texto : {"31/04/14", "29/02/15", "30/02/16", "00/01/14", "01/00/14", "01/13/14", "01/14/14",
                              "15/99/14", "32/01/14"}) {
        SCOPED_TRACE(texto);
        EXPECT_EQ(TextoParaDMA(texto), 0);
    }
}

TEST(DMA, TextoDataValido) {
    struct Caso { const char* texto; bool exigeDia; bool esperado; };
    const Caso casos[] = {
        {"29/02/2015", false, false}, {"31/04/14", false, false}, {"13/14", false, false},
        {"29/02/2016", false, true},  {"12/14", false, true},     {"12/14", true, false},
        {"01/01/1820", false, false}, {"00/14", false, false},    {"", false, false},
        {"31/12/26", true, true},     {"01/13/14", true, false},
    };
    // "12/14" appears twice because the flag changes its meaning: without a required day its four
    // digits are a month and valid, with one they are an incomplete date and invalid.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TextoDataValido(c.texto, c.exigeDia), c.esperado);
    }
    EXPECT_TRUE(ValidaTextoData("13/14", false, true));
    EXPECT_FALSE(ValidaTextoData("14/14", false, true));
    EXPECT_FALSE(ValidaTextoData("01/13/14", true, true));   // month 13 is only a month text
}

TEST(MA, TextoParaMA) {
    // The first three cases include both sides of the window's pivot: 27 is read as 1927 and gives
    // the lowest code, 26 as 2026 and gives the highest.
    EXPECT_EQ(TextoParaMA("03/14"), 1995);
    EXPECT_EQ(TextoParaMA("01/27"), 949);
    EXPECT_EQ(TextoParaMA("12/26"), 2148);
    EXPECT_EQ(TextoParaMA("00/00"), 0);
    EXPECT_EQ(TextoParaMA("13/14"), 0);
    EXPECT_EQ(TextoParaMA("00/14"), 0);
    EXPECT_EQ(TextoParaMA(""), 0);
    EXPECT_EQ(TextoParaMA(nullptr), 0);
}

TEST(DiaSemana, ExemplosENomes) {
    EXPECT_EQ(PegaDiaSemana(60633), 4);   // 01/01/2014, a Wednesday
    EXPECT_EQ(NomeDiaSemana(60633), "Quarta-feira");
    EXPECT_EQ(NomeDiaSemana(60633, true), "Qua");
    // The comparison is by bytes, so this literal and the name table must be in the same encoding.
    // In UTF-8 "á" takes two bytes, so cutting the full name to three bytes would give "Sá", not
    // "Sáb".
    EXPECT_EQ(NomeDiaSemana(MontaDMA(4, 1, 2014)), "Sábado");
    EXPECT_EQ(NomeDiaSemana(MontaDMA(4, 1, 2014), true), "Sáb");
    EXPECT_EQ(NomeDiaSemana(MontaDMA(5, 1, 2014)), "Domingo");
    EXPECT_EQ(PegaDiaSemana(0), 0);
    EXPECT_EQ(NomeDiaSemana(0), "");
    // The flag matters here: the alternate day is 60633 - 731 = 59902, which read as a plain DMA
    // is 01/01/2012, a Sunday, and would answer 1.
    EXPECT_EQ(PegaDiaSemana(DMAParaDiaAlternativo(60633), true), 4);
}

TEST(ChaveMA, MontaFormataELe) {
    const ChaveMA chave = MontaChaveMA(1995, 25);
    // 25 << 12 is 102400, and adding the month code 1995 gives 104395.
    EXPECT_EQ(chave, 104395u);
    EXPECT_EQ(FormataChaveMA(chave), "0314-000025");
    EXPECT_EQ(FormataChaveMA(0), "0000-000000");
    EXPECT_EQ(FormataChaveMA(MontaChaveMA(MontaMA(7, 2014), 12)), "0714-000012");
    EXPECT_EQ(TextoParaChaveMA("0314-25"), 104395u);
    EXPECT_EQ(TextoParaChaveMA("0314-000025"), 104395u);
    // The highest month with the highest 20-bit number sets the key's top bit (0xFFFFF864), so
    // this trip fails if any step treats the key as signed.
    EXPECT_EQ(TextoParaChaveMA(FormataChaveMA(MontaChaveMA(2148, 1048575))), MontaChaveMA(2148, 1048575));
    EXPECT_EQ(PegaMADaChave(chave), 1995);
    EXPECT_EQ(NumeroDaChaveMA(chave), 25u);
    MA ma = 0;
    uint32_t numero = 0;
    EXPECT_EQ(DesmontaChaveMA(chave, &ma, &numero), 1995);
    EXPECT_EQ(ma, 1995);
    EXPECT_EQ(numero, 25u);
    char buffer[8];
    numero = 0;
    ChaveMAParaTexto(chave, buffer, &numero);
    EXPECT_STREQ(buffer, "03/14");
    EXPECT_EQ(numero, 25u);
    MADaChaveParaTexto(chave, buffer);
    EXPECT_STREQ(buffer, "03/14");
    EXPECT_EQ(MontaChaveMATexto("03/14", 25), 104395u);
    EXPECT_EQ(MontaChaveMA(1995, 0x100001), MontaChaveMA(1995, 1));   // the top bits of the number are lost
}

TEST(ChaveMA, TextosRejeitados) {
    // The last two texts guard the number's range: 1048576 is 2^20, whose only bit would be
    // shifted out and leave number 0, and 99999999999 doesn't even fit in 32 bits.
    for (const char* texto : {"1314-25", "0314-0", "0014-5", "0314", "0314-", "0314-x", "0314--5", "",
                              "0314-1048576", "0314-99999999999"}) {
        SCOPED_TRACE(texto);
        EXPECT_EQ(TextoParaChaveMA(texto), 0u);
    }
    EXPECT_EQ(TextoParaChaveMA(nullptr), 0u);
}

TEST(ChaveMA, Compara) {
    const ChaveMA marco1 = MontaChaveMA(1995, 1), marco9 = MontaChaveMA(1995, 9), abril1 = MontaChaveMA(1996, 1);
    const ChaveMA fevereiro9 = MontaChaveMA(1994, 9);
    EXPECT_EQ(ComparaChaveMA(marco1, marco1), 0);
    EXPECT_EQ(ComparaChaveMA(marco1, marco9), -1);
    EXPECT_EQ(ComparaChaveMA(marco9, marco1), 1);
    // The record number sits in the high bits, so comparing raw keys would give the opposite
    // order: March number 9 is 38859 and April number 1 is 6092.
    EXPECT_EQ(ComparaChaveMA(marco9, abril1), -1);    // the month counts before the number
    EXPECT_EQ(ComparaChaveMA(marco1, fevereiro9), 1);
}

TEST(ChaveIntegracao, MontaEDesmonta) {
    ChaveIntegracao chave{};
    EXPECT_EQ(MontaChaveIntegracao(&chave, 1234, 12, 60633), &chave);
    EXPECT_EQ(chave.lChave, (1234 << 8) | 12);
    EXPECT_EQ(chave.iDMA, 60633);
    ChaveIntegracao outra{};
    // This overload takes the key last and by reference; it must fill the same word, 1234 * 256 +
    // 12 = 315916.
    MontaChaveIntegracao(1234, 12, 60633, outra);
    EXPECT_EQ(outra.lChave, chave.lChave);
    EXPECT_EQ(outra.iDMA, chave.iDMA);
    int32_t numero = 0;
    BYTE modulo = 0;
    DMA dma = 0;
    DesmontaChaveIntegracao(chave, &numero, &modulo, &dma);
    EXPECT_EQ(numero, 1234);
    EXPECT_EQ(modulo, 12);
    EXPECT_EQ(dma, 60633);
    EXPECT_EQ(NumeroDaChaveIntegracao(chave), 1234);
    EXPECT_EQ(ModuloDaChaveIntegracao(chave), 12);
    EXPECT_EQ(DataDaChaveIntegracao(chave), 60633);
}

TEST(ChaveIntegracao, FormaCompactaRelativaAUmaData) {
    const DMA base = 60633;
    // Six bits hold the distance, so 63 either way is the furthest day that survives the trip. For
    // -1 the packed word is 777 << 12 | 12 << 7 | 1 << 6 | 1 = 3184193.
    for (int diferenca : {0, 1, 63, -1, -63}) {
        SCOPED_TRACE(diferenca);
        ChaveIntegracao chave{};
        MontaChaveIntegracao(&chave, 777, 12, static_cast<DMA>(base + diferenca));
        const uint32_t compacta = CompactaChaveIntegracao(chave, base);
        EXPECT_EQ(compacta >> 12, 777u);
        EXPECT_EQ((compacta >> 7) & 0x1Fu, 12u);
        EXPECT_EQ((compacta >> 6) & 1u, diferenca < 0 ? 1u : 0u);
        const ChaveIntegracao volta = ExpandeChaveIntegracao(compacta, base);
        EXPECT_EQ(volta.lChave, chave.lChave);
        EXPECT_EQ(volta.iDMA, chave.iDMA);
    }
    ChaveMAValor registro{};
    MontaChaveMAValor(&registro, 104395u, 7);
    ChaveMA chave = 0;
    uint16_t valor = 0;
    DesmontaChaveMAValor(registro, &chave, &valor);
    EXPECT_EQ(chave, 104395u);
    EXPECT_EQ(valor, 7);
}

TEST(ContagemAlternativa, DiasEMeses) {
    EXPECT_EQ(MontaDiaAlternativo(1, 1, 1850), 1u);
    EXPECT_EQ(DMAParaDiaAlternativo(MontaDMA(1, 1, 1927)), MontaDiaAlternativo(1, 1, 1927));
    EXPECT_EQ(TextoParaDiaAlternativo("01/01/2014"), MontaDiaAlternativo(1, 1, 2014));
    char texto[11];
    DiaAlternativoParaTexto(MontaDiaAlternativo(29, 2, 2016), texto);
    EXPECT_STREQ(texto, "29/02/2016");
    DiaAlternativoParaTexto(MontaDiaAlternativo(31, 12, 1852), texto);
    EXPECT_STREQ(texto, "31/12/1852");
    EXPECT_EQ(TextoParaMesAlternativo("01/1850"), 1u);
    // The month count works out at 24168 + 3 - 22200 = 1971.
    EXPECT_EQ(TextoParaMesAlternativo("03/2014"), 2014u * 12 + 3 - 22200);
    char mes[8];
    MesAlternativoParaTexto(2014u * 12 + 3 - 22200, mes);
    EXPECT_STREQ(mes, "03/2014");
}

TEST(ContagemAlternativa, TimestampParaDMA) {
    uint32_t hora = 0;
    EXPECT_EQ(TimestampParaDMA("2014-03-01 08:30:15", &hora), MontaDMA(1, 3, 2014));
    // The time is a plain decimal number, so the leading zero of 08:30:15 disappears: 83015.
    EXPECT_EQ(hora, 83015u);
    // Month 13 is refused here, although MontaDMA would carry it into January 2015.
    EXPECT_EQ(TimestampParaDMA("2014-13-01"), 0);
}

TEST(DMA, MesesEDiasDaContagemAlternativa) {
    char b[16];
    FormataMAAno2(static_cast<uint16_t>((2014 - 1848) * 12 + 7), b);
    EXPECT_STREQ(b, "07/14");
    const uint16_t ma = static_cast<uint16_t>((1999 - 1848) * 12 + 12);
    FormataPtrMAAno2(&ma, b);
    EXPECT_STREQ(b, "12/99");
    const uint32_t primeiro = 1;
    FormataPtrDia1850(&primeiro, b);
    EXPECT_STREQ(b, "01/01/1850");
}

TEST(DMA, DataDaImpressoraNuncaViraOutroSeculo) {
    struct Caso {
        const char* texto;
        DMA esperado;
        bool aposJanela;
    };
    // A 0 has two meanings, and the second column separates them: "15/06/99" is read as 2099 and
    // lies past the window, while "31/02/26" is an impossible day in a year that fits.
    // TextoParaDMA would read the former as 1999.
    const Caso casos[] = {
        {"31/12/26", MontaDMA(31, 12, 2026), false}, {"311226", MontaDMA(31, 12, 2026), false},
        {"31122026", MontaDMA(31, 12, 2026), false}, {"15/06/2026", MontaDMA(15, 6, 2026), false},
        {"01/01/00", MontaDMA(1, 1, 2000), false},   {"01/01/27", 0, true},
        {"010127", 0, true},                         {"01012027", 0, true},
        {"01/01/2027", 0, true},                     {"15/06/99", 0, true},
        {"00/00/00", 0, false},                      {"31/02/26", 0, false},
        {"", 0, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(DataImpressoraParaDMA(c.texto), c.esperado);
        EXPECT_EQ(DataImpressoraAposJanela(c.texto), c.aposJanela);
    }
}

// The packings of a four-digit year keep the day of the window's last day and
// give no date past it: 01/01/2027 would otherwise be 01/01/1927 (28856).
TEST(DMA, AnoCompletoForaDaJanelaNaoViraOutroSeculo) {
    struct Caso {
        const char* nome;
        DMA ultimo;     // the packing of 31/12/2026
        DMA seguinte;   // the packing of 01/01/2027
    };
    // Both packings run while the table is built, before SCOPED_TRACE names a case; the loop only
    // compares stored results.
    const Caso casos[] = {
        {"MontaDMAAnoCompleto", MontaDMAAnoCompleto(31, 12, 2026), MontaDMAAnoCompleto(1, 1, 2027)},
        {"TimestampParaDMA", TimestampParaDMA("2026-12-31 23:59:59"), TimestampParaDMA("2027-01-01 00:00:00")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.ultimo, 65380);
        EXPECT_EQ(c.seguinte, 0);
    }
    EXPECT_EQ(MontaDMAAnoCompleto(1, 1, 1927), 28856);
    // The lower edge needs the same check: by its last two digits alone 1926 would become 2026,
    // and this day would come out as 65380.
    EXPECT_EQ(MontaDMAAnoCompleto(31, 12, 1926), 0);
    EXPECT_EQ(TimestampParaDMA("1999-12-31"), MontaDMA(31, 12, 1999));
}
