/*
 * Stores and fetches variable-length records by byte offset, in two layers. The class opens the
 * file, makes sure of its magic, and then reads and writes at absolute positions, asking the
 * system for the file's size whenever a bound or the append position is needed. Record calls need
 * an open file and throw on a closed one. The free functions wrap the class and record each
 * exception they catch; the last two open and close the file around a single record.
 */
#include "foundation/files/ZTArqDyn.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/errors/ZTException.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Caminhos.h"
#include "platform/win/ExcecaoCapturada.h"

namespace {

constexpr char kMagica[2] = {'Z', 'T'};
constexpr const char* kPonteiroInvalido = "O ponteiro para o registro não é válido";

[[noreturn]] void FalhaArquivo(const std::string& caminho, int err, const char* operacao) {
    throw std::filesystem::filesystem_error(operacao, caminho, std::error_code(err, std::generic_category()));
}

// Win32 errors of an open back to an errno for the exception.
int ErrnoDe(DWORD erro) {
    // Errors not listed here become EIO, so the exception still carries a nonzero cause.
    switch (erro) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    default: return EIO;
    }
}

// Reads exactly n bytes at the offset; false at the end of the file.
bool LeEm(int fd, uint64_t offset, void* dados, size_t n, const std::string& caminho) {
    auto p = static_cast<char*>(dados);
    size_t total = 0;
    while (total < n) {
        // pread may return fewer bytes than asked, so the loop goes on from where it stopped. It
        // leaves the descriptor's own position alone.
        const ssize_t r = ::pread(fd, p + total, n - total, static_cast<off_t>(offset + total));
        if (r < 0) {
            if (errno == EINTR) continue;
            FalhaArquivo(caminho, errno, "leitura");
        }
        // An end reached halfway is also false, and the bytes already read stay in the buffer.
        if (r == 0) return false;
        total += static_cast<size_t>(r);
    }
    return true;
}

}  // namespace

CZTArqDyn::CZTArqDyn(const char* caminho, unsigned flags) { Abre(caminho, flags); }

void CZTArqDyn::Abre(const char* caminho, unsigned flags) {
    // One object can be opened again for another file; if the new open fails, the old file is
    // already closed.
    Fecha();
    m_caminho = caminho ? caminho : "";
    // The two low bits hold the access. Zero, and the unnamed value 3, leave it at reading.
    const unsigned acessoFlags = flags & 3u;
    DWORD acesso = GENERIC_READ;
    if (acessoFlags == modeWrite) acesso = GENERIC_WRITE;
    if (acessoFlags == modeReadWrite) acesso = GENERIC_READ | GENERIC_WRITE;
    DWORD compartilha = 0;
    // shareCompat and shareExclusive both fall to the default, which shares nothing.
    switch (flags & 0x70u) {
    case shareDenyWrite: compartilha = FILE_SHARE_READ; break;
    case shareDenyRead: compartilha = FILE_SHARE_WRITE; break;
    case shareDenyNone: compartilha = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: compartilha = 0; break;
    }
    const bool cria = (flags & modeCreate) != 0;
    const bool mantem = (flags & modeNoTruncate) != 0;
    // modeNoTruncate matters only together with modeCreate: it keeps an existing file's contents.
    // Without modeCreate the file must already exist.
    const DWORD criacao = cria ? (mantem ? OPEN_ALWAYS : CREATE_ALWAYS) : OPEN_EXISTING;

    DWORD erro = 0;
    m_arquivo = SharedFile::Open(m_caminho, acesso, compartilha, criacao, &erro);
    if (!m_arquivo.valid()) FalhaArquivo(m_caminho, ErrnoDe(erro), "abertura");

    const bool grava = (acesso & GENERIC_WRITE) != 0;
    char inicio[2] = {};
    // The size is tested first, so an empty or one-byte file counts as having no magic and is not
    // read.
    const uint64_t tamanho = Tamanho();
    const bool temMagica = tamanho >= 2 && LeEm(m_arquivo.fd(), 0, inicio, 2, m_caminho) &&
                           std::memcmp(inicio, kMagica, 2) == 0;
    if (temMagica) return;
    // A file without the magic is no variable-record file. Opened for writing
    // it is replaced by an empty one; a reader must not destroy it, so it
    // fails instead.
    if (!grava) {
        // Closed before the throw, so that EstaAberto answers false after a refused file.
        m_arquivo.Close();
        FalhaArquivo(m_caminho, EILSEQ, "arquivo sem a marca ZT");
    }
    if (::ftruncate(m_arquivo.fd(), 0) != 0) FalhaArquivo(m_caminho, errno, "abertura");
    // A file just created is empty and gets its magic here too.
    Escreve(0, kMagica, 2);
}

void CZTArqDyn::Fecha() { m_arquivo.Close(); }

