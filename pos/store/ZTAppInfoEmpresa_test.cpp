#include "pos/store/ZTAppInfoEmpresa.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "suite/rostal/RostalLogin.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Impressora.h"

namespace {

// Plays the operator at the bridge's login: it hands over `resposta` once and gives up on a
// repeated request, so a refused login cannot ask forever.
class CLoginFixo : public IRostalPedeLogin {
public:
    RostalDadosLogin resposta;
    int pedidos = 0;
    bool Pede(RostalDadosLogin* dados, const std::string&) override {
        // An empty company declines before the counter is touched, so `pedidos` stays as it was.
        // Otherwise declined requests count too: the first call sees 0, answers and leaves 1; the
        // second sees 1, declines and leaves 2. A test that wants a further answer must set
        // `pedidos` back to 0.
        if (resposta.empresa.empty() || pedidos++ > 0) return false;
        *dados = resposta;
        return true;
    }
};

class AbreEmpresaTest : public LojaLocalTeste, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        m_anteriorLogin = RostalDefinePedeLogin(&m_login);
        // This replacement returns, so AbreEmpresa goes on to forget the session and return false;
        // the default std::exit would end the whole test run.
        ZtDefineEncerraPrograma([this](int codigo) { m_encerrou.push_back(codigo); });
    }
    void TearDown() override {
        // An empty function puts std::exit back. The lambda installed in SetUp holds `this`, so it
        // must go before the fixture does.
        ZtDefineEncerraPrograma({});
        RostalDefinePedeLogin(m_anteriorLogin);
        LojaLocalTeste::TearDown();
    }

    // Returns false when the backend cannot be prepared or seeding gives session 0. A failed
    // registry write is reported as a test failure but does not change the return value.
    bool Prepara(bool comModelo = true) {
        if (!m_teste.Prepara(GetParam())) return false;
        OpcoesDemo opcoes;
        opcoes.produtos = 5;
        opcoes.servicos = 2;
        opcoes.clientes = 2;
        // User number 1 is the one LinhaDeComando and the session check rely on, and the login
        // tests give this name and password.
        opcoes.usuarios = {{1, "Gerente", "Abc-123", true, std::string(33, '0')}};
        m_sessao = ZtCarregaBaseDemo(m_base, opcoes, kEmpresaDemo);
        // A model without a driver: the printer layer does not start, which
        // is no failure of the opening.
        if (comModelo) {
            EXPECT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", "SEM DRIVER"),
                      ERROR_SUCCESS);
        }
        return m_sessao != 0;
    }

    // What a launcher's command line leaves in the record before the opening.
    void LinhaDeComando(int32_t sessao) {
        // GetControle returns a reference, so these writes land in the record AbreEmpresa reads.
        // The flag set to 1 makes it carry company, user and session across its own initial
        // FechaEmpresa, and keeps that closing from ending the launcher's session at the bridge.
        REG_DPL_CONTROLE& c = m_app->GetControle();
        std::strcpy(c.cCodigoEmpresa, kEmpresaDemo);
        c.iUsuario = 1;
        c.lSessao = sessao;
        c.cEmpresaLinhaComando = 1;
    }

    // The path is built from the current base folder, which FechaEmpresa puts back after wiping
    // the record, so this also works after a closing.
    bool ArquivoControle() const { return std::filesystem::exists(m_app->GetNomeArquivoControle()); }

    ZtBaseTeste m_teste;
    CBaseCentral m_base;
    int32_t m_sessao = 0;
    CLoginFixo m_login;
    IRostalPedeLogin* m_anteriorLogin = nullptr;
    std::vector<int> m_encerrou;
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    // Must stay declared after m_caixas: members are initialised in declaration order, and this
    // one is built from it.
    ScopedMessageBoxBackend m_caixasAtivas{m_caixas};
};

TEST_P(AbreEmpresaTest, SessaoDaLinhaDeComandoAbreAEmpresa) {
    ZT_PREPARA(Prepara());
    LinhaDeComando(m_sessao);
    ASSERT_TRUE(m_app->AbreEmpresa());
    EXPECT_TRUE(m_app->EmpresaAberta());
    const REG_DPL_CONTROLE& c = m_app->GetControle();
    EXPECT_EQ(c.lSessao, m_sessao);
    // The model is copied into the record before the printer layer is started, so it stays there
    // even though the start fails.
    EXPECT_STREQ(c.cModeloImpressora, "SEM DRIVER");
    EXPECT_STREQ(c.cNomeComputador, "");   // the printer layer did not start
    EXPECT_TRUE(ArquivoControle());
    REG_DPL_CONTROLE gravado{};
    CVendaroDados dados;
    ASSERT_TRUE(dados.LeControle(&gravado));
    EXPECT_STREQ(gravado.cCodigoEmpresa, kEmpresaDemo);
    REG_DPL_TIPOS_SISTEMAS tipos{};
    EXPECT_TRUE(dados.LeTiposSistemas(kEmpresaDemo, &tipos));
    EXPECT_EQ(tipos.cTipos[0], 1);
    // The opening's data version check leaves the version file behind.
    EXPECT_TRUE(std::filesystem::exists(Caminho(ARQ_DPL_VERSAO, kEmpresaDemo)));
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_TRUE(m_encerrou.empty());
}

