#include "foundation/threads/FilaLimitada.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {


// Long enough for a thread that could go on to do so; a thread that must not
// go on is only ever checked to have stayed, so a slow machine cannot fail it.
void DaTempo() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

TEST(FilaLimitadaTeste, GuardaNoMaximoOLimiteEEntregaNaOrdem) {
    for (const size_t limite : {size_t(1), size_t(2), size_t(4)}) {
        CFilaLimitada<int> fila(limite);
        for (size_t i = 0; i < limite; ++i) EXPECT_TRUE(fila.TentaPor(static_cast<int>(i))) << limite;
        EXPECT_FALSE(fila.TentaPor(99)) << limite;
        for (size_t i = 0; i < limite; ++i) EXPECT_EQ(fila.TentaTomar(), std::optional<int>(static_cast<int>(i)));
        EXPECT_EQ(fila.TentaTomar(), std::nullopt);
    }
}

TEST(FilaLimitadaTeste, QuemPoeNumaFilaCheiaEsperaAteAlguemTomar) {
    CFilaLimitada<int> fila(2);
    ASSERT_TRUE(fila.Poe(1));
    ASSERT_TRUE(fila.Poe(2));
    std::atomic<bool> pos{false};
    std::thread produtor([&] {
        EXPECT_TRUE(fila.Poe(3));
        pos = true;
    });
    DaTempo();
    EXPECT_FALSE(pos.load());   // full: still waiting
    EXPECT_EQ(fila.Toma(), std::optional<int>(1));
    produtor.join();
    EXPECT_TRUE(pos.load());
    EXPECT_EQ(fila.Toma(), std::optional<int>(2));
    EXPECT_EQ(fila.Toma(), std::optional<int>(3));
}

TEST(FilaLimitadaTeste, FecharEntregaOQueEsperaEAcordaQuemEspera) {
    {   // a user waiting on an empty queue wakes with nothing
        CFilaLimitada<int> fila(2);
        std::optional<int> tomado = 7;
        std::thread usuario([&] { tomado = fila.Toma(); });
        DaTempo();
        fila.Fecha();
        usuario.join();
        EXPECT_EQ(tomado, std::nullopt);
    }
    {   // a maker waiting on a full queue wakes refused; what was put is still taken
        CFilaLimitada<int> fila(1);
        ASSERT_TRUE(fila.Poe(1));
        std::atomic<int> resposta{-1};
        std::thread produtor([&] { resposta = fila.Poe(2) ? 1 : 0; });
        DaTempo();
        EXPECT_EQ(resposta.load(), -1);
        fila.Fecha();
        produtor.join();
        EXPECT_EQ(resposta.load(), 0);
        EXPECT_EQ(fila.Toma(), std::optional<int>(1));
        EXPECT_EQ(fila.Toma(), std::nullopt);
        EXPECT_FALSE(fila.Poe(3));
        EXPECT_FALSE(fila.TentaPor(3));
    }
}

TEST(FilaLimitadaTeste, AbandonarLargaOQueEsperaEAcordaOsDoisLados) {
    {   // the user gives up: the maker waiting on a full queue is refused
        CFilaLimitada<std::unique_ptr<int>> fila(1);
        ASSERT_TRUE(fila.Poe(std::make_unique<int>(1)));
        std::atomic<int> resposta{-1};
        std::thread produtor([&] { resposta = fila.Poe(std::make_unique<int>(2)) ? 1 : 0; });
        DaTempo();
        fila.Abandona();
        produtor.join();
        EXPECT_EQ(resposta.load(), 0);
        EXPECT_TRUE(fila.Abandonada());
        EXPECT_EQ(fila.Toma(), std::nullopt);   // what waited was dropped
        EXPECT_FALSE(fila.TentaPor(std::make_unique<int>(3)));
    }
    {   // the maker gives up: the user waiting wakes with nothing
        CFilaLimitada<int> fila(3);
        std::optional<int> tomado = 7;
        std::thread usuario([&] { tomado = fila.Toma(); });
        DaTempo();
        fila.Abandona();
        usuario.join();
        EXPECT_EQ(tomado, std::nullopt);
    }
}

