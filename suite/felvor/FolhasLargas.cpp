/*
 * Spreads each row of a page over several sheets. The constructor works out once where each shown
 * column goes: sheet, position and width. Poe then adds one row to all the sheets at a time,
 * PoeCelula copying each cell to its place. All sheets of a page keep as many rows as `tipos` has
 * entries; AcrescentaFolha relies on this to rebuild the earlier rows when a long text needs
 * another sheet.
 */
#include "suite/felvor/FolhasLargas.h"

#include <algorithm>

namespace felvor {

std::string EncaixaFixa(std::string linha, size_t largura) {
    while (linha.size() > largura) {
        size_t melhor = std::string::npos, tamanho = 1;
        for (size_t i = 0; i < linha.size();) {
            if (linha[i] != ' ') {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < linha.size() && linha[j] == ' ') ++j;
            // Strictly longer, so the first of equal runs wins and a lone blank between words is
            // never chosen.
            if (j - i > tamanho) melhor = i, tamanho = j - i;
            i = j;
        }
        if (melhor == std::string::npos) {
            // Searching from `largura` itself keeps a word that ends exactly at the edge; a blank
            // at 0 is refused, as cutting there would leave nothing.
            const size_t branco = linha.rfind(' ', largura);
            linha.resize(branco != std::string::npos && branco > 0 ? branco : largura);
            break;
        }
        // One blank of the run stays. Fitted to 6, "AB    CD" loses min(3, 2) = 2 blanks and
        // becomes "AB  CD".
        linha.erase(melhor, std::min(tamanho - 1, linha.size() - largura));
    }
    return std::string(ApagaDireita(linha));
}

// Both column lists are kept by reference, so they must outlive this object.
CFolhasLargas::CFolhasLargas(const std::vector<Coluna>& principal, const std::vector<Coluna>& subordinada,
                             const std::vector<int32_t>& chaves, size_t caracteres)
    : m_n(std::max<size_t>(caracteres, 8)), m_principal(principal), m_subordinada(subordinada) {
    const size_t colunas = std::max(principal.size(), subordinada.size());
    auto largura = [](const std::vector<Coluna>& d, size_t i) {
        return i < d.size() ? static_cast<size_t>(std::max(0, d[i].largura)) : 0;
    };
    // The key columns: those named, in the report's order; without any,
    // the first column.
    std::vector<size_t> chave;
    for (size_t i = 0; i < principal.size(); ++i)
        if (std::find(chaves.begin(), chaves.end(), principal[i].campo) != chaves.end()) chave.push_back(i);
    if (chave.empty() && !principal.empty()) chave.push_back(0);
    // They take at most half the sheet.
    auto larguraChave = [&](const std::vector<Coluna>& d, size_t recuo) {
        size_t w = recuo;
        for (size_t i : chave)
            if (largura(d, i) > 0) w += largura(d, i) + 1;
        return w;
    };
    // The last key goes first, and is then placed below as an ordinary column. On 80 characters,
    // keys of 20 and 25 take 21 + 26 = 47, over 40, so only the first stays.
    while (!chave.empty() && std::max(larguraChave(principal, 0),
                                      larguraChave(subordinada, CMontaRelatorio::kRecuoSubordinada)) > m_n / 2)
        chave.pop_back();
    m_lugarPrincipal.assign(colunas, {});
    m_lugarSubordinada.assign(colunas, {});
    size_t xp = 0, xs = CMontaRelatorio::kRecuoSubordinada;
    for (size_t i : chave) {
        if (largura(principal, i) > 0) {
            m_lugarPrincipal[i] = {kTodas, xp, largura(principal, i)};
            xp += largura(principal, i) + 1;
        }
        if (largura(subordinada, i) > 0) {
            m_lugarSubordinada[i] = {kTodas, xs, largura(subordinada, i)};
            xs += largura(subordinada, i) + 1;
        }
    }
    const size_t chaveP = xp, chaveS = xs;
    m_chaveP = chaveP;
    m_chaveS = chaveS;
    size_t folha = 0;
    bool vazia = true;
    m_larguras.assign(1, std::max(chaveP, chaveS));
    for (size_t i = 0; i < colunas; ++i) {
        if (std::find(chave.begin(), chave.end(), i) != chave.end()) continue;
        const size_t wp = largura(principal, i), ws = largura(subordinada, i);
        if (wp == 0 && ws == 0) continue;
        // Both kinds of line break together, so column i is on the same sheet in each. On 80
        // characters with a key of 10, two columns of 40 would start at 11 and 52; 52 + 40 passes
        // 80, so the second opens a new sheet at 11.
        if (!vazia && ((wp > 0 && xp + wp > m_n) || (ws > 0 && xs + ws > m_n))) {
            ++folha;
            xp = chaveP;
            xs = chaveS;
            m_larguras.push_back(std::max(chaveP, chaveS));
        }
        vazia = false;
        if (wp > 0) {
            // The inner min keeps the unsigned subtraction from wrapping. A column of 100 at
            // position 11 of 80 gets 69.
            m_lugarPrincipal[i] = {folha, xp, std::min(wp, m_n - std::min(m_n, xp))};
            xp += wp + 1;
        }
        if (ws > 0) {
            m_lugarSubordinada[i] = {folha, xs, std::min(ws, m_n - std::min(m_n, xs))};
            xs += ws + 1;
        }
        m_larguras.back() = std::min(m_n, std::max({m_larguras.back(), xp - 1, xs - 1}));
    }
}

void CFolhasLargas::Poe(TipoLinha tipo, const CMontaRelatorio::Linha* linha, std::string_view texto,
                        std::vector<std::vector<std::string>>& folhas, std::vector<char>& comDados,
                        std::vector<TipoLinha>& tipos) const {
    // The kind and the empty row go in before the switch, so a sheet added midway by
    // AcrescentaFolha already has this row.
    tipos.push_back(tipo);
    for (auto& f : folhas) f.emplace_back();
    // Looked up at each call, since adding a sheet can move the lists.
    auto ultima = [&](size_t f) -> std::string& { return folhas[f].back(); };
    switch (tipo) {
    case TipoLinha::fixa: {
        const std::string cabe = EncaixaFixa(std::string(texto), m_n);
        for (size_t f = 0; f < folhas.size(); ++f) ultima(f) = cabe;
        break;
    }
    case TipoLinha::regua:
        for (size_t f = 0; f < folhas.size(); ++f) ultima(f).assign(Largura(f), '-');
        break;
    case TipoLinha::titulos:
    case TipoLinha::titulosSubordinada: {
        const bool sub = tipo == TipoLinha::titulosSubordinada;
        const std::vector<Coluna>& d = sub ? m_subordinada : m_principal;
        // No `comDados` here: titles alone do not mark a sheet as filled.
        for (size_t i = 0; i < d.size(); ++i) PoeCelula(folhas, sub, i, d[i].titulo, nullptr);
        break;
    }
    case TipoLinha::principal:
    case TipoLinha::subordinada:
        if (linha)
            ParaCadaCelula(linha->bytes, [&](uint32_t i, int32_t, std::string_view t) {
                PoeCelula(folhas, tipo == TipoLinha::subordinada, i, t, &comDados);
            });
        break;
    case TipoLinha::texto: {
        // From sheet to sheet, cut between words; past the page's last
        // sheet on sheets of its own, so no part of it is lost.
        size_t de = 0;
        for (size_t f = 0; de < texto.size(); ++f) {
            if (f == folhas.size()) AcrescentaFolha(folhas, comDados, tipos);
            size_t ate = texto.size();
            if (ate - de > m_n) {
                // One character past the sheet is searched too, so a piece that just fits stays
                // whole. With m_n = 10, "alfa beta gama" is cut at 9 and "gama" goes to the next
                // sheet.
                const size_t branco = texto.substr(0, de + m_n + 1).rfind(' ');
                ate = branco != std::string_view::npos && branco > de ? branco : de + m_n;
            }
            ultima(f).assign(ApagaDireita(texto.substr(de, std::min(ate - de, m_n))));
            if (!ultima(f).empty()) comDados[f] = 1;
            de = ate;
            while (de < texto.size() && texto[de] == ' ') ++de;
        }
        break;
    }
    }
    for (auto& f : folhas) {
        std::string& l = f.back();
        l.resize(ApagaDireita(l).size());
    }
}

void CFolhasLargas::AcrescentaFolha(std::vector<std::vector<std::string>>& folhas, std::vector<char>& comDados,
                                    const std::vector<TipoLinha>& tipos) const {
    const std::vector<std::string>& primeira = folhas[0];
    std::vector<std::string> nova(primeira.size());
    for (size_t r = 0; r < primeira.size() && r < tipos.size(); ++r) {
        std::string_view l = primeira[r];
        switch (tipos[r]) {
        case TipoLinha::fixa: nova[r] = l; break;
        case TipoLinha::regua: nova[r].assign(Largura(folhas.size()), '-'); break;
        case TipoLinha::titulos:
        // Poe has trimmed these rows, so one may end before its key columns do.
        case TipoLinha::principal: nova[r] = ApagaDireita(l.substr(0, std::min(l.size(), m_chaveP))); break;
        case TipoLinha::titulosSubordinada:
        case TipoLinha::subordinada: nova[r] = ApagaDireita(l.substr(0, std::min(l.size(), m_chaveS))); break;
        case TipoLinha::texto: break;
        }
    }
    // Pushed last: `primeira` refers into `folhas` and could dangle after this.
    folhas.push_back(std::move(nova));
    comDados.push_back(0);
}

void CFolhasLargas::PoeCelula(std::vector<std::vector<std::string>>& folhas, bool sub, size_t i, std::string_view t,
                              std::vector<char>* comDados) const {
    const std::vector<Lugar>& lugares = sub ? m_lugarSubordinada : m_lugarPrincipal;
    const std::vector<Coluna>& d = sub ? m_subordinada : m_principal;
    if (i >= lugares.size() || i >= d.size() || lugares[i].folha == Lugar::kNenhuma) return;
    const Lugar& lugar = lugares[i];
    const size_t w = static_cast<size_t>(std::max(0, d[i].largura));
    const size_t n = std::min(t.size(), w);
    // A numeric cell keeps its right edge; one wider than the sheet shows its start.
    const size_t de = Numerica(d[i].tipo) ? std::min(w - n, lugar.largura) : 0;
    // A number of 3 digits in a width of 10 starts at 7. In a width of 100 cut to 69, one of 50
    // digits starts at 50 and shows its first 19.
    const std::string_view visto = t.substr(0, std::min(n, lugar.largura - de));
    if (comDados && visto.find_first_not_of(' ') != std::string_view::npos)
        (*comDados)[lugar.folha == kTodas ? 0 : lugar.folha] = 1;
    for (size_t f = 0; f < folhas.size(); ++f) {
        if (lugar.folha != kTodas && lugar.folha != f) continue;
        std::string& l = folhas[f].back();
        // The row may still end before this place; once padded, the replace overwrites blanks and
        // shifts no other cell.
        if (l.size() < lugar.posicao + lugar.largura) l.resize(lugar.posicao + lugar.largura, ' ');
        l.replace(lugar.posicao + de, visto.size(), visto);
    }
}

}  // namespace felvor
