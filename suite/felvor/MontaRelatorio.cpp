#include "suite/felvor/MontaRelatorio.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/com/ComServidor.h"
#include "platform/win/ArquivoTemporario.h"
#include "platform/win/CodePage.h"
#include "suite/felvor/CsvRelatorio.h"
#include "suite/felvor/EspacoRelatorio.h"
#include "suite/felvor/FilaLimitada.h"
#include "suite/felvor/FolhasLargas.h"
#include "suite/felvor/LinhasGuardadas.h"
#include "suite/felvor/PastaRelatorio.h"
#include "suite/felvor/RegistroLinhas.h"
#include "suite/felvor/SaidaRelatorio.h"
#include "suite/felvor/TemporarioRelatorio.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/registry/Caminhos.h"
#include "platform/win/System.h"
#include "platform/win/ZtRoot.h"

using namespace felvor;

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

}  // namespace felvor

namespace {

namespace fs = std::filesystem;

// Appends the cell to the line: the text cut to the width, padded with blanks
// on the right (text) or on the left (numbers).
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

HRESULT HResultErrno(int erro) { return HRESULT_FROM_WIN32(Win32ErrorFromErrno(erro)); }

// A report refused for want of room, in the program's log (UTF-8).
void LogSemEspaco(const std::string& cliente, const std::string& arquivo, const std::string& motivo) {
    std::fprintf(stderr, "%s\n",
                 Cp1252ToUtf8("zt-felvor: relatório " + arquivo + (cliente.empty() ? "" : " do cliente " + cliente) +
                              " recusado: " + motivo)
                     .c_str());
}

// Renames the written temporary over the file (it is forced to disk first,
// the folder after). The copy this one replaces, opened before (not
// following a link, not waiting on a pipe: such a name was refused when
// opened), goes to *substituida, for the caller to close off its own time.
HRESULT ConcluiDocumento(int pasta, const std::string& nome, CTemporarioRelatorio& tmp, CDescritor* substituida) {
    CDescritor anterior(::openat(pasta, nome.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!tmp.Conclui()) return HResultErrno(tmp.Erro());
    *substituida = std::move(anterior);
    return S_OK;
}

// Writes the document through a temporary of its own in the open folder
// (created exclusively, no link followed) as `escreve` produces it (answering
// 0, or the errno of what it could not read), then ConcluiDocumento. A
// failure before the rename removes the temporary and leaves the old file.
template <class Escreve>
HRESULT GravaAtomico(int pasta, const std::string& nome, const felvor::EspacoRelatorio& espaco,
                     CDescritor* substituida, Escreve&& escreve) {
    CTemporarioRelatorio tmp(pasta, nome);
    if (!tmp.Aberto()) return HResultErrno(tmp.Erro());
    int erro = 0;
    {
        CSaidaRelatorio saida(tmp.Fd());
        saida.Limita(espaco.maximo, espaco.reserva);
        const int falha = escreve(saida);
        saida.Esvazia();
        erro = falha != 0 ? falha : saida.Erro();
    }
    if (erro != 0) return HResultErrno(erro);
    return ConcluiDocumento(pasta, nome, tmp, substituida);
}

std::vector<int32_t> LeEscolha(const std::string& modulo, const std::string& id, const CCatalogoCampos& catalogo,
                               bool* escolhida) {
    const std::string valor =
        LeStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\" + modulo + "\\" + id, "Campos");
    std::vector<int32_t> escolha;
    size_t i = 0;
    while (i <= valor.size()) {
        size_t fim = valor.find(',', i);
        if (fim == std::string::npos) fim = valor.size();
        std::string parte = valor.substr(i, fim - i);
        parte.erase(0, parte.find_first_not_of(" \t"));
        parte = parte.substr(0, parte.find_last_not_of(" \t") + 1);
        int32_t campo = 0;
        const auto [p, e] = std::from_chars(parte.data(), parte.data() + parte.size(), campo);
        if (e == std::errc() && p == parte.data() + parte.size() && catalogo.Titulo(campo) &&
            std::find(escolha.begin(), escolha.end(), campo) == escolha.end())
            escolha.push_back(campo);
        i = fim + 1;
    }
    *escolhida = !escolha.empty();
    if (escolha.empty())
        for (const CampoCatalogo& c : catalogo.Campos()) escolha.push_back(c.campo);
    return escolha;
}

}  // namespace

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

namespace {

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

}  // namespace

// What a document written as its lines close does with them: its start is
// written when it is made, then each line, then the last page's texts.
class CEscritaCorrente {
public:
    virtual ~CEscritaCorrente() = default;
    virtual void Linha(const CMontaRelatorio::Linha& l) = 0;
    virtual void Final(const std::string& texto) = 0;
};

namespace {

// The CSV: its header, a row per line.
class CEscritaCsv final : public CEscritaCorrente {
public:
    CEscritaCsv(CSaidaRelatorio& saida, const std::string& cabecalho) : m_saida(saida) {
        m_saida.Buffer() += cabecalho;
    }
    void Linha(const CMontaRelatorio::Linha& l) override {
        PoeLinhaCsv(m_saida.Buffer(), l.tipo, l.bytes);
        m_saida.Talvez();
    }
    void Final(const std::string& texto) override { Linha({CMontaRelatorio::Linha::Tipo::texto, texto}); }

private:
    CSaidaRelatorio& m_saida;
};

// The plain text's pages on a mould.
class CEscritaTexto final : public CEscritaCorrente {
public:
    CEscritaTexto(CSaidaRelatorio& saida, const CMoldePaginas& molde) : m_destino{saida}, m_paginas(molde, m_destino) {}
    void Linha(const CMontaRelatorio::Linha& l) override { m_paginas.Poe(l); }
    void Final(const std::string& texto) override { m_paginas.Texto(texto); }

private:
    DestinoTexto m_destino;
    CPaginador<DestinoTexto> m_paginas;
};

}  // namespace

// A report's document written while its lines are made. The lines go, a
// chunk at a time, to a thread of its own that writes them (a CEscritaCorrente
// made on its output) to the document's temporary file, so when the last
// line is made the document is all but written. The report keeps it only
// while it is still what the report would write (the same CSV header, the
// same page mould); else the document is written again from the stored
// lines, and this temporary removed. Nothing replaces the report's file
// before Termina.
class CDocumentoCorrente {
public:
    using Cria = std::function<std::unique_ptr<CEscritaCorrente>(CSaidaRelatorio&)>;
    CDocumentoCorrente(int pasta, const std::string& nome, const felvor::EspacoRelatorio& espaco, const Cria& cria)
        : m_tmp(pasta, nome) {
        if (!m_tmp.Aberto()) {
            m_erro = m_tmp.Erro();
            return;
        }
        m_saida = std::make_unique<CSaidaRelatorio>(m_tmp.Fd());
        m_saida->Limita(espaco.maximo, espaco.reserva);
        m_escrita = cria(*m_saida);
        m_atual.reserve(kPedaco);
        try {
            m_escritor = std::thread([this] { Escreve(); });
        } catch (const std::system_error&) {
            return;   // no thread to spare: the stored lines serve
        }
        m_escrevendo = true;
    }
    // Stops the writer without writing what waits; the temporary is removed.
    ~CDocumentoCorrente() {
        m_fila.Abandona();
        Para();
    }
    CDocumentoCorrente(const CDocumentoCorrente&) = delete;
    CDocumentoCorrente& operator=(const CDocumentoCorrente&) = delete;

