/*
 * Checks a fixed-point money type whose raw 64-bit integer counts ten-thousandths, so 12345 stands
 * for 1.2345. An object carries a number of decimals and a rounding mode, and what is stored into
 * it is reduced by both, while the free operators on CURRENCY work at four decimals. Most cases
 * enter through Cy and compare raw integers, so the expectations depend on no double conversion
 * unless a double is what is being tested. Settings have to be in place before a value is stored,
 * because digits cut once do not return.
 */
#include "foundation/money/ZTCurrencyEx.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "foundation/money/OleCurrency.h"
#include "foundation/money/ZTCurrency.h"

namespace {

CURRENCY Cy(int64_t v) {
    CURRENCY c;
    // Sets the raw integer directly, with no scaling: Cy(10000) is 1.0000 and Cy(1) is the
    // smallest step, 0.0001.
    c.int64 = v;
    return c;
}

// The raw value after storing `bruto` into an object with these settings.
int64_t Arredondado(int64_t bruto, int16_t casas, int32_t modo) {
    // The settings go in while the object still holds zero, so neither setter has digits to cut.
    // Only the assignment of `bruto` reduces the value, with both settings already in force.
    CZTCurrencyEx v;
    v.SetCasasDecimais(casas);
    v.SetArredondamento(modo);
    v = Cy(bruto);
    return v.GetValor();
}

}  // namespace

TEST(CZTCurrencyEx, PadraoGuardaZeroComQuatroCasasETruncamento) {
    const CZTCurrencyEx v;
    EXPECT_EQ(v.GetValor(), 0);
    EXPECT_EQ(v.GetCasasDecimais(), 4);
    EXPECT_EQ(v.GetArredondamento(), 1);
    EXPECT_TRUE(v.EhQuatroCasas());
    EXPECT_FALSE(v.EhArredonda());
    EXPECT_EQ(cyZero.int64, 0);
}

TEST(CZTCurrencyEx, CasasDecimaisSoZeroDuasOuQuatro) {
    struct Caso { int16_t pedido; int16_t casas; };
    // An odd request goes up to the next supported count, 1 to 2 and 3 to 4. Negative or too large
    // requests fall back to 4, the setting that cuts nothing.
    const Caso casos[] = {{0, 0}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {-1, 4}, {9, 4}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pedido);
        CZTCurrencyEx v;
        v.SetCasasDecimais(c.pedido);
        EXPECT_EQ(v.GetCasasDecimais(), c.casas);
    }
    // Back to 4 decimals does not bring the cut digits back.
    CZTCurrencyEx v(Cy(12345));
    // The setter reduces the stored value at once and not at the next assignment: under the
    // default truncation 1.2345 becomes 1.23.
    v.SetCasasDecimais(2);
    EXPECT_EQ(v.GetValor(), 12300);
    v.SetCasasDecimais(4);
    EXPECT_EQ(v.GetValor(), 12300);
}

