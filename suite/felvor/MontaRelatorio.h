#pragma once
// Felvor: the servers' report builder. A report is opened with its company,
// module and report id, the output file and its name; the caller asks which
// fields the user chose (HKCU "Software\ZT Rezoruvi\Relatorios\<module>\<id>",
// value "Campos", e.g. "605,601"; without it every field of the module's
// catalogue in order), declares the columns with the first line, hands over
// one text per chosen field and line, and GeraRelatorio writes the document.
//
// The document follows the output file's name: ".csv" a CSV for a
// spreadsheet, ".pdf" a PDF of the text pages (its font chosen and measured
// by Qt: needs the program's QGuiApplication), anything else plain text (Windows-1252, CR LF,
// pages with a heading). It is written to a hidden temporary beside the file
// (".<file>.XXXXXX") and renamed over the file, so a failed report leaves the
// old file as it was; what a killed report left there the next one removes.
//
// A client names the file, so a report is written only inside the company's
// subfolder of the installation's reports folder (PastaRelatorios()): the
// name is taken relative to that subfolder, or, when absolute, must already
// lie inside it. "..", a symbolic link on the way or at the file, a folder
// that does not exist, or a name outside answer E_INVALIDARG and touch
// nothing. The folders are created 0700 the first time they are needed.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/dates/DMA.h"
#include "platform/win/Descritor.h"
#include "platform/win/WinTypes.h"
#include "suite/felvor/CatalogoCampos.h"
#include "suite/felvor/EspacoRelatorio.h"

// Column kinds.
enum : int32_t {
    kRelTipoTexto = 1,
    kRelTipoValor = 32,
    kRelTipoQuantidade = 33,
    kRelTipoDesconto = 34,
};

// Control bytes at the start of a text line: 254 starts a page; 250 and 253
// mean nothing to this builder and are dropped.
inline constexpr unsigned char kRelNovaPagina = 254;

namespace felvor {
class CLugaresColunas;
}
class CSaidaRelatorio;
class CLinhasGuardadas;
class CDocumentoCorrente;
struct CMoldePaginas;

class CMontaRelatorio {
public:
    // One column declaration.
    struct Coluna {
        int32_t campo = 0;
        int32_t tipo = kRelTipoTexto;
        int32_t largura = 0;
        std::string titulo;
        bool operator==(const Coluna&) const = default;
    };
    // One body line as stored: a main line, a subordinate line, or a whole
    // text line; `bytes` is a text line's text, or the line's cells one after
    // the other, each as its width and its text's length (variable-length
    // numbers) and the text.
    struct Linha {
        enum class Tipo : uint8_t { principal, subordinada, texto } tipo = Tipo::principal;
        std::string_view bytes;
    };
    enum class Formato { texto, csv, pdf };

    CMontaRelatorio();
    virtual ~CMontaRelatorio();
    CMontaRelatorio(const CMontaRelatorio&) = delete;
    CMontaRelatorio& operator=(const CMontaRelatorio&) = delete;

