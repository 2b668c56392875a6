/*
 * Checks the 8-decimal money type through exact raw counts, so that a difference of one 1e-8 unit
 * shows. The tests cover defaults, rounding by mode and decimals, copying against assignment,
 * conversion to 4-decimal money, percentages, arithmetic and text in both directions. Two helpers
 * build the inputs, and tables of cases carry the rounding and text rules. Overflow, division by
 * zero and unreadable text are expected to give 0.
 */
#include "foundation/money/ZTCurrencyEx8.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Takes raw 1e-4 units, not an amount: Cy(25000) is 2.5.
CURRENCY Cy(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return c;
}

// Settings go in before the value, so the rounding under test is the one done by assignment. The
// other order would test the setter.
int64_t Arredondado(int64_t bruto, int32_t casas, int32_t modo) {
    CZTCurrencyEx8 v;
    v.SetCasasDecimaisModo(casas, modo);
    v = static_cast<LONGLONG>(bruto);
    return v.GetValor();
}

}  // namespace

TEST(CZTCurrencyEx8, PadraoGuardaZeroComOitoCasasEArredondamento) {
    const CZTCurrencyEx8 v;
    EXPECT_EQ(v.GetValor(), 0);
    EXPECT_EQ(v.GetCasasDecimais(), 8);
    EXPECT_EQ(v.GetArredondamento(), 0);
    EXPECT_TRUE(v.EhArredonda());
    // The LONGLONG cast selects the raw count; a plain int literal would be ambiguous between the
    // count and double constructors.
    EXPECT_EQ(CZTCurrencyEx8(LONGLONG(123456789)).GetValor(), 123456789);
    EXPECT_EQ(CZTCurrencyEx8(0.1).GetValor(), 10000000);
    EXPECT_EQ(CZTCurrencyEx8(1.0 / 3.0).GetValor(), 33333333);
    EXPECT_EQ(CZTCurrencyEx8(-2.5).GetValor(), -250000000);
    EXPECT_EQ(CZTCurrencyEx8(1e12).GetValor(), 0);   // beyond 64 bits of 1e-8 units
}

// In mode 0 the tie -0.005 moves away from zero to -0.01, and mode 1 cuts -0.009 to 0. Mode 2
// sends 0.0025 to 0.002 and 0.0035 to 0.004, but 0.00250001 is past the tie and goes up to 0.003.
// Mode 9 matches no rule and leaves the value alone.
TEST(CZTCurrencyEx8, ArredondaPorModoECasas) {
    struct Caso { int32_t modo; int32_t casas; int64_t bruto; int64_t esperado; };
    const Caso casos[] = {
        {0, 2, 123456789, 123000000}, {0, 2, -500000, -1000000},  {0, 2, 500000, 1000000},
        {0, 2, 499999, 0},            {0, 0, 250000000, 300000000}, {0, 0, -250000000, -300000000},
        {0, 8, 123456789, 123456789}, {0, 7, 15, 20},               {0, 7, -15, -20},
        {1, 2, -900000, 0},           {1, 2, 129999999, 129000000}, {1, 0, -199999999, -100000000},
        {1, 5, 123456789, 123456000}, {1, 8, 123456789, 123456789},
        {2, 3, 250000, 200000},       {2, 3, 350000, 400000},       {2, 3, 250001, 300000},
        {2, 3, -250000, -200000},     {2, 0, 250000000, 200000000}, {2, 0, 350000000, 400000000},
        {2, 7, 25, 20},               {2, 7, 35, 40},               {2, 8, 123456789, 123456789},
        {9, 2, 123456789, 123456789},
        // decimals outside 0 to 8 have nothing to round to: the value stays
        {0, 9, 123456789, 123456789}, {1, -1, 123456789, 123456789}, {2, 100, 5, 5},
        {0, 0, INT64_MAX, 9223372036800000000},   // rounding up would leave the range
    };
    for (const auto& c : casos) {
        // Names the failing row, since all rows share one expectation.
        SCOPED_TRACE("modo " + std::to_string(c.modo) + " casas " + std::to_string(c.casas) +
                     " bruto " + std::to_string(c.bruto));
        EXPECT_EQ(Arredondado(c.bruto, c.casas, c.modo), c.esperado);
    }
}

TEST(CZTCurrencyEx8, AjustesAtribuicaoECopia) {
    CZTCurrencyEx8 v;
    v.SetCasasDecimaisArredonda(2, false);
    EXPECT_EQ(v.GetArredondamento(), 1);
    // With 2 decimals and truncation 1.239 becomes 1.23; rounding would give 1.24.
    v = 1.239;
    EXPECT_EQ(v.GetValor(), 123000000);
    // The copy takes the settings along, whereas the assignment to alvo below keeps alvo's single
    // decimal.
    const CZTCurrencyEx8 copia(v);
    EXPECT_EQ(copia.GetCasasDecimais(), 2);
    EXPECT_EQ(copia.GetArredondamento(), 1);
    CZTCurrencyEx8 alvo;
    alvo.SetCasasDecimais(1);
    alvo.SetArredonda(true);
    alvo = copia;   // 1.23 -> 1.2
    EXPECT_EQ(alvo.GetValor(), 120000000);
    EXPECT_EQ(alvo.GetCasasDecimais(), 1);
    CZTCurrencyEx8 oito;
    oito = CZTCurrencyEx(Cy(12345));
    EXPECT_EQ(oito.GetValor(), 123450000);
    oito = CZTCurrencyEx(Cy(INT64_MAX));   // beyond 64 bits of 1e-8 units
    EXPECT_EQ(oito.GetValor(), 0);
}

