// A shop with two tills on one central database, as a shop installs it: each
// till its own installation (zt-instala --base-central with the shop's
// connection text), the demo loaded once (zt-centraldb-demo --se-vazia, as
// ./run.sh runs it), then the scripted day of both tills run at the same time
// as two processes of the day driver (zt-dia-soak). Both type the same
// pre-sale at coupon 3 (one sells it, the other is told and sells the next
// one); the Daruma till closes its customer's coupon 3 while its central
// database does not answer; the Bematech till is killed (kill -9) inside its
// synchronisation's upload, which runs beside the other till's, and started
// again. Afterwards every coupon each printer printed is in the central
// database once, under that printer's ECF; every pre-sale sold is sold once;
// every instalment of a customer's coupon is in the financial position once.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "contracts/servers/IZTJQ_Mestre.h"
#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/win/System.h"
#include "platform/com/ComAtivacao.h"
#include "platform/win/CodePage.h"
#include "platform/testing/ComandosREADME.h"
#include "platform/testing/ZtTestRoot.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/LinhaBase.h"
#include "suite/centraldb/PreVendaCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

pid_t Inicia(const std::string& programa, const std::vector<std::string>& argumentos,
             const std::map<std::string, std::string>& ambiente, const std::string& saida) {
    return IniciaPrograma(ZtBinDir() + programa, argumentos, ambiente, saida);
}

int Espera(pid_t pid) { return EsperaPrograma(pid); }

int Executa(const std::string& programa, const std::vector<std::string>& argumentos, const std::string& saida) {
    return Espera(Inicia(programa, argumentos, {}, saida));
}

// One till of the shop: its brand, its ZT_ROOT, how its day runs.
struct SCaixa {
    std::string marca;
    std::string raiz;   // ends with '/'
    bool semBaseNoCupom3 = false;
    // Its last coupon's cancellation is a customer's cheque sale, cancelled
    // while the central database does not answer.
    bool canceladoSemBase = false;
};

// ---------------------------------------------------------------- installation

class InstalacaoDaLoja : public ZtRootTest {};

// zt-instala --base-central writes the connection text the tills share and
// refuses one holding a password (it belongs in ~/.pgpass); the demo loader
// as ./run.sh runs it (--se-vazia) loads into a database without companies
// only, asking the configured database itself.
TEST_F(InstalacaoDaLoja, ConexaoInstaladaEDemonstracaoSoNumaBaseVazia) {
    const std::string saida = m_root.path() + "saida.txt";
    const std::string dados = ZtSourceDir() + "data";
    const std::string usuarios = dados + "/demo/usuarios.txt";
    const auto conexao = [] {
        return LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
    };
    // A password in the keywords or in a URI, as libpq reads either; a
    // password keyword in another case (which libpq does not read, so the
    // text is no connection) is refused and never echoed all the same.
    for (const char* comSenha :
         {"host=127.0.0.1 dbname=loja password=segredo", "postgresql://loja:segredo@127.0.0.1/loja",
          "postgres://loja:segredo@127.0.0.1:5432/loja", "host=127.0.0.1 dbname=loja PASSWORD=segredo",
          "host=127.0.0.1 Password=segredo dbname=loja", "postgresql://127.0.0.1/loja?PASSWORD=segredo",
          "POSTGRESQL://loja:segredo@127.0.0.1/loja", "postgresql://127.0.0.1/loja?password=segredo"}) {
        SCOPED_TRACE(comSenha);
        std::filesystem::remove(saida);
        EXPECT_EQ(Executa("zt-instala", {dados, "--base-central", comSenha}, saida), 1);
        EXPECT_EQ(conexao(), "");
        EXPECT_NE(Le(saida).find("~/.pgpass"), std::string::npos) << Le(saida);
        EXPECT_EQ(Le(saida).find("segredo"), std::string::npos) << Le(saida);
    }

    // A database file of the shop (the same road as a PostgreSQL text).
    const std::string loja = m_root.path() + "loja/central.db";
    ASSERT_EQ(Executa("zt-instala", {dados, "--base-central", loja}, saida), 0) << Le(saida);
    EXPECT_EQ(conexao(), loja);
    const auto empresas = [] {
        CBaseCentral base;
        std::vector<std::string> v(10);
        EXPECT_TRUE(base.Abre());
        if (base.Aberta()) base.Sessao() << "SELECT codigo FROM empresa ORDER BY codigo", soci::into(v);
        return v;
    };
    ASSERT_EQ(Executa("zt-centraldb-demo", {"--se-vazia", usuarios}, saida), 0) << Le(saida);
    EXPECT_EQ(empresas(), std::vector<std::string>{kEmpresaDemo});
    EXPECT_FALSE(std::filesystem::exists(m_root.path() + "centraldb/central.db"));   // not the embedded one
    ASSERT_EQ(Executa("zt-centraldb-demo", {"--se-vazia", usuarios}, saida), 0) << Le(saida);
    EXPECT_EQ(empresas(), std::vector<std::string>{kEmpresaDemo});

    // A shop's database holding its own company gets no demo.
    const std::string outra = m_root.path() + "outra/central.db";
    ASSERT_EQ(Executa("zt-instala", {dados, "--base-central", outra}, saida), 0) << Le(saida);
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO empresa (codigo, razao_social) VALUES ('LOJA', 'Loja Real')";
    }
    ASSERT_EQ(Executa("zt-centraldb-demo", {"--se-vazia", usuarios}, saida), 0) << Le(saida);
    EXPECT_EQ(empresas(), std::vector<std::string>{"LOJA"});
    EXPECT_NE(Le(saida).find("outra empresa"), std::string::npos) << Le(saida);
}

