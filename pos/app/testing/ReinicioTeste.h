#pragma once
// What a next start of the till, run by a test as a process of its own, did,
// handed back to the test through a file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

// Whether the sale's coupon was printed and closed, the boxes the start
// showed, the synchronisation's tape.
struct SReinicio {
    bool vendeu = false;
    std::string caixas, fita;
};

namespace reinicio_teste {
// Between the result's parts (no box or tape line holds it).
inline constexpr char kSeparador = '\x1e';
}  // namespace reinicio_teste

inline void GravaReinicio(const std::string& caminho, const SReinicio& r) {
    std::ofstream(caminho, std::ios::binary | std::ios::trunc)
        << (r.vendeu ? "1" : "0") << reinicio_teste::kSeparador << r.caixas << reinicio_teste::kSeparador << r.fita;
}

// The result the next start wrote to `caminho`; a test failure naming
// `saida` (what the start printed) when it wrote none.
inline SReinicio LeReinicio(const std::string& caminho, const std::string& saida = {}) {
    std::ifstream f(caminho, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    const size_t a = bytes.find(reinicio_teste::kSeparador);
    const size_t b = a == std::string::npos ? a : bytes.find(reinicio_teste::kSeparador, a + 1);
    SReinicio r;
    if (b == std::string::npos) {
        ADD_FAILURE() << "the next start wrote no result to " << caminho << "\n" << saida;
        return r;
    }
    r.vendeu = bytes.substr(0, a) == "1";
    r.caixas = bytes.substr(a + 1, b - a - 1);
    r.fita = bytes.substr(b + 1);
    return r;
}
