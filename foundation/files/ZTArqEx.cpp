#include "foundation/files/ZTArqEx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "foundation/text/Texto.h"
#include "platform/win/ArquivoTemporario.h"
#include "platform/win/Descritor.h"
#include "platform/win/Registry.h"

namespace {

constexpr int kTentativas = 60;
constexpr int kCachePadrao = 32768;
constexpr DWORD kIdadeMaximaCache = 60000;
constexpr int kTamanhoCatalogo = 32;
constexpr const char* kCatalogo = "ZTCTLARQ.DAT";
constexpr const char* kChaveErros = "SOFTWARE\\ZT Rezoruvi\\Erros";

// The causes a file failure is sorted into before it becomes a message.
enum class Causa {
    generica,
    naoEncontrado,
    caminhoInvalido,
    muitosAbertos,
    acessoNegado,
    arquivoInvalido,
    diretorioCheio,
    posicionar,
    hardware,
    compartilhamento,
    bloqueio,
    discoCheio,
    fimArquivo,
};

Causa CausaDeWin32(DWORD erro) {
    switch (erro) {
    case ERROR_FILE_NOT_FOUND: return Causa::naoEncontrado;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return Causa::caminhoInvalido;
    case ERROR_TOO_MANY_OPEN_FILES: return Causa::muitosAbertos;
    case ERROR_ACCESS_DENIED: return Causa::acessoNegado;
    case ERROR_INVALID_HANDLE: return Causa::arquivoInvalido;
    case ERROR_SHARING_VIOLATION: return Causa::compartilhamento;
    case ERROR_LOCK_VIOLATION: return Causa::bloqueio;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return Causa::discoCheio;
    case ERROR_HANDLE_EOF: return Causa::fimArquivo;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_NOT_READY: return Causa::hardware;
    default: return Causa::generica;
    }
}

// Reads and writes on an open descriptor report errno; a write on a descriptor
// opened for reading only is what Windows calls access denied.
Causa CausaDeErrno(int err) {
    switch (err) {
    case ENOENT: return Causa::naoEncontrado;
    case ENOTDIR:
    case ENAMETOOLONG: return Causa::caminhoInvalido;
    case EMFILE:
    case ENFILE: return Causa::muitosAbertos;
    case EACCES:
    case EPERM:
    case EBADF:
    case EROFS: return Causa::acessoNegado;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Causa::discoCheio;
    case EIO: return Causa::hardware;
    case ESPIPE:
    case EINVAL:
    case EOVERFLOW: return Causa::posicionar;
    case EAGAIN: return Causa::bloqueio;
    default: return Causa::generica;
    }
}

// Read failures (also those of Fecha and Posiciona) mapped at once.
int MensagemLeitura(Causa c) {
    switch (c) {
    case Causa::posicionar: return ZTARQ_ERRO_POSICIONAR;
    case Causa::hardware: return ZTARQ_ERRO_HARDWARE;
    case Causa::acessoNegado: return ZTARQ_ACESSO_NEGADO;
    case Causa::arquivoInvalido: return ZTARQ_ARQUIVO_INVALIDO;
    case Causa::compartilhamento: return ZTARQ_COMPARTILHAMENTO;
    case Causa::bloqueio: return ZTARQ_BLOQUEIO;
    case Causa::fimArquivo: return ZTARQ_FIM_ARQUIVO;
    default: return ZTARQ_FALHA;
    }
}

// Every emptying of a cache anywhere in the process moves the generation on;
// a cache is trusted only while the generation it was filled under is current
// and some fill has happened since the last emptying.
std::atomic<int32_t> g_marcadorCache{-1};
std::atomic<uint64_t> g_geracaoCache{1};

DWORD (*g_fonteTicks)() = nullptr;

// The kernel's coarse monotonic clock: the cache's age is checked on every
// record read from it, and this clock is a read of the vDSO's data page (no
// system call, no hardware clock read), a few ms coarse against the 60 s limit.
DWORD AgoraMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<DWORD>(static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000);
}

// The cache's age runs on this source, which tests may pin.
DWORD Ticks() { return g_fonteTicks ? g_fonteTicks() : AgoraMs(); }

void EsperaMs(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Pasta(const std::string& caminho) {
    const auto p = caminho.find_last_of("/\\");
    return p == std::string::npos ? std::string() : caminho.substr(0, p + 1);
}

bool ExisteSemEscrita(const std::string& caminho) {
    struct stat st {};
    if (stat(caminho.c_str(), &st) != 0) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool Existe(const std::string& caminho) {
    struct stat st {};
    return stat(caminho.c_str(), &st) == 0;
}

int64_t TamanhoDescritor(int fd, int* err) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        *err = errno;
        return -1;
    }
    return st.st_size;
}

// Whole writes (a short write without an error is a full disk), with the
// reason kept.
bool EscreveTudo(int fd, const void* data, size_t n, int* err) {
    if (::EscreveTudo(fd, data, n)) return true;
    *err = errno;
    return false;
}

