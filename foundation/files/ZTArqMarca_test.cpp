/*
 * Tests the folder mark as a lock: between objects, between threads and between processes,
 * including a holder that is killed. Holding the mark file open without sharing is the lock, so
 * the file stays behind afterwards and its presence means nothing. Marca reads its time limit from
 * the registry on each call, which lets a test switch from a short limit to a long one halfway.
 * Times are measured on the steady clock, with the start taken before the release can happen.
 */
#include "foundation/files/ZTArqMarca.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/files/ZTArqEx.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Registry.h"

namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

// Takes effect at the next Marca. Tests that never call it run with the default of 50000 ms.
void DefineTempoMarca(DWORD ms) {
    HKEY chave = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Arquivos", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &chave, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(chave, "TempoMarca", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ms), sizeof(ms));
    RegCloseKey(chave);
}

// A child process that takes the mark and holds it until told to let go (or is killed).
class OutroProcesso {
public:
    // The constructor returns only after the child has reported its result, so a test never races
    // the child for the mark. A failed pipe or fork leaves ok() false.
    OutroProcesso(const std::string& pasta, BYTE tipo) {
        int pronto[2];
        int fim[2];
        if (::pipe(pronto) != 0 || ::pipe(fim) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(pronto[0]);
            ::close(fim[1]);
            CZTArqMarca marca;
            const char r = marca.Marca(pasta.c_str(), tipo) == 0 ? 'S' : 'N';
            (void)!::write(pronto[1], &r, 1);
            char c;
            (void)!::read(fim[0], &c, 1);
            ::_exit(0);
        }
        ::close(pronto[1]);
        ::close(fim[0]);
        m_fim = fim[1];
        char r = 'N';
        m_ok = ::read(pronto[0], &r, 1) == 1 && r == 'S';
        ::close(pronto[0]);
    }
    ~OutroProcesso() { Solta(); }
    bool ok() const { return m_ok; }
    void Solta() {
        if (m_fim >= 0) {
            (void)!::write(m_fim, "x", 1);
            ::close(m_fim);
            m_fim = -1;
        }
        Espera();
    }
    // SIGKILL lets no destructor run in the child, so only the system can free the mark. The wait
    // makes sure the process is gone before the test goes on.
    void Mata() {
        if (m_pid > 0) ::kill(m_pid, SIGKILL);
        Espera();
        // The child is gone: nobody reads the pipe any more.
        if (m_fim >= 0) ::close(m_fim);
        m_fim = -1;
    }

private:
    void Espera() {
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    pid_t m_pid = -1;
    int m_fim = -1;
    bool m_ok = false;
};

class CZTArqMarcaTest : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = m_root.path() + "empresa/";
        std::filesystem::create_directories(m_pasta);
    }
    std::string m_pasta;
};

TEST_F(CZTArqMarcaTest, SegundaMarcaNoMesmoObjetoDa17396EMantemAPrimeira) {
    CZTArqMarca marca;
    ASSERT_EQ(marca.Marca(m_pasta.c_str(), 1, 7, "JQ"), 0);
    EXPECT_TRUE(marca.EstaMarcado());
    EXPECT_EQ(marca.Marca(m_pasta.c_str(), 1, 7, "JQ"), 17396);
    EXPECT_TRUE(marca.EstaMarcado());
    EXPECT_EQ(marca.GetCaminho(), m_pasta + "XXMARCA1.DAT");
    EXPECT_EQ(marca.Desmarca(), 0);
    EXPECT_FALSE(marca.EstaMarcado());
    EXPECT_TRUE(std::filesystem::exists(m_pasta + "XXMARCA1.DAT"));
}

