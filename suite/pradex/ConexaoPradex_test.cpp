/*
 * Runs the branch and ECF connections against a real test database, once per backend. Each test
 * prepares its base, fills it through Prepara, opens connections with the session left in m_sessao
 * and checks both the returned HRESULT and the raw bytes of the records at their offsets. The rows
 * are chosen so that wrong ordering, mixing of companies or bytes left unwritten would show. The
 * last test puts many threads on the shared pool and follows its count of open connections up to
 * the final close.
 */
#include "suite/pradex/ConexaoPradex.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/UsuariosCentral.h"

namespace {

// Copies the value out with memcpy because the records are plain byte arrays: an offset promises
// no alignment for T, so a cast pointer could not be read portably.
template <class T>
T Le(const uint8_t* dados, size_t offset) {
    T v{};
    std::memcpy(&v, dados + offset, sizeof v);
    return v;
}

// The parameter is the backend under test. Members are destroyed in reverse order, so m_base goes
// before m_root.
class Pradex : public ::testing::TestWithParam<ZtBackendTeste> {
protected:
    // Company E1 with users 1 and 2, company E2 with user 3; the session
    // opened by user 1 in E1.
    void Prepara() {
        // This object is local, so it is gone before a test opens its first connection; what the
        // tests use afterwards are the stored rows and m_sessao. The ASSERT macros leave with a
        // plain return, which is why Prepara returns void.
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        auto& s = base.Sessao();
        s << "INSERT INTO empresa (codigo) VALUES ('E1')";
        s << "INSERT INTO empresa (codigo) VALUES ('E2')";
        // Branch 2 goes in before branch 1 and only branch 1 gets a period, so a read that took
        // the first inserted branch would not find 9000 and 9100.
        s << "INSERT INTO filial (empresa, codigo, nome, uf) VALUES ('E1', 2, 'Filial', 'RJ')";
        s << "INSERT INTO filial (empresa, codigo, nome, uf) VALUES ('E1', 1, 'Matriz', 'SP')";
        s << "INSERT INTO filial_periodo (empresa, filial, periodo_inicial, periodo_final) VALUES ('E1', 1, 9000, 9100)";
        // Position 3 is inserted before position 1, to show that the list is sorted by position.
        // The serial of ECF 1 is longer than its 20-byte field, and the E2 row must stay out of
        // E1's list.
        s << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('E1', 3, 1, 'BE0123')";
        s << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('E1', 1, 2, 'SW0000000000000000001234')";
        s << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('E2', 1, 1, 'X')";
        s << "INSERT INTO ecf_caixa (empresa, ecf, numero_caixa) VALUES ('E1', 3, 7)";
        s << "INSERT INTO ecf_caixa (empresa, ecf, numero_caixa) VALUES ('E1', 1, 2)";
        for (uint32_t u : {1u, 2u, 3u}) {
            UsuarioCentral usuario;
            usuario.codigo = u;
            usuario.nome = "U" + std::to_string(u);
            ASSERT_TRUE(GravaUsuarioCentral(base, usuario));
            ASSERT_TRUE(LiberaEmpresaUsuario(base, u, u == 3 ? "E2" : "E1"));
        }
        m_sessao = CriaSessao(base, "E1", 1);
        ASSERT_NE(m_sessao, 0);
    }

    ZtTempRoot m_root;
    ZtBaseTeste m_base;
    int32_t m_sessao = 0;
};

TEST_P(Pradex, SessaoDaEmpresaServeATodosOsSeusUsuarios) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    struct Caso {
        const char* empresa;
        uint16_t usuario;
        int32_t sessao;
        HRESULT esperado;
    } casos[] = {
        {"E1", 1, m_sessao, S_OK},                       // who opened it
        {"E1", 2, m_sessao, S_OK},                       // another user of the company
        {"E1", 3, m_sessao, kPradexSessaoRecusada},      // a user of another company
        {"E2", 3, m_sessao, kPradexSessaoRecusada},      // the session is not E2's
        {"E1", 9, m_sessao, kPradexSessaoRecusada},      // nobody
        {"E1", 1, m_sessao + 1, kPradexSessaoRecusada},  // unknown session
        {"E1", 1, 0, kPradexSessaoRecusada},
    };
    for (const Caso& c : casos) {
        CConexaoFilial filial;
        EXPECT_EQ(filial.Inicializa(c.empresa, c.usuario, c.sessao, false), c.esperado) << c.empresa << c.usuario;
        // A refused Inicializa must also leave the connection closed, so GetInterface gives a
        // pointer in the S_OK cases and null in the others.
        EXPECT_EQ(filial.GetInterface() != nullptr, c.esperado == S_OK);
    }
}

