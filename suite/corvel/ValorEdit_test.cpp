/*
 * Checks the value edit's logic without a window: formatting and reading through tables of cases,
 * then the option, mode and decimals on objects. Expected values are in units of the scale, so
 * 15000 is 1,5 at scale 4.
 */
#include "suite/corvel/ValorEdit.h"

#include <gtest/gtest.h>

namespace {

struct CasoTexto {
    int escala;
    int casas;
    int64_t valor;
    const char* texto;
};

// The table includes amounts that rounding would change: 9999999999 at scale 4 is 999999,9999 and
// with no decimals must read "999.999", not "1.000.000".
TEST(CZTEditValorLogica, TextoDoValorTruncadoNasCasas) {
    for (const auto& c : {CasoTexto{4, 2, 0, "0,00"}, CasoTexto{4, 3, 10000, "1,000"},
                          CasoTexto{4, 2, 12345678, "1.234,56"}, CasoTexto{4, 2, 19999, "1,99"},
                          CasoTexto{8, 2, 299999999, "2,99"}, CasoTexto{8, 8, 123456789, "1,23456789"},
                          CasoTexto{4, 0, 9999999999, "999.999"}, CasoTexto{4, 2, -15000, "-1,50"},
                          CasoTexto{4, 2, -1, "0,00"}}) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(CZTEditValorLogica::FormataTexto(c.valor, c.escala, c.casas), c.texto);
    }
}

struct CasoLeitura {
    const char* texto;
    int escala;
    int casas;
    bool aceito;
    int64_t valor;
};

// The same text can be accepted or refused by the decimals allowed: "1,999" gives 19990 with 3 and
// is refused with 2. A dot counts only as a thousands separator, so "1.000" is one thousand and
// "2.5" is refused.
TEST(CZTEditValorLogica, LeOQueOOperadorDigita) {
    for (const auto& c : {CasoLeitura{"1.234,56", 4, 2, true, 12345600}, CasoLeitura{"1,999", 4, 3, true, 19990},
                          CasoLeitura{"1.000", 4, 2, true, 10000000}, CasoLeitura{"2.500.000,50", 4, 2, true, 25000005000},
                          CasoLeitura{"2.500.000", 4, 2, true, 25000000000}, CasoLeitura{"1,5", 4, 2, true, 15000},
                          CasoLeitura{"1000", 4, 2, true, 10000000}, CasoLeitura{"1,", 4, 2, true, 10000},
                          CasoLeitura{",5", 4, 2, true, 5000},
                          CasoLeitura{"", 4, 2, true, 0}, CasoLeitura{" 10 %", 8, 2, true, 1000000000},
                          CasoLeitura{"-3,5", 4, 2, true, -35000}, CasoLeitura{"0,12345678", 8, 8, true, 12345678},
                          // Refused: nothing else is taken in their place.
                          CasoLeitura{"1.0.0", 4, 2, false, 0}, CasoLeitura{"abc", 4, 2, false, 0},
                          CasoLeitura{"1,234", 4, 2, false, 0}, CasoLeitura{"1,999", 4, 2, false, 0},
                          CasoLeitura{"2.5", 4, 2, false, 0}, CasoLeitura{"1.00", 4, 2, false, 0},
                          CasoLeitura{"12.34.567", 4, 2, false, 0}, CasoLeitura{".500", 4, 2, false, 0},
                          CasoLeitura{"1.000.", 4, 2, false, 0}, CasoLeitura{",", 4, 2, false, 0},
                          CasoLeitura{"1a", 4, 2, false, 0}, CasoLeitura{"1,2,3", 4, 2, false, 0},
                          CasoLeitura{"99999999999999999999", 4, 2, false, 0},
                          CasoLeitura{"92233720368", 8, 2, false, 0}}) {
        SCOPED_TRACE(c.texto);
        // No case expects -7, so it shows both that a refused text leaves the output alone and
        // that an accepted empty text really writes 0.
        int64_t v = -7;
        EXPECT_EQ(CZTEditValorLogica::LeTexto(c.texto, c.escala, c.casas, v), c.aceito);
        if (c.aceito) {
            EXPECT_EQ(v, c.valor);
        } else {
            EXPECT_EQ(v, -7);
        }
    }
}

TEST(CZTEditValorLogica, OpcaoEModoDoCampoDeDesconto) {
    CZTEditValorLogica desconto(8);
    EXPECT_EQ(desconto.GetEscala(), 8);
    EXPECT_FALSE(desconto.EmModoPercentual());
    // Mode asks for a percentage only where the option allows it.
    desconto.SetModo(1, 1, 0);
    EXPECT_FALSE(desconto.EmModoPercentual());
    desconto.SetOpcao(1, 0, 0);
    EXPECT_TRUE(desconto.EmModoPercentual());
    desconto.SetCasasDecimais(2);
    ASSERT_TRUE(desconto.SetTexto("10,5%"));
    // At scale 8 the typed 10,5 is 10,5 x 100000000 = 1050000000; the "%" does not divide the
    // value by 100.
    EXPECT_EQ(desconto.GetValor(), 1050000000);
    EXPECT_EQ(desconto.GetTexto(), "10,50 %");
    // The sign flag alone shows nothing: outside percentage mode GetTexto leaves out " %", and the
    // value stays as it was.
    desconto.SetModo(0, 1, 0);
    EXPECT_FALSE(desconto.EmModoPercentual());
    EXPECT_EQ(desconto.GetTexto(), "10,50");
    EXPECT_EQ(desconto.GetModo(), (std::array<int, 3>{0, 1, 0}));
    EXPECT_EQ(desconto.GetOpcao(), (std::array<int, 3>{1, 0, 0}));
}

TEST(CZTEditValorLogica, NegativosSoComAOpcaoECasasLimitadas) {
    CZTEditValorLogica v;
    EXPECT_FALSE(v.SetTexto("-1"));
    // SetValor turns a disallowed negative into 0, while SetTexto refuses it and keeps the value.
    v.SetValor(-10000);
    EXPECT_EQ(v.GetValor(), 0);
    v.SetOpcao(0, 1, 0);
    EXPECT_TRUE(v.SetTexto("-1"));
    EXPECT_EQ(v.GetValor(), -10000);
    v.SetOpcao(0, 0, 1);  // negatives off again: the value becomes 0, shown empty
    EXPECT_EQ(v.GetValor(), 0);
    EXPECT_EQ(v.GetTexto(), "");
    // Counts out of range are clamped to between 0 and the scale, which is 4 by default.
    v.SetCasasDecimais(9);
    EXPECT_EQ(v.GetCasasDecimais(), 4);
    v.SetCasasDecimais(-1);
    EXPECT_EQ(v.GetCasasDecimais(), 0);
}

}  // namespace