    // Whether the lines are being written (else the stored lines serve).
    bool Escrevendo() const { return m_escrevendo; }

    // A closed line, as the line store keeps it.
    void Poe(CMontaRelatorio::Linha::Tipo tipo, std::string_view bytes) {
        if (!m_escritor.joinable()) return;
        char cabeca[11];
        m_atual.append(cabeca, CLinhasGuardadas::Cabeca(cabeca, tipo, bytes.size()));
        m_atual.append(bytes);
        if (m_atual.size() >= kPedaco) Envia();
    }

    // The rest of the lines and the final texts written, the temporary
    // renamed over the file (ConcluiDocumento).
    HRESULT Termina(int pasta, const std::string& nome, const std::vector<std::string>& finais,
                    CDescritor* substituida) {
        Envia();
        Para();
        if (m_erro != 0) return HResultErrno(m_erro);
        for (const std::string& f : finais) m_escrita->Final(f);
        m_escrita.reset();
        m_saida->Esvazia();
        if (m_saida->Erro() != 0) return HResultErrno(m_saida->Erro());
        m_saida.reset();
        return ConcluiDocumento(pasta, nome, m_tmp, substituida);
    }

private:
    static constexpr size_t kPedaco = size_t(256) << 10;
    static constexpr size_t kFila = 4;

