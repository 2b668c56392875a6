#pragma once
// How the text pages of a report too wide for a PDF sheet go on several
// sheets: which columns each sheet holds, and each line's piece on each.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "suite/felvor/MontaRelatorio.h"
#include "suite/felvor/RegistroLinhas.h"

namespace felvor {

// A heading line cut to `largura`: its longest run of blanks shrinks first,
// so "Company ...... Página: 3" keeps both ends; then it is cut between
// words (mid-word only when one word is wider than the sheet).
std::string EncaixaFixa(std::string linha, size_t largura);

// How the lines of a report too wide for a sheet go on several sheets. Every
// sheet of a page starts each row with the key columns, then holds the
// columns that follow (in their order) as far as the sheet's characters go,
// never cutting a column between two sheets (only a column wider than a
// sheet is cut at its edge); the subordinate lines, indented, take the same
// columns. Heading lines are repeated on every sheet, fitted; a whole text
// line starts on the first sheet and continues on the next ones, cut between
// words. Cells past the declared columns are not drawn.
class CFolhasLargas {
public:
    using Coluna = CMontaRelatorio::Coluna;
    CFolhasLargas(const std::vector<Coluna>& principal, const std::vector<Coluna>& subordinada,
                  const std::vector<int32_t>& chaves, size_t caracteres);

    size_t Folhas() const { return m_larguras.size(); }

    // Appends the line's piece on each sheet to `folhas` (one list per sheet);
    // marks in `comDados` each sheet a body line put anything on (the key
    // columns, repeated on every sheet, count for the first one only);
    // `tipos` holds the kind of each of the page's rows so far. A whole text
    // line longer than the page's sheets adds sheets to the page (below).
    void Poe(TipoLinha tipo, const CMontaRelatorio::Linha* linha, std::string_view texto,
             std::vector<std::vector<std::string>>& folhas, std::vector<char>& comDados,
             std::vector<TipoLinha>& tipos) const;

private:
    static constexpr size_t kTodas = static_cast<size_t>(-1);

    // A sheet's width of columns; a sheet added for a long text line holds
    // the text across the sheet.
    size_t Largura(size_t f) const { return f < m_larguras.size() ? m_larguras[f] : m_n; }

    // A sheet added to the page for the rest of a long text line: the
    // page's rows so far as a sheet with the key columns only shows them
    // (the fixed headings, the key columns' titles and cells, which sit
    // at the start of the first sheet's rows, a rule); the text rows blank.
    void AcrescentaFolha(std::vector<std::vector<std::string>>& folhas, std::vector<char>& comDados,
                         const std::vector<TipoLinha>& tipos) const;

    struct Lugar {
        size_t folha = kNenhuma;   // kTodas: a key column, on every sheet
        size_t posicao = 0;
        size_t largura = 0;
        static constexpr size_t kNenhuma = static_cast<size_t>(-2);
    };

    void PoeCelula(std::vector<std::vector<std::string>>& folhas, bool sub, size_t i, std::string_view t,
                   std::vector<char>* comDados) const;

    const size_t m_n;
    const std::vector<Coluna>& m_principal;
    const std::vector<Coluna>& m_subordinada;
    std::vector<Lugar> m_lugarPrincipal, m_lugarSubordinada;
    std::vector<size_t> m_larguras;   // each sheet's width of columns
    size_t m_chaveP = 0, m_chaveS = 0;   // where a main and a subordinate row's key columns end
};

}  // namespace felvor