    // Opens a report. E_INVALIDARG for a file name the company may not write
    // (see the head of this file), a folder as the file, or a report id that
    // the module's catalogue does not know; the catalogue's own failure when
    // it cannot be read. The file is not touched before GeraRelatorio (a
    // CSV's or a long text's temporary beside it is written as the lines
    // close).
    virtual HRESULT Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao,
                               const std::string& razaoSocial, const std::string& modulo,
                               const std::string& idRelatorio, const std::string& arquivo,
                               const std::string& nomeRelatorio, int32_t opcoes);
    // Forgets the report (the file untouched, its temporary removed).
    virtual void Finaliza();

    // The period of the heading; formato 1 shows four-digit years.
    void SetCabecalhoPeriodo(DMA inicio, DMA fim, int32_t formato);
    void SetCabecalhoAdicional(const std::string& texto);
    // The fields that identify a row (say the document and the item's code),
    // repeated on every PDF sheet a wide row continues on; those the user did
    // not choose are left out, and without any the first column is repeated.
    void SetColunasChave(std::vector<int32_t> campos);

    // --- Sales reports: whether the user's layout puts item lines under the
    // main line (HKCU value "LinhaSubordinada" of the report's key: "0" no,
    // "1" yes; missing: `padrao`).
    bool GetUtilizaLinhaSub(bool padrao) const;
    // --- end of sales reports

    int32_t GetQtdeCampos() const;
    // Whether the user chose the columns; false: every field of the
    // catalogue, in its order (the choice left empty or never made).
    bool CamposEscolhidos() const { return m_escolhaDoUsuario; }
    // A field's title in the module's catalogue (empty when not listed).
    std::string TituloCampo(int32_t campo) const;
    // The field number chosen at that index (from 0); E_INVALIDARG outside.
    HRESULT GetCampoEscolhido(int32_t indice, int32_t* campo) const;

    void InicializaLinha();
    void Adiciona(const std::string& texto, int32_t largura);
    // A line's cells handed over in one call: the same as Adiciona (on a
    // subordinate line AdicionaSubordinada) for each in turn, a main line
    // opened when none is. The texts are copied before it returns.
    struct TextoCelula {
        std::string_view texto;
        int32_t largura = 0;
    };
    void AdicionaCelulas(std::span<const TextoCelula> celulas);
    void FinalizaLinha();
    void InicializaLinhaSubordinada();
    void AdicionaSubordinada(const std::string& texto, int32_t largura);
    void FinalizaLinhaSubordinada();

    // Column declarations, in the order of the chosen fields. An empty title
    // takes the catalogue's.
    void AdicionaDetalhe(int32_t campo, int32_t tipo, int32_t largura, int32_t casas, const std::string& titulo,
                         bool visivel);
    void AdicionaDetalheSubordinada(int32_t campo, int32_t tipo, int32_t largura, int32_t casas, bool visivel);

    void AdicionaLinha(const std::string& texto);
    void AdicionaLinhaPaginaFinal(const std::string& texto);

    // Writes the document; E_UNEXPECTED when no report is open, the file
    // system's failure (the old file untouched) otherwise.
    HRESULT GeraRelatorio();
    // The full path of the open report's file (empty when none is open).
    const std::string& Arquivo() const { return m_arquivo; }
    // Told the full path of every report written (the server's log: no
    // report method answers the client with a path).
    void SetAvisoGravado(std::function<void(const std::string&)> aviso) { m_avisoGravado = std::move(aviso); }

    // The document's bytes as GeraRelatorio would write them (PDF: empty when
    // the program has no QGuiApplication).
    std::string Conteudo(Formato formato) const;
    // The text pages, each a list of lines without line ends.
    std::vector<std::vector<std::string>> Paginas() const;
    static Formato FormatoDoArquivo(const std::string& arquivo);

    // The stored lines' bytes held in memory (default kMemoriaLinhas): past
    // it, they go in blocks to an unnamed temporary file in the installation's
    // temporary folder, gone with the report. Set before the first line (the
    // tests make it small).
    void SetMemoriaLinhas(size_t bytes);
    static constexpr size_t kMemoriaLinhas = size_t(8) << 20;

    // Lines per page of the text and the PDF, heading included.
    static constexpr int kLinhasPagina = 64;
    // Indent of subordinate lines.
    static constexpr int kRecuoSubordinada = 4;

