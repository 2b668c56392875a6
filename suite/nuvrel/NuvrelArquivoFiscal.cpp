/*
 * Produces a fiscal text file from a checked period to a signed file with its MD5. ConferePeriodo
 * validates the request, and the naming helpers build the folder and file name. CArquivoFiscal
 * then works in two steps: GravaLinhas streams the lines through CSaidaLinhas into a hidden
 * temporary, and Conclui signs it and moves it to its final name. Until that move succeeds, the
 * final name is not written to and the destructor removes the temporary. Progress windows come
 * from a replaceable dialogs object, guarded by a mutex.
 */
#include "suite/nuvrel/NuvrelArquivoFiscal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "foundation/dates/DMA.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/text/Modulos.h"
#include "platform/win/ArquivoTemporario.h"
#include "platform/win/Descritor.h"
#include "platform/win/Library.h"
#include "platform/win/MessageBox.h"
#include "suite/nuvrel/Nuvrel.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr const char* kLegenda = "Tovra ECF";
constexpr size_t kBlocoSaida = 1 << 16;

// Guards g_dialogos, which JQLDefineDialogos replaces and JQLDialogos reads.
std::mutex g_mutexDialogos;
std::shared_ptr<IJQLDialogos> g_dialogos;

bool DiaNaJanela(uint32_t dia) {
    // Tested before the cast to the 16-bit DMA: 65537 would otherwise wrap to day 1 and be judged
    // as another date.
    if (dia == 0 || dia > 0xFFFF) return false;
    uint16_t d = 0, m = 0, a = 0;
    DesmontaDMA(static_cast<DMA>(dia), &d, &m, &a);
    return a >= kPrimeiroAnoFiscal && a <= kUltimoAnoFiscal;
}

// Pads to at least six digits: 25 gives "000025".
std::string SeisDigitos(uint32_t n) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%06u", n);
    return texto;
}

}  // namespace

// Answers the first refusal found, with the field it concerns, or nullopt when the request is
// good. The order matters: a missing date is reported as missing before the window test could call
// it out of range. Equal start and end are accepted, so one day or one COO is a valid period. When
// the request takes no range, only the folder is checked.
std::optional<SRecusaPeriodo> ConferePeriodo(const SPedidoPeriodo& pedido, const SPeriodoFiscal& periodo) {
    if (pedido.faixa) {
        if (periodo.faixa == EFaixaFiscal::Datas) {
            if (periodo.inicio == 0) return SRecusaPeriodo{CampoInicio, "Informe a data inicial do período."};
            if (periodo.fim == 0) return SRecusaPeriodo{CampoFim, "Informe a data final do período."};
            const std::string janela = "O dia deve estar entre 01/01/1927 e 31/12/2026.";
            if (!DiaNaJanela(periodo.inicio)) return SRecusaPeriodo{CampoInicio, janela};
            if (!DiaNaJanela(periodo.fim)) return SRecusaPeriodo{CampoFim, janela};
            if (periodo.fim < periodo.inicio)
                return SRecusaPeriodo{CampoFim, "A data final não pode ser anterior à data inicial."};
        } else if (periodo.faixa == EFaixaFiscal::COO) {
            // The bounds test must come first, since tipo indexes the list.
            const bool cooPermitido = periodo.tipo < pedido.tipos.size() && pedido.tipos[periodo.tipo].coo;
            if (!cooPermitido) return SRecusaPeriodo{CampoInicio, "Este arquivo é gerado apenas por datas."};
            const std::string faixa = "O COO deve estar entre 1 e 999999.";
            if (periodo.inicio < 1 || periodo.inicio > kMaiorCOO) return SRecusaPeriodo{CampoInicio, faixa};
            if (periodo.fim < 1 || periodo.fim > kMaiorCOO) return SRecusaPeriodo{CampoFim, faixa};
            if (periodo.fim < periodo.inicio)
                return SRecusaPeriodo{CampoFim, "O COO final não pode ser menor que o COO inicial."};
        } else {
            return SRecusaPeriodo{CampoInicio, "Informe o período por datas ou por COO."};
        }
    }
    if (periodo.pasta.empty()) return SRecusaPeriodo{CampoPasta, "Informe a pasta onde o arquivo será gravado."};
    std::error_code ec;
    // With the error code, a path that cannot be examined answers false instead of throwing, and
    // is refused like a missing folder.
    if (!std::filesystem::is_directory(periodo.pasta, ec))
        return SRecusaPeriodo{CampoPasta, "Diretório inválido ou inexistente."};
    return std::nullopt;
}