// ./run.sh starts no second till of its installation (scripts/caixa-rodando):
// this user's Vendaro on another installation's ZT_ROOT is not this
// installation's till; one on this ZT_ROOT is.
TEST_F(InstalacaoDaLoja, RunShSoPerguntaPeloCaixaDestaInstalacao) {
    const std::string programa = m_root.path() + "bin/Vendaro";
    std::filesystem::create_directories(m_root.path() + "bin");
    std::filesystem::copy_file("/bin/sleep", programa);
    const std::string script = ZtSourceDir() + "scripts/caixa-rodando", saida = m_root.path() + "saida.txt";
    const std::string outra = m_root.path() + "outra-instalacao/";
    const pid_t caixa = IniciaPrograma(programa, {"60"}, {{"ZT_ROOT", outra}});
    ASSERT_GT(caixa, 0);
    for (int i = 0; i < 200 && ReadProcessFile("/proc/" + std::to_string(caixa) + "/comm") != "Vendaro\n"; ++i) ::usleep(10000);
    EXPECT_EQ(Espera(IniciaPrograma(script, {m_root.path()}, {}, saida)), 1) << Le(saida);
    EXPECT_EQ(Espera(IniciaPrograma(script, {outra}, {}, saida)), 0) << Le(saida);
    ::kill(caixa, SIGKILL);
    Espera(caixa);
}

// ---------------------------------------------------------------- two tills

class LojaDoisCaixas : public ZtRootTest {
protected:
    // The day driver on a till: `modo` "prepara" or "dia", with further
    // environment values.
    pid_t Dia(const SCaixa& c, const std::string& modo, std::map<std::string, std::string> extra = {}) {
        extra["ZT_ROOT"] = c.raiz;
        extra["QT_QPA_PLATFORM"] = "offscreen";
        extra["ZT_DIA_MARCA"] = c.marca;
        extra["ZT_DIA_BASE_CENTRAL"] = m_base.Conexao();
        extra["ZT_DIA_PREVENDA_DISPUTADA"] = "1";
        extra["ZT_DIA_BARREIRA"] = m_root.path() + "barreira";
        if (c.semBaseNoCupom3) extra["ZT_DIA_SEM_BASE_CUPOM3"] = "1";
        if (c.canceladoSemBase) extra["ZT_DIA_CANCELA_SEM_BASE"] = "1";
        return Inicia("zt-dia-soak", {modo}, extra, c.raiz + "saida.txt");
    }
    std::string Saida(const SCaixa& c) { return Le(c.raiz + "saida.txt"); }

    ZtBaseTeste m_base;
};

// The COOs of the fiscal coupons in a printer's journal.
std::vector<long long> CuponsImpressos(const SCaixa& c) {
    const SMarcaDia* marca = MarcaDia(c.marca);
    const std::string j = Le(c.raiz + "ecfsim/" + marca->pastaEstado + "/mfd.txt");
    std::vector<long long> coos;
    for (size_t p = j.find("@DOC CF "); p != std::string::npos; p = j.find("@DOC CF ", p + 1)) {
        std::istringstream linha(j.substr(p + 8, j.find('\n', p) - p - 8));
        long long coo = 0;
        linha >> coo;
        coos.push_back(coo);
    }
    return coos;
}

