#pragma once
// What every file of the fiscal menu shares: the period dialog's request and
// its checks, the file's name, the question before replacing a file, the
// writing under a temporary name (fsync, signature, rename; nothing left on a
// failure or a cancel), the progress of a long file and the closing message
// with the file's MD5. The dialogs themselves are behind IJQLDialogos: the Qt
// ones live in libnuvrelqt.so (loaded by name when first needed), tests
// install their own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How a period is given.
enum class EFaixaFiscal : uint8_t { Nenhuma = 0, Datas = 1, COO = 2 };

// One kind of file the dialog offers (radio buttons when more than one).
struct STipoArquivoFiscal {
    std::string texto;     // CP1252
    bool coo = false;      // may be asked by a COO range (else by dates only)
};

// What the period dialog asks.
struct SPedidoPeriodo {
    std::string titulo;                       // caption, CP1252
    std::string entrada;                      // the entry: its folder is remembered under this label
    bool faixa = true;                        // false: only the output folder (master-data files)
    std::vector<STipoArquivoFiscal> tipos;    // at least one when `faixa`
    std::string marca;                        // text of a check box; empty: none
};

// What the operator gave.
struct SPeriodoFiscal {
    size_t tipo = 0;                          // index in SPedidoPeriodo::tipos
    EFaixaFiscal faixa = EFaixaFiscal::Nenhuma;
    uint32_t inicio = 0, fim = 0;             // day numbers (DMA) or COOs; 0 = empty
    std::string pasta;                        // output folder, CP1252
    bool marcado = false;                     // the check box
};

// The dialog's fields a refusal gives the focus to.
enum ECampoPeriodo : int { CampoInicio = 1, CampoFim = 2, CampoPasta = 3 };
struct SRecusaPeriodo {
    int campo = 0;
    std::string mensagem;                     // CP1252
};

// Limits of a period.
inline constexpr uint16_t kPrimeiroAnoFiscal = 1927, kUltimoAnoFiscal = 2026;
inline constexpr uint32_t kMaiorCOO = 999999;

// Nothing when the period may be used; else the field to focus and why.
// The folder is checked for being given and existing.
std::optional<SRecusaPeriodo> ConferePeriodo(const SPedidoPeriodo& pedido, const SPeriodoFiscal& periodo);

// The installation's folder "PAF" (ending with '/'), created with mode 0700
// when missing; the default output folder.
std::string PastaPAFPadrao();

// "<kind>_<serial>_<suffix>.txt"; the suffix is SufixoPeriodo's.
std::string NomeArquivoFiscal(const std::string& tipo, const std::string& serie, const std::string& sufixo);
// ddmmyyyy of the first day, or "<first>-<last>" of a COO range (six digits each).
std::string SufixoPeriodo(const SPeriodoFiscal& periodo);
// ddmmyyyy of a day number.
std::string DiaParaNome(uint16_t dia);

class IJQLProgresso {
public:
    virtual ~IJQLProgresso() = default;
    // `feitos` of the total done; false when the operator cancelled.
    virtual bool Avanca(size_t feitos) = 0;
};

class IJQLDialogos {
public:
    virtual ~IJQLDialogos() = default;
    // Shows the period dialog; false when cancelled. `periodo` comes filled
    // with the defaults and leaves with what was accepted.
    virtual bool PedePeriodo(const SPedidoPeriodo& pedido, SPeriodoFiscal& periodo) = 0;
    // A progress bar with Cancel for a file of `total` lines.
    virtual std::unique_ptr<IJQLProgresso> AbreProgresso(const std::string& titulo, size_t total) = 0;
};

// Installs the dialogs for the whole process (null: the Qt ones, loaded by
// name when a Qt application runs). Returns the previous ones.
std::shared_ptr<IJQLDialogos> JQLDefineDialogos(std::shared_ptr<IJQLDialogos> dialogos);
// The dialogs in force; null when none can be shown (no Qt application).
std::shared_ptr<IJQLDialogos> JQLDialogos();

