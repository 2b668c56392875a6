#include "suite/centraldb/BaseCentral.h"

#include <gtest/gtest.h>

#include <soci/soci.h>
#include <openssl/evp.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "foundation/registry/ZTRegistry.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "suite/verificador/VerificadorSenha.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

class BaseCentralTest : public ZtRootTest, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    ZtBaseTeste m_teste;
};

TEST_P(BaseCentralTest, PrimeiraAberturaCriaOEsquemaESegundaNaoRepete) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    {
        CBaseCentral base;
        std::string erro;
        ASSERT_TRUE(base.Abre(&erro)) << erro;
        EXPECT_EQ(base.EhPostgres(), GetParam() == ZtBackendTeste::postgresql);
        EXPECT_EQ(base.VersaoEsquema(), UltimaVersaoBaseCentral());
        base.Sessao() << "INSERT INTO empresa (codigo, razao_social) VALUES ('E1', 'Loja')";
    }
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    long long passos = 0, empresas = 0;
    base.Sessao() << "SELECT COUNT(*) FROM esquema_versao", soci::into(passos);
    base.Sessao() << "SELECT COUNT(*) FROM empresa", soci::into(empresas);
    EXPECT_EQ(passos, UltimaVersaoBaseCentral());
    EXPECT_EQ(empresas, 1);
}

TEST_P(BaseCentralTest, BaseDeVersaoAnteriorRecebeSoOsPassosQueFaltam) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        // As a database made by the first release would be: step 1 only.
        base.Sessao() << "DROP TABLE credito_cliente";
        base.Sessao() << "DELETE FROM esquema_versao WHERE versao > 1";
        base.Sessao() << "INSERT INTO empresa (codigo) VALUES ('E1')";
        ASSERT_EQ(base.VersaoEsquema(), 1);
    }
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    EXPECT_EQ(base.VersaoEsquema(), UltimaVersaoBaseCentral());
    long long creditos = -1, empresas = 0;
    base.Sessao() << "SELECT COUNT(*) FROM credito_cliente", soci::into(creditos);
    base.Sessao() << "SELECT COUNT(*) FROM empresa", soci::into(empresas);
    EXPECT_EQ(creditos, 0);
    EXPECT_EQ(empresas, 1);
}

// A database at its last step opens while another program holds its write
// lock (a till writing; on PostgreSQL, the steps' lock): opening only reads
// the version and does not wait for the writer.
TEST_P(BaseCentralTest, BaseEmDiaAbreEnquantoOutroProgramaEscreve) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
    }
    CBaseCentral escritor;
    ASSERT_TRUE(escritor.Abre());
    if (escritor.EhPostgres()) {
        escritor.Sessao() << "BEGIN";
        escritor.Sessao() << "SELECT pg_advisory_xact_lock(7210447)";
    } else {
        escritor.Sessao() << "BEGIN IMMEDIATE";
    }
    escritor.Sessao() << "INSERT INTO empresa (codigo) VALUES ('E9')";
    CBaseCentral leitor;
    std::string erro;
    ASSERT_TRUE(leitor.Abre(&erro)) << erro;
    EXPECT_EQ(leitor.VersaoEsquema(), UltimaVersaoBaseCentral());
    long long empresas = -1;
    leitor.Sessao() << "SELECT COUNT(*) FROM empresa WHERE codigo = 'E9'", soci::into(empresas);
    EXPECT_EQ(empresas, 0);   // not yet committed
    escritor.Sessao() << "COMMIT";
    leitor.Sessao() << "SELECT COUNT(*) FROM empresa WHERE codigo = 'E9'", soci::into(empresas);
    EXPECT_EQ(empresas, 1);
}

TEST_P(BaseCentralTest, TextoComAcentosVaiEVoltaEmCP1252) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    const std::string nome = "Padaria São João Ação";
    const std::string gravado = ParaBase(nome);
    base.Sessao() << "INSERT INTO empresa (codigo, razao_social) VALUES ('E1', :n)", soci::use(gravado);
    std::string lido;
    base.Sessao() << "SELECT razao_social FROM empresa WHERE codigo = 'E1'", soci::into(lido);
    EXPECT_EQ(DaBase(lido), nome);
}