TEST_F(LojaDoisCaixas, DiasAoMesmoTempoGuardamCadaCupomPreVendaEParcelaUmaVez) {
    ZT_PREPARA(m_base.Prepara(ZtBackendTeste::postgresql));
    const SCaixa bematech{"Bematech", m_root.path() + "caixa-bematech/", false, true};
    const SCaixa daruma{"Daruma", m_root.path() + "caixa-daruma/", true};
    const std::vector<const SCaixa*> caixas = {&bematech, &daruma};
    for (const SCaixa* c : caixas) ASSERT_EQ(::mkdir(c->raiz.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((m_root.path() + "barreira").c_str(), 0755), 0);

    // Each till installed as a shop installs it, one after the other; the
    // first loads the demo, the second finds it.
    for (const SCaixa* c : caixas) ASSERT_EQ(Espera(Dia(*c, "prepara")), 0) << Saida(*c);
    EXPECT_NE(Saida(daruma).find("tem a empresa de demonstra"), std::string::npos) << Saida(daruma);

    // The company openings and the four coupons of both, at the same time.
    {
        const pid_t a = Dia(bematech, "dia", {{"ZT_SOAK_ATE", "troca-gerente"}});
        const pid_t b = Dia(daruma, "dia", {{"ZT_SOAK_ATE", "troca-gerente"}});
        EXPECT_EQ(Espera(a), 0) << Saida(bematech);
        EXPECT_EQ(Espera(b), 0) << Saida(daruma);
        ASSERT_FALSE(HasFailure());
    }
    // The rest of both days; the Bematech till killed inside its upload,
    // then started again to the end of its day.
    {
        const pid_t a = Dia(bematech, "dia", {{"ZT_SOAK_MORRE_PONTO", morte::EnvioCupomAceito}});
        const pid_t b = Dia(daruma, "dia");
        EXPECT_EQ(Espera(a), -SIGKILL) << Saida(bematech);
        EXPECT_EQ(Espera(b), 0) << Saida(daruma);
        EXPECT_NE(Le(bematech.raiz + "soak/ponto").find("sincronizacao\nenvio-cupom-aceito"), std::string::npos)
            << Le(bematech.raiz + "soak/ponto");
        EXPECT_EQ(Espera(Dia(bematech, "dia")), 0) << Saida(bematech);
        ASSERT_FALSE(HasFailure());
    }

    soci::session s(soci::postgresql, m_base.Conexao());
    // Every coupon each printer printed, once, under that printer's ECF.
    for (const SCaixa* c : caixas) {
        SCOPED_TRACE(c->marca);
        long long ecf = 0;
        const std::string serie = MarcaDia(c->marca)->serie;
        s << "SELECT ponteiro FROM ecf WHERE empresa = 'DEMO' AND numero_serie = :s", soci::use(serie), soci::into(ecf);
        ASSERT_GT(ecf, 0);
        std::vector<long long> centrais(50);
        s << "SELECT coo FROM cupom WHERE empresa = 'DEMO' AND ecf = :e ORDER BY coo", soci::use(ecf),
            soci::into(centrais);
        std::vector<long long> impressos = CuponsImpressos(*c);
        std::sort(impressos.begin(), impressos.end());
        EXPECT_EQ(impressos.size(), static_cast<size_t>(dia_roteiro::kCupons));
        EXPECT_EQ(centrais, impressos);
    }

    // The pre-sale both typed: one was told (and printed nothing), the other
    // sold it; each pre-sale sold is the pre-sale of one coupon only.
    std::vector<std::string> recusas;
    for (const SCaixa* c : caixas)
        if (const std::string r = Le(c->raiz + "dia/prevenda-recusada"); !r.empty()) recusas.push_back(r);
    EXPECT_EQ(recusas, std::vector<std::string>{std::to_string(dia_roteiro::kPosicaoPreVenda) + "\n"});
    std::map<long long, int> cuponsPorPreVenda;
    soci::rowset<soci::row> cupons = (s.prepare << "SELECT registro FROM cupom WHERE empresa = 'DEMO'");
    for (const soci::row& l : cupons) {
        REG_DPL_CX_CC c{};
        ASSERT_TRUE(DeHex(ZtTextoBruto(l, 0), &c, sizeof c));
        if (c.lSeqPreVenda > 0) ++cuponsPorPreVenda[c.lSeqPreVenda];
    }
    EXPECT_EQ(cuponsPorPreVenda, (std::map<long long, int>{{1, 1}, {2, 1}}));
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(m_base.Conexao(), &erro)) << erro;
    for (uint32_t n : {1u, 2u}) {
        tagREG_JQ_APLPS p{};
        ASSERT_TRUE(LePreVendaCentral(base, kEmpresaDemo, n, MontaMA(dia_roteiro::kMesPreVenda, dia_roteiro::kAnoPreVenda),
                                      &p));
        EXPECT_EQ(p.cECFNF, 1) << n;
        EXPECT_EQ(p.cStatus, 0) << n;
        EXPECT_GT(p.lNumeroCupom, 0u) << n;
    }

    // The Daruma till closed its coupon 3 without the central database: its
    // instalments came with its upload. Every instalment of a customer's
    // coupon that goes to the position is there once.
    EXPECT_NE(Le(daruma.raiz + "dia/caixas.txt").find("Erro ao regravar a pr"), std::string::npos);
    std::set<std::string> esperadas, lancadas;
    soci::rowset<soci::row> parcelas =
        (s.prepare << "SELECT c.ecf, c.data, c.coo, p.ordem FROM cupom c JOIN cupom_parcela p ON p.empresa = c.empresa"
                      " AND p.ecf = c.ecf AND p.data = c.data AND p.coo = c.coo JOIN forma_pgto f ON f.empresa ="
                      " c.empresa AND f.ponteiro = p.forma_pgto WHERE c.empresa = 'DEMO' AND c.cliente <> 0 AND"
                      " c.status <> 1 AND f.tef = 0 AND f.tipo <> 1");
    for (const soci::row& l : parcelas)
        esperadas.insert(std::to_string(ZtInteiro(l, 0)) + "-" + std::to_string(ZtInteiro(l, 1)) + "-" +
                         std::to_string(ZtInteiro(l, 2)) + "-" + std::to_string(ZtInteiro(l, 3)));
    long long linhas = 0;
    soci::rowset<soci::row> posicao = (s.prepare << "SELECT chave FROM posicao_financeira WHERE empresa = 'DEMO'");
    for (const soci::row& l : posicao) {
        lancadas.insert(ZtTextoBruto(l, 0));
        ++linhas;
    }
    EXPECT_EQ(esperadas.size(), 4u);   // coupon 3 of each till: cheque and ticket
    EXPECT_EQ(lancadas, esperadas);
    EXPECT_EQ(linhas, static_cast<long long>(lancadas.size()));

    // The Bematech till's customer coupon cancelled while the database did
    // not answer: it went up cancelled, and the posting its closing made is
    // gone with that upload (the customer owes nothing for it).
    {
        long long ecf = 0, postados = 0;
        const std::string serie = MarcaDia("Bematech")->serie;
        s << "SELECT ponteiro FROM ecf WHERE empresa = 'DEMO' AND numero_serie = :s", soci::use(serie), soci::into(ecf);
        std::vector<long long> coos(10);
        s << "SELECT coo FROM cupom WHERE empresa = 'DEMO' AND ecf = :e AND status = 1 AND cliente = 1",
            soci::use(ecf), soci::into(coos);
        EXPECT_EQ(coos.size(), 1u);
        for (long long coo : coos) {
            const std::string prefixo = std::to_string(ecf) + "-%-" + std::to_string(coo) + "-%";
            s << "SELECT COUNT(*) FROM posicao_financeira WHERE empresa = 'DEMO' AND chave LIKE :k", soci::use(prefixo),
                soci::into(postados);
            EXPECT_EQ(postados, 0) << coo;
        }
    }

    // Tabrin, asked over the COM stand-in as a client asks it (the server
    // program registered on the Bematech till, a session of the manager in
    // the shop's database), agrees: CLI1001's open instalments are those of
    // his coupons that stand (coupon 3 of each till, cheque and ticket), the
    // cancelled coupon's not among them.
    {
        long long standing = 0, cancelados = 0;
        s << "SELECT COALESCE(SUM(p.valor), 0) FROM cupom c JOIN cupom_parcela p ON p.empresa = c.empresa AND p.ecf ="
             " c.ecf AND p.data = c.data AND p.coo = c.coo JOIN forma_pgto f ON f.empresa = c.empresa AND f.ponteiro ="
             " p.forma_pgto WHERE c.empresa = 'DEMO' AND c.cliente = 1 AND c.status <> 1 AND f.tef = 0 AND f.tipo <> 1",
            soci::into(standing);
        s << "SELECT COALESCE(SUM(p.valor), 0) FROM cupom c JOIN cupom_parcela p ON p.empresa = c.empresa AND p.ecf ="
             " c.ecf AND p.data = c.data AND p.coo = c.coo WHERE c.empresa = 'DEMO' AND c.cliente = 1 AND c.status = 1",
            soci::into(cancelados);
        EXPECT_GT(standing, 0);
        EXPECT_GT(cancelados, 0);   // the cancelled coupon was a cheque sale of his
        const char* antes = std::getenv("ZT_ROOT");
        const std::string raizAntes = antes ? antes : "";
        ::setenv("ZT_ROOT", bematech.raiz.c_str(), 1);
        int32_t sessao = 0;
        {
            CBaseCentral central;
            ASSERT_TRUE(central.Abre());
            sessao = CriaSessao(central, kEmpresaDemo, dia_roteiro::kCodigoGerente);
        }
        ASSERT_NE(sessao, 0);
        {
            std::unique_ptr<IZTJQ_Mestre> tabrin;
            ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &tabrin), S_OK);
            HRESULT hr = tabrin->Inicializa(kEmpresaDemo, dia_roteiro::kCodigoGerente, sessao, kCompilacaoMestre);
            if (hr == static_cast<HRESULT>(0x80043EB7u)) {
                // No master record yet: the back office's maintenance writes
                // it when the company's parameters are first saved.
                ASSERT_EQ(tabrin->Grava(_REG_JQ_MESTREPS{}), S_OK);
                hr = tabrin->Inicializa(kEmpresaDemo, dia_roteiro::kCodigoGerente, sessao, kCompilacaoMestre);
            }
            ASSERT_EQ(hr, S_OK);
            tagREG_POS_FIN_DPL_CLI cliente{};
            tagREG_LISTA_POS_FIN_DPL_CX movimentos;
            ASSERT_EQ(tabrin->BuscaPosFinCliente(1, &cliente, &movimentos), S_OK);
            const int64_t credito = cliente.vVlrCredito, disponivel = cliente.vVlrDisponivel;
            EXPECT_EQ(credito - disponivel, standing);
            tabrin->Finaliza();
        }
        ::setenv("ZT_ROOT", raizAntes.c_str(), 1);
    }

    // A third till installed as the first one was (the simulated Bematech,
    // its serial the same): binding the ECF the Bematech till holds is
    // refused, naming that till; the ECF stays the Bematech till's.
    const SCaixa terceiro{"Bematech", m_root.path() + "caixa-terceiro/"};
    ASSERT_EQ(::mkdir(terceiro.raiz.c_str(), 0755), 0);
    ASSERT_EQ(Espera(Dia(terceiro, "prepara")), 0) << Saida(terceiro);
    Espera(Dia(terceiro, "dia", {{"ZT_SOAK_ATE", "abertura-dia"}}));
    const std::string caixasTerceiro = Le(terceiro.raiz + "dia/caixas.txt");
    const size_t recusa = caixasTerceiro.find("usada por outro caixa da loja");
    ASSERT_NE(recusa, std::string::npos) << caixasTerceiro;
    EXPECT_NE(caixasTerceiro.find(bematech.raiz.substr(0, bematech.raiz.size() - 1), recusa), std::string::npos)
        << caixasTerceiro;
    // That box is the reason given: no box about the installed-files list
    // (message 136) follows it.
    EXPECT_EQ(caixasTerceiro.find("lista de arquivos do PAF-ECF", recusa), std::string::npos) << caixasTerceiro;
    EXPECT_EQ(CuponsImpressos(terceiro), std::vector<long long>{});
    std::string dono;
    s << "SELECT caixa FROM ecf_vinculo WHERE empresa = 'DEMO' AND ecf = 1", soci::into(dono);
    EXPECT_NE(dono.find(bematech.raiz.substr(0, bematech.raiz.size() - 1)), std::string::npos) << dono;
}