// A user that fails half-way abandons the queue on its way out: the maker,
// which had far more to give, ends instead of waiting for ever.
TEST(FilaLimitadaTeste, UmUsuarioQueFalhaTerminaOProdutor) {
    CFilaLimitada<int> fila(2);
    int postos = 0;
    std::thread produtor([&] {
        for (int i = 0; i < 1'000'000; ++i) {
            if (!fila.Poe(i)) return;
            ++postos;
        }
    });
    int tomados = 0;
    try {
        while (auto item = fila.Toma()) {
            if (*item == 100) throw std::runtime_error("falhou");
            ++tomados;
        }
    } catch (const std::runtime_error&) {
        fila.Abandona();
    }
    produtor.join();
    EXPECT_EQ(tomados, 100);
    EXPECT_LE(postos, 100 + 1 + 2);   // the one that failed, and at most the queue's room
    EXPECT_GE(postos, 101);
}

// Every item comes through once, in order, whatever the room and the pace of
// the two sides.
TEST(FilaLimitadaTeste, NenhumItemSePerde) {
    constexpr int kItens = 50'000;
    for (const size_t limite : {size_t(1), size_t(3), size_t(64)}) {
        CFilaLimitada<std::vector<int>> fila(limite);
        std::thread produtor([&] {
            for (int i = 0; i < kItens; ++i) {
                if (fila.Poe(std::vector<int>{i, -i})) continue;
                ADD_FAILURE() << "refused at " << i;
                break;
            }
            fila.Fecha();
        });
        int esperado = 0;
        bool emOrdem = true;
        while (auto item = fila.Toma()) {
            emOrdem = emOrdem && *item == std::vector<int>{esperado, -esperado};
            ++esperado;
        }
        produtor.join();
        EXPECT_TRUE(emOrdem) << limite;
        EXPECT_EQ(esperado, kItens) << limite;
    }
}

// Items that count themselves, so an item kept or freed twice shows.
struct SContado {
    static std::atomic<int> vivos;
    int valor = 0;
    explicit SContado(int v) : valor(v) { ++vivos; }
    SContado(const SContado&) = delete;
    SContado& operator=(const SContado&) = delete;
    ~SContado() { --vivos; }
};
std::atomic<int> SContado::vivos{0};

// Either side, or both, ends the queue at a moment drawn at random (the same
// draws every run): both threads always end, what was taken is a prefix of
// what was made and in order, all of it when nobody abandoned, and nothing
// made is left alive. Run under ThreadSanitizer too (scripts/test-sanitizers).
TEST(FilaLimitadaTeste, AbandonoDeCadaLadoAQualquerMomento) {
    enum Quem { kProdutor, kUsuario, kAmbos, kNinguem };
    std::mt19937 sorteio(118);
    constexpr int kRodadas = 2000, kItens = 64;
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        const Quem quem = static_cast<Quem>(sorteio() % 4);
        const size_t limite = 1 + sorteio() % 4;
        const int paraProdutor = static_cast<int>(sorteio() % kItens), paraUsuario = static_cast<int>(sorteio() % kItens);
        {
            CFilaLimitada<std::unique_ptr<SContado>> fila(limite);
            int feitos = 0;
            std::thread produtor([&] {
                for (int i = 0; i < kItens; ++i) {
                    if ((quem == kProdutor || quem == kAmbos) && i == paraProdutor) {
                        fila.Abandona();
                        return;
                    }
                    if (!fila.Poe(std::make_unique<SContado>(i))) return;
                    ++feitos;
                }
                fila.Fecha();
            });
            std::vector<int> tomados;
            for (;;) {
                if ((quem == kUsuario || quem == kAmbos) && static_cast<int>(tomados.size()) == paraUsuario) {
                    fila.Abandona();
                    break;
                }
                std::optional<std::unique_ptr<SContado>> item = fila.Toma();
                if (!item) break;
                tomados.push_back((*item)->valor);
            }
            produtor.join();
            for (size_t i = 0; i < tomados.size(); ++i) ASSERT_EQ(tomados[i], static_cast<int>(i)) << rodada;
            EXPECT_LE(static_cast<int>(tomados.size()), feitos) << rodada;
            if (quem == kNinguem) {
                EXPECT_EQ(tomados.size(), static_cast<size_t>(kItens)) << rodada;
            }
            if (quem == kProdutor) {
                EXPECT_LE(tomados.size(), static_cast<size_t>(paraProdutor)) << rodada;
            }
            EXPECT_FALSE(fila.Poe(std::make_unique<SContado>(-1))) << rodada;
            EXPECT_EQ(fila.Toma(), std::nullopt) << rodada;
        }
        ASSERT_EQ(SContado::vivos.load(), 0) << rodada;
    }
}

}  // namespace