// Reads until n bytes or the end of the file; -1 on an error.
ssize_t LeTudo(int fd, void* data, size_t n, int* err) {
    auto p = static_cast<uint8_t*>(data);
    size_t total = 0;
    while (total < n) {
        const ssize_t r = ::read(fd, p + total, n - total);
        if (r < 0) {
            if (errno == EINTR) continue;
            *err = errno;
            return -1;
        }
        if (r == 0) break;
        total += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(total);
}

// Creates the file with its zero record 0, atomically: when another program
// creates it at the same moment, the records it has already written stay.
int CriaExclusivo(const std::string& caminho, int tamanhoRegistro) {
    std::unique_ptr<uint8_t[]> zeros(new uint8_t[static_cast<size_t>(tamanhoRegistro)]());
    const int err = ZTArqCriaComConteudo(caminho, zeros.get(), static_cast<size_t>(tamanhoRegistro));
    if (err == 0 || err == EEXIST) return 0;
    switch (CausaDeErrno(err)) {
    case Causa::naoEncontrado:
    case Causa::caminhoInvalido: return ZTARQ_CAMINHO_INVALIDO;
    case Causa::acessoNegado: return ZTARQ_ACESSO_NEGADO;
    case Causa::muitosAbertos: return ZTARQ_MUITOS_ABERTOS;
    case Causa::discoCheio: return ZTARQ_DISCO_CHEIO;
    case Causa::hardware: return ZTARQ_ERRO_HARDWARE;
    default: return ZTARQ_FALHA;
    }
}

struct Modo {
    DWORD acesso;
    DWORD compartilha;
    DWORD criacao;
};

bool ModoDe(char modo, Modo* m) {
    switch (modo) {
    case 'L': *m = {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING}; return true;
    case 'G': *m = {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING}; return true;
    case 'C': *m = {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS}; return true;
    default: return false;
    }
}

}  // namespace

CZTArqEx::CZTArqEx() = default;

CZTArqEx::~CZTArqEx() {
    Fecha();
    m_marca.Close();
}

void CZTArqEx::SetFonteTicks(DWORD (*fonte)()) { g_fonteTicks = fonte; }

// ---------------------------------------------------------------- cache

void CZTArqEx::EsvaziaCache() {
    // Only the part a read filled is ever read back (LeRegistro checks the
    // range against m_preenchidoCache): an emptied cache needs no zeroing.
    m_preenchidoCache = -1;
    g_marcadorCache = -1;
    g_geracaoCache.fetch_add(1);
}

void CZTArqEx::LimpaCache() { EsvaziaCache(); }

void CZTArqEx::AlocaCache(int size) {
    if (size <= 0) size = kCachePadrao;
    if (!m_cache || size != m_tamanhoCache) {
        // Not zeroed: a file opened costs no clearing of 32 KB (see EsvaziaCache).
        m_cache = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));
        m_tamanhoCache = size;
        m_preenchidoCache = -1;
    }
    EsvaziaCache();
}

bool CZTArqEx::CacheUtilizavel() const {
    if (g_marcadorCache.load() == -1 || !m_cache || m_preenchidoCache < 0) return false;
    if (m_geracaoCache != g_geracaoCache.load()) return false;
    if (m_limpaAposGravar && static_cast<DWORD>(Ticks() - m_tempoPreenchimento) > kIdadeMaximaCache) return false;
    return true;
}

// ---------------------------------------------------------------- open and close

int CZTArqEx::Abre(const char* path, char mode, int recordLength, int createFlag, int openNow) {
    const std::string novo = path ? path : "";
    if (m_cache && novo != m_caminho) {
        m_cache.reset();
        m_tamanhoCache = 0;
        EsvaziaCache();
    }
    // An object still open on another file, or in another mode, would go on
    // reading and writing the old one: close it before taking the new settings.
    if (m_aberto && (novo != m_caminho || mode != m_modo)) Fecha();
    if (novo != m_caminho) m_rasgadosLidos = false;
    m_caminho = novo;
    m_modo = mode;
    m_tamanhoRegistro = recordLength;
    m_criar = createFlag;
    if (!m_cache) {
        AlocaCache(kCachePadrao);
        return AbreComTentativas();
    }
    return openNow ? AbreComTentativas() : 0;
}

int CZTArqEx::AbreComTentativas() {
    if (m_aberto) return 0;
    Modo m{};
    if (m_caminho.empty() || !ModoDe(m_modo, &m)) return ZTARQ_ARGUMENTO_INVALIDO;
    // Every position is a multiple of the record length: none means no file.
    if (m_tamanhoRegistro <= 0) return ZTARQ_ARGUMENTO_INVALIDO;

    bool rastroFeito = false;
    for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
        DWORD erro = 0;
        SharedFile f = SharedFile::Open(m_caminho, m.acesso, m.compartilha, m.criacao, &erro);
        if (f.valid()) {
            m_arquivo = std::move(f);
            if (m_modo == 'C') LimpaErroRegistry();
            if (!m_cache) AlocaCache(kCachePadrao);
            m_aberto = true;
            return AposAbrir();
        }
        const Causa c = CausaDeWin32(erro);
        if (c == Causa::naoEncontrado) {
            if (m_criar) {
                const int r = CatalogaCriaArquivo(m_caminho.c_str(), m_modo, m_tamanhoRegistro);
                if (r > 0) Rastro();
                return r;
            }
            Rastro();
            return ZTARQ_NAO_ENCONTRADO;
        }
        // The trail holds the same name on every attempt: write it once.
        if (!rastroFeito) {
            Rastro();
            rastroFeito = true;
        }
        const bool ultima = tentativa == kTentativas;
        switch (c) {
        case Causa::caminhoInvalido: return ZTARQ_CAMINHO_INVALIDO;
        case Causa::arquivoInvalido: return ZTARQ_ARQUIVO_INVALIDO;
        case Causa::diretorioCheio: return ZTARQ_DIRETORIO_CHEIO;
        case Causa::muitosAbertos: if (ultima) return ZTARQ_MUITOS_ABERTOS; break;
        case Causa::compartilhamento: if (ultima) return ZTARQ_COMPARTILHAMENTO; break;
        case Causa::bloqueio: if (ultima) return ZTARQ_BLOQUEIO; break;
        case Causa::discoCheio: if (ultima) return ZTARQ_DISCO_CHEIO; break;
        case Causa::acessoNegado:
            if (ultima) return ExisteSemEscrita(m_caminho) ? ZTARQ_SOMENTE_LEITURA : ZTARQ_ACESSO_NEGADO;
            break;
        default: break;
        }
        if (!ultima) EsperaMs(10);
    }
    Rastro();
    return ZTARQ_FALHA;
}

