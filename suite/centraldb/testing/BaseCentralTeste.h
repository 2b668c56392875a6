#pragma once
// Tests of the central database run on both backends: SQLite in the test's own
// ZT_ROOT, and PostgreSQL when scripts/test-services has started a throwaway
// server and exported its connection text in ZT_TEST_PG. Each PostgreSQL test
// gets a schema of its own, dropped at the end. Without ZT_TEST_PG a test skips
// PostgreSQL, except under CI=true, where it fails.
#include <gtest/gtest.h>

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

#include <cstdlib>
#include <random>
#include <string>

#include "foundation/registry/ZTRegistry.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"

enum class ZtBackendTeste { sqlite, postgresql };

inline std::string ZtNomeBackend(const ::testing::TestParamInfo<ZtBackendTeste>& info) {
    return info.param == ZtBackendTeste::sqlite ? "SQLite" : "PostgreSQL";
}

// Prepares the backend and writes the connection setting into the registry
// store of the current ZT_ROOT, so the code under test opens it as a till
// would. Returns false (after GTEST_SKIP or a failure) when it cannot.
class ZtBaseTeste {
public:
    ~ZtBaseTeste() {
        if (m_esquema.empty()) return;
        try {
            soci::session s(soci::postgresql, m_base);
            s << "SET client_min_messages = warning";
            s << "DROP SCHEMA IF EXISTS " + m_esquema + " CASCADE";
        } catch (const std::exception&) {
        }
    }

    // Empty when the test must stop (skip or failure already reported).
    bool Prepara(ZtBackendTeste backend) {
        if (backend == ZtBackendTeste::sqlite) {
            m_conexao = CBaseCentral::CaminhoSQLite();
            return GravaConexao("");
        }
        const char* pg = std::getenv("ZT_TEST_PG");
        if (!pg || !*pg) {
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") {
                ADD_FAILURE() << "CI=true but ZT_TEST_PG is not set: scripts/test-services did not run";
                return false;
            }
            return false;   // the caller skips
        }
        m_base = pg;
        std::random_device rd;
        m_esquema = "zt_t" + std::to_string(rd()) + std::to_string(rd() % 100000);
        try {
            soci::session s(soci::postgresql, m_base);
            s << "CREATE SCHEMA " + m_esquema;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "PostgreSQL given in ZT_TEST_PG is not reachable: " << e.what();
            m_esquema.clear();
            return false;
        }
        m_conexao = m_base + " options='-csearch_path=" + m_esquema + "'";
        return GravaConexao(m_conexao);
    }

    const std::string& Conexao() const { return m_conexao; }
    // PostgreSQL: the server's connection text (ZT_TEST_PG) and the test's schema.
    const std::string& Servidor() const { return m_base; }
    const std::string& Esquema() const { return m_esquema; }

private:
    static bool GravaConexao(const std::string& conexao) {
        return GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao) ==
               ERROR_SUCCESS;
    }

    std::string m_base, m_esquema, m_conexao;
};

// In a test body: runs the preparation (an expression giving false when the
// backend cannot be used) or leaves the test, failed when the preparation
// reported a failure, skipped when PostgreSQL is simply not given.
#define ZT_PREPARA(preparo)                                                             \
    do {                                                                                \
        if (!(preparo)) {                                                               \
            if (::testing::Test::HasFailure()) return;                                  \
            GTEST_SKIP() << "ZT_TEST_PG not set: PostgreSQL not tested in this run";    \
        }                                                                               \
    } while (0)

// In a test body: prepares the backend or leaves the test.
#define ZT_PREPARA_BASE(teste, backend) ZT_PREPARA((teste).Prepara(backend))

// Opens the prepared backend's central database, loads a demo company into it
// and opens a session for user 1 of `empresa`: that session, or 0 after
// reporting a test failure.
inline int32_t ZtCarregaBaseDemo(CBaseCentral& base, const OpcoesDemo& opcoes, const std::string& empresa) {
    std::string erro;
    if (!base.Abre(&erro) || !CarregaDemo(base, opcoes, &erro)) {
        ADD_FAILURE() << erro;
        return 0;
    }
    const int32_t sessao = CriaSessao(base, empresa, 1);
    if (sessao == 0) ADD_FAILURE() << "no session for user 1 of " << empresa;
    return sessao;
}