void CZTArqDyn::Descarrega() {
    if (m_arquivo.valid()) ::fsync(m_arquivo.fd());
}

uint64_t CZTArqDyn::Tamanho() const {
    struct stat st {};
    // LeRegistro and GravaRegistro rely on this check to refuse a closed file before they touch
    // the descriptor.
    if (!m_arquivo.valid()) FalhaArquivo(m_caminho, EBADF, "arquivo fechado");
    if (::fstat(m_arquivo.fd(), &st) != 0) FalhaArquivo(m_caminho, errno, "tamanho");
    return static_cast<uint64_t>(st.st_size);
}

void CZTArqDyn::Escreve(uint64_t offset, const void* dados, size_t n) {
    auto p = static_cast<const char*>(dados);
    size_t total = 0;
    while (total < n) {
        const ssize_t w = ::pwrite(m_arquivo.fd(), p + total, n - total, static_cast<off_t>(offset + total));
        if (w < 0) {
            if (errno == EINTR) continue;
            // pwrite gives EBADF for a descriptor opened only for reading. The closed file was
            // ruled out earlier by Tamanho, so the cause is reported as denied access.
            FalhaArquivo(m_caminho, errno == EBADF ? EACCES : errno, "gravação");
        }
        // Without this a write that makes no progress would loop forever.
        if (w == 0) FalhaArquivo(m_caminho, ENOSPC, "gravação");
        total += static_cast<size_t>(w);
    }
}