    // Hands the chunk to the writer, waiting while it has kFila to write.
    void Envia() {
        if (m_atual.empty() || !m_escritor.joinable()) return;
        if (!m_fila.Poe(std::move(m_atual))) {   // the writer stopped
            m_atual.clear();
            return;
        }
        if (auto livre = m_livres.TentaTomar()) {
            m_atual = std::move(*livre);
        } else {
            m_atual.clear();   // moved from
            m_atual.reserve(kPedaco);
        }
    }

    // Ends the writer once it wrote what was handed to it.
    void Para() {
        if (!m_escritor.joinable()) return;
        m_fila.Fecha();
        m_escritor.join();
    }

    // A failure abandons the queue, so Envia waits no more.
    void Escreve() {
        try {
            while (auto pedaco = m_fila.Toma()) {
                CLinhasGuardadas::Percorre(*pedaco, [&](const CMontaRelatorio::Linha& l) { m_escrita->Linha(l); });
                pedaco->clear();
                m_livres.TentaPor(std::move(*pedaco));
            }
        } catch (const std::bad_alloc&) {
            m_erro = ENOMEM;
        } catch (...) {
            m_erro = EIO;
        }
        m_fila.Abandona();
    }

    CTemporarioRelatorio m_tmp;
    std::unique_ptr<CSaidaRelatorio> m_saida;
    std::unique_ptr<CEscritaCorrente> m_escrita;
    int m_erro = 0;   // written by the writer until it stops
    std::string m_atual;
    CFilaLimitada<std::string> m_fila{kFila};
    CFilaLimitada<std::string> m_livres{kFila + 1};   // written chunks' buffers, for the next ones
    bool m_escrevendo = false;
    std::thread m_escritor;
};

CMontaRelatorio::CMontaRelatorio() = default;
CMontaRelatorio::~CMontaRelatorio() {
    Finaliza();
    if (m_fechaSubstituida.joinable()) m_fechaSubstituida.join();
}

void CMontaRelatorio::FechaSubstituida(CDescritor copia) {
    if (!copia.Aberto()) return;
    if (m_fechaSubstituida.joinable()) m_fechaSubstituida.join();
    try {
        m_fechaSubstituida = std::thread([velha = std::move(copia)] {});
    } catch (const std::system_error&) {
        // No thread to spare: it closes here.
    }
}

void CMontaRelatorio::SetMemoriaLinhas(size_t bytes) { m_memoriaLinhas = bytes; }

int CMontaRelatorio::ErroLinhas() const { return m_guardadas ? m_guardadas->Erro() : 0; }

template <class F>
void CMontaRelatorio::ParaCadaLinha(F&& f) const {
    if (m_guardadas) m_guardadas->ParaCada(f);
}

CMontaRelatorio::Formato CMontaRelatorio::FormatoDoArquivo(const std::string& arquivo) {
    std::string ext = fs::path(arquivo).extension().string();
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == ".csv") return Formato::csv;
    if (ext == ".pdf") return Formato::pdf;
    return Formato::texto;
}

