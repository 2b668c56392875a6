// The report's documents laid out from its stored lines: the text pages'
// mould and pages, the CSV, the PDF's sheets.
#include "suite/felvor/MontaRelatorio.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "suite/felvor/EscritaCorrente.h"
#include "suite/felvor/FolhasLargas.h"
#include "suite/felvor/LinhasGuardadas.h"
#include "suite/felvor/LugaresColunas.h"
#include "suite/felvor/Paginador.h"
#include "suite/felvor/RegistroLinhas.h"
#include "suite/felvor/SaidaRelatorio.h"

using namespace felvor;

std::vector<CMontaRelatorio::Coluna> CMontaRelatorio::ColunasPrincipais() const {
    if (!m_colunas.empty()) return m_colunas;
    // A report without lines: the chosen fields, as wide as their titles.
    std::vector<Coluna> colunas;
    for (int32_t campo : m_escolhidos) {
        const std::string* t = m_catalogo.Titulo(campo);
        const std::string titulo = t ? *t : "";
        colunas.push_back({campo, kRelTipoTexto, static_cast<int32_t>(titulo.size()), titulo});
    }
    return colunas;
}

CMoldePaginas CMontaRelatorio::MoldePaginas(size_t linhasPagina) const {
    CMoldePaginas molde;
    molde.colunas = ColunasPrincipais();
    molde.subordinadas = m_colunasSubordinadas;
    molde.razaoSocial = m_razaoSocial;
    auto titulos = [](const std::vector<Coluna>& decl) {
        std::string s;
        for (size_t i = 0; i < decl.size(); ++i) {
            if (i > 0) s += ' ';
            s += Celula(decl[i].titulo, decl[i].largura, Numerica(decl[i].tipo));
        }
        return s;
    };
    const std::string recuo(kRecuoSubordinada, ' ');
    const std::string tituloPrincipal(ApagaDireita(titulos(molde.colunas)));
    const std::string tituloSubordinada(
        m_colunasSubordinadas.empty() ? std::string_view() : ApagaDireita(recuo + titulos(m_colunasSubordinadas)));

    // The widest body line, heading titles included (at least 80).
    size_t largura = 80;
    if (m_largurasValidas) {
        largura = std::max({largura, m_largoPrincipal, m_largoSubordinada, m_largoTexto});
    } else {
        ParaCadaLinha([&](const Linha& l) {
            if (l.tipo == Linha::Tipo::principal) {
                largura = std::max(largura, LarguraLinha(l, molde.colunas, 0));
            } else if (l.tipo == Linha::Tipo::subordinada) {
                largura = std::max(largura, LarguraLinha(l, m_colunasSubordinadas, kRecuoSubordinada));
            } else {
                bool quebra = false;
                largura = std::max(largura, ApagaDireita(SemControle(l.bytes, &quebra)).size());
            }
        });
    }
    for (const std::string& f : m_final) {
        bool quebra = false;
        largura = std::max(largura, ApagaDireita(SemControle(f, &quebra)).size());
    }
    molde.largura = std::max({largura, tituloPrincipal.size(), tituloSubordinada.size()});

    molde.cabecalho.push_back(m_nomeRelatorio);
    if (m_temPeriodo) {
        char a[16] = {}, b[16] = {};
        DMAParaTexto(m_inicio, a, m_anoQuatro);
        DMAParaTexto(m_fim, b, m_anoQuatro);
        molde.cabecalho.push_back(std::string("Período: ") + a + " a " + b);
    }
    for (const std::string& ad : m_adicionais) molde.cabecalho.push_back(ad);
    molde.fixas = molde.cabecalho.size();
    molde.cabecalho.push_back(tituloPrincipal);
    if (!tituloSubordinada.empty()) molde.cabecalho.push_back(tituloSubordinada);
    molde.cabecalho.push_back(std::string(molde.largura, '-'));
    const size_t linhasCabecalho = molde.cabecalho.size() + 1;
    molde.porPagina = linhasPagina > linhasCabecalho ? linhasPagina - linhasCabecalho : 1;
    return molde;
}

template <class Destino>
void CMontaRelatorio::LayoutPaginas(Destino& destino, size_t linhasPagina) const {
    const CMoldePaginas molde = MoldePaginas(linhasPagina);
    CPaginador<Destino> paginas(molde, destino);
    ParaCadaLinha([&](const Linha& l) { paginas.Poe(l); });
    for (const std::string& f : m_final) paginas.Texto(f);
}

namespace {

// The pages as lists of lines.
struct DestinoPaginas {
    std::vector<std::vector<std::string>> paginas{1};
    void NovaPagina() { paginas.emplace_back(); }
    template <class F>
    void Linha(TipoLinha, const CMontaRelatorio::Linha*, F&& escreve) {
        paginas.back().emplace_back();
        escreve(paginas.back().back());
    }
};


}  // namespace

std::vector<std::vector<std::string>> CMontaRelatorio::Paginas() const {
    DestinoPaginas destino;
    LayoutPaginas(destino);
    return std::move(destino.paginas);
}

void CMontaRelatorio::Texto(CSaidaRelatorio& saida) const {
    DestinoTexto destino{saida};
    LayoutPaginas(destino);
}

