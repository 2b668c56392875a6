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

#include <algorithm>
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

// The peer's address without its port ("127.0.0.3:40312" -> "127.0.0.3").
std::string EnderecoDe(const std::string& par) {
    const size_t p = par.rfind(':');
    return p == std::string::npos ? par : par.substr(0, p);
}

constexpr auto kMinuto = std::chrono::seconds(60);
// Addresses and reasons whose refusals are counted each minute; past this,
// refusals are counted together.
constexpr size_t kMaxRegistrosRecusas = 4096;

}  // namespace

CZtComServicoAtivacao::CZtComServicoAtivacao(ZtComConfiguracaoRemota cfg, uint32_t maxConexoes)
    : m_cfg(std::move(cfg)), m_maxConexoes(maxConexoes), m_maxPorEndereco(std::max(1u, maxConexoes / 8)) {}

CZtComServicoAtivacao::~CZtComServicoAtivacao() {
}

void CZtComServicoAtivacao::Log(const std::string& linha) {
    if (m_log) {
        m_log(linha);
        return;
    }
    std::fprintf(stderr, "zt-com-ativacao: %s\n", linha.c_str());
}

void CZtComServicoAtivacao::LogRecusa(const std::string& par, const std::string& antes, const std::string& depois) {
    const std::string endereco = EnderecoDe(par);
    const Relogio::time_point agora = Relogio::now();
    std::string resumo;
    {
        std::lock_guard trava(m_mutexPares);
        const std::string chave = endereco + '\x1f' + antes + '\x1f' + depois;
        auto it = m_recusas.find(chave);
        if (it != m_recusas.end() && agora - it->second.inicio < kMinuto) {
            ++it->second.outras;
            return;
        }
        if (it == m_recusas.end()) {
            if (m_recusas.size() >= kMaxRegistrosRecusas) {
                if (m_recusasSemRegistro++ == 0) m_inicioSemRegistro = agora;
                return;
            }
            it = m_recusas.emplace(chave, Recusas{}).first;
            it->second.linha = antes + endereco + depois;
        } else if (it->second.outras > 0) {
            resumo = "mais " + std::to_string(it->second.outras) + " no último minuto: " + it->second.linha;
        }
        it->second.inicio = agora;
        it->second.outras = 0;
    }
    if (!resumo.empty()) Log(resumo);
    Log(antes + par + depois);
}

void CZtComServicoAtivacao::ContaRecusas(bool todas) {
    const Relogio::time_point agora = Relogio::now();
    std::vector<std::string> linhas;
    {
        std::lock_guard trava(m_mutexPares);
        for (auto it = m_recusas.begin(); it != m_recusas.end();) {
            if (!todas && agora - it->second.inicio < kMinuto) {
                ++it;
                continue;
            }
            if (it->second.outras > 0)
                linhas.push_back("mais " + std::to_string(it->second.outras) + " no último minuto: " + it->second.linha);
            it = m_recusas.erase(it);
        }
        if (m_recusasSemRegistro > 0 && (todas || agora - m_inicioSemRegistro >= kMinuto)) {
            linhas.push_back("mais " + std::to_string(m_recusasSemRegistro) + " recusas de outros endereços");
            m_recusasSemRegistro = 0;
        }
    }
    for (const std::string& l : linhas) Log(l);
}