// Files of more lines than this show a progress bar.
inline constexpr size_t kLinhasSemProgresso = 1000;

// The one writer of the fiscal menu's own files: lines into an open file,
// each ended by CR LF, in blocks of 64 KiB, so a file is never held whole. A
// progress bar with Cancel over the lines announced by Previstas when they
// are more than kLinhasSemProgresso, moved every 100 lines and at the end.
class CSaidaLinhas {
public:
    CSaidaLinhas(int fd, std::string titulo);
    CSaidaLinhas(const CSaidaLinhas&) = delete;
    CSaidaLinhas& operator=(const CSaidaLinhas&) = delete;
    // The number of lines the file will have, before the first.
    void Previstas(size_t total);
    // False on a write failure or a cancel (`Cancelado` tells which): stop there.
    bool Linha(const std::string& linha);
    // The last block and the last step of the bar; false as Linha.
    bool Conclui();
    bool Cancelado() const { return m_cancelado; }

private:
    bool Esvazia();
    int m_fd;
    std::string m_titulo;
    std::string m_bloco;
    size_t m_feitas = 0;
    bool m_cancelado = false;
    std::unique_ptr<IJQLProgresso> m_progresso;
};

// Makes a file's lines into the writer; false when the writer refused one
// (stop there) or the lines could not be made.
using GeradorLinhas = std::function<bool(CSaidaLinhas&)>;
// The lines of a vector (which outlives the generator), announced and written.
GeradorLinhas LinhasProntas(const std::vector<std::string>& linhas);

// One file of the fiscal menu, from the question about an existing file to
// the closing message. Whatever does not reach Conclui leaves no file.
class CArquivoFiscal {
public:
    explicit CArquivoFiscal(std::string caminho);
    ~CArquivoFiscal();
    CArquivoFiscal(const CArquivoFiscal&) = delete;
    CArquivoFiscal& operator=(const CArquivoFiscal&) = delete;

    const std::string& Caminho() const { return m_caminho; }
    // The temporary name beside it, which a writer (the printer) fills.
    const std::string& Temporario() const { return m_temporario; }
    // False when the file exists and the operator answered No to
    // "Substituir <name>?".
    bool PodeGravar() const;
    // Writes the lines, each ended by CR LF, into the temporary file; a
    // progress bar for more than kLinhasSemProgresso lines. False (nothing
    // left) on a write failure or a cancel.
    bool GravaLinhas(const std::vector<std::string>& linhas, const std::string& titulo);
    // Writes into the temporary file the lines `gera` makes, as it makes
    // them. False (nothing left) on a write failure, a cancel (then
    // `*cancelado` is true) or `gera`'s false; an exception from `gera`
    // leaves nothing either and goes on to the caller.
    bool GravaLinhas(const std::string& titulo, const GeradorLinhas& gera, bool* cancelado = nullptr);
    // The temporary file made durable, signed and renamed over the final
    // name; `md5` receives the final file's digest. False (nothing left) on
    // any failure.
    bool Conclui(std::string* md5);
    // Removes the temporary file.
    void Descarta();

private:
    std::string m_caminho;
    std::string m_temporario;
    bool m_concluido = false;
};

// "Arquivo gerado: <path>\nMD5: <digest>" for each file, in one box.
std::string TextoArquivosGerados(const std::vector<std::pair<std::string, std::string>>& arquivos);
void MostraArquivosGerados(const std::vector<std::pair<std::string, std::string>>& arquivos);
// The library's own file reader: the whole of a regular file (nothing when
// it cannot be opened or read).
std::optional<std::string> JQLLeArquivo(const char* caminho, int flagsExtras = 0);

// A message box of the fiscal menu (caption "Tovra ECF").
void MostraAvisoFiscal(const std::string& texto, bool erro);