TEST(CZTCurrencyEx, ArredondaPorModoECasas) {
    struct Caso { int32_t modo; int16_t casas; int64_t bruto; int64_t esperado; };
    // The raw step is 100 for two decimals and 10000 for none, so ties have a remainder of 50 or
    // 5000. In mode 2, 12350 goes up to 12400 because 123 is odd, while 12450 goes down to 12400
    // because 124 is even. INT64_MAX with no decimals has remainder 5807; rounding up would need
    // 9223372036854780000, which does not fit, so the remainder is dropped.
    const Caso casos[] = {
        // 0: half away from zero
        {0, 2, 12350, 12400}, {0, 2, -12350, -12400}, {0, 2, 12349, 12300},
        {0, 2, 50, 100},      {0, 2, -50, -100},      {0, 2, 49, 0},
        {0, 0, 25000, 30000}, {0, 0, -25000, -30000}, {0, 0, 24999, 20000},
        {0, 0, 35000, 40000}, {0, 4, 12345, 12345},   {0, 4, -1, -1},
        // 1: toward zero
        {1, 2, 12399, 12300}, {1, 2, -12399, -12300}, {1, 0, 99999, 90000},
        {1, 0, -99999, -90000}, {1, 4, 12345, 12345},
        // 2: half to even
        {2, 2, 50, 0},        {2, 2, 150, 200},       {2, 2, 250, 200},
        {2, 2, 251, 300},     {2, 2, -150, -200},     {2, 2, 12350, 12400},
        {2, 2, 12450, 12400}, {2, 2, 12451, 12500},   {2, 2, -12450, -12400},
        {2, 0, 25000, 20000}, {2, 0, 35000, 40000},   {2, 0, 25001, 30000},
        {2, 0, -25000, -20000}, {2, 0, -35000, -40000}, {2, 4, 12345, 12345},
        // any other mode leaves the value alone
        {7, 2, 12345, 12345}, {-1, 0, 12345, 12345},
        // at the ends of the range the value is cut instead of leaving it
        {0, 0, INT64_MAX, 9223372036854770000}, {0, 0, INT64_MIN, -9223372036854770000},
        {2, 2, INT64_MAX, 9223372036854775800}, {2, 2, INT64_MIN, -9223372036854775800},
        {1, 2, INT64_MIN, -9223372036854775800},
    };
    for (const auto& c : casos) {
        // The trace names the failing row, since every row shares the one assertion below.
        SCOPED_TRACE("modo " + std::to_string(c.modo) + " casas " + std::to_string(c.casas) +
                     " bruto " + std::to_string(c.bruto));
        EXPECT_EQ(Arredondado(c.bruto, c.casas, c.modo), c.esperado);
    }
}

TEST(CZTCurrencyEx, ConstrutoresComIndicadores) {
    const CZTCurrencyEx fonte(Cy(12350));
    // The first flag picks two decimals when true and four when false. The second picks mode 0
    // when true and mode 1 when false. The value is taken from `fonte` and reduced by the new
    // settings: 12350 is a tie, so mode 0 gives 12400 and mode 1 gives 12300.
    const CZTCurrencyEx arredonda(true, true, fonte);
    EXPECT_EQ(arredonda.GetCasasDecimais(), 2);
    EXPECT_EQ(arredonda.GetArredondamento(), 0);
    EXPECT_EQ(arredonda.GetValor(), 12400);
    const CZTCurrencyEx trunca(true, false, fonte);
    EXPECT_EQ(trunca.GetArredondamento(), 1);
    EXPECT_EQ(trunca.GetValor(), 12300);
    // Here the 2 has to arrive as a mode and not as a bool. Half to even turns 12450 into 12400;
    // read as true it would be mode 0 and give 12500.
    const CZTCurrencyEx par(true, 2, CZTCurrencyEx(Cy(12450)));
    EXPECT_EQ(par.GetValor(), 12400);
    // Rounding is on, but at four decimals no digit lies beyond the last one kept, so 12350 stays
    // whole.
    const CZTCurrencyEx quatro(false, true, fonte);
    EXPECT_EQ(quatro.GetCasasDecimais(), 4);
    EXPECT_EQ(quatro.GetValor(), 12350);
    // Converting the double rounds to the nearest ten-thousandth, 12345.6 to 12346, even though
    // the default mode truncates. The mode governs only the cut from four decimals to fewer.
    EXPECT_EQ(CZTCurrencyEx(1.23456).GetValor(), 12346);
    EXPECT_EQ(CZTCurrencyEx(1e300).GetValor(), 0);   // beyond the currency range
}

