#pragma once
// The builder's stored lines as its files share them: a line's cells as
// records (width and length as 7-bit numbers, then the bytes), the kinds of
// a laid-out line, and the small text helpers the layouts use.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "suite/felvor/MontaRelatorio.h"

namespace felvor {

// What a laid-out line is, for the PDF's sheets.
enum class TipoLinha { fixa, titulos, titulosSubordinada, regua, principal, subordinada, texto };

inline bool Numerica(int32_t tipo) { return tipo == kRelTipoValor || tipo == kRelTipoQuantidade || tipo == kRelTipoDesconto; }

inline std::string_view ApagaDireita(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

// The text line without its leading control bytes; *novaPagina when one of
// them was 254.
inline std::string_view SemControle(std::string_view texto, bool* novaPagina) {
    size_t i = 0;
    *novaPagina = false;
    while (i < texto.size()) {
        const unsigned char c = static_cast<unsigned char>(texto[i]);
        if (c == kRelNovaPagina)
            *novaPagina = true;
        else if (c != 250 && c != 253)
            break;
        ++i;
    }
    return texto.substr(i);
}

// Numbers of the line store: 7 bits a byte, lowest first; widths zigzag.
// Writes at p (room for 10 bytes); the end.
inline char* PoeNumero(char* p, uint64_t v) {
    while (v >= 0x80) {
        *p++ = static_cast<char>(static_cast<uint8_t>(v) | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<char>(v);
    return p;
}
inline uint64_t LeNumero(const char*& p) {
    uint64_t v = 0;
    int desloca = 0;
    for (;;) {
        const auto b = static_cast<uint8_t>(*p++);
        v |= static_cast<uint64_t>(b & 0x7F) << desloca;
        if (b < 0x80) return v;
        desloca += 7;
    }
}

// Calls f(indice, largura, texto) for each stored cell of a line.
template <class F>
void ParaCadaCelula(std::string_view bytes, F&& f) {
    const char* p = bytes.data();
    const char* const fim = p + bytes.size();
    for (uint32_t i = 0; p < fim; ++i) {
        const uint64_t z = LeNumero(p);
        const auto largura = static_cast<int32_t>(static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1));
        const auto tamanho = static_cast<size_t>(LeNumero(p));
        f(i, largura, std::string_view(p, tamanho));
        p += tamanho;
    }
}

}  // namespace felvor