int CZTArqEx::AposAbrir() { return 0; }

int CZTArqEx::Fecha() {
    m_rasgadosLidos = false;
    if (!m_aberto) return 0;
    m_arquivo.Close();
    m_aberto = false;
    return 0;
}

// ---------------------------------------------------------------- torn records

bool CZTArqEx::Rasgado(int n) {
    if (!m_rasgadosLidos) {
        m_rasgados.clear();
        CDescritor fd(::open((m_caminho + "-RASGADOS").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.Aberto()) {
            int32_t lidos[256];
            ssize_t k;
            while ((k = ::read(fd.Fd(), lidos, sizeof lidos)) > 0)
                m_rasgados.insert(m_rasgados.end(), lidos, lidos + k / static_cast<ssize_t>(sizeof(int32_t)));
            fd.Fecha();
        }
        m_rasgadosLidos = true;
    }
    return !m_rasgados.empty() && std::find(m_rasgados.begin(), m_rasgados.end(), n) != m_rasgados.end();
}

// ---------------------------------------------------------------- whole records

namespace {

std::string CaminhoNota(const std::string& caminho) { return caminho + "-GRAVANDO"; }

// The note of an append that has not finished: its first position and record
// count (a note of the position alone, as older writers left, is one record).
bool LeNota(const std::string& caminho, int32_t* posicao, int32_t* quantidade) {
    CDescritor fd(::open(CaminhoNota(caminho).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Aberto()) return false;
    int32_t nota[2] = {0, 1};
    const ssize_t k = ::read(fd.Fd(), nota, sizeof nota);
    if (k != static_cast<ssize_t>(sizeof(int32_t)) && k != static_cast<ssize_t>(sizeof nota)) return false;
    if (nota[0] < 1 || nota[1] < 1) return false;
    *posicao = nota[0];
    *quantidade = nota[1];
    return true;
}

// The bytes a note covers: from its position to the end of its records, when
// the file's length lies in between (else the note belongs to no append of
// this file as it stands and is left alone).
bool NotaCobre(int64_t tamanho, int64_t L, int32_t posicao, int32_t quantidade, int64_t* inicio) {
    const int64_t de = static_cast<int64_t>(posicao) * L;
    const int64_t ate = de + static_cast<int64_t>(quantidade) * L;
    if (tamanho < de || tamanho > ate) return false;
    *inicio = de;
    return true;
}

}  // namespace

// The length the records are counted by: the file's own, less the tail a
// note says was never acknowledged.
int CZTArqEx::Comprimento(int64_t* comprimento) {
    int err = 0;
    const int64_t tamanho = TamanhoDescritor(m_arquivo.fd(), &err);
    if (tamanho < 0) {
        Rastro();
        return MensagemLeitura(CausaDeErrno(err));
    }
    *comprimento = tamanho;
    if (!m_registrosInteiros) return 0;
    int32_t posicao = 0, quantidade = 0;
    int64_t inicio = 0;
    if (LeNota(m_caminho, &posicao, &quantidade) && NotaCobre(tamanho, m_tamanhoRegistro, posicao, quantidade, &inicio))
        *comprimento = inicio;
    return 0;
}

// Before any record write: the tail of an append that never finished is cut
// back (never below its noted position), then a torn file takes no write.
int CZTArqEx::PreparaEscrita(int64_t* comprimento) {
    if (!m_aberto) {
        const int r = AbreComTentativas();
        if (r) return r;
    }
    int err = 0;
    int64_t tamanho = TamanhoDescritor(m_arquivo.fd(), &err);
    if (tamanho < 0) {
        Rastro();
        return MensagemLeitura(CausaDeErrno(err));
    }
    if (m_registrosInteiros) {
        int32_t posicao = 0, quantidade = 0;
        int64_t inicio = 0;
        if (LeNota(m_caminho, &posicao, &quantidade) &&
            NotaCobre(tamanho, m_tamanhoRegistro, posicao, quantidade, &inicio)) {
            if (tamanho > inicio && ::ftruncate(m_arquivo.fd(), static_cast<off_t>(inicio)) != 0) {
                Rastro();
                return ZTARQ_ERRO_POSICIONAR;
            }
            EsvaziaCache();
            ::unlink(CaminhoNota(m_caminho).c_str());
            tamanho = inicio;
        }
        if (tamanho % m_tamanhoRegistro != 0) {
            Rastro();
            return ZTARQ_REGISTRO_INCOMPLETO;
        }
    }
    *comprimento = tamanho;
    return 0;
}

// Writes `count` records at `inicio`, the file's end: noted first, cut back
// to the old end when the write fails.
int CZTArqEx::GravaNoFim(int64_t inicio, const void* data, int count, int* position) {
    const int64_t L = m_tamanhoRegistro;
    int err = 0;
    const int64_t antes = TamanhoDescritor(m_arquivo.fd(), &err);
    if (antes < 0) {
        Rastro();
        return MensagemLeitura(CausaDeErrno(err));
    }
    const std::string nota = CaminhoNota(m_caminho);
    if (m_registrosInteiros) {
        const int32_t conteudo[2] = {static_cast<int32_t>(inicio / L), count};
        CDescritor fd(::open(nota.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
        int e = fd.Aberto() ? 0 : errno;
        if (e == 0 && !EscreveTudo(fd.Fd(), conteudo, sizeof conteudo, &e)) {
            fd.Fecha();
            ::unlink(nota.c_str());
        }
        if (e != 0) {
            Rastro();
            return CausaDeErrno(e) == Causa::discoCheio ? ZTARQ_DISCO_CHEIO : ZTARQ_FALHA;
        }
    }
    int64_t escrito = 0;
    const int r = GravaComTentativas(inicio, false, data, static_cast<int>(count * L), &escrito);
    EsvaziaCache();
    if (r) {
        // Never acknowledged: its bytes go, or stay noted for the next writer.
        if (m_registrosInteiros && ::ftruncate(m_arquivo.fd(), static_cast<off_t>(antes)) == 0) ::unlink(nota.c_str());
        return r;
    }
    if (m_registrosInteiros) ::unlink(nota.c_str());
    *position = static_cast<int>(escrito / L);
    return 0;
}

int CZTArqEx::ContaRegistros(int32_t* quantidade) {
    if (!quantidade) return ZTARQ_ARGUMENTO_INVALIDO;
    *quantidade = 0;
    if (m_tamanhoRegistro <= 0) return ZTARQ_ARGUMENTO_INVALIDO;
    if (!m_aberto) {
        const int r = AbreComTentativas();
        if (r) return r;
    }
    int64_t comprimento = 0;
    const int r = Comprimento(&comprimento);
    if (r) return r;
    if (comprimento % m_tamanhoRegistro != 0) {
        Rastro();
        return ZTARQ_REGISTRO_INCOMPLETO;
    }
    const int64_t registros = comprimento / m_tamanhoRegistro;
    if (registros > INT32_MAX) return ZTARQ_ARGUMENTO_INVALIDO;
    *quantidade = registros == 0 ? 0 : static_cast<int32_t>(registros - 1);
    return 0;
}

int CZTArqEx::AcrescentaRegistros(const void* data, int count, int* position) {
    if (!data || !position || count < 1 || m_tamanhoRegistro <= 0) return ZTARQ_ARGUMENTO_INVALIDO;
    if (static_cast<int64_t>(count) * m_tamanhoRegistro > INT32_MAX) return ZTARQ_ARGUMENTO_INVALIDO;
    int64_t tamanho = 0;
    const int r = PreparaEscrita(&tamanho);
    if (r) return r;
    const int64_t L = m_tamanhoRegistro;
    // A torn end (the rule turned off) is written over on the record grid,
    // never record 0.
    const int64_t inicio = std::max((tamanho / L) * L, L);
    return GravaNoFim(inicio, data, count, position);
}

// ---------------------------------------------------------------- writes

int CZTArqEx::GravaComTentativas(int64_t offset, bool append, const void* data, int length, int64_t* written) {
    if (!m_aberto) {
        const int r = AbreComTentativas();
        if (r) return r;
    }
    if (length < 0) return ZTARQ_ARGUMENTO_INVALIDO;
    const int fd = m_arquivo.fd();
    for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
        int err = 0;
        const off_t pos = append ? ::lseek(fd, 0, SEEK_END) : ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
        Causa c;
        if (pos < 0) {
            c = Causa::posicionar;
        } else if (EscreveTudo(fd, data, static_cast<size_t>(length), &err)) {
            *written = pos;
            return 0;
        } else {
            c = CausaDeErrno(err);
        }
        // The trail holds the same name on every attempt: write it once.
        if (tentativa == 1) Rastro();
        const bool ultima = tentativa == kTentativas;
        switch (c) {
        case Causa::posicionar: return ZTARQ_ERRO_POSICIONAR;
        case Causa::hardware: return ZTARQ_ERRO_HARDWARE;
        case Causa::naoEncontrado: return ZTARQ_NAO_ENCONTRADO;
        case Causa::caminhoInvalido: return ZTARQ_CAMINHO_INVALIDO;
        case Causa::arquivoInvalido: return ZTARQ_ARQUIVO_INVALIDO;
        case Causa::acessoNegado: if (ultima) return ZTARQ_ACESSO_NEGADO; break;
        case Causa::compartilhamento: if (ultima) return ZTARQ_COMPARTILHAMENTO; break;
        case Causa::bloqueio: if (ultima) return ZTARQ_BLOQUEIO; break;
        case Causa::discoCheio: if (ultima) return ZTARQ_DISCO_CHEIO; break;
        default: break;
        }
    }
    Rastro();
    return ZTARQ_FALHA;
}

int CZTArqEx::GravaRegistro(const void* record, int* position) {
    if (!position || !record) return ZTARQ_ARGUMENTO_INVALIDO;
    if (m_tamanhoRegistro <= 0) return ZTARQ_ARGUMENTO_INVALIDO;
    if (*position < 0) return ZTARQ_ARGUMENTO_INVALIDO;
    // A new record goes at the end, on the record grid.
    if (*position == 0) return AcrescentaRegistros(record, 1, position);
    int64_t tamanho = 0;
    int r = PreparaEscrita(&tamanho);
    if (r) return r;
    const int64_t inicio = static_cast<int64_t>(*position) * m_tamanhoRegistro;
    // The record just past the last is an append like any other.
    if (inicio == tamanho) return GravaNoFim(inicio, record, 1, position);
    int64_t escrito = 0;
    r = GravaComTentativas(inicio, false, record, m_tamanhoRegistro, &escrito);
    EsvaziaCache();
    return r;
}

int CZTArqEx::GravaRegistroTamanho(const void* data, int* position, int length) {
    if (!position || (!data && length > 0)) return ZTARQ_ARGUMENTO_INVALIDO;
    // A whole record is a record write, under the rule.
    if (m_registrosInteiros && length == m_tamanhoRegistro && length > 0) return GravaRegistro(data, position);
    const bool append = *position == 0;
    int64_t escrito = 0;
    const int r = GravaComTentativas(static_cast<int64_t>(*position) * length, append, data, length, &escrito);
    if (!append) EsvaziaCache();
    if (r) return r;
    if (m_tamanhoRegistro > 0) *position = static_cast<int>(escrito / m_tamanhoRegistro);
    return 0;
}

int CZTArqEx::GravaRegistroZero(const void* data, int length) {
    if (!data && length > 0) return ZTARQ_ARGUMENTO_INVALIDO;
    if (m_registrosInteiros && length == m_tamanhoRegistro && length > 0) {
        int64_t tamanho = 0;
        const int r = PreparaEscrita(&tamanho);
        if (r) return r;
    }
    int64_t escrito = 0;
    const int r = GravaComTentativas(0, false, data, length, &escrito);
    if (m_limpaAposGravar) EsvaziaCache();
    return r;
}

int CZTArqEx::GravaDados(int count, const void* data) {
    if (!m_aberto) {
        const int r = AbreComTentativas();
        if (r) return r;
    }
    if (count < 0 || (!data && count > 0)) return ZTARQ_ARGUMENTO_INVALIDO;
    int err = 0;
    if (EscreveTudo(m_arquivo.fd(), data, static_cast<size_t>(count), &err)) return 0;
    Rastro();
    switch (CausaDeErrno(err)) {
    case Causa::posicionar: return ZTARQ_ERRO_POSICIONAR;
    case Causa::hardware: return ZTARQ_ERRO_HARDWARE;
    case Causa::naoEncontrado: return ZTARQ_NAO_ENCONTRADO;
    case Causa::caminhoInvalido: return ZTARQ_CAMINHO_INVALIDO;
    case Causa::arquivoInvalido: return ZTARQ_ARQUIVO_INVALIDO;
    case Causa::acessoNegado: return ZTARQ_ACESSO_NEGADO;
    case Causa::compartilhamento: return ZTARQ_COMPARTILHAMENTO;
    case Causa::bloqueio: return ZTARQ_BLOQUEIO;
    case Causa::discoCheio: return ZTARQ_DISCO_CHEIO;
    default: return ZTARQ_FALHA;
    }
}

// ---------------------------------------------------------------- reads

int CZTArqEx::LeDireto(int64_t offset, void* record, int64_t comprimento) {
    const int fd = m_arquivo.fd();
    const size_t L = static_cast<size_t>(m_tamanhoRegistro);
    int err = 0;
    if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        Rastro();
        return ZTARQ_ERRO_POSICIONAR;
    }
    const bool cabe = m_tamanhoRegistro <= m_tamanhoCache;
    uint8_t* destino = cabe ? m_cache.get() : static_cast<uint8_t*>(record);
    // Never past the counted length: a tail left by an unfinished append is no record.
    const int64_t resta = std::max<int64_t>(comprimento - offset, 0);
    const size_t pedir = static_cast<size_t>(std::min<int64_t>(cabe ? m_tamanhoCache : static_cast<int64_t>(L), resta));
    const ssize_t lidos = LeTudo(fd, destino, pedir, &err);
    if (lidos < 0) {
        Rastro();
        return MensagemLeitura(CausaDeErrno(err));
    }
    if (!cabe) {
        // A record longer than the cache is read straight into the caller's buffer.
        return static_cast<size_t>(lidos) < L ? ZTARQ_REGISTRO_INCOMPLETO : 0;
    }
    m_preenchidoCache = static_cast<int32_t>(lidos);
    g_marcadorCache = static_cast<int32_t>(lidos);
    m_geracaoCache = g_geracaoCache.load();
    m_inicioCache = static_cast<int32_t>(offset);
    m_tempoPreenchimento = Ticks();
    // A last record cut short by the end of the file was not wholly written.
    if (static_cast<size_t>(lidos) < L) return ZTARQ_REGISTRO_INCOMPLETO;
    std::memcpy(record, m_cache.get(), L);
    return 0;
}

int CZTArqEx::LeRegistro(int n, void* record) {
    if (!record) return ZTARQ_ARGUMENTO_INVALIDO;
    if (Rasgado(n)) return ZTARQ_REGISTRO_INCOMPLETO;
    const int64_t L = m_tamanhoRegistro;
    const int64_t inicio = static_cast<int64_t>(n) * L;
    if (L > 0 && CacheUtilizavel() && inicio >= m_inicioCache &&
        inicio + L <= static_cast<int64_t>(m_inicioCache) + m_preenchidoCache) {
        std::memcpy(record, m_cache.get() + (inicio - m_inicioCache), static_cast<size_t>(L));
        return 0;
    }
    if (!m_aberto) {
        const int r = AbreComTentativas();
        if (r) return r;
    }
    int64_t tamanho = 0;
    const int r = Comprimento(&tamanho);
    if (r) return r;
    // A torn file has no record to read: its last one was cut, and the
    // others would be answered as if the file were whole.
    if (m_registrosInteiros && L > 0 && tamanho % L != 0) {
        Rastro();
        return ZTARQ_REGISTRO_INCOMPLETO;
    }
    // Reading past the last record is how every scan ends: no failure, no trail.
    if (n < 0 || inicio >= tamanho) return ZTARQ_FIM_ARQUIVO;
    return LeDireto(inicio, record, tamanho);
}

int CZTArqEx::LeDados(int count, void* data) {
    if (count < 0 || (!data && count > 0)) return ZTARQ_ARGUMENTO_INVALIDO;
    if (!m_aberto) {
        const int r = AbreComTentativas();
        if (r) return r;
    }
    int err = 0;
    const ssize_t lidos = LeTudo(m_arquivo.fd(), data, static_cast<size_t>(count), &err);
    if (lidos < 0) {
        Rastro();
        return MensagemLeitura(CausaDeErrno(err));
    }
    return lidos < count ? ZTARQ_FIM_ARQUIVO : 0;
}

int CZTArqEx::Posiciona(char mode, int offset, int* result) {
    if (mode != 'F' && mode != 'I' && mode != 'P') return ZTARQ_ARGUMENTO_INVALIDO;
    if (!m_aberto) {
        const int r = AbreComTentativas();
        if (r) return r;
    }
    const int fd = m_arquivo.fd();
    int dummy = 0;
    if (!result) result = &dummy;
    if (mode == 'F') {
        const off_t p = ::lseek(fd, 0, SEEK_END);
        if (p < 0) {
            Rastro();
            return MensagemLeitura(CausaDeErrno(errno));
        }
        *result = static_cast<int>(static_cast<uint32_t>(p));
        return 0;
    }
    *result = 0;
    if (mode == 'I') {
        if (::lseek(fd, 0, SEEK_SET) < 0) {
            Rastro();
            return MensagemLeitura(CausaDeErrno(errno));
        }
        return 0;
    }
    int err = 0;
    const int64_t tamanho = TamanhoDescritor(fd, &err);
    if (tamanho < 0) {
        Rastro();
        return MensagemLeitura(CausaDeErrno(err));
    }
    if (offset < 0 || offset >= tamanho) {
        Rastro();
        return ZTARQ_FIM_ARQUIVO;
    }
    if (::lseek(fd, offset, SEEK_SET) < 0) {
        Rastro();
        return MensagemLeitura(CausaDeErrno(errno));
    }
    return 0;
}

// ---------------------------------------------------------------- sizes

int CZTArqEx::GetTamanhoArquivo() {
    if (!m_aberto && AbreComTentativas() != 0) return 0;
    int err = 0;
    const int64_t t = TamanhoDescritor(m_arquivo.fd(), &err);
    return t < 0 ? 0 : static_cast<int>(static_cast<uint32_t>(t));
}

int CZTArqEx::GetQuantidadeRegistros() {
    // Without a record length there are no records to count.
    if (m_tamanhoRegistro <= 0) return 0;
    // A file that cannot be opened has no records; an empty one gives -1.
    if (!m_aberto && AbreComTentativas() != 0) return 0;
    if (!m_registrosInteiros) return GetTamanhoArquivo() / m_tamanhoRegistro - 1;
    int64_t comprimento = 0;
    if (Comprimento(&comprimento) != 0) return 0;
    return static_cast<int>((comprimento + m_tamanhoRegistro - 1) / m_tamanhoRegistro - 1);
}

ULONGLONG CZTArqEx::GetLength() {
    if (!m_aberto) return 0;
    int err = 0;
    const int64_t t = TamanhoDescritor(m_arquivo.fd(), &err);
    return t < 0 ? 0 : static_cast<ULONGLONG>(t);
}

bool CZTArqEx::SetLength(ULONGLONG length) {
    if (!m_aberto) return false;
    EsvaziaCache();
    return ::ftruncate(m_arquivo.fd(), static_cast<off_t>(length)) == 0;
}

// ---------------------------------------------------------------- one-shot calls

int CZTArqEx::GravaRegistroArquivo(const char* path, const void* record, int recordLength, int* position,
                                   int createFlag) {
    int r = Abre(path, 'G', recordLength, createFlag, 0);
    if (r == 0) r = GravaRegistro(record, position);
    const int f = Fecha();
    return r ? r : f;
}

int CZTArqEx::LeRegistroArquivo(const char* path, int n, void* record, int recordLength) {
    int r = Abre(path, 'L', recordLength, 0, 0);
    if (r == 0) r = LeRegistro(n, record);
    const int f = Fecha();
    return r ? r : f;
}

// ---------------------------------------------------------------- error trail

char* CZTArqEx::GetNomeArquivo(char* path) {
    if (!path || !*path) return nullptr;
    char* nome = path;
    for (char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') nome = p + 1;
    return nome;
}

std::string CZTArqEx::GetNomeArquivo(const std::string& path) {
    const auto p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

void CZTArqEx::Rastro() { GravaErroRegistry('A'); }

int CZTArqEx::GravaErroRegistry(char kind) {
    if (kind != 'A') return ZTARQ_ARGUMENTO_INVALIDO;
    HKEY chave = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kChaveErros, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &chave, nullptr) != ERROR_SUCCESS)
        return ZTARQ_ERRO_REGISTRY;
    const std::string nome = GetNomeArquivo(m_caminho);
    RegSetValueExA(chave, "Usuario", 0, REG_SZ, reinterpret_cast<const BYTE*>("0"), 1);
    RegSetValueExA(chave, "Arquivo", 0, REG_SZ, reinterpret_cast<const BYTE*>(nome.data()),
                   static_cast<DWORD>(nome.size()));
    RegCloseKey(chave);
    return 0;
}

int CZTArqEx::LimpaErroRegistry() {
    HKEY chave = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kChaveErros, 0, KEY_ALL_ACCESS, &chave) != ERROR_SUCCESS) return 0;
    char valor[1024] = {};
    DWORD tipo = 0;
    DWORD tamanho = sizeof(valor) - 1;
    if (RegQueryValueExA(chave, "Arquivo", nullptr, &tipo, reinterpret_cast<BYTE*>(valor), &tamanho) !=
        ERROR_SUCCESS) {
        RegCloseKey(chave);
        return ZTARQ_ERRO_REGISTRY;
    }
    std::string atual(valor, std::min<DWORD>(tamanho, sizeof(valor) - 1));
    while (!atual.empty() && atual.back() == '\0') atual.pop_back();
    if (atual == GetNomeArquivo(m_caminho)) {
        RegSetValueExA(chave, "Usuario", 0, REG_SZ, reinterpret_cast<const BYTE*>("0"), 1);
        RegSetValueExA(chave, "Arquivo", 0, REG_SZ, reinterpret_cast<const BYTE*>(" "), 1);
    }
    RegCloseKey(chave);
    return 0;
}