TEST(CZTCurrencyEx, AtribuicaoMantemOsAjustesDoAlvoECopiaLevaOsDaFonte) {
    CZTCurrencyEx alvo(true, true, CZTCurrencyEx());
    // Assignment takes only the value. The target keeps two decimals and mode 0, so the remainder
    // 67 rounds 1234567 up to 1234600.
    alvo = CZTCurrencyEx(Cy(1234567));   // 123.4567
    EXPECT_EQ(alvo.GetValor(), 1234600);
    EXPECT_EQ(alvo.GetCasasDecimais(), 2);
    EXPECT_EQ(alvo.GetArredondamento(), 0);

    // Copy construction has no earlier settings to keep, so it takes decimals and mode from the
    // source along with the value.
    const CZTCurrencyEx copia(alvo);
    EXPECT_EQ(copia.GetCasasDecimais(), 2);
    EXPECT_EQ(copia.GetArredondamento(), 0);
    EXPECT_EQ(copia.GetValor(), 1234600);

    CZTCurrencyEx quatro;
    // The source was already reduced, so a four-decimal target receives 123.4600 and not the
    // 123.4567 first assigned.
    quatro = alvo;
    EXPECT_EQ(quatro.GetCasasDecimais(), 4);
    EXPECT_EQ(quatro.GetValor(), 1234600);

    CZTCurrencyEx truncando(true, false, CZTCurrencyEx());
    // The double first becomes 12390 at four decimals, then truncation to two leaves 12300.
    truncando = 1.239;
    EXPECT_EQ(truncando.GetValor(), 12300);
    truncando = COleCurrency(Cy(45678));
    EXPECT_EQ(truncando.GetValor(), 45600);
}

TEST(CZTCurrencyEx, AritmeticaReArredonda) {
    CZTCurrencyEx v(true, true, CZTCurrencyEx());
    // Every compound operator rounds its result before the next one starts, so the order of the
    // steps matters. Rounding only at the end would give 12345 - 50 + 50 = 12345, hence 12300,
    // where the stepwise path reaches 12400 after the third operation.
    v += Cy(12345);
    EXPECT_EQ(v.GetValor(), 12300);
    v -= Cy(50);   // 1.2250 -> 1.23
    EXPECT_EQ(v.GetValor(), 12300);
    v += 0.005;
    EXPECT_EQ(v.GetValor(), 12400);   // 1.2350 -> 1.24
    v *= Cy(30000);                   // 3.72
    EXPECT_EQ(v.GetValor(), 37200);
    // The quotient is 5314 at four decimals before the object's own setting brings it to 5300.
    v /= Cy(70000);                   // 0.531428... -> 0.53
    EXPECT_EQ(v.GetValor(), 5300);
    v *= 2.5;
    EXPECT_EQ(v.GetValor(), 13300);   // 1.325 -> 1.33
    v /= 3.0;
    EXPECT_EQ(v.GetValor(), 4400);    // 0.44333 -> 0.44
    v -= 0.44;
    EXPECT_EQ(v.GetValor(), 0);
}

TEST(CZTCurrencyEx, DivisaoPorZeroEEstouroDaoZero) {
    EXPECT_EQ((Cy(10000) / Cy(0)).int64, 0);
    EXPECT_EQ((Cy(10000) / 0.0).int64, 0);
    EXPECT_EQ((0.0 / Cy(0)).int64, 0);
    CZTCurrencyEx v(Cy(90000000000000000));   // 9e12
    // The raw product would be 9e22, far above the 64-bit limit of about 9.2e18, so the object
    // ends at zero and not at a clamped maximum.
    v *= 1e6;
    EXPECT_EQ(v.GetValor(), 0);
    CZTCurrencyEx w(Cy(10000));
    w /= Cy(0);
    EXPECT_EQ(w.GetValor(), 0);
    CZTCurrencyEx x(Cy(10000));
    x /= 0.0;
    EXPECT_EQ(x.GetValor(), 0);
    CURRENCY alvo = Cy(10000);
    // The compound form writes the zero back, so the earlier 10000 is lost.
    alvo /= Cy(0);
    EXPECT_EQ(alvo.int64, 0);
    // Sums and currency products beyond the 64-bit range are 0 as well.
    EXPECT_EQ((Cy(INT64_MAX) + Cy(1)).int64, 0);
    EXPECT_EQ((Cy(INT64_MIN) - Cy(1)).int64, 0);
    EXPECT_EQ((Cy(INT64_MAX) * Cy(20000)).int64, 0);
    // NaN has no currency value and ends as zero, like an overflow.
    EXPECT_EQ((Cy(10000) * std::numeric_limits<double>::quiet_NaN()).int64, 0);
}