TEST_P(BaseCentralTest, ConexaoInvalidaFalhaSemMostrarAConexao) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    std::string erro;
    EXPECT_FALSE(base.Abre("host=127.0.0.1 port=1 dbname=nada password=segredo123 connect_timeout=2", &erro));
    EXPECT_FALSE(base.Aberta());
    EXPECT_EQ(erro.find("segredo123"), std::string::npos);
}

// The password belongs in ~/.pgpass: a connection text in the registry that
// holds one is refused before any connection, in either form libpq reads.
class BaseCentralConexao : public ZtRootTest {};

TEST_F(BaseCentralConexao, ComSenhaRecusada) {
    for (const char* conexao : {"host=127.0.0.1 port=1 dbname=loja user=caixa password=segredo123",
                                "host=127.0.0.1 port=1 dbname=loja password = 'segredo123'",
                                "postgresql://caixa:segredo123@127.0.0.1:1/loja",
                                "postgresql://caixa@127.0.0.1:1/loja?password=segredo123"}) {
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao),
                  ERROR_SUCCESS);
        CBaseCentral base;
        std::string erro;
        EXPECT_FALSE(base.Abre(&erro)) << conexao;
        EXPECT_EQ(erro, kErroSenhaNaConexao) << conexao;
    }
}

// The bounds added to a connection text never change what it names: a text
// libpq reads as it stands (a URI ending in its query's separator, a keyword
// value ending in a lone backslash) still reaches the same database.
TEST_F(BaseCentralConexao, TextoQueOServidorAceitaContinuaAceitoComOsLimites) {
    ZtBaseTeste teste;
    ZT_PREPARA(teste.Prepara(ZtBackendTeste::postgresql));
    std::map<std::string, std::string> partes;
    std::istringstream servidor(teste.Servidor());
    for (std::string item; servidor >> item;)
        if (const auto igual = item.find('='); igual != std::string::npos)
            partes[item.substr(0, igual)] = item.substr(igual + 1);
    const std::string chaves = "host=" + partes["host"] + " port=" + partes["port"] + " user=" + partes["user"] +
                               " options='-csearch_path=" + teste.Esquema() + "'";
    const std::string uri = "postgresql://" + partes["user"] + "@" + partes["host"] + ":" + partes["port"] +
                            "/postgres?options=-csearch_path%3D" + teste.Esquema();
    for (const std::string& conexao : {chaves + " dbname=postgres\\", uri + "&", uri + "&connect_timeout=5&"}) {
        CBaseCentral base;
        std::string erro;
        EXPECT_TRUE(base.Abre(conexao, &erro)) << conexao << ": " << erro;
    }
}

// The till's verifier, readable wherever the users file is, costs a guesser as
// much as the central hash; the earlier form still lets its user in, and the
// user's next central login replaces it.
TEST_P(BaseCentralTest, VerificadorDoCaixaTaoForteQuantoOHashCentral) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    ASSERT_TRUE(GravaUsuarioCentral(base, {7, "Maria", false, true, std::string(33, '0')}));
    ASSERT_TRUE(DefineSenhaUsuario(base, 7, "Segredo#42"));
    auto Verificador = [&](uint8_t (&sal)[kTamanhoSalVerificador]) {
        std::string texto, salHex;
        base.Sessao() << "SELECT verificador_caixa, sal_caixa FROM usuario WHERE codigo = 7", soci::into(texto),
            soci::into(salHex);
        for (int i = 0; i < kTamanhoSalVerificador; ++i) sal[i] = static_cast<uint8_t>(std::stoi(salHex.substr(2 * i, 2), nullptr, 16));
        return texto;
    };
    auto Pbkdf2 = [](const std::string& senha, const uint8_t (&sal)[kTamanhoSalVerificador], int rodadas) {
        unsigned char chave[12];
        EXPECT_EQ(PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()), sal, kTamanhoSalVerificador, rodadas,
                                    EVP_sha256(), sizeof chave, chave), 1);
        unsigned char texto[17];
        EVP_EncodeBlock(texto, chave, sizeof chave);
        return std::string(reinterpret_cast<char*>(texto), 16);
    };
    uint8_t sal[kTamanhoSalVerificador];
    std::string verificador = Verificador(sal);
    EXPECT_EQ(verificador, "$" + Pbkdf2("SEGREDO#42", sal, kIteracoesSenhaCentral));

    // A verifier of the earlier form, as a shop's files and database hold it.
    const std::string antigo = Pbkdf2("SEGREDO#42", sal, 20000);
    base.Sessao() << "UPDATE usuario SET verificador_caixa = :v WHERE codigo = 7", soci::use(antigo);
    REG_DPL_USUARIOS usuario{};
    GravaVerificadorUsuario(usuario, antigo, sal);
    EXPECT_TRUE(ConfereSenhaUsuario(usuario, "segredo#42"));
    EXPECT_FALSE(ConfereSenhaUsuario(usuario, "segredo#43"));
    EXPECT_FALSE(ConfereSenhaCentral(base, 7, "Segredo#43"));
    EXPECT_EQ(Verificador(sal), antigo);
    EXPECT_TRUE(ConfereSenhaCentral(base, 7, "Segredo#42"));
    verificador = Verificador(sal);
    EXPECT_EQ(verificador, "$" + Pbkdf2("SEGREDO#42", sal, kIteracoesSenhaCentral));
    GravaVerificadorUsuario(usuario, verificador, sal);
    EXPECT_TRUE(ConfereSenhaUsuario(usuario, "SEGREDO#42"));
    EXPECT_FALSE(ConfereSenhaUsuario(usuario, "segredo#43"));
}