TEST_P(Pradex, FilialPeriodoEEstado) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    CConexaoFilial filial;
    ASSERT_EQ(filial.Inicializa("E1", 2, m_sessao, false), S_OK);
    uint8_t periodo[kPeriodoTamanho];
    // The 0xAA fill makes untouched bytes visible: bytes 0 to 3 and 8 to 9 read as zero below only
    // if the call clears the whole 10-byte record before it fills in the two days.
    std::memset(periodo, 0xAA, sizeof periodo);
    ASSERT_EQ(filial.GetInterface()->LePeriodoIntegracao(periodo), S_OK);
    EXPECT_EQ(Le<uint16_t>(periodo, 4), 9000);
    EXPECT_EQ(Le<uint16_t>(periodo, 6), 9100);
    EXPECT_EQ(Le<uint32_t>(periodo, 0), 0u);
    EXPECT_EQ(Le<uint16_t>(periodo, 8), 0);

    tagREG_FILIALPS reg;
    ASSERT_EQ(filial.LeFilial(2, &reg), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reg.cDados + kFilialEstado), 2), "RJ");
    EXPECT_EQ(Le<uint16_t>(reg.cDados, 0), 2);
    // The byte after the two letters of the state must be zero, so the text also ends there for a
    // reader that expects a terminator.
    EXPECT_EQ(reg.cDados[kFilialEstado + 2], 0);
    EXPECT_EQ(filial.LeFilial(5, &reg), kPradexNaoEncontrado);
}

TEST_P(Pradex, EmissorasDaEmpresaNosOffsetsComOResto0) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    CConexaoEmissora emissora;
    ASSERT_EQ(emissora.Inicializa("E1", 1, m_sessao), S_OK);
    std::vector<tagREG_EMISSORPS> lista;
    ASSERT_EQ(emissora.GetInterface()->LeTodas(&lista), S_OK);
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(Le<int32_t>(lista[0].cDados, 48), 1);
    EXPECT_EQ(Le<uint16_t>(lista[0].cDados, 92), 2);
    EXPECT_EQ(Le<uint16_t>(lista[0].cDados, 94), 2);
    // The serial is cut at its 20 characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lista[0].cDados + 206), 20), "SW000000000000000000");
    EXPECT_EQ(Le<int32_t>(lista[1].cDados, 48), 3);
    EXPECT_EQ(Le<uint16_t>(lista[1].cDados, 94), 7);
    size_t naoZero = 0;
    for (size_t i = 0; i < 512; ++i) {
        // The filled ranges are the i32 at 48 to 51, the two u16 at 92 to 95 and the serial at 206
        // to 225. LeTodas must leave all other bytes zero, including the nature pointers from 96
        // on, which Le fills.
        const bool nomeado = (i >= 48 && i < 52) || (i >= 92 && i < 96) || (i >= 206 && i < 226);
        if (!nomeado && lista[1].cDados[i] != 0) ++naoZero;
    }
    EXPECT_EQ(naoZero, 0u);
}

TEST_P(Pradex, EmpresaComAspasNaoMudaAConsulta) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    CConexaoEmissora emissora;
    // Pasted into the SQL text, these quotes would make the condition true for other rows too.
    // Bound as a value, the text is just the name of a company that does not exist, so the session
    // is refused.
    EXPECT_EQ(emissora.Inicializa("E1' OR '1'='1", 1, m_sessao), kPradexSessaoRecusada);
}

// Many connections of one program read at once, each from its own thread:
// every read is answered, the program never holds more than its pool's
// connections to the database, and none once the last connection closes.
TEST_P(Pradex, ConexoesDeUmProgramaDividemSeuPool) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    // 24 connections against a pool of 4 force sharing, and 24 x 20 gives the 480 reads that must
    // all succeed.
    constexpr int kConexoes = 24, kLeituras = 20;
    std::vector<std::unique_ptr<CConexaoFilial>> filiais;
    for (int i = 0; i < kConexoes; ++i) {
        filiais.push_back(std::make_unique<CConexaoFilial>());
        ASSERT_EQ(filiais.back()->Inicializa("E1", 1, m_sessao, false), S_OK);
    }
    EXPECT_LE(ConexoesAbertasBaseCentral(), kMaxConexoesBaseCentral);
    std::atomic<int> certas{0}, maximo{0};
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while the threads run; the rest
    // is captured by reference and outlives them through the join below.
    for (int i = 0; i < kConexoes; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < kLeituras; ++k) {
                tagREG_FILIALPS reg;
                if (filiais[i]->LeFilial(1, &reg) == S_OK &&
                    std::string(reinterpret_cast<const char*>(reg.cDados + kFilialEstado), 2) == "SP")
                    ++certas;
                const int agora = ConexoesAbertasBaseCentral();
                int antes = maximo.load();
                // Raises the maximum without a lock. A failed exchange reloads antes: with agora 3
                // and antes 2, if another thread has just stored 4, antes becomes 4, the loop ends
                // and 4 is kept.
                while (agora > antes && !maximo.compare_exchange_weak(antes, agora)) {
                }
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(certas.load(), kConexoes * kLeituras);
    // Each sample is taken after the read has given its connection back, so a minimum of 1 expects
    // the pool to keep connections open between reads.
    EXPECT_GE(maximo.load(), 1);
    EXPECT_LE(maximo.load(), kMaxConexoesBaseCentral);
    filiais.clear();
    EXPECT_EQ(ConexoesAbertasBaseCentral(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, Pradex, ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql),
                         ZtNomeBackend);

}  // namespace