TEST(CZTCurrencyEx, OperadoresSobreCurrency) {
    EXPECT_EQ((Cy(12345) + Cy(10000)).int64, 22345);
    EXPECT_EQ((Cy(12345) + 1.0).int64, 22345);
    EXPECT_EQ((1.0 + Cy(12345)).int64, 22345);
    EXPECT_EQ((Cy(10000) + 0.12345).int64, 11234);   // the double at 4 decimals, ties to even
    EXPECT_EQ((Cy(12345) - 1.0).int64, 2345);
    EXPECT_EQ((1.0 - Cy(12345)).int64, -2345);
    EXPECT_EQ((-Cy(12345)).int64, -12345);
    EXPECT_EQ((+Cy(12345)).int64, 12345);
    // The lowest 64-bit value has no positive counterpart, so negation returns it unchanged. This
    // is the one overflow here that does not become zero.
    EXPECT_EQ((-Cy(INT64_MIN)).int64, INT64_MIN);
    // A product of two raw values carries the scale twice, so it is divided by 10000 once: 2500000
    // x 1800 / 10000 = 450000.
    EXPECT_EQ((Cy(2500000) * Cy(1800)).int64, 450000);   // 250 x 0.18
    // 3 x 5000 / 10000 is 1.5 steps, a tie that goes to the even 2.
    EXPECT_EQ((Cy(3) * Cy(5000)).int64, 2);              // 0.00015 -> 0.0002
    EXPECT_EQ((Cy(2500000) * 0.18).int64, 450000);
    EXPECT_EQ((0.18 * Cy(2500000)).int64, 450000);
    EXPECT_EQ((Cy(100000) * (1.0 / 3.0)).int64, 33333);
    // The dividend is scaled before dividing: 20000 x 10000 / 30000 is 6666.67, rounded to 6667.
    // The next case shows that the sign does not change the magnitude.
    EXPECT_EQ((Cy(20000) / Cy(30000)).int64, 6667);
    EXPECT_EQ((Cy(-20000) / Cy(30000)).int64, -6667);
    EXPECT_EQ((Cy(100000) / 3.0).int64, 33333);
    EXPECT_EQ((1.0 / Cy(30000)).int64, 3333);
    EXPECT_EQ((Cy(1) / Cy(20000)).int64, 0);   // 0.00005 -> 0.0000, ties to even
    EXPECT_EQ((Cy(3) / Cy(20000)).int64, 2);   // 0.00015 -> 0.0002

    CURRENCY a = Cy(10000);
    a += Cy(5000);
    EXPECT_EQ(a.int64, 15000);
    a -= 0.5;
    EXPECT_EQ(a.int64, 10000);
    a += 2.0;
    // At this point `a` holds 30000: 15000 less 0.5 is 10000, plus 2.0 is 30000. Each check below
    // depends on the steps before it.
    a *= Cy(20000);
    EXPECT_EQ(a.int64, 60000);
    a *= 0.5;
    EXPECT_EQ(a.int64, 30000);
    a /= 4.0;
    EXPECT_EQ(a.int64, 7500);
    a -= Cy(7500);
    EXPECT_EQ(a.int64, 0);
}

