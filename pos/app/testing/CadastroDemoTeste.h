#pragma once
// The demo's products and services of branch 1, read from the central
// database as the seed left them: what a test of the program works its
// expected coupons out from. A database that does not answer fails the test.
#include <gtest/gtest.h>

#include <string>

#include "pos/app/testing/CupomEsperado.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"

inline cupom_esperado::SCadastroDemo CadastroDemoLido() {
    cupom_esperado::SCadastroDemo cadastro;
    CBaseCentral base;
    std::string erro;
    EXPECT_TRUE(base.Abre(&erro)) << erro;
    EXPECT_TRUE(cupom_esperado::LeCadastroDemo(base, kEmpresaDemo, 1, &cadastro, &erro)) << erro;
    return cadastro;
}
