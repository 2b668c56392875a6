/*
 * Checks reading and writing of money texts against literal values, with the Brazilian locale set
 * so that any dependence on the C library's separators would show. The tables run each case
 * through two functions at once: both overloads of the reader, or the plain and the grouped
 * writer. The remaining tests cover the limits: the character cut, ties in rounding, INT64_MIN and
 * a buffer that is too small.
 */
#include "foundation/text/MoedaTexto.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "foundation/money/ZTCurrency.h"

namespace {

CURRENCY Cy(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return c;
}

// Money texts must not follow the process locale: every test here runs under
// the Brazilian one (when the machine has it), whose separators are swapped.
class MoedaTexto : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied because a later setlocale call may overwrite what the returned
        // pointer refers to.
        m_anterior = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "pt_BR.UTF-8")) std::setlocale(LC_ALL, "C");
    }
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    void TearDown() override { std::setlocale(LC_ALL, m_anterior.c_str()); }

private:
    std::string m_anterior;
};

}  // namespace

TEST_F(MoedaTexto, LeTextosDeValor) {
    struct Caso {
        const char* texto;
        int64_t valor;
    };
    // "1.234.567" has no comma, so its first point is the decimal separator: 1,234567 is cut to
    // 1234 ten-thousandths. "12:34:56" has no separator at all and reads as the integer 123456.
    const Caso casos[] = {
        {"1.234,56", 12345600}, {"12.5", 125000},   {"-5", -50000},         {"5-", -50000},
        {"12,3456789", 123456}, {"abc", 0},         {"1.234.567", 1234},    {"", 0},
        {"R$ 10,00", 100000},   {"12:34:56", 1234560000}, {",12345", 1234},
        {"99999999999999999999999", INT64_MAX},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // Starting from -1, a value no case expects, shows that even the texts worth 0 write the
        // output.
        CURRENCY v = Cy(-1);
        ConverteTextoParaCY(c.texto, &v);
        EXPECT_EQ(v.int64, c.valor);
        EXPECT_EQ(ConverteTextoParaCY(std::string(c.texto)).int64, c.valor);
    }
}

TEST_F(MoedaTexto, LeSoOsPrimeiros25Caracteres) {
    // 25 characters: 20 digits, ',' and 4 digits; the rest is not read.
    CURRENCY v;
    ConverteTextoParaCY("00000000000000000001,2345678", &v);
    EXPECT_EQ(v.int64, 12345);
}

TEST_F(MoedaTexto, ParaInteirosArredondaMeioParaPar) {
    int32_t i = -1;
    // 2,5 and 3,5 both lie halfway between two integers; rounding halves upwards would give 3 for
    // the first.
    EXPECT_EQ(ConverteTextoParaI4("2,5", &i), S_OK);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(ConverteTextoParaI4("3,5", &i), S_OK);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(ConverteTextoParaI4(std::string("12:34:56")), 123456);
    uint16_t u = 7;
    EXPECT_NE(ConverteTextoParaUI2("70000", &u), S_OK);
    // The 7 set before the call must survive the overflow.
    EXPECT_EQ(u, 7);
    double d = 0;
    ConverteTextoParaR8("1.234,5", &d);
    EXPECT_DOUBLE_EQ(d, 1234.5);
}

TEST_F(MoedaTexto, DigitosComQuatroCasas) {
    char b[64];
    ConverteCYParaDigitos(Cy(120000), b);
    EXPECT_STREQ(b, "120000");
    ConverteCYParaDigitos(Cy(-5000), b);
    EXPECT_STREQ(b, "05000");
    // The one value whose magnitude does not fit int64_t.
    ConverteCYParaDigitos(Cy(INT64_MIN), b);
    EXPECT_STREQ(b, "9223372036854775808");
}

TEST_F(MoedaTexto, TextoComVirgula) {
    struct Caso {
        int64_t valor;
        const char* simples;
        const char* milhar;
    };
    // The cases cover both ends of the trimming: 12345678910 loses one zero and keeps three
    // decimals, while 0 and 9990000 stop at two.
    const Caso casos[] = {
        {0, "0,00", "0,00"},
        {12345000, "1234,50", "1.234,50"},
        {1234, "0,1234", "0,1234"},
        {-5000, "-0,50", "-0,50"},
        {-10000000, "-1000,00", "-1.000,00"},
        {12345678910, "1234567,891", "1.234.567,891"},
        {9990000, "999,00", "999,00"},
        {500, "0,05", "0,05"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(ConverteCYParaTexto(Cy(c.valor)), c.simples);
        EXPECT_EQ(FormataCYMilhar(Cy(c.valor)), c.milhar);
    }
}

TEST_F(MoedaTexto, CasasFixasCortamSemArredondar) {
    const CURRENCY v = Cy(12345678);   // 1234,5678
    EXPECT_EQ(FormataCYCasas(v, 2), "1.234,56");
    EXPECT_EQ(FormataCYCasas(v, 6), "1.234,567800");
    EXPECT_EQ(FormataCYCasas(v, 0), "1.234");
    EXPECT_EQ(FormataCYCasas(v, -3), "1.234");
    EXPECT_EQ(FormataCYCasas(v, 12), "1.234,56780000");
    EXPECT_EQ(FormataCYCasas(Cy(-12345678), 3), "-1.234,567");
    // 50 is 0,0050: the two decimals shown are both zero, and the 5 after them is cut.
    EXPECT_EQ(FormataCYCasas(Cy(50), 2), "0,00");
    EXPECT_EQ(FormataCYCasas(Cy(-1), 4), "-0,0001");
    EXPECT_EQ(FormataCYCasas(Cy(5000), 0), "0");
    // 999999,9999 would become 1.000.000,0 if it were rounded.
    EXPECT_EQ(FormataCYCasas(Cy(9999999999), 1), "999.999,9");
    // The longest integer part, with its sign, four points and eight decimals, is also the widest
    // text the function's buffer has to hold.
    EXPECT_EQ(FormataCYCasas(Cy(INT64_MIN), 8), "-922.337.203.685.477,58080000");
    // Six bytes take five characters and the terminator, so the cut falls just before the comma.
    char b[6];
    FormataCYCasasBuffer(v, 2, b, sizeof b);
    EXPECT_STREQ(b, "1.234");
}

TEST_F(MoedaTexto, OutrasFormas) {
    EXPECT_EQ(FormataTextoMilhar("1234567.89"), "1.234.567,89");
    EXPECT_EQ(FormataTextoMilhar("-1234"), "-1.234");
    EXPECT_EQ(FormataTextoMilhar("123"), "123");
    int32_t i = 0;
    EXPECT_EQ(CYParaInteiroCasas(Cy(123456), &i, 4), S_OK);
    EXPECT_EQ(i, 123456);
    EXPECT_EQ(CYParaInteiroCasas(Cy(123456), &i, 2), S_OK);
    // 12,3456 is 1234,56 hundredths, and the nearest integer is 1235; unlike the decimals written
    // as text, this is rounded.
    EXPECT_EQ(i, 1235);
    CURRENCY c;
    InteiroCasasParaCY(1235, &c, 2);
    // The same 1235 counts hundredths here and ten-thousandths in the next call, so the two
    // results differ by a factor of 100.
    EXPECT_EQ(c.int64, 123500);
    InteiroCasasParaCY(1235, &c, 4);
    EXPECT_EQ(c.int64, 1235);

    CZTCurrency z;
    ConverteTextoParaCurrency("-7,25", &z);
    EXPECT_EQ(z.m_cur.int64, -72500);
    EXPECT_EQ(FormataCurrencyTexto(z), "-7,25");
}