uint16_t CZTArqDyn::GetTamanhoRegistro(unsigned offset) {
    if (!m_arquivo.valid()) FalhaArquivo(m_caminho, EBADF, "arquivo fechado");
    uint8_t b[2];
    if (!LeEm(m_arquivo.fd(), offset, b, 2, m_caminho)) FalhaArquivo(m_caminho, ENODATA, "fim do arquivo");
    // Low byte first: the bytes 03 00 give 3. The offset's range is checked by LeRegistro and
    // GravaRegistro before they call this.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

unsigned CZTArqDyn::LeRegistro(unsigned offset, char* buffer, unsigned tamanhoBuffer) {
    // Offsets 0 and 1 lie on the magic: no record starts there.
    if (offset < 2 || offset >= Tamanho()) throw CZTException(kPonteiroInvalido, 1, 0);
    const unsigned n = GetTamanhoRegistro(offset);
    // A record is read whole or not at all. A null buffer is accepted only for a record of length
    // zero.
    if (tamanhoBuffer < n || (!buffer && n > 0)) throw CZTException("Falha ao ler arquivo", 1, 8);
    // Widened before adding 2, so an offset near the 32-bit limit does not wrap round to the
    // start.
    if (!LeEm(m_arquivo.fd(), static_cast<uint64_t>(offset) + 2, buffer, n, m_caminho))
        FalhaArquivo(m_caminho, ENODATA, "fim do arquivo");
    return n;
}

// The offset goes in and out: 0 asks for a new record, another value names the one to rewrite, and
// on return it tells where the record lies.
void CZTArqDyn::GravaRegistro(unsigned* offset, const char* bytes, unsigned tamanho) {
    if (!offset) throw CZTException(kPonteiroInvalido, 1, 0);
    // The length field has 16 bits: a longer record would be stored cut and
    // read back as garbage.
    if (tamanho > kTamanhoMaximo) throw CZTException("Falha ao gravar arquivo", 1, ERROR_INVALID_PARAMETER);
    const uint64_t fim = Tamanho();
    if (*offset != 0) {
        if (*offset < 2 || *offset >= fim) throw CZTException(kPonteiroInvalido, 1, 0);
        // The comparison is with the length stored now, not with the space first taken. After
        // "abc" is rewritten as "xy" the length is 2, so a later "abc" is appended. The old
        // record's bytes stay in the file.
        if (GetTamanhoRegistro(*offset) < tamanho) *offset = 0;
    }
    // Length and bytes are joined in one buffer so that they go out in a single Escreve call.
    std::vector<char> registro(2 + static_cast<size_t>(tamanho));
    registro[0] = static_cast<char>(tamanho & 0xFF);
    registro[1] = static_cast<char>((tamanho >> 8) & 0xFF);
    if (tamanho) std::memcpy(registro.data() + 2, bytes, tamanho);
    if (*offset == 0) {
        // Offsets are 32-bit, so the end of the new record must not pass 0xFFFFFFFF.
        if (fim > 0xFFFFFFFFull - registro.size()) FalhaArquivo(m_caminho, EFBIG, "gravação");
        Escreve(fim, registro.data(), registro.size());
        *offset = static_cast<unsigned>(fim);
        return;
    }
    // Only the new length and bytes are written; what remains of a longer old record stays behind
    // them, outside the length.
    Escreve(*offset, registro.data(), registro.size());
}

// ---------------------------------------------------------------- C interface

HRESULT CriaArqDyn(const std::string& caminho) {
    try {
        if (ArquivoExiste(caminho)) return S_OK;
        // Created with its magic in one step: a program that opens it at the
        // same moment never sees it without the magic, and an existing one stays.
        const int err = ZTArqCriaComConteudo(caminho, kMagica, 2);
        // EEXIST means that another program made the file after the test above, so the file is
        // there as wanted.
        if (err != 0 && err != EEXIST) return ZTARQDYN_E_FALHA;
        return S_OK;
    } catch (...) {
        RegistraExcecaoCapturada("ZTArqDyn: CriaArqDyn");
        return ZTARQDYN_E_FALHA;
    }
}

HRESULT AbreArqDyn(const std::string& caminho, CZTArqDyn* arquivo, unsigned flags, BOOL criar) {
    if (!arquivo) return ZTARQDYN_E_FALHA;
    if (criar) {
        const HRESULT hr = CriaArqDyn(caminho);
        if (FAILED(hr)) return hr;
    }
    try {
        arquivo->Abre(caminho.c_str(), flags);
        return S_OK;
    } catch (...) {
        RegistraExcecaoCapturada("ZTArqDyn: AbreArqDyn");
        return ZTARQDYN_E_FALHA;
    }
}

HRESULT GravaArqDyn(CZTArqDyn* arquivo, const std::string& texto, unsigned* offset) {
    if (!arquivo || !offset) return ZTARQDYN_E_FALHA;
    // An empty text takes no record: the file is not touched, and offset 0 stands for it.
    if (texto.empty()) {
        *offset = 0;
        return S_OK;
    }
    try {
        // A plain cast would turn a size of 4294967299 into 3 and store a cut text. Held at
        // 0xFFFFFFFF, it is refused by GravaRegistro as too long.
        arquivo->GravaRegistro(offset, texto.data(), static_cast<unsigned>(std::min<size_t>(texto.size(), 0xFFFFFFFFu)));
        return S_OK;
    } catch (...) {
        RegistraExcecaoCapturada("ZTArqDyn: GravaArqDyn");
        return ZTARQDYN_E_FALHA;
    }
}

HRESULT LeArqDyn(CZTArqDyn* arquivo, unsigned offset, std::string* texto) {
    if (!arquivo || !texto) return ZTARQDYN_E_FALHA;
    texto->clear();
    try {
        // Room for the longest possible record, so the short-buffer failure cannot occur here.
        std::vector<char> buffer(CZTArqDyn::kTamanhoMaximo);
        const unsigned n = arquivo->LeRegistro(offset, buffer.data(), static_cast<unsigned>(buffer.size()));
        // The text ends at the first zero byte, even when the record goes on: "ab\0cd" has length
        // 5 and yields "ab".
        const void* zero = std::memchr(buffer.data(), '\0', n);
        const size_t ate = zero ? static_cast<size_t>(static_cast<const char*>(zero) - buffer.data()) : n;
        texto->assign(buffer.data(), ate);
        return S_OK;
    } catch (...) {
        RegistraExcecaoCapturada("ZTArqDyn: LeArqDyn");
        return ZTARQDYN_E_FALHA;
    }
}

HRESULT FechaArqDyn(CZTArqDyn* arquivo) {
    if (!arquivo) return ZTARQDYN_E_FALHA;
    try {
        arquivo->Fecha();
        return S_OK;
    } catch (...) {
        RegistraExcecaoCapturada("ZTArqDyn: FechaArqDyn");
        return ZTARQDYN_E_FALHA;
    }
}

HRESULT GravaArqDynArquivo(const std::string& caminho, const std::string& texto, unsigned* offset) {
    // The result is not needed: if no file could be made, the open below fails with the same code.
    CriaArqDyn(caminho);
    CZTArqDyn arquivo;
    // Other programs may read meanwhile, but not write, since the append position is taken from
    // the file's size.
    HRESULT hr = AbreArqDyn(caminho, &arquivo, CZTArqDyn::modeReadWrite | CZTArqDyn::shareDenyWrite, FALSE);
    if (SUCCEEDED(hr)) hr = GravaArqDyn(&arquivo, texto, offset);
    FechaArqDyn(&arquivo);
    return hr;
}

HRESULT LeArqDynArquivo(const std::string& caminho, unsigned offset, std::string* texto) {
    // Cleared here as well, because LeArqDyn is not reached when the open fails.
    if (texto) texto->clear();
    CZTArqDyn arquivo;
    HRESULT hr = AbreArqDyn(caminho, &arquivo, CZTArqDyn::modeRead | CZTArqDyn::shareDenyNone, FALSE);
    if (SUCCEEDED(hr)) hr = LeArqDyn(&arquivo, offset, texto);
    FechaArqDyn(&arquivo);
    return hr;
}