// ---------------------------------------------------------------- creation and catalogue

int CZTArqEx::CatalogaCriaArquivo(const char* /*path*/, char mode, int recordLength) {
    const std::string pasta = Pasta(m_caminho);
    const std::string nome = GetNomeArquivo(m_caminho);
    if (nome.empty()) return ZTARQ_FIM_ARQUIVO;

    if (m_usaCatalogo) {
        std::string entrada = ParaMaiusculas(nome);
        entrada.resize(kTamanhoCatalogo, '\0');
        const std::string caminhoCatalogo = pasta + kCatalogo;

        CZTArqEx catalogo;
        catalogo.SetUsaCatalogo(0);
        // A folder's first file finds no catalogue: that is no failure, so it
        // leaves no trail.
        int r = Existe(caminhoCatalogo) ? catalogo.Abre(caminhoCatalogo.c_str(), 'G', kTamanhoCatalogo, 0, 1)
                                        : ZTARQ_NAO_ENCONTRADO;
        if (r == ZTARQ_COMPARTILHAMENTO) {
            EsperaMs(50);
            r = catalogo.Abre(caminhoCatalogo.c_str(), 'G', kTamanhoCatalogo, 0, 1);
        }
        if (r == ZTARQ_NAO_ENCONTRADO) {
            // Created atomically: two programs starting a folder at once must not
            // empty each other's catalogue.
            const int c = CriaExclusivo(caminhoCatalogo, kTamanhoCatalogo);
            if (c) return c;
            r = catalogo.Abre(caminhoCatalogo.c_str(), 'G', kTamanhoCatalogo, 1, 1);
        }
        if (r) return r;

        catalogo.LimpaCache();
        char registro[kTamanhoCatalogo];
        int n = 0;
        for (;; ++n) {
            r = catalogo.LeRegistro(n, registro);
            if (r == ZTARQ_FIM_ARQUIVO) break;
            if (r) {
                catalogo.Fecha();
                return r;
            }
            if (n > 0 && std::memcmp(registro, entrada.data(), kTamanhoCatalogo) == 0) {
                catalogo.Fecha();
                // Listed and still missing: it was lost, and recreating it empty
                // would hide that. Listed and present: another program has just
                // created it, so it is opened.
                if (!Existe(m_caminho)) return ZTARQ_NAO_ENCONTRADO;
                m_criar = 1;
                m_modo = mode;
                return AbreComTentativas();
            }
        }
        int posicao = n;
        // The file is made before its name is listed, both while the catalogue
        // is held: another program never finds the name listed before the file
        // exists, and a program killed in between leaves a file not yet listed
        // (listed by the next creator that finds it) instead of a listed name
        // with no file, which would refuse that file for ever.
        r = Existe(m_caminho) ? 0 : CriaExclusivo(m_caminho, recordLength);
        if (r == 0) r = catalogo.GravaRegistro(entrada.data(), &posicao);
        catalogo.Fecha();
        catalogo.LimpaCache();
        if (r) return r;
        LimpaErroRegistry();
    }

    if (!m_usaCatalogo) {
        const int r = CriaExclusivo(m_caminho, recordLength);
        if (r) return r;
        if (!Existe(m_caminho)) return ZTARQ_NAO_ENCONTRADO;
        LimpaErroRegistry();
    }
    m_criar = 1;
    m_modo = mode;
    return AbreComTentativas();
}

