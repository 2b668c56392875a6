#include "platform/com/ComServidor.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/com/ComAtivacao.h"
#include "platform/com/ComSocket.h"
#include "platform/com/ComTls.h"

namespace {

void Responde(int fd, HRESULT hr) {
    CZtComEscrita w;
    w.Pod(hr);
    ZtComEnviaQuadro(fd, w.Dados().data(), w.Dados().size());
}

// The remote client computer of the connection this thread serves.
thread_local std::string g_clienteRemoto;

// One call on the object: false when the request is not a call it knows.
bool Executa(const ZtComClasse& classe, IUnknown& obj, const std::vector<uint8_t>& pedido, CZtComEscrita& w) {
    CZtComLeitura r(pedido);
    uint8_t tipo = 0;
    uint16_t slot = 0;
    r.Pod(tipo);
    r.Pod(slot);
    w.Dados().clear();
    return r.Ok() && tipo == kZtComChamada && classe.despacha(obj, slot, r, w);
}

// The identity, size and time of the revocation list (zeros when absent).
using ZtComVersaoLista = std::tuple<ino_t, off_t, int64_t>;
ZtComVersaoLista VersaoLista(const std::string& caminho) {
    struct stat st {};
    if (stat(caminho.c_str(), &st) != 0) return {};
    return {st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// The calls of a client on another computer. The activation service, having
// checked the client and closed its own TLS session with it, hands over the
// client's TCP connection on the local socket; this end then makes its own
// TLS session with the client, with the service's certificate and the same
// checks (authority, revocation list, dates), and learns the client
// computer's name from the client's certificate. Each frame, once begun, and
// each answer have the call's time limit; the wait for the next call has
// none (keep-alive probes drop a vanished client).
void ConversaRemota(int fdLocal, const ZtComClasse& classe, IUnknown& obj) {
    const ZtComConfiguracaoRemota cfg = ZtComLeConfiguracaoRemota();
    // The service ends this TLS session with the client first, within its handshake limit.
    CDescritor dono(ZtComRecebeFd(fdLocal, ZtComPrazoEm(cfg.esperaChamadaMs + cfg.esperaHandshakeMs)));
    const int fd = dono.Fd();
    if (fd < 0) return;
    ZtComAjustaTcp(fd);
    std::string erro;
    // Taken before the context: a list changed after it is seen at the next call.
    ZtComVersaoLista versaoLista = VersaoLista(cfg.revogados);
    std::shared_ptr<SSL_CTX> contexto = ZtComContextoServico(cfg, &erro);
    if (!contexto) {
        std::fprintf(stderr, "zt-com: cliente remoto %s recusado: %s\n", ZtComEnderecoPar(fd).c_str(), erro.c_str());
        dono.Fecha();
        return;
    }
    CZtComTls tls(contexto, dono.Solta());
    if (!tls.Handshake(true, ZtComPrazoEm(cfg.esperaHandshakeMs))) {
        std::fprintf(stderr, "zt-com: cliente remoto %s recusado: %s\n", ZtComEnderecoPar(fd).c_str(),
                     tls.Motivo().c_str());
        return;
    }
    g_clienteRemoto = tls.NomePar();
    std::vector<uint8_t> pedido;
    CZtComEscrita w;
    for (;;) {
        if (!tls.TemDecifrados() && !ZtComEsperaFd(tls.Fd(), POLLIN, ZtComPrazo::max())) return;
        if (tls.RecebeQuadro(pedido, ZtComPrazoEm(cfg.esperaChamadaMs)) != ZtComRecepcao::Ok) return;
        // A revocation (or a list that no longer loads) ends the session at
        // the next call. One stat of the list per call; only a changed list
        // costs a new context and a new check of the client's certificate.
        if (const ZtComVersaoLista agora = VersaoLista(cfg.revogados); agora != versaoLista) {
            versaoLista = agora;
            std::shared_ptr<SSL_CTX> atual = ZtComContextoServico(cfg, &erro);
            std::string motivo = erro;
            if (!atual || !tls.ParAindaValido(atual.get(), &motivo)) {
                std::fprintf(stderr, "zt-com: cliente remoto %s (%s) desligado: %s\n", ZtComEnderecoPar(fd).c_str(),
                             g_clienteRemoto.c_str(), motivo.c_str());
                return;
            }
        }
        if (!Executa(classe, obj, pedido, w)) return;
        if (!tls.EnviaQuadro(w.Dados().data(), w.Dados().size(), ZtComPrazoEm(cfg.esperaChamadaMs))) return;
    }
}

}  // namespace

std::string ZtComClienteRemoto() { return g_clienteRemoto; }

CZtComClienteDaThread::CZtComClienteDaThread(std::string cliente) : m_anterior(std::move(g_clienteRemoto)) {
    g_clienteRemoto = std::move(cliente);
}
CZtComClienteDaThread::~CZtComClienteDaThread() { g_clienteRemoto = std::move(m_anterior); }

CZtComServidor::CZtComServidor(std::function<void()> trava, std::function<void()> destrava)
    : m_trava(std::move(trava)), m_destrava(std::move(destrava)) {}

CZtComServidor::~CZtComServidor() { Revoga(); }

HRESULT CZtComServidor::RegistraObjetoClasse(const CLSID& clsid) {
    if (m_fdEscuta.Aberto()) return E_UNEXPECTED;
    m_clsid = clsid;
    const std::string base = ZtComPastaRun() + GuidParaTexto(clsid, false);
    m_fdServe = CDescritor(open((base + ".serve").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!m_fdServe.Aberto()) return CO_E_SERVER_EXEC_FAILURE;
    // A program that is suspending still holds the lock for a moment.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ZtComEsperaInicio());
    while (flock(m_fdServe.Fd(), LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= limite) {
            m_fdServe.Fecha();
            return CO_E_SERVER_EXEC_FAILURE;
        }
        usleep(2000);
    }
    m_caminho = base + ".sock";
    sockaddr_un end{};
    end.sun_family = AF_UNIX;
    if (m_caminho.size() >= sizeof end.sun_path) return CO_E_SERVER_EXEC_FAILURE;
    std::memcpy(end.sun_path, m_caminho.c_str(), m_caminho.size() + 1);
    // Whatever socket is there belongs to a program that died: we hold the lock.
    unlink(m_caminho.c_str());
    m_fdEscuta = CDescritor(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_fdEscuta.Aberto() || bind(m_fdEscuta.Fd(), reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 ||
        chmod(m_caminho.c_str(), 0600) != 0 || listen(m_fdEscuta.Fd(), 128) != 0) {
        m_fdEscuta.Fecha();
        unlink(m_caminho.c_str());
        m_fdServe.Fecha();
        return CO_E_SERVER_EXEC_FAILURE;
    }
    m_fdAcorda = CDescritor(eventfd(0, EFD_CLOEXEC));
    return S_OK;
}

void CZtComServidor::Retoma() {
    if (!m_fdEscuta.Aberto() || m_aceitacao.joinable()) return;
    m_aceitacao = std::thread([this] { Aceita(); });
}

void CZtComServidor::Suspende() {
    if (m_aceitacao.joinable()) {
        uint64_t um = 1;
        (void)!write(m_fdAcorda.Fd(), &um, sizeof um);
        m_aceitacao.join();
    }
    if (m_fdEscuta.Aberto()) {
        unlink(m_caminho.c_str());
        m_fdEscuta.Fecha();
    }
    m_fdServe.Fecha();
    m_fdAcorda.Fecha();
}

void CZtComServidor::Revoga() {
    Suspende();
    std::unique_lock trava(m_mutex);
    m_cv.wait(trava, [this] { return m_conexoes == 0; });
}

void CZtComServidor::Aceita() {
    for (;;) {
        pollfd pf[2] = {{m_fdEscuta.Fd(), POLLIN, 0}, {m_fdAcorda.Fd(), POLLIN, 0}};
        int r = poll(pf, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (pf[1].revents) return;
        if (!(pf[0].revents & POLLIN)) continue;
        CDescritor fd(accept4(m_fdEscuta.Fd(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!fd.Aberto()) continue;
        // Counted before this thread looks for the next one, so a monitor that
        // suspends and then reads the count cannot miss it.
        if (m_trava) m_trava();
        ++m_conexoes;
        try {
            std::thread([this, fd = fd.Fd()] { Atende(fd); }).detach();
            fd.Solta();   // the thread's now
        } catch (...) {
            // No thread for it: the connection ends as if its client had gone.
            fd.Fecha();
            if (m_destrava) m_destrava();
            std::lock_guard trava(m_mutex);
            if (--m_conexoes == 0) m_cv.notify_all();
        }
    }
}

void CZtComServidor::Atende(int fd) {
    CDescritor dono(fd);
    std::unique_ptr<IUnknown> obj;
    try {
        Conversa(fd, obj);
    } catch (...) {
        // Out of memory for a request: that connection ends, the program goes on.
    }
    // The object goes before the program learns that it may end.
    obj.reset();
    g_clienteRemoto.clear();
    dono.Fecha();
    if (m_destrava) m_destrava();
    std::lock_guard trava(m_mutex);
    if (--m_conexoes == 0) m_cv.notify_all();
}

void CZtComServidor::Conversa(int fd, std::unique_ptr<IUnknown>& obj) {
    ZtComClasse classe;
    std::vector<uint8_t> pedido;
    CZtComLeitorQuadros leitor(fd);
    bool remoto = false;
    const bool mesmoUsuario = ZtComMesmoUsuario(fd);
    // Another user is told so, unread, and the client stops there instead of
    // starting a program of its own.
    if (!mesmoUsuario) Responde(fd, E_ACCESSDENIED);
    if (mesmoUsuario && leitor.Recebe(pedido) == ZtComRecepcao::Ok) {
        ZtComPedidoAtivacao ativacao;
        if (ZtComLeAtivacao(pedido, &ativacao)) {
            remoto = ativacao.remoto;
            // The name the service saw, until this end sees the certificate itself.
            g_clienteRemoto = ativacao.cliente;
            const CLSID& clsid = ativacao.clsid;
            const IID& iid = ativacao.iid;
            HRESULT hr = S_OK;
            if (clsid != m_clsid || !ZtComProcuraClasse(clsid, &classe))
                hr = REGDB_E_CLASSNOTREG;
            else if (classe.iid != iid)
                hr = E_NOINTERFACE;
            if (SUCCEEDED(hr)) {
                try {
                    obj = classe.cria();
                } catch (...) {
                }
                if (!obj) hr = E_OUTOFMEMORY;
            }
            Responde(fd, hr);
        }
    }
    if (obj && remoto) {
        ConversaRemota(fd, classe, *obj);
    } else if (obj) {
        CZtComEscrita w;
        while (leitor.Recebe(pedido) == ZtComRecepcao::Ok) {
            if (!Executa(classe, *obj, pedido, w)) break;
            if (!ZtComEnviaQuadro(fd, w.Dados().data(), w.Dados().size())) break;
        }
    }
}
