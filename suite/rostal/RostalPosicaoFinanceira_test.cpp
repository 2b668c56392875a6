/*
 * Runs the three customer position entries against a prepared central database, on SQLite and on
 * PostgreSQL. Each test posts or looks up instalments for a customer under one session and judges
 * the result by what the search entry returns afterwards, not by reading the table. Parcela builds
 * the records with a fixed coupon and customer, so tests vary just the instalment number and the
 * value, which is what separates a repeated posting from a conflicting one.
 */
#include <gtest/gtest.h>

#include "suite/rostal/testing/RostalTeste.h"

namespace {

using RostalPosicaoFinanceiraTest = RostalTeste;

// numero ends up in the key and valor does not: Parcela(1, 100000) and Parcela(1, 80240) share the
// key 1-65000-77-1 but differ in content. p{} zeroes what is not set here, so equal arguments give
// equal records.
REG_DPL_POS_FIN_CX Parcela(uint16_t numero, int64_t valor) {
    REG_DPL_POS_FIN_CX p{};
    p.vVlrParcela = valor;
    p.lPtrCliente = 3;
    p.lNrCupom = 77;
    p.iPtrFormaPgto = 2;
    p.iPtrECF = 1;
    p.iDataCupom = 65000;
    p.iDataParcela = 65030;
    p.iNrParcela = numero;
    return p;
}

TEST_P(RostalPosicaoFinanceiraTest, ParcelasLancadasUmaVezERemovidasPeloIndiceDeZero) {
    ZT_PREPARA(Prepara());
    m_base.Sessao() << "INSERT INTO credito_cliente (empresa, cliente, credito, informacao)"
                       " VALUES ('DEMO', 3, 5000000, 'Cliente desde 2020')";
    auto inclui = Entrada<RostalPosFinCXFn>("IncluiCXPosFinCliente");
    auto exclui = Entrada<RostalPosFinCXFn>("ExcluiCXPosFinCliente");
    auto busca = Entrada<RostalBuscaPosFinCliFn>("BuscaPosFinCli");
    REG_DPL_POS_FIN_CX primeira = Parcela(1, 100000), segunda = Parcela(2, 150000);
    ASSERT_TRUE(inclui(kEmpresaDemo, kGerente, m_sessao, &primeira));
    ASSERT_TRUE(inclui(kEmpresaDemo, kGerente, m_sessao, &primeira));   // the same posting again
    ASSERT_TRUE(inclui(kEmpresaDemo, kGerente, m_sessao, &segunda));

    REG_DPL_POS_FIN_CLI posicao{};
    std::vector<REG_DPL_POS_FIN_CX> movimentos;
    ASSERT_TRUE(busca(kEmpresaDemo, kGerente, m_sessao, 3, &posicao, &movimentos));
    EXPECT_EQ(posicao.vVlrCredito, 5000000);
    EXPECT_EQ(std::string(posicao.cInfExtra), "Cliente desde 2020");
    ASSERT_EQ(movimentos.size(), 2u);
    // The search sorts by key, so index 1 is the instalment whose key ends in -2.
    EXPECT_EQ(movimentos[1].vVlrParcela, 150000);

    REG_DPL_POS_FIN_CX remocao = Parcela(0, 100000);   // the first instalment, counted from 0
    ASSERT_TRUE(exclui(kEmpresaDemo, kGerente, m_sessao, &remocao));
    ASSERT_TRUE(busca(kEmpresaDemo, kGerente, m_sessao, 3, &posicao, &movimentos));
    ASSERT_EQ(movimentos.size(), 1u);
    EXPECT_EQ(movimentos[0].iNrParcela, 2);
}

// Another instalment under a posted key (another ECF's coupon taken for
// this one, a changed value) is refused; the posted one stays.
TEST_P(RostalPosicaoFinanceiraTest, OutraParcelaComAMesmaChaveERecusada) {
    ZT_PREPARA(Prepara());
    auto inclui = Entrada<RostalPosFinCXFn>("IncluiCXPosFinCliente");
    auto busca = Entrada<RostalBuscaPosFinCliFn>("BuscaPosFinCli");
    REG_DPL_POS_FIN_CX primeira = Parcela(1, 100000), outra = Parcela(1, 80240);
    ASSERT_TRUE(inclui(kEmpresaDemo, kGerente, m_sessao, &primeira));
    EXPECT_FALSE(inclui(kEmpresaDemo, kGerente, m_sessao, &outra));
    REG_DPL_POS_FIN_CLI posicao{};
    std::vector<REG_DPL_POS_FIN_CX> movimentos;
    ASSERT_TRUE(busca(kEmpresaDemo, kGerente, m_sessao, 3, &posicao, &movimentos));
    ASSERT_EQ(movimentos.size(), 1u);
    EXPECT_EQ(movimentos[0].vVlrParcela, 100000);
}

TEST_P(RostalPosicaoFinanceiraTest, ClienteSemCreditoTemPosicaoZerada) {
    ZT_PREPARA(Prepara());
    REG_DPL_POS_FIN_CLI posicao{};
    // Filled beforehand, like the three movements below, so the zeros and the empty list prove
    // that the entry cleared them.
    posicao.vVlrCredito = 99;
    std::vector<REG_DPL_POS_FIN_CX> movimentos(3);
    ASSERT_TRUE(Entrada<RostalBuscaPosFinCliFn>("BuscaPosFinCli")(kEmpresaDemo, kGerente, m_sessao, 9, &posicao,
                                                                   &movimentos));
    EXPECT_EQ(posicao.vVlrCredito, 0);
    // The customer number is filled in even without a credit row.
    EXPECT_EQ(posicao.lPtrCFRT, 9u);
    EXPECT_TRUE(movimentos.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, RostalPosicaoFinanceiraTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
