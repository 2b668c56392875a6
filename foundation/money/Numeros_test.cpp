/*
 * Checks rounding through decimal text, the percentage and interest formulas, the 8-decimal text
 * and the half-to-even quotient against fixed expected results. ConfereExemplos holds the examples
 * that must not depend on the locale; two tests run it, one under the C locale and one under a
 * locale with a decimal comma, each keeping a LocaleC object alive around the call. The other
 * tests cover what has its own rule: values given back unrounded, bases and rates that are not
 * positive, and the grouping and cutting of digits. Money goes in and comes out as raw counts of
 * 1/10000.
 */
#include "foundation/money/Numeros.h"
#include "foundation/money/Arredondamento.h"

#include <clocale>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace {

CURRENCY Cy(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return c;
}

// Sets a C locale for the life of the object and puts the old one back.
class LocaleC {
public:
    explicit LocaleC(const char* nome) {
        // A null name only asks for the current locale. The answer must be copied before the next
        // setlocale call, which may overwrite the string it points to.
        const char* atual = std::setlocale(LC_ALL, nullptr);
        m_anterior = atual ? atual : "C";
        m_ok = std::setlocale(LC_ALL, nome) != nullptr;
    }
    ~LocaleC() { std::setlocale(LC_ALL, m_anterior.c_str()); }
    bool Ok() const { return m_ok; }

private:
    std::string m_anterior;
    bool m_ok = false;
};

// Every example of the rounding and interest functions, checked the same way
// whatever the C locale says about decimal points.
void ConfereExemplos() {
    struct Arredonda { double x; int32_t n; double esperado; };
    // The ties here are decided by the binary value, not by the literal: 2.675 is stored as
    // 2.67499999999999982..., so it gives 2.67, while 0.125 is exact and goes away from zero to
    // 0.13. In this function -1 and -5 both mean 6 decimals; "no rounding" for -1 belongs to the
    // money functions below.
    const Arredonda arredonda[] = {
        {0.125, 2, 0.13},    {2.5, 0, 3.0},        {2.675, 2, 2.67},     {-0.125, 2, -0.13},
        {-2.5, 0, -3.0},     {3.5, 0, 4.0},        {1.005, 2, 1.0},      {0.006, 2, 0.01},
        {0.004, 2, 0.0},     {0.0996, 2, 0.1},     {999.995, 2, 1000.0}, {0.5, 0, 1.0},
        {0.49999999999999994, 0, 0.0},             {123.456789, -1, 123.456789},
        {123.4567894, -5, 123.456789},             {4503599627370494.5, 0, 4503599627370495.0},
        {0.1, 17, 0.1},      {0.0, 2, 0.0},        {1e-300, 2, 0.0},
    };
    for (const auto& c : arredonda) {
        SCOPED_TRACE(std::to_string(c.x) + " n=" + std::to_string(c.n));
        // Exact equality is right here, because the rounded text is read back to the nearest
        // double, just as the literal is.
        EXPECT_EQ(ArredondaDouble(c.x, c.n), c.esperado);
    }

    // capital 1000.00, 2 % a month, 60 days, 2 decimals
    const CURRENCY capital = Cy(10000000), taxa = Cy(20000);
    // 1000 x (1.02^2 - 1) = 40.40, which is 404000 raw units.
    EXPECT_EQ(CalculaJuros(capital, 'C', taxa, 60, 'M', 2).int64, 404000);
    EXPECT_EQ(CalculaJuros(capital, 'S', taxa, 60, 'M', 2).int64, 400000);
    EXPECT_EQ(CalculaJuros(capital, 'P', taxa, 60, 'M', 2).int64, 301000);   // 2 x 515.05
    EXPECT_EQ(CalculaJuros(capital, 'A', taxa, 60, 'M', 2).int64, 198800);   // 3 x 339.96
    // k = 60 / 360, so 1000 x 0.1667 x 0.02 = 3.333..., rounded to 3.33.
    EXPECT_EQ(CalculaJuros(capital, 'S', taxa, 60, 'm', 2).int64, 33300);    // 'm' is 360 days
    EXPECT_EQ(CalculaJuros(capital, 'S', taxa, 2, 'D', 2).int64, 400000);
    EXPECT_EQ(CalculaJuros(capital, 'C', taxa, 60, 'M', -1).int64, 404000);
    EXPECT_EQ(CalculaValorPercentual(Cy(2000000), Cy(125000), 2).int64, 250000);
    EXPECT_EQ(CalculaPercentualValor(Cy(2000000), Cy(500000), 2).int64, 250000);
    EXPECT_EQ(CalculaJurosDiario(capital, 'S', Cy(30000), 'M', 2).int64, 10000);
    EXPECT_EQ(CalculaJurosDiario(capital, 'C', Cy(30000), 'M', 2).int64, 9900);
    // With n = -1 only the conversion to CURRENCY rounds: 1000 x (1.03^(1/30) - 1) = 0.98578
    // becomes 0.9858, against 0.99 in the line above.
    EXPECT_EQ(CalculaJurosDiario(capital, 'C', Cy(30000), 'M', -1).int64, 9858);
    // The inverse of the daily interest: 1.00 a day on 1000.00 is 3 % over 30 days when simple,
    // and 1.001^30 - 1 = 3.04 % when compound.
    EXPECT_EQ(CalculaTaxaJuros(capital, 'S', Cy(10000), 'M', 2).int64, 30000);
    EXPECT_EQ(CalculaTaxaJuros(capital, 'C', Cy(10000), 'M', 2).int64, 30400);
    EXPECT_EQ(ArredondaCY(Cy(1250), 2).int64, 1300);
    EXPECT_EQ(ArredondaCY(Cy(-12345), 2).int64, -12300);
    EXPECT_EQ(ArredondaCY(Cy(25000), 0).int64, 30000);
}

}  // namespace

