/*
 * Tests the position search on records made in memory, so the 16-bit limits are reached without a
 * real file. Busca supplies the reader and the filter, and each record carries its own position,
 * so the filter can take everything from a given position on. The tests check the returned code,
 * the count and the list, and that a failed search leaves the answer untouched.
 */
#include "servers/movement/BuscaPosicoes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr HRESULT kForaDoLimite = static_cast<HRESULT>(0x80040001u);
constexpr HRESULT kFalhaLeitura = static_cast<HRESULT>(0x80070005u);

struct Registro {
    int32_t posicao = 0;
};

// The answer's shape, as the servers' position lists have it.
struct Posicoes {
    // Starts at -1, a count no search gives, so an untouched answer differs from one with zero
    // positions.
    int16_t iQtd = -1;
    std::vector<uint16_t> pPonteiros;
};

// Searches `total` records, taking those from `primeiroTomado` on; a read of
// `falhaEm` fails.
HRESULT Busca(int32_t total, int32_t primeiroTomado, Posicoes* posicoes, int32_t falhaEm = 0) {
    // Positions start at 1, so the default falhaEm of 0 makes no read fail.
    const auto le = [&](int32_t p, Registro* r) {
        r->posicao = p;
        return p == falhaEm ? kFalhaLeitura : S_OK;
    };
    const auto toma = [&](const Registro& r) { return r.posicao >= primeiroTomado; };
    return BuscaPosicoes<Registro>(total, le, toma, kForaDoLimite, posicoes);
}

TEST(BuscaPosicoes, PosicoesEContagemDentroDoQueAResposta16BitsLeva) {
    struct Caso {
        const char* nome;
        int32_t total, primeiroTomado;
        HRESULT esperado;
        size_t quantos;
    };
    // The limits apply only to taken records: 70000 records with none taken succeed, while with
    // 32768 taken the last finds 32767 already listed and is refused.
    const Caso casos[] = {
        {"a última posição de 16 bits", 65535, 65535, S_OK, 1},
        {"uma posição além dela", 65536, 65535, kForaDoLimite, 0},
        {"32767 posições", 32767, 1, S_OK, 32767},
        {"a 32768ª posição", 32768, 1, kForaDoLimite, 0},
        {"nenhum registro tomado", 70000, 70001, S_OK, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Posicoes posicoes;
        EXPECT_EQ(Busca(c.total, c.primeiroTomado, &posicoes), c.esperado);
        if (c.esperado != S_OK) {
            EXPECT_EQ(posicoes.iQtd, -1);   // left as it was
            continue;
        }
        EXPECT_EQ(static_cast<size_t>(posicoes.iQtd), c.quantos);
        ASSERT_EQ(posicoes.pPonteiros.size(), c.quantos);
        if (c.quantos > 0) {
            EXPECT_EQ(posicoes.pPonteiros.front(), static_cast<uint16_t>(c.primeiroTomado));
        }
    }
}

TEST(BuscaPosicoes, FalhaDeLeituraVoltaComoVeio) {
    Posicoes posicoes;
    EXPECT_EQ(Busca(10, 1, &posicoes, 4), kFalhaLeitura);
    EXPECT_EQ(posicoes.iQtd, -1);
    EXPECT_TRUE(posicoes.pPonteiros.empty());
}

}  // namespace