TEST_P(AbreEmpresaTest, RecusasNaoDeixamEmpresaAberta) {
    ZT_PREPARA(Prepara());
    struct Caso {
        const char* nome;
        int32_t sessao;
        RostalDadosLogin login;
    };
    // Adding 1 or flipping one bit with 0x100 always gives a number other than the seeded session.
    // The first case has an empty login, which CLoginFixo declines; the other two offer a wrong
    // password and an unknown user.
    const Caso casos[] = {
        {"sessao forjada sem login", m_sessao + 1, {}},
        {"sessao forjada e senha errada", m_sessao ^ 0x100, {kEmpresaDemo, "Gerente", "errada"}},
        {"usuario desconhecido", 0, {kEmpresaDemo, "Ninguem", "Abc-123"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The old instance must be destroyed before the new one is built. Otherwise the new one
        // would remember it as its predecessor and, on its own destruction, make a dead pointer
        // the current instance. A new instance also has its launcher identity unused again.
        m_app.reset();
        m_app = std::make_unique<CZTAppInfo>();   // each case is a start-up of its own
        LinhaDeComando(caso.sessao);
        m_login.resposta = caso.login;
        m_login.pedidos = 0;
        EXPECT_FALSE(m_app->AbreEmpresa());
        EXPECT_FALSE(m_app->EmpresaAberta());
        EXPECT_EQ(m_app->GetControle().lSessao, 0);
        // The control file is written as the last step of an opening, so a refusal must leave
        // none.
        EXPECT_FALSE(ArquivoControle());
    }
}

// A login given up asks the bridge for nothing more: no refresh under a
// session nobody opened (the bridge would log it as unknown).
TEST_P(AbreEmpresaTest, LoginDesistidoNaoPedeNadaComSessaoDesconhecida) {
    ZT_PREPARA(Prepara());
    m_login.resposta = {};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_app->AbreEmpresa());
    const std::string erros = testing::internal::GetCapturedStderr();
    EXPECT_EQ(erros.find("desconhecida"), std::string::npos) << erros;
    EXPECT_FALSE(m_app->EmpresaAberta());
}

TEST_P(AbreEmpresaTest, LoginComSenhaCertaAbreAEmpresa) {
    ZT_PREPARA(Prepara());
    // The name is in lower case although the user was seeded as "Gerente": the login must not
    // depend on letter case.
    m_login.resposta = {kEmpresaDemo, "gerente", "Abc-123"};
    ASSERT_TRUE(m_app->AbreEmpresa());
    EXPECT_TRUE(m_app->EmpresaAberta());
    // Asks the central database itself, so a session number merely left in the record would not
    // pass.
    EXPECT_TRUE(SessaoValida(m_base, m_app->GetControle().lSessao, kEmpresaDemo, 1));
}

TEST_P(AbreEmpresaTest, SegundaAberturaFechaAPrimeira) {
    ZT_PREPARA(Prepara());
    m_login.resposta = {kEmpresaDemo, "Gerente", "Abc-123"};
    ASSERT_TRUE(m_app->AbreEmpresa());
    const int32_t primeira = m_app->GetControle().lSessao;
    // The second opening starts by closing (the control file goes): the
    // bridge then sees no session and asks again.
    m_login.pedidos = 0;
    m_login.resposta = {kEmpresaDemo, "Gerente", "Abc-123"};
    ASSERT_TRUE(m_app->AbreEmpresa());
    // The counter was set back to 0 after the first opening, so 1 means exactly one new login.
    EXPECT_EQ(m_login.pedidos, 1);
    EXPECT_NE(m_app->GetControle().lSessao, primeira);
    EXPECT_TRUE(ArquivoControle());
}

// The launcher's identity opens the company at start-up without a login; a
// later opening (the menu's) asks for one, so the operator can switch company
// or user, and a declined login leaves no company open.
TEST_P(AbreEmpresaTest, SessaoDaLinhaDeComandoServeSoAAberturaDaPartida) {
    ZT_PREPARA(Prepara());
    LinhaDeComando(m_sessao);
    ASSERT_TRUE(m_app->AbreEmpresa());
    EXPECT_EQ(m_login.pedidos, 0);
    EXPECT_EQ(m_app->GetControle().lSessao, m_sessao);

    m_login.resposta = {kEmpresaDemo, "Gerente", "Abc-123"};
    // The launcher's identity is spent by now, so the initial closing ends that session at the
    // bridge and the company, user and session are not put back; the bridge has to ask.
    ASSERT_TRUE(m_app->AbreEmpresa());
    EXPECT_EQ(m_login.pedidos, 1);
    EXPECT_NE(m_app->GetControle().lSessao, m_sessao);
    EXPECT_TRUE(m_app->EmpresaAberta());

    m_login.pedidos = 0;
    m_login.resposta = {kEmpresaDemo, "Gerente", "errada"};   // a refused login
    EXPECT_FALSE(m_app->AbreEmpresa());
    // At least one, not exactly one: a bridge that asks again after the refusal gets a declined
    // request, which is counted as well.
    EXPECT_GE(m_login.pedidos, 1);
    EXPECT_FALSE(m_app->EmpresaAberta());
}

TEST_P(AbreEmpresaTest, SemModeloConfiguradoERespostaNaoEncerra) {
    ZT_PREPARA(Prepara(/*comModelo=*/false));
    LinhaDeComando(m_sessao);
    // With no model in the registry the opening asks whether to configure one. The answer no calls
    // the ending function with 0, and since that returns here, the opening forgets the session and
    // returns false.
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(m_app->AbreEmpresa());
    ASSERT_EQ(m_encerrou.size(), 1u);
    EXPECT_EQ(m_encerrou[0], 0);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF - Duplano");
    EXPECT_NE(m_caixas->last().text.find("Deseja configurar agora?"), std::string::npos);
    EXPECT_FALSE(ArquivoControle());
}

TEST_P(AbreEmpresaTest, FalhaAoGravarOControleNaoAbreAEmpresa) {
    ZT_PREPARA(Prepara());
    LinhaDeComando(m_sessao);
    int escritas = 0;   // the version stamp is the first write, the control record the second
    ZtSetInjetorGravacaoLocal(
        [&] { return ++escritas >= 2 ? ZtFalhaGravacaoLocal::falha : ZtFalhaGravacaoLocal::nenhuma; });
    // EXPECT, not ASSERT: an early return would skip the removal of the injector, which refers to
    // the local `escritas`.
    EXPECT_FALSE(m_app->AbreEmpresa());
    ZtSetInjetorGravacaoLocal({});
    EXPECT_FALSE(m_app->EmpresaAberta());
    EXPECT_EQ(m_app->GetControle().lSessao, 0);
}

TEST_P(AbreEmpresaTest, FechaEmpresaLimpaORegistroEApagaOControle) {
    ZT_PREPARA(Prepara());
    LinhaDeComando(m_sessao);
    ASSERT_TRUE(m_app->AbreEmpresa());
    // Read before closing, because closing zeroes the whole record and then restores this one
    // path.
    const std::string base = m_app->GetDiretorioBase();
    m_app->FechaEmpresa();
    const REG_DPL_CONTROLE& c = m_app->GetControle();
    EXPECT_FALSE(m_app->EmpresaAberta());
    EXPECT_EQ(c.lSessao, 0);
    // The closing rebuilds this text after the wipe: 5 and 2 through "%i.%i" give "5.2", and the
    // text library supplies "5.27".
    EXPECT_EQ(std::string(c.cVersao), "\n** ZT Rezoruvi - Tovra ECF - DPL 5.2 - ERP 5.27 **");
    EXPECT_EQ(m_app->GetDiretorioBase(), base);
    EXPECT_EQ(c.iUsuario, 0);
    EXPECT_STREQ(c.cModeloImpressora, "");
    EXPECT_FALSE(ArquivoControle());
}

TEST_P(AbreEmpresaTest, FechaEmpresaSemSessaoNaoMudaNada) {
    ZT_PREPARA(Prepara());
    // Session 0 makes FechaEmpresa return at once, before the wipe. EmpresaAberta looks at the
    // first byte of the company code and not at the session, so the company still counts as open.
    LinhaDeComando(0);   // a company set by E alone
    const REG_DPL_CONTROLE antes = m_app->GetControle();
    m_app->FechaEmpresa();
    EXPECT_EQ(std::memcmp(&antes, &m_app->GetControle(), sizeof antes), 0);
    EXPECT_TRUE(m_app->EmpresaAberta());
}

// The backend named here reaches Prepara through GetParam, so each test above runs once per
// backend.
INSTANTIATE_TEST_SUITE_P(Backends, AbreEmpresaTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