// ---------------------------------------------------------------- folder mark

int PegaMensagemMarcaOcupada(unsigned kind) {
    struct Par {
        unsigned tipo;
        int numero;
    };
    static constexpr Par tabela[] = {
        {1, 16225},   {2, 16233},   {3, 16241},   {4, 16250},   {5, 16268},   {6, 16276},   {7, 16284},
        {8, 16306},   {9, 16357},   {10, 80021},  {11, 80039},  {12, 80047},  {13, 80055},  {14, 82015},
        {15, 82023},  {16, 80195},  {17, 83097},  {18, 76317},  {19, 76325},  {20, 76333},  {21, 76341},
        {22, 83101},  {23, 80233},  {25, 996},    {26, 997},    {27, 998},    {28, 999},    {29, 310468},
        {30, 316571}, {31, 31},     {50, 243612}, {51, 347469}, {52, 52},     {53, 53},     {55, 54},
        {56, 55},     {200, 32000}, {201, 32018}, {202, 32026}, {203, 32034}, {204, 32042}, {205, 32051},
        {206, 32069}, {207, 32077}, {208, 32085}, {209, 32093}, {210, 32107}, {211, 32115}, {212, 32123},
        {213, 32131},
    };
    for (const auto& p : tabela)
        if (p.tipo == kind) return p.numero;
    return ZTARQ_MARCA_JA_FEITA;
}

