#pragma once
// The text pages of a report: their mould (what every page repeats, how
// wide the lines are, how many a page holds) and the paginator that lays
// the lines out on it into a sink, the plain text's sink among them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "suite/felvor/LugaresColunas.h"
#include "suite/felvor/MontaRelatorio.h"
#include "suite/felvor/RegistroLinhas.h"
#include "suite/felvor/SaidaRelatorio.h"

// What every text page repeats and how wide its lines are: the heading but
// its first line (the report's name, the period, the additional headings,
// the column titles and a rule as wide as the widest line), the columns the
// lines are laid out on, the legal name, and how many body lines a page
// holds. Two reports with the same mould lay out the same lines alike.
struct CMoldePaginas {
    std::vector<CMontaRelatorio::Coluna> colunas;
    std::vector<CMontaRelatorio::Coluna> subordinadas;
    std::vector<std::string> cabecalho;
    size_t fixas = 0;   // heading lines before the column titles
    size_t largura = 0;
    std::string razaoSocial;
    size_t porPagina = 1;
    bool operator==(const CMoldePaginas&) const = default;
};

namespace felvor {

// The text pages of a mould, a line at a time: a heading on every page
// (its first line the legal name and the page number, spread to the
// widest line), then the body lines, a page break where a page is full or
// a text line asks for one. The sink: NovaPagina() before each page but the
// first, Linha(tipo, linha, escreve) for each line, where escreve(s)
// appends the line (without its line end) to the string s.
template <class Destino>
class CPaginador {
public:
    // Lays out the first page's heading.
    CPaginador(const CMoldePaginas& molde, Destino& destino)
        : m_molde(molde),
          m_destino(destino),
          m_principais(molde.colunas, 0),
          m_subordinadas(molde.subordinadas, CMontaRelatorio::kRecuoSubordinada) {
        NovaPagina();
    }

    // A body line.
    void Poe(const CMontaRelatorio::Linha& l) {
        if (l.tipo == CMontaRelatorio::Linha::Tipo::texto) {
            Texto(l.bytes);
            return;
        }
        if (m_naPagina == m_molde.porPagina) NovaPagina();
        const bool principal = l.tipo == CMontaRelatorio::Linha::Tipo::principal;
        m_destino.Linha(principal ? TipoLinha::principal : TipoLinha::subordinada, &l, [&](std::string& s) {
            MontaLinha(s, l, principal ? m_principais : m_subordinadas, m_molde.largura);
        });
        ++m_naPagina;
    }

    // A whole text line (a body line, or one of the last page's).
    void Texto(std::string_view t) {
        bool quebra = false;
        const std::string_view limpo = ApagaDireita(SemControle(t, &quebra));
        if ((quebra && m_naPagina > 0) || m_naPagina == m_molde.porPagina) NovaPagina();
        // A line that only asked for the page break prints nothing.
        if (quebra && limpo.empty()) return;
        m_destino.Linha(TipoLinha::texto, nullptr, [&](std::string& s) { s.append(limpo); });
        ++m_naPagina;
    }

private:
    void NovaPagina() {
        if (++m_pagina > 1) m_destino.NovaPagina();
        m_naPagina = 0;
        const size_t largura = m_molde.largura;
        const std::string numero = "Página: " + std::to_string(m_pagina);
        std::string l1 = m_molde.razaoSocial;
        if (l1.size() + 1 + numero.size() > largura)
            l1 = l1.substr(0, largura > numero.size() + 1 ? largura - numero.size() - 1 : 0);
        l1 += std::string(largura - l1.size() - numero.size(), ' ') + numero;
        m_destino.Linha(TipoLinha::fixa, nullptr, [&](std::string& s) { s += l1; });
        const std::vector<std::string>& cabecalho = m_molde.cabecalho;
        for (size_t i = 0; i < cabecalho.size(); ++i) {
            const TipoLinha tipo = i < m_molde.fixas                 ? TipoLinha::fixa
                                   : i + 1 == cabecalho.size()     ? TipoLinha::regua
                                   : i == m_molde.fixas             ? TipoLinha::titulos
                                                                    : TipoLinha::titulosSubordinada;
            m_destino.Linha(tipo, nullptr, [&](std::string& s) { s += cabecalho[i]; });
        }
    }

    const CMoldePaginas& m_molde;
    Destino& m_destino;
    const CLugaresColunas m_principais, m_subordinadas;   // the mould's columns' places
    int m_pagina = 0;
    size_t m_naPagina = 0;
};

// The plain text: CR LF after each line, a form feed before each page but
// the first.
struct DestinoTexto {
    CSaidaRelatorio& saida;
    void NovaPagina() { saida.Buffer() += '\f'; }
    template <class F>
    void Linha(TipoLinha, const CMontaRelatorio::Linha*, F&& escreve) {
        std::string& s = saida.Buffer();
        escreve(s);
        s += "\r\n";
        saida.Talvez();
    }
};

}  // namespace felvor