HRESULT CMontaRelatorio::Inicializa(const std::string& empresa, uint16_t, int32_t, const std::string& razaoSocial,
                                    const std::string& modulo, const std::string& idRelatorio,
                                    const std::string& arquivo, const std::string& nomeRelatorio, int32_t) {
    Finaliza();
    const std::string raiz = PastaRelatorios();
    if (raiz[0] != '/' || !NomePastaValido(empresa)) return E_INVALIDARG;
    const std::string pastaEmpresa = raiz + empresa + "/";
    std::vector<std::string> partes;
    if (!PartesDoArquivo(arquivo, pastaEmpresa, &partes)) return E_INVALIDARG;
    // A report under a temporary's name would be removed, once written, by
    // the next report opened in its folder, as a killed report's leftover.
    if (NomeDeTemporarioRelatorio(partes.back())) return E_INVALIDARG;
    const HRESULT hr = m_catalogo.Le(modulo, idRelatorio);
    if (FAILED(hr)) return hr;
    const std::string nome = partes.back();
    partes.pop_back();
    std::string alheia;
    CDescritor pasta(AbrePastaRelatorio(raiz, empresa, partes, &alheia));
    if (!alheia.empty()) {
        std::fprintf(stderr, "%s\n", Cp1252ToUtf8("zt-felvor: relatório " + arquivo + " recusado: " + alheia).c_str());
        m_catalogo = CCatalogoCampos();
        return E_ACCESSDENIED;
    }
    if (!pasta.Aberto()) return E_INVALIDARG;
    const std::string cliente = ZtComClienteRemoto();
    felvor::EspacoRelatorio espaco;
    std::string motivo;
    if (const HRESULT cheio = felvor::EspacoParaRelatorio(pasta.Fd(), raiz, cliente, &espaco, &motivo);
        FAILED(cheio)) {
        LogSemEspaco(cliente, arquivo, motivo);
        m_catalogo = CCatalogoCampos();
        return cheio;
    }
    // The file itself may be new or a plain file; a link or a folder there is refused.
    struct stat st {};
    if (::fstatat(pasta.Fd(), nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT) {
        pasta.Fecha();
        m_catalogo = CCatalogoCampos();
        return E_INVALIDARG;
    }
    // What a killed report left in the folder goes before this one writes there.
    RemoveTemporariosAbandonados(pasta.Fd());
    m_pasta = std::move(pasta);
    m_raiz = raiz;
    m_cliente = cliente;
    m_espaco = espaco;
    m_nomeArquivo = nome;
    m_arquivo = pastaEmpresa;
    for (const std::string& p : partes) m_arquivo += p + "/";
    m_arquivo += nome;
    m_escolhidos = LeEscolha(modulo, idRelatorio, m_catalogo, &m_escolhaDoUsuario);
    m_formato = FormatoDoArquivo(m_arquivo);
    // A CSV has no page layout: its lines are not measured.
    m_largurasValidas = m_formato != Formato::csv;
    m_chaveEscolha = "Software\\ZT Rezoruvi\\Relatorios\\" + modulo + "\\" + idRelatorio;
    m_razaoSocial = razaoSocial;
    m_nomeRelatorio = nomeRelatorio;
    m_aberto = true;
    return S_OK;
}

void CMontaRelatorio::Finaliza() {
    // Its temporary is removed in the folder, still open.
    m_corrente.reset();
    m_correnteIniciado = false;
    m_moldeCorrente.reset();
    m_cabecalhoCorrente.clear();
    m_bytesGuardados = 0;
    m_aberto = false;
    m_razaoSocial.clear();
    m_nomeRelatorio.clear();
    m_arquivo.clear();
    m_nomeArquivo.clear();
    m_pasta.Fecha();
    m_inicio = m_fim = 0;
    m_temPeriodo = false;
    m_anoQuatro = true;
    m_adicionais.clear();
    m_catalogo = CCatalogoCampos();
    m_escolhidos.clear();
    m_escolhaDoUsuario = false;
    m_chaveEscolha.clear();
    m_colunas.clear();
    m_colunasSubordinadas.clear();
    m_chaves.clear();
    // The lines' memory and temporary file go with the report.
    m_guardadas.reset();
    std::string().swap(m_aberta);
    m_tamanhoAberta = 0;
    m_final.clear();
    m_linhaAberta = false;
    m_detalhe = m_detalheSubordinada = 0;
    m_largurasValidas = false;
    m_largoPrincipal = m_largoSubordinada = m_largoTexto = 0;
    m_principaisGuardadas = m_subordinadasGuardadas = 0;
}

void CMontaRelatorio::SetCabecalhoPeriodo(DMA inicio, DMA fim, int32_t formato) {
    m_inicio = inicio;
    m_fim = fim;
    m_temPeriodo = true;
    m_anoQuatro = formato == 1;
}

// A heading line drops the control bytes at its start as a body line does
// (a page break means nothing there).
void CMontaRelatorio::SetCabecalhoAdicional(const std::string& texto) {
    bool quebra = false;
    m_adicionais.emplace_back(SemControle(texto, &quebra));
}

bool CMontaRelatorio::GetUtilizaLinhaSub(bool padrao) const {
    if (!m_aberto) return padrao;
    const std::string valor = LeStringRegistry(HKEY_CURRENT_USER, m_chaveEscolha, "LinhaSubordinada");
    if (valor == "0") return false;
    if (valor == "1") return true;
    return padrao;
}

int32_t CMontaRelatorio::GetQtdeCampos() const { return static_cast<int32_t>(m_escolhidos.size()); }

std::string CMontaRelatorio::TituloCampo(int32_t campo) const {
    const std::string* titulo = m_catalogo.Titulo(campo);
    return titulo ? *titulo : std::string();
}

HRESULT CMontaRelatorio::GetCampoEscolhido(int32_t indice, int32_t* campo) const {
    if (!campo) return E_POINTER;
    *campo = 0;
    if (indice < 0 || indice >= GetQtdeCampos()) return E_INVALIDARG;
    *campo = m_escolhidos[static_cast<size_t>(indice)];
    return S_OK;
}


void CMontaRelatorio::AbreLinha(Linha::Tipo tipo) {
    if (m_linhaAberta) FinalizaLinha();
    m_tipoAberta = tipo;
    m_tamanhoAberta = 0;
    m_linhaAberta = true;
    m_celulasAbertas = 0;
    m_posicaoAberta = tipo == Linha::Tipo::subordinada ? kRecuoSubordinada : 0;
    m_fimAberta = 0;
    m_declaracoesAbertura = m_declaracoes;
}

void CMontaRelatorio::InicializaLinha() {
    AbreLinha(Linha::Tipo::principal);
    m_detalhe = 0;
}

void CMontaRelatorio::PoeCelulaGuardada(const std::string& texto, int32_t largura) {
    const auto l = static_cast<int64_t>(largura);
    // Two numbers of at most 10 bytes each, then the text.
    const size_t tamanho = texto.size();
    char* const inicio = m_aberta.size() - m_tamanhoAberta >= 20 + tamanho ? m_aberta.data() + m_tamanhoAberta
                                                                            : FimAberta(20 + tamanho);
    char* fim = PoeNumero(inicio, (static_cast<uint64_t>(l) << 1) ^ static_cast<uint64_t>(l >> 63));
    fim = PoeNumero(fim, tamanho);
    if (tamanho > 0) std::memcpy(fim, texto.data(), tamanho);
    m_tamanhoAberta += static_cast<size_t>(fim - inicio) + tamanho;
    if (m_largurasValidas)
        PoeNoLugar(m_tipoAberta == Linha::Tipo::principal ? m_colunas : m_colunasSubordinadas, m_celulasAbertas,
                   largura, texto, &m_posicaoAberta, [&](size_t de, std::string_view, size_t cheio) {
                       if (cheio > 0) m_fimAberta = std::max(m_fimAberta, de + cheio);
                   });
    ++m_celulasAbertas;
}

// The cells one after the other as PoeCelulaGuardada puts each, the room
// for all of them made once and the line's measure kept in locals.
void CMontaRelatorio::PoeCelulasGuardadas(std::span<const TextoCelula> celulas) {
    size_t maximo = 0;
    for (const TextoCelula& c : celulas) maximo += 20 + c.texto.size();
    char* const inicio = FimAberta(maximo);
    char* fim = inicio;
    const bool principal = m_tipoAberta == Linha::Tipo::principal;
    const std::vector<Coluna>& decl = principal ? m_colunas : m_colunasSubordinadas;
    const bool mede = m_largurasValidas;
    // The declared columns' places (the same for every line of a kind),
    // made again when a declaration changed them.
    const CLugaresColunas::Lugar* lugares = nullptr;
    size_t declaradas = 0;
    if (mede) {
        std::unique_ptr<CLugaresColunas>& feitos = principal ? m_lugaresPrincipal : m_lugaresSubordinada;
        uint64_t& versao = principal ? m_versaoLugaresPrincipal : m_versaoLugaresSubordinada;
        if (!feitos || versao != m_versaoColunas || feitos->Declaradas() != decl.size()) {
            feitos = std::make_unique<CLugaresColunas>(decl, principal ? 0 : kRecuoSubordinada);
            versao = m_versaoColunas;
        }
        lugares = feitos->Lugares();
        declaradas = feitos->Declaradas();
    }
    const uint32_t primeira = m_celulasAbertas;
    const size_t total = celulas.size();
    const auto poe = [&fim](const TextoCelula& c) {
        const auto l = static_cast<int64_t>(c.largura);
        fim = PoeNumero(fim, (static_cast<uint64_t>(l) << 1) ^ static_cast<uint64_t>(l >> 63));
        const size_t tamanho = c.texto.size();
        if (tamanho == 0) {   // an empty cell (many are): its length alone
            *fim++ = 0;
            return;
        }
        fim = PoeNumero(fim, tamanho);
        CopiaCurta(fim, c.texto.data(), tamanho);
        fim += tamanho;
    };
    // The cells in declared columns first: of them only the last with text
    // is noted (its index among them, +1; 0: none).
    const size_t nasDeclaradas = primeira < declaradas ? std::min(total, declaradas - primeira) : 0;
    size_t comTexto = 0;
    size_t k = 0;
    for (; k < nasDeclaradas; ++k) {
        const TextoCelula& c = celulas[k];
        poe(c);
        if (!c.texto.empty()) comTexto = k + 1;
    }
    size_t posicao = m_posicaoAberta, fimAberta = m_fimAberta;
    if (nasDeclaradas > 0) {
        const CLugaresColunas::Lugar& x = lugares[primeira + nasDeclaradas - 1];
        posicao = x.de + x.largura;
    }
    // The cells past them are placed one by one.
    for (; k < total; ++k) {
        const TextoCelula& c = celulas[k];
        poe(c);
        if (mede)
            PoeNoLugar(decl, primeira + static_cast<uint32_t>(k), c.largura, c.texto, &posicao,
                       [&](size_t de, std::string_view, size_t cheio) {
                           if (cheio > 0) fimAberta = std::max(fimAberta, de + cheio);
                       });
    }
    const auto i = primeira + static_cast<uint32_t>(total);
    // The declared columns lie one after the other, so of these cells'
    // texts (measured as PoeNoLugar measures a declared column's cell) the
    // last one not all blanks in a column with a width ends furthest: only
    // it is measured, the cells before it only while the last texts are
    // blanks or in columns of no width.
    for (size_t j = comTexto; j-- > 0;) {
        const CLugaresColunas::Lugar& x = lugares[primeira + j];
        const std::string_view texto = celulas[j].texto;
        const size_t n = std::min(texto.size(), x.largura);
        const size_t cheio = ApagaDireita(texto.substr(0, n)).size();
        if (cheio > 0) {
            fimAberta = std::max(fimAberta, (x.aDireita ? x.de + x.largura - n : x.de) + cheio);
            break;
        }
    }
    m_tamanhoAberta += static_cast<size_t>(fim - inicio);
    m_celulasAbertas = i;
    m_posicaoAberta = posicao;
    m_fimAberta = fimAberta;
}

void CMontaRelatorio::AdicionaCelulas(std::span<const TextoCelula> celulas) {
    if (!m_linhaAberta) InicializaLinha();
    PoeCelulasGuardadas(celulas);
}

char* CMontaRelatorio::FimAberta(size_t n) {
    if (m_aberta.size() - m_tamanhoAberta < n) m_aberta.resize(std::max(2 * m_aberta.size(), m_tamanhoAberta + n));
    return m_aberta.data() + m_tamanhoAberta;
}

void CMontaRelatorio::Adiciona(const std::string& texto, int32_t largura) {
    if (!m_linhaAberta) InicializaLinha();
    PoeCelulaGuardada(texto, largura);
}

// The line being closed, measured as the layout would measure it: as its
// cells came, unless it declared columns itself.
void CMontaRelatorio::Mede() {
    Linha l;
    l.tipo = m_tipoAberta;
    l.bytes = Aberta();
    const bool medida = m_declaracoes == m_declaracoesAbertura;
    if (l.tipo == Linha::Tipo::principal) {
        // Without declared columns the layout takes the chosen fields'.
        if (m_colunas.empty())
            m_largurasValidas = false;
        else
            m_largoPrincipal = std::max(m_largoPrincipal, medida ? m_fimAberta : LarguraLinha(l, m_colunas, 0));
        ++m_principaisGuardadas;
    } else if (l.tipo == Linha::Tipo::subordinada) {
        m_largoSubordinada = std::max(
            m_largoSubordinada, medida ? m_fimAberta : LarguraLinha(l, m_colunasSubordinadas, kRecuoSubordinada));
        ++m_subordinadasGuardadas;
    } else {
        bool quebra = false;
        m_largoTexto = std::max(m_largoTexto, ApagaDireita(SemControle(l.bytes, &quebra)).size());
    }
}

void CMontaRelatorio::FinalizaLinha() {
    if (!m_linhaAberta) return;
    if (m_largurasValidas) Mede();
    m_linhaAberta = false;
    if (!m_guardadas) m_guardadas = std::make_unique<CLinhasGuardadas>(m_memoriaLinhas);
    m_guardadas->Poe(m_tipoAberta, Aberta());
    m_bytesGuardados += m_tamanhoAberta;
    if (m_corrente) {
        // A text whose pages the lines no longer fit is let go at once.
        if (m_moldeCorrente && !MoldeMantido())
            m_corrente.reset();
        else
            m_corrente->Poe(m_tipoAberta, Aberta());
    } else if (!m_correnteIniciado && m_bytesGuardados >= (m_formato == Formato::csv ? 0 : kInicioTexto)) {
        ComecaCorrente();
    }
    m_tamanhoAberta = 0;
}

// A CSV's document starts with its first line, under the header declared
// by then. A text's waits for kInicioTexto bytes of lines, by when the
// report has declared its columns and made lines of every kind, and starts
// on the mould they make; the lines stored so far go to it first. Started
// once: lines after a GeraRelatorio go only to the store. A PDF is not
// written as its lines close (its font depends on the whole document).
void CMontaRelatorio::ComecaCorrente() {
    m_correnteIniciado = true;
    CDocumentoCorrente::Cria cria;
    if (m_formato == Formato::csv) {
        m_cabecalhoCorrente = CabecalhoCsv();
        cria = [this](CSaidaRelatorio& saida) { return std::make_unique<CEscritaCsv>(saida, m_cabecalhoCorrente); };
    } else if (m_formato == Formato::texto && m_largurasValidas) {
        m_moldeCorrente = std::make_unique<CMoldePaginas>(MoldePaginas());
        m_versaoCorrente = m_versaoColunas;
        cria = [this](CSaidaRelatorio& saida) { return std::make_unique<CEscritaTexto>(saida, *m_moldeCorrente); };
    } else {
        return;
    }
    m_corrente = std::make_unique<CDocumentoCorrente>(m_pasta.Fd(), m_nomeArquivo, m_espaco, cria);
    ParaCadaLinha([&](const Linha& l) { m_corrente->Poe(l.tipo, l.bytes); });
}

// The text's mould still holds for the lines made so far: no column
// declared otherwise, no line wider than its pages.
bool CMontaRelatorio::MoldeMantido() const {
    return m_largurasValidas && m_versaoColunas == m_versaoCorrente &&
           std::max({m_largoPrincipal, m_largoSubordinada, m_largoTexto}) <= m_moldeCorrente->largura;
}

bool CMontaRelatorio::CorrenteValido() const {
    if (!m_corrente || !m_corrente->Escrevendo()) return false;
    if (m_moldeCorrente) return MoldeMantido() && *m_moldeCorrente == MoldePaginas();
    return m_cabecalhoCorrente == CabecalhoCsv();
}

void CMontaRelatorio::InicializaLinhaSubordinada() {
    AbreLinha(Linha::Tipo::subordinada);
    m_detalheSubordinada = 0;
}

void CMontaRelatorio::AdicionaSubordinada(const std::string& texto, int32_t largura) {
    if (!m_linhaAberta) InicializaLinhaSubordinada();
    PoeCelulaGuardada(texto, largura);
}

void CMontaRelatorio::FinalizaLinhaSubordinada() { FinalizaLinha(); }

// A line that declares the columns again replaces the earlier declarations.
bool CMontaRelatorio::Declara(std::vector<Coluna>& colunas, size_t* indice, Coluna coluna) {
    bool muda = true;
    if (*indice >= colunas.size() || !(colunas[*indice] == coluna)) ++m_versaoColunas;
    if (*indice < colunas.size()) {
        const Coluna& antes = colunas[*indice];
        muda = antes.largura != coluna.largura || Numerica(antes.tipo) != Numerica(coluna.tipo);
        colunas[*indice] = std::move(coluna);
    } else {
        colunas.push_back(std::move(coluna));
    }
    ++*indice;
    return muda;
}

void CMontaRelatorio::AdicionaDetalhe(int32_t campo, int32_t tipo, int32_t largura, int32_t, const std::string& titulo,
                                      bool) {
    const std::string* doCatalogo = m_catalogo.Titulo(campo);
    ++m_declaracoes;
    if (Declara(m_colunas, &m_detalhe, {campo, tipo, largura, !titulo.empty() ? titulo : doCatalogo ? *doCatalogo : ""}) &&
        m_principaisGuardadas > 0)
        m_largurasValidas = false;
}

void CMontaRelatorio::AdicionaDetalheSubordinada(int32_t campo, int32_t tipo, int32_t largura, int32_t, bool) {
    const std::string* doCatalogo = m_catalogo.Titulo(campo);
    ++m_declaracoes;
    if (Declara(m_colunasSubordinadas, &m_detalheSubordinada, {campo, tipo, largura, doCatalogo ? *doCatalogo : ""}) &&
        m_subordinadasGuardadas > 0)
        m_largurasValidas = false;
}

void CMontaRelatorio::AdicionaLinha(const std::string& texto) {
    AbreLinha(Linha::Tipo::texto);
    std::memcpy(FimAberta(texto.size()), texto.data(), texto.size());
    m_tamanhoAberta = texto.size();
    FinalizaLinha();
}

void CMontaRelatorio::AdicionaLinhaPaginaFinal(const std::string& texto) { m_final.push_back(texto); }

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

void CMontaRelatorio::SetColunasChave(std::vector<int32_t> campos) { m_chaves = std::move(campos); }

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

HRESULT CMontaRelatorio::GeraRelatorio() {
    if (!m_aberto) return E_UNEXPECTED;
    if (m_linhaAberta) FinalizaLinha();
    const Formato formato = m_formato;
    HRESULT hr = S_OK;
    // Without a QGuiApplication the program cannot draw a PDF.
    if (formato == Formato::pdf && !PdfDisponivel()) return E_UNEXPECTED;
    // A document written while its lines were made, still what the report
    // would write, is all but done; else it is written from the stored lines.
    const bool valido = CorrenteValido();
    if (std::unique_ptr<CDocumentoCorrente> corrente = std::move(m_corrente); valido) {
        if (const int erro = ErroLinhas(); erro != 0) return HResultErrno(erro);
        CDescritor substituida;
        hr = corrente->Termina(m_pasta.Fd(), m_nomeArquivo, m_final, &substituida);
        FechaSubstituida(std::move(substituida));
        return Gravado(hr);
    }
    // The document goes to the file as it is laid out, a block at a time.
    CDescritor substituida;
    hr = GravaAtomico(m_pasta.Fd(), m_nomeArquivo, m_espaco, &substituida, [&](CSaidaRelatorio& saida) {
        if (formato == Formato::pdf)
            Pdf(saida);
        else if (formato == Formato::csv)
            Csv(saida);
        else
            Texto(saida);
        return ErroLinhas();
    });
    FechaSubstituida(std::move(substituida));
    return Gravado(hr);
}

// A report written counts in its client's share; one refused for want of
// room says why in the program's log.
HRESULT CMontaRelatorio::Gravado(HRESULT hr) {
    if (SUCCEEDED(hr)) {
        felvor::AnotaRelatorioDoCliente(m_raiz, m_cliente, m_arquivo.substr(m_raiz.size()));
        if (m_avisoGravado) m_avisoGravado(m_arquivo);
    } else if (hr == HResultErrno(ENOSPC)) {
        LogSemEspaco(m_cliente, m_arquivo,
                     "passaria da parte do cliente (EspacoPorClienteKB) ou dos relatórios (EspacoTotalKB), ou "
                     "deixaria o disco sem a reserva (ReservaDiscoKB)");
    }
    return hr;
}
