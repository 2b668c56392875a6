/*
 * Builds file names from folder, prefix, an optional period part and extension, finds which of
 * them exist, and wraps the record file operations of the base class so that they answer an
 * HRESULT instead of a message number. Period codes are turned into digits by the naming methods
 * and back into codes by the enumerations, so both directions must keep the same ranges and bases.
 * The text and byte methods each open, position, transfer and close in one call. VerificaArquivo
 * instead leaves the file open, which DimensionaCacheArquivo needs. The two stat-based queries
 * leave the object's open file alone.
 */
#include "foundation/files/ZTArqEx_.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/win/FileShare.h"
#include "platform/win/System.h"

namespace {

// Packs the message number into the low 16 bits of a failure code: 16055 (0x3EB7) becomes
// 0x80043EB7.
HRESULT ParaHResult(int numero) {
    return numero == 0 ? S_OK : static_cast<HRESULT>(0x80040000u | static_cast<uint32_t>(numero));
}

// Folds only ASCII a-z; accented letters and other bytes must match exactly.
bool IguaisSemCaixa(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z') ca -= 32;
        if (cb >= 'a' && cb <= 'z') cb -= 32;
        if (ca != cb) return false;
    }
    return true;
}

// Fails on an empty text or a non-digit. There is no overflow check, so callers pass short pieces,
// four digits at the longest here.
bool Digitos(const std::string& s, int* valor) {
    int v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *valor = v;
    return !s.empty();
}

bool ExisteCaminho(const std::string& caminho) {
    DWORD erro = 0;
    SharedFile f = SharedFile::Open(caminho, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    OPEN_EXISTING, &erro);
    // A file that is there but cannot be opened, for instance because it is held elsewhere, still
    // counts as existing.
    return f.valid() || erro != ERROR_FILE_NOT_FOUND;
}

// Names of prefix + `largura` characters + extension in the folder, the middle part handed to `aceita`.
template <typename F>
HRESULT Percorre(const std::string& pasta, const std::string& prefixo, const std::string& extensao, size_t largura,
                 F aceita) {
    DIR* d = ::opendir(pasta.empty() ? "." : pasta.c_str());
    if (!d) return HRESULT_FROM_WIN32(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                                          : Win32ErrorFromErrno(errno));
    while (const dirent* e = ::readdir(d)) {
        const std::string nome = e->d_name;
        // The exact length is checked first, which keeps the substr calls below in range and stops
        // prefix and extension from overlapping.
        if (nome.size() != prefixo.size() + largura + extensao.size()) continue;
        if (!IguaisSemCaixa(nome.substr(0, prefixo.size()), prefixo)) continue;
        if (!IguaisSemCaixa(nome.substr(nome.size() - extensao.size()), extensao)) continue;
        aceita(nome.substr(prefixo.size(), largura));
    }
    ::closedir(d);
    return S_OK;
}

}  // namespace

CZTArqEx_::CZTArqEx_() = default;
CZTArqEx_::~CZTArqEx_() = default;

std::string CZTArqEx_::SetExtensao(const std::string& extensao) {
    std::string anterior = m_extensao;
    // "DAT" is stored as ".DAT"; an empty extension stays empty, with no dot.
    m_extensao = (!extensao.empty() && extensao[0] != '.') ? "." + extensao : extensao;
    return anterior;
}

std::string CZTArqEx_::SetPasta(const std::string& pasta) {
    std::string anterior = m_pasta;
    m_pasta = pasta;
    return anterior;
}

// The parts are joined as they stand, so a non-empty folder must already end in its separator.
std::string CZTArqEx_::NomeArquivo() const { return m_pasta + GetPrefixo() + m_extensao; }

std::string CZTArqEx_::NomeArquivoMes(uint16_t ma) const {
    // The range is January 1927 (949) to December 2026 (2148), exactly one hundred years, so two
    // year digits identify one year. Code 949 gives month 948 % 12 + 1 = 1 and year 1848 + 79 =
    // 1927, hence "0127". Widening it would make two codes share a name.
    if (ma < 949 || ma > 2148) return {};
    const int mes = (ma - 1) % 12 + 1;
    const int ano = 1848 + (ma - 1) / 12;
    char texto[8];
    std::snprintf(texto, sizeof(texto), "%02d%02d", mes, ano % 100);
    return m_pasta + GetPrefixo() + texto + m_extensao;
}

