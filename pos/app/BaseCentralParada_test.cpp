// The central database's PostgreSQL server stopped while the till runs (its
// postmaster frozen by SIGSTOP, as a hung server leaves it): the menu's
// synchronisation gives up within its bound and asks "tentar novamente?";
// once the server goes on, the next synchronisation sends the day's coupon
// once. The server is one of this test's own, never the one other tests
// share.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "suite/centraldb/BaseCentral.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// A PostgreSQL server started for this test alone by scripts/test-services
// in a shell of its own: its connection text, its data folder and its
// postmaster. Stopped (resumed first) and removed at the end.
class CServidorProprio {
public:
    ~CServidorProprio() {
        if (m_postmaster > 0) ::kill(m_postmaster, SIGCONT);
        if (m_pasta.empty()) return;
        const std::string pare = "d='" + m_pasta +
                                 "'; as=''; [ \"$(id -u)\" -eq 0 ] && as='runuser -u postgres --'; "
                                 "timeout 30 $as \"$(pg_config --bindir)/pg_ctl\" -D \"$d/data\" -m immediate -w -t 20 "
                                 "stop >/dev/null 2>&1; rm -rf \"$d\"";
        std::system(("bash -c \"" + Escapa(pare) + "\"").c_str());
    }
    // False (the caller skips) when the test's sources or a server cannot be had.
    bool Inicia() {
        const char* fontes = std::getenv("ZT_TEST_SOURCE_DIR");
        if (!fontes) return false;
        const std::string saida = ::testing::TempDir() + "zt-pg-proprio.txt";
        const std::string comando = "bash -c \"source '" + std::string(fontes) +
                                    "/scripts/test-services' >/dev/null 2>&1 && printf '%s\\n%s\\n' \\\"\\$ZT_TEST_PG\\\" "
                                    "\\\"\\$zt_pg_dir\\\"\" > '" + saida + "'";
        if (std::system(comando.c_str()) != 0) return false;
        std::ifstream f(saida);
        std::getline(f, m_conexao);
        std::getline(f, m_pasta);
        if (m_conexao.empty() || m_pasta.empty()) return false;
        // The bound the till adds itself, not one the text brings.
        if (const size_t em = m_conexao.find(" connect_timeout="); em != std::string::npos)
            m_conexao.erase(em, m_conexao.find(' ', em + 1) - em);
        std::ifstream pid(m_pasta + "/data/postmaster.pid");
        pid >> m_postmaster;
        return m_postmaster > 0;
    }
    const std::string& Conexao() const { return m_conexao; }
    bool Para() { return ::kill(m_postmaster, SIGSTOP) == 0; }
    bool Continua() { return ::kill(m_postmaster, SIGCONT) == 0; }

private:
    static std::string Escapa(const std::string& texto) {
        std::string e;
        for (char c : texto) {
            if (c == '"' || c == '\\' || c == '$') e += '\\';
            e += c;
        }
        return e;
    }
    std::string m_conexao, m_pasta;
    pid_t m_postmaster = 0;
};

class BaseCentralParada : public ZtRootTest {};

// The company and the fiscal day opened; a coupon sold; the server stopped;
// the menu's synchronisation, "Não" at the retry box; the server resumed;
// the synchronisation again.
TEST_F(BaseCentralParada, TheSynchronisationGivesUpWithinItsBoundWithTheRetryBoxAndSendsOnceResumed) {
    CServidorProprio servidor;
    if (!servidor.Inicia()) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") FAIL() << "no PostgreSQL server could be started for this test";
        GTEST_SKIP() << "no PostgreSQL server for this test";
    }
    SOpcoesDia opcoes;
    opcoes.baseCentral = servidor.Conexao();
    CDiaRoteiro dia{std::move(opcoes)};
    ASSERT_TRUE(dia.PreparaMaquina()) << UmPorLinha(dia.Falhas());

    double segundos = 0;
    std::string fitaDepois;
    ASSERT_TRUE(dia.ExecutaCom(2, [&](Estado& e) {
        VendeDuasUnidades(e, "1004");
        if (!servidor.Para()) return false;
        // Without a bound the synchronisation would wait for ever: the server
        // resumed after 90 s turns that into a measured failure below.
        std::promise<void> fim;
        std::thread vigia([&servidor, terminou = fim.get_future()]() mutable {
            if (terminou.wait_for(std::chrono::seconds(90)) == std::future_status::timeout) servidor.Continua();
        });
        e.caixas->AnswerPart("tentar novamente", IDNO);
        const auto inicio = std::chrono::steady_clock::now();
        // The menu's synchronisation; its dialog never opens: the connection
        // test before it fails.
        e.caixas->AnswerPart("Deseja prosseguir", IDYES);
        e.Menu(cmd::Sincronizar);
        segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        fim.set_value();
        vigia.join();
        if (!servidor.Continua()) return false;
        fitaDepois = dia_roteiro::Sincroniza(e);
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << UmPorLinha(dia.Falhas());

    // Two connections tried (the test and the cause under the question), each
    // given up after 10 s: far inside a minute; without a bound, never.
    EXPECT_LT(segundos, 60.0);
    std::string caixas;
    for (const std::string& c : dia.CaixasMostradas()) caixas += c + "\n";
    EXPECT_NE(caixas.find("tentar novamente"), std::string::npos) << caixas;
    EXPECT_NE(fitaDepois.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << fitaDepois;

    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(servidor.Conexao(), &erro)) << erro;
    long long cupons = 0;
    base.Sessao() << "SELECT COUNT(*) FROM cupom WHERE empresa = 'DEMO'", soci::into(cupons);
    EXPECT_EQ(cupons, 1);
}

}  // namespace
