#include "pos/front/FitaDetalhe.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

_REG_JQIMP_ITEM_CUPOM Item(const char* codigo, const char* descricao, int64_t qtd4, int64_t preco4, int64_t desc4,
                           int64_t total4) {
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
    EXPECT_EQ(linhas[0].substr(0, 35), "012 7891234567890 FEIJAO PRETO TIP ");
    EXPECT_EQ(linhas[0].substr(0, 35).size(), 35u);
    EXPECT_EQ(linhas[0][34], ' ');
}

TEST(FitaDetalhe, FractionalQuantityAndThreeDecimalPrice) {
    auto item = Item("9", "QUEIJO", 12500, 12345, 0, 15430);
    item.cQtdFracionada = 1;
    item.cPreco3Decimais = 1;
    const auto linhas = MontaLinhasItemFita(2, item);
    EXPECT_NE(linhas[0].find("1,250UN X 1,234"), std::string::npos);
    EXPECT_EQ(linhas[0].size(), 67u);
}

TEST(FitaDetalhe, ScaleGrossValueTruncatesOrRounds) {
    REG_ITEM_VENDA_TEXTO texto;
    texto.codigo = "55";
    texto.descricao = "BANANA";
    texto.unidade = "KG";
    texto.quantidade = "0333";
    texto.valorUnitario = "299";
    texto.quantidadeFracionada = true;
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
    REG_ITEM_VENDA_TEXTO texto{"1", "X", "KG", "1,000", "10,00", "0,50", 2, true};
    const auto linhas = MontaLinhasItemBalanca(3, texto, ItemCupom(10000, 100000, 5000, 95000), false);
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[1], std::string(40, ' ') + "Descontos:     " + std::string(8, ' ') + "0,50");
    EXPECT_EQ(linhas[2], std::string(40, ' ') + "Total do Item: " + std::string(8, ' ') + "9,50");
}

TEST(FitaDetalhe, ItemTotalIsIntegerMoney) {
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
    cabecalho.vValorDescItens = 999;
    const std::vector<REG_DPL_CX_CI> itens = {
        ItemCupom(30000, 50000, 100000, 135000, true),       // 10 % of 5,00 x 3 = 1,50
        ItemCupom(20000, 100000, 10000, 180000),              // 1,00 x 2
        ItemCupom(10000, 70000, 0, 70000, false, true),       // cancelled
    };
    CalculaTotalCupom(cabecalho, itens);
    EXPECT_EQ(cabecalho.vValorDescItens, 15000 + 20000);
    EXPECT_EQ(cabecalho.vValorTotal, 135000 + 180000);
}

TEST(FitaDetalhe, LongTextIsCutTo255Bytes) {
    const auto linha = MontaRegistroLinhaFita(std::string(300, 'x'));
    EXPECT_EQ(std::strlen(linha.cLinha), 255u);
    EXPECT_EQ(linha.cLinha[255], 0);
}

TEST(FitaDetalhe, Rounding) {
    EXPECT_EQ(ArredondaMeioPar(25, 10), 2);
    EXPECT_EQ(ArredondaMeioPar(35, 10), 4);
    EXPECT_EQ(ArredondaMeioPar(-35, 10), -4);
    EXPECT_EQ(ArredondaMeioAcima(25, 10), 3);
    EXPECT_EQ(ArredondaMeioAcima(-25, 10), -3);
}
