/*
 * Tests the numbering on both database backends. The first test creates the service through the
 * class table and checks that counters are separate by company and branch. The second forks
 * several processes that ask for the same branch at once, each writing its numbers to a file, and
 * the parent then gathers the files and checks the whole set.
 */
#include "suite/pradex/ServicoNotasCentral.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/com/ComAtivacao.h"
#include "platform/testing/ZtTestRoot.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/pradex/ConexaoPradex.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

REG_NOTAS_INICIALIZACAO Inicializacao(const char* empresa, uint16_t usuario, int32_t sessao) {
    REG_NOTAS_INICIALIZACAO r;
    std::memset(&r, 0, sizeof r);
    // Copies at most 27 characters, so the last byte keeps the zero from the memset.
    std::strncpy(r.cEmpresa, empresa, 27);
    r.iUsuario = usuario;
    r.lSessao = sessao;
    return r;
}

REG_NOTAS_PEDIDO_NSU Pedido(uint16_t filial) {
    REG_NOTAS_PEDIDO_NSU p;
    std::memset(&p, 0, sizeof p);
    // Header position 1, module 12. SolicitaNSU does not use this key to choose the counter, only
    // the branch.
    p.lChaveIntegracao = (1u << 8) | 12u;
    p.iPonteiroFilial = filial;
    return p;
}

class Notas : public ::testing::TestWithParam<ZtBackendTeste> {
protected:
    ZtTempRoot m_root;
    ZtBaseTeste m_base;
};

TEST_P(Notas, UmContadorPorEmpresaEFilial) {
    ZT_PREPARA_BASE(m_base, GetParam());
    const int32_t s1 = PreparaEmpresaComSessao("E1", {1});
    const int32_t s2 = PreparaEmpresaComSessao("E2", {2});
    ASSERT_NE(s1, 0);
    ASSERT_NE(s2, 0);
    RegistraServicoNotas();
    std::unique_ptr<IZTServicoNotas> e1, e2;
    ASSERT_EQ(CoCreateInstance<IZTServicoNotas>(CLSID_ZTServicoNotas, nullptr, CLSCTX_ALL, &e1), S_OK);
    ASSERT_EQ(CoCreateInstance<IZTServicoNotas>(CLSID_ZTServicoNotas, nullptr, CLSCTX_ALL, &e2), S_OK);
    REG_NOTAS_RESPOSTA_NSU r;
    EXPECT_EQ(e1->SolicitaNSU(Pedido(1), &r), kPradexNaoAberta);   // before Inicializa
    // Session s2 belongs to E2, so E1 is refused; the next line shows that the same object can
    // still be initialised.
    EXPECT_EQ(e1->Inicializa(Inicializacao("E1", 1, s2)), kPradexSessaoRecusada);
    ASSERT_EQ(e1->Inicializa(Inicializacao("E1", 1, s1)), S_OK);
    ASSERT_EQ(e2->Inicializa(Inicializacao("E2", 2, s2)), S_OK);
    struct Caso {
        IZTServicoNotas* servico;
        uint16_t filial;
        // The order of the cases matters: E1's branch 1 gives 1 and 2, then branch 2 and company
        // E2 each start at 1, and branch 1 goes on with 3.
        uint32_t nsu;
    } casos[] = {{e1.get(), 1, 1}, {e1.get(), 1, 2}, {e1.get(), 2, 1}, {e2.get(), 1, 1}, {e1.get(), 1, 3}};
    for (const Caso& c : casos) {
        // Filled with 0xAA so that the zero found in the last byte must have been written by the
        // service.
        std::memset(&r, 0xAA, sizeof r);
        ASSERT_EQ(c.servico->SolicitaNSU(Pedido(c.filial), &r), S_OK);
        EXPECT_EQ(r.lNSU, c.nsu);
        EXPECT_EQ(r.cNaoUsado[19], 0);
    }
    EXPECT_EQ(e1->Reservado02(), E_NOTIMPL);
    EXPECT_EQ(e1->Reservado25(), E_NOTIMPL);
    // Takes the class out of the process-wide table so that it does not stay there for later
    // tests.
    ZtComRemoveClasse(CLSID_ZTServicoNotas);
}

// Several programs asking at once never get the same number, and none is skipped.
TEST_P(Notas, ProgramasAoMesmoTempoNaoRepetem) {
    ZT_PREPARA_BASE(m_base, GetParam());
    const int32_t sessao = PreparaEmpresaComSessao("E1", {1});
    ASSERT_NE(sessao, 0);
    constexpr int kProgramas = 4, kPedidos = 50;
    std::vector<pid_t> filhos;
    for (int k = 0; k < kProgramas; ++k) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Built after the fork, so each child initialises a service of its own.
            CServicoNotasCentral servico;
            // Exit codes 2 and 3 tell the parent which step failed. _exit also skips the
            // destructors of the fixture copied by the fork, which belongs to the parent.
            if (servico.Inicializa(Inicializacao("E1", 1, sessao)) != S_OK) _exit(2);
            std::ofstream saida(m_root.path() + "nsu" + std::to_string(k));
            for (int i = 0; i < kPedidos; ++i) {
                REG_NOTAS_RESPOSTA_NSU r;
                if (servico.SolicitaNSU(Pedido(3), &r) != S_OK) _exit(3);
                saida << r.lNSU << '\n';
            }
            // Closed by hand because _exit would not flush the stream.
            saida.close();
            _exit(0);
        }
        filhos.push_back(pid);
    }
    for (pid_t pid : filhos) {
        int estado = 0;
        // All children are waited for before their files are read.
        ASSERT_EQ(waitpid(pid, &estado, 0), pid);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    }
    std::set<uint32_t> todos;
    size_t lidos = 0;
    for (int k = 0; k < kProgramas; ++k) {
        std::ifstream f(m_root.path() + "nsu" + std::to_string(k));
        for (uint32_t n; f >> n; ++lidos) todos.insert(n);
    }
    EXPECT_EQ(lidos, size_t(kProgramas * kPedidos));
    // 200 values read and 200 distinct ones mean no repeats; with 1 as the lowest and 200 as the
    // highest, none is missing either.
    ASSERT_EQ(todos.size(), size_t(kProgramas * kPedidos));
    EXPECT_EQ(*todos.begin(), 1u);
    EXPECT_EQ(*todos.rbegin(), uint32_t(kProgramas * kPedidos));
}

INSTANTIATE_TEST_SUITE_P(Backends, Notas, ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql),
                         ZtNomeBackend);

}  // namespace
