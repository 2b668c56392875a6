/*
 * Checks the character search and, with shortened times, when the monitor ends a program. The
 * module tests set the times before IniciaMonitor, then take and release locks from the test
 * thread. A short EsperaFim that must fail shows the program staying; one of 3000 ms leaves slow
 * machines room to see it end.
 */
#include "servers/shell/ExeModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Relogio = std::chrono::steady_clock;

// Tests the condition before the clock, so one already true never fails on time.
template <class F>
bool EsperaAte(F condicao) {
    const auto limite = Relogio::now() + std::chrono::seconds(5);
    while (!condicao()) {
        if (Relogio::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

long long MsDesde(Relogio::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - t).count();
}

}  // namespace

TEST(BuscaUmDosCaracteres, PosicaoLogoAposOPrimeiroDoConjunto) {
    struct Caso {
        const char* texto;
        int esperado;  // offset of the answer, -1 for none
    };
    // The first match wins, so "--" gives 1; in "a/" the answer, 2, is the text's terminator, a
    // valid empty rest.
    const Caso casos[] = {{"/RegServer", 1}, {"prog -x /y", 6}, {"abc", -1}, {"", -1}, {"a/", 2}, {"--", 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const char* r = BuscaUmDosCaracteres(c.texto, "-/");
        EXPECT_EQ(r ? static_cast<int>(r - c.texto) : -1, c.esperado);
    }
    EXPECT_EQ(BuscaUmDosCaracteres(nullptr, "-/"), nullptr);
}

TEST(CExeModule, TemposPadraoSaoOsDoServidor) {
    CExeModule m;
    EXPECT_EQ(m.GetTempoOcioso(), 5000u);
    EXPECT_EQ(m.GetPausaFim(), 1000u);
}

TEST(CExeModule, SemNenhumObjetoLiberadoNaoTermina) {
    CExeModule m;
    m.DefineTempos(20, 0);
    ASSERT_TRUE(m.IniciaMonitor());
    // The monitor's first wait has no limit: until a release reaches zero, the 20 ms do not start.
    EXPECT_FALSE(m.EsperaFim(150));
}

TEST(CExeModule, TerminaDepoisDoTempoOciosoAposOUltimoObjeto) {
    CExeModule m;
    std::atomic<int> suspensoes{0};
    m.DefineSuspensao([&] { ++suspensoes; });
    m.DefineTempos(60, 0);
    ASSERT_TRUE(m.IniciaMonitor());
    m.Lock();
    m.Lock();
    EXPECT_EQ(m.Unlock(), 1);
    EXPECT_FALSE(m.EsperaFim(150));  // one object still lives
    // Taken before the release, so the measured time cannot come out shorter than the quiet time.
    const auto inicio = Relogio::now();
    EXPECT_EQ(m.Unlock(), 0);
    ASSERT_TRUE(m.EsperaFim(3000));
    EXPECT_GE(MsDesde(inicio), 60);
    // The suspension runs before the end is posted, so the count is settled here.
    EXPECT_EQ(suspensoes, 1);
}

TEST(CExeModule, NovoObjetoDentroDoTempoOciosoMantemOPrograma) {
    CExeModule m;
    m.DefineTempos(500, 0);
    ASSERT_TRUE(m.IniciaMonitor());
    m.Lock();
    m.Unlock();
    EXPECT_FALSE(m.EsperaFim(50));
    m.Lock();  // a new client before the quiet time is over
    // The 500 ms run out during this wait; the monitor then finds a count of 1 and goes back to
    // waiting for a release.
    EXPECT_FALSE(m.EsperaFim(700));
    m.Unlock();
    EXPECT_TRUE(m.EsperaFim(3000));
}

TEST(CExeModule, LiberacaoRepetidaReiniciaOTempoOcioso) {
    CExeModule m;
    m.DefineTempos(400, 0);
    ASSERT_TRUE(m.IniciaMonitor());
    const auto inicio = Relogio::now();
    for (int i = 0; i < 4; ++i) {
        m.Lock();
        m.Unlock();
        EXPECT_FALSE(m.EsperaFim(60));
    }
    ASSERT_TRUE(m.EsperaFim(3000));
    // The last release comes at least 180 ms after the start, so the end comes no sooner than 580;
    // counted from the first it could come near 400.
    EXPECT_GE(MsDesde(inicio), 3 * 60 + 400);  // counted from the last release
}

TEST(CExeModule, ConexaoQueChegaAoSuspenderAdiaOFim) {
    CExeModule m;
    std::atomic<int> suspensoes{0};
    // The first suspension races with a client that connects at that moment.
    m.DefineSuspensao([&] {
        // Runs on the monitor thread, between its two checks of the count, so the second check
        // finds 1 and posts nothing.
        if (++suspensoes == 1) m.Lock();
    });
    m.DefineTempos(30, 0);
    ASSERT_TRUE(m.IniciaMonitor());
    m.Lock();
    m.Unlock();
    ASSERT_TRUE(EsperaAte([&] { return suspensoes == 1; }));
    EXPECT_FALSE(m.EsperaFim(200));
    EXPECT_EQ(suspensoes, 1);
    // Back to zero: a new signal, another quiet period and a second suspension before the end.
    m.Unlock();  // that client goes
    EXPECT_TRUE(m.EsperaFim(3000));
    EXPECT_EQ(suspensoes, 2);
}