TEST_F(CZTArqMarcaTest, MarcaOcupadaAlemDoLimiteDaONumeroDoTipo) {
    DefineTempoMarca(200);
    CZTArqMarca primeira;
    ASSERT_EQ(primeira.Marca(m_pasta.c_str(), 4), 0);
    struct Caso {
        BYTE tipo;
        int numero;
    };
    std::string semBarra = m_pasta;
    semBarra.pop_back();
    CZTArqMarca segunda;
    const auto inicio = Relogio::now();
    EXPECT_EQ(segunda.Marca(semBarra.c_str(), 4), 16250);   // the same file with or without the final slash
    // Marca sleeps 10 to 39 ms between attempts and checks the deadline after each failure, so it
    // may return somewhat after 200 ms but not before.
    EXPECT_GE(Relogio::now() - inicio, 200ms);
    EXPECT_FALSE(segunda.EstaMarcado());
    EXPECT_EQ(segunda.Marca(m_pasta.c_str(), 1), 0);   // another kind never waits
}

TEST_F(CZTArqMarcaTest, ConstrutorQueMarcaDevolveOResultado) {
    int r = -1;
    CZTArqMarca marca(&r, m_pasta.c_str(), 2);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(marca.EstaMarcado());
}

TEST_F(CZTArqMarcaTest, DuasThreadsSeExcluem) {
    std::atomic<int> dentro{0};
    std::atomic<int> maximo{0};
    std::atomic<int> falhas{0};
    auto trabalho = [&] {
        for (int i = 0; i < 5; ++i) {
            CZTArqMarca marca;
            // Failures are counted and checked after the join, since an ASSERT here would end only
            // this lambda.
            if (marca.Marca(m_pasta.c_str(), 1) != 0) {
                ++falhas;
                continue;
            }
            const int agora = ++dentro;
            maximo = std::max(maximo.load(), agora);
            std::this_thread::sleep_for(5ms);
            // The count falls before the mark is let go at the end of the round. In the other
            // order, the next thread could enter and be counted as a second holder.
            --dentro;
        }
    };
    std::thread a(trabalho);
    std::thread b(trabalho);
    a.join();
    b.join();
    EXPECT_EQ(falhas, 0);
    EXPECT_EQ(maximo, 1);
}

TEST_F(CZTArqMarcaTest, DoisProcessosSeExcluemESegundoEntraAoSoltar) {
    OutroProcesso outro(m_pasta, 1);
    ASSERT_TRUE(outro.ok());
    // The limit is 100 ms for the busy answer, then 5000 ms, so that the release at 150 ms falls
    // well within the second wait.
    DefineTempoMarca(100);
    CZTArqMarca marca;
    EXPECT_EQ(marca.Marca(m_pasta.c_str(), 1), 16225);

    DefineTempoMarca(5000);
    // Read before the releasing thread starts, so a slow start here cannot
    // shorten the wait that is measured.
    const auto inicio = Relogio::now();
    std::thread soltar([&] {
        std::this_thread::sleep_for(150ms);
        outro.Solta();
    });
    EXPECT_EQ(marca.Marca(m_pasta.c_str(), 1), 0);
    EXPECT_GE(Relogio::now() - inicio, 100ms);
    soltar.join();
}

// The dead holder leaves XXMARCA3.DAT on disk. Marca must still succeed, since the system closed
// the file with the process.
TEST_F(CZTArqMarcaTest, DonoMortoNaoDeixaMarca) {
    OutroProcesso outro(m_pasta, 3);
    ASSERT_TRUE(outro.ok());
    outro.Mata();
    // A stale mark would hold the whole limit and end busy.
    DefineTempoMarca(3000);
    CZTArqMarca marca;
    const auto inicio = Relogio::now();
    EXPECT_EQ(marca.Marca(m_pasta.c_str(), 3), 0);
    EXPECT_LT(Relogio::now() - inicio, 1500ms);
}

// Waiting cannot make a folder appear, so the error returns on the first attempt; a retry would
// hold this test for the default limit.
TEST_F(CZTArqMarcaTest, PastaInexistenteNaoEspera) {
    CZTArqMarca marca;
    EXPECT_EQ(marca.Marca((m_root.path() + "nao/existe").c_str(), 1), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

// Needs its own root, as it runs without the fixture. With no TempoMarca set, the argument itself
// is the answer.
TEST(ZTArqTempoLimiteMarca, SemAjusteValeOPadrao) {
    ZtTempRoot raiz;
    EXPECT_EQ(ZTArqTempoLimiteMarca(50000), 50000u);
}

}  // namespace
