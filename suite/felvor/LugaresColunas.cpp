#include "suite/felvor/LugaresColunas.h"

namespace felvor {

void PoeCelula(std::string& linha, const char* texto, size_t tamanho, int32_t largura, bool aDireita) {
    if (largura <= 0) return;
    const size_t w = static_cast<size_t>(largura);
    const size_t n = std::min(tamanho, w);
    if (aDireita) linha.append(w - n, ' ');
    linha.append(texto, n);
    if (!aDireita) linha.append(w - n, ' ');
}
std::string Celula(const std::string& texto, int32_t largura, bool aDireita) {
    std::string s;
    PoeCelula(s, texto.data(), texto.size(), largura, aDireita);
    return s;
}


void MontaLinha(std::string& s, const CMontaRelatorio::Linha& l, const CLugaresColunas& lugares, size_t previsto) {
    // The line is laid on blanks as wide as the page, made in one go, each
    // text (cut to its width) copied whole to its place: its own blanks at
    // the right fall on blanks. Cells never overlap, so the line is the
    // same as with each text's blanks at the right left out, and it ends
    // at its last byte that is not a blank, looked for once from the end of
    // the last text rather than in every cell. A line wider than foreseen
    // gets more blanks.
    const size_t inicio = s.size();
    size_t fim = 0, feito = previsto;
    s.resize(inicio + feito, ' ');
    lugares.ParaCadaPosto(l, [&](size_t de, std::string_view texto) {
        const size_t ate = de + texto.size();
        if (ate > feito) {
            feito = std::max(ate, 2 * feito);
            s.resize(inicio + feito, ' ');
        }
        CopiaCurta(s.data() + inicio + de, texto.data(), texto.size());
        fim = std::max(fim, ate);
    });
    const char* const linha = s.data() + inicio;
    while (fim > 0 && linha[fim - 1] == ' ') --fim;
    s.resize(inicio + fim);
}

size_t LarguraLinha(const CMontaRelatorio::Linha& l, const std::vector<CMontaRelatorio::Coluna>& decl, size_t recuo) {
    size_t fim = 0;
    ParaCadaTextoPosto(l, decl, recuo, [&](size_t de, std::string_view, size_t cheio) {
        if (cheio > 0) fim = std::max(fim, de + cheio);
    });
    return fim;
}

}  // namespace felvor