TEST_P(BaseCentralTest, SenhaCertaAceitaErradaRecusadaENadaEmClaro) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    ASSERT_TRUE(GravaUsuarioCentral(base, {7, "Maria", false, true, std::string(33, '0')}));
    ASSERT_TRUE(LiberaEmpresaUsuario(base, 7, "E1"));
    ASSERT_TRUE(DefineSenhaUsuario(base, 7, "Segredo#42"));
    EXPECT_TRUE(ConfereSenhaCentral(base, 7, "Segredo#42"));
    EXPECT_FALSE(ConfereSenhaCentral(base, 7, "segredo#42"));
    EXPECT_FALSE(ConfereSenhaCentral(base, 7, ""));
    EXPECT_FALSE(ConfereSenhaCentral(base, 8, "Segredo#42"));

    soci::rowset<soci::row> linhas = base.Sessao().prepare << "SELECT * FROM usuario";
    for (const soci::row& linha : linhas) {
        for (size_t i = 0; i < linha.size(); ++i) {
            if (linha.get_properties(i).get_data_type() != soci::dt_string) continue;
            EXPECT_EQ(linha.get<std::string>(i).find("Segredo"), std::string::npos);
        }
    }

    UsuarioCentral u;
    EXPECT_TRUE(ProcuraUsuarioEmpresa(base, "E1", "MARIA", &u));
    EXPECT_EQ(u.codigo, 7u);
    EXPECT_FALSE(ProcuraUsuarioEmpresa(base, "E2", "Maria", &u));
}

TEST_P(BaseCentralTest, SessaoValeSoParaSuaEmpresaEOsUsuariosDela) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    // 7 and 8 work for E1, 9 for E2 only; 10 for no company.
    for (uint32_t u : {7u, 8u, 9u, 10u}) ASSERT_TRUE(GravaUsuarioCentral(base, {u, "U" + std::to_string(u)}));
    ASSERT_TRUE(LiberaEmpresaUsuario(base, 7, "E1"));
    ASSERT_TRUE(LiberaEmpresaUsuario(base, 8, "E1"));
    ASSERT_TRUE(LiberaEmpresaUsuario(base, 9, "E2"));
    const int32_t numero = CriaSessao(base, "E1", 7);
    ASSERT_GT(numero, 0);
    EXPECT_TRUE(SessaoValida(base, numero, "E1", 7));
    // An operator change keeps the session under another user of the company.
    EXPECT_TRUE(SessaoValida(base, numero, "E1", 8));
    EXPECT_FALSE(SessaoValida(base, numero, "E1", 9));
    EXPECT_FALSE(SessaoValida(base, numero, "E1", 10));
    EXPECT_FALSE(SessaoValida(base, numero, "E2", 9));
    EXPECT_FALSE(SessaoValida(base, numero, "E2", 7));
    EXPECT_FALSE(SessaoValida(base, numero ^ 1, "E1", 7));
    EXPECT_FALSE(SessaoValida(base, 0, "E1", 7));
    EXPECT_NE(CriaSessao(base, "E1", 7), numero);
}