TEST(CZTCurrencyEx, ComparacoesComDoubleUsamQuatroCasas) {
    // The double is brought to raw steps before comparing, so 0.3 becomes exactly 3000 and its
    // binary error does not matter. Both operand orders are checked because each is a separate
    // operator.
    EXPECT_TRUE(Cy(3000) == 0.3);
    EXPECT_TRUE(0.3 == Cy(3000));
    EXPECT_FALSE(Cy(3000) != 0.3);
    EXPECT_TRUE(Cy(3000) == 0.30004);   // 3000.4 -> 3000
    EXPECT_TRUE(Cy(3000) == 0.30005);   // 3000.5 -> 3000, ties to even
    // 0.30005 rounds to 3000, so a value one step higher is already greater.
    EXPECT_TRUE(Cy(3001) > 0.30005);
    EXPECT_TRUE(Cy(-1) < 0.0);
    EXPECT_TRUE(0.0 > Cy(-1));
    EXPECT_TRUE(Cy(5) <= 0.0005);
    EXPECT_TRUE(Cy(5) >= 0.0005);
    EXPECT_TRUE(0.0005 <= Cy(5));
    EXPECT_TRUE(0.0005 >= Cy(5));
    EXPECT_TRUE(0.0004 < Cy(5));
    EXPECT_TRUE(0.0006 != Cy(5));
    EXPECT_TRUE(Cy(1) < Cy(2));
    EXPECT_TRUE(Cy(2) > Cy(1));
    EXPECT_TRUE(Cy(2) >= Cy(2));
    EXPECT_TRUE(Cy(2) <= Cy(2));
    EXPECT_TRUE(Cy(2) == Cy(2));
    EXPECT_TRUE(Cy(2) != Cy(3));
}

TEST(CZTCurrencyEx, CentesimosEmDezesseisBits) {
    struct Caso { int64_t bruto; WORD esperado; };
    // The value is cut to whole hundredths and only the low 16 bits are kept: 70000 - 65536 =
    // 4464. A negative wraps, so -1.99 is cut to -1 and reads as 65535. For INT64_MAX the low half
    // of 0x80000000 is 0.
    const Caso casos[] = {
        {7000000, 4464},   // 700.00 -> 70000 in 16 bits
        {-100, 65535},     // -0.01
        {123400, 1234},
        {180000, 1800},
        {199, 1},          // cut, not rounded
        {-199, 65535},
        {INT64_MAX, 0},    // beyond 32 bits: the processor's 0x80000000
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.bruto);
        EXPECT_EQ(CZTCurrencyEx(Cy(c.bruto)).GetCentesimosUI2(), c.esperado);
    }
}

TEST(CZTCurrencyEx, Percentuais) {
    const CZTCurrencyEx v(Cy(2500000));   // 250.00
    // A WORD rate counts hundredths of a percent, so 1800 is 18.00 %. A currency rate is the
    // percentage itself, so raw 180000 is also 18 %. Both give 45.00 out of 250.00.
    EXPECT_EQ(v.Percentual(WORD(1800)).int64, 450000);
    EXPECT_EQ(v.Percentual(Cy(180000)).int64, 450000);
    EXPECT_EQ(v.Percentual(CZTCurrencyEx(Cy(125000))).int64, 312500);   // 12.5 %
    // The calculation returns a new value and leaves the object as it was.
    EXPECT_EQ(v.GetValor(), 2500000);
    // Not re-rounded to the object's 2 decimals.
    const CZTCurrencyEx duas(true, true, CZTCurrencyEx(Cy(12300)));   // 1.23
    EXPECT_EQ(duas.Percentual(WORD(1050)).int64, 1292);                // 0.129150 -> 0.1292
    EXPECT_EQ(duas.Percentual(Cy(105000)).int64, 1292);
    const CZTCurrencyEx grande(Cy(INT64_MAX));
    // 65535 means 655.35 %, over six times the largest value, so the result is zero.
    EXPECT_EQ(grande.Percentual(WORD(65535)).int64, 0);   // product beyond the range
}

