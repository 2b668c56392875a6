/*
 * Checks the money type that carries a status beside its raw value in ten-thousandths. Arithmetic
 * takes decimals and rounding from the left operand and cuts the result by them, and a failed
 * operation gives zero marked invalid. Copying, assigning and Calcula carry the settings along
 * with the value.
 */
#include "foundation/money/ZTCurrency.h"

#include <gtest/gtest.h>

namespace {

CZTCurrency Valor(int64_t bruto) {
    CZTCurrency v;
    // Writes the raw field directly, so the object keeps its default settings: four decimals and
    // no rounding.
    v.m_cur.int64 = bruto;
    return v;
}

}  // namespace

TEST(CZTCurrency, PadraoECopia) {
    const CZTCurrency v;
    EXPECT_EQ(v.m_cur.int64, 0);
    EXPECT_EQ(v.GetStatus(), COleCurrency::valid);
    EXPECT_EQ(v.GetCasasDecimais(), 4);
    EXPECT_FALSE(v.GetArredonda());

    CZTCurrency a = Valor(12345);
    a.SetDuasCasas();
    a.SetArredonda(true);
    const CZTCurrency copia(a);
    // Choosing two decimals does not touch the value already held, so 12345 survives. The setting
    // acts on later results, unlike CZTCurrencyEx, which cuts at once.
    EXPECT_EQ(copia.m_cur.int64, 12345);
    EXPECT_EQ(copia.GetCasasDecimais(), 2);
    EXPECT_TRUE(copia.GetArredonda());
    CZTCurrency atribuido;
    atribuido = a;
    // Assignment replaces the target's settings too, where CZTCurrencyEx keeps the target's own.
    EXPECT_EQ(atribuido.GetCasasDecimais(), 2);
    atribuido.SetQuatroCasas();
    EXPECT_EQ(atribuido.GetCasasDecimais(), 4);
    const CURRENCY cy = a;
    EXPECT_EQ(cy.int64, 12345);
}

TEST(CZTCurrency, AritmeticaComOsAjustesDoOperandoDaEsquerda) {
    const CZTCurrency dez = Valor(100000), tres = Valor(30000);
    EXPECT_EQ((dez + tres).m_cur.int64, 130000);
    EXPECT_EQ((dez - tres).m_cur.int64, 70000);
    EXPECT_EQ((dez * tres).m_cur.int64, 300000);
    EXPECT_EQ((dez / tres).m_cur.int64, 33333);
    EXPECT_EQ((dez / 4).m_cur.int64, 25000);
    // Returns what percentage the argument is of the object, 30000 / 100000 x 100.
    // CZTCurrencyEx::Percentual goes the other way and applies a rate.
    EXPECT_EQ(dez.Percentual(tres).m_cur.int64, 300000);   // 3 is 30 % of 10

    CZTCurrency duas = Valor(100000);
    duas.SetDuasCasas();
    EXPECT_EQ((duas / tres).m_cur.int64, 33300);           // cut to hundredths
    EXPECT_EQ((duas + Valor(12345)).m_cur.int64, 112300);
    EXPECT_EQ((duas / tres).GetCasasDecimais(), 2);
    // With the operands swapped, the four-decimal object is on the left and its setting wins.
    EXPECT_EQ((tres / duas).GetCasasDecimais(), 4);

    CZTCurrency arredonda = Valor(20000);
    arredonda.SetDuasCasas();
    arredonda.SetArredonda(true);
    // 6667 rounds up to 6700; without the rounding flag the two-decimal cut would give 6600.
    EXPECT_EQ((arredonda / Valor(30000)).m_cur.int64, 6700);   // 0.6667 -> 0.67
    CZTCurrency quatro = Valor(20000);
    quatro.SetArredonda(true);
    EXPECT_EQ((quatro / Valor(30000)).m_cur.int64, 6667);
}

TEST(CZTCurrency, DivisaoPorZeroEEstouroDaoZeroInvalido) {
    const CZTCurrency r = Valor(10000) / Valor(0);
    EXPECT_EQ(r.m_cur.int64, 0);
    EXPECT_EQ(r.GetStatus(), COleCurrency::invalid);
    EXPECT_EQ((Valor(10000) / 0).GetStatus(), COleCurrency::invalid);
    // The object is the divisor here, so a zero base is what makes the percentage invalid.
    EXPECT_EQ(Valor(0).Percentual(Valor(10000)).GetStatus(), COleCurrency::invalid);
    const CZTCurrency soma = Valor(INT64_MAX) + Valor(1);
    EXPECT_EQ(soma.m_cur.int64, 0);
    EXPECT_EQ(soma.GetStatus(), COleCurrency::invalid);
}

TEST(CZTCurrency, CalculaCopiaTodosOsCampos) {
    CZTCurrency a = Valor(100000);
    a.SetDuasCasas();
    CZTCurrency r = Valor(5);
    Calcula(a, '/', Valor(30000), &r);
    EXPECT_EQ(r.m_cur.int64, 33300);
    // `r` started with four decimals and now has the two of `a`, because the whole result object
    // is stored.
    EXPECT_EQ(r.GetCasasDecimais(), 2);
    Calcula(a, '*', Valor(30000), &r);
    EXPECT_EQ(r.m_cur.int64, 300000);
    Calcula(a, '+', Valor(30000), &r);
    EXPECT_EQ(r.m_cur.int64, 130000);
    Calcula(a, '-', Valor(30000), &r);
    EXPECT_EQ(r.m_cur.int64, 70000);
    // An unknown operator leaves `r` untouched, still holding the difference from the call before.
    Calcula(a, '?', Valor(30000), &r);
    EXPECT_EQ(r.m_cur.int64, 70000);
    Calcula(a, '+', Valor(1), nullptr);
}
