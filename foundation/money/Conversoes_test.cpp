/*
 * Checks the conversions by exact results, with money compared as raw counts of ten-thousandths.
 * The cases sit mostly at the edges: the limits of each target type, ties between two integers,
 * values that do not fit and null targets. Several tests reuse one variable across calls, so the
 * value left by an earlier success shows whether a later failure touched it; the order of the
 * lines matters there.
 */
#include "foundation/money/Conversoes.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Builds an amount from its raw count, so Cy(15000) is 1.5.
CURRENCY Cy(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return c;
}

}  // namespace

TEST(Conversoes, ParaMoeda) {
    CURRENCY c;
    ASSERT_EQ(ConverteI2ParaCY(int16_t(-3), &c), S_OK);
    EXPECT_EQ(c.int64, -30000);
    ASSERT_EQ(ConverteI2ParaCY(-3, &c), S_OK);   // the int overload, as a 16-bit value
    EXPECT_EQ(c.int64, -30000);
    // 40000 does not fit 16 signed bits and wraps to -25536, which times 10000 is the count
    // expected here.
    ASSERT_EQ(ConverteI2ParaCY(40000, &c), S_OK);
    EXPECT_EQ(c.int64, -255360000);
    ASSERT_EQ(ConverteUI1ParaCY(BYTE(200), &c), S_OK);
    EXPECT_EQ(c.int64, 2000000);
    ASSERT_EQ(ConverteI4ParaCY(123456, &c), S_OK);
    EXPECT_EQ(c.int64, 1234560000);
    // 1.23456 scales to 12345.6, which rounds up to 12346.
    ASSERT_EQ(ConverteR8ParaCY(1.23456, &c), S_OK);
    EXPECT_EQ(c.int64, 12346);
    ASSERT_EQ(ConverteR4ParaCY(0.5f, &c), S_OK);
    EXPECT_EQ(c.int64, 5000);
    // A marker value, to show that the failed conversion below writes nothing.
    c.int64 = 7;
    EXPECT_EQ(ConverteR8ParaCY(1e20, &c), DISP_E_OVERFLOW);
    EXPECT_EQ(c.int64, 7);
    CZTCurrency z;
    z.m_cur.int64 = 42;
    ASSERT_EQ(ConverteZTCurrencyParaCY(z, &c), S_OK);
    EXPECT_EQ(c.int64, 42);
}

TEST(Conversoes, MoedaParaInteiroArredondaParaPar) {
    int32_t i = 99;
    // 2.5 and 3.5 are both ties: the first goes down to 2 and the second up to 4, which rounding
    // half up would not give.
    ASSERT_EQ(ConverteCYParaI4(Cy(25000), &i), S_OK);
    EXPECT_EQ(i, 2);
    ASSERT_EQ(ConverteCYParaI4(Cy(35000), &i), S_OK);
    EXPECT_EQ(i, 4);
    // This is 2147483648, one above the largest int32_t; i must still hold the 4 from the
    // conversion before.
    EXPECT_EQ(ConverteCYParaI4(Cy(21474836480000), &i), DISP_E_OVERFLOW);
    EXPECT_EQ(i, 4);
    BYTE b = 1;
    EXPECT_EQ(ConverteCYParaUI1(Cy(2560000), &b), DISP_E_OVERFLOW);
    EXPECT_EQ(b, 1);
    uint16_t us = 0;
    // The next three amounts are the exact limits of their target types and must still be
    // accepted.
    ASSERT_EQ(ConverteCYParaUI2(Cy(655350000), &us), S_OK);
    EXPECT_EQ(us, 65535);
    int16_t s = 0;
    ASSERT_EQ(ConverteCYParaI2(Cy(-327680000), &s), S_OK);
    EXPECT_EQ(s, -32768);
    uint32_t ul = 0;
    ASSERT_EQ(ConverteCYParaUI4(Cy(42949672950000), &ul), S_OK);
    EXPECT_EQ(ul, 4294967295u);
    float f = 0;
    ASSERT_EQ(ConverteCYParaR4(Cy(15000), &f), S_OK);
    EXPECT_EQ(f, 1.5f);
    double d = 0;
    ASSERT_EQ(ConverteCYParaR8(Cy(-12345), &d), S_OK);
    EXPECT_DOUBLE_EQ(d, -1.2345);
    CZTCurrency z;
    z.m_cur.int64 = 35000;
    ASSERT_EQ(ConverteZTCurrencyParaI4(z, &i), S_OK);
    EXPECT_EQ(i, 4);
    ASSERT_EQ(ConverteZTCurrencyParaR8(z, &d), S_OK);
    EXPECT_DOUBLE_EQ(d, 3.5);
}