private:
    // Declares the column at *indice; whether its width or kind changed.
    bool Declara(std::vector<Coluna>& colunas, size_t* indice, Coluna coluna);
    std::vector<Coluna> ColunasPrincipais() const;
    void PoeCelulaGuardada(const std::string& texto, int32_t largura);
    void PoeCelulasGuardadas(std::span<const TextoCelula> celulas);
    void AbreLinha(Linha::Tipo tipo);
    // Calls f(const Linha&) for each line handed over so far, in order (a
    // line still open is not among them).
    template <class F>
    void ParaCadaLinha(F&& f) const;
    // The errno of the lines' temporary file's first failure, else 0.
    int ErroLinhas() const;
    // Lays out the text pages into the sink: NovaPagina() before each page
    // but the first, Linha(escreve) for each line, where escreve(s) appends
    // the line (without its line end) to the string s.
    // destino.Linha(tipo, linha, escreve) also tells what the line is (and
    // for a main or subordinate line, its record). `linhasPagina`: lines a
    // page holds, its heading included.
    template <class Destino>
    void LayoutPaginas(Destino& destino, size_t linhasPagina = kLinhasPagina) const;
    // What every page repeats and how wide the lines are, as the lines and
    // declarations handed over so far make them.
    CMoldePaginas MoldePaginas(size_t linhasPagina = kLinhasPagina) const;
    void Csv(CSaidaRelatorio& saida) const;
    // The CSV's first row: "Linha" and the main columns' titles.
    std::string CabecalhoCsv() const;
    void Pdf(CSaidaRelatorio& saida) const;
    void Texto(CSaidaRelatorio& saida) const;

    // Closes the copy a report replaced on a thread of the builder's own:
    // the kernel frees the removed file's pages at that last close, which
    // for a large report takes a good part of writing it. The thread is
    // joined by the next such close and by the builder's end.
    void FechaSubstituida(CDescritor copia);
    HRESULT Gravado(HRESULT hr);
    std::thread m_fechaSubstituida;

    bool m_aberto = false;
    std::string m_razaoSocial;
    std::string m_nomeRelatorio;
    std::string m_arquivo;   // the full path, for the caller's log
    std::string m_nomeArquivo;   // its last component, in m_pasta
    std::string m_raiz;          // the reports folder
    std::string m_cliente;       // the client computer it is written for; empty: the back office's
    felvor::EspacoRelatorio m_espaco;
    CDescritor m_pasta;          // the open folder the file goes to
    std::function<void(const std::string&)> m_avisoGravado;
    DMA m_inicio = 0;
    DMA m_fim = 0;
    bool m_temPeriodo = false;
    bool m_anoQuatro = true;
    std::vector<std::string> m_adicionais;
    CCatalogoCampos m_catalogo;
    std::vector<int32_t> m_escolhidos;
    bool m_escolhaDoUsuario = false;
    std::string m_chaveEscolha;   // HKCU key of the user's choice
    std::vector<Coluna> m_colunas;
    std::vector<Coluna> m_colunasSubordinadas;
    std::vector<int32_t> m_chaves;   // the fields that identify a row
    // The lines closed so far, and the open one's cells.
    std::unique_ptr<CLinhasGuardadas> m_guardadas;
    // A text or CSV document written as its lines close (see
    // ComecaCorrente), and what it was started under: the CSV's header, the
    // text's mould. It is used only while the report still has them.
    std::string m_cabecalhoCorrente;
    std::unique_ptr<CMoldePaginas> m_moldeCorrente;
    std::unique_ptr<CDocumentoCorrente> m_corrente;   // after what it reads: gone first
    bool m_correnteIniciado = false;
    uint64_t m_versaoCorrente = 0;
    // Bumped by each declaration that changes a column.
    uint64_t m_versaoColunas = 0;
    // The stored lines' bytes.
    size_t m_bytesGuardados = 0;
    void ComecaCorrente();
    bool MoldeMantido() const;
    // Whether the document written as the lines closed is still this report's.
    bool CorrenteValido() const;
    // The stored lines' bytes before a text starts being written.
    static constexpr size_t kInicioTexto = size_t(1) << 20;
    Formato m_formato = Formato::texto;
    size_t m_memoriaLinhas = kMemoriaLinhas;
    Linha::Tipo m_tipoAberta = Linha::Tipo::principal;
    // The open line's bytes: the first m_tamanhoAberta of m_aberta (its
    // size is the room made so far, so a cell is written without growing it
    // byte by byte).
    std::string m_aberta;
    size_t m_tamanhoAberta = 0;
    std::string_view Aberta() const { return {m_aberta.data(), m_tamanhoAberta}; }
    // Room for `n` more bytes at the open line's end.
    char* FimAberta(size_t n);
    std::vector<std::string> m_final;
    bool m_linhaAberta = false;
    size_t m_detalhe = 0;
    size_t m_detalheSubordinada = 0;
    // The widest line of each kind, measured as it is closed against the
    // columns declared then (a text or PDF report), so the document is laid
    // out without reading the stored lines twice. A column declared again
    // with another width or kind after lines it measures were stored makes
    // the layout measure every line anew.
    void Mede();
    bool m_largurasValidas = false;
    // The open line measured cell by cell as it is handed over: its cells,
    // the next cell's place, its end; and the declarations made so far and
    // when it was opened (a line that declares columns is measured whole).
    uint32_t m_celulasAbertas = 0;
    size_t m_posicaoAberta = 0;
    // The declared columns' places for measuring a main or subordinate line
    // handed over in one call, and the declarations they were made from.
    std::unique_ptr<felvor::CLugaresColunas> m_lugaresPrincipal, m_lugaresSubordinada;
    uint64_t m_versaoLugaresPrincipal = 0, m_versaoLugaresSubordinada = 0;
    size_t m_fimAberta = 0;
    uint64_t m_declaracoes = 0;
    uint64_t m_declaracoesAbertura = 0;
    size_t m_largoPrincipal = 0;
    size_t m_largoSubordinada = 0;
    size_t m_largoTexto = 0;
    size_t m_principaisGuardadas = 0;
    size_t m_subordinadasGuardadas = 0;
};