std::string CZTArqEx_::NomeArquivoDia(uint16_t codigo) const {
    // The middle part is a four-digit year and a month: code 1 gives total 22176, hence "184801",
    // and 34440 gives "471712".
    if (codigo == 0 || codigo > 34440) return {};
    const int total = codigo + 22176 - 1;
    char texto[12];
    std::snprintf(texto, sizeof(texto), "%04d%02d", total / 12, total % 12 + 1);
    return m_pasta + GetPrefixo() + texto + m_extensao;
}

bool CZTArqEx_::ExisteArquivo() const { return ExisteCaminho(NomeArquivo()); }

bool CZTArqEx_::ExisteArquivoMes(uint16_t ma) const {
    const std::string nome = NomeArquivoMes(ma);
    // A code out of range yields an empty name and is answered as absent without trying to open
    // anything.
    return !nome.empty() && ExisteCaminho(nome);
}

bool CZTArqEx_::ExisteArquivoDia(uint16_t codigo) const {
    const std::string nome = NomeArquivoDia(codigo);
    return !nome.empty() && ExisteCaminho(nome);
}

HRESULT CZTArqEx_::EnumeraMeses(std::set<uint16_t>& meses) const {
    meses.clear();
    return Percorre(m_pasta, GetPrefixo(), m_extensao, 4, [&](const std::string& meio) {
        int mes = 0;
        int ano = 0;
        if (!Digitos(meio.substr(0, 2), &mes) || !Digitos(meio.substr(2, 2), &ano) || mes < 1 || mes > 12) return;
        // The pivot mirrors the range of NomeArquivoMes: 27 to 99 mean 1927 to 1999, 00 to 26 mean
        // 2000 to 2026. "0527" becomes 79 * 12 + 5 = 953.
        ano += ano < 27 ? 2000 : 1900;
        meses.insert(static_cast<uint16_t>((ano - 1848) * 12 + mes));
    });
}

HRESULT CZTArqEx_::EnumeraDias(std::set<uint16_t>& dias) const {
    dias.clear();
    return Percorre(m_pasta, GetPrefixo(), m_extensao, 6, [&](const std::string& meio) {
        int ano = 0;
        int mes = 0;
        if (!Digitos(meio.substr(0, 4), &ano) || !Digitos(meio.substr(4, 2), &mes) || mes < 1 || mes > 12) return;
        // Inverse of NomeArquivoDia: "184801" gives 1848 * 12 + 1 - 22176 = 1. Four digits can
        // name years outside the code range, so the result is checked before it is narrowed to 16
        // bits.
        const int codigo = ano * 12 + mes - 22176;
        if (codigo >= 1 && codigo <= 34440) dias.insert(static_cast<uint16_t>(codigo));
    });
}

HRESULT CZTArqEx_::VerificaArquivo(const std::string& caminho, int32_t tamanhoRegistro, bool verificaTamanho) {
    int r = Abre(caminho.c_str(), 'L', tamanhoRegistro, 1, 1);
    // A missing or busy file gets one second attempt after 10 ms; other errors are answered at
    // once.
    if (r == ZTARQ_NAO_ENCONTRADO || r == ZTARQ_COMPARTILHAMENTO) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        r = Abre(caminho.c_str(), 'L', tamanhoRegistro, 1, 1);
    }
    if (r) return ParaHResult(r);
    // With records of 200 bytes, a length of 750 leaves 150 over and is refused. The file stays
    // open on this answer as well as on S_OK.
    if (verificaTamanho && tamanhoRegistro > 0 && GetTamanhoArquivo() % tamanhoRegistro != 0)
        return ZTARQ_E_TAMANHO_INVALIDO;
    return S_OK;
}

