// The readers of the till over the files that the bridge writes from the demo
// company, on both backends of the central database.
#include <gtest/gtest.h>

#include <soci/soci.h>

#include <cstring>
#include <string>
#include <vector>

#include "contracts/bridge/Rostal.h"
#include "platform/win/Library.h"
#include "pos/store/testing/LojaDemoTeste.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"

namespace {

// Each TEST_P body of this fixture runs once per backend given at the end of the file, and
// googletest builds a fresh fixture object for each run, so nothing kept in a member passes from
// one test to the next.
class VendaroDadosDemoTest : public LojaDemoTeste {
protected:
    bool Prepara() { return PreparaDemo(30, 4); }
};

}  // namespace

// The order matters here: the seven updates write the local files first, and the readers checked
// afterwards depend on them. Several lookups go in by pointer and come back by text, so both
// routes must land on the same record.
TEST_P(VendaroDadosDemoTest, LeitoresSobreOsArquivosDaPonte) {
    ZT_PREPARA(Prepara());
    using Op = bool (CVendaroDados::*)(const std::string&, uint16_t, int32_t);
    // The updates share one signature, so a member pointer can walk through them, and naming the
    // type Op also picks the right overload. The first failure ends the test, since the later
    // checks would have no files to read.
    for (Op op : {&CVendaroDados::AtualizaCadClientes, &CVendaroDados::AtualizaCadVendedores,
                  &CVendaroDados::AtualizaCadFormaPgto, &CVendaroDados::AtualizaCadCondPgto,
                  &CVendaroDados::AtualizaCadProdutos, &CVendaroDados::AtualizaCadServicos,
                  &CVendaroDados::AtualizaCadTabPrePro})
        ASSERT_TRUE((m_dados.*op)(kDemo, 1, m_sessao));

    REG_DPL_PRODUTOS p{};
    std::vector<REG_DPL_PRODUTOS_ALIQUOTAS> aliquotas;
    ASSERT_TRUE(m_dados.LeProdutoCompleto(kDemo, 7, &p, &aliquotas));
    EXPECT_STREQ(p.cCodigo, "1007");
    EXPECT_EQ(aliquotas.size(), 2u);   // its rate range, one per branch
    int32_t registro = 0;
    REG_DPL_PRODUTOS q{};
    // The code is given with a space on each side and must still match "1007", leading back to
    // product 7, the one read by pointer above.
    ASSERT_TRUE(m_dados.LocalizaProdutoPorTexto(kDemo, " 1007 ", &registro, &q));
    EXPECT_EQ(q.lPonteiroProduto, 7u);
    REG_DPL_PRODUTOS_ALIQUOTAS a{};
    // The state is passed in lower case, and the rate must be found all the same.
    ASSERT_TRUE(m_dados.LeAliquotaProduto(kDemo, 7, 1, "sp", 0, &a));
    EXPECT_EQ(a.iFilial, 1);

    REG_DPL_SERVICOS s{};
    std::vector<REG_DPL_SERVICOS_ALIQUOTAS> aliqServico;
    // Padding and lower case are both tried at once. The service found is number 2, whose single
    // rate of 500 must also come from the direct rate lookup below.
    ASSERT_TRUE(m_dados.LeServicoAliquotas(kDemo, " s102 ", &registro, &s, &aliqServico));
    EXPECT_EQ(s.lPonteiroServico, 2u);
    ASSERT_EQ(aliqServico.size(), 1u);
    EXPECT_EQ(aliqServico[0].iAliquota, 500);
    REG_DPL_SERVICOS_ALIQUOTAS as{};
    ASSERT_TRUE(m_dados.LeAliquotaServico(kDemo, 2, 5, &as));
    EXPECT_EQ(as.iAliquota, 500);

    REG_DPL_CLIENTES c{};
    ASSERT_TRUE(m_dados.LocalizaClientePorTexto(kDemo, " cli1003 ", &c));
    EXPECT_EQ(c.lPonteiroCliente, 3u);
    ASSERT_TRUE(m_dados.LeClientePosicao(kDemo, 5, &c, &registro));
    EXPECT_EQ(registro, 5);
    EXPECT_STREQ(c.cUF, "SC");

    REG_DPL_VENDEDORES v{};
    ASSERT_TRUE(m_dados.LeVendedor(kDemo, 3, &v));
    EXPECT_EQ(v.iValor0, 0);   // the key is at 2-3, nothing at 0-1
    const auto vendedores = LeTodos<REG_DPL_VENDEDORES>(Caminho(ARQ_DPL_VENDEDORES, kDemo));
    // Index 3 needs at least four records, so the size is asserted before the vector is indexed.
    ASSERT_GE(vendedores.size(), 4u);
    EXPECT_EQ(vendedores[3].iValor0, 0);

    REG_DPL_FORMAPGTO f{};
    uint16_t r16 = 0;
    ASSERT_TRUE(m_dados.LocalizaFormaPagamento(kDemo, 3, &f, &r16));
    EXPECT_EQ(r16, 3);
    REG_DPL_FORMAPGTO g{};
    ASSERT_TRUE(m_dados.LeFormaPagamento(kDemo, 3, &g));
    // Both readers must deliver the same record byte for byte, so a field filled by only one of
    // them fails here.
    EXPECT_EQ(std::memcmp(&f, &g, sizeof f), 0);

    REG_DPL_FECHA_RESUMIDO_FPGTO resumo{};
    ASSERT_TRUE(m_dados.LeFormaPagamentoResumido(kDemo, &resumo));
    for (uint16_t ponteiro : {resumo.iPtrFPgtoDinheiro, resumo.iPtrFPgtoCheque, resumo.iPtrFPgtoTicket,
                              resumo.iPtrFPgtoVale}) {
        int32_t r = 0;
        EXPECT_TRUE(m_dados.LocalizaFormaPagamentoSemAviso(kDemo, ponteiro, &f, &r)) << ponteiro;
    }
    std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO> cartoes;
    ASSERT_TRUE(m_dados.ListaFormaPagamentoResumidoCartoes(kDemo, &cartoes));
    // An empty list would let the loop below pass without checking a single card.
    ASSERT_FALSE(cartoes.empty());
    for (const auto& k : cartoes) {
        int32_t r = 0;
        EXPECT_TRUE(m_dados.LocalizaFormaPagamentoSemAviso(kDemo, k.iPtrFPgtoCartao, &f, &r));
    }
    REG_DPL_FECHA_RESUMIDO_CNDPGTO condicoes{};
    ASSERT_TRUE(m_dados.LeCondicaoPagamentoResumido(kDemo, &condicoes));
    REG_DPL_CONDPGTO cond{};
    EXPECT_TRUE(m_dados.LocalizaCondicaoPagamento(kDemo, condicoes.iPtrCndPgtoTreis, &cond));
    std::vector<REG_DPL_CONDPGTO_ITENS> itens;
    // The condition found just above supplies both the pointer to its instalments and their count,
    // which must yield three items.
    ASSERT_TRUE(m_dados.ListaItensCondicaoPagamento(kDemo, cond.iPonteiroItens, cond.cQtdItens, &itens));
    EXPECT_EQ(itens.size(), 3u);

    _REG_POSICAO_PRODUTOPS pos{7, 0, 0, 0};
    REG_DPL_TAB_PRECO_PRO_ITENS preco{};
    ASSERT_TRUE(m_dados.BuscaPrecoProduto(kDemo, 1, pos, &preco));
    EXPECT_GT(preco.vPreco8, 0);
}