// Further ECFs of the demo: ECF n is cash n, with the first one's rates,
// nature pointers and TEF module.
TEST_P(BaseCentralTest, SementeComOutrosECFsDaACadaUmSeuCaixaESuasAliquotas) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(&erro)) << erro;
    OpcoesDemo opcoes;
    opcoes.produtos = 5;
    opcoes.servicos = 2;
    opcoes.clientes = 2;
    opcoes.outrasSeriesECF = {"DRSIM000001", "SWSIM000001"};
    ASSERT_TRUE(CarregaDemo(base, opcoes, &erro)) << erro;
    const char* const series[] = {"BESIM000001", "DRSIM000001", "SWSIM000001"};
    for (long long n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        std::string serie;
        long long tef = -1, caixa = -1, aliquotas = -1, naturezas = -1;
        base.Sessao() << "SELECT numero_serie, modulo_tef FROM ecf WHERE empresa = 'DEMO' AND ponteiro = :n",
            soci::use(n), soci::into(serie), soci::into(tef);
        base.Sessao() << "SELECT numero_caixa FROM ecf_caixa WHERE empresa = 'DEMO' AND ecf = :n", soci::use(n),
            soci::into(caixa);
        base.Sessao() << "SELECT COUNT(*) FROM ecf_aliquota WHERE empresa = 'DEMO' AND ecf = :n", soci::use(n),
            soci::into(aliquotas);
        base.Sessao() << "SELECT COUNT(*) FROM ecf_natureza WHERE empresa = 'DEMO' AND ecf = :n", soci::use(n),
            soci::into(naturezas);
        EXPECT_EQ(serie, series[n - 1]);
        EXPECT_EQ(tef, 5);
        EXPECT_EQ(caixa, n);
        EXPECT_EQ(aliquotas, 5);
        EXPECT_EQ(naturezas, 1);
    }
    long long ecfs = 0;
    base.Sessao() << "SELECT COUNT(*) FROM ecf WHERE empresa = 'DEMO'", soci::into(ecfs);
    EXPECT_EQ(ecfs, 3);
}