DWORD ZTArqTempoLimiteMarca(DWORD padrao) {
    HKEY chave = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Arquivos", 0, KEY_READ, &chave) != ERROR_SUCCESS)
        return padrao;
    DWORD valor = 0;
    DWORD tipo = 0;
    DWORD tamanho = sizeof(valor);
    const LONG r = RegQueryValueExA(chave, "TempoMarca", nullptr, &tipo, reinterpret_cast<BYTE*>(&valor), &tamanho);
    RegCloseKey(chave);
    return (r == ERROR_SUCCESS && tipo == REG_DWORD) ? valor : padrao;
}

int CZTArqEx::Marca(const char* folder, BYTE kind) {
    if (m_marca.valid()) return ZTARQ_MARCA_JA_FEITA;
    const auto limite = std::chrono::milliseconds(ZTArqTempoLimiteMarca(49999));
    std::string caminho = folder ? folder : "";
    if (!caminho.empty() && caminho.back() != '/' && caminho.back() != '\\') caminho += '/';
    caminho += "XXMARCA" + std::to_string(kind) + ".DAT";

    thread_local std::minstd_rand sorteio{std::random_device{}()};
    // Timed on the clock itself, never on whole milliseconds, which could give up early.
    const auto prazo = std::chrono::steady_clock::now() + limite;
    for (;;) {
        DWORD erro = 0;
        SharedFile f = SharedFile::Open(caminho, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, &erro);
        if (f.valid()) {
            m_marca = std::move(f);
            return 0;
        }
        if (erro == ERROR_ACCESS_DENIED) return ZTARQ_ACESSO_NEGADO;
        // A folder that does not exist never frees up: say so at once.
        if (erro == ERROR_PATH_NOT_FOUND || erro == ERROR_FILE_NOT_FOUND) return HRESULT_FROM_WIN32(erro);
        if (std::chrono::steady_clock::now() >= prazo) return PegaMensagemMarcaOcupada(kind);
        EsperaMs(10 + static_cast<DWORD>(sorteio() % 30));
    }
}

