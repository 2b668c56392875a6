/*
 * Names, opens, reads and writes the coupon day files and the manual-sale file of one company.
 * CBolvarControleArquivo finds the company's data folder and builds the six file objects on it.
 * For each object, Reabre sets the day, mode and create flag, from which the path and the way of
 * opening follow. Reads and writes then pass through the shared helpers of CJQArquivo to the
 * CZTArqEx record layer. Results are 0 or an error number, and a failed close stops a change of
 * day or company.
 */
#include "servers/movement/cash/CaixaArquivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "platform/win/Descritor.h"
#include "servers/movement/RegistrosInteiros.h"

namespace {
constexpr int32_t kModuloTovra = 12;
}

// For example, 7 March 2024 with type "CC" gives "240307CC.DAT"; a null type adds nothing between
// date and extension.
std::string NomeArquivoDiaCaixa(uint16_t dma, const char* tipo) {
    if (dma == 0) return "";
    uint16_t dia = 0, mes = 0, ano = 0;
    DesmontaDMA(dma, &dia, &mes, &ano);
    char nome[64];
    std::snprintf(nome, sizeof nome, "%.2i%.2i%.2i%s.DAT", int(ano % 100), int(mes), int(dia), tipo ? tipo : "");
    return nome;
}

// ---------------------------------------------------------------- CJQArquivo

CJQArquivo::CJQArquivo(const std::string& pasta) : m_pasta(pasta) {}

CJQArquivo::~CJQArquivo() = default;

// The record files hold no text: the output is emptied, so a caller ignoring the error does not
// use old contents.
int CJQArquivo::LeTexto(int, std::string* texto) {
    if (texto) texto->clear();
    return ERRO_CX_TEXTO;
}

int CJQArquivo::Le(int posicao, void* buffer) { return LeRegistro(m_arquivo, posicao, buffer); }

int CJQArqCupomCabecalho::Le(int posicao, void* buffer) {
    const int r = CJQArquivo::Le(posicao, buffer);
    // A failed read, null buffer included, returns here before the bytes are scanned; record 0 is
    // exempt from the zero test.
    if (r != 0 || posicao < 1) return r;
    const auto* b = static_cast<const uint8_t*>(buffer);
    if (std::any_of(b, b + TamanhoRegistro(), [](uint8_t c) { return c != 0; })) return 0;
    return ZTARQ_REGISTRO_INCOMPLETO;
}

int CJQArquivo::GravaTexto(const std::string&, int) { return ERRO_CX_TEXTO; }

int CJQArquivo::Grava(const void* buffer, int* posicao) { return GravaRegistro(m_arquivo, buffer, posicao); }

int CJQArquivo::QtdRegistros(int* quantidade) {
    int32_t n = 0;
    // The count is set to 0 before anything can fail, so n is defined even when an error comes
    // back.
    const int r = ContaRegistrosInteiros(m_arquivo, &n);
    *quantidade = n;
    return r;
}

void CJQArquivo::GetNomeArquivo(std::string* nome) const { *nome = NomeArquivoData(m_data); }

int CJQArquivo::Abre() { return AbreArquivo(m_arquivo); }

int CJQArquivo::Fecha() { return FechaArquivo(m_arquivo); }

// An empty folder or an empty name (day 0 in a day file) gives an empty path, never a bare folder
// or file name.
void CJQArquivo::CaminhoCompleto(std::string* caminho) const {
    std::string nome;
    GetNomeArquivo(&nome);
    if (m_pasta.empty() || nome.empty())
        caminho->clear();
    else
        *caminho = ConcatenaCaminho(m_pasta, nome);
}

bool CJQArquivo::ExisteArquivo(uint16_t dma) const {
    const std::string nome = NomeArquivoData(dma);
    if (m_pasta.empty() || nome.empty()) return false;
    struct stat st {};
    const std::string caminho = ConcatenaCaminho(m_pasta, nome);
    if (::stat(caminho.c_str(), &st) == 0) return true;
    // Only a missing file or folder counts as absent. Another failure, such as denied permission,
    // answers true, so an unreachable file is not taken for a day without one.
    return errno != ENOENT && errno != ENOTDIR;
}

int CJQArquivo::Reabre(char modo, uint8_t criaArquivo, uint16_t dma) {
    if (modo != m_modo || dma != m_data || criaArquivo != m_criaArquivo) {
        // The old file is closed before the fields change; if that fails, the object still
        // describes the file it holds. With the same three values nothing is closed, and an
        // already open file is kept.
        const int r = Fecha();
        if (r != 0) return r;
        m_modo = modo;
        m_data = dma;
        m_criaArquivo = criaArquivo;
    }
    return Abre();
}

