/*
 * Checks the tape's text and the coupon's money without a printer or a window. The first tests
 * compare lines and totals with literal results; a seeded run then builds thousands of random
 * items, computes gross and discount with arithmetic of its own and compares them with the code
 * under test. Two small builders make the item records, with money and quantities as integers of 4
 * implied decimals, while the entry fields take price and discount with 8.
 */
#include "pos/front/FitaDetalhe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "foundation/money/Arredondamento.h"

namespace {

_REG_JQIMP_ITEM_CUPOM Item(const char* codigo, const char* descricao, int64_t qtd4, int64_t preco4, int64_t desc4,
                           int64_t total4) {
    // The zeroed record ends the copied texts and leaves both decimal flags off, so by default
    // quantities print whole and prices with 2 decimals. total4 is the amount after the discount.
    _REG_JQIMP_ITEM_CUPOM item{};
    std::strncpy(item.cCodigo, codigo, sizeof item.cCodigo - 1);
    std::strncpy(item.cDescricao, descricao, sizeof item.cDescricao - 1);
    std::strcpy(item.cUnidade, "UN");
    item.vQuantidade.int64 = qtd4;
    item.vPrecoUnitario.int64 = preco4;
    item.vDesconto.int64 = desc4;
    item.vTotalItem.int64 = total4;
    return item;
}

REG_DPL_CX_CI ItemCupom(int64_t qtd4, int64_t preco4, int64_t desc4, int64_t final4, bool percentual = false,
                        bool cancelado = false) {
    REG_DPL_CX_CI item{};
    item.vQuantidade = qtd4;
    item.vValorUnitario = preco4;
    // A discount per unit, or a percentage when the flag is set: 100000 is then 10 %.
    item.vValorDescUnit = desc4;
    item.vValorFinalVenda = final4;
    item.cDescontoEmPercentual = percentual ? 1 : 0;
    item.cCancelado = cancelado ? 1 : 0;
    return item;
}

}  // namespace

TEST(FitaDetalhe, ItemLineIs67Characters) {
    const auto linhas = MontaLinhasItemFita(1, Item("123", "ARROZ", 20000, 100000, 0, 200000));
    ASSERT_EQ(linhas.size(), 1u);
    // Left part 13 + 22 = 35 characters, value part 11 + 16 + 5 = 32.
    EXPECT_EQ(linhas[0], std::string("001 123 ARROZ") + std::string(22, ' ') + "2UN X 10,00" +
                             std::string(16, ' ') + "20,00");
    EXPECT_EQ(linhas[0].size(), 67u);
}

TEST(FitaDetalhe, DiscountAddsTwoRightAlignedLines) {
    const auto linhas = MontaLinhasItemFita(1, Item("123", "ARROZ", 20000, 100000, 10000, 190000));
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].substr(62), "20,00");   // gross value: total plus discount
    EXPECT_EQ(linhas[1], "Desconto Item " + std::string(49, ' ') + "1,00");
    EXPECT_EQ(linhas[2], "Total Item " + std::string(51, ' ') + "19,00");
    for (const auto& l : linhas) EXPECT_EQ(l.size(), 67u);
}

TEST(FitaDetalhe, LongDescriptionIsCutAt34AndASpace) {
    const auto linhas =
        MontaLinhasItemFita(12, Item("7891234567890", "FEIJAO PRETO TIPO 1 PACOTE 1KG", 10000, 85000, 0, 85000));
    // Number and code take 18 characters with their spaces, which leaves 16 for the description
    // before the cut at 34.
    EXPECT_EQ(linhas[0].substr(0, 35), "012 7891234567890 FEIJAO PRETO TIP ");
    EXPECT_EQ(linhas[0].substr(0, 35).size(), 35u);
    EXPECT_EQ(linhas[0][34], ' ');
}

