/*
 * Checks the Automation conversions, decimal arithmetic and number formatting against worked
 * values, mostly through tables of input and expected result. Small builders turn raw scaled
 * integers into currency and decimal operands, and decimal results are compared as text, so those
 * checks also depend on VarBstrFromDec. Many failure checks load the output with a recognisable
 * number first and read it back afterwards, which proves that a failed call wrote nothing. The
 * tables lean on ties and on the last value that fits a type, where a change in rounding or range
 * order shows first.
 */
#include "platform/win/OleAuto.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/System.h"

namespace {

// Takes the raw count of ten-thousandths, not the amount: Cy(15000) is 1.5 and Cy(1) is 0.0001.
CY Cy(int64_t v) {
    CY c;
    c.int64 = v;
    return c;
}

// The value is (alto * 2^64 + mantissa) / 10^escala, so Dec(225, 2, true) is -2.25. The scale is
// not checked here, which lets a test build an invalid decimal on purpose.
DECIMAL Dec(uint64_t mantissa, int escala, bool negativo = false, uint32_t alto = 0) {
    DECIMAL d{};
    d.Lo64 = mantissa;
    d.Hi32 = alto;
    d.scale = static_cast<uint8_t>(escala);
    d.sign = negativo ? DECIMAL_NEG : 0;
    return d;
}

// Compares decimals by their printed form, so equal values held at different scales (25 and
// 25.0000) count as equal. The check inside is EXPECT because ASSERT can't be used in a function
// that returns a value.
std::string Texto(const DECIMAL& d) {
    BSTR s;
    EXPECT_EQ(VarBstrFromDec(&d, 1033, 0, &s), S_OK);
    return s;
}

}  // namespace

// The 77 must survive both overflows, one at each end of the 64-bit range; only the later
// successful calls may replace it.
TEST(OleAutoCy, SomaEDiferencaAcusamEstouroSemMexerNoDestino) {
    CY r = Cy(77);
    EXPECT_EQ(VarCyAdd(Cy(INT64_MAX), Cy(1), &r), DISP_E_OVERFLOW);
    EXPECT_EQ(r.int64, 77);
    EXPECT_EQ(VarCySub(Cy(INT64_MIN), Cy(1), &r), DISP_E_OVERFLOW);
    EXPECT_EQ(r.int64, 77);
    EXPECT_EQ(VarCyAdd(Cy(15000), Cy(-2500), &r), S_OK);
    EXPECT_EQ(r.int64, 12500);
    EXPECT_EQ(VarCySub(Cy(15000), Cy(-2500), &r), S_OK);
    EXPECT_EQ(r.int64, 17500);
}

// Two raw values multiply to eight decimals, and dividing by 10000 brings back four: 3 x 5000 =
// 15000, that is 1.5, a tie that goes to 2. INT64_MAX x 10000 does not fit 64 bits although its
// final result does, so the product needs a wider intermediate.
TEST(OleAutoCy, ProdutoExatoArredondaMeioParaPar) {
    struct Caso { int64_t a, b, esperado; };
    const Caso casos[] = {
        {25000, 25000, 62500},        // 2.5 x 2.5 = 6.25
        {1, 5000, 0},                 // 0.00005 -> 0.0000 (tie, even)
        {3, 5000, 2},                 // 0.00015 -> 0.0002 (tie, even)
        {-3, 5000, -2},
        {-1, 5000, 0},
        {3, 5001, 2},                 // 0.00015003 -> 0.0002
        {2500000, 1800, 450000},      // 250.00 x 0.18
        {INT64_MAX, 10000, INT64_MAX},
        {INT64_MIN, 10000, INT64_MIN},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.a) + " x " + std::to_string(c.b));
        CY r = Cy(-1);
        ASSERT_EQ(VarCyMul(Cy(c.a), Cy(c.b), &r), S_OK);
        EXPECT_EQ(r.int64, c.esperado);
    }
    // The second case is INT64_MIN times -1.0, whose result, 2^63, is just one above the largest
    // currency value.
    CY r = Cy(9);
    EXPECT_EQ(VarCyMul(Cy(INT64_MAX), Cy(20000), &r), DISP_E_OVERFLOW);
    EXPECT_EQ(VarCyMul(Cy(INT64_MIN), Cy(-10000), &r), DISP_E_OVERFLOW);
    EXPECT_EQ(r.int64, 9);
}

