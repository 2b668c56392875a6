#include "platform/com/ServicoAtivacao.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/com/ComAtivacao.h"
#include "platform/com/ComInterface.h"

namespace {

std::string VersaoArquivo(const std::string& caminho) {
    struct stat st {};
    if (stat(caminho.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec);
}

std::string TextoEndereco(const sockaddr* a, socklen_t n) {
    char host[NI_MAXHOST] = {}, porta[NI_MAXSERV] = {};
    if (getnameinfo(a, n, host, sizeof host, porta, sizeof porta, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "?";
    return a->sa_family == AF_INET6 ? "[" + std::string(host) + "]:" + porta : std::string(host) + ":" + porta;
}

void Responde(CZtComTls& tls, HRESULT hr, ZtComPrazo prazo) {
    CZtComEscrita w;
    w.Pod(hr);
    tls.EnviaQuadro(w.Dados().data(), w.Dados().size(), prazo);
}

// Ends a refused connection without a reset: our last words (a TLS alert,
// an answer) reach the peer before the peer's unread bytes could discard them.
void Despede(int fd) {
    shutdown(fd, SHUT_WR);
    const ZtComPrazo prazo = ZtComPrazoEm(250);
    char lixo[4096];
    while (ZtComEsperaFd(fd, POLLIN, prazo)) {
        ssize_t k = recv(fd, lixo, sizeof lixo, MSG_DONTWAIT);
        if (k == 0 || (k < 0 && errno != EAGAIN && errno != EINTR)) return;
    }
}

bool EscreveLocal(int fd, const uint8_t* p, size_t n, ZtComPrazo prazo) {
    while (n > 0) {
        ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
        if (k > 0) {
            p += k;
            n -= static_cast<size_t>(k);
        } else if (k < 0 && errno == EINTR) {
            continue;
        } else if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!ZtComEsperaFd(fd, POLLOUT, prazo)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Bytes both ways until either side ends. Each write to a side that does not
// take them (a stopped peer, a stopped server) ends within the call limit.
void Relaya(CZtComTls& tls, int fdLocal, uint32_t esperaMs) {
    fcntl(fdLocal, F_SETFL, fcntl(fdLocal, F_GETFL) | O_NONBLOCK);
    std::vector<uint8_t> buf(64 * 1024);
    if (tls.Pendentes() > 0) {
        std::vector<uint8_t> antes = tls.TiraPendentes();
        if (!EscreveLocal(fdLocal, antes.data(), antes.size(), ZtComPrazoEm(esperaMs))) return;
    }
    for (;;) {
        if (!tls.TemDecifrados()) {
            pollfd pf[2] = {{tls.Fd(), POLLIN, 0}, {fdLocal, POLLIN, 0}};
            int r = poll(pf, 2, -1);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return;
            if ((pf[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                ssize_t k = recv(fdLocal, buf.data(), buf.size(), 0);
                if (k == 0 || (k < 0 && errno != EAGAIN && errno != EINTR && errno != EWOULDBLOCK)) return;
                if (k > 0 && !tls.Escreve(buf.data(), static_cast<size_t>(k), ZtComPrazoEm(esperaMs))) return;
            }
            if (!(pf[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        }
        for (;;) {
            long k = tls.LeSemEsperar(buf.data(), buf.size());
            if (k < 0) return;
            if (k == 0) break;
            if (!EscreveLocal(fdLocal, buf.data(), static_cast<size_t>(k), ZtComPrazoEm(esperaMs))) return;
        }
    }
}

}  // namespace

CZtComServicoAtivacao::CZtComServicoAtivacao(ZtComConfiguracaoRemota cfg, uint32_t maxConexoes)
    : m_cfg(std::move(cfg)), m_maxConexoes(maxConexoes) {}

CZtComServicoAtivacao::~CZtComServicoAtivacao() {
    if (m_fdEscuta >= 0) close(m_fdEscuta);
    if (m_fdAcorda >= 0) close(m_fdAcorda);
}

void CZtComServicoAtivacao::Log(const std::string& linha) {
    if (m_log) {
        m_log(linha);
        return;
    }
    std::fprintf(stderr, "zt-com-ativacao: %s\n", linha.c_str());
}

std::shared_ptr<SSL_CTX> CZtComServicoAtivacao::Contexto(std::string* erro) {
    const std::string versao = VersaoArquivo(m_cfg.certificadoServico) + "|" + VersaoArquivo(m_cfg.revogados);
    std::lock_guard trava(m_mutexContexto);
    if (m_contexto && versao == m_versaoContexto) return m_contexto;
    std::shared_ptr<SSL_CTX> novo = ZtComContextoTls(true, m_cfg.certificadoServico, m_cfg.revogados, erro);
    // A list or bundle that no longer loads refuses everyone until it is mended.
    m_contexto = novo;
    m_versaoContexto = novo ? versao : std::string();
    return novo;
}

bool CZtComServicoAtivacao::Inicia(std::string* erro) {
    if (!Contexto(erro)) return false;
    addrinfo dicas{};
    dicas.ai_family = AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    dicas.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* lista = nullptr;
    const std::string porta = std::to_string(m_cfg.porta);
    if (getaddrinfo(m_cfg.endereco.c_str(), porta.c_str(), &dicas, &lista) != 0 || !lista) {
        *erro = "endereço inválido: " + m_cfg.endereco;
        return false;
    }
    int fd = socket(lista->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int um = 1;
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    if (fd < 0 || bind(fd, lista->ai_addr, lista->ai_addrlen) != 0 || listen(fd, 128) != 0) {
        *erro = "não foi possível ouvir em " + m_cfg.endereco + ":" + porta + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        freeaddrinfo(lista);
        return false;
    }
    freeaddrinfo(lista);
    sockaddr_storage end{};
    socklen_t n = sizeof end;
    getsockname(fd, reinterpret_cast<sockaddr*>(&end), &n);
    m_porta = ntohs(end.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&end)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&end)->sin_port);
    m_fdEscuta = fd;
    m_fdAcorda = eventfd(0, EFD_CLOEXEC);
    return true;
}

void CZtComServicoAtivacao::Para() {
    uint64_t um = 1;
    if (m_fdAcorda >= 0) (void)!write(m_fdAcorda, &um, sizeof um);
}

void CZtComServicoAtivacao::Serve() {
    for (;;) {
        pollfd pf[2] = {{m_fdEscuta, POLLIN, 0}, {m_fdAcorda, POLLIN, 0}};
        int r = poll(pf, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || pf[1].revents) return;
        sockaddr_storage end{};
        socklen_t n = sizeof end;
        int fd = accept4(m_fdEscuta, reinterpret_cast<sockaddr*>(&end), &n, SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: give the connections a moment to end.
            if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const std::string par = TextoEndereco(reinterpret_cast<sockaddr*>(&end), n);
        if (m_conexoes >= m_maxConexoes) {
            Log("recusada " + par + ": conexões demais");
            close(fd);
            continue;
        }
        ++m_conexoes;
        try {
            std::thread([this, fd, par] {
                Atende(fd, par);
                --m_conexoes;
            }).detach();
        } catch (...) {
            close(fd);
            --m_conexoes;
        }
    }
}

void CZtComServicoAtivacao::Atende(int fd, const std::string& par) {
    ZtComAjustaTcp(fd);
    std::string erro;
    std::shared_ptr<SSL_CTX> contexto = Contexto(&erro);
    if (!contexto) {
        Log("recusada " + par + ": " + erro);
        close(fd);
        return;
    }
    CZtComTls tls(contexto, fd);
    if (!tls.Handshake(true, ZtComPrazoEm(m_cfg.esperaHandshakeMs))) {
        Log("recusada " + par + ": " + tls.Motivo());
        Despede(fd);
        return;
    }
    const std::string cliente = tls.NomePar();
    const std::string quem = par + " (" + cliente + ")";
    // The request follows the handshake at once and is small.
    std::vector<uint8_t> pedido;
    if (tls.RecebeQuadro(pedido, ZtComPrazoEm(m_cfg.esperaHandshakeMs), 64) != ZtComRecepcao::Ok) {
        Log("pedido de ativação inválido de " + quem + ": " + tls.Motivo());
        Despede(fd);
        return;
    }
    // Only the plain request: the client computer's name is the certificate's.
    ZtComPedidoAtivacao ativacao;
    if (!ZtComLeAtivacao(pedido, &ativacao) || ativacao.remoto) {
        Log("pedido de ativação inválido de " + quem);
        Despede(fd);
        return;
    }
    const CLSID& clsid = ativacao.clsid;
    const IID& iid = ativacao.iid;
    const ZtComPrazo prazo = ZtComPrazoEm(m_cfg.esperaChamadaMs);
    const std::string classe = GuidParaTexto(clsid);
    if (ZtComServidorLocal(clsid).empty()) {
        Log("recusada " + quem + ": classe " + classe + " não registrada aqui");
        Responde(tls, REGDB_E_CLASSNOTREG, prazo);
        tls.Encerra();
        Despede(fd);
        return;
    }
    if (!ZtComAtivacaoRemotaPermitida(clsid)) {
        Log("recusada " + quem + ": classe " + classe + " só para ativação local");
        Responde(tls, E_ACCESSDENIED, prazo);
        tls.Encerra();
        Despede(fd);
        return;
    }
    int fdLocal = -1;
    HRESULT hr = ZtComConectaServidorLocal(clsid, iid, &cliente, &fdLocal);
    // Logged before the answer, so the line is there once the client has it.
    if (FAILED(hr)) {
        char codigo[16];
        std::snprintf(codigo, sizeof codigo, "%08X", static_cast<unsigned>(hr));
        Log("ativação de " + classe + " para " + quem + " falhou: 0x" + codigo);
        Responde(tls, hr, prazo);
        tls.Encerra();
        Despede(fd);
        return;
    }
    Log("ativada " + classe + " para " + quem);
    Responde(tls, hr, prazo);
    Relaya(tls, fdLocal, m_cfg.esperaChamadaMs);
    close(fdLocal);
    tls.Encerra();
    Log("encerrada " + classe + " de " + quem);
}