void CZtComServicoAtivacao::Termina(const std::string& endereco) {
    std::lock_guard trava(m_mutexPares);
    auto it = m_porEndereco.find(endereco);
    if (it != m_porEndereco.end() && --it->second == 0) m_porEndereco.erase(it);
    --m_conexoes;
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
    CDescritor fd(socket(lista->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int um = 1;
    if (fd.Aberto()) setsockopt(fd.Fd(), SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    // The longest queue the system allows: a peer that opens connections as
    // fast as it can must not fill it (the kernel then drops everyone's
    // connection attempts) before the refusals empty it.
    if (!fd.Aberto() || bind(fd.Fd(), lista->ai_addr, lista->ai_addrlen) != 0 || listen(fd.Fd(), SOMAXCONN) != 0) {
        *erro = "não foi possível ouvir em " + m_cfg.endereco + ":" + porta + ": " + std::strerror(errno);
        fd.Fecha();
        freeaddrinfo(lista);
        return false;
    }
    freeaddrinfo(lista);
    sockaddr_storage end{};
    socklen_t n = sizeof end;
    getsockname(fd.Fd(), reinterpret_cast<sockaddr*>(&end), &n);
    m_porta = ntohs(end.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&end)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&end)->sin_port);
    m_fdEscuta = std::move(fd);
    m_fdAcorda = CDescritor(eventfd(0, EFD_CLOEXEC));
    return true;
}

void CZtComServicoAtivacao::Para() {
    uint64_t um = 1;
    if (m_fdAcorda.Aberto()) (void)!write(m_fdAcorda.Fd(), &um, sizeof um);
}

void CZtComServicoAtivacao::Serve() {
    for (;;) {
        pollfd pf[2] = {{m_fdEscuta.Fd(), POLLIN, 0}, {m_fdAcorda.Fd(), POLLIN, 0}};
        // Wakes once a second to write the counts of the minutes that ended.
        int r = poll(pf, 2, 1000);
        ContaRecusas(false);
        if (r == 0 || (r < 0 && errno == EINTR)) continue;
        if (r < 0 || pf[1].revents) break;
        CDescritor fd(accept4(m_fdEscuta.Fd(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!fd.Aberto()) {
            // Out of descriptors: give the connections a moment to end.
            if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const std::string par = ZtComEnderecoPar(fd.Fd());
        const std::string endereco = EnderecoDe(par);
        const char* excesso = nullptr;
        {
            std::lock_guard trava(m_mutexPares);
            if (m_conexoes >= m_maxConexoes) {
                excesso = ": conexões demais";
            } else if (m_porEndereco[endereco] >= m_maxPorEndereco) {
                excesso = ": conexões demais deste endereço";
            } else {
                ++m_porEndereco[endereco];
                ++m_conexoes;
            }
            auto it = m_porEndereco.find(endereco);
            if (excesso && it != m_porEndereco.end() && it->second == 0) m_porEndereco.erase(it);
        }
        if (excesso) {
            fd.Fecha();
            LogRecusa(par, "recusada ", excesso);
            continue;
        }
        try {
            std::thread([this, fd = fd.Fd(), par, endereco] {
                Atende(fd, par);
                Termina(endereco);
            }).detach();
            fd.Solta();   // the thread's now
        } catch (...) {
            fd.Fecha();
            Termina(endereco);
        }
    }
    ContaRecusas(true);
}

void CZtComServicoAtivacao::Atende(int fd, const std::string& par) {
    CDescritor dono(fd);
    ZtComAjustaTcp(fd);
    std::string erro;
    std::shared_ptr<SSL_CTX> contexto = ZtComContextoServico(m_cfg, &erro);
    if (!contexto) {
        LogRecusa(par, "recusada ", ": " + erro);
        dono.Fecha();
        return;
    }
    CZtComTls tls(contexto, dono.Solta());
    if (!tls.Handshake(true, ZtComPrazoEm(m_cfg.esperaHandshakeMs))) {
        LogRecusa(par, "recusada ", ": " + tls.Motivo());
        Despede(fd);
        return;
    }
    const std::string cliente = tls.NomePar();
    const std::string quem = par + " (" + cliente + ")";
    // The request follows the handshake at once and is small.
    std::vector<uint8_t> pedido;
    if (tls.RecebeQuadro(pedido, ZtComPrazoEm(m_cfg.esperaHandshakeMs), 64) != ZtComRecepcao::Ok) {
        LogRecusa(par, "pedido de ativação inválido de ", " (" + cliente + "): " + tls.Motivo());
        Despede(fd);
        return;
    }
    // Only the plain request: the client computer's name is the certificate's.
    ZtComPedidoAtivacao ativacao;
    if (!ZtComLeAtivacao(pedido, &ativacao) || ativacao.remoto) {
        LogRecusa(par, "pedido de ativação inválido de ", " (" + cliente + ")");
        Despede(fd);
        return;
    }
    const CLSID& clsid = ativacao.clsid;
    const IID& iid = ativacao.iid;
    const ZtComPrazo prazo = ZtComPrazoEm(m_cfg.esperaChamadaMs);
    const std::string classe = GuidParaTexto(clsid);
    if (ZtComServidorLocal(clsid).empty()) {
        LogRecusa(par, "recusada ", " (" + cliente + "): classe " + classe + " não registrada aqui");
        Responde(tls, REGDB_E_CLASSNOTREG, prazo);
        tls.Encerra();
        Despede(fd);
        return;
    }
    if (!ZtComAtivacaoRemotaPermitida(clsid)) {
        LogRecusa(par, "recusada ", " (" + cliente + "): classe " + classe + " só para ativação local");
        Responde(tls, E_ACCESSDENIED, prazo);
        tls.Encerra();
        Despede(fd);
        return;
    }
    int fdLocal = -1;
    HRESULT hr = ZtComConectaServidorLocal(clsid, iid, &cliente, &fdLocal);
    CDescritor local(fdLocal);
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
        local.Fecha();
        return;
    }
    CDescritor tcp(tls.SoltaFd());
    if (!ZtComEnviaFd(local.Fd(), tcp.Fd())) Log("ativação de " + classe + " para " + quem + " desfeita: o servidor saiu");
    tcp.Fecha();
    local.Fecha();
}
