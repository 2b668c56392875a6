#include "suite/felvor/SaidaRelatorio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

namespace {

// An alignment past this leaves ordinary writes (the buffer's unused lead
// would grow with it).
constexpr size_t kAlinhamentoMaximo = size_t(64) << 10;

// The alignment direct writes to `fd` take (address, size and place), with the
// file switched to them; 0 when its file system reports none (tmpfs, an
// older kernel) or refuses the switch: ordinary writes then.
size_t LigaDireta(int fd) {
#ifdef STATX_DIOALIGN
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &sx) != 0 || (sx.stx_mask & STATX_DIOALIGN) == 0 ||
        sx.stx_dio_offset_align == 0 || sx.stx_dio_mem_align == 0)
        return 0;
    // Whole blocks of the file system too: a write that ends inside one
    // makes the next one wait for it.
    const size_t alinhamento =
        std::max({size_t(sx.stx_dio_mem_align), size_t(sx.stx_dio_offset_align), size_t(sx.stx_blksize)});
    if (alinhamento > kAlinhamentoMaximo || (alinhamento & (alinhamento - 1)) != 0) return 0;
    // Direct writes go from where the file stands: at a block's start.
    const off_t posicao = ::lseek(fd, 0, SEEK_CUR);
    if (posicao < 0 || static_cast<size_t>(posicao) % alinhamento != 0) return 0;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0) return 0;
    return alinhamento;
#else
    (void)fd;
    return 0;
#endif
}

}  // namespace

CSaidaRelatorio::CSaidaRelatorio(int fd)
    : m_fd(fd), m_buffer(felvor::CBlocosLivres::Toma(kBloco + kBloco / 4)), m_forca(fd) {
    m_alinhamento = LigaDireta(fd);
    if (m_alinhamento == 0) return;
    const auto endereco = reinterpret_cast<uintptr_t>(m_buffer.data());
    m_inicio = (m_alinhamento - endereco % m_alinhamento) % m_alinhamento;
    m_buffer.assign(m_inicio, '\0');
}

bool CSaidaRelatorio::DesligaDireta() {
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_DIRECT) != 0) return false;
    m_alinhamento = 0;
    return true;
}

bool CSaidaRelatorio::EscreveBytes(const char* p, size_t n) {
    if (m_escrito + n > m_maximo) {
        m_erro = EDQUOT;
        return false;
    }
    if (m_reserva > 0) {
        struct statvfs sv {};
        if (::fstatvfs(m_fd, &sv) != 0 || uint64_t(sv.f_bavail) * sv.f_frsize < m_reserva + n) {
            m_erro = ENOSPC;
            return false;
        }
    }
    while (n > 0) {
        const ssize_t r = ::write(m_fd, p, n);
        if (r > 0) {
            p += r;
            n -= static_cast<size_t>(r);
            m_escrito += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        // A file that takes no direct write after all (or none from here: a
        // short one left the file off a block's start) takes the rest as an
        // ordinary write.
        if (r < 0 && errno == EINVAL && m_alinhamento != 0 && DesligaDireta()) continue;
        m_erro = r < 0 ? errno : ENOSPC;
        return false;
    }
    return true;
}

void CSaidaRelatorio::Realinha() {
    std::string novo = felvor::CBlocosLivres::Toma(m_buffer.size() + m_alinhamento + kBloco / 4);
    const auto endereco = reinterpret_cast<uintptr_t>(novo.data());
    const size_t inicio = (m_alinhamento - endereco % m_alinhamento) % m_alinhamento;
    novo.assign(inicio, '\0');
    novo.append(m_buffer, m_inicio);
    felvor::CBlocosLivres::Devolve(std::move(m_buffer));
    m_buffer = std::move(novo);
    m_inicio = inicio;
}

void CSaidaRelatorio::Escreve(bool tudo) {
    if (m_destino) return;
    // A text longer than the buffer's room, appended, moved it.
    if (m_alinhamento != 0 && reinterpret_cast<uintptr_t>(m_buffer.data() + m_inicio) % m_alinhamento != 0)
        Realinha();
    size_t feito = m_inicio;
    if (m_erro == 0) {
        size_t n = m_buffer.size() - m_inicio;
        if (m_alinhamento != 0) n -= n % m_alinhamento;
        if (n > 0 && EscreveBytes(m_buffer.data() + m_inicio, n)) feito += n;
        // The document's last bytes, less than a block, go as an ordinary write.
        if (tudo && m_erro == 0 && feito < m_buffer.size()) {
            if (m_alinhamento != 0 && !DesligaDireta()) m_erro = errno ? errno : EIO;
            if (m_erro == 0 && EscreveBytes(m_buffer.data() + feito, m_buffer.size() - feito)) feito = m_buffer.size();
        }
    }
    // What is not written (less than a block) waits at the buffer's start;
    // after a failure nothing more is written.
    if (m_erro != 0) feito = m_buffer.size();
    m_buffer.erase(m_inicio, feito - m_inicio);
    if (m_erro == 0 && m_escrito - m_avisado >= kAdianta) {
        m_forca.Avisa();
        m_avisado = m_escrito;
    }
}
