/*
 * Pins the codes of rows 1 and 12, the answers outside the table, and the round trip of each row
 * through the searches.
 */
#include "foundation/text/Modulos.h"

#include <gtest/gtest.h>

TEST(Modulos, LinhasQueOSistemaUsa) {
    EXPECT_EQ(PegaSiglaModulo(1), "HV");
    EXPECT_EQ(PegaSiglaModulo(12), "JQ");
    EXPECT_EQ(PegaNomeModulo(12), "Tovra ECF");
    EXPECT_EQ(PegaModuloPorSigla("jq"), 12);
    EXPECT_EQ(PegaModuloPorNome("TOVRA ECF"), 12);
    EXPECT_EQ(PegaModuloPorSigla("??"), -1);
    EXPECT_EQ(PegaModuloPorNome(""), -1);
}

TEST(Modulos, ForaDaTabela) {
    // 0 and 28 are the nearest numbers on either side of the valid rows.
    for (int32_t m : {0, 28, -1}) {
        SCOPED_TRACE(m);
        EXPECT_EQ(PegaNomeModulo(m), "");
        EXPECT_EQ(PegaSiglaModulo(m), "");
        EXPECT_EQ(PegaNumeroModulo(m), 0);
        EXPECT_EQ(PegaAnoModulo(m), 0);
    }
}

TEST(Modulos, CadaLinhaSeAchaPorSiglaNumeroENome) {
    for (int32_t m = 1; m <= kQuantidadeModulos; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(PegaSiglaModulo(m).size(), 2u);
        EXPECT_EQ(PegaModuloPorSigla(PegaSiglaModulo(m)), m);
        EXPECT_EQ(PegaModuloPorNome(PegaNomeModulo(m)), m);
        const int32_t ano = PegaAnoModulo(m);
        EXPECT_TRUE(ano >= 1999 && ano <= 2013);
        // Rows 19 and 20 share the number 0, so a search by number could not give both back; they
        // are left out.
        if (PegaNumeroModulo(m) != 0) { EXPECT_EQ(PegaModuloPorNumero(PegaNumeroModulo(m)), m); }
    }
}
