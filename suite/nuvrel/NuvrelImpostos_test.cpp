// Approximate taxes of a coupon.
#include <gtest/gtest.h>

#include "suite/nuvrel/Nuvrel.h"

// Checks the coupon's tax sums, with values in ten-thousandths and rates in hundredths of a
// percent, then the empty list and the null result.
TEST(ImpostosAproxCupom, SomaCadaAliquotaEArredondaNoFim) {
    std::vector<REG_JQLCALCULO_IMPOSTOS_ITEM> itens(2);
    itens[0].vValor = 100000;            // 10,00
    // Stays out of the tax base: with it the first item would give 1,89 instead of 1,80.
    itens[0].vValorAdicional = 5000;     // 0,50
    itens[0].iAliquota = 1800;
    itens[0].iAliquotaPIS = 165;
    itens[0].iAliquotaCOFINS = 760;
    itens[1].vValor = 33300;             // 3,33
    itens[1].iAliquota = 1800;
    itens[1].iAliquotaPIS = 165;         // 0,054945 -> with 1,65: 0,219945 -> 0,22
    itens[1].iAliquotaCOFINS = 760;
    REG_JQLCALCULO_IMPOSTOS_CUPOM r{};
    ASSERT_TRUE(CJQLCalculo::CalcularImpostosAproxCupom(itens, &r));
    EXPECT_EQ(r.vImposto, 24000);        // 1,80 + 0,5994 = 2,3994 -> 2,40
    EXPECT_EQ(r.vPIS, 2200);
    EXPECT_EQ(r.vCOFINS, 10100);         // 0,76 + 0,25308 -> 1,01
    EXPECT_EQ(r.vAdicional, 5000);
}

TEST(ImpostosAproxCupom, ListaVaziaDaZeroEResultadoNuloEhFalso) {
    // Starts with values other than zero, so the zeros can only come from the call.
    REG_JQLCALCULO_IMPOSTOS_CUPOM r{1, 2, 3, 4};
    ASSERT_TRUE(CJQLCalculo::CalcularImpostosAproxCupom({}, &r));
    EXPECT_EQ(r.vImposto + r.vPIS + r.vCOFINS + r.vAdicional, 0);
    EXPECT_FALSE(CJQLCalculo::CalcularImpostosAproxCupom({}, nullptr));
}
