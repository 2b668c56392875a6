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

bool CZtComServicoAtivacao::Inicia(std::string* erro) {
    if (!ZtComContextoServico(m_cfg, erro)) return false;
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
        int fd = accept4(m_fdEscuta, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: give the connections a moment to end.
            if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const std::string par = ZtComEnderecoPar(fd);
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
    std::shared_ptr<SSL_CTX> contexto = ZtComContextoServico(m_cfg, &erro);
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
    // The service steps out of the way: both ends close this TLS session,
    // and the server, handed the connection, makes its own with the client
    // (same certificate, authority and revocation list), so that calls go
    // straight from the client to the server.
    if (!tls.TerminaSessao(ZtComPrazoEm(m_cfg.esperaHandshakeMs))) {
        Log("ativação de " + classe + " para " + quem + " desfeita: a sessão não terminou (" + tls.Motivo() + ")");
        close(fdLocal);
        return;
    }
    const int fdTcp = tls.SoltaFd();
    if (!ZtComEnviaFd(fdLocal, fdTcp)) Log("ativação de " + classe + " para " + quem + " desfeita: o servidor saiu");
    close(fdTcp);
    close(fdLocal);
}