// The first two rows are ties on either side of an even digit: 25000.5 goes down to 25000 and
// 25001.5 up to 25002. The last row is one unit above a tie and must go up to 25001.
TEST(CZTCurrencyEx8, ParaMoedaDeQuatroCasasArredondaParaPar) {
    struct Caso { int64_t bruto; int64_t cy; };
    const Caso casos[] = {
        {250005000, 25000}, {250015000, 25002}, {-250015000, -25002},
        {12345000, 1234},   {12355000, 1236},   {250005001, 25001},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.bruto);
        const CZTCurrencyEx m = CZTCurrencyEx8(LONGLONG(c.bruto)).GetCurrencyEx();
        EXPECT_EQ(m.GetValor(), c.cy);
        EXPECT_EQ(m.GetCasasDecimais(), 4);
        // The money object comes out with its own defaults, mode 1, not the mode 0 of the source.
        EXPECT_EQ(m.GetArredondamento(), 1);
    }
}

TEST(CZTCurrencyEx8, PercentualDaNovoValorComOitoCasas) {
    CZTCurrencyEx8 v(250.0);
    // Two decimals and truncation are set so that the 8 decimals and mode 0 of the result prove
    // that nothing is inherited.
    v.SetCasasDecimaisModo(2, 1);
    const CZTCurrencyEx8 p = v.Percentual(WORD(1800));
    EXPECT_EQ(p.GetValor(), 4500000000);
    EXPECT_EQ(p.GetCasasDecimais(), 8);
    EXPECT_EQ(p.GetArredondamento(), 0);
    EXPECT_EQ(v.Percentual(CZTCurrencyEx8(12.5)).GetValor(), 3125000000);
    EXPECT_EQ(v.Percentual(CZTCurrencyEx(Cy(125000))).GetValor(), 3125000000);
    // The smallest rate: 1 times 0.01 is 0.01, divided by 100 gives 0.0001, a count of 10000.
    EXPECT_EQ(CZTCurrencyEx8(1.0).Percentual(WORD(1)).GetValor(), 10000);   // 0.01 %
    EXPECT_EQ(v.GetValor(), 25000000000);
}

TEST(CZTCurrencyEx8, AritmeticaExataEPeloDecimal) {
    CZTCurrencyEx8 v(1.5);
    v += Cy(25000);   // + 2.5
    EXPECT_EQ(v.GetValor(), 400000000);
    v -= Cy(5000);
    EXPECT_EQ(v.GetValor(), 350000000);
    v += CZTCurrencyEx8(LONGLONG(1));
    EXPECT_EQ(v.GetValor(), 350000001);
    v -= CZTCurrencyEx8(LONGLONG(1));
    v *= Cy(20000);   // x 2
    EXPECT_EQ(v.GetValor(), 700000000);
    // 7 / 3 is stored as 2.33333333, so multiplying by 3 gives 6.99999999 and not 7: the rest of a
    // quotient is not kept.
    v /= Cy(30000);   // / 3
    EXPECT_EQ(v.GetValor(), 233333333);
    v *= CZTCurrencyEx8(3.0);
    EXPECT_EQ(v.GetValor(), 699999999);
    // Dividing by its own count brings the value back to exactly 1 for the next steps.
    v /= CZTCurrencyEx8(LONGLONG(699999999));
    EXPECT_EQ(v.GetValor(), 100000000);
    v *= 0.125;
    EXPECT_EQ(v.GetValor(), 12500000);
    v /= 0.5;
    EXPECT_EQ(v.GetValor(), 25000000);
    v /= 0.0;
    EXPECT_EQ(v.GetValor(), 0);

    CZTCurrencyEx8 duas;
    // With fewer decimals, each compound operator must round its result again.
    duas.SetCasasDecimaisModo(2, 0);
    duas = 1.0;
    duas /= 3.0;   // 0.33333333 -> 0.33
    EXPECT_EQ(duas.GetValor(), 33000000);
    duas += CZTCurrencyEx8(0.005);   // 0.335 -> 0.34
    EXPECT_EQ(duas.GetValor(), 34000000);

    CZTCurrencyEx8 cheio(LONGLONG(INT64_MAX));
    cheio += CZTCurrencyEx8(LONGLONG(1));   // beyond the range: 0
    EXPECT_EQ(cheio.GetValor(), 0);
    CZTCurrencyEx8 muito(LONGLONG(1));
    // Here the operand already overflows when scaled to 1e-8 units, before any addition; above, it
    // was the sum.
    muito += Cy(INT64_MAX);
    EXPECT_EQ(muito.GetValor(), 0);
}