TEST(FitaDetalhe, FractionalQuantityAndThreeDecimalPrice) {
    auto item = Item("9", "QUEIJO", 12500, 12345, 0, 15430);
    item.cQtdFracionada = 1;
    item.cPreco3Decimais = 1;
    const auto linhas = MontaLinhasItemFita(2, item);
    // The quantity 1,25 is filled up to 3 decimals, while the price 1,2345 loses its last digit
    // and does not become 1,235.
    EXPECT_NE(linhas[0].find("1,250UN X 1,234"), std::string::npos);
    EXPECT_EQ(linhas[0].size(), 67u);
}

TEST(FitaDetalhe, ScaleGrossValueTruncatesOrRounds) {
    REG_ITEM_VENDA_TEXTO texto;
    texto.codigo = "55";
    texto.descricao = "BANANA";
    texto.unidade = "KG";
    // Digits without a comma, so the line builder has to place it: 3 decimals for the fractional
    // quantity, 2 for the price by default.
    texto.quantidade = "0333";
    texto.valorUnitario = "299";
    texto.quantidadeFracionada = true;
    // 2,99 x 0,333 = 0,99567, a value for which truncating and rounding give different cents. The
    // final value 9900 is not printed, as there is no discount.
    const REG_DPL_CX_CI item = ItemCupom(3330, 29900, 0, 9900);
    const auto truncada = MontaLinhasItemBalanca(1, texto, item, true);
    const auto arredondada = MontaLinhasItemBalanca(1, texto, item, false);
    ASSERT_EQ(truncada.size(), 1u);
    EXPECT_EQ(truncada[0].size(), 67u);
    EXPECT_EQ(truncada[0].substr(0, 35), "001 55 BANANA" + std::string(22, ' '));
    EXPECT_NE(truncada[0].find("0,333KG x 2,99 "), std::string::npos);
    EXPECT_EQ(truncada[0].substr(63), "0,99");
    EXPECT_EQ(arredondada[0].substr(63), "1,00");
}

TEST(FitaDetalhe, ScaleDiscountLines) {
    // These texts already have their commas and must pass unchanged. The discount line prints the
    // text 0,50, while the item total comes from the record's 95000.
    REG_ITEM_VENDA_TEXTO texto{"1", "X", "KG", "1,000", "10,00", "0,50", 2, true};
    const auto linhas = MontaLinhasItemBalanca(3, texto, ItemCupom(10000, 100000, 5000, 95000), false);
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[1], std::string(40, ' ') + "Descontos:     " + std::string(8, ' ') + "0,50");
    EXPECT_EQ(linhas[2], std::string(40, ' ') + "Total do Item: " + std::string(8, ' ') + "9,50");
}

TEST(FitaDetalhe, ItemTotalIsIntegerMoney) {
    // Prices and discounts have 8 implied decimals, quantities and results 4. The fourth row is
    // 15,00 less 10 % = 13,50; the fifth takes 1,00 off each of two units, 20,00 - 2,00 = 18,00.
    struct Caso {
        int64_t preco8;
        int casasPreco;
        int64_t qtd4;
        bool trunca;
        int64_t desc8;
        bool percentual;
        int64_t esperado4;
    } casos[] = {
        {100500000, 3, 30000, false, 0, false, 30200},        // 1,005 x 3 = 3,015 -> 3,02
        {100500000, 3, 30000, true, 0, false, 30100},         // truncating: 3,01
        {100500000, 2, 30000, false, 0, false, 30000},        // shown with 2 decimals: 1,00 x 3
        {500000000, 2, 30000, false, 1000000000, true, 135000},   // 10 % on 5,00 x 3
        {1000000000, 2, 20000, false, 100000000, false, 180000},  // 1,00 off 10,00 x 2
    };
    for (const Caso& c : casos) {
        CCamposValorItem campos;
        campos.valorUnitario8 = c.preco8;
        campos.casasValorUnitario = c.casasPreco;
        campos.quantidade4 = c.qtd4;
        campos.desconto8 = c.desc8;
        campos.descontoPercentual = c.percentual;
        EXPECT_EQ(CalculaTotalItem(campos, c.trunca), c.esperado4) << c.preco8 << " x " << c.qtd4;
    }
}