// Two tills installed as README.md's "A shop with two tills" writes it: the
// installation commands of its step 3 and the pre-sale command of its step
// 6, taken from the page and run as written by a shell from a clone's root
// (its `build` the build's folder, its `data` the sources'), after the build
// command the page gives before them, the shop's connection text standing for
// the one written there. Each till, prepared and started as ./run.sh does,
// binds its own printer's ECF (the demo's ECFs: the Bematech's 1, the
// Daruma's 2), and the pre-sale the page's command writes is open in the
// shop's database.
TEST_F(LojaDoisCaixas, InstaladosComoOREADMEEscreveCadaUmTemSuaECF) {
    ZT_PREPARA(m_base.Prepara(ZtBackendTeste::postgresql));
    const std::string readme = Le(ZtSourceDir() + "README.md");
    const size_t inicio = readme.find("### A shop with two tills, step by step");
    const size_t passo3 = readme.find("\n3. ", inicio), passo4 = readme.find("\n4. ", passo3);
    const size_t passo6 = readme.find("\n6. ", passo4), fim = readme.find("\n\n", passo6);
    ASSERT_NE(fim, std::string::npos);
    // The commands of a step that run one of the programs, by its name
    // whatever folder the page gives it in.
    const auto comandos = [&](size_t de, size_t ate, const std::string& programa) {
        std::vector<std::string> v;
        for (const std::string& c : ZtTrechosDeCodigo(readme.substr(de, ate - de))) {
            const std::string primeira = c.substr(0, c.find(' '));
            if (std::filesystem::path(primeira).filename() == programa && c.size() > primeira.size()) v.push_back(c);
        }
        return v;
    };
    const std::vector<std::string> instalacoes = comandos(passo3, passo4, "zt-instala");
    const std::vector<std::string> preVendas = comandos(passo6, fim, "zt-centraldb-demo");
    ASSERT_EQ(instalacoes.size(), 2u);
    ASSERT_EQ(preVendas.size(), 1u);
    // Step 3 builds the programs before it runs them: its build command comes
    // first, and builds into the folder its commands name (the build's
    // default folder).
    const std::vector<std::string> construcoes = comandos(passo3, passo4, "build");
    EXPECT_EQ(construcoes.size(), 1u);
    if (!construcoes.empty()) {
        EXPECT_EQ(construcoes.front().rfind("./scripts/build ", 0), 0u) << construcoes.front();
        const std::vector<std::string> trechos = ZtTrechosDeCodigo(readme.substr(passo3, passo4 - passo3));
        EXPECT_LT(std::find(trechos.begin(), trechos.end(), construcoes.front()),
                  std::find(trechos.begin(), trechos.end(), instalacoes.front()));
    }
    EXPECT_NE(Le(ZtSourceDir() + "scripts/build").find("build=${ZT_BUILD_DIR:-$here/build}"), std::string::npos);
    ASSERT_EQ(::mkdir((m_root.path() + "barreira").c_str(), 0755), 0);
    std::ofstream(m_root.path() + "barreira/outro") << "leu\n";

    // The clone's root, with this machine's build and data in it.
    const std::string clone = m_root.path() + "clone/";
    std::filesystem::create_directories(clone);
    std::filesystem::create_directory_symlink(std::filesystem::canonical(ZtBinDir() + ".."), clone + "build");
    std::filesystem::create_directory_symlink(ZtSourceDir() + "data", clone + "data");
    // A README command on a till's installation, run by the shell from the
    // clone's root as written, the shop's connection text the test's database.
    const auto roda = [&](std::string comando, const SCaixa& c) {
        const std::string loja = "host=servidor port=5432 dbname=loja user=loja";
        for (size_t p = comando.find(loja); p != std::string::npos; p = comando.find(loja, p + 1))
            comando.replace(p, loja.size(), m_base.Conexao());
        return Espera(IniciaPrograma("/bin/sh", {"-c", "cd '" + clone + "' && " + comando}, {{"ZT_ROOT", c.raiz}},
                                     c.raiz + "saida.txt"));
    };
    std::vector<SCaixa> caixas;
    for (size_t i = 0; i < instalacoes.size(); ++i) {
        SCOPED_TRACE(instalacoes[i]);
        const std::vector<std::string> palavras = ZtPalavrasDoComando(instalacoes[i]);
        const auto marca = std::find(palavras.begin(), palavras.end(), "--impressora");
        ASSERT_TRUE(marca != palavras.end() && marca + 1 != palavras.end());
        ASSERT_NE(MarcaDia(*(marca + 1)), nullptr);
        caixas.push_back(SCaixa{*(marca + 1), m_root.path() + "caixa" + std::to_string(i + 1) + "/"});
        ASSERT_EQ(::mkdir(caixas.back().raiz.c_str(), 0755), 0);
        ASSERT_EQ(roda(instalacoes[i], caixas.back()), 0) << Saida(caixas.back());
        EXPECT_NE(Saida(caixas.back()).find("SIM000001)"), std::string::npos) << Saida(caixas.back());
    }
    ASSERT_NE(caixas[0].marca, caixas[1].marca);
    // Each prepared as ./run.sh does (installer again, the demo loaded while
    // the database holds no company, servers registered), then its company
    // opened and its printer bound.
    for (const SCaixa& c : caixas) {
        SCOPED_TRACE(c.marca);
        ASSERT_EQ(Espera(Dia(c, "prepara", {{"ZT_DIA_INSTALADO", "1"}})), 0) << Saida(c);
        EXPECT_EQ(Espera(Dia(c, "dia", {{"ZT_SOAK_ATE", "abertura-dia"}})), 0) << Saida(c);
        EXPECT_EQ(Le(c.raiz + "dia/caixas.txt").find("usada por outro caixa"), std::string::npos)
            << Le(c.raiz + "dia/caixas.txt");
    }
    soci::session s(soci::postgresql, m_base.Conexao());
    std::map<long long, std::string> vinculos;
    soci::rowset<soci::row> linhas = (s.prepare << "SELECT ecf, caixa FROM ecf_vinculo WHERE empresa = 'DEMO'");
    for (const soci::row& l : linhas) vinculos[ZtInteiro(l, 0)] = ZtTextoBruto(l, 1);
    ASSERT_EQ(vinculos.size(), 2u);
    const std::map<std::string, long long> ecfDaMarca = {{"Bematech", 1}, {"Daruma", 2}};
    for (const SCaixa& c : caixas) {
        SCOPED_TRACE(c.marca);
        ASSERT_TRUE(ecfDaMarca.count(c.marca));
        EXPECT_NE(vinculos[ecfDaMarca.at(c.marca)].find(c.raiz.substr(0, c.raiz.size() - 1)), std::string::npos)
            << vinculos[ecfDaMarca.at(c.marca)];
    }

    // Step 6's pre-sale: written open and named as the till's field takes it.
    ASSERT_EQ(roda(preVendas.front(), caixas.front()), 0) << Saida(caixas.front());
    const std::string saida = Saida(caixas.front());
    const size_t numero = saida.find("Pr\xC3\xA9-venda ");
    ASSERT_NE(numero, std::string::npos) << saida;
    const ChaveMA chave = TextoParaChaveMA(saida.substr(numero + 11, 11));
    ASSERT_NE(chave, 0u) << saida;
    MA ma = 0;
    uint32_t posicao = 0;
    DesmontaChaveMA(chave, ma, posicao);
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(m_base.Conexao(), &erro)) << erro;
    tagREG_JQ_APLPS p{};
    ASSERT_TRUE(LePreVendaCentral(base, kEmpresaDemo, posicao, ma, &p));
    EXPECT_EQ(p.cECFNF, 0);
    EXPECT_EQ(p.cStatus, 0);
    ASSERT_EQ(p.pRegItensAPLps.size(), 2u);   // three of 1009 and one of 1011
    const int32_t produto1 = p.pRegItensAPLps[0].regPosProduto.lPonteiroProduto,
                  produto2 = p.pRegItensAPLps[1].regPosProduto.lPonteiroProduto;
    const int64_t quantidade1 = p.pRegItensAPLps[0].vQuantidade, quantidade2 = p.pRegItensAPLps[1].vQuantidade;
    EXPECT_EQ(produto1, 9);
    EXPECT_EQ(quantidade1, 30000);
    EXPECT_EQ(produto2, 11);
    EXPECT_EQ(quantidade2, 10000);
}