int CJQArquivo::AbreArquivo(CZTArqEx& arquivo) {
    if (arquivo.EstaAberto()) return 0;
    std::string caminho;
    CaminhoCompleto(&caminho);
    // Modes 'C' and 'G' ask for the file to be opened at once; other modes pass 0 and leave it to
    // the first use.
    const int abrirJa = (m_modo == 'C' || m_modo == 'G') ? 1 : 0;
    const int r = arquivo.Abre(caminho.c_str(), static_cast<char>(m_modo), TamanhoRegistro(), m_criaArquivo, abrirJa);
    // The cache is emptied here and after each write, so later reads do not return records held
    // from before.
    arquivo.LimpaCache();
    arquivo.SetLimpaCacheAposGravar(true);
    return r;
}

int CJQArquivo::FechaArquivo(CZTArqEx& arquivo) {
    arquivo.LimpaCache();
    if (!arquivo.EstaAberto()) return 0;
    return arquivo.Fecha();
}

int CJQArquivo::LeRegistro(CZTArqEx& arquivo, int posicao, void* buffer) {
    if (!buffer) return ERRO_CX_PONTEIRO;
    // The buffer must hold TamanhoRegistro() bytes. It is zeroed before the read and again after a
    // failed one, so no partial record reaches the caller.
    std::memset(buffer, 0, static_cast<size_t>(TamanhoRegistro()));
    if (posicao < 0) return ERRO_CX_ARGUMENTO;
    const int r = arquivo.LeRegistro(posicao, buffer);
    if (r != 0) std::memset(buffer, 0, static_cast<size_t>(TamanhoRegistro()));
    return r;
}

int CJQArquivo::GravaRegistro(CZTArqEx& arquivo, const void* buffer, int* posicao) {
    if (!buffer || !posicao) return ERRO_CX_PONTEIRO;
    if (*posicao < 0) return ERRO_CX_ARGUMENTO;
    return arquivo.GravaRegistro(buffer, posicao);
}

// The pair is one append of two records: it lands at the file's end on the
// record grid (the folder mark and the writer's open keep any other writer
// out); a torn file takes none, and only this append's own bytes are ever
// cut back (the record layer), never a pair an item points to.
int CJQArqCupomPisCofins::GravaPar(const void* dois, int* posicao) {
    if (!dois || !posicao) return ERRO_CX_PONTEIRO;
    // If closed, the file is opened with the day and mode last set, so Reabre must have chosen
    // them. `dois` must hold two adjacent records, 2 x 44 = 88 bytes.
    if (!m_arquivo.EstaAberto()) {
        const int r = Abre();
        if (r != 0) return r;
    }
    m_arquivo.LimpaCache();
    return m_arquivo.AcrescentaRegistros(dois, 2, posicao);
}

// ---------------------------------------------------------------- CBolvarControleArquivo

CBolvarControleArquivo::~CBolvarControleArquivo() { Libera(); }

// If a file of the previous company does not close, the old company and objects stay. On success,
// pointers taken earlier from the accessors are no longer valid.
int CBolvarControleArquivo::DefinePasta(const std::string& empresa) {
    const int r = Libera();
    if (r != 0) return r;
    m_empresa = empresa;
    return CriaArquivos();
}

// Only builds the objects; no file is opened until a day and mode are chosen.
int CBolvarControleArquivo::CriaArquivos() {
    if (m_empresa.empty()) return ERRO_CX_SEM_EMPRESA;
    m_pasta = PegaDiretorioDadosEmpresa(kModuloTovra, m_empresa);
    if (m_pasta.empty()) return ERRO_CX_SEM_PASTA;
    m_cabecalho = std::make_unique<CJQArqCupomCabecalho>(m_pasta);
    m_item = std::make_unique<CJQArqCupomItem>(m_pasta);
    m_parcela = std::make_unique<CJQArqCupomParcela>(m_pasta);
    m_cheque = std::make_unique<CJQArqCupomCheque>(m_pasta);
    m_pisCofins = std::make_unique<CJQArqCupomPisCofins>(m_pasta);
    m_infoRVM = std::make_unique<CJQArqCupomInfoRVM>(m_pasta);
    return 0;
}

int CBolvarControleArquivo::FechaTodos() {
    CJQArquivo* todos[] = {m_cabecalho.get(), m_item.get(), m_parcela.get(),
                           m_cheque.get(), m_pisCofins.get(), m_infoRVM.get()};
    for (CJQArquivo* a : todos) {
        // Objects not yet created are skipped, so this also works before a folder is defined.
        if (!a) continue;
        const int r = a->Fecha();
        if (r != 0) return r;
    }
    return 0;
}

int CBolvarControleArquivo::Libera() {
    // No object is released unless all six closed. After a failure the call can be repeated, since
    // closing a closed file returns 0.
    const int r = FechaTodos();
    if (r != 0) return r;
    m_cabecalho.reset();
    m_item.reset();
    m_parcela.reset();
    m_cheque.reset();
    m_pisCofins.reset();
    m_infoRVM.reset();
    return 0;
}
