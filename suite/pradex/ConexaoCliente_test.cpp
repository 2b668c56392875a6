/*
 * Tests the Pradex customer connections and the financial service against a real database, SQLite
 * or PostgreSQL. Each test prepares the backend, calls Prepara to insert the companies, customers
 * and a session, then opens a connection object with that session and reads fixed byte records
 * from it. Le and Texto pick values out of those records at the named offsets, so the tests check
 * the layout as well as the data. Account, registration and information numbers of customer 7
 * differ on purpose in the data (7, 70 and 700), so a lookup by the wrong one finds nothing.
 */
#include "suite/pradex/ConexaoCliente.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <cstring>
#include <memory>

#include "platform/com/ComAtivacao.h"
#include "platform/testing/ZtTestRoot.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "suite/pradex/ServicoFinanceiro.h"

namespace {

// Copies the bytes out instead of casting the pointer, because the record offsets need not be
// aligned for T. T must have the width of the stored field: Le<uint16_t> reads 2 bytes,
// Le<int64_t> reads 8.
template <class T>
T Le(const uint8_t* dados, size_t offset) {
    T v{};
    std::memcpy(&v, dados + offset, sizeof v);
    return v;
}

// Reads up to the first zero byte, so a comparison with it also shows that the field is
// terminated.
std::string Texto(const uint8_t* dados, size_t offset) { return reinterpret_cast<const char*>(dados + offset); }

// Company E1 with user 1 and its session; customer 7 with every part of its
// record, customer 3 with none but its row, customer 9 of company E2.
class PradexClientes : public ::testing::TestWithParam<ZtBackendTeste> {
protected:
    // Fills the empty database and leaves an open session in m_sessao. It returns void because the
    // ASSERT macros of GoogleTest need that. The backend must be prepared before it is called,
    // since base.Abre() opens whatever database is configured.
    void Prepara() {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        auto& s = base.Sessao();
        // Accented texts go in through ParaBase and are compared after the read, which covers the
        // conversion in both directions.
        const std::string nome = ParaBase("Maria Conceição"), cidade = ParaBase("São Paulo");
        s << "INSERT INTO empresa (codigo) VALUES ('E1')";
        s << "INSERT INTO empresa (codigo) VALUES ('E2')";
        // bloqueado is 0 here while venda_bloqueada is 1 in the credit row below, so the blocked
        // state expected of customer 7 comes from the credit row.
        s << "INSERT INTO cliente (empresa, ponteiro, codigo, nome, cpf_cnpj, endereco, bloqueado, tab_preco_produto,"
             " tab_preco_servico, forma_pgto, cond_pgto) VALUES ('E1', 7, 'B07', :n, '98765432100',"
             " 'Rua das Flores', 0, 2, 3, 4, 5)",
            soci::use(nome);
        s << "INSERT INTO cliente (empresa, ponteiro, codigo, nome) VALUES ('E1', 3, 'A03', 'Jose')";
        s << "INSERT INTO cliente (empresa, ponteiro, codigo, nome) VALUES ('E2', 9, 'A01', 'Outra')";
        s << "INSERT INTO cliente_ficha (empresa, cliente, cadastro, tipo_conta, habilitada, marca1, marca2, numero,"
             " caixa_postal, cep, bairro, bairro2, cidade, chave_informacao) VALUES ('E1', 7, 70, 'S', 'N', 1, 2,"
             " 120, 45, 1310100, 'Centro', 'Norte', :c, 700)",
            soci::use(cidade);
        s << "INSERT INTO cliente_uf (empresa, cliente, uf) VALUES ('E1', 7, 'SP')";
        s << "INSERT INTO credito_cliente (empresa, cliente, credito, data_cliente, data_limite, venda_bloqueada,"
             " informacao) VALUES ('E1', 7, 1500000, 9000, 9100, 1, 'Paga em dia')";
        UsuarioCentral usuario;
        usuario.codigo = 1;
        usuario.nome = "U1";
        // User, right to the company and session are made in this order; the session is then for
        // exactly E1 and user 1, the pair the tests pass to Inicializa.
        ASSERT_TRUE(GravaUsuarioCentral(base, usuario));
        ASSERT_TRUE(LiberaEmpresaUsuario(base, 1, "E1"));
        m_sessao = CriaSessao(base, "E1", 1);
        ASSERT_NE(m_sessao, 0);
    }

