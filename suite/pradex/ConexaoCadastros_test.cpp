// The registers' reads that the servers' reports use.
#include "suite/pradex/ConexaoCadastros.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <cstring>
#include <string>

#include "platform/testing/ZtTestRoot.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/pradex/ConexaoCliente.h"
#include "suite/pradex/ConexaoProduto.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

// Reads a text field back. The length is bounded by the field's width, since a text that fills its
// field has no terminator inside it.
std::string Texto(const uint8_t* d, size_t offset, size_t largura) {
    const char* p = reinterpret_cast<const char*>(d + offset);
    return std::string(p, strnlen(p, largura));
}

// Runs each test against the backend given as its parameter.
class CadastrosRelatorio : public ::testing::TestWithParam<ZtBackendTeste> {
protected:
    // Called from the test body after ZT_PREPARA_BASE, because it opens the database of the
    // backend chosen there. It returns void, as the ASSERT macros require; a failed one leaves
    // this method, not the test that called it.
    void Prepara() {
        // The session is created for company E1, and the tests pass it to Inicializa with the same
        // company.
        m_sessao = PreparaEmpresaComSessao("E1", {1});
        ASSERT_NE(m_sessao, 0);
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        auto& s = base.Sessao();
        // A second company, so that a seller can exist under a pointer that E1 must not see.
        s << "INSERT INTO empresa (codigo) VALUES ('E2')";
        // The rows come in contrasting pairs: item 7 in two grids, a service with and one without
        // a unit, a product with and one without extra texts, price table 3 for both products and
        // services, and a client with and one without address parts. Accented texts pass through
        // ParaBase because they go into the SQL directly, and the reads are expected to convert
        // them back.
        const std::string comandos[] = {
            "INSERT INTO vendedor (empresa, ponteiro, codigo, nome) VALUES ('E1', 3, 'V3', '" +
                ParaBase("João Vendedor") + "')",
            "INSERT INTO vendedor (empresa, ponteiro, codigo, nome) VALUES ('E2', 4, 'V4', 'Outro')",
            "INSERT INTO cond_pgto (empresa, ponteiro, codigo, descricao) VALUES ('E1', 2, 'C2', '" +
                ParaBase("2 vezes sem acréscimo") + "')",
            "INSERT INTO grade_item (empresa, identificador1, identificador2, ordem, ponteiro, descricao)"
            " VALUES ('E1', 1, 1, 1, 7, 'GG')",
            "INSERT INTO grade_item (empresa, identificador1, identificador2, ordem, ponteiro, descricao)"
            " VALUES ('E1', 2, 1, 1, 7, 'Azul')",
            "INSERT INTO servico (empresa, ponteiro, codigo, descricao, unidade) VALUES ('E1', 5, 'S105', '" +
                ParaBase("Instalação") + "', 'UN')",
            "INSERT INTO servico (empresa, ponteiro, codigo, descricao) VALUES ('E1', 6, 'S106', 'Entrega')",
            "INSERT INTO servico_unidade (empresa, servico, unidade) VALUES ('E1', 5, 2)",
            "INSERT INTO unidade_medida (empresa, ponteiro, sigla) VALUES ('E1', 2, 'HORA')",
            "INSERT INTO produto (empresa, ponteiro, codigo, descricao, unidade, grade1, grade2) VALUES"
            " ('E1', 10, '1010', 'Camiseta', 'UN', 1, 2)",
            "INSERT INTO produto (empresa, ponteiro, codigo, descricao, unidade) VALUES ('E1', 11, '1011', 'Prego',"
            " 'KG')",
            "INSERT INTO produto_texto (empresa, produto, texto1, texto2, texto3) VALUES ('E1', 10, '" +
                ParaBase("100% algodão") + "', '" + ParaBase("Lavar à mão") + "', 'Brasil')",
            "INSERT INTO tabela_preco (empresa, tipo, ponteiro, descricao, ipi_no_preco) VALUES"
            " ('E1', 'P', 1, 'VAREJO', 0)",
            "INSERT INTO tabela_preco (empresa, tipo, ponteiro, descricao, ipi_no_preco) VALUES"
            " ('E1', 'P', 3, 'IPI', 1)",
            "INSERT INTO tabela_preco (empresa, tipo, ponteiro, descricao, ipi_no_preco) VALUES"
            " ('E1', 'S', 3, 'SERV', 0)",
            // IPI of product 10: 1,2345 per unit in every branch, 7,50 % in branch 2.
            "INSERT INTO produto_ipi (empresa, produto, filial, aliquota, valor_fixo, usa_aliquota) VALUES"
            " ('E1', 10, 0, 300, 12345, 0)",
            "INSERT INTO produto_ipi (empresa, produto, filial, aliquota, valor_fixo, usa_aliquota) VALUES"
            " ('E1', 10, 2, 750, 99999, 1)",
            "INSERT INTO cliente (empresa, ponteiro, codigo, nome, cpf_cnpj, endereco) VALUES ('E1', 8, 'CLI8', '" +
                ParaBase("Íris Araújo") + "', '12345678901', 'Rua das Flores')",
            "INSERT INTO cliente_ficha (empresa, cliente, cadastro, numero, bairro, cidade, chave_informacao)"
            " VALUES ('E1', 8, 8, 120, 'Centro', '" + ParaBase("São Paulo") + "', 8)",
            "INSERT INTO cliente_uf (empresa, cliente, uf) VALUES ('E1', 8, 'SP')",
            "INSERT INTO cliente (empresa, ponteiro, codigo, nome) VALUES ('E1', 9, 'CLI9', 'Sem ficha')",
        };
        // One statement per string, run in the order written. SOCI throws when one fails, so a bad
        // row stops the test here rather than at a later comparison.
        for (const std::string& c : comandos) s << c;
    }

