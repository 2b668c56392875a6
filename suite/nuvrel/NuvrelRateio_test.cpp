// The coupon discount spread over the items.
#include <gtest/gtest.h>

#include <vector>

#include "contracts/servers/IZTJQ_Caixa.h"
#include "suite/nuvrel/Nuvrel.h"

namespace {

constexpr int64_t k8 = 100000000;   // one unit in 1e-8

std::vector<tagREG_JQ_CX_CIPS> Itens(const std::vector<std::pair<int64_t, uint8_t>>& valores) {
    std::vector<tagREG_JQ_CX_CIPS> itens;
    for (const auto& [valor, status] : valores) {
        tagREG_JQ_CX_CIPS i{};
        i.vValorFinalVenda = valor;
        i.cStatus = status;
        itens.push_back(i);
    }
    return itens;
}

int64_t Soma(const std::vector<tagREG_JQ_CX_CIPS>& itens) {
    int64_t s = 0;
    for (const auto& i : itens)
        if (i.cStatus == 0) s += i.vValorFinalVenda;
    return s;
}

}  // namespace

TEST(RateioDesconto, ProporcionalEmCentavosComORestoNoUltimo) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<int64_t, uint8_t>> itens;
        int64_t desconto;
        std::vector<int64_t> esperado;
    };
    const Caso casos[] = {
        {"tres iguais, 1,00", {{10 * k8, 0}, {10 * k8, 0}, {10 * k8, 0}}, 1 * k8,
         {967000000, 967000000, 966000000}},
        {"cancelado fica de fora", {{10 * k8, 0}, {50 * k8, 1}, {30 * k8, 0}}, 4 * k8,
         {9 * k8, 50 * k8, 27 * k8}},
        {"acrescimo negativo", {{20 * k8, 0}, {10 * k8, 0}}, -3 * k8, {22 * k8, 11 * k8}},
        // As the fiscal printer spreads it: each share cut toward zero, the rest on the last item.
        // 1,00 over 4,04 + 5,38 = 9,42: 1,00 x 4,04 / 9,42 = 0,4288.. -> 0,42 (not 0,43); the last 1,00 - 0,42 = 0,58.
        {"parte cortada para zero", {{404 * k8 / 100, 0}, {538 * k8 / 100, 0}}, 1 * k8,
         {362 * k8 / 100, 480 * k8 / 100}},
        // 0,01 over 1,00 + 1,00: the first share 0,005 -> 0,00; the whole cent on the last.
        {"meio centavo fica no ultimo", {{1 * k8, 0}, {1 * k8, 0}}, 1000000, {100000000, 99000000}},
        // A surcharge of 0,50 over 2,90 + 2,98 = 5,88: 0,50 x 2,90 / 5,88 = 0,2465.. -> 0,24; the last 0,26.
        {"acrescimo cortado para zero", {{290 * k8 / 100, 0}, {298 * k8 / 100, 0}}, -50 * k8 / 100,
         {314 * k8 / 100, 324 * k8 / 100}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto itens = Itens(c.itens);
        const int64_t antes = Soma(itens);
        ASSERT_TRUE(CJQLCalculo::RatearDescontoCupom(itens.data(), static_cast<int>(itens.size()),
                                                    CZTCurrencyEx8(static_cast<LONGLONG>(c.desconto)), false));
        EXPECT_EQ(Soma(itens), antes - c.desconto);
        for (size_t i = 0; i < itens.size(); ++i) EXPECT_EQ(itens[i].vValorFinalVenda, c.esperado[i]) << i;
    }
}

TEST(RateioDesconto, CadaParteEmCentavosInteirosESomaExata) {
    // 3 items with four-decimal values and a discount of 0,07: every value
    // keeps four decimals and the sum drops by exactly 0,07.
    auto itens = Itens({{123450000, 0}, {9870000, 0}, {33330000, 0}});
    const int64_t antes = Soma(itens);
    ASSERT_TRUE(CJQLCalculo::RatearDescontoCupom(itens.data(), 3, CZTCurrencyEx8(static_cast<LONGLONG>(7000000)), true));
    EXPECT_EQ(Soma(itens), antes - 7000000);
    for (const auto& i : itens) EXPECT_EQ(i.vValorFinalVenda % 10000, 0);
}

TEST(RateioDesconto, SemItensValidosNadaMuda) {
    auto itens = Itens({{10 * k8, 1}});
    EXPECT_FALSE(CJQLCalculo::RatearDescontoCupom(itens.data(), 1, CZTCurrencyEx8(static_cast<LONGLONG>(k8)), false));
    EXPECT_EQ(itens[0].vValorFinalVenda, 10 * k8);
    EXPECT_FALSE(CJQLCalculo::RatearDescontoCupom(nullptr, 1, CZTCurrencyEx8(static_cast<LONGLONG>(k8)), false));
}
