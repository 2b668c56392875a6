/*
 * Builds a file's new content under a temporary name and renames it into place, with free
 * functions for the single steps. The constructor creates, Escreve fills, Fecha syncs and Conclui
 * renames, in that order, so the name doesn't move to bytes still unsynced. The first failure
 * stays in m_erro and makes the later steps refuse, so the result of Conclui covers the whole
 * sequence.
 */
#include "platform/win/ArquivoTemporario.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <utility>

namespace {

// Keeps the slash, so Pasta + Nome gives the path back: pos/a.dat splits into pos/ and a.dat, and
// a bare name has an empty folder.
std::string Pasta(const std::string& caminho) {
    const size_t barra = caminho.rfind('/');
    return barra == std::string::npos ? std::string() : caminho.substr(0, barra + 1);
}

std::string Nome(const std::string& caminho) {
    const size_t barra = caminho.rfind('/');
    return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

std::string Sorteio() {
    static const char kCaracteres[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    thread_local std::mt19937_64 gerador{std::random_device{}()};
    std::uniform_int_distribution<int> d(0, 61);
    std::string s(6, '0');
    for (char& c : s) c = kCaracteres[d(gerador)];
    return s;
}

}  // namespace

CArquivoTemporario::CArquivoTemporario(std::string caminho, mode_t modo, std::string temporarioFixo, int pasta)
    : m_caminho(std::move(caminho)), m_pasta(pasta < 0 ? AT_FDCWD : pasta) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    if (!temporarioFixo.empty()) {
        m_temporario = std::move(temporarioFixo);
        // What a crash left under the fixed name goes first; a link is removed, not followed.
        if (::unlinkat(m_pasta, m_temporario.c_str(), 0) != 0 && errno != ENOENT) {
            Falha(errno);
            return;
        }
        m_fd = CDescritor(::openat(m_pasta, m_temporario.c_str(), kFlags, modo));
    } else {
        // A name already taken (EEXIST) is drawn again, up to 100 times; another error ends the
        // loop at once.
        for (int tentativa = 0; tentativa < 100; ++tentativa) {
            m_temporario = Pasta(m_caminho) + "." + Nome(m_caminho) + "." + Sorteio();
            m_fd = CDescritor(::openat(m_pasta, m_temporario.c_str(), kFlags, modo));
            if (m_fd.Aberto() || errno != EEXIST) break;
        }
    }
    if (!m_fd.Aberto()) {
        Falha(errno);
        return;
    }
    // From here on the destructor may remove the name; before, a file under it isn't this
    // object's.
    m_criado = true;
    // The mode asked for, whatever the process's umask.
    if (::fchmod(m_fd.Fd(), modo) != 0) Falha(errno);
}

CArquivoTemporario::~CArquivoTemporario() {
    m_fd.Fecha();
    if (m_criado && !m_concluido && !m_solto) ::unlinkat(m_pasta, m_temporario.c_str(), 0);
}

bool CArquivoTemporario::Falha(int erro) {
    // An errno of 0 becomes EIO, since 0 in m_erro means no failure.
    if (m_erro == 0) m_erro = erro ? erro : EIO;
    return false;
}

bool CArquivoTemporario::Escreve(const void* dados, size_t tamanho) {
    if (!m_fd.Aberto() || m_erro != 0) return Falha(EBADF);
    if (!EscreveTudo(m_fd.Fd(), dados, tamanho)) return Falha(errno);
    return true;
}

bool CArquivoTemporario::Fecha() {
    // Once closed, a further call, as from Conclui, repeats the result.
    if (!m_fd.Aberto()) return m_erro == 0 && m_criado;
    if (m_erro == 0 && ::fsync(m_fd.Fd()) != 0) Falha(errno);
    if (!m_fd.Fecha()) Falha(errno);
    return m_erro == 0;
}

bool CArquivoTemporario::Conclui() {
    if (m_concluido) return true;
    if (!Fecha()) return false;
    if (::renameat(m_pasta, m_temporario.c_str(), m_pasta, m_caminho.c_str()) != 0) return Falha(errno);
    m_concluido = true;
    // The rename itself reaches the disk with the folder.
    const std::string pasta = Pasta(m_caminho);
    CDescritor fd(::openat(m_pasta, pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename has taken effect by now, so a failed sync here doesn't turn the answer to false.
    if (fd.Aberto()) ::fsync(fd.Fd());
    return true;
}

bool GravaPorTemporario(const std::string& caminho, const std::string& bytes, mode_t modo, int* erro) {
    CArquivoTemporario t(caminho, modo);
    // On failure the removal is left to t's destructor; Erro is copied out before that.
    const bool ok = t.Escreve(bytes) && t.Conclui();
    if (erro) *erro = t.Erro();
    return ok;
}

bool EscreveTudo(int fd, const void* dados, size_t tamanho) {
    const char* p = static_cast<const char*>(dados);
    while (tamanho > 0) {
        const ssize_t n = ::write(fd, p, tamanho);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // Without this a write of 0 bytes would be tried again for as long as it wrote nothing.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        // After 4 of 10 bytes, p moves on by 4 and 6 remain.
        p += n;
        tamanho -= static_cast<size_t>(n);
    }
    return true;
}

bool SincronizaArquivo(const std::string& caminho) {
    const CDescritor fd(::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    return fd.Aberto() && ::fsync(fd.Fd()) == 0;
}

bool SincronizaPastaDe(const std::string& caminho) {
    const std::string pasta = Pasta(caminho);
    const CDescritor fd(::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Aberto() && ::fsync(fd.Fd()) == 0;
}

bool ConcluiTemporario(const std::string& temporario, const std::string& caminho) {
    if (::rename(temporario.c_str(), caminho.c_str()) != 0) return false;
    // As in Conclui, the rename decides the answer, not the sync.
    SincronizaPastaDe(caminho);
    return true;
}
