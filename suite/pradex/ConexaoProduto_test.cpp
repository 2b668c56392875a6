/*
 * Checks the PIS and COFINS lookup of the product connection against known rows, once per database
 * backend. The fixture fills a temporary database with rows that overlap by branch, day, kind,
 * pointer type and company, so a lookup that ignored one of these could return a visibly wrong
 * rate. One test reads through the interface of an opened connection; the other covers a closed
 * connection, a refused session, a null answer and an unknown query. Both prepare the backend
 * before filling the tables, and opening a connection needs the session number that the filling
 * step stores.
 */
#include "suite/pradex/ConexaoProduto.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <cstring>

#include "foundation/dates/DMA.h"
#include "platform/testing/ZtTestRoot.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

class Produto : public ::testing::TestWithParam<ZtBackendTeste> {
protected:
    // Rows of product 10 and service 10 of company E1 (branch 0 is every
    // branch; days 0 are open bounds), one row of product 10 in E2.
    void Prepara() {
        m_sessao = PreparaEmpresaComSessao("E1", {1});
        ASSERT_NE(m_sessao, 0);
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        auto& s = base.Sessao();
        s << "INSERT INTO empresa (codigo) VALUES ('E2')";
        // Each string gives the values in the column order of the INSERT below, company first, so
        // the kind is the seventh value and the rate the eighth.
        const char* linhas[] = {
            // tipo, ponteiro, filial, inicio, fim, kind, rate, cst
            "'E1', 'P', 10, 0, 0, 0, 0, 165, 1",          // PIS general, always
            "'E1', 'P', 10, 0, 1000, 0, 1, 760, 1",       // COFINS general from day 1000
            "'E1', 'P', 10, 0, 2000, 0, 1, 800, 3",       // COFINS general from day 2000
            "'E1', 'P', 10, 2, 0, 1500, 0, 65, 4",        // PIS of branch 2 until day 1500
            "'E1', 'S', 10, 0, 0, 0, 0, 99, 9",           // the service of the same pointer
            "'E1', 'P', 11, 0, 0, 0, 7, 300, 5",          // any kind but 0 is COFINS
            "'E2', 'P', 10, 0, 0, 0, 0, 111, 1",          // another company
        };
        for (const char* l : linhas)
            s << std::string("INSERT INTO pis_cofins (empresa, tipo, ponteiro, filial, data_inicio, data_fim,"
                             " tipo_contribuicao, aliquota, cst) VALUES (") +
                     l + ")";
    }

    ZtTempRoot m_root;
    ZtBaseTeste m_base;
    int32_t m_sessao = 0;
};

TEST_P(Produto, PisCofinsDaFilialEDoDia) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    CConexaoProduto produto;
    produto.SetTrataErros(false);
    produto.SetTratarMensagens(false);
    ASSERT_EQ(produto.Inicializa("E1", 1, m_sessao), S_OK);
    IZTHV_Produto* p = produto.GetInterface();
    ASSERT_NE(p, nullptr);
    // Rates come back as 100 times the stored number, so 165 is expected as 16500. On day 2000
    // both COFINS rows apply and the one starting at 2000 wins with 80000, while day 1999 still
    // gives 76000. Start and end days both count: branch 2 keeps its own PIS on day 1500 and falls
    // back to the general row on day 1501.
    struct Caso {
        const char* nome;
        bool ehProduto;
        uint32_t ponteiro;
        uint16_t filial, dia;
        int64_t pis;
        uint16_t cstPis;
        int64_t cofins;
        uint16_t cstCofins;
    } casos[] = {
        {"before COFINS starts", true, 10, 1, 999, 16500, 1, 0, 0},
        {"first COFINS", true, 10, 1, 1999, 16500, 1, 76000, 1},
        {"later start wins", true, 10, 1, 2000, 16500, 1, 80000, 3},
        {"branch row wins", true, 10, 2, 1500, 6500, 4, 76000, 1},
        {"branch row ended", true, 10, 2, 1501, 16500, 1, 76000, 1},
        {"service", false, 10, 1, 2000, 9900, 9, 0, 0},
        {"kind 7", true, 11, 1, 5, 0, 0, 30000, 5},
        {"no rows", true, 12, 1, 5, 0, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        REG_HV_PIS_COFINS_PEDIDO pedido{};
        pedido.lConsulta = kConsultaPisCofins;
        pedido.lPonteiro = c.ponteiro;
        pedido.iFilial = c.filial;
        pedido.iDMA = c.dia;
        REG_HV_PIS_COFINS_RESPOSTA r;
        // Filling the answer with 0xAA first gives the expected zeros a meaning: a contribution
        // without a row, and byte 99 at the end of the loop, can be zero only if the call wrote
        // them.
        std::memset(&r, 0xAA, sizeof r);
        ASSERT_EQ(p->LePisCofins(c.ehProduto, pedido, &r), S_OK) << c.nome;
        EXPECT_EQ(CampoPradex<int64_t>(r.cDados, kPisCofinsAliquotaPis), c.pis) << c.nome;
        EXPECT_EQ(CampoPradex<uint16_t>(r.cDados, kPisCofinsCSTPis), c.cstPis) << c.nome;
        EXPECT_EQ(CampoPradex<int64_t>(r.cDados, kPisCofinsAliquotaCofins), c.cofins) << c.nome;
        EXPECT_EQ(CampoPradex<uint16_t>(r.cDados, kPisCofinsCSTCofins), c.cstCofins) << c.nome;
        EXPECT_EQ(r.cDados[99], 0) << c.nome;
    }
}

TEST_P(Produto, ConsultaDesconhecidaOuConexaoFechada) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    REG_HV_PIS_COFINS_PEDIDO pedido{};
    pedido.lConsulta = kConsultaPisCofins;
    pedido.lPonteiro = 10;
    REG_HV_PIS_COFINS_RESPOSTA r;
    CConexaoProduto fechada;
    EXPECT_EQ(fechada.GetInterface(), nullptr);
    EXPECT_EQ(fechada.LePisCofins(true, pedido, &r), kPradexNaoAberta);
    // E2 is a registered company, but the session was prepared for E1, so it does not open a
    // connection to E2.
    EXPECT_EQ(fechada.Inicializa("E2", 1, m_sessao), kPradexSessaoRecusada);

    CConexaoProduto produto;
    ASSERT_EQ(produto.Inicializa("E1", 1, m_sessao), S_OK);
    EXPECT_EQ(produto.LePisCofins(true, pedido, nullptr), static_cast<HRESULT>(0x80040858u));
    pedido.lConsulta = 4;
    // An unknown query is refused and still clears the answer, so none of the 0xAA pattern may
    // remain in the PIS rate.
    std::memset(&r, 0xAA, sizeof r);
    EXPECT_EQ(produto.LePisCofins(true, pedido, &r), E_INVALIDARG);
    EXPECT_EQ(CampoPradex<int64_t>(r.cDados, kPisCofinsAliquotaPis), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, Produto, ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql),
                         ZtNomeBackend);

}  // namespace
