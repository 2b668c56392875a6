#pragma once
// The position search of a movement server's month file (DAV, pre-sale): the
// positions of the records a filter takes, as the search answers them.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/win/WinTypes.h"

// Positions travel as 16 bits and their count as a signed 16-bit value.
constexpr int32_t kMaximoPosicaoBusca = 65535;
constexpr size_t kMaximoPosicoesBusca = 32767;

// Reads records 1..total with `le(p, &registro)` (an HRESULT) and answers in
// `saida` (iQtd, pPonteiros) the position of each one `toma(registro)` takes.
// A read failure is returned as it is; a position or a count the answer
// cannot carry returns `foraDoLimite`. `saida` changes only on success.
template <class Registro, class Le, class Toma, class Saida>
HRESULT BuscaPosicoes(int32_t total, Le&& le, Toma&& toma, HRESULT foraDoLimite, Saida* saida) {
    std::vector<uint16_t> posicoes;
    for (int32_t p = 1; p <= total; ++p) {
        Registro d;
        const HRESULT hr = le(p, &d);
        if (FAILED(hr)) return hr;
        if (!toma(d)) continue;
        if (p > kMaximoPosicaoBusca || posicoes.size() >= kMaximoPosicoesBusca) return foraDoLimite;
        posicoes.push_back(static_cast<uint16_t>(p));
    }
    saida->iQtd = static_cast<int16_t>(posicoes.size());
    saida->pPonteiros = std::move(posicoes);
    return S_OK;
}