    // Declared before m_base, so it is built first and destroyed last.
    ZtTempRoot m_root;
    ZtBaseTeste m_base;
    int32_t m_sessao = 0;
};

TEST_P(PradexClientes, PlanoIndiceEConta) {
    // Selects the backend of this run; it has to come before Prepara, which opens the database.
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    CConexaoPlano plano;
    // Kind "F" is refused and leaves no interface, while "C" with the same session opens: the
    // refusal depends on the kind alone.
    EXPECT_EQ(plano.Inicializa("E1", 1, m_sessao, "F", "0", "0"), static_cast<HRESULT>(0x80040858u));
    EXPECT_EQ(plano.GetInterface(), nullptr);
    ASSERT_EQ(plano.Inicializa("E1", 1, m_sessao, "C", "0", "0"), S_OK);
    IZTHV_Plano* p = plano.GetInterface();
    int32_t n = 0;
    ASSERT_EQ(p->QuantidadeIndice("X", 0, &n), S_OK);
    // Customers 7 and 3 of E1 count; customer 9 belongs to E2 and is left out.
    EXPECT_EQ(n, 2);
    std::vector<_REGCON_INDEXPS> entradas;
    ASSERT_EQ(p->LeIndice("X", n, &entradas), S_OK);
    ASSERT_EQ(entradas.size(), 2u);
    EXPECT_EQ(entradas[0].ulPosicao, 3u);   // code order
    // Only the first three characters of the key are compared, so the test says nothing about how
    // the rest of it is filled.
    EXPECT_EQ(std::string(entradas[0].cChave, 3), "A03");
    EXPECT_EQ(entradas[1].ulPosicao, 7u);
    EXPECT_EQ(p->LeIndice("Y", n, &entradas), kPradexNaoEncontrado);

    tagREG_PLANOPS conta;
    ASSERT_EQ(p->LeConta(7, &conta), S_OK);
    // The account is read by 7, but the record names registration 70, the number LeCadastro takes
    // in the next test.
    EXPECT_EQ(Le<int32_t>(conta.cDados, kPlanoCadastro), 70);
    EXPECT_EQ(Texto(conta.cDados, kPlanoCodigo), "B07");
    EXPECT_EQ(Texto(conta.cDados, kPlanoNome), "Maria Conceição");
    EXPECT_EQ(conta.cDados[kPlanoTipo], 'S');
    EXPECT_EQ(Texto(conta.cDados, kPlanoCgcCpf), "98765432100");
    EXPECT_EQ(conta.cDados[kPlanoHabilitada], 'N');
    EXPECT_EQ(conta.cDados[kPlanoMarca1], 1);
    EXPECT_EQ(conta.cDados[kPlanoMarca2], 2);
    // Without a chart row: enabled account of kind A, its own registration record.
    ASSERT_EQ(p->LeConta(3, &conta), S_OK);
    EXPECT_EQ(Le<int32_t>(conta.cDados, kPlanoCadastro), 3);
    EXPECT_EQ(conta.cDados[kPlanoTipo], 'A');
    EXPECT_EQ(conta.cDados[kPlanoHabilitada], 'S');
    EXPECT_EQ(p->LeConta(9, &conta), kPradexNaoEncontrado);   // another company's
}

// Follows the order a caller needs: LeCadastro by registration number first, then LeEndereco,
// which takes no customer and answers for the registration last read, and LeInformacaoExtra with
// the key found in the registration.
TEST_P(PradexClientes, CadastroEnderecoEInformacao) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    CConexaoCliente cliente;
    ASSERT_EQ(cliente.Inicializa("E1", 1, m_sessao), S_OK);
    IZTHV_CFRT* c = cliente.GetInterface();
    ASSERT_NE(cliente.GetInterfacePlano(), nullptr);
    tagREG_CFRT_ENDERECOPS endereco;
    EXPECT_EQ(c->LeEndereco(0, &endereco), kPradexNaoEncontrado);   // no registration read yet
    tagREG_CFRTPS cadastro;
    EXPECT_EQ(c->LeCadastro(7, &cadastro, 0), kPradexNaoEncontrado);   // 7 is the account, 70 its record
    ASSERT_EQ(c->LeCadastro(70, &cadastro, 0), S_OK);
    EXPECT_EQ(Le<int64_t>(cadastro.cDados, kCadastroCredito), 1500000);
    // This 700 is the key passed to LeInformacaoExtra further down; the customer's number 7 finds
    // nothing there.
    EXPECT_EQ(Le<int32_t>(cadastro.cDados, kCadastroChaveInformacao), 700);
    EXPECT_EQ(Le<uint16_t>(cadastro.cDados, kCadastroDataLimite), 9100);
    EXPECT_EQ(Le<uint16_t>(cadastro.cDados, kCadastroDataCliente), 9000);
    EXPECT_EQ(Le<uint16_t>(cadastro.cDados, kCadastroCondPagto), 5);
    EXPECT_EQ(Le<uint16_t>(cadastro.cDados, kCadastroFormaPagto), 4);
    EXPECT_EQ(Le<uint16_t>(cadastro.cDados, kCadastroTabProduto), 2);
    EXPECT_EQ(Le<uint16_t>(cadastro.cDados, kCadastroTabServico), 3);
    // Blocked through the credit row, as the customer's own row has bloqueado 0.
    EXPECT_EQ(cadastro.cDados[kCadastroSituacao], kCadastroVendaBloqueada);
    ASSERT_EQ(c->LeEndereco(0, &endereco), S_OK);
    EXPECT_EQ(Le<uint32_t>(endereco.cDados, kEnderecoNumero), 120u);
    EXPECT_EQ(Le<uint32_t>(endereco.cDados, kEnderecoCaixaPostal), 45u);
    EXPECT_EQ(Le<uint32_t>(endereco.cDados, kEnderecoCEP), 1310100u);
    EXPECT_EQ(Texto(endereco.cDados, kEnderecoRua), "Rua das Flores");
    EXPECT_EQ(Texto(endereco.cDados, kEnderecoBairro1), "Centro");
    EXPECT_EQ(Texto(endereco.cDados, kEnderecoBairro2), "Norte");
    EXPECT_EQ(Texto(endereco.cDados, kEnderecoCidade), "São Paulo");
    EXPECT_EQ(Texto(endereco.cDados, kEnderecoEstado), "SP");
    tagREG_CFRT_INFOPS info;
    ASSERT_EQ(c->LeInformacaoExtra(700, &info), S_OK);
    EXPECT_EQ(Texto(info.cDados, 0), "Paga em dia");
    EXPECT_EQ(c->LeInformacaoExtra(7, &info), kPradexNaoEncontrado);
    // A customer with its row only: nothing blocked, no address parts, no credit row.
    ASSERT_EQ(c->LeCadastro(3, &cadastro, 0), S_OK);
    EXPECT_EQ(Le<int64_t>(cadastro.cDados, kCadastroCredito), 0);
    EXPECT_EQ(cadastro.cDados[kCadastroSituacao], 0);
    // A missing address row is not an error: the call succeeds and the absent parts read as empty
    // texts.
    ASSERT_EQ(c->LeEndereco(0, &endereco), S_OK);
    EXPECT_EQ(Texto(endereco.cDados, kEnderecoBairro1), "");
    EXPECT_EQ(c->LeInformacaoExtra(3, &info), kPradexNaoEncontrado);
}

