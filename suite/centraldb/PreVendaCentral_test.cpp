/*
 * Exercises storing and reading back pre-sales against SQLite and PostgreSQL, with every test run
 * once per backend. A test prepares its own base through ZT_PREPARA_BASE, opens a CBaseCentral on
 * it, sends records built by the fixture's PreVenda through IncluiPreVendaCentral and checks the
 * outcome. Reading goes through LePreVendaCentral where the record matters, and through direct SQL
 * counts where leftover or missing rows matter.
 */
#include "suite/centraldb/PreVendaCentral.h"

#include <gtest/gtest.h>

#include <soci/soci.h>

#include <cstring>

#include "foundation/dates/DMA.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

class PreVendaCentralTest : public ZtRootTest, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    static tagREG_JQ_APLPS PreVenda(size_t itens, size_t parcelas) {
        tagREG_JQ_APLPS p{};
        p.iDataEmissao = MontaDMA(3, 2, 2015);
        p.lPosFisica = 2;
        p.lNumeroSeqAPL = 40;
        p.vValorTotal = 100000;
        p.iQtdItens = 77;   // the lists count, not this
        p.pRegItensAPLps.resize(itens);
        // Quantities rise by 10000 per item (10000, 20000, 30000...), so a value read back also
        // tells which item it came from and whether the order was kept.
        for (size_t i = 0; i < itens; ++i) p.pRegItensAPLps[i].vQuantidade = static_cast<int64_t>(i + 1) * 10000;
        p.pRegParcelasAPLps.resize(parcelas);
        for (size_t i = 0; i < parcelas; ++i) p.pRegParcelasAPLps[i].vValorParcela = static_cast<int64_t>(i + 1);
        return p;
    }

    ZtBaseTeste m_teste;
};

TEST_P(PreVendaCentralTest, GravadaDeNovoSubstituiAsListasELidaPeloMesDaEmissao) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    ASSERT_TRUE(IncluiPreVendaCentral(base, "E1", PreVenda(4, 3)));
    // The second pre-sale has shorter lists than the first at the same position and month; a row
    // left from the first would bring the counts back to 4 and 3.
    ASSERT_TRUE(IncluiPreVendaCentral(base, "E1", PreVenda(2, 1)));
    const MA fevereiro = MontaMA(2, 2015);
    tagREG_JQ_APLPS lido{};
    ASSERT_TRUE(LePreVendaCentral(base, "E1", 2, fevereiro, &lido));
    EXPECT_EQ(lido.iQtdItens, 2);
    EXPECT_EQ(lido.iQtdParcelas, 1);
    ASSERT_EQ(lido.pRegItensAPLps.size(), 2u);
    EXPECT_EQ(lido.pRegItensAPLps[1].vQuantidade, 20000);
    EXPECT_EQ(lido.vValorTotal, 100000);
    // Counted over the whole table, so an item row that the read would pass over still shows.
    // Starting at -1 keeps a query that fetched nothing from looking like a result.
    long long itens = -1;
    base.Sessao() << "SELECT COUNT(*) FROM pre_venda_item", soci::into(itens);
    EXPECT_EQ(itens, 2);
    // Another company's pre-sale at the same place is another pre-sale.
    EXPECT_FALSE(LePreVendaCentral(base, "E2", 2, fevereiro, &lido));
}

TEST_P(PreVendaCentralTest, SemPosicaoOuSemDiaDeEmissaoNaoEGuardada) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    tagREG_JQ_APLPS semPosicao = PreVenda(1, 1), semDia = PreVenda(1, 1);
    // The two records differ from a storable one in a single field each, so a refusal can come
    // from that field alone.
    semPosicao.lPosFisica = 0;
    semDia.iDataEmissao = 0;
    EXPECT_FALSE(IncluiPreVendaCentral(base, "E1", semPosicao));
    EXPECT_FALSE(IncluiPreVendaCentral(base, "E1", semDia));
    long long n = -1;
    base.Sessao() << "SELECT COUNT(*) FROM pre_venda", soci::into(n);
    EXPECT_EQ(n, 0);
}

TEST_P(PreVendaCentralTest, BaseDaVersaoDoisRecebeAsTabelasDaPreVenda) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    {
        // This inner scope ends the first connection before the base is opened again; the upgrade
        // under test happens in the second Abre.
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "DROP TABLE pre_venda_item";
        base.Sessao() << "DROP TABLE pre_venda_parcela";
        base.Sessao() << "DROP TABLE pedido";
        // Removing the version rows above 2 makes the schema count as version 2 again, which has
        // to agree with the three tables just dropped.
        base.Sessao() << "DELETE FROM esquema_versao WHERE versao > 2";
    }
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    EXPECT_EQ(base.VersaoEsquema(), UltimaVersaoBaseCentral());
    ASSERT_TRUE(IncluiPreVendaCentral(base, "E1", PreVenda(1, 1)));
    long long n = -1;
    base.Sessao() << "SELECT COUNT(*) FROM pre_venda_parcela", soci::into(n);
    EXPECT_EQ(n, 1);
    base.Sessao() << "SELECT COUNT(*) FROM pedido", soci::into(n);
    EXPECT_EQ(n, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, PreVendaCentralTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
