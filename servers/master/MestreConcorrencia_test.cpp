/*
 * Runs four processes that write to the same company files at once through CMestreBase, then reads
 * everything back to show that no record was lost, doubled or cut. The process number keeps the
 * COO, key and operator records of each client apart, while the map control numbers are contended
 * on purpose. A child reports through its exit code, where 1 to 5 name the step that failed, and
 * the parent checks the files after all children have ended.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "servers/master/MestreBase.h"
#include "servers/master/MestreCampos.h"
#include "servers/master/testing/TabrinTeste.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

class MestreConcorrencia : public ZtRootTest {
protected:
    void SetUp() override { m_pasta = RegistraEmpresa(m_root.path(), "LOJA"); }
    ZTClockOverride m_relogio{14, 2, 2026, 9, 5};
    std::string m_pasta;
};

// One client process: its 200 COO records, 50 keys and 20 operator changes,
// and ten new days of branch 1 numbered by reading the highest number,
// writing and retrying when another client took that number first.
int Cliente(int c) {
    CMestreBase base;
    base.Inicializa("LOJA", 1, PreparaEmpresaComSessao("LOJA", {1}), kCompilacaoMestre);   // bound; no cash server here
    const uint16_t dia = MontaDMA(10, 2, 2026);
    int32_t pos = 0;
    for (int i = 0; i < 200; ++i) {
        _REG_JQ_LOGCOO r{};
        // The ranges do not overlap: client 0 writes 1 to 200 and client 3 writes 3001 to 3200. A
        // lost or doubled record therefore shows in the set of 800 numbers.
        PoeCampoRegistro<uint32_t>(r.cDados, 24, static_cast<uint32_t>(c * 1000 + i + 1));
        PoeCampoRegistro(r.cDados, 44, dia);
        PoeCampoRegistro<uint16_t>(r.cDados, 46, static_cast<uint16_t>(c + 1));
        r.cDados[52] = 2;
        if (base.GravaLogCOO(0, r, &pos) != S_OK) return 1;
        // True for 0, 4, ..., 196, which makes 50 keys per client; the test for multiples of 10
        // below makes 20 changes.
        if (i % 4 == 0) {
            _REG_JQ_CHAVES_INTEGRACAOPS k{};
            PoeCampoRegistro<int32_t>(k.cDados, 0, c * 1000 + i);
            PoeCampoRegistro(k.cDados, 12, dia);
            PoeCampoRegistro<uint16_t>(k.cDados, 14, static_cast<uint16_t>(c + 1));
            if (base.GravaCHVIntegracao(0, k, 0, &pos) != S_OK) return 2;
        }
        if (i % 10 == 0) {
            tagREG_JQ_TROCA_OPERADORPS t{};
            PoeCampoRegistro(t.cDados, 82, dia);
            PoeCampoRegistro<uint16_t>(t.cDados, 84, static_cast<uint16_t>(c + 1));
            PoeCampoRegistro<uint16_t>(t.cDados, 80, 1);
            t.RegItensTrocaOperadorFPgtoPs.resize(1);
            if (base.GravaTrocaOperador(t) != S_OK) return 3;
        }
    }
    for (int k = 0; k < 10; ++k) {
        // Each client has ten values of its own, client 3 for example dia + 30 to dia + 39, so
        // clients compete for the number and not for the day.
        const uint16_t dMapa = static_cast<uint16_t>(dia + c * 10 + k);
        for (;;) {
            _REG_JQ_MAPA_RESUMO_CTRL ctrl;
            if (base.LeMapaResumoCtrl(1, dMapa, &ctrl, &pos) != S_OK) return 4;
            // With 7 as the highest number this tries 8. If another client stored 8 first, the
            // write answers 0x80040821 and the loop has to read again and try 9; repeating the old
            // value would be refused again.
            PoeCampoRegistro<int32_t>(ctrl.cDados, 0, LeCampoRegistro<int32_t>(ctrl.cDados, 0) + 1);
            PoeCampoRegistro<uint16_t>(ctrl.cDados, 4, 1);
            PoeCampoRegistro(ctrl.cDados, 6, dMapa);
            const HRESULT hr = base.GravaMapaResumoCtrl(0, ctrl, 0, &pos);
            if (hr == S_OK) break;
            if (hr != static_cast<HRESULT>(0x80040821u)) return 5;
        }
    }
    return 0;
}

TEST_F(MestreConcorrencia, QuatroClientesAoMesmoTempo) {
    std::vector<pid_t> filhos;
    for (int c = 0; c < 4; ++c) {
        const pid_t pid = fork();
        // _exit ends the child at once, so it neither returns into the test runner nor flushes
        // output buffers inherited from the parent.
        if (pid == 0) _exit(Cliente(c));
        filhos.push_back(pid);
    }
    for (pid_t pid : filhos) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    CMestreBase base;
    base.Inicializa("LOJA", 1, PreparaEmpresaComSessao("LOJA", {1}), kCompilacaoMestre);
    const uint16_t dia = MontaDMA(10, 2, 2026);
    tagREG_TAB_JQ_LOGCOOPS lista;
    ASSERT_EQ(base.LeListaLogCOO(dia, dia, &lista), S_OK);
    ASSERT_EQ(lista.iQtd, 800);
    std::set<uint32_t> coos;
    for (const auto& r : lista.registros) {
        // The clients leave this byte at 0, so the 1 is set between their call and this list.
        EXPECT_EQ(r.cDados[158], 1);
        coos.insert(LeCampoRegistro<uint32_t>(r.cDados, 24));
    }
    EXPECT_EQ(coos.size(), 800u);
    // Each client's keys and operator changes, each once and whole.
    for (int c = 0; c < 4; ++c) {
        const uint16_t ecf = static_cast<uint16_t>(c + 1);
        tagREG_TAB_JQ_CHAVES_INTEGRACAOPS chaves;
        ASSERT_EQ(base.LeCHVIntegracao(dia, ecf, &chaves), S_OK);
        std::set<int32_t> numeros;
        for (const auto& k : chaves.registros) numeros.insert(LeCampoRegistro<int32_t>(k.cDados, 0));
        EXPECT_EQ(chaves.iQtd, 50);
        EXPECT_EQ(numeros.size(), 50u);
        tagREG_TAB_JQ_TROCA_OPERADORPS trocas;
        ASSERT_EQ(base.LeTrocaOperador(ecf, 0, dia, dia, &trocas), S_OK);
        EXPECT_EQ(trocas.iQtd, 20);
        for (const auto& t : trocas.registros) EXPECT_EQ(t.RegItensTrocaOperadorFPgtoPs.size(), 1u);
    }
    // The sizes count the reserved record 0 as well: 4 * 200 + 1 = 801 COO records, 4 * 50 + 1 =
    // 201 keys and 4 * 20 + 1 = 81 operator changes, each with one payment record.
    EXPECT_EQ(ConteudoArquivo(m_pasta + "2602LCOO.DAT").size(), 208u * 801);
    EXPECT_EQ(ConteudoArquivo(m_pasta + "CVIN0226.DAT").size(), 32u * 201);
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQTROPCX.DAT").size(), 112u * 81);
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQTROPFP.DAT").size(), 32u * 81);
    const std::string ctrl = ConteudoArquivo(m_pasta + "JQMRCTRL.DAT");
    ASSERT_EQ(ctrl.size(), 32u * 41);
    std::set<int32_t> numeros;
    for (size_t p = 1; p <= 40; ++p) numeros.insert(LeCampo<int32_t>(ctrl, 32 * p));
    // Forty different numbers with 40 as the highest mean no gap and no repeat, since numbering
    // starts at 1.
    EXPECT_EQ(numeros.size(), 40u);
    EXPECT_EQ(*numeros.rbegin(), 40);
}

}  // namespace