// The installation's reports folder, ending with '/': HKLM
// "SOFTWARE\ZT Rezoruvi\Relatorios" value "Pasta", else $ZT_ROOT/relatorios/.
// Each company writes only below its own subfolder of it.
std::string PastaRelatorios();

// How text pages lie on landscape A4 PDF sheets in a fixed-pitch font of at
// least kPontosMinimoPdf points. A document whose text pages fit a sheet at
// that size (the font grown to fill it) gets one sheet per text page. A wider
// one is laid out in pages of as many lines as a sheet holds at its font (its
// own metrics), and each page goes on as many sheets as its columns ask, its
// columns continuing from one sheet to the next, a column never cut between
// two: every such sheet repeats the page's heading lines (their blank runs
// shrunk, or cut between words, to fit), the titles of its own columns, and
// on each row the report's key columns (SetColunasChave), which tie a row's
// pieces together; a whole text line continues on the next sheets, cut
// between words.
inline constexpr double kPontosMinimoPdf = 7.0;
// Whether this program can draw a PDF (it has a QGuiApplication).
bool PdfDisponivel();
// The PDF sheets of a document whose widest line holds `largo` characters and
// whose longest text page `linhas` lines (they choose the font), drawn one
// sheet at a time and handed to `escreve` a sheet at a time as it is written.
// Not valid (nothing written) without a QGuiApplication.
class CPdfRelatorio {
public:
    CPdfRelatorio(size_t largo, size_t linhas, const std::string& titulo,
                  std::function<void(const char*, size_t)> escreve);
    ~CPdfRelatorio();
    CPdfRelatorio(const CPdfRelatorio&) = delete;
    CPdfRelatorio& operator=(const CPdfRelatorio&) = delete;
    bool Valido() const { return m_dados != nullptr; }
    // Every text page fits a sheet as it is.
    bool Cabe() const { return m_cabe; }
    // What a sheet holds at the chosen font.
    size_t Caracteres() const { return m_caracteres; }
    size_t LinhasPorFolha() const { return m_linhasPorFolha; }
    double Pontos() const { return m_pontos; }
    // Draws one sheet (Windows-1252 lines, top to bottom).
    void Folha(const std::vector<std::string>& linhas);
    // Ends the document (its last bytes are written).
    void Termina();

private:
    struct Dados;
    std::unique_ptr<Dados> m_dados;
    bool m_cabe = false;
    size_t m_caracteres = 1;
    size_t m_linhasPorFolha = 1;
    double m_pontos = 0;
};