// The demo's tables come from the files of data/demo: a header naming a column
// the seed does not know for that table (another table's, the company's own,
// text that would otherwise reach the statement), a column twice, a number
// that is not one or a short row is refused by file, and nothing of the demo
// is kept.
TEST_P(BaseCentralTest, SementeRecusaArquivoComColunaDesconhecidaOuValorInvalido) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(&erro)) << erro;
    const std::string pasta = m_root.path() + "demo";
    const struct {
        const char* arquivo;
        const char* texto;
    } casos[] = {{"filial.txt", "codigo;nome;razao_social\n3;Loja;SP\n"},
                 {"filial.txt", "codigo;nome;empresa\n3;Loja;OUTRA\n"},
                 {"filial.txt", "codigo;nome;uf) VALUES (9, 'x', 'y', 'z') --\n3;Loja;SP\n"},
                 {"filial.txt", "codigo;nome;nome\n3;Loja;Loja\n"},
                 {"mensagem.txt", "ponteiro;texto\n1x;Volte sempre\n"},
                 {"grade.txt", "identificador1;identificador2\n1\n"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        std::filesystem::remove_all(pasta);
        std::filesystem::copy(ZtSourceDir() + "data/demo", pasta);
        std::ofstream(pasta + "/" + caso.arquivo) << caso.texto;
        OpcoesDemo opcoes;
        opcoes.produtos = 3;
        opcoes.pasta = pasta;
        EXPECT_FALSE(CarregaDemo(base, opcoes, &erro));
        EXPECT_NE(erro.find(caso.arquivo), std::string::npos) << erro;
        long long empresas = -1, filiais = -1;
        base.Sessao() << "SELECT COUNT(*) FROM empresa", soci::into(empresas);
        base.Sessao() << "SELECT COUNT(*) FROM filial", soci::into(filiais);
        EXPECT_EQ(empresas, 0);
        EXPECT_EQ(filiais, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, BaseCentralTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace

namespace {

TEST(SementeDemo, ArquivoDeUsuariosLidoELinhasInvalidasRecusadas) {
    ZtTempRoot raiz;
    const std::string caminho = raiz.path() + "usuarios.txt";
    std::ofstream(caminho) << "# users\n1;JOS\xC3\x89;s3nha;1;0000\n\n2;ANA;x;0;0000100\n";   // UTF-8 file
    std::vector<UsuarioDemo> usuarios;
    std::string erro;
    ASSERT_TRUE(LeUsuariosDemo(caminho, &usuarios, &erro)) << erro;
    ASSERT_EQ(usuarios.size(), 2u);
    EXPECT_EQ(usuarios[0].nome, "JOSÉ");   // UTF-8 in the file, Windows-1252 in memory
    EXPECT_TRUE(usuarios[0].todosDireitos);
    EXPECT_EQ(usuarios[1].permissoes, "0000100");
    for (const char* ruim : {"x;ANA;s;0;0\n", "3;ANA;s;0\n", "0;ANA;s;0;0\n"}) {
        SCOPED_TRACE(ruim);
        std::ofstream(caminho) << ruim;
        usuarios.clear();
        EXPECT_FALSE(LeUsuariosDemo(caminho, &usuarios, &erro));
    }
}

}  // namespace

namespace {

class BaseCentralConcorrenteTest : public ZtRootTest, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    ZtBaseTeste m_teste;
};

// Several processes opening a database that has no schema yet: every one
// ends with the whole schema, and each step ran once.
TEST_P(BaseCentralConcorrenteTest, AberturasSimultaneasDeBaseNova) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    std::vector<pid_t> filhos;
    for (int i = 0; i < 4; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CBaseCentral base;
            _exit(base.Abre() && base.VersaoEsquema() == UltimaVersaoBaseCentral() ? 0 : 1);
        }
        filhos.push_back(pid);
    }
    for (pid_t pid : filhos) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    long long passos = 0;
    base.Sessao() << "SELECT COUNT(*) FROM esquema_versao", soci::into(passos);
    EXPECT_EQ(passos, UltimaVersaoBaseCentral());
}

INSTANTIATE_TEST_SUITE_P(Backends, BaseCentralConcorrenteTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace

namespace {

class BaseCentralEscritoresTest : public ZtRootTest, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    ZtBaseTeste m_teste;
};

// Several programs writing users at once, each reading before it writes: every
// write waits for the others instead of failing.
TEST_P(BaseCentralEscritoresTest, UsuariosGravadosAoMesmoTempoPorVariosProgramas) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO empresa (codigo) VALUES ('LOJA')";
    }
    std::vector<pid_t> filhos;
    for (int c = 0; c < 4; ++c) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CBaseCentral base;
            if (!base.Abre()) _exit(1);
            for (uint32_t i = 0; i < 40; ++i) {
                UsuarioCentral u;
                u.codigo = static_cast<uint32_t>(c * 100 + i + 1);
                u.nome = "U" + std::to_string(u.codigo);
                if (!GravaUsuarioCentral(base, u)) _exit(2);
                u.nome += " de novo";
                if (!GravaUsuarioCentral(base, u)) _exit(3);
                if (!LiberaEmpresaUsuario(base, u.codigo, "LOJA")) _exit(4);
                if (CriaSessao(base, "LOJA", u.codigo) == 0) _exit(5);
            }
            _exit(0);
        }
        filhos.push_back(pid);
    }
    for (pid_t pid : filhos) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    long long usuarios = 0, sessoes = 0;
    base.Sessao() << "SELECT COUNT(*) FROM usuario WHERE nome LIKE '% de novo'", soci::into(usuarios);
    base.Sessao() << "SELECT COUNT(*) FROM sessao", soci::into(sessoes);
    EXPECT_EQ(usuarios, 160);
    EXPECT_EQ(sessoes, 160);
}

INSTANTIATE_TEST_SUITE_P(Backends, BaseCentralEscritoresTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