TEST(OleAutoCy, DeDoubleArredondaOProdutoPorDezMilParaPar) {
    struct Caso { double x; int64_t esperado; };
    const Caso casos[] = {
        {0.3, 3000},     {1.23456, 12346},  {0.00005, 0},     {0.00025, 2},
        {-0.00025, -2},  {0.00035, 4},      {2.00005, 20000}, {-1234.5, -12345000},
        {922337203685477.0, 9223372036854769664},   // the double nearest the product
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.x);
        CY r = Cy(-1);
        ASSERT_EQ(VarCyFromR8(c.x, &r), S_OK);
        EXPECT_EQ(r.int64, c.esperado);
    }
    // 1e15 scales to 1e19, past the limit of about 9.22e18. NaN compares false with both bounds,
    // so a range test written as "below minimum or above maximum" would let it through.
    CY r = Cy(5);
    EXPECT_EQ(VarCyFromR8(1e15, &r), DISP_E_OVERFLOW);
    EXPECT_EQ(VarCyFromR8(-1e15, &r), DISP_E_OVERFLOW);
    EXPECT_EQ(VarCyFromR8(std::nan(""), &r), DISP_E_OVERFLOW);
    EXPECT_EQ(VarCyFromR8(std::numeric_limits<double>::infinity(), &r), DISP_E_OVERFLOW);
    EXPECT_EQ(r.int64, 5);
}

TEST(OleAutoCy, InteirosEReais) {
    CY r;
    ASSERT_EQ(VarCyFromI4(-3, &r), S_OK);
    EXPECT_EQ(r.int64, -30000);
    ASSERT_EQ(VarCyFromI2(-32768, &r), S_OK);
    EXPECT_EQ(r.int64, -327680000);
    ASSERT_EQ(VarCyFromUI1(255, &r), S_OK);
    EXPECT_EQ(r.int64, 2550000);
    ASSERT_EQ(VarCyFromI4(INT32_MIN, &r), S_OK);
    // The cast comes before the multiplication so that the expected value is computed in 64 bits;
    // in int it would overflow.
    EXPECT_EQ(r.int64, int64_t(INT32_MIN) * 10000);
    double d = 0;
    ASSERT_EQ(VarR8FromCy(Cy(12345), &d), S_OK);
    EXPECT_DOUBLE_EQ(d, 1.2345);
    float f = 0;
    ASSERT_EQ(VarR4FromCy(Cy(-25000), &f), S_OK);
    EXPECT_FLOAT_EQ(f, -2.5f);
}

// In the overflow rows 99 is the preset of v, so the same comparison checks both the converted
// value and the untouched output.
TEST(OleAutoInteiros, MoedaParaInteiroArredondaParaParEAcusaEstouro) {
    struct Caso { int64_t cy; HRESULT hr; LONG esperado; };
    const Caso casos[] = {
        {25000, S_OK, 2},
        {35000, S_OK, 4},
        {-25000, S_OK, -2},
        {-35000, S_OK, -4},
        {25001, S_OK, 3},
        {21474836470000, S_OK, INT32_MAX},
        {21474836480000, DISP_E_OVERFLOW, 99},   // 2147483648.0
        {-21474836480000, S_OK, INT32_MIN},
        {-21474836490000, DISP_E_OVERFLOW, 99},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cy);
        LONG v = 99;
        EXPECT_EQ(VarI4FromCy(Cy(c.cy), &v), c.hr);
        EXPECT_EQ(v, c.esperado);
    }
    BYTE b = 7;
    // The range applies to the rounded value, not to the input. 255.5 ties up to 256 and fails,
    // while 254.5 ties down to 254 and -0.5 becomes 0, which an unsigned type can hold.
    EXPECT_EQ(VarUI1FromCy(Cy(2555000), &b), DISP_E_OVERFLOW);   // 255.5 -> 256
    EXPECT_EQ(VarUI1FromCy(Cy(2545000), &b), S_OK);
    EXPECT_EQ(b, 254);
    EXPECT_EQ(VarUI1FromCy(Cy(-5000), &b), S_OK);   // -0.5 -> 0
    EXPECT_EQ(b, 0);
    SHORT s = 0;
    EXPECT_EQ(VarI2FromCy(Cy(-327685000), &s), S_OK);   // -32768.5 -> -32768
    EXPECT_EQ(s, -32768);
    EXPECT_EQ(VarI2FromCy(Cy(327675000), &s), DISP_E_OVERFLOW);   // 32767.5 -> 32768
    USHORT us = 0;
    EXPECT_EQ(VarUI2FromCy(Cy(655350000), &us), S_OK);
    EXPECT_EQ(us, 65535);
    ULONG ul = 0;
    // -1.0 is a whole number, so no rounding can bring it into the unsigned range.
    EXPECT_EQ(VarUI4FromCy(Cy(-10000), &ul), DISP_E_OVERFLOW);
}