    // Members are destroyed in reverse order, so the test database goes before the temporary root.
    ZtTempRoot m_root;
    ZtBaseTeste m_base;
    int32_t m_sessao = 0;
};

// Reads each register once with a hit and once with a miss, then checks the refusals that need no
// row.
TEST_P(CadastrosRelatorio, VendedorCondicaoGradeEServico) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    CConexaoVendedor vendedores;
    CConexaoCondicaoPagamento condicoes;
    CConexaoGradesProduto grades;
    CConexaoServico servicos;
    ASSERT_EQ(vendedores.Inicializa("E1", 1, m_sessao), S_OK);
    ASSERT_EQ(condicoes.Inicializa("E1", 1, m_sessao), S_OK);
    ASSERT_EQ(grades.Inicializa("E1", 1, m_sessao), S_OK);
    ASSERT_EQ(servicos.Inicializa("E1", 1, m_sessao), S_OK);

    ZT_VENDEDOR v;
    // Filling the record with 0xAA makes the zero expected at byte 0 prove that Le cleared it;
    // that byte belongs to no named field.
    std::memset(&v, 0xAA, sizeof v);
    ASSERT_EQ(vendedores.Le(3, &v), S_OK);
    EXPECT_EQ(Texto(v.cDados, kVendedorNome, kVendedorTamanhoNome), "João Vendedor");
    EXPECT_EQ(Texto(v.cDados, kVendedorCodigo, kVendedorTamanhoCodigo), "V3");
    EXPECT_EQ(v.cDados[0], 0);
    EXPECT_EQ(vendedores.Le(4, &v), kPradexNaoEncontrado);   // another company's
    // The same record held "João Vendedor" a moment ago, so a zero here shows that a miss also
    // wipes the earlier answer.
    EXPECT_EQ(v.cDados[kVendedorNome], 0);

    _REG_COND_PAGTOPS c;
    ASSERT_EQ(condicoes.Le(2, &c), S_OK);
    EXPECT_EQ(Texto(c.cDados, kCondicaoNome, kCondicaoTamanhoNome), "2 vezes sem acréscimo");
    EXPECT_EQ(Texto(c.cDados, kCondicaoCodigo, kCondicaoTamanhoCodigo), "C2");
    EXPECT_EQ(condicoes.Le(9, &c), kPradexNaoEncontrado);

    _REG_ITENS_GRADE_PRODUTOPS g;
    // Pointer 7 exists in grids 1 and 2 with different descriptions, so "Azul" here and "GG" below
    // show that the grid number takes part in the search.
    ASSERT_EQ(grades.LeItemGrade(2, 7, &g), S_OK);
    EXPECT_EQ(Texto(g.cDados, kItemGradeDescricao, kItemGradeTamanhoDescricao), "Azul");
    // The code is the item's pointer written in decimal; no column supplies it.
    EXPECT_EQ(Texto(g.cDados, kItemGradeCodigo, kItemGradeTamanhoCodigo), "7");
    ASSERT_EQ(grades.LeItemGrade(1, 7, &g), S_OK);
    EXPECT_EQ(Texto(g.cDados, kItemGradeDescricao, kItemGradeTamanhoDescricao), "GG");
    EXPECT_EQ(grades.LeItemGrade(1, 8, &g), kPradexNaoEncontrado);

    _REG_SERVICOSPS sv;
    // A price table of 3 here and 0 in the next read: neither value affects what is found.
    ASSERT_EQ(servicos.Le(5, &sv, 3), S_OK);
    EXPECT_EQ(Texto(sv.cDados, kServicoCodigo, kServicoTamanhoCodigo), "S105");
    EXPECT_EQ(Texto(sv.cDados, kServicoDescricao, kServicoTamanhoDescricao), "Instalação");
    // 2 comes from servico_unidade; the text 'UN' in the service's own row is not what this field
    // carries.
    EXPECT_EQ(CampoPradex<uint16_t>(sv.cDados, kServicoUnidade), 2);
    ASSERT_EQ(servicos.Le(6, &sv, 0), S_OK);
    EXPECT_EQ(CampoPradex<uint16_t>(sv.cDados, kServicoUnidade), 0);   // no unit row
    EXPECT_EQ(servicos.Le(7, &sv, 0), kPradexNaoEncontrado);

    CConexaoVendedor fechada;
    // Without Inicializa the read stops at UsaBase and returns its code, before any query.
    EXPECT_EQ(fechada.Le(3, &v), kPradexNaoAberta);
    // The null check precedes the database, so an open connection makes no difference to this
    // answer.
    EXPECT_EQ(vendedores.Le(3, nullptr), static_cast<HRESULT>(0x80040858u));
}