HRESULT CZTArqEx_::QuantidadeRegistros(const std::string& caminho, int32_t tamanhoRegistro, int32_t* quantidade) {
    if (!quantidade || tamanhoRegistro <= 0) return ParaHResult(ZTARQ_ARGUMENTO_INVALIDO);
    *quantidade = 0;
    struct stat st {};
    // A missing file is a success with zero records, whereas TamanhoArquivo answers an error for
    // it.
    if (::stat(caminho.c_str(), &st) != 0) return errno == ENOENT ? S_OK : HRESULT_FROM_WIN32(Win32ErrorFromErrno(errno));
    // Record 0 is not counted and a partial last record is dropped: 750 bytes at 200 each give 3 -
    // 1 = 2. An empty file gives -1, raised to 0 below.
    const int64_t n = st.st_size / tamanhoRegistro - 1;
    *quantidade = n < 0 ? 0 : static_cast<int32_t>(n);
    return S_OK;
}

HRESULT CZTArqEx_::TamanhoArquivo(const std::string& caminho, int32_t* tamanho) {
    if (!tamanho) return ParaHResult(ZTARQ_ARGUMENTO_INVALIDO);
    *tamanho = 0;
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) return HRESULT_FROM_WIN32(Win32ErrorFromErrno(errno));
    *tamanho = static_cast<int32_t>(static_cast<uint32_t>(st.st_size));
    return S_OK;
}

HRESULT CZTArqEx_::AcrescentaTexto(const std::string& caminho, const char* texto, int32_t* offset) {
    if (!texto || !offset) return ParaHResult(ZTARQ_ARGUMENTO_INVALIDO);
    // The closing zero is stored too, because LeTexto ends the text at the first zero byte; "abc"
    // takes 4 bytes.
    const int32_t tamanho = static_cast<int32_t>(std::strlen(texto)) + 1;
    int r = Abre(caminho.c_str(), 'G', tamanho, 1, 1);
    int fim = 0;
    // The end position is taken before writing, as it is the offset the caller later hands to
    // LeTexto. It is passed on only if the write succeeds.
    if (r == 0) r = Posiciona('F', 0, &fim);
    if (r == 0) r = GravaDados(tamanho, texto);
    Fecha();
    if (r) return ParaHResult(r);
    *offset = fim;
    return S_OK;
}

HRESULT CZTArqEx_::LeTexto(const std::string& caminho, int32_t offset, int32_t tamanho, std::string* texto) {
    if (!texto || tamanho < 0) return ParaHResult(ZTARQ_ARGUMENTO_INVALIDO);
    texto->clear();
    std::string dados(static_cast<size_t>(tamanho), '\0');
    // The record length given to Abre is kept at 1 or more, even for an empty read.
    int r = Abre(caminho.c_str(), 'L', tamanho > 0 ? tamanho : 1, 0, 1);
    int ignorado = 0;
    if (r == 0) r = Posiciona('P', offset, &ignorado);
    if (r == 0) r = LeDados(tamanho, dados.data());
    Fecha();
    if (r) return ParaHResult(r);
    // Going through c_str() cuts the text at its first zero, so `tamanho` may reach past the end
    // of the text but must lie within the file.
    texto->assign(dados.c_str());
    return S_OK;
}

HRESULT CZTArqEx_::GravaBytes(const std::string& caminho, int32_t* offset, const void* dados, int32_t tamanho) {
    if (!offset || tamanho < 0 || (!dados && tamanho > 0)) return ParaHResult(ZTARQ_ARGUMENTO_INVALIDO);
    int r = Abre(caminho.c_str(), 'G', tamanho > 0 ? tamanho : 1, 1, 1);
    int onde = *offset;
    if (r == 0) {
        // A rewrite must land inside the file; only an append makes it longer.
        int ignorado = 0;
        // Offset 0 asks for an append, so the start of the file cannot be rewritten here. After an
        // append the caller receives the position used; after a rewrite the offset is unchanged.
        r = *offset == 0 ? Posiciona('F', 0, &onde) : Posiciona('P', *offset, &ignorado);
    }
    if (r == 0) r = GravaDados(tamanho, dados);
    if (r == 0) LimpaCache();
    Fecha();
    if (r) return ParaHResult(r);
    *offset = onde;
    return S_OK;
}

HRESULT CZTArqEx_::DimensionaCacheArquivo() {
    // Sizes the cache to the whole file, so the file must be open already; the text and byte
    // methods have closed theirs by the time they return.
    if (!EstaAberto()) return ParaHResult(ZTARQ_FALHA);
    AlocaCache(GetTamanhoArquivo());
    return S_OK;
}
