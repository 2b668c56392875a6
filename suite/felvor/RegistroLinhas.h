#pragma once
// The builder's stored lines as its files share them: a line's cells as
// records (width and length as 7-bit numbers, then the bytes), the kinds of
// a laid-out line, and the small text helpers the layouts use.
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Copies n bytes of a cell's text: most are a few bytes long, where a call
// to memcpy costs more than the copy. Up to 16 bytes go as two fixed-size
// moves that overlap in the middle (reading and writing only [s, s + n) and
// [d, d + n)); longer texts through memcpy.
inline void CopiaCurta(char* d, const char* s, size_t n) {
    if (n >= 8) {
        if (n > 16) {
            std::memcpy(d, s, n);
            return;
        }
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else if (n > 0) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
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
