#pragma once
// Where a laid-out line puts its cells: the places of one kind of line's
// declared columns, a cell placed by its declaration (or by its own width
// past them), a whole line laid on blanks, and how wide a line is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "suite/felvor/MontaRelatorio.h"
#include "suite/felvor/RegistroLinhas.h"

namespace felvor {

// The places of one kind of line's declared columns, worked out once for a
// page layout: where each starts, its width (0: not shown), whether it is
// right-aligned; and where a cell past them starts. The same places
// PoeNoLugar gives cell by cell.
class CLugaresColunas {
public:
    CLugaresColunas(const std::vector<CMontaRelatorio::Coluna>& decl, size_t recuo) {
        size_t posicao = recuo;
        m_lugares.reserve(decl.size());
        for (uint32_t i = 0; i < decl.size(); ++i) {
            if (i > 0) ++posicao;
            const int32_t largura = decl[i].largura;
            const size_t w = largura > 0 ? static_cast<size_t>(largura) : 0;
            m_lugares.push_back({posicao, w, Numerica(decl[i].tipo)});
            posicao += w;
        }
        m_depois = posicao;
    }

    // f(position, text cut to the width) for each cell of the line with a
    // width and text, placed as ParaCadaTextoPosto places them (the text's
    // blanks at the right left in).
    template <class F>
    void ParaCadaPosto(const CMontaRelatorio::Linha& l, F&& f) const {
        const size_t declaradas = m_lugares.size();
        const Lugar* const lugares = m_lugares.data();
        const char* p = l.bytes.data();
        const char* const fim = p + l.bytes.size();
        uint32_t i = 0;
        // A declared column's cell is placed by its declaration: the width
        // it was handed over with is only stepped over.
        for (; i < declaradas && p < fim; ++i) {
            while (static_cast<uint8_t>(*p++) & 0x80) {
            }
            const auto tamanho = static_cast<size_t>(LeNumero(p));
            if (tamanho == 0) continue;
            const Lugar& x = lugares[i];
            const size_t n = std::min(tamanho, x.largura);
            if (n != 0) f(x.aDireita ? x.de + x.largura - n : x.de, std::string_view(p, n));
            p += tamanho;
        }
        size_t posicao = m_depois;   // past the declared columns
        for (; p < fim; ++i) {
            const uint64_t z = LeNumero(p);
            const auto largura = static_cast<int32_t>(static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1));
            const auto tamanho = static_cast<size_t>(LeNumero(p));
            const char* const texto = p;
            p += tamanho;
            if (i > 0) ++posicao;
            if (largura <= 0) continue;
            const auto w = static_cast<size_t>(largura);
            const size_t n = std::min(tamanho, w);
            if (n != 0) f(posicao, std::string_view(texto, n));
            posicao += w;
        }
    }

    struct Lugar {
        size_t de, largura;
        bool aDireita;
    };
    size_t Declaradas() const { return m_lugares.size(); }
    const Lugar* Lugares() const { return m_lugares.data(); }

private:
    std::vector<Lugar> m_lugares;
    size_t m_depois = 0;
};


// Appends the cell to the line: the text cut to the width, padded with blanks
// on the right (text) or on the left (numbers).
void PoeCelula(std::string& linha, const char* texto, size_t tamanho, int32_t largura, bool aDireita);
std::string Celula(const std::string& texto, int32_t largura, bool aDireita);

// Cell i of a line, handed over with `largura`, after the cells before it
// (*posicao: where the one before ended): its declared width, else its own,
// and one blank before it but the first. f(position, text cut to the width,
// its length without blanks at the right) when it has a width and text;
// numeric kinds are right-aligned. *posicao is moved past it.
template <class F>
void PoeNoLugar(const std::vector<CMontaRelatorio::Coluna>& decl, uint32_t i, int32_t largura, std::string_view texto,
                size_t* posicao, F&& f) {
    const bool declarada = i < decl.size();
    if (i > 0) ++*posicao;
    if (declarada) largura = decl[i].largura;
    if (largura <= 0) return;
    const auto w = static_cast<size_t>(largura);
    const size_t n = std::min(texto.size(), w);
    const size_t de = declarada && Numerica(decl[i].tipo) ? *posicao + w - n : *posicao;
    if (n > 0) f(de, texto.substr(0, n), ApagaDireita(texto.substr(0, n)).size());
    *posicao += w;
}

// Each cell's text where the line puts it: f(position, text cut to the
// width, its length without blanks at the right), for the cells with a
// width; numeric kinds are right-aligned.
template <class F>
void ParaCadaTextoPosto(const CMontaRelatorio::Linha& l, const std::vector<CMontaRelatorio::Coluna>& decl, size_t recuo,
                        F&& f) {
    size_t posicao = recuo;
    ParaCadaCelula(l.bytes, [&](uint32_t i, int32_t largura, std::string_view texto) {
        PoeNoLugar(decl, i, largura, texto, &posicao, f);
    });
}

// Each cell sits at its declared width (the width handed over with it past
// the declared columns), one blank between cells. `previsto`: how wide the
// line may be (the page's width).
void MontaLinha(std::string& s, const CMontaRelatorio::Linha& l, const CLugaresColunas& lugares, size_t previsto);

size_t LarguraLinha(const CMontaRelatorio::Linha& l, const std::vector<CMontaRelatorio::Coluna>& decl, size_t recuo);

}  // namespace felvor