// A till killed while coupon 3's coupon is open on the printer for its
// pre-sale: right after the coupon opened (the pre-sale taken, naming no
// coupon yet) or right after the pre-sale was written back naming it. Its
// next start cancels the open coupon and gives the pre-sale back, and the
// step run again sells it on a new coupon; the cancelled coupon stays in
// the journal.
TEST_F(LojaDoisCaixas, PreVendaDoCupomCanceladoNaReinicializacaoVendidaDeNovo) {
    ZT_PREPARA(m_base.Prepara(ZtBackendTeste::postgresql));
    ASSERT_EQ(::mkdir((m_root.path() + "barreira").c_str(), 0755), 0);
    std::ofstream(m_root.path() + "barreira/outro") << "leu\n";   // no other till to wait for
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(m_base.Conexao(), &erro)) << erro;
    const MA ma = MontaMA(dia_roteiro::kMesPreVenda, dia_roteiro::kAnoPreVenda);
    const std::pair<const char*, const char*> casos[] = {{"Elgin", morte::PreVendaAposAbertura},
                                                         {"Daruma", morte::PreVendaAposRegravacao}};
    for (const auto& [marca, ponto] : casos) {
        SCOPED_TRACE(ponto);
        // Each point on a till (and ECF) of its own, the pre-sale open again.
        const SCaixa elgin{marca, m_root.path() + "caixa-" + std::string(ponto) + "/"};
        ASSERT_EQ(::mkdir(elgin.raiz.c_str(), 0755), 0);
        tagREG_JQ_APLPS aberta{};
        if (LePreVendaCentral(base, kEmpresaDemo, dia_roteiro::kPosicaoPreVenda, ma, &aberta)) {
            aberta.cECFNF = 0;
            aberta.cStatus = 0;
            aberta.lNumeroCupom = 0;
            aberta.iDataEmissaoCupom = 0;
            ASSERT_TRUE(IncluiPreVendaCentral(base, kEmpresaDemo, aberta));
        }
        ASSERT_EQ(Espera(Dia(elgin, "prepara")), 0) << Saida(elgin);

        EXPECT_EQ(Espera(Dia(elgin, "dia", {{"ZT_SOAK_MORRE_PONTO", ponto}})), -SIGKILL) << Saida(elgin);
        EXPECT_EQ(Le(elgin.raiz + "soak/ponto"), "cupom-3\n" + std::string(ponto) + "\n");
        const std::vector<long long> antes = CuponsImpressos(elgin);
        ASSERT_FALSE(antes.empty());
        const long long aberto = antes.back();   // the pre-sale's coupon, open when killed

        ASSERT_EQ(Espera(Dia(elgin, "dia", {{"ZT_SOAK_ATE", "troca-gerente"}})), 0) << Saida(elgin);
        // Not refused ("já foi emitida ou cancelada"): sold again.
        EXPECT_EQ(Le(elgin.raiz + "dia/prevenda-recusada"), "");
        tagREG_JQ_APLPS p{};
        ASSERT_TRUE(LePreVendaCentral(base, kEmpresaDemo, dia_roteiro::kPosicaoPreVenda, ma, &p));
        EXPECT_EQ(p.cECFNF, 1);
        EXPECT_EQ(p.cStatus, 0);
        EXPECT_NE(static_cast<long long>(p.lNumeroCupom), aberto);
        const std::vector<long long> impressos = CuponsImpressos(elgin);
        // The day's coupons and the one cancelled at the restart.
        EXPECT_EQ(impressos.size(), static_cast<size_t>(dia_roteiro::kCupons) + 1);
        EXPECT_NE(std::find(impressos.begin(), impressos.end(), static_cast<long long>(p.lNumeroCupom)),
                  impressos.end())
            << p.lNumeroCupom;
        EXPECT_FALSE(LePreVendaCentral(base, kEmpresaDemo, dia_roteiro::kPosicaoPreVenda + 1, ma, &p));
    }
}

