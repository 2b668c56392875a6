/*
 * Compares whole phrases, blanks included, for both ways into the speller: the currency value and
 * the amount text. The currency tests cover wording, plurals, joins and the cut after the cents.
 * The text tests also check the padded form written back into the argument, the digit limit,
 * refusals and the output without currency names.
 */
#include "foundation/text/Extenso.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// CURRENCY counts ten-thousandths, so cents are multiplied by 100: 123456 becomes 12345600, which
// is 1234,56.
CURRENCY Reais(int64_t centavos) {
    CURRENCY c;
    c.int64 = centavos * 100;
    return c;
}

}  // namespace

TEST(ValorPorExtenso, EscreveATabelaDeValores) {
    struct Caso {
        int64_t centavos;
        const char* palavras;
    };
    // Amounts under one real keep the blank after "centavos", while larger ones lose it. The pairs
    // around 1000 and 1000000 show each choice between "e", a comma and "de".
    const Caso casos[] = {
        {0, "Zero"},
        {1, "Um centavo"},
        {5, "Cinco centavos "},
        {21, "Vinte e um centavos "},
        {100, "Um real"},
        {101, "Um real e um centavo"},
        {250, "Dois reais e cinquenta centavos"},
        {1500, "Quinze reais"},
        {1900, "Dezenove reais"},
        {10000, "Cem reais"},
        {11500, "Cento e quinze reais"},
        {19999, "Cento e noventa e nove reais e noventa e nove centavos"},
        {100000, "Um mil  reais"},
        {100001, "Um mil  reais e um centavo"},
        {100100, "Um mil e um reais"},
        {120000, "Um mil e duzentos reais"},
        {123456, "Um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {2100000, "Vinte e um mil  reais"},
        {11010000, "Cento e dez mil e cem reais"},
        {100000000, "Um milhão de reais"},
        {100000050, "Um milhão de reais e cinquenta centavos"},
        {100000100, "Um milhão e um reais"},
        {100100000, "Um milhão, um mil  reais"},
        {123456789, "Um milhão, duzentos e trinta e quatro mil, quinhentos e sessenta e sete reais e oitenta e "
                    "nove centavos"},
        {300000000, "Três milhões de reais"},
        {10110110101, "Cento e um milhões, cento e um mil, cento e um reais e um centavo"},
        {200000000000, "Dois bilhões de reais"},
        {100000000000100, "Um trilhão e um reais"},
        {-123450, "Menos um mil, duzentos e trinta e quatro reais e cinquenta centavos"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.centavos);
        EXPECT_EQ(ValorPorExtenso(Reais(c.centavos)), std::string(c.palavras));
    }
}

TEST(ValorPorExtenso, CortaAsCasasAlemDosCentavos) {
    CURRENCY c;
    // Rounding would give twenty-four cents; the expected twenty-three shows the cut.
    c.int64 = 12399;   // 1,2399
    EXPECT_EQ(ValorPorExtenso(c), "Um real e vinte e três centavos");
}

TEST(EscreveValorPorExtenso, CompletaOTextoParaAFormaDeTrabalho) {
    struct Caso {
        const char* texto;
        const char* forma;
        const char* palavras;
    };
    const Caso casos[] = {
        {"15", "000000000000000015,00", "quinze reais"},
        {"1234,5", "000000000000001234,50", "um mil, duzentos e trinta e quatro reais e cinquenta centavos"},
        {"0,05", "000000000000000000,05", "cinco centavos "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // A fresh copy for each case, because the call rewrites its argument.
        std::string valor = c.texto, saida;
        EXPECT_TRUE(EscreveValorPorExtenso(valor, saida));
        EXPECT_EQ(valor, c.forma);
        EXPECT_EQ(saida, c.palavras);
    }
}

TEST(EscreveValorPorExtenso, EscreveDezoitoDigitosInteiros) {
    // The longest accepted text, all 21 characters. A 64-bit CURRENCY stops at 15 integer digits,
    // so only the text entry reaches the quadrillions.
    std::string valor = "999999999999999999,99", saida;
    ASSERT_TRUE(EscreveValorPorExtenso(valor, saida));
    const std::string grupo = "novecentos e noventa e nove";
    EXPECT_EQ(saida, grupo + " quatrilhões, " + grupo + " trilhões, " + grupo + " bilhões, " + grupo +
                         " milhões, " + grupo + " mil, " + grupo + " reais e noventa e nove centavos");
}

TEST(EscreveValorPorExtenso, RecusaTextosForaDoContrato) {
    // The 19-digit texts meet different limits: the bare one has too many integer digits, ",5"
    // makes 21 characters where one decimal allows 20, and ",50" exceeds the full form.
    const char* recusados[] = {"1.234,56", "12a", "1234567890123456789", "1234567890123456789,5",
                               "1234567890123456789,50", "1,2,34", "12,", "12,345"};
    for (const char* t : recusados) {
        SCOPED_TRACE(t);
        // The seeded text shows that a refusal also clears the output.
        std::string valor = t, saida = "lixo";
        EXPECT_FALSE(EscreveValorPorExtenso(valor, saida));
        EXPECT_EQ(saida, "");
    }
    std::string negativo = "-1.5", saida;
    EXPECT_FALSE(EscreveValorPorExtenso(negativo, saida));
    // The sign is handled before the rest is checked, so its word stays after the point is
    // refused.
    EXPECT_EQ(saida, "menos ");
}

TEST(EscreveValorPorExtenso, SemMoedaTrocaOsNomesPorBrancoENada) {
    std::string valor = "1000000", saida;
    ASSERT_TRUE(EscreveValorPorExtenso(valor, saida, false));
    // The blank that stands in for " reais " is trimmed from the end here, but in "2,50" it
    // remains as the space before "e".
    EXPECT_EQ(saida, "um milhão de");
    valor = "2,50";
    ASSERT_TRUE(EscreveValorPorExtenso(valor, saida, false));
    EXPECT_EQ(saida, "dois e cinquenta");
}
