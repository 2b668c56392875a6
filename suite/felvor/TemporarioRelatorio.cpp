#include "suite/felvor/TemporarioRelatorio.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace {

int Flock(int fd, int operacao) {
    int r;
    do {
        r = ::flock(fd, operacao);
    } while (r != 0 && errno == EINTR);
    return r;
}

// The folder's lock for the scope: shared while a temporary is created and
// locked, exclusive while abandoned ones are looked for.
class CTravaPasta {
public:
    CTravaPasta(int pasta, int operacao) : m_pasta(pasta), m_travada(Flock(pasta, operacao) == 0) {}
    ~CTravaPasta() {
        if (m_travada) Flock(m_pasta, LOCK_UN);
    }
    CTravaPasta(const CTravaPasta&) = delete;
    CTravaPasta& operator=(const CTravaPasta&) = delete;
    bool Travada() const { return m_travada; }

private:
    const int m_pasta;
    const bool m_travada;
};

}  // namespace

// The folder's shared lock is taken in the first member's initializer,
// before the temporary is created, and let go once the temporary is locked.
// A file system without locks gets none: the search for abandoned
// temporaries, which needs them too, then removes nothing.
CTemporarioRelatorio::CTemporarioRelatorio(int pasta, const std::string& nome)
    : m_pastaTravada(Flock(pasta, LOCK_SH) == 0), m_tmp(nome, 0600, "", pasta) {
    if (m_pastaTravada && m_tmp.Aberto()) {
        // A descriptor of its own on the same open file: its lock outlives
        // the close that comes before the rename.
        m_trava = CDescritor(::fcntl(m_tmp.Fd(), F_DUPFD_CLOEXEC, 3));
        if (!m_trava.Aberto() || Flock(m_trava.Fd(), LOCK_EX | LOCK_NB) != 0) m_erro = errno ? errno : ENOLCK;
    }
    if (m_pastaTravada) Flock(pasta, LOCK_UN);
}

bool NomeDeTemporarioRelatorio(const std::string& nome) {
    constexpr size_t kSorteio = 6;
    if (nome.size() < kSorteio + 3 || nome[0] != '.' || nome[nome.size() - kSorteio - 1] != '.') return false;
    for (size_t i = nome.size() - kSorteio; i < nome.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(nome[i]))) return false;
    return true;
}

int RemoveTemporariosAbandonados(int pasta) {
    const CTravaPasta trava(pasta, LOCK_EX);
    if (!trava.Travada()) return 0;
    // A descriptor of its own for the listing (it moves as it is read).
    DIR* lista = ::fdopendir(::openat(pasta, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!lista) return 0;
    int removidos = 0;
    while (const dirent* e = ::readdir(lista)) {
        const std::string nome = e->d_name;
        if (!NomeDeTemporarioRelatorio(nome)) continue;
        // Only a plain file is opened: nothing else (a pipe, a device) under
        // such a name is touched.
        struct stat antes {};
        if (::fstatat(pasta, nome.c_str(), &antes, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(antes.st_mode)) continue;
        const CDescritor fd(::openat(pasta, nome.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat aberto {}, pelonome {};
        if (!fd.Aberto() || ::fstat(fd.Fd(), &aberto) != 0 || !S_ISREG(aberto.st_mode)) continue;
        // Locked: a live report's.
        if (Flock(fd.Fd(), LOCK_EX | LOCK_NB) != 0) continue;
        // Still the file that was found unlocked under that name.
        if (::fstatat(pasta, nome.c_str(), &pelonome, AT_SYMLINK_NOFOLLOW) != 0 || pelonome.st_dev != aberto.st_dev ||
            pelonome.st_ino != aberto.st_ino)
            continue;
        if (::unlinkat(pasta, nome.c_str(), 0) == 0) ++removidos;
    }
    ::closedir(lista);
    return removidos;
}