TEST(Numeros, ExemplosNoLocaleC) {
    LocaleC local("C");
    ASSERT_TRUE(local.Ok());
    ConfereExemplos();
}

TEST(Numeros, ExemplosNoLocaleBrasileiro) {
    LocaleC local("pt_BR.UTF-8");
    ASSERT_TRUE(local.Ok()) << "pt_BR.UTF-8 is not installed";
    // Without a decimal comma in force this run would only repeat the C locale test and prove
    // nothing about the locale.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ConfereExemplos();
}

TEST(Numeros, ArredondaDoubleForaDoTextoDevolveOValor) {
    // The text would not fit the 40 characters the rounding is written into.
    EXPECT_EQ(ArredondaDouble(1e300, 2), 1e300);
    EXPECT_EQ(ArredondaDouble(0.1, 50), 0.1);
    EXPECT_EQ(ArredondaDouble(1.0 / 3.0, 1000000), 1.0 / 3.0);
    EXPECT_TRUE(std::isnan(ArredondaDouble(std::nan(""), 2)));
    EXPECT_TRUE(std::isinf(ArredondaDouble(HUGE_VAL, 2)));
    // The text "-0.00" reads back as negative zero, which compares equal to 0.0; only the signbit
    // check below sees the sign.
    EXPECT_EQ(ArredondaDouble(-0.001, 2), 0.0);
    EXPECT_TRUE(std::signbit(ArredondaDouble(-0.001, 2)));
}

TEST(Numeros, ArredondaFloatEPotencia) {
    EXPECT_EQ(ArredondaFloat(2.5f, 0), 3.0f);
    EXPECT_EQ(ArredondaFloat(0.125f, 2), 0.13f);
    EXPECT_NEAR(Potencia(1.02, 2.0), 1.0404, 1e-15);
    EXPECT_NEAR(Potencia(8.0, 1.0 / 3.0), 2.0, 1e-15);
}