TEST(CZTCurrencyEx, TextoBrasileiro) {
    struct Caso { int64_t bruto; int16_t casas; int32_t modo; const char* texto; };
    // Dots group the thousands and a comma marks the decimals. The sign survives when the whole
    // part is zero, as in "-0,50", and INT64_MIN has to print although its magnitude does not fit
    // a signed 64-bit integer. With mode 7 the stored digits stay, so the text does its own
    // rounding: 12355 shows "1,24".
    const Caso casos[] = {
        {12345000, 2, 1, "1.234,50"},
        {-5000, 2, 1, "-0,50"},
        {12345670000, 0, 1, "1.234.567"},
        {1234, 4, 1, "0,1234"},
        {0, 2, 1, "0,00"},
        {-12345678, 4, 1, "-1.234,5678"},
        {INT64_MIN, 4, 1, "-922.337.203.685.477,5808"},
        {12345, 2, 7, "1,23"},   // a mode that never rounds: the text still shows 2 decimals
        {12355, 2, 7, "1,24"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        CZTCurrencyEx v;
        v.SetCasasDecimais(c.casas);
        v.SetArredondamento(c.modo);
        v = Cy(c.bruto);
        EXPECT_EQ(v.Formata(), c.texto);
    }
}

TEST(CZTCurrencyEx, GetDoubleEGetCY) {
    const CZTCurrencyEx v(Cy(-12345));
    EXPECT_DOUBLE_EQ(v.GetDouble(), -1.2345);
    EXPECT_EQ(v.GetCY().int64, -12345);
}

TEST(CZTCurrencyEx, CalculaGuardaComOsAjustesDoResultado) {
    const CZTCurrencyEx a(Cy(100000));   // 10
    const CZTCurrencyEx b(Cy(30000));    // 3
    // The operands have four decimals, but the result follows the settings of `r`: 33333 from the
    // division is stored as 33300.
    CZTCurrencyEx r(true, true, CZTCurrencyEx());
    struct Caso { char op; int64_t esperado; };
    const Caso casos[] = {{'*', 300000}, {'+', 130000}, {'-', 70000}, {'/', 33300}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.op);
        Calcula(a, c.op, b, &r);
        EXPECT_EQ(r.GetValor(), c.esperado);
        EXPECT_EQ(r.GetCasasDecimais(), 2);
    }
    Calcula(a, '%', b, &r);
    // 33300 is what the '/' case, last in the table, left in `r`. Taking 3 % of 10 would give
    // 3000.
    EXPECT_EQ(r.GetValor(), 33300);
    Calcula(a, '/', 3, &r);
    EXPECT_EQ(r.GetValor(), 33300);
    // A plain integer operand counts whole units, not raw steps: 10 - 12 is -2, raw -20000.
    Calcula(a, '-', 12, &r);
    EXPECT_EQ(r.GetValor(), -20000);
    Calcula(a, '/', 0, &r);
    EXPECT_EQ(r.GetValor(), 0);
    Calcula(a, '+', b, nullptr);   // nothing to store into
}

TEST(CZTCurrencyEx, RecebeESubtraiODinheiroDoFramework) {
    CZTCurrency pago;
    pago.m_cur.int64 = 12345;
    CZTCurrencyEx v(true, true, CZTCurrencyEx());
    v = pago;   // 1.2345 -> 1.23
    EXPECT_EQ(v.GetValor(), 12300);
    EXPECT_EQ(v.GetCasasDecimais(), 2);
    // The subtraction uses all four decimals of `pago` and rounds only the result, so -45 raw
    // steps become zero.
    v -= pago;   // 1.23 - 1.2345 = -0.0045 -> -0.00
    EXPECT_EQ(v.GetValor(), 0);
    // The free operator works on the bare CURRENCY, which has no settings, so 50000 - 12345 keeps
    // its four decimals.
    EXPECT_EQ((CZTCurrencyEx(Cy(50000)).GetCY() - pago).int64, 37655);
    // A literal 0 could convert to several types; it has to select one constructor and store zero.
    const CZTCurrencyEx zero(0);
    EXPECT_EQ(zero.GetValor(), 0);
}