TEST(FitaDetalhe, CouponTotalsSkipCancelledItems) {
    REG_DPL_CX_CC cabecalho{};
    // A leftover value that must vanish, which shows that the totals are set anew and not added
    // to.
    cabecalho.vValorDescItens = 999;
    const std::vector<REG_DPL_CX_CI> itens = {
        ItemCupom(30000, 50000, 100000, 135000, true),       // 10 % of 5,00 x 3 = 1,50
        ItemCupom(20000, 100000, 10000, 180000),              // 1,00 x 2
        ItemCupom(10000, 70000, 0, 70000, false, true),       // cancelled
    };
    CalculaTotalCupom(cabecalho, itens);
    // 10 % of 5,00 is 0,50 per unit, times 3 makes 1,50; 1,00 times 2 makes 2,00. The cancelled
    // 7,00 enters neither sum.
    EXPECT_EQ(cabecalho.vValorDescItens, 15000 + 20000);
    EXPECT_EQ(cabecalho.vValorTotal, 135000 + 180000);
}

namespace {

// Half to even of numerador / divisor, for positive numbers: the test's own
// arithmetic, apart from the till's.
int64_t MetadePar(__int128 numerador, __int128 divisor) {
    __int128 q = numerador / divisor;
    const __int128 r = numerador % divisor;
    // On an exact half, q goes up only when odd: 25 / 10 stays 2 and 35 / 10 becomes 4. A negative
    // remainder would never pass these tests, hence positive numbers only.
    if (r * 2 > divisor || (r * 2 == divisor && q % 2 != 0)) ++q;
    return static_cast<int64_t>(q);
}

}  // namespace