// A till killed right after it took coupon 3's pre-sale (marked issued in
// the central database, no coupon yet): its next start gives the pre-sale
// back, and the step run again sells it. Then a coupon of the day is held in
// the central database with other content under its key (as another till
// bound to the same ECF would have put it): the synchronisation reports it
// refused with both records, and the day's other coupons and its Mapa Resumo
// still go up.
TEST_F(LojaDoisCaixas, PreVendaTomadaDevolvidaEUmCupomRecusadoNaoParaOsOutros) {
    ZT_PREPARA(m_base.Prepara(ZtBackendTeste::postgresql));
    const SCaixa elgin{"Elgin", m_root.path() + "caixa-elgin/"};
    ASSERT_EQ(::mkdir(elgin.raiz.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((m_root.path() + "barreira").c_str(), 0755), 0);
    std::ofstream(m_root.path() + "barreira/outro") << "leu\n";   // no other till to wait for
    ASSERT_EQ(Espera(Dia(elgin, "prepara")), 0) << Saida(elgin);

    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(m_base.Conexao(), &erro)) << erro;
    const MA ma = MontaMA(dia_roteiro::kMesPreVenda, dia_roteiro::kAnoPreVenda);
    const auto preVenda = [&](uint32_t n, tagREG_JQ_APLPS* p) {
        return LePreVendaCentral(base, kEmpresaDemo, n, ma, p);
    };

    EXPECT_EQ(Espera(Dia(elgin, "dia", {{"ZT_SOAK_MORRE_PONTO", morte::PreVendaAposTomada}})), -SIGKILL) << Saida(elgin);
    EXPECT_EQ(Le(elgin.raiz + "soak/ponto"), "cupom-3\nprevenda-apos-tomada\n");
    tagREG_JQ_APLPS p{};
    ASSERT_TRUE(preVenda(dia_roteiro::kPosicaoPreVenda, &p));
    EXPECT_EQ(p.cECFNF, 1);
    EXPECT_EQ(p.lNumeroCupom, 0u);

    // Started again: the pre-sale is given back and sold by the step run again.
    ASSERT_EQ(Espera(Dia(elgin, "dia", {{"ZT_SOAK_ATE", "troca-gerente"}})), 0) << Saida(elgin);
    EXPECT_EQ(Le(elgin.raiz + "dia/prevenda-recusada"), "");
    ASSERT_TRUE(preVenda(dia_roteiro::kPosicaoPreVenda, &p));
    EXPECT_EQ(p.cECFNF, 1);
    EXPECT_EQ(p.cStatus, 0);
    const std::vector<long long> impressos = CuponsImpressos(elgin);
    ASSERT_EQ(impressos.size(), static_cast<size_t>(dia_roteiro::kCupons));
    EXPECT_NE(std::find(impressos.begin(), impressos.end(), static_cast<long long>(p.lNumeroCupom)), impressos.end())
        << p.lNumeroCupom;
    EXPECT_FALSE(preVenda(dia_roteiro::kPosicaoPreVenda + 1, &p));   // no other pre-sale was needed

    // The day's first coupon held centrally with another total under its key.
    soci::session s(soci::postgresql, m_base.Conexao());
    long long ecf = 0;
    const std::string serie = MarcaDia(elgin.marca)->serie;
    s << "SELECT ponteiro FROM ecf WHERE empresa = 'DEMO' AND numero_serie = :s", soci::use(serie), soci::into(ecf);
    ASSERT_GT(ecf, 0);
    const long long dia = MontaDMA(15, 6, 2026), coo = impressos.front();
    REG_DPL_CX_CC alheio{};
    alheio.iPonteiroECF = static_cast<decltype(alheio.iPonteiroECF)>(ecf);
    alheio.iDataEmissao = static_cast<uint16_t>(dia);
    alheio.lNumeroCupom = static_cast<int32_t>(coo);
    alheio.vValorTotal = 777700;   // 77,77: not the till's coupon
    const std::string registro = ParaHex(&alheio, sizeof alheio);
    s << "INSERT INTO cupom (empresa, ecf, data, coo, filial, usuario, sessao, ccf, hora, valor_total, status, cliente,"
         " vendedor, texto, registro) VALUES ('DEMO', :e, :d, :c, 1, 1, 1, 1, 100000, 777700, 0, 0, 0, '', :r)",
        soci::use(ecf), soci::use(dia), soci::use(coo), soci::use(registro);

    // The rest of the day: synchronisation and closing.
    EXPECT_EQ(Espera(Dia(elgin, "dia")), 0) << Saida(elgin);
    // The refusal is a line of the till's diagnostics, in UTF-8, on its
    // stderr and in its installation's log folder.
    const std::string recusa = Cp1252ToUtf8("EnviaMovimentos: Cupom COO " + std::string(6 - std::to_string(coo).size(), '0') +
                                            std::to_string(coo) + " (ECF " + std::to_string(ecf) +
                                            ") não enviado: cupom recusado pela base central");
    EXPECT_NE(Saida(elgin).find(recusa), std::string::npos) << Saida(elgin);
    std::string logs;
    for (const auto& arquivo : std::filesystem::directory_iterator(elgin.raiz + "log"))
        if (arquivo.path().extension() == ".log") logs += Le(arquivo.path().string());
    EXPECT_NE(logs.find(recusa), std::string::npos) << logs;
    EXPECT_NE(Saida(elgin).find("total 777700"), std::string::npos) << Saida(elgin);   // the stored one is named
    std::vector<long long> centrais(50);
    s << "SELECT coo FROM cupom WHERE empresa = 'DEMO' AND ecf = :e ORDER BY coo", soci::use(ecf), soci::into(centrais);
    EXPECT_EQ(centrais, impressos);
    long long total = 0, mapas = 0;
    s << "SELECT valor_total FROM cupom WHERE empresa = 'DEMO' AND ecf = :e AND coo = :c", soci::use(ecf), soci::use(coo),
        soci::into(total);
    EXPECT_EQ(total, 777700);   // the stored coupon stays
    s << "SELECT COUNT(*) FROM mapa_resumo WHERE empresa = 'DEMO' AND ecf = :e AND data = :d", soci::use(ecf),
        soci::use(dia), soci::into(mapas);
    EXPECT_EQ(mapas, 1);
}

}  // namespace