// Follows a product through its short and full reads, then the price table, IPI and unit reads of
// the interface taken from the same connection.
TEST_P(CadastrosRelatorio, ProdutoTabelaIPIEUnidade) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    CConexaoProduto produtos;
    ASSERT_EQ(produtos.Inicializa("E1", 1, m_sessao), S_OK);
    IZTHV_Produto* p = produtos.GetInterface();
    ASSERT_NE(p, nullptr);

    _REG_PRODUTOLITEPS leve;
    ASSERT_EQ(produtos.LeLight(10, 1, &leve), S_OK);
    EXPECT_EQ(Texto(leve.cDados, kProdutoLiteCodigo, 19), "1010");
    EXPECT_EQ(Texto(leve.cDados, kProdutoLiteDescricao, 121), "Camiseta");
    EXPECT_EQ(Texto(leve.cDados, kProdutoLiteUnidade, 11), "UN");
    EXPECT_EQ(CampoPradex<uint16_t>(leve.cDados, kProdutoLiteGrade1), 1);
    EXPECT_EQ(CampoPradex<uint16_t>(leve.cDados, kProdutoLiteGrade2), 2);
    // The product was inserted with two grids; the third reads as 0.
    EXPECT_EQ(CampoPradex<uint16_t>(leve.cDados, kProdutoLiteGrade3), 0);
    EXPECT_EQ(produtos.LeLight(12, 1, &leve), kPradexNaoEncontrado);

    _REG_PRODUTOPS completo;
    ASSERT_EQ(produtos.Le(10, &completo, 1), S_OK);
    EXPECT_EQ(Texto(completo.cDados, kProdutoTexto1, kProdutoTamanhoTexto), "100% algodão");
    EXPECT_EQ(Texto(completo.cDados, kProdutoTexto2, kProdutoTamanhoTexto), "Lavar à mão");
    EXPECT_EQ(Texto(completo.cDados, kProdutoTexto3, kProdutoTamanhoTexto), "Brasil");
    ASSERT_EQ(produtos.Le(11, &completo, 1), S_OK);   // a product without extra texts
    // The record still held product 10's texts before this read, so the zero shows that they were
    // cleared and not just left unfilled.
    EXPECT_EQ(completo.cDados[kProdutoTexto1], 0);
    EXPECT_EQ(produtos.Le(12, &completo, 1), kPradexNaoEncontrado);

    REG_HV_TABELA_PRECOPS t;
    ASSERT_EQ(p->LeTabelaPreco(true, 1, &t), S_OK);
    EXPECT_EQ(t.cDados[kTabelaPrecoComIPI], 0);
    EXPECT_EQ(Texto(t.cDados, kTabelaPrecoNome, 51), "VAREJO");
    // Table 3 exists twice, with ipi_no_preco 1 for products and 0 for services. The first
    // argument picks between them, as the pair of answers shows.
    ASSERT_EQ(p->LeTabelaPreco(true, 3, &t), S_OK);
    EXPECT_EQ(t.cDados[kTabelaPrecoComIPI], 1);
    ASSERT_EQ(p->LeTabelaPreco(false, 3, &t), S_OK);   // the service table of the same number
    EXPECT_EQ(t.cDados[kTabelaPrecoComIPI], 0);
    // No table 2 was inserted for products.
    EXPECT_EQ(p->LeTabelaPreco(true, 2, &t), kPradexNaoEncontrado);

    struct Caso {
        const char* nome;
        uint32_t produto;
        uint16_t filial;
        int64_t valor;
        // The row of branch 0 serves a branch without its own, so branch 1 gets the fixed 12345,
        // that is 1.2345 per unit, and not that row's rate of 300. Branch 2 has its own row with
        // usa_aliquota 1: it answers 750, that is 7.50 percent, and leaves out the stored 99999.
        // Product 11 has no row, which is a success with both fields 0.
        uint16_t aliquota;
    } casos[] = {
        {"every branch's value", 10, 1, 12345, 0},
        {"branch's own rate", 10, 2, 0, 750},
        {"no row", 11, 1, 0, 0},
    };
    for (const Caso& c : casos) {
        // The braces zero the fields not set below, lConsulta among them; a request with 1 there
        // is refused further down.
        REG_HV_IPI_PEDIDO pedido{};
        pedido.lPonteiroProduto = c.produto;
        pedido.iFilial = c.filial;
        REG_HV_IPI_RESPOSTA r;
        // The 0xAA fill makes the zeros expected below, byte 31 included, come from the call and
        // not from the memory's earlier contents.
        std::memset(&r, 0xAA, sizeof r);
        ASSERT_EQ(p->ConsultaIPI(pedido, &r), S_OK) << c.nome;
        EXPECT_EQ(CampoPradex<int64_t>(r.cDados, kIPIRespostaValor), c.valor) << c.nome;
        EXPECT_EQ(CampoPradex<uint16_t>(r.cDados, kIPIRespostaAliquota), c.aliquota) << c.nome;
        EXPECT_EQ(r.cDados[31], 0) << c.nome;
    }
    REG_HV_IPI_PEDIDO outra{};
    // The other fields stay 0, and the refusal is an argument error rather than a missing row.
    outra.lConsulta = 1;
    REG_HV_IPI_RESPOSTA r;
    EXPECT_EQ(p->ConsultaIPI(outra, &r), E_INVALIDARG);

    REG_HV_UNIDADEPS u;
    // Unit 2 is the number that service 5 refers to; this read turns such a number into its
    // abbreviation.
    ASSERT_EQ(p->LeUnidade(2, &u), S_OK);
    EXPECT_EQ(Texto(u.cDados, kUnidadeSigla, 11), "HORA");
    EXPECT_EQ(p->LeUnidade(3, &u), kPradexNaoEncontrado);
}