TEST(Numeros, PercentuaisEJurosSemBaseDaoZero) {
    struct Caso { int64_t base, percentual; };
    const Caso casos[] = {{2000000, 0}, {-2000000, 125000}, {0, 125000}, {2000000, -1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.base) + " " + std::to_string(c.percentual));
        EXPECT_EQ(CalculaValorPercentual(Cy(c.base), Cy(c.percentual), 2).int64, 0);
        EXPECT_EQ(CalculaPercentualValor(Cy(c.base), Cy(c.percentual), 2).int64, 0);
        EXPECT_EQ(CalculaJuros(Cy(c.base), 'C', Cy(c.percentual), 30, 'M', 2).int64, 0);
        EXPECT_EQ(CalculaJurosDiario(Cy(c.base), 'S', Cy(c.percentual), 'M', 2).int64, 0);
        EXPECT_EQ(CalculaTaxaJuros(Cy(c.base), 'S', Cy(c.percentual), 'M', 2).int64, 0);
    }
    // 100.00 x 33.3333 % = 33.3333 keeps its four decimals with -1 and becomes 33.33 with 2.
    EXPECT_EQ(CalculaValorPercentual(Cy(1000000), Cy(333333), -1).int64, 333333);
    EXPECT_EQ(CalculaValorPercentual(Cy(1000000), Cy(333333), 2).int64, 333300);
    // No period to pay in: the instalment is infinite and the interest 0.
    EXPECT_EQ(CalculaJuros(Cy(10000000), 'P', Cy(20000), 0, 'M', 2).int64, 0);
    // Here the 0 has another cause: with the first instalment at once there is a single one, equal
    // to the capital, so 1000.00 x 1 - 1000.00 = 0.
    EXPECT_EQ(CalculaJuros(Cy(10000000), 'A', Cy(20000), 0, 'M', 2).int64, 0);
}

TEST(Numeros, TextoDeOitoCasas) {
    struct Caso { int64_t valor; uint8_t n; const char* texto; };
    // INT64_MIN is included because its magnitude does not fit in int64_t, and -1 because the
    // minus sign stays even when every digit shown is 0.
    const Caso casos[] = {
        {123456789012, 2, "1.234,56"},
        {-5000000, 3, "-0,050"},
        {100000000, 0, "1"},
        {123456789012, 12, "1.234,56789012"},   // beyond 8 keeps the 8
        {0, 2, "0,00"},
        {99999999, 4, "0,9999"},                // cut, not rounded
        {123456789000000000, 1, "1.234.567.890,0"},
        {INT64_MIN, 8, "-92.233.720.368,54775808"},
        {INT64_MAX, 0, "92.233.720.368"},
        {100000000000, 0, "1.000"},
        {10000000000, 0, "100"},
        {1234567800000000, 2, "12.345.678,00"},
        {-1, 2, "-0,00"},
        {99999999999, 3, "999,999"},
        {-123456789012345, 5, "-1.234.567,89012"},
        {7, 8, "0,00000007"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(FormataValor8Casas(c.valor, c.n), c.texto);
        EXPECT_EQ(FormataValor8Decimais(c.valor, c.n), c.texto);
    }
}

// A quotient rounded half to even by any divisor, of either sign: exact
// halves go to the even neighbour, anything past a half away from it.
TEST(Arredondamento, QuocienteMeioParaParComQualquerDivisor) {
    struct Caso {
        // 128 bits leave room for the product of two 64-bit counts before it is divided.
        __int128 numerador, divisor;
        int64_t esperado;
    };
    const Caso casos[] = {
        {5, 2, 2},      // 2,5 -> 2
        {7, 2, 4},      // 3,5 -> 4
        {-5, 2, -2},    // -2,5 -> -2
        {-7, 2, -4},    // -3,5 -> -4
        {5, -2, -2},    // the divisor's sign
        {-5, -2, 2},
        {10, 4, 2},     // 2,5 -> 2
        {11, 4, 3},     // 2,75 -> 3
        {9, 4, 2},      // 2,25 -> 2
        {-11, 4, -3},   // -2,75 -> -3
        {1, 3, 0},      // 0,33 -> 0
        {2, 3, 1},      // 0,67 -> 1
        {0, 7, 0},
        // 1,87 x 1,250 kg with 8 and 3 decimals, to 8 decimals:
        // 187000000 x 1250 / 1000 = 233750000 exactly.
        {static_cast<__int128>(187000000) * 1250, 1000, 233750000},
        // 18% of 7% in hundredths of a percent: 1800 x 700 / 10000 = 126.
        {1800 * 700, 10000, 126},
        // 1250 x 50 / 10000 = 6,25 -> 6; 1350 x 50 / 10000 = 6,75 -> 7.
        {1250 * 50, 10000, 6},
        {1350 * 50, 10000, 7},
    };
    for (const Caso& c : casos) {
        // Standard streams do not print __int128, so the message carries a 64-bit copy; the
        // numerators in the table fit in it.
        SCOPED_TRACE(static_cast<int64_t>(c.numerador));
        EXPECT_EQ(zt_money_arredonda::QuocienteMeioParaPar(c.numerador, c.divisor), c.esperado)
            << static_cast<int64_t>(c.divisor);
    }
}