// A title row ("Linha" and the column titles), then one row per line: "P"
// main, "S" subordinate, "T" a whole text line (without its control bytes;
// one left empty by them is not written).
std::string CMontaRelatorio::CabecalhoCsv() const {
    std::string s = "Linha";
    for (const Coluna& c : ColunasPrincipais()) {
        s += ';';
        PoeCampoCsv(s, c.titulo);
    }
    s += "\r\n";
    return s;
}

void CMontaRelatorio::Csv(CSaidaRelatorio& saida) const {
    CEscritaCsv csv(saida, CabecalhoCsv());
    ParaCadaLinha([&](const Linha& l) { csv.Linha(l); });
    for (const std::string& f : m_final) csv.Final(f);
}

namespace {

// The widest line and the longest page of the text pages.
struct DestinoMedidas {
    size_t largo = 1, linhas = 1, naPagina = 0;
    std::string s;
    void NovaPagina() { naPagina = 0; }
    template <class F>
    void Linha(TipoLinha, const CMontaRelatorio::Linha*, F&& escreve) {
        s.clear();
        escreve(s);
        largo = std::max(largo, s.size());
        linhas = std::max(linhas, ++naPagina);
    }
};

// Each text page handed to the PDF as soon as it is whole: its lines on one
// sheet, or on the sheets its width asks.
struct DestinoPdf {
    CPdfRelatorio& pdf;
    const CFolhasLargas* largas;   // null: one sheet a page
    size_t linhasPorFolha;
    size_t fixas;   // heading lines before the column titles
    std::vector<std::vector<std::string>> folhas;
    // The sheets of the page being laid out that a row put anything on.
    std::vector<char> comDados;
    std::vector<TipoLinha> tipos;   // the kind of each of the page's rows
    // A sheet no row reached (only the headings and the key columns) is not
    // printed; a page no row reached at all prints its first sheet.
    void NovaPagina() {
        const bool algum = std::find(comDados.begin(), comDados.end(), 1) != comDados.end();
        for (size_t k = 0; k < folhas.size(); ++k) {
            std::vector<std::string>& f = folhas[k];
            if (largas && (algum ? !comDados[k] : k != 0)) {
                f.clear();
                continue;
            }
            // A heading taller than a sheet (its additional headings) still
            // prints its body lines, under the repeated fixed lines.
            const size_t cabem = std::max(fixas + 1, linhasPorFolha);
            for (size_t de = std::min(fixas, f.size()), primeira = 1; de < f.size() || primeira; primeira = 0) {
                std::vector<std::string> folha(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(std::min(fixas, f.size())));
                const size_t ate = primeira ? std::min(f.size(), cabem) : std::min(f.size(), de + cabem - fixas);
                folha.insert(folha.end(), f.begin() + static_cast<std::ptrdiff_t>(de),
                             f.begin() + static_cast<std::ptrdiff_t>(ate));
                pdf.Folha(folha);
                de = ate;
            }
            f.clear();
        }
        // Sheets a long text line added belong to its page only.
        if (largas) folhas.resize(largas->Folhas());
        comDados.assign(folhas.size(), 0);
        tipos.clear();
    }
    template <class F>
    void Linha(TipoLinha tipo, const CMontaRelatorio::Linha* linha, F&& escreve) {
        if (!largas) {
            folhas[0].emplace_back();
            escreve(folhas[0].back());
            return;
        }
        std::string texto;
        if (tipo == TipoLinha::fixa || tipo == TipoLinha::texto) escreve(texto);
        largas->Poe(tipo, linha, texto, folhas, comDados, tipos);
    }
};

}  // namespace
// A first pass measures the text pages (the widest line and the longest page
// choose the font); the second lays them out in pages of as many lines as a
// sheet holds at that font and draws them one at a time.
void CMontaRelatorio::Pdf(CSaidaRelatorio& saida) const {
    DestinoMedidas medidas;
    LayoutPaginas(medidas);
    CPdfRelatorio pdf(medidas.largo, medidas.linhas, m_nomeRelatorio, [&](const char* dados, size_t tamanho) {
        saida.Buffer().append(dados, tamanho);
        saida.Talvez();
    });
    const std::vector<Coluna> colunas = ColunasPrincipais();
    std::unique_ptr<CFolhasLargas> largas;
    if (!pdf.Cabe() && medidas.largo > pdf.Caracteres())
        largas = std::make_unique<CFolhasLargas>(colunas, m_colunasSubordinadas, m_chaves, pdf.Caracteres());
    // The company and page line, the name, the period and the additional headings.
    const size_t fixas = 2 + (m_temPeriodo ? 1 : 0) + m_adicionais.size();
    const size_t porFolha = pdf.Cabe() ? static_cast<size_t>(kLinhasPagina) : pdf.LinhasPorFolha();
    DestinoPdf destino{pdf, largas.get(), porFolha, fixas,
                       std::vector<std::vector<std::string>>(largas ? largas->Folhas() : 1),
                       std::vector<char>(largas ? largas->Folhas() : 1, 0), {}};
    LayoutPaginas(destino, porFolha);
    destino.NovaPagina();
    pdf.Termina();
}

std::string CMontaRelatorio::Conteudo(Formato formato) const {
    std::string s;
    CSaidaRelatorio saida(&s);
    if (formato == Formato::pdf) {
        if (PdfDisponivel()) Pdf(saida);
    } else if (formato == Formato::csv) {
        Csv(saida);
    } else {
        Texto(saida);
    }
    return s;
}
