/*
 * Exercises the customer list and the financial position that CMestreBase answers, against a
 * central database filled row by row through soci. Insere and Parcela write the rows, the calls on
 * m_base read them, and the answers are compared at fixed byte offsets. Position queries also
 * leave figures in PFNDPLC.DAT and local movements go to PFNDPLT.DAT, so the tests read both files
 * raw. Rows have to be inserted before DerrubaBase, which breaks the connection for the rest of
 * the test.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <soci/soci.h>

#include "foundation/dates/ZTClockOverride.h"
#include "foundation/files/ZTArqMarca.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComAtivacao.h"
#include "servers/master/MestreBase.h"
#include "servers/master/testing/CaixaFalso.h"
#include "servers/master/testing/SessaoCaixaTeste.h"
#include "servers/master/testing/TabrinTeste.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "suite/pradex/ServicoFinanceiro.h"

namespace {

// A customer of the central database: its row, its chart row and its credit.
struct Cliente {
    long long ponteiro;
    std::string codigo;
    std::string nome;
    std::string habilitada = "S";
    std::string tipo = "A";
    long long cadastro = -1;   // -1: the customer's own position
    long long marca1 = 0, marca2 = 0;
    std::string bairro1, bairro2;
    long long bloqueado = 0;
    long long credito = 0;
    std::string informacao;
};

class MestreClientes : public ZtRootTest {
protected:
    // The order matters: the session number has to exist before Inicializa receives it, and the
    // settings record is stored through an object that is already bound. Inicializa therefore runs
    // twice, first with its result ignored, then, with a zeroed _REG_JQ_MESTREPS stored, required
    // to succeed.
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO empresa (codigo) VALUES ('LOJA')";
        ASSERT_NO_FATAL_FAILURE(AbreSessaoCaixa(base, "LOJA", &m_sessao));
        RegistraCaixaFalso();
        m_base.Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre);
        _REG_JQ_MESTREPS r{};
        ASSERT_EQ(m_base.Grava(r), S_OK);
        ASSERT_EQ(m_base.Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre), S_OK);
        RegistraServicoFinanceiro();
    }
    void TearDown() override {
        ZtComRemoveClasse(CLSID_ZTServicoFinanceiro);
        ZtComRemoveClasse(CLSID_ZTJQ_Caixa);
    }

    static void Insere(const Cliente& c) {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        auto& s = base.Sessao();
        const std::string codigo = ParaBase(c.codigo), nome = ParaBase(c.nome), b1 = ParaBase(c.bairro1),
                          b2 = ParaBase(c.bairro2), info = ParaBase(c.informacao);
        // A negative cadastro becomes the customer's own position, while 0 is stored as it is:
        // customer 1 with -1 gets 1, and customer 5 with 0 keeps 0 and so has no registration
        // record.
        const long long cadastro = c.cadastro < 0 ? c.ponteiro : c.cadastro;
        s << "INSERT INTO cliente (empresa, ponteiro, codigo, nome, cpf_cnpj, endereco, bloqueado, cond_pgto,"
             " forma_pgto, tab_preco_produto, tab_preco_servico) VALUES ('LOJA', :p, :c, :n, '12345678901',"
             " 'Rua A', :b, 2, 3, 4, 5)",
            soci::use(c.ponteiro), soci::use(codigo), soci::use(nome), soci::use(c.bloqueado);
        s << "INSERT INTO cliente_ficha (empresa, cliente, cadastro, tipo_conta, habilitada, marca1, marca2,"
             " numero, cep, bairro, bairro2, cidade, chave_informacao) VALUES ('LOJA', :p, :k, :t, :h, :m1, :m2,"
             " 12, 1310100, :b1, :b2, 'Campinas', :p2)",
            soci::use(c.ponteiro), soci::use(cadastro), soci::use(c.tipo), soci::use(c.habilitada),
            soci::use(c.marca1), soci::use(c.marca2), soci::use(b1), soci::use(b2), soci::use(c.ponteiro);
        s << "INSERT INTO credito_cliente (empresa, cliente, credito, data_cliente, data_limite, informacao)"
             " VALUES ('LOJA', :p, :c, 9000, 9100, :i)",
            soci::use(c.ponteiro), soci::use(c.credito), soci::use(info);
    }
    // An instalment posted against the customer in the central database.
    static void Parcela(long long cliente, int numero, int64_t valor) {
        // The instalment record is 32 bytes with the amount in the first 8, in ten-thousandths, so
        // 500000 is 50.00. It is stored as hexadecimal text, and numero tells one customer's
        // instalments apart.
        uint8_t r[32] = {};
        std::memcpy(r, &valor, 8);
        const std::string hex = ParaHex(r, sizeof r), chave = std::to_string(numero);
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO posicao_financeira (empresa, cliente, chave, registro)"
                         " VALUES ('LOJA', :c, :k, :r)",
            soci::use(cliente), soci::use(chave), soci::use(hex);
    }
    // libpq takes a host that starts with a slash as a socket directory. With no server there,
    // connections opened from now on fail, even for an m_base initialized while the database was
    // up.
    static void DerrubaBase() {
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                            "host=/zt-nenhum-servidor dbname=zt connect_timeout=1");
    }
    std::string Cache() { return ConteudoArquivo(m_pasta + "PFNDPLC.DAT"); }

    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    std::string m_pasta;
    int32_t m_sessao = 0;
    CMestreBase m_base;
};

// Copies the value out instead of casting the pointer, because fields such as the 64-bit amounts
// at offsets 4 and 12 need not be aligned for their type.
template <class T>
T Em(const uint8_t* d, size_t o) {
    T v{};
    std::memcpy(&v, d + o, sizeof v);
    return v;
}

// Inserts nine customers and expects the four marked as listed, in the order of insertion. Each of
// the other five breaks one condition: enabled, kind A or S, a registration record, or both marks
// at 0.
TEST_F(MestreClientes, ListaDeClientesDoECF) {
    struct Caso {
        Cliente c;
        bool listado;
        const char* bairro;
    } casos[] = {
        {{1, "C001", "Ana", "S", "A", -1, 0, 0, "Centro", "Sul"}, true, "Centro - Sul"},
        {{2, "C002", "Bruno", "N"}, false, ""},                             // not enabled
        {{3, "C003", "Carla", "S", "S", -1, 0, 0, "", "Vila Nova"}, true, "Vila Nova"},   // summary kind
        {{4, "C004", "Diego", "S", "X"}, false, ""},                        // another kind
        {{5, "C005", "Elaine", "S", "A", 0}, false, ""},                    // no registration record
        {{6, "C006", "Fábio", "S", "A", -1, 1, 0}, false, ""},              // mark 177
        {{7, "C007", "Gisele", "S", "A", -1, 0, 1}, false, ""},             // mark 178
        {{8, "C008", "Hélio", "S", "A", -1, 0, 0, "Aeroportos", "Jardim 1"}, true, "Aeroportos - Jardim"},
        {{9, "C009", "Íris", "S", "A", -1, 0, 0, "Aeroportos", "Jardim 12"}, true, "Aeroportos"},
    };
    casos[7].c.bloqueado = 1;
    for (const Caso& c : casos) Insere(c.c);
    tagREG_LISTA_ECF_CLIENTES lista;
    ASSERT_EQ(m_base.LeTodosClientesECFDuplano(&lista), S_OK);
    std::vector<const Caso*> esperados;
    for (const Caso& c : casos)
        if (c.listado) esperados.push_back(&c);
    ASSERT_EQ(lista.iQtd, static_cast<int32_t>(esperados.size()));
    ASSERT_EQ(lista.registros.size(), esperados.size());
    for (size_t i = 0; i < esperados.size(); ++i) {
        const uint8_t* d = lista.registros[i].cDados;
        const Cliente& c = esperados[i]->c;
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(Em<int32_t>(d, 0), c.ponteiro);
        EXPECT_EQ(Em<int32_t>(d, 4), c.ponteiro);
        EXPECT_EQ(Em<uint32_t>(d, 8), 12u);
        EXPECT_EQ(Em<uint32_t>(d, 16), 1310100u);
        EXPECT_EQ(Em<uint32_t>(d, 20), 4u);
        EXPECT_EQ(Em<uint32_t>(d, 24), 5u);
        EXPECT_EQ(Em<uint16_t>(d, 28), 2u);
        EXPECT_EQ(Em<uint16_t>(d, 30), 3u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 32)), c.codigo);
        // Hélio and Íris went into the database through ParaBase, so equality here also shows that
        // the text comes back in the encoding the test wrote it in.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 44)), c.nome);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 96)), "12345678901");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 116)), "Rua A");
        // The field runs from 156 to 175, which is 19 characters and the null. "Aeroportos -
        // Jardim 1" has 21 characters and is expected cut to the 19 of "Aeroportos - Jardim";
        // "Aeroportos - Jardim 12" has 22 and is expected as the first bairro alone. An empty
        // first bairro leaves no separator.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 156)), esperados[i]->bairro);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 176)), "Campinas");
        EXPECT_EQ(d[222], c.ponteiro == 8 ? 1 : 0);
    }
}

TEST_F(MestreClientes, ListaVaziaEBaseFora) {
    tagREG_LISTA_ECF_CLIENTES lista;
    ASSERT_EQ(m_base.LeTodosClientesECFDuplano(&lista), S_OK);
    EXPECT_EQ(lista.iQtd, 0);
    EXPECT_TRUE(lista.registros.empty());
    EXPECT_EQ(m_base.LeTodosClientesECFDuplano(nullptr), static_cast<HRESULT>(0x80040858u));
    DerrubaBase();
    EXPECT_EQ(m_base.LeTodosClientesECFDuplano(&lista), kPradexBaseIndisponivel);
}

// The balance is the credit less the open instalments: 1000000 - (1000000 + 500000) = -500000 for
// customer 1. Customer 65537 has the same low 16 bits as customer 1, so a lookup by a shortened
// number would mix their figures.
TEST_F(MestreClientes, PosicaoCalculadaEGuardada) {
    Cliente a{1, "C1", "Ana"};
    a.credito = 1000000;   // 100.00
    a.informacao = std::string(70, 'x');
    Insere(a);
    Cliente b{65537, "C2", "Bruno"};
    b.credito = 2000000;
    Insere(b);
    Parcela(1, 1, 1000000);
    Parcela(1, 2, 500000);   // 150.00 open
    tagREG_POS_FIN_DPL_CLI p;
    tagREG_LISTA_POS_FIN_DPL_CX l;
    ASSERT_EQ(m_base.BuscaPosFinCliente(1, &p, &l), S_OK);
    EXPECT_EQ(Em<int32_t>(p.cDados, 0), 1);
    EXPECT_EQ(Em<int64_t>(p.cDados, 4), 1000000);
    EXPECT_EQ(Em<int64_t>(p.cDados, 12), -500000);   // -50.00
    EXPECT_EQ(Em<uint16_t>(p.cDados, 20), 9000);
    EXPECT_EQ(Em<uint16_t>(p.cDados, 22), 9100);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.cDados + 25)), std::string(61, 'x'));
    EXPECT_EQ(l.iQtd, 0);
    ASSERT_EQ(m_base.BuscaPosFinCliente(65537, &p, &l), S_OK);
    EXPECT_EQ(Em<int32_t>(p.cDados, 0), 65537);
    EXPECT_EQ(Em<int64_t>(p.cDados, 12), 2000000);   // not customer 1's figures
    const std::string cache = Cache();
    // Record 0 is followed by one record per customer, in the order of their first query: customer
    // 1 starts at byte 24 and customer 65537 at byte 48, with the balance at offset 12 of each.
    ASSERT_EQ(cache.size(), 3u * 24);
    EXPECT_EQ(LeCampo<int64_t>(cache, 24 + 12), -500000);
    EXPECT_EQ(LeCampo<int64_t>(cache, 48 + 12), 2000000);
    // A refresh rewrites the customer's record in place.
    Parcela(65537, 1, 300000);
    ASSERT_EQ(m_base.BuscaPosFinCliente(65537, &p, &l), S_OK);
    EXPECT_EQ(Em<int64_t>(p.cDados, 12), 1700000);
    EXPECT_EQ(Cache().size(), 3u * 24);
    EXPECT_EQ(m_base.BuscaPosFinCliente(1, nullptr, &l), static_cast<HRESULT>(0x80040858u));
}

TEST_F(MestreClientes, BaseForaDaAsUltimasCifrasGuardadas) {
    Cliente a{1, "C1", "Ana"};
    a.credito = 1000000;
    a.bloqueado = 1;
    Insere(a);
    Insere(Cliente{2, "C2", "Bruno"});
    tagREG_POS_FIN_DPL_CLI p;
    tagREG_LISTA_POS_FIN_DPL_CX l;
    ASSERT_EQ(m_base.BuscaPosFinCliente(1, &p, &l), S_OK);
    EXPECT_EQ(p.cDados[24], 1);   // blocked, also on the first query
    // A local movement of the customer, one removed, one of another customer.
    for (int32_t cliente : {1, 1, 2}) {
        // The customer number is also written at offset 12, so the two movements of customer 1 are
        // identical byte for byte. Both must be listed later with the amount 100, and the 200 of
        // customer 2 must not.
        tagREG_POS_FIN_DPL_CX m{};
        const int64_t valor = 100 * cliente;
        std::memcpy(m.cDados, &valor, 8);
        std::memcpy(m.cDados + 8, &cliente, 4);
        std::memcpy(m.cDados + 12, &cliente, 4);
        ASSERT_EQ(m_base.IncluiCXPosFinCliente(cliente, m), S_OK);
    }
    const std::string cache = Cache();
    DerrubaBase();
    // Uncached: the connection's failure, nothing answered, nothing cached.
    std::memset(p.cDados, 0x55, sizeof p.cDados);
    EXPECT_EQ(m_base.BuscaPosFinCliente(2, &p, &l), kPradexBaseIndisponivel);
    // The buffer was filled with 0x55, so zeros show that the failing call itself clears the
    // record.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.cDados), 96), std::string(96, '\0'));
    EXPECT_EQ(Cache(), cache);
    // Cached: the cached bytes and the local movements.
    ASSERT_EQ(m_base.BuscaPosFinCliente(1, &p, &l), S_OK);
    // Customer 1 sits in record 1, bytes 24 to 47 of the file, and these open the answer. The
    // blocked flag at 24 and the text from 25 lie outside them.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.cDados), 24), cache.substr(24, 24));
    EXPECT_EQ(l.iQtd, 2);
    ASSERT_EQ(l.registros.size(), 2u);
    EXPECT_EQ(Em<int64_t>(l.registros[0].cDados, 0), 100);
    EXPECT_EQ(Cache(), cache);
}

// Three instalments share customer, coupon, ECF and day and differ in the number at offset 24. The
// removal record leaves that number at 0, and one call is made per instalment.
TEST_F(MestreClientes, ParcelasRemovidasNaoSaoListadas) {
    Insere(Cliente{1, "C1", "Ana"});
    tagREG_POS_FIN_DPL_CLI p;
    tagREG_LISTA_POS_FIN_DPL_CX l;
    ASSERT_EQ(m_base.BuscaPosFinCliente(1, &p, &l), S_OK);
    const int32_t cliente = 1, cupom = 55;
    const uint16_t ecf = 2, dia = 9000;
    for (uint16_t n = 1; n <= 3; ++n) {
        tagREG_POS_FIN_DPL_CX m{};
        std::memcpy(m.cDados + 8, &cliente, 4);
        std::memcpy(m.cDados + 12, &cupom, 4);
        std::memcpy(m.cDados + 18, &ecf, 2);
        std::memcpy(m.cDados + 20, &dia, 2);
        std::memcpy(m.cDados + 24, &n, 2);
        ASSERT_EQ(m_base.IncluiCXPosFinCliente(cliente, m), S_OK);
    }
    ASSERT_EQ(m_base.BuscaPosFinCliente(1, &p, &l), S_OK);
    ASSERT_EQ(l.iQtd, 3);
    EXPECT_EQ(Em<uint16_t>(l.registros[2].cDados, 24), 3);
    tagREG_POS_FIN_DPL_CX remocao{};
    std::memcpy(remocao.cDados + 8, &cliente, 4);
    std::memcpy(remocao.cDados + 12, &cupom, 4);
    std::memcpy(remocao.cDados + 18, &ecf, 2);
    std::memcpy(remocao.cDados + 20, &dia, 2);
    for (int vez = 0; vez < 3; ++vez) ASSERT_EQ(m_base.ExcluiCXPosFinCliente(cliente, remocao), S_OK);
    ASSERT_EQ(m_base.BuscaPosFinCliente(1, &p, &l), S_OK);
    EXPECT_EQ(l.iQtd, 0);
    EXPECT_TRUE(l.registros.empty());
    const std::string movimentos = ConteudoArquivo(m_pasta + "PFNDPLT.DAT");
    // With nothing left to match, a removal still answers S_OK and leaves the movement file as it
    // was.
    EXPECT_EQ(m_base.ExcluiCXPosFinCliente(cliente, remocao), S_OK);
    EXPECT_EQ(ConteudoArquivo(m_pasta + "PFNDPLT.DAT"), movimentos);
}

// A financial service that looks, while it is asked, whether a writer of the
// data folder could take the folder mark of kind 1.
std::string g_pastaMarcada;
// A global, because the class is registered by type and the test has no instance to ask. -1 means
// the service was not consulted, 0 that the mark could be taken, and another value that it was
// refused.
int g_marcaDuranteConsulta = -1;

class CServicoFinanceiroEspiao final : public IZTServicoFinanceiro {
public:
    HRESULT Inicializa(const std::string&, uint16_t, int32_t) override { return S_OK; }
    HRESULT ConsultaPosicao(const REG_FIN_CONSULTA_POSICAO&, REG_FIN_POSICAO* r) override {
        std::memset(r->cDados, 0, sizeof r->cDados);
        CZTArqMarca outra(&g_marcaDuranteConsulta, g_pastaMarcada.c_str(), 1);
        return S_OK;
    }
};

// The spy replaces the service that SetUp registered. Both passes must find the mark held during
// the question, and the value goes back to -1 before each, so the second cannot pass on the first
// one's result.
TEST_F(MestreClientes, MarcaDaPastaSeguraDuranteAsPerguntas) {
    Insere(Cliente{1, "C1", "Ana"});
    GravaDWordRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Arquivos", "TempoMarca", 30);
    ZtComRemoveClasse(CLSID_ZTServicoFinanceiro);
    ZtComRegistraClasse<IZTServicoFinanceiro, CServicoFinanceiroEspiao>(CLSID_ZTServicoFinanceiro);
    g_pastaMarcada = m_pasta;
    tagREG_POS_FIN_DPL_CLI p;
    tagREG_LISTA_POS_FIN_DPL_CX l;
    for (int vez = 0; vez < 2; ++vez) {   // uncached, then cached
        g_marcaDuranteConsulta = -1;
        ASSERT_EQ(m_base.BuscaPosFinCliente(1, &p, &l), S_OK);
        EXPECT_NE(g_marcaDuranteConsulta, -1);
        EXPECT_NE(g_marcaDuranteConsulta, 0) << "another writer took the mark during the question";
    }
    // Free again after the call.
    int r = -1;
    CZTArqMarca depois(&r, m_pasta.c_str(), 1);
    EXPECT_EQ(r, 0);
}

// A missing class comes back as the query's own error, with a zeroed record. No cache record is
// added for customer 1, so the failure cannot be answered later as if it were a figure.
TEST_F(MestreClientes, SemServicoFinanceiro) {
    ZtComRemoveClasse(CLSID_ZTServicoFinanceiro);
    Insere(Cliente{1, "C1", "Ana"});
    tagREG_POS_FIN_DPL_CLI p;
    tagREG_LISTA_POS_FIN_DPL_CX l;
    EXPECT_EQ(m_base.BuscaPosFinCliente(1, &p, &l), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.cDados), 96), std::string(96, '\0'));
    EXPECT_EQ(Cache().size(), 24u);   // record 0 only
}

}  // namespace
