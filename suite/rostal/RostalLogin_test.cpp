/*
 * Exercises the login through the bridge's exported entries, against a prepared database and a
 * scripted operator. The fixture installs the script as prompt backend, each test queues answers
 * and opens the company, and the checks cover the control record, the prompts made and the
 * sessions stored. Tests that queue no answers stand for an operator who cancels.
 */
#include "suite/rostal/RostalLogin.h"

#include <gtest/gtest.h>

#include <deque>

#include "suite/rostal/RostalComum.h"
#include "suite/rostal/testing/RostalTeste.h"

namespace {

// The operator's answers, in order; no answer left means Cancel.
class CLoginRoteiro : public IRostalPedeLogin {
public:
    std::deque<RostalDadosLogin> respostas;
    // Entry n is the notice shown with prompt n + 1, so the first is for the opening prompt and
    // `avisos[1]` tells why the first answer failed.
    std::vector<std::string> avisos;
    std::vector<std::string> recusas;
    int pedidos = 0;
    void Recusado(const std::string& motivo) override { recusas.push_back(motivo); }
    bool Pede(RostalDadosLogin* dados, const std::string& aviso) override {
        // Counted before the script is looked at, so a cancelled prompt counts too.
        ++pedidos;
        avisos.push_back(aviso);
        if (respostas.empty()) return false;
        *dados = respostas.front();
        respostas.pop_front();
        return true;
    }
};

class RostalLoginTest : public RostalTeste {
protected:
    void SetUp() override { m_anterior = RostalDefinePedeLogin(&m_roteiro); }
    void TearDown() override {
        // The bridge holds a bare pointer to `m_roteiro`, which dies with the fixture, so the
        // previous backend goes back first.
        RostalDefinePedeLogin(m_anterior);
        RostalTeste::TearDown();
    }
    bool Abre(REG_DPL_CONTROLE* controle) { return Entrada<RostalEmpresaFn>("OnAbrirEmpresa")(controle); }
    static std::string Empresa(const REG_DPL_CONTROLE& c) {
        // The length is bounded by the field's size, so a code that fills it with no terminating
        // zero is still read correctly.
        return std::string(c.cCodigoEmpresa, strnlen(c.cCodigoEmpresa, sizeof c.cCodigoEmpresa));
    }