TEST(OleAutoInteiros, RealParaInteiroArredondaParaPar) {
    LONG v = 0;
    EXPECT_EQ(VarI4FromR8(2.5, &v), S_OK);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(VarI4FromR8(-3.5, &v), S_OK);
    EXPECT_EQ(v, -4);
    // The same half behaves differently at the two ends: 2147483647.5 goes to the even 2147483648,
    // which does not fit, while -2147483648.5 goes to the even -2147483648, which does.
    EXPECT_EQ(VarI4FromR8(2147483647.5, &v), DISP_E_OVERFLOW);
    EXPECT_EQ(VarI4FromR8(-2147483648.5, &v), S_OK);
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_EQ(VarI4FromR8(std::nan(""), &v), DISP_E_OVERFLOW);
    EXPECT_EQ(VarI4FromR4(1e20f, &v), DISP_E_OVERFLOW);
    BYTE b = 0;
    EXPECT_EQ(VarUI1FromR8(254.5, &b), S_OK);
    EXPECT_EQ(b, 254);
    // -0.6 rounds to -1 and is refused, unlike -0.5, which would round to 0.
    EXPECT_EQ(VarUI1FromR8(-0.6, &b), DISP_E_OVERFLOW);
    EXPECT_EQ(VarUI1FromI2(256, &b), DISP_E_OVERFLOW);
    EXPECT_EQ(VarUI1FromI4(-1, &b), DISP_E_OVERFLOW);
    SHORT s = 0;
    EXPECT_EQ(VarI2FromI4(40000, &s), DISP_E_OVERFLOW);
    EXPECT_EQ(VarI2FromUI1(200, &s), S_OK);
    EXPECT_EQ(s, 200);
    float f = 0;
    // 1e39 is finite as a double but above the float maximum of about 3.4e38; it must be reported,
    // not turned into infinity.
    EXPECT_EQ(VarR4FromR8(1e39, &f), DISP_E_OVERFLOW);
    EXPECT_EQ(VarR4FromR8(0.5, &f), S_OK);
    EXPECT_EQ(f, 0.5f);
    ULONG ul = 0;
    EXPECT_EQ(VarUI4FromR8(4294967295.0, &ul), S_OK);
    EXPECT_EQ(ul, 4294967295u);
    EXPECT_EQ(VarUI4FromR8(4294967295.5, &ul), DISP_E_OVERFLOW);
}