// Posts two instalments for one customer and expects their sum, 1000000 + 500000 = 1500000. The
// customer number 65543 is 65536 + 7, so a service that kept only 16 bits of it would mix it up
// with customer 7.
TEST_P(PradexClientes, ServicoFinanceiroSomaAsParcelasPostadas) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        for (long long valor : {1000000LL, 500000LL}) {
            // The posted record is 32 bytes with the amount in the first 8 and zeros after it; it
            // is stored as hexadecimal text.
            uint8_t r[32] = {};
            std::memcpy(r, &valor, 8);
            // The amount in decimal doubles as the row's key, which keeps the two rows distinct.
            const std::string hex = ParaHex(r, sizeof r), chave = std::to_string(valor);
            base.Sessao() << "INSERT INTO posicao_financeira (empresa, cliente, chave, registro)"
                             " VALUES ('E1', 65543, :k, :r)",
                soci::use(chave), soci::use(hex);
        }
    }
    // Registers the class in this process so that CoCreateInstance can find it; the last line of
    // the test removes it again.
    RegistraServicoFinanceiro();
    std::unique_ptr<IZTServicoFinanceiro> servico;
    ASSERT_EQ(CoCreateInstance<IZTServicoFinanceiro>(CLSID_ZTServicoFinanceiro, nullptr, CLSCTX_INPROC_SERVER,
                                                     &servico),
              S_OK);
    REG_FIN_CONSULTA_POSICAO consulta{};
    consulta.cDados[kConsultaTipo] = 'S';
    const int32_t cliente = 65543;
    std::memcpy(consulta.cDados + kConsultaCliente, &cliente, 4);
    REG_FIN_POSICAO resposta;
    // The three calls check the order: a query before Inicializa is refused, a session number that
    // is not the user's is refused, and only the right session lets the query through.
    EXPECT_EQ(servico->ConsultaPosicao(consulta, &resposta), kPradexNaoAberta);
    EXPECT_EQ(servico->Inicializa("E1", 1, m_sessao + 1), kPradexSessaoRecusada);
    ASSERT_EQ(servico->Inicializa("E1", 1, m_sessao), S_OK);
    ASSERT_EQ(servico->ConsultaPosicao(consulta, &resposta), S_OK);
    EXPECT_EQ(Le<int64_t>(resposta.cDados, kPosicaoParcelasAbertas), 1500000);
    // The posted amounts go into the open instalments alone; the two other totals stay 0.
    EXPECT_EQ(Le<int64_t>(resposta.cDados, kPosicaoValorB), 0);
    EXPECT_EQ(Le<int64_t>(resposta.cDados, kPosicaoValorC), 0);
    // Customer 7 (65543 cut to 16 bits) has nothing posted.
    const int32_t outro = 7;
    std::memcpy(consulta.cDados + kConsultaCliente, &outro, 4);
    // A customer with no postings gives S_OK and 0, not an error.
    ASSERT_EQ(servico->ConsultaPosicao(consulta, &resposta), S_OK);
    EXPECT_EQ(Le<int64_t>(resposta.cDados, kPosicaoParcelasAbertas), 0);
    ZtComRemoveClasse(CLSID_ZTServicoFinanceiro);
}

// Instantiates the three tests once per backend, six cases in all, with the backend in the name of
// each.
INSTANTIATE_TEST_SUITE_P(Backends, PradexClientes,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