std::string PastaPAFPadrao() {
    std::string instalacao = PegaDiretorioInstalacao(kModuloCaixa);
    if (instalacao.empty() || instalacao.front() != '/') return {};
    // Keeps everything up to the last slash: "/a/b" becomes "/a/", while "/a/b/" stays as it is.
    // The slash is there, since the path starts with one.
    instalacao.erase(instalacao.rfind('/') + 1);
    const std::string pasta = ConcatenaCaminho(instalacao, "PAF/");
    // Only the last level is created. A folder left by an earlier run gives EEXIST, which counts
    // as success.
    if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return pasta;
}

std::string DiaParaNome(uint16_t dia) {
    uint16_t d = 0, m = 0, a = 0;
    DesmontaDMA(dia, &d, &m, &a);
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02u%02u%04u", unsigned{d}, unsigned{m}, unsigned{a});
    return texto;
}

// A COO range names both ends, so 1 to 25 gives "000001-000025". A date range names its first day
// only, so two ranges starting on the same day share a suffix.
std::string SufixoPeriodo(const SPeriodoFiscal& periodo) {
    if (periodo.faixa == EFaixaFiscal::COO) return SeisDigitos(periodo.inicio) + "-" + SeisDigitos(periodo.fim);
    return DiaParaNome(static_cast<uint16_t>(periodo.inicio));
}

std::string NomeArquivoFiscal(const std::string& tipo, const std::string& serie, const std::string& sufixo) {
    // The serial comes from the printer: only letters and digits go into a name.
    std::string limpa;
    for (char c : serie)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) limpa += c;
    return tipo + "_" + limpa + "_" + sufixo + ".txt";
}

// Installs the new dialogs and returns the previous ones, so a caller can put them back. The swap
// leaves the old object in the parameter, so it is not destroyed while the mutex is held.
std::shared_ptr<IJQLDialogos> JQLDefineDialogos(std::shared_ptr<IJQLDialogos> dialogos) {
    std::scoped_lock trava(g_mutexDialogos);
    std::swap(g_dialogos, dialogos);
    return dialogos;
}

std::shared_ptr<IJQLDialogos> JQLDialogos() {
    {
        // The lock covers only this copy and is released before the library is loaded. The
        // caller's shared pointer keeps the object alive even if it is replaced meanwhile.
        std::scoped_lock trava(g_mutexDialogos);
        if (g_dialogos) return g_dialogos;
    }
    // The Qt dialogs, through the platform's windows' loader (loaded once, for
    // the life of the process, in a program that holds Qt's widgets).
    using Fabrica = IJQLDialogos* (*)();
    // The loaded object is not stored in g_dialogos, so dialogs installed later still take
    // precedence. Without the library or its function the answer is null, and callers go on
    // without dialogs.
    const auto fabrica = reinterpret_cast<Fabrica>(FuncaoBibliotecaJanelas("nuvrelqt.dll", "JQLDialogosQt"));
    IJQLDialogos* dialogos = fabrica ? fabrica() : nullptr;
    // The Qt library keeps its object; a non-owning pointer.
    return dialogos ? std::shared_ptr<IJQLDialogos>(dialogos, [](IJQLDialogos*) {}) : nullptr;
}

CArquivoFiscal::CArquivoFiscal(std::string caminho) : m_caminho(std::move(caminho)) {
    const std::filesystem::path p(m_caminho);
    // Same folder as the final file, so the move stays within one file system: "/x/A.txt" is
    // written as "/x/.A.txt.tmp".
    m_temporario = (p.parent_path() / ("." + p.filename().string() + ".tmp")).string();
}

CArquivoFiscal::~CArquivoFiscal() {
    if (!m_concluido) Descarta();
}