// A client's record is gathered from several tables: name, document and street from cliente,
// number, district and city from cliente_ficha, and the state from cliente_uf.
TEST_P(CadastrosRelatorio, ClienteComEndereco) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    CConexaoCliente clientes;
    ASSERT_EQ(clientes.Inicializa("E1", 1, m_sessao), S_OK);
    ZTCFRT c;
    // Filled so that the zero checked at byte 0 has to come from the read.
    std::memset(&c, 0xAA, sizeof c);
    ASSERT_EQ(clientes.Le(8, &c, 0), S_OK);
    EXPECT_EQ(Texto(c.cDados, kCfrtNome, kCfrtTamanhoNome), "Íris Araújo");
    EXPECT_EQ(Texto(c.cDados, kCfrtCnpjCpf, kCfrtTamanhoCnpjCpf), "12345678901");
    EXPECT_EQ(Texto(c.cDados, kCfrtEndereco, kCfrtTamanhoEndereco), "Rua das Flores");
    // The house number is a 32-bit integer in the record, not text like its neighbours.
    EXPECT_EQ(CampoPradex<int32_t>(c.cDados, kCfrtNumero), 120);
    EXPECT_EQ(Texto(c.cDados, kCfrtBairro, kCfrtTamanhoBairro), "Centro");
    EXPECT_EQ(Texto(c.cDados, kCfrtCidade, kCfrtTamanhoCidade), "São Paulo");
    EXPECT_EQ(Texto(c.cDados, kCfrtEstado, 2), "SP");
    EXPECT_EQ(c.cDados[0], 0);
    ASSERT_EQ(clientes.Le(9, &c, 0), S_OK);   // no address parts
    EXPECT_EQ(Texto(c.cDados, kCfrtNome, kCfrtTamanhoNome), "Sem ficha");
    // Client 8 left 120 and "Centro" in this record. Zeros here show that a client without address
    // parts is still found and does not inherit the previous one's.
    EXPECT_EQ(CampoPradex<int32_t>(c.cDados, kCfrtNumero), 0);
    EXPECT_EQ(c.cDados[kCfrtBairro], 0);
    EXPECT_EQ(clientes.Le(10, &c, 0), kPradexNaoEncontrado);
    // Client 8 exists, so the third argument alone causes this refusal; the reads above pass 0
    // there.
    EXPECT_EQ(clientes.Le(8, &c, 1), static_cast<HRESULT>(0x80040858u));
}

// Creates each test above once per backend, with ZtNomeBackend supplying the suffix of its name.
INSTANTIATE_TEST_SUITE_P(Backends, CadastrosRelatorio,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