TEST(CZTCurrencyEx8, OperadoresLivresDaoOitoCasasEModoZero) {
    CZTCurrencyEx8 a(1.5);
    // Truncation makes a exactly 1, so the sums below show that its 0 decimals do not round the
    // result.
    a.SetCasasDecimaisModo(0, 1);   // 1
    const CZTCurrencyEx8 b(LONGLONG(123456789));
    const CZTCurrencyEx8 soma = a + b;
    EXPECT_EQ(soma.GetValor(), 223456789);
    EXPECT_EQ(soma.GetCasasDecimais(), 8);
    EXPECT_EQ(soma.GetArredondamento(), 0);
    EXPECT_EQ((a - b).GetValor(), -23456789);
    EXPECT_EQ((Cy(10000) + b).GetValor(), 223456789);
    EXPECT_EQ((b + Cy(10000)).GetValor(), 223456789);
    EXPECT_EQ((Cy(10000) - b).GetValor(), -23456789);
    EXPECT_EQ((b - Cy(10000)).GetValor(), 23456789);
    EXPECT_EQ((b * Cy(20000)).GetValor(), 246913578);
    EXPECT_EQ((Cy(20000) * b).GetValor(), 246913578);
    EXPECT_EQ((b * b).GetValor(), 152415788);   // 1.5241578750190521 -> 1.52415788
    EXPECT_EQ((b * 2.0).GetValor(), 246913578);
    EXPECT_EQ((2.0 * b).GetValor(), 246913578);
    // An exact quotient, since 0.41152263 times 3 is 1.23456789; the CURRENCY divisor must agree
    // with the double.
    EXPECT_EQ((b / 3.0).GetValor(), 41152263);
    EXPECT_EQ((b / Cy(30000)).GetValor(), 41152263);
    EXPECT_EQ((Cy(10000) / CZTCurrencyEx8(3.0)).GetValor(), 33333333);
    EXPECT_EQ((b / CZTCurrencyEx8(LONGLONG(123456789))).GetValor(), 100000000);
    EXPECT_EQ((1.0 / CZTCurrencyEx8(8.0)).GetValor(), 12500000);
    EXPECT_EQ((b / 0.0).GetValor(), 0);
    EXPECT_EQ((b / Cy(0)).GetValor(), 0);
    EXPECT_EQ((b / CZTCurrencyEx8()).GetValor(), 0);
    EXPECT_EQ((1.0 / CZTCurrencyEx8()).GetValor(), 0);
    // The double is too large for the decimal type, so the conversion fails before any product.
    EXPECT_EQ((b * 1e300).GetValor(), 0);
    EXPECT_EQ((CZTCurrencyEx8(LONGLONG(INT64_MAX)) + CZTCurrencyEx8(LONGLONG(1))).GetValor(), 0);
}

TEST(CZTCurrencyEx8, Texto) {
    struct Caso { int64_t bruto; int32_t casas; const char* texto; };
    const Caso casos[] = {
        {123450000000, 2, "1.234,50"},
        {-50000000, 2, "-0,50"},
        {12345678, 8, "0,12345678"},
        {123456700000000, 0, "1.234.567"},
        {12345678, 12, "0,12345678"},   // decimals beyond 8 show 8
        {12345678, -3, "0"},            // and below 0 show none
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        CZTCurrencyEx8 v(LONGLONG(c.bruto));
        // Decimals of 12 or -3 are outside the rounding range, so the count stays whole and only
        // the display is limited.
        v.SetCasasDecimaisModo(c.casas, 0);
        EXPECT_EQ(v.Formata(), c.texto);
    }
}

// The last separator decides, so both "1.234,56" and "1,234.5" are read correctly, and a '-'
// counts wherever it stands.
TEST(CZTCurrencyEx8, ValorDeTexto) {
    struct Caso { const char* texto; int64_t bruto; };
    const Caso casos[] = {
        {"1.234,56", 123456000000},
        {"-12,5", -1250000000},
        {"12-,5", -1250000000},
        {"1,234.5", 123450000000},
        {"7", 700000000},
        {"R$ 3,14159", 314159000},
        {"5,ab", 5000000},   // more decimals than digits: 0.05, not a read past the text
        {",", 0},
        {"", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        CZTCurrencyEx8 v;
        v.SetValor(c.texto);
        EXPECT_EQ(v.GetValor(), c.bruto);
    }
    CZTCurrencyEx8 v;
    // A null pointer is read as empty text.
    v.SetValor(static_cast<const char*>(nullptr));
    EXPECT_EQ(v.GetValor(), 0);
}

TEST(CZTCurrencyEx8, GetDouble) {
    // 1.5 is exact in binary, so the division by 10^8 leaves no rounding error to allow for.
    EXPECT_DOUBLE_EQ(CZTCurrencyEx8(LONGLONG(150000000)).GetDouble(), 1.5);
}