// Seeded sales of random items (prices of 2 or 3 decimals, quantities of 0
// to 3 decimals, percentage and value discounts, truncating and rounding
// printers): the item total the screen gives is the gross less the item's
// discount kept in cents (per unit, then per item, half to even), and the
// coupon's totals are the sums of what the items hold, to the cent.
TEST(FitaDetalhe, CouponTotalsAreTheSumsOfTheItemsForThousandsOfSeededSales) {
    // Fixed seeds make a failure repeatable, and the trace names the seed. The standard leaves the
    // distribution's algorithm open, so another library may draw other sales from the same seed.
    for (uint32_t semente : {20261214u, 7u, 1234567u}) {
        SCOPED_TRACE(semente);
        std::mt19937 gerador(semente);
        const auto sorteia = [&gerador](int64_t de, int64_t ate) {
            return std::uniform_int_distribution<int64_t>(de, ate)(gerador);
        };
        for (int venda = 0; venda < 1000; ++venda) {
            const bool trunca = sorteia(0, 3) == 0;
            std::vector<REG_DPL_CX_CI> itens;
            int64_t somaTotais = 0, somaDescontos = 0;
            const int quantidadeItens = static_cast<int>(sorteia(1, 8));
            for (int i = 0; i < quantidadeItens; ++i) {
                CCamposValorItem campos;
                campos.casasValorUnitario = sorteia(0, 4) == 0 ? 3 : 2;
                // Smallest price step in 4 decimals: 10 is 0,001 and 100 is 0,01. Prices thus
                // reach 50,000 with 3 decimals and 500,00 with 2.
                const int64_t passoPreco = campos.casasValorUnitario == 3 ? 10 : 100;
                const int64_t preco4 = sorteia(1, 50000) * passoPreco;
                campos.valorUnitario8 = preco4 * 10000;
                campos.casasQuantidade = static_cast<int>(sorteia(0, 3));
                const int64_t passoQtd = campos.casasQuantidade == 0 ? 10000 : campos.casasQuantidade == 1 ? 1000
                                         : campos.casasQuantidade == 2                                   ? 100
                                                                                                         : 10;
                // At least one step, so never zero, and at most one step above 4 units: 5 with no
                // decimals, 4,001 with 3.
                const int64_t qtd4 = sorteia(1, 40000 / passoQtd + 1) * passoQtd;
                campos.quantidade4 = qtd4;
                campos.descontoPercentual = sorteia(0, 1) == 1;
                // A percentage of 0,01 to 99,99, or a value below the unit price.
                const int64_t desconto4 = campos.descontoPercentual ? sorteia(1, 9999) * 100
                                                                    : sorteia(0, std::max<int64_t>(preco4 / 100 - 1, 0)) * 100;
                // The draw is in whole cents. Its upper limit is held at 0 because a price under
                // 0,01 would otherwise give a range that ends below its start.
                campos.desconto8 = desconto4 * 10000;

                const __int128 produto = static_cast<__int128>(preco4) * qtd4;   // 8 decimals
                // Adding half a cent before dividing rounds half away from zero, which is correct
                // here because the product is positive.
                const int64_t bruto2 = trunca ? static_cast<int64_t>(produto / 1000000)
                                              : static_cast<int64_t>((produto + 500000) / 1000000);
                // Price and percentage bring 4 decimals each, and the percent sign two more;
                // dividing by 10^8 leaves cents: 50000 * 100000 / 10^8 = 50, or 0,50.
                const int64_t unitario2 = campos.descontoPercentual
                                              ? MetadePar(static_cast<__int128>(preco4) * desconto4, 100000000)
                                              : MetadePar(desconto4, 100);
                const int64_t desconto2 = MetadePar(static_cast<__int128>(unitario2) * qtd4, 10000);
                // Rounding per unit can push the discount past the gross: 99,99 % of 0,019 rounds
                // to 0,02, times 4 is 0,08, against 0,07 truncated. A sale that loses all its
                // items this way still compares zero with zero.
                if (desconto2 > bruto2) continue;   // refused by the discount limit

                const int64_t total4 = CalculaTotalItem(campos, trunca);
                ASSERT_EQ(total4, (bruto2 - desconto2) * 100)
                    << preco4 << " x " << qtd4 << " less " << desconto4 << (campos.descontoPercentual ? " %" : "");
                // The item stores the total just computed, as the coupon's sum relies on that
                // value.
                REG_DPL_CX_CI item = ItemCupom(qtd4, preco4, desconto4, total4, campos.descontoPercentual);
                itens.push_back(item);
                somaTotais += total4;
                // The expected discount comes from this test's own rounding, so it does not repeat
                // an error of the function that fills the header.
                somaDescontos += desconto2 * 100;
            }
            REG_DPL_CX_CC cabecalho{};
            CalculaTotalCupom(cabecalho, itens);
            ASSERT_EQ(cabecalho.vValorTotal, somaTotais) << "sale " << venda;
            ASSERT_EQ(cabecalho.vValorDescItens, somaDescontos) << "sale " << venda;
        }
    }
}

TEST(FitaDetalhe, LongTextIsCutTo255Bytes) {
    const auto linha = MontaRegistroLinhaFita(std::string(300, 'x'));
    EXPECT_EQ(std::strlen(linha.cLinha), 255u);
    // The last byte of the 256 stays zero as the terminator.
    EXPECT_EQ(linha.cLinha[255], 0);
}

// The tape's figures round by the money rules: half to even for the
// discounts, half away from zero for the printer's product.
TEST(FitaDetalhe, Rounding) {
    using namespace zt_money_arredonda;
    // 2,5 goes down to 2 and 3,5 up to 4, both to the even neighbour, while the other rule takes
    // 2,5 to 3. The negative cases show that the sign does not change the size of the result.
    EXPECT_EQ(UnidadesMeioParaPar(25, 10), 2);
    EXPECT_EQ(UnidadesMeioParaPar(35, 10), 4);
    EXPECT_EQ(UnidadesMeioParaPar(-35, 10), -4);
    EXPECT_EQ(UnidadesMeioLongeDoZero(25, 10), 3);
    EXPECT_EQ(UnidadesMeioLongeDoZero(-25, 10), -3);
}
