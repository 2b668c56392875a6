/*
 * Sends and receives length-prefixed frames over Unix stream sockets, and opens those sockets. A
 * frame is four bytes of length in this machine's byte order, then the body. ZtComEnviaQuadro
 * writes it; ZtComRecebeQuadro reads it taking no byte beyond the frame, while CZtComLeitorQuadros
 * reads ahead into its own buffer. Once a connection has a CZtComLeitorQuadros, later frames must
 * come through that same object, since it may already hold their first bytes. After Erro the
 * stream may stand in the middle of a frame, so the next bytes can't be taken for a length.
 */
#include "platform/com/ComSocket.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/win/Descritor.h"
#include "platform/win/ZtRoot.h"

namespace {

// Reads exactly n bytes. Once the frame has begun (`comecado`, or after the
// first bytes) each wait is limited to `esperaMs`.
bool LeTudo(int fd, void* destino, size_t n, int esperaMs, bool& nada, bool comecado = false) {
    auto* p = static_cast<uint8_t*>(destino);
    size_t lidos = 0;
    nada = true;
    while (lidos < n) {
        // The limit is for one pause, started afresh after each recv, not for the whole read; a
        // negative esperaMs leaves the waiting to recv itself.
        if ((comecado || !nada) && esperaMs >= 0) {
            pollfd pf{fd, POLLIN, 0};
            int r = poll(&pf, 1, esperaMs);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
        }
        ssize_t k = recv(fd, p + lidos, n - lidos, 0);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        lidos += static_cast<size_t>(k);
        nada = false;
    }
    return true;
}

}  // namespace

std::string ZtComPastaRun() {
    std::string pasta = ZtPath("run/");
    if (mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST) return pasta;
    return pasta;
}

std::string ZtComCaminhoSocket(const CLSID& clsid) { return ZtComPastaRun() + GuidParaTexto(clsid, false) + ".sock"; }

bool ZtComEnviaQuadro(int fd, const void* dados, size_t n) {
    if (n > kZtComQuadroMax) return false;
    uint32_t tamanho = static_cast<uint32_t>(n);
    // Length and body leave in one sendmsg without copying the body first. An iovec has no const
    // pointer, hence the cast; sendmsg only reads through it.
    iovec partes[2] = {{&tamanho, sizeof tamanho}, {const_cast<void*>(dados), n}};
    msghdr msg{};
    msg.msg_iov = partes;
    msg.msg_iovlen = 2;
    size_t total = sizeof tamanho + n, enviados = 0;
    while (enviados < total) {
        ssize_t k = sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        enviados += static_cast<size_t>(k);
        // Skip what went out and send the rest.
        size_t pular = static_cast<size_t>(k);
        // With a body of 100 bytes and k = 10, the 4-byte length is dropped whole, then the body's
        // start moves on by 6 and 94 bytes remain.
        while (pular > 0 && msg.msg_iovlen > 0) {
            if (pular >= msg.msg_iov[0].iov_len) {
                pular -= msg.msg_iov[0].iov_len;
                ++msg.msg_iov;
                --msg.msg_iovlen;
            } else {
                msg.msg_iov[0].iov_base = static_cast<uint8_t*>(msg.msg_iov[0].iov_base) + pular;
                msg.msg_iov[0].iov_len -= pular;
                pular = 0;
            }
        }
    }
    return true;
}

ZtComRecepcao ZtComRecebeQuadro(int fd, std::vector<uint8_t>& dados, int esperaRestoMs, uint32_t maximo) {
    uint32_t tamanho = 0;
    bool nada = true;
    // A stop before the first byte gives Fim; a stop after one to three bytes of the length gives
    // Erro.
    if (!LeTudo(fd, &tamanho, sizeof tamanho, esperaRestoMs, nada))
        return nada ? ZtComRecepcao::Fim : ZtComRecepcao::Erro;
    if (tamanho > std::min(maximo, kZtComQuadroMax)) return ZtComRecepcao::Erro;
    dados.resize(tamanho);
    if (tamanho == 0) return ZtComRecepcao::Ok;
    // The frame has begun: its body must follow without a long pause.
    pollfd pf{fd, POLLIN, 0};
    // LeTudo counts afresh and would wait without limit for its first byte, so the body's first
    // wait is bounded here.
    int r;
    do r = poll(&pf, 1, esperaRestoMs);
    while (r < 0 && errno == EINTR);
    if (r <= 0) return ZtComRecepcao::Erro;
    if (!LeTudo(fd, dados.data(), tamanho, esperaRestoMs, nada)) return ZtComRecepcao::Erro;
    return ZtComRecepcao::Ok;
}

