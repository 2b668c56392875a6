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

// Searches `total` records, taking those from `primeiroTomado` on; a read of
// `falhaEm` fails.
HRESULT Busca(int32_t total, int32_t primeiroTomado, std::vector<uint16_t>* posicoes, int32_t falhaEm = 0) {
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
    const Caso casos[] = {
        {"a última posição de 16 bits", 65535, 65535, S_OK, 1},
        {"uma posição além dela", 65536, 65535, kForaDoLimite, 1},
        {"32767 posições", 32767, 1, S_OK, 32767},
        {"a 32768ª posição", 32768, 1, kForaDoLimite, 32767},
        {"nenhum registro tomado", 70000, 70001, S_OK, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<uint16_t> posicoes;
        EXPECT_EQ(Busca(c.total, c.primeiroTomado, &posicoes), c.esperado);
        EXPECT_EQ(posicoes.size(), c.quantos);
        if (!posicoes.empty()) {
            EXPECT_EQ(posicoes.front(), static_cast<uint16_t>(c.primeiroTomado));
        }
    }
}

TEST(BuscaPosicoes, FalhaDeLeituraVoltaComoVeio) {
    std::vector<uint16_t> posicoes;
    EXPECT_EQ(Busca(10, 1, &posicoes, 4), kFalhaLeitura);
    EXPECT_EQ(posicoes, (std::vector<uint16_t>{1, 2, 3}));
}

}  // namespace