// Asks the operator only when the final name is already taken; any answer but yes refuses.
bool CArquivoFiscal::PodeGravar() const {
    std::error_code ec;
    if (!std::filesystem::exists(m_caminho, ec)) return true;
    const std::string nome = std::filesystem::path(m_caminho).filename().string();
    return MessageBoxA(nullptr, ("Substituir " + nome + "?").c_str(), kLegenda, MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

CSaidaLinhas::CSaidaLinhas(int fd, std::string titulo) : m_fd(fd), m_titulo(std::move(titulo)) {}

// To be called before the lines are sent. A short listing, or one without dialogs, gets no
// progress window, and a second call does not open another.
void CSaidaLinhas::Previstas(size_t total) {
    if (total > kLinhasSemProgresso && !m_progresso)
        if (const auto dialogos = JQLDialogos()) m_progresso = dialogos->AbreProgresso(m_titulo, total);
}

// Collects lines and writes them in blocks of 65536 bytes or slightly more. False means stop:
// either the write failed or the operator cancelled, and only the latter sets m_cancelado, which
// lets the caller tell them apart.
bool CSaidaLinhas::Linha(const std::string& linha) {
    m_bloco += linha;
    m_bloco += "\r\n";
    ++m_feitas;
    if (m_bloco.size() >= kBlocoSaida && !Esvazia()) return false;
    if (m_progresso && m_feitas % 100 == 0 && !m_progresso->Avanca(m_feitas)) {
        m_cancelado = true;
        return false;
    }
    return true;
}

// Must follow the last line, or what remains in the block is never written.
bool CSaidaLinhas::Conclui() {
    if (!Esvazia()) return false;
    // The bar's last step, unless the last line already gave it.
    if (m_progresso && m_feitas % 100 != 0 && !m_progresso->Avanca(m_feitas)) m_cancelado = true;
    return !m_cancelado;
}

bool CSaidaLinhas::Esvazia() {
    const bool ok = m_bloco.empty() || EscreveTudo(m_fd, m_bloco);
    // Cleared even after a failed write, so the same block is not sent twice.
    m_bloco.clear();
    return ok;
}

GeradorLinhas LinhasProntas(const std::vector<std::string>& linhas) {
    // Holds a reference to the vector, not a copy: the list must outlive the generator.
    return [&linhas](CSaidaLinhas& saida) {
        saida.Previstas(linhas.size());
        for (const auto& linha : linhas)
            if (!saida.Linha(linha)) return false;
        return true;
    };
}

bool CArquivoFiscal::GravaLinhas(const std::vector<std::string>& linhas, const std::string& titulo) {
    return GravaLinhas(titulo, LinhasProntas(linhas));
}

bool CArquivoFiscal::GravaLinhas(const std::string& titulo, const GeradorLinhas& gera, bool* cancelado) {
    if (cancelado) *cancelado = false;
    // The fixed name goes first whatever a crash left under it; a temporary
    // not kept below is removed by its destructor, an exception included.
    CArquivoTemporario temporario(m_caminho, 0600, m_temporario);
    if (!temporario.Aberto()) return false;
    CSaidaLinhas saida(temporario.Fd(), titulo);
    // Each step runs only if the one before succeeded. Conclui flushes the last block, so it must
    // come before the close.
    const bool ok = gera(saida) && saida.Conclui() && temporario.Fecha();
    if (ok) temporario.Solta();   // kept for Conclui, which signs and renames it
    if (cancelado) *cancelado = saida.Cancelado();
    return ok;
}

// Call after a successful GravaLinhas. The file is synced, signed under its temporary name and
// then moved, so the final name never shows an unsigned file.
bool CArquivoFiscal::Conclui(std::string* md5) {
    char digesto[260] = {};
    bool ok = SincronizaArquivo(m_temporario) && _JQL_AssinarArquivo(m_temporario.c_str());
    PontoMorte(morte::ArquivoFiscalAssinado);
    ok = ok && ConcluiTemporario(m_temporario, m_caminho);
    if (!ok) {
        Descarta();
        return false;
    }
    // From here the destructor leaves the files alone. If the digest below fails, the answer is
    // false and md5 is untouched, but the signed file stays in place.
    m_concluido = true;
    // Taken from the final file, so the digest covers the signature line too.
    if (!_JQL_GerarMD5_Arquivo(m_caminho.c_str(), digesto)) return false;
    if (md5) *md5 = digesto;
    return true;
}

// The result is ignored: the temporary may be gone already, as when GravaLinhas failed and removed
// it.
void CArquivoFiscal::Descarta() { ::unlink(m_temporario.c_str()); }

// Separates the entries with a blank line and adds none after the last; an empty list gives an
// empty text.
std::string TextoArquivosGerados(const std::vector<std::pair<std::string, std::string>>& arquivos) {
    std::string texto;
    for (const auto& [caminho, md5] : arquivos) {
        if (!texto.empty()) texto += "\n\n";
        texto += "Arquivo gerado: " + caminho + "\nMD5: " + md5;
    }
    return texto;
}

void MostraArquivosGerados(const std::vector<std::pair<std::string, std::string>>& arquivos) {
    MostraAvisoFiscal(TextoArquivosGerados(arquivos), false);
}

void MostraAvisoFiscal(const std::string& texto, bool erro) {
    MessageBoxA(nullptr, texto.c_str(), kLegenda, MB_OK | (erro ? MB_ICONWARNING : MB_ICONINFORMATION));
}