    CLoginRoteiro m_roteiro;
    IRostalPedeLogin* m_anterior = nullptr;
};

TEST_P(RostalLoginTest, SessaoDaLinhaDeComandoAceitaSemPerguntar) {
    ZT_PREPARA(Prepara());
    REG_DPL_CONTROLE c{};
    RostalCopiaTexto(c.cCodigoEmpresa, sizeof c.cCodigoEmpresa, kEmpresaDemo);
    c.iUsuario = kGerente;
    c.lSessao = m_sessao;
    ASSERT_TRUE(Abre(&c));
    // A session that the database confirms for this company and user is enough; the operator is
    // never asked.
    EXPECT_EQ(m_roteiro.pedidos, 0);
    EXPECT_EQ(Empresa(c), kEmpresaDemo);
    EXPECT_EQ(c.lSessao, m_sessao);
    EXPECT_EQ(std::string(c.cNomeUsuario), "Gerente");
    EXPECT_EQ(std::string(c.cRazaoSocial), "Tovra Demonstração Comércio Ltda");
    EXPECT_EQ(c.cTodosDireitos, 1);
}

TEST_P(RostalLoginTest, SessaoForjadaNaLinhaDeComandoLevaAoLoginERecusaSemEle) {
    ZT_PREPARA(Prepara());
    struct Caso {
        const char* nome;
        uint16_t usuario;
        int32_t sessao;
    };
    // Each case breaks one part of a valid set: a session number one above the real one, then the
    // real session claimed by user 99.
    const Caso casos[] = {{"outro numero", kGerente, m_sessao + 1}, {"usuario de nenhuma empresa", 99, m_sessao}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        REG_DPL_CONTROLE c{};
        RostalCopiaTexto(c.cCodigoEmpresa, sizeof c.cCodigoEmpresa, kEmpresaDemo);
        c.iUsuario = caso.usuario;
        c.lSessao = caso.sessao;
        // Both cases share one script, so the prompt count starts again for each. `recusas` is not
        // cleared and has to stay empty through both.
        m_roteiro.pedidos = 0;
        EXPECT_FALSE(Abre(&c));
        EXPECT_EQ(m_roteiro.pedidos, 1);
        EXPECT_TRUE(m_roteiro.recusas.empty());   // the operator gave up: nothing to tell
        EXPECT_EQ(Empresa(c), "");
        EXPECT_EQ(c.lSessao, 0);
        EXPECT_EQ(c.iUsuario, 0);
    }
}

TEST_P(RostalLoginTest, SenhaErradaEUsuarioDesconhecidoRecusados) {
    ZT_PREPARA(Prepara());
    // Each answer has a single wrong part: the password, then the user, then the company. The
    // operator gets the same message whichever it is, so it does not reveal which part failed.
    m_roteiro.respostas = {{kEmpresaDemo, "Gerente", "errada"},
                           {kEmpresaDemo, "Ninguem", kSenhaGerente},
                           {"OUTRA", "Gerente", kSenhaGerente}};
    REG_DPL_CONTROLE c{};
    EXPECT_FALSE(Abre(&c));
    EXPECT_EQ(m_roteiro.pedidos, kTentativasLogin);
    EXPECT_EQ(m_roteiro.avisos[1], "Empresa, usuário ou senha inválidos.");
    // The third refusal is said before the login ends.
    EXPECT_EQ(m_roteiro.recusas, std::vector<std::string>{"Empresa, usuário ou senha inválidos."});
    EXPECT_EQ(Empresa(c), "");
    long long sessoes = 0;
    // Counts the stored rows to show that refused tries leave no session behind.
    m_base.Sessao() << "SELECT COUNT(*) FROM sessao", soci::into(sessoes);
    EXPECT_EQ(sessoes, 1);   // only the fixture's
}

TEST_P(RostalLoginTest, SenhaCertaCriaSessaoEAbreAEmpresa) {
    ZT_PREPARA(Prepara());
    // The first answer fails on its password and uses up one try. The second succeeds with the
    // user in small letters, so the name is matched without regard to case.
    m_roteiro.respostas = {{kEmpresaDemo, "Gerente", "GERENTE"}, {kEmpresaDemo, "gerente", kSenhaGerente}};
    REG_DPL_CONTROLE c{};
    ASSERT_TRUE(Abre(&c));
    EXPECT_EQ(m_roteiro.pedidos, 2);
    EXPECT_EQ(Empresa(c), kEmpresaDemo);
    EXPECT_EQ(c.iUsuario, kGerente);
    EXPECT_NE(c.lSessao, 0);
    // A password login makes a session of its own instead of handing back the one the fixture
    // already holds.
    EXPECT_NE(c.lSessao, m_sessao);
    EXPECT_TRUE(SessaoValida(m_base, c.lSessao, kEmpresaDemo, kGerente));
    // The new session serves the other entries.
    EXPECT_TRUE(Entrada<RostalAtu1Fn>("OnAtuCadClientes")(kEmpresaDemo, c.iUsuario, c.lSessao, Arquivo(14)));
}

TEST_P(RostalLoginTest, SemJanelaDeLoginRecusa) {
    ZT_PREPARA(Prepara());
    // Null selects the default backend, not the script; `TearDown` still restores the one saved by
    // `SetUp`.
    RostalDefinePedeLogin(nullptr);   // a program without a Qt application: nobody to ask
    REG_DPL_CONTROLE c{};
    EXPECT_FALSE(Abre(&c));
    EXPECT_EQ(Empresa(c), "");
}

TEST_P(RostalLoginTest, DadosDaEmpresaEDaFilial) {
    ZT_PREPARA(Prepara());
    auto busca = Entrada<RostalBuscaDadosEmpFilFn>("BuscaDadosEmpFil");
    REG_DPL_CONTROLE c{};
    // Branch 2 is read with a valid session. The two refusals below change one thing each: a
    // branch that does not exist, then a session number that was not issued.
    ASSERT_TRUE(busca(kEmpresaDemo, kGerente, m_sessao, 2, &c));
    EXPECT_EQ(std::string(c.cMunicipio), "São Paulo");
    EXPECT_EQ(std::string(c.cIdentificacao14), "11222333000181");
    EXPECT_EQ(std::string(c.cUF), "SP");
    EXPECT_FALSE(busca(kEmpresaDemo, kGerente, m_sessao, 9, &c));            // no such branch
    EXPECT_FALSE(busca(kEmpresaDemo, kGerente, m_sessao + 1, 1, &c));        // not a session
}

// Runs every test of the fixture once on SQLite and once on PostgreSQL, so the login's SQL has to
// work on both.
INSTANTIATE_TEST_SUITE_P(Backends, RostalLoginTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