// Fifteen digits hide the binary error of a double: 2.675 is stored slightly below that value yet
// comes out as 2.675. Large numbers lose their tail to zeros, and 1e-30, under the 28th decimal,
// becomes 0 with S_OK and not an error.
TEST(OleAutoDecimal, DeDoubleGuardaQuinzeAlgarismos) {
    struct Caso { double x; const char* texto; };
    const Caso casos[] = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {-1234.5, "-1234.5"},
        {123456789012345678.0, "123456789012346000"},
        {1e-28, "0.0000000000000000000000000001"},
        {1e-30, "0"},
        {0.0, "0"},
        {2.675, "2.675"},
        {45.0, "45"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        DECIMAL d;
        ASSERT_EQ(VarDecFromR8(c.x, &d), S_OK);
        EXPECT_EQ(Texto(d), c.texto);
    }
    // A 96-bit mantissa ends near 7.9e28, so 1e30 can't be held even with scale 0.
    DECIMAL d = Dec(7, 0);
    EXPECT_EQ(VarDecFromR8(1e30, &d), DISP_E_OVERFLOW);
    EXPECT_EQ(VarDecFromR8(std::nan(""), &d), DISP_E_OVERFLOW);
    EXPECT_EQ(VarDecFromR8(-std::numeric_limits<double>::infinity(), &d), DISP_E_OVERFLOW);
    EXPECT_EQ(Texto(d), "7");
}

TEST(OleAutoDecimal, ProdutoExatoOuArredondadoParaCaber) {
    // Mantissas multiply and scales add: 15 x 225 = 3375 with scale 1 + 2 = 3, and the one
    // negative operand makes the result negative.
    DECIMAL a = Dec(15, 1), b = Dec(225, 2, true), r;
    ASSERT_EQ(VarDecMul(&a, &b, &r), S_OK);
    EXPECT_EQ(Texto(r), "-3.375");

    // 28 decimals at most: 0.1^15 squared is below the last one.
    DECIMAL m = Dec(1, 15);
    ASSERT_EQ(VarDecMul(&m, &m, &r), S_OK);
    EXPECT_EQ(Texto(r), "0");
    DECIMAL q = Dec(5, 14);   // 0.00000000000005 squared = 25e-28
    ASSERT_EQ(VarDecMul(&q, &q, &r), S_OK);
    EXPECT_EQ(Texto(r), "0.0000000000000000000000000025");
    DECIMAL t = Dec(15, 15);   // 15e-15 squared = 225e-30 -> 2e-28 (ties to even)
    ASSERT_EQ(VarDecMul(&t, &t, &r), S_OK);
    EXPECT_EQ(Texto(r), "0.0000000000000000000000000002");

    // The largest mantissa times 1.0 stays; times 10 with scale 0 overflows.
    DECIMAL maior = Dec(UINT64_MAX, 0, false, UINT32_MAX), um = Dec(10, 1), dez = Dec(10, 0);
    // 1.0 is stored as 10 with scale 1, so the raw product is ten times too wide for 96 bits.
    // Dropping one digit lowers the scale to 0 and loses nothing; times 10 with scale 0 there is
    // no decimal left to drop.
    ASSERT_EQ(VarDecMul(&maior, &um, &r), S_OK);
    EXPECT_EQ(Texto(r), "79228162514264337593543950335");
    EXPECT_EQ(VarDecMul(&maior, &dez, &r), DISP_E_OVERFLOW);
    // With room in the scale the product is rounded to fit instead.
    DECIMAL maiorFracao = Dec(UINT64_MAX, 10, false, UINT32_MAX);
    // The raw product needs one digit removed, which takes the scale from 10 to 9; the digit is a
    // zero, so the value stays exact.
    ASSERT_EQ(VarDecMul(&maiorFracao, &dez, &r), S_OK);
    EXPECT_EQ(Texto(r), "79228162514264337593.543950335");
}