TEST(Conversoes, EntreInteirosEReais) {
    BYTE b = 0;
    EXPECT_EQ(ConverteI2ParaUI1(int16_t(-1), &b), DISP_E_OVERFLOW);
    // A plain literal is an int, so this goes through the int overload, unlike the cast value
    // above.
    EXPECT_EQ(ConverteI2ParaUI1(255, &b), S_OK);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(ConverteI4ParaUI1(256, &b), DISP_E_OVERFLOW);
    EXPECT_EQ(ConverteR8ParaUI1(2.5, &b), S_OK);
    EXPECT_EQ(b, 2);
    int16_t s = 0;
    EXPECT_EQ(ConverteI4ParaI2(-32769, &s), DISP_E_OVERFLOW);
    // -1.5 is a tie as well; the even neighbour is -2.
    EXPECT_EQ(ConverteR4ParaI2(-1.5f, &s), S_OK);
    EXPECT_EQ(s, -2);
    int32_t i = 0;
    EXPECT_EQ(ConverteI2ParaI4(int16_t(-5), &i), S_OK);
    EXPECT_EQ(i, -5);
    // The double holds 2147483648 exactly, so this tests the first whole number past the int32_t
    // limit.
    EXPECT_EQ(ConverteR8ParaI4(2147483648.0, &i), DISP_E_OVERFLOW);
    uint32_t u = 0;
    EXPECT_EQ(ConverteI2ParaUI4(int16_t(-1), &u), DISP_E_OVERFLOW);
    EXPECT_EQ(ConverteUI1ParaUI4(BYTE(9), &u), S_OK);
    EXPECT_EQ(u, 9u);
    float f = 0;
    EXPECT_EQ(ConverteR8ParaR4(1e40, &f), DISP_E_OVERFLOW);
    EXPECT_EQ(ConverteI4ParaR4(7, &f), S_OK);
    EXPECT_EQ(f, 7.0f);
    double d = 0;
    EXPECT_EQ(ConverteR4ParaR8(0.25f, &d), S_OK);
    EXPECT_EQ(d, 0.25);
    uint16_t us = 0;
    EXPECT_EQ(ConverteI4ParaUI2(65536, &us), DISP_E_OVERFLOW);
    EXPECT_EQ(ConverteUI1ParaUI2(BYTE(3), &us), S_OK);
    EXPECT_EQ(us, 3);
    // The value itself would fit, so the code can only come from the null target.
    EXPECT_EQ(ConverteI4ParaUI2(1, nullptr), E_POINTER);
}

TEST(Conversoes, ParaZTCurrency) {
    CZTCurrency z;
    ConverteI2ParaZTCurrency(int16_t(-3), &z);
    EXPECT_EQ(z.m_cur.int64, -30000);
    ConverteI2ParaZTCurrency(12, &z);
    EXPECT_EQ(z.m_cur.int64, 120000);
    ConverteR4ParaZTCurrency(0.5f, &z);
    EXPECT_EQ(z.m_cur.int64, 5000);
    ConverteR8ParaZTCurrency(1.23456, &z);
    EXPECT_EQ(z.m_cur.int64, 12346);
    ConverteR8ParaZTCurrency(1e300, &z);   // does not fit: left as it was
    EXPECT_EQ(z.m_cur.int64, 12346);
    // The argument is a raw count, so -1 here means -0.0001, not minus one.
    ConverteCYParaZTCurrency(Cy(-1), &z);
    EXPECT_EQ(z.m_cur.int64, -1);
    // There is no result to compare: the call only has to return without writing through the null
    // pointer.
    ConverteCYParaZTCurrency(Cy(-1), nullptr);
}

TEST(Conversoes, Textos) {
    std::string t;
    ConverteUI2ParaTexto(65535, t);
    EXPECT_EQ(t, "65535");
    ConverteI2ParaTexto(static_cast<int16_t>(0xFFFF), t);
    EXPECT_EQ(t, "-1");
    // The most negative value has no positive counterpart in 32 bits, so negating it before
    // formatting would go wrong.
    ConverteI4ParaTexto(INT32_MIN, t);
    EXPECT_EQ(t, "-2147483648");
    ConverteUI1ParaTexto(255, t);
    EXPECT_EQ(t, "255");
    struct Caso { double x; const char* texto; };
    // The rows cover whole numbers, fractions, fifteen digits still in fixed notation, and
    // exponents with and without a fraction in the mantissa.
    const Caso casos[] = {
        {5.0, "5.00"},       {1.5, "1.5"},          {0.1, "0.1"},
        {-2.0, "-2.00"},     {0.0, "0.00"},         {1.0 / 3.0, "0.333333333333333"},
        {123456789012345.0, "123456789012345.00"},  {1e20, "1.e+20"},
        {1.5e-10, "1.5e-10"},
    };
    for (const auto& c : casos) {
        // Names the row in a failure message, since all rows share the same check.
        SCOPED_TRACE(c.texto);
        ConverteR8ParaTexto(c.x, t);
        EXPECT_EQ(t, c.texto);
    }
    ConverteR4ParaTexto(0.5f, t);
    EXPECT_EQ(t, "0.5");
    // 0.1f is not exactly 0.1, and the fifteen digits make the difference visible; 0.5f above is
    // exact.
    ConverteR4ParaTexto(0.1f, t);
    EXPECT_EQ(t, "0.100000001490116");
}