bool CZtComLeitorQuadros::Enche(bool semLimite, int esperaMs) {
    if (m_buf.empty()) m_buf.resize(16384);
    if (m_ini == m_fim) m_ini = m_fim = 0;
    // Recebe calls this with fewer than four bytes held, so moving them to the front always makes
    // room. A recv of zero bytes would return 0 and pass for the end of the connection.
    if (m_fim == m_buf.size()) {
        std::memmove(m_buf.data(), m_buf.data() + m_ini, m_fim - m_ini);
        m_fim -= m_ini;
        m_ini = 0;
    }
    for (;;) {
        // Trying without waiting first saves the poll when data is already there.
        ssize_t k = recv(m_fd, m_buf.data() + m_fim, m_buf.size() - m_fim, semLimite ? 0 : MSG_DONTWAIT);
        if (k > 0) {
            m_fim += static_cast<size_t>(k);
            return true;
        }
        if (k == 0) return false;
        if (errno == EINTR) continue;
        if (semLimite || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        pollfd pf{m_fd, POLLIN, 0};
        int r = poll(&pf, 1, esperaMs);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        semLimite = true;  // data is there now
    }
}

ZtComRecepcao CZtComLeitorQuadros::Recebe(std::vector<uint8_t>& dados, int esperaRestoMs, uint32_t maximo) {
    // Bytes left over from the previous read mean that this frame has begun, so its waits are
    // limited from the start and a close is Erro, not Fim.
    const bool comecado = m_fim > m_ini;
    while (m_fim - m_ini < sizeof(uint32_t)) {
        const bool inicio = m_fim == m_ini && !comecado;
        if (!Enche(inicio || esperaRestoMs < 0, esperaRestoMs)) return inicio ? ZtComRecepcao::Fim : ZtComRecepcao::Erro;
    }
    uint32_t tamanho = 0;
    std::memcpy(&tamanho, m_buf.data() + m_ini, sizeof tamanho);
    if (tamanho > std::min(maximo, kZtComQuadroMax)) return ZtComRecepcao::Erro;
    m_ini += sizeof tamanho;
    dados.resize(tamanho);
    // A body of 20000 bytes after a full first read of 16384: 16380 are copied from the buffer and
    // LeTudo fetches the other 3620. A body that is wholly in the buffer needs no further system
    // call.
    size_t copiados = std::min<size_t>(tamanho, m_fim - m_ini);
    if (copiados) std::memcpy(dados.data(), m_buf.data() + m_ini, copiados);
    m_ini += copiados;
    // The rest of a large frame goes straight into its place.
    bool nada;
    if (copiados < tamanho && !LeTudo(m_fd, dados.data() + copiados, tamanho - copiados, esperaRestoMs, nada, true)) {
        return ZtComRecepcao::Erro;
    }
    return ZtComRecepcao::Ok;
}

bool ZtComMesmoUsuario(int fd) {
    ucred cred{};
    socklen_t n = sizeof cred;
    // The kernel supplies these credentials, recorded when the connection was made; the peer sends
    // nothing for it.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &n) != 0 || n != sizeof cred) return false;
    return cred.uid == geteuid();
}

int ZtComConectaSocket(const std::string& caminho, int esperaMs) {
    sockaddr_un end{};
    end.sun_family = AF_UNIX;
    // The path must fit with its closing NUL, which the copy below includes.
    if (caminho.size() >= sizeof end.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(end.sun_path, caminho.c_str(), caminho.size() + 1);
    CDescritor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Aberto()) return -1;
    // A program that stopped taking connections leaves them in its queue; past
    // its length a connect waits for it, here at most esperaMs.
    timeval limite{};
    if (esperaMs >= 0) {
        limite.tv_sec = esperaMs / 1000;
        limite.tv_usec = (esperaMs % 1000) * 1000;
        // A zero timeval means no limit at all, so the shortest wait is asked for instead. For
        // comparison, 2500 ms becomes 2 s and 500000 µs.
        if (esperaMs == 0) limite.tv_usec = 1;
        if (setsockopt(fd.Fd(), SOL_SOCKET, SO_SNDTIMEO, &limite, sizeof limite) != 0) return -1;
    }
    int r;
    do r = connect(fd.Fd(), reinterpret_cast<sockaddr*>(&end), sizeof end);
    while (r < 0 && errno == EINTR);
    if (r == 0 && esperaMs >= 0) {
        // The send limit would also cut short later sends on this socket, so it is taken off once
        // connected.
        const timeval semLimite{};
        if (setsockopt(fd.Fd(), SOL_SOCKET, SO_SNDTIMEO, &semLimite, sizeof semLimite) != 0) r = -1;
    }
    if (r != 0) {
        // Closing the descriptor may change errno, which the caller is to read.
        int e = errno;
        fd.Fecha();
        errno = e;
        return -1;
    }
    return fd.Solta();
}