// Two limits end a repeating quotient. 1/3 stops at 28 decimals, the largest scale; 1000/3 stops
// at 26, because a 27th would need a mantissa of about 3.3e29.
TEST(OleAutoDecimal, QuocienteComTodosOsAlgarismosQueCabem) {
    struct Caso { DECIMAL a, b; const char* texto; };
    const Caso casos[] = {
        {Dec(1, 0), Dec(3, 0), "0.3333333333333333333333333333"},
        {Dec(2, 0), Dec(3, 0), "0.6666666666666666666666666667"},
        {Dec(10, 0), Dec(4, 0), "2.5"},
        {Dec(1, 0), Dec(1, 2), "100"},
        {Dec(25000000, 4), Dec(100, 0), "25"},
        {Dec(1000, 0, true), Dec(3, 0), "-333.33333333333333333333333333"},
        {Dec(0, 0), Dec(3, 0), "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        DECIMAL r;
        ASSERT_EQ(VarDecDiv(&c.a, &c.b, &r), S_OK);
        EXPECT_EQ(Texto(r), c.texto);
    }
    // The divisor is 0.000, so zero must be recognised by the mantissa whatever the scale.
    // Dividing the largest value by 0.01 multiplies it by 100 and overflows; r keeps its 4 through
    // both failures.
    DECIMAL um = Dec(1, 0), zero = Dec(0, 3), r = Dec(4, 0);
    EXPECT_EQ(VarDecDiv(&um, &zero, &r), DISP_E_DIVBYZERO);
    DECIMAL maior = Dec(UINT64_MAX, 0, false, UINT32_MAX), centesimo = Dec(1, 2);
    EXPECT_EQ(VarDecDiv(&maior, &centesimo, &r), DISP_E_OVERFLOW);
    EXPECT_EQ(Texto(r), "4");
}

// The tie is decided on all the dropped digits: 2.500051 leaves 51 after four decimals, more than
// half, so it rounds up, where a lone 5 after an even digit would not.
TEST(OleAutoDecimal, ParaMoedaArredondaMeioParaPar) {
    struct Caso { DECIMAL d; int64_t esperado; };
    const Caso casos[] = {
        {Dec(250005, 5), 25000},          // 2.50005 -> 2.5000
        {Dec(250015, 5), 25002},          // 2.50015 -> 2.5002
        {Dec(250015, 5, true), -25002},
        {Dec(2500051, 6), 25001},         // just above the tie
        {Dec(12, 0), 120000},
        {Dec(12345, 4), 12345},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        CY r = Cy(-1);
        ASSERT_EQ(VarCyFromDec(&c.d, &r), S_OK);
        EXPECT_EQ(r.int64, c.esperado);
    }
    DECIMAL grande = Dec(922337203685478ull, 0);
    CY r = Cy(3);
    EXPECT_EQ(VarCyFromDec(&grande, &r), DISP_E_OVERFLOW);
    EXPECT_EQ(r.int64, 3);
    // 2^63 at scale 4 is the exact magnitude of the lowest currency value; it fits only because
    // the sign is negative.
    DECIMAL menor = Dec(9223372036854775808ull, 4, true);
    ASSERT_EQ(VarCyFromDec(&menor, &r), S_OK);
    EXPECT_EQ(r.int64, INT64_MIN);

    DECIMAL d;
    // The opposite direction: negating INT64_MIN in 64 signed bits would overflow, so the
    // magnitude has to be taken as unsigned.
    ASSERT_EQ(VarDecFromCy(Cy(INT64_MIN), &d), S_OK);
    EXPECT_EQ(Texto(d), "-922337203685477.5808");
    ASSERT_EQ(VarDecFromI2(-7, &d), S_OK);
    EXPECT_EQ(Texto(d), "-7");
    // 28 is the largest valid scale; 29 is a malformed argument, reported apart from overflow.
    DECIMAL escalaInvalida = Dec(1, 29);
    EXPECT_EQ(VarCyFromDec(&escalaInvalida, &r), E_INVALIDARG);
}

TEST(OleAutoTexto, MoedaComPontoSemZerosAMais) {
    struct Caso { int64_t cy; const char* texto; };
    const Caso casos[] = {
        {12345000, "1234.5"}, {-5000, "-0.5"}, {12345670000, "1234567"},
        {1234, "0.1234"},     {0, "0"},        {INT64_MIN, "-922337203685477.5808"},
    };
    for (const auto& c : casos) {
        BSTR s;
        ASSERT_EQ(VarBstrFromCy(Cy(c.cy), 1033, LOCALE_NOUSEROVERRIDE, &s), S_OK);
        EXPECT_EQ(s, c.texto);
    }
}

namespace {

// Formats with Brazilian separators and returns a marker text on failure, so a refused call shows
// up as a mismatch in the caller. The parameter order differs from the field order of NUMBERFMTA,
// which the braces below fill by position.
std::string Formata(const char* valor, UINT casas, UINT ordemNegativa = 1, UINT zero = 1,
                    UINT grupo = 3) {
    char decimal[] = ",";
    char milhar[] = ".";
    const NUMBERFMTA f{casas, zero, grupo, decimal, milhar, ordemNegativa};
    char saida[100];
    const int n = GetNumberFormatA(1033, 0, valor, &f, saida, sizeof saida);
    if (n == 0) return "<falhou>";
    EXPECT_EQ(n, static_cast<int>(std::strlen(saida)) + 1);
    return saida;
}

}  // namespace

// Rounding works on the decimal text, so 1.235 is a true half and gives 1,24. A carry can add a
// digit and with it a separator: 999.995 becomes 1.000,00. The sign is decided after rounding.
TEST(OleAutoFormato, NumeroBrasileiro) {
    struct Caso { const char* valor; UINT casas; const char* esperado; };
    const Caso casos[] = {
        {"1234.5", 2, "1.234,50"},
        {"-0.5", 2, "-0,50"},
        {"1234567", 0, "1.234.567"},
        {"0.1234", 4, "0,1234"},
        {"1.235", 2, "1,24"},        // half away from zero
        {"-1.235", 2, "-1,24"},
        {"1.2349", 2, "1,23"},
        {"999.995", 2, "1.000,00"},
        {"-0.001", 2, "0,00"},       // nothing left to be negative
        {".5", 1, "0,5"},
        {"123", 3, "123,000"},
        {"922337203685477.5808", 4, "922.337.203.685.477,5808"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(Formata(c.valor, c.casas), c.esperado);
    }
    EXPECT_EQ(Formata("-1.5", 1, 0), "(1,5)");
    EXPECT_EQ(Formata("-1.5", 1, 2), "- 1,5");
    EXPECT_EQ(Formata("-1.5", 1, 3), "1,5-");
    EXPECT_EQ(Formata("-1.5", 1, 4), "1,5 -");
    EXPECT_EQ(Formata("0.5", 1, 1, 0), ",5");
    EXPECT_EQ(Formata("1234567", 0, 1, 1, 0), "1234567");
    // Grouping 32 takes three digits from the right and then pairs: 678, 45, 23, and the 1 left
    // over.
    EXPECT_EQ(Formata("12345678", 0, 1, 1, 32), "1.23.45.678");
}

TEST(OleAutoFormato, FalhasERespostaDoTamanho) {
    char decimal[] = ",";
    char milhar[] = ".";
    const NUMBERFMTA f{2, 1, 3, decimal, milhar, 1};
    // Eight characters plus the terminator. The buffer of 8 below is therefore short by exactly
    // the terminator.
    EXPECT_EQ(GetNumberFormatA(1033, 0, "1234.5", &f, nullptr, 0), 9);   // "1.234,50"
    char pequeno[8];
    EXPECT_EQ(GetNumberFormatA(1033, 0, "1234.5", &f, pequeno, sizeof pequeno), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char saida[32];
    // The input syntax is fixed whatever the format says: "1,5" is refused even though the
    // format's decimal separator is a comma. The empty text and a lone "-" fail for having no
    // digits.
    for (const char* invalido : {"", "-", "1.2.3", "1,5", " 1", "1-", "abc"}) {
        SCOPED_TRACE(invalido);
        EXPECT_EQ(GetNumberFormatA(1033, 0, invalido, &f, saida, sizeof saida), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(GetNumberFormatA(1033, 0, "1", nullptr, saida, sizeof saida), 0);
    // The number and format are valid here, so the flag alone causes the refusal.
    EXPECT_EQ(GetNumberFormatA(1033, LOCALE_NOUSEROVERRIDE, "1", &f, saida, sizeof saida), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(GetNumberFormatA(1033, 0, "1", &f, saida, -1), 0);
    const NUMBERFMTA casasDemais{10, 1, 3, decimal, milhar, 1};
    EXPECT_EQ(GetNumberFormatA(1033, 0, "1", &casasDemais, saida, sizeof saida), 0);
}
