/*
 * Checks both stock queries on a database loaded with the demo seed, once per backend. Each test
 * prepares the backend, loads five products, then changes rows by direct SQL to reach cases such
 * as a missing row. The expected codes and quantities come from the seed, so changing it can break
 * them.
 */
#include "suite/centraldb/EstoqueCentral.h"

#include <gtest/gtest.h>

#include <soci/soci.h>

#include "platform/testing/ZtTestRoot.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

class EstoqueCentralTest : public ZtRootTest, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    // As a fixture member it outlives the CBaseCentral local to each test body.
    ZtBaseTeste m_teste;
};

// The demo's stock: every product at both branches, the second below zero; a
// product without a row reads 0; another branch reads its own rows.
TEST_P(EstoqueCentralTest, CadaProdutoComSeuEstoqueDaFilial) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    OpcoesDemo opcoes;
    opcoes.produtos = 5;
    ASSERT_NE(ZtCarregaBaseDemo(base, opcoes, kEmpresaDemo), 0);
    // Product 4 loses its row at branch 1 but must still be listed: the size stays 5 and
    // filial1[3], fourth in pointer order, reads 0.
    base.Sessao() << "DELETE FROM estoque WHERE filial = 1 AND produto = 4";
    // Written at branch 2 only, so reading 777 there shows that the branch filter works.
    base.Sessao() << "UPDATE estoque SET quantidade = 777 WHERE filial = 2 AND produto = 1";
    const auto filial1 = LeEstoqueCentral(base, kEmpresaDemo, 1);
    ASSERT_EQ(filial1.size(), 5u);
    EXPECT_EQ(filial1[0].codigo, "1001");
    // Thousandths: -3500 is 3.5 units below zero, returned with its sign.
    EXPECT_EQ(filial1[1].quantidade, -3500);
    EXPECT_EQ(filial1[1].descricao, "Feijão tipo 1");
    EXPECT_EQ(filial1[3].quantidade, 0);
    EXPECT_GT(filial1[2].quantidade, 0);
    EXPECT_EQ(LeEstoqueCentral(base, kEmpresaDemo, 2)[0].quantidade, 777);
    EXPECT_TRUE(LeEstoqueCentral(base, "OUTRA", 1).empty());
}

TEST_P(EstoqueCentralTest, IndicesDoItemProduzidoComSeusInsumos) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    OpcoesDemo opcoes;
    opcoes.produtos = 5;
    ASSERT_NE(ZtCarregaBaseDemo(base, opcoes, kEmpresaDemo), 0);
    const auto indices = LeIndicesTecnicosCentral(base, kEmpresaDemo);
    ASSERT_EQ(indices.size(), 2u);
    EXPECT_EQ(indices[0].produtoCodigo, "1001");
    EXPECT_EQ(indices[0].insumoCodigo, "1002");
    // 1250 thousandths, that is 1.250 KG of the input.
    EXPECT_EQ(indices[0].quantidade, 1250);
    EXPECT_EQ(indices[0].unidade, "KG");
    EXPECT_EQ(indices[1].insumoCodigo, "1003");
    EXPECT_EQ(indices[1].insumoDescricao, "Açúcar tipo 1");
    // The products remain, so the empty result comes from the index table alone.
    base.Sessao() << "DELETE FROM indice_tecnico";
    EXPECT_TRUE(LeIndicesTecnicosCentral(base, kEmpresaDemo).empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, EstoqueCentralTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