int CZTArqEx::Desmarca() {
    m_marca.Close();
    return 0;
}

int ZTArqCriaComConteudo(const std::string& caminho, const void* dados, size_t tamanho) {
    // Written whole under a private name, then linked to the real one: nobody
    // ever sees the file without its first bytes, and link() fails when the
    // name is already taken.
    static std::atomic<unsigned> contador{0};
    const std::string temporario = Pasta(caminho) + ".zt" + std::to_string(::getpid()) + "-" +
                                   std::to_string(contador.fetch_add(1)) + ".tmp";
    CDescritor fd(::open(temporario.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd.Aberto()) return errno;
    int err = 0;
    const bool escrito = EscreveTudo(fd.Fd(), dados, tamanho, &err);
    fd.Fecha();
    if (escrito) err = ::link(temporario.c_str(), caminho.c_str()) == 0 ? 0 : errno;
    ::unlink(temporario.c_str());
    if (err != EPERM && err != EOPNOTSUPP && err != ENOSYS) return err;

    // A file system without hard links: created exclusively, then written.
    CDescritor direto(::open(caminho.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
    if (!direto.Aberto()) return errno;
    err = 0;
    const bool ok = EscreveTudo(direto.Fd(), dados, tamanho, &err);
    direto.Fecha();
    return ok ? 0 : err;
}