// A long address is cut to its field and the customer's state lands at 214.
TEST_P(VendaroDadosDemoTest, EnderecoLongoEEstadoDoCliente) {
    ZT_PREPARA(Prepara());
    const std::string endereco(150, 'R');
    m_base.Sessao() << "UPDATE cliente SET endereco = :a WHERE empresa = 'DEMO' AND ponteiro = 2",
        soci::use(endereco);
    m_base.Sessao() << "UPDATE cliente_uf SET uf = 'SC' WHERE empresa = 'DEMO' AND cliente = 2";
    // Both central rows are changed before this call, because the file read below only shows what
    // this update writes.
    ASSERT_TRUE(m_dados.AtualizaCadClientes(kDemo, 1, m_sessao));
    const auto bytes = LeBytes(Caminho(ARQ_DPL_CLIENTES, kDemo));
    ASSERT_GE(bytes.size(), 3 * sizeof(REG_DPL_CLIENTES));
    // Customer 2 starts two whole records into the file, which is why at least three records were
    // required.
    const unsigned char* r = bytes.data() + 2 * sizeof(REG_DPL_CLIENTES);
    // The raw bytes are checked so that the layout itself is tested: of the 150 letters, 101 fill
    // offsets 112 to 212, the terminator sits at 213 and the state begins at 214.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 112), 101), std::string(101, 'R'));
    EXPECT_EQ(r[213], 0);
    EXPECT_EQ(r[214], 'S');
    EXPECT_EQ(r[215], 'C');
    EXPECT_EQ(r[216], 0);
}

// The company opening fills the settings of the company's tills.
TEST_P(VendaroDadosDemoTest, AberturaPreencheOsAjustesDoCaixa) {
    ZT_PREPARA(Prepara());
    HMODULE ponte = LoadLibraryA(kBibliotecaRostal);
    ASSERT_TRUE(ponte);
    // The entry is found by its exported name, prefix included, and the cast is unchecked, so
    // RostalEmpresaFn must match the bridge's real signature.
    auto abre = reinterpret_cast<RostalEmpresaFn>(
        GetProcAddress(ponte, (std::string(kPrefixoRostal) + "OnAbrirEmpresa").c_str()));
    ASSERT_TRUE(abre);
    REG_DPL_CONTROLE controle{};
    std::strcpy(controle.cCodigoEmpresa, kDemo);
    controle.iUsuario = 1;
    controle.lSessao = m_sessao;
    EXPECT_TRUE(abre(&controle));
    const auto* b = reinterpret_cast<const unsigned char*>(&controle);
    // The 16-bit value is put together low byte first, so 5 means that byte 54 holds 5 and byte 55
    // holds 0.
    EXPECT_EQ(b[54] | (b[55] << 8), 5);
    EXPECT_EQ(b[1497], 1);
    EXPECT_EQ(b[1502], 1);
    EXPECT_EQ(b[1503], 1);
    // The library is released only after the last call through `abre`, whose address is no longer
    // valid once it is unloaded.
    FreeLibrary(ponte);
}

// Three tests over two backends give six runs, with ZtNomeBackend supplying the suffix that tells
// them apart in the results.
INSTANTIATE_TEST_SUITE_P(Backends, VendaroDadosDemoTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);
