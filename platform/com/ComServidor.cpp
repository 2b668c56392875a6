#include "platform/com/ComServidor.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/com/ComAtivacao.h"
#include "platform/com/ComSocket.h"
#include "platform/com/ComTls.h"
#include "platform/win/CodePage.h"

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

// The address of a peer without its port ("127.0.0.3:40312" -> "127.0.0.3").
std::string EnderecoSemPorta(const std::string& par) {
    const size_t p = par.rfind(':');
    return p == std::string::npos ? par : par.substr(0, p);
}

constexpr auto kMinuto = std::chrono::seconds(60);
// Clients and reasons whose refusals are counted each minute; past this, only counted.
constexpr size_t kMaxRegistrosRecusas = 4096;
// Descriptors kept for what is not a remote object: the program's files,
// its local clients, its pool of database connections.
constexpr uint64_t kReservaDescritores = 64;
// What one object of a client on another computer holds open once it is
// initialised, as counted in the server's descriptor table: the client's
// connection, the service's local socket it came over, and the files the
// object keeps open (its company's data and log files). Counted: 4.8 for a
// master-data object on SQLite, about 6 on PostgreSQL; the larger taken.
constexpr uint64_t kDescritoresPorObjeto = 6;
// A connection keeps the memory of its last request up to this, for the
// next; a larger one's goes back once the call has run.
constexpr size_t kPedidoGuardado = 64u << 10;
// After accept fails for want of descriptors or memory, the wait before trying again.
constexpr int kPausaSemDescritoresMs = 100;

// Runs its function when it goes out of scope.
class CAoSair {
public:
    explicit CAoSair(std::function<void()> f) : m_f(std::move(f)) {}
    ~CAoSair() { m_f(); }
    CAoSair(const CAoSair&) = delete;
    CAoSair& operator=(const CAoSair&) = delete;

private:
    std::function<void()> m_f;
};

}  // namespace

std::string ZtComClienteRemoto() { return g_clienteRemoto; }

CZtComClienteDaThread::CZtComClienteDaThread(std::string cliente) : m_anterior(std::move(g_clienteRemoto)) {
    g_clienteRemoto = std::move(cliente);
}
CZtComClienteDaThread::~CZtComClienteDaThread() { g_clienteRemoto = std::move(m_anterior); }

CZtComServidor::CZtComServidor(std::function<void()> trava, std::function<void()> destrava)
    : m_trava(std::move(trava)), m_destrava(std::move(destrava)) {
    rlimit limite{};
    const uint64_t descritores =
        getrlimit(RLIMIT_NOFILE, &limite) != 0 ? 1024 : limite.rlim_cur == RLIM_INFINITY ? 1u << 20 : limite.rlim_cur;
    m_limites = LimitesPara(descritores);
}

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
    // The socket is made under a name of its own and takes its real name only
    // once it listens with its final permissions: a client that finds the
    // socket is never refused by a program that is still starting (it would
    // take it for a dead one), and no other user reaches it in between.
    const std::string novo = base + ".novo";
    sockaddr_un end{};
    end.sun_family = AF_UNIX;
    if (m_caminho.size() >= sizeof end.sun_path || novo.size() >= sizeof end.sun_path) {
        m_fdServe.Fecha();
        return CO_E_SERVER_EXEC_FAILURE;
    }
    std::memcpy(end.sun_path, novo.c_str(), novo.size() + 1);
    // Whatever is there under the new name belongs to a program that died: we
    // hold the lock. A socket under the real name is replaced at once below.
    unlink(novo.c_str());
    m_fdEscuta = CDescritor(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_fdEscuta.Aberto() || bind(m_fdEscuta.Fd(), reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 ||
        chmod(novo.c_str(), 0600) != 0 || listen(m_fdEscuta.Fd(), 128) != 0 ||
        rename(novo.c_str(), m_caminho.c_str()) != 0) {
        m_fdEscuta.Fecha();
        unlink(novo.c_str());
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

bool CZtComServidor::ClienteIniciando() const {
    // Suspended, this program takes no one new: it need not wait for anyone.
    if (!m_fdEscuta.Aberto()) return false;
    const std::string caminho = ZtComPastaRun() + GuidParaTexto(m_clsid, false) + ".start";
    CDescritor fd(open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Aberto()) return false;
    // A shared lock for a moment: a client that asks for it meanwhile tries again.
    if (flock(fd.Fd(), LOCK_SH | LOCK_NB) == 0) return false;
    return errno == EWOULDBLOCK;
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
        if (!fd.Aberto()) {
            // Out of descriptors or memory: the waiting connection stays
            // queued, and trying again at once would only spin. Some pause
            // for connections to end (a stop still ends it at once).
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                pollfd acorda{m_fdAcorda.Fd(), POLLIN, 0};
                if (poll(&acorda, 1, kPausaSemDescritoresMs) > 0) return;
            }
            continue;
        }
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
    uint64_t remota = 0;
    CAoSair termina([&] {
        if (remota) TerminaRemota(remota);
    });
    const bool mesmoUsuario = ZtComMesmoUsuario(fd);
    // Another user is told so, unread, and the client stops there instead of
    // starting a program of its own.
    if (!mesmoUsuario) Responde(fd, E_ACCESSDENIED);
    if (mesmoUsuario && leitor.Recebe(pedido, 10000, kZtComPedidoMax) == ZtComRecepcao::Ok) {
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
            // A client on another computer gets an object only within its share.
            std::string motivo;
            if (SUCCEEDED(hr) && remoto && (remota = AdmiteRemota(ativacao.cliente, &motivo)) == 0) {
                hr = HRESULT_RPC_S_SERVER_TOO_BUSY;
                LogRecusaRemota(ativacao.cliente + '\x1f' + motivo,
                                "ativação para o cliente remoto " + ativacao.cliente + " recusada: " + motivo);
            }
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
    if (obj && remoto) ConversaRemota(fd, remota, classe, *obj);
    if (obj && !remoto) {
        CZtComEscrita w;
        while (leitor.Recebe(pedido, 10000, kZtComPedidoMax) == ZtComRecepcao::Ok) {
            if (!Executa(classe, *obj, pedido, w)) break;
            if (pedido.capacity() > kPedidoGuardado) std::vector<uint8_t>().swap(pedido);
            if (!ZtComEnviaQuadro(fd, w.Dados().data(), w.Dados().size())) break;
        }
    }
}

CZtComServidor::LimitesRemotos CZtComServidor::LimitesPara(uint64_t limiteDescritores) {
    LimitesRemotos l;
    const uint64_t livres = limiteDescritores > kReservaDescritores ? limiteDescritores - kReservaDescritores : 0;
    l.total = static_cast<uint32_t>(std::clamp<uint64_t>(livres / kDescritoresPorObjeto, 8, 2048));
    l.porCliente = std::clamp<uint32_t>(l.total / 8, 1, 32);
    l.porEndereco = 2 * l.porCliente;
    return l;
}

void CZtComServidor::LogRecusaRemota(const std::string& chave, const std::string& linha) {
    const auto agora = std::chrono::steady_clock::now();
    std::string resumo;
    {
        std::lock_guard trava(m_mutexRemotas);
        auto it = m_recusas.find(chave);
        if (it != m_recusas.end() && agora - it->second.inicio < kMinuto) {
            ++it->second.outras;
            return;
        }
        if (it == m_recusas.end()) {
            // Entries of minutes that ended without another refusal go first.
            if (m_recusas.size() >= kMaxRegistrosRecusas)
                std::erase_if(m_recusas, [&](const auto& r) { return agora - r.second.inicio >= kMinuto && !r.second.outras; });
            if (m_recusas.size() >= kMaxRegistrosRecusas) return;
            it = m_recusas.emplace(chave, Recusas{}).first;
        } else if (it->second.outras > 0) {
            resumo = "mais " + std::to_string(it->second.outras) + " no último minuto: ";
        }
        it->second.inicio = agora;
        it->second.outras = 0;
    }
    // The system's texts are Windows-1252; logs are UTF-8.
    std::fprintf(stderr, "zt-com: %s\n", Cp1252ToUtf8(resumo + linha).c_str());
}

void CZtComServidor::DescontaRemota(Remota& r) {
    if (r.despejada) return;
    auto menos = [](std::map<std::string, uint32_t>& contas, const std::string& chave) {
        auto it = contas.find(chave);
        if (it != contas.end() && --it->second == 0) contas.erase(it);
    };
    menos(m_porCliente, r.cliente);
    if (!r.endereco.empty()) menos(m_porEndereco, r.endereco);
    --m_totalRemotas;
}

uint64_t CZtComServidor::AdmiteRemota(const std::string& cliente, std::string* motivo) {
    std::string despejada;
    uint64_t id = 0;
    {
        std::lock_guard trava(m_mutexRemotas);
        const uint32_t doCliente = m_porCliente.contains(cliente) ? m_porCliente[cliente] : 0;
        if (doCliente >= m_limites.porCliente) {
            *motivo = "objetos demais deste computador (" + std::to_string(doCliente) + ")";
            return 0;
        }
        if (m_totalRemotas >= m_limites.total) {
            // The client computer that holds the most, if it holds more than
            // this one would: its oldest object waiting for a call.
            std::string maior;
            uint32_t quantos = 0;
            for (const auto& [nome, n] : m_porCliente)
                if (n > quantos) maior = nome, quantos = n;
            auto alvo = m_remotas.end();
            if (quantos > doCliente + 1)
                for (auto it = m_remotas.begin(); it != m_remotas.end(); ++it) {
                    const Remota& r = it->second;
                    if (r.cliente == maior && !r.despejada && !r.ocupada && r.fd >= 0) {
                        alvo = it;
                        break;
                    }
                }
            if (alvo == m_remotas.end()) {
                *motivo = "objetos demais de computadores remotos (" + std::to_string(m_totalRemotas) + ")";
                return 0;
            }
            DescontaRemota(alvo->second);
            alvo->second.despejada = true;
            // Its thread ends as its connection closes under it.
            shutdown(alvo->second.fd, SHUT_RDWR);
            despejada = alvo->second.endereco + " (" + maior + ")";
        }
        id = m_proximaRemota++;
        Remota& r = m_remotas[id];
        r.cliente = cliente;
        r.desde = std::chrono::steady_clock::now();
        ++m_porCliente[cliente];
        ++m_totalRemotas;
    }
    if (!despejada.empty())
        LogRecusaRemota("despejo\x1f" + despejada.substr(despejada.find(" (")),
                        "cliente remoto " + despejada + " desligado: objeto fechado para dar lugar a " + cliente);
    return id;
}

bool CZtComServidor::ChegouRemota(uint64_t id, int fd, const std::string& endereco, std::string* motivo) {
    std::string despejada, cliente;
    {
        std::lock_guard trava(m_mutexRemotas);
        auto it = m_remotas.find(id);
        if (it == m_remotas.end() || it->second.despejada) {
            *motivo = "objeto fechado para dar lugar a outro";
            return false;
        }
        cliente = it->second.cliente;
        if (m_porEndereco[endereco] >= m_limites.porEndereco &&
            !DespejaDoEndereco(endereco, it->second.cliente, &despejada)) {
            *motivo = "objetos demais deste endereço (" + std::to_string(m_porEndereco[endereco]) + ")";
            return false;
        }
        ++m_porEndereco[endereco];
        it->second.endereco = endereco;
        it->second.fd = fd;
    }
    if (!despejada.empty())
        LogRecusaRemota("despejo\x1f" + despejada, "cliente remoto " + endereco + " (" + despejada +
                                                       ") desligado: objeto fechado para dar lugar a " + cliente +
                                                       ", do mesmo endereço");
    return true;
}

// Tills behind one router share its address: at the address's share, the
// client computer that holds the most objects from it, if it holds more
// than `cliente` would, gives up its oldest object not in a call.
bool CZtComServidor::DespejaDoEndereco(const std::string& endereco, const std::string& cliente,
                                       std::string* despejada) {
    std::map<std::string, uint32_t> doEndereco;
    for (const auto& [id, r] : m_remotas)
        if (!r.despejada && r.endereco == endereco) ++doEndereco[r.cliente];
    std::string maior;
    uint32_t quantos = 0;
    for (const auto& [nome, n] : doEndereco)
        if (n > quantos) maior = nome, quantos = n;
    if (quantos <= doEndereco[cliente] + 1) return false;
    for (auto& [id, r] : m_remotas)
        if (r.cliente == maior && r.endereco == endereco && !r.despejada && !r.ocupada && r.fd >= 0) {
            DescontaRemota(r);
            r.despejada = true;
            // Its thread ends as its connection closes under it.
            shutdown(r.fd, SHUT_RDWR);
            *despejada = maior;
            return true;
        }
    return false;
}

bool CZtComServidor::OcupaRemota(uint64_t id, bool ocupada) {
    std::lock_guard trava(m_mutexRemotas);
    auto it = m_remotas.find(id);
    if (it == m_remotas.end() || it->second.despejada) return false;
    it->second.ocupada = ocupada;
    return true;
}

bool CZtComServidor::ReservaIncompletos(const std::string& cliente, uint64_t n) {
    std::lock_guard trava(m_mutexRemotas);
    uint64_t& doCliente = m_incompletosPorCliente[cliente];
    if (doCliente + n > kBytesIncompletosPorCliente || m_incompletosTotal + n > kBytesIncompletosTotal) {
        if (doCliente == 0) m_incompletosPorCliente.erase(cliente);
        return false;
    }
    doCliente += n;
    m_incompletosTotal += n;
    return true;
}

void CZtComServidor::DevolveIncompletos(const std::string& cliente, uint64_t n) {
    if (n == 0) return;
    std::lock_guard trava(m_mutexRemotas);
    auto it = m_incompletosPorCliente.find(cliente);
    if (it == m_incompletosPorCliente.end()) return;
    it->second -= std::min(it->second, n);
    m_incompletosTotal -= std::min(m_incompletosTotal, n);
    if (it->second == 0) m_incompletosPorCliente.erase(it);
}

void CZtComServidor::TerminaRemota(uint64_t id) {
    std::lock_guard trava(m_mutexRemotas);
    auto it = m_remotas.find(id);
    if (it == m_remotas.end()) return;
    DescontaRemota(it->second);
    m_remotas.erase(it);
    std::erase_if(m_porEndereco, [](const auto& e) { return e.second == 0; });
}

namespace {

// A line of the program's log: the system's texts are Windows-1252, logs UTF-8.
void LogRemoto(const std::string& linha) { std::fprintf(stderr, "zt-com: %s\n", Cp1252ToUtf8(linha).c_str()); }

}  // namespace

// The calls of a client on another computer. The activation service, having
// checked the client and closed its own TLS session with it, hands over the
// client's TCP connection on the local socket; this end then makes its own
// TLS session with the client, with the service's certificate and the same
// checks (authority, revocation list, dates), and learns the client
// computer's name from the client's certificate, which must be the one the
// service saw (its objects are counted against it). Each frame, once begun,
// and each answer have the call's time limit; the wait for the next call has
// none (keep-alive probes drop a vanished client; the object may be closed
// to make room for another client computer's meanwhile).
void CZtComServidor::ConversaRemota(int fdLocal, uint64_t remota, const ZtComClasse& classe, IUnknown& obj) {
    const ZtComConfiguracaoRemota cfg = ZtComLeConfiguracaoRemota();
    // The service ends this TLS session with the client first, within its handshake limit.
    CDescritor dono(ZtComRecebeFd(fdLocal, ZtComPrazoEm(cfg.esperaChamadaMs + cfg.esperaHandshakeMs)));
    const int fd = dono.Fd();
    if (fd < 0) return;
    // The object's entry goes (and with it the descriptor that may be shut
    // down to make room) before the connection closes.
    std::optional<CZtComTls> tls;
    CAoSair termina([this, remota] { TerminaRemota(remota); });
    const std::string par = ZtComEnderecoPar(fd);
    const std::string anunciado = g_clienteRemoto;
    std::string erro;
    if (!ChegouRemota(remota, fd, EnderecoSemPorta(par), &erro)) {
        LogRecusaRemota(anunciado + '\x1f' + erro, "cliente remoto " + par + " (" + anunciado + ") recusado: " + erro);
        return;
    }
    ZtComAjustaTcp(fd);
    // Taken before the context: a list changed after it is seen at the next call.
    ZtComVersaoLista versaoLista = VersaoLista(cfg.revogados);
    std::shared_ptr<SSL_CTX> contexto = ZtComContextoServico(cfg, &erro);
    if (!contexto) {
        LogRemoto("cliente remoto " + par + " recusado: " + erro);
        return;
    }
    tls.emplace(contexto, dono.Solta());
    if (!tls->Handshake(true, ZtComPrazoEm(cfg.esperaHandshakeMs))) {
        LogRemoto("cliente remoto " + par + " recusado: " + tls->Motivo());
        return;
    }
    g_clienteRemoto = tls->NomePar();
    if (g_clienteRemoto != anunciado) {
        LogRemoto("cliente remoto " + par + " recusado: certificado de " + g_clienteRemoto + ", não o de " + anunciado +
                  " mostrado ao serviço");
        return;
    }
    std::vector<uint8_t> pedido;
    CZtComEscrita w;
    for (;;) {
        if (!tls->TemDecifrados() && !ZtComEsperaFd(tls->Fd(), POLLIN, ZtComPrazo::max())) return;
        // A call is in progress once its frame has arrived whole: a client
        // that begins one and sends no more of it holds an object like any
        // other waiting, which may be closed to make room.
        // Its memory, while it is not whole, counts in the client computer's
        // budget; given back once it is whole or has failed.
        uint64_t reservados = 0;
        const auto reserva = [&](size_t n) {
            if (!ReservaIncompletos(g_clienteRemoto, n)) return false;
            reservados += n;
            return true;
        };
        const ZtComRecepcao recebido =
            tls->RecebeQuadro(pedido, ZtComPrazoEm(cfg.esperaChamadaMs), kZtComPedidoMax, reserva);
        DevolveIncompletos(g_clienteRemoto, reservados);
        if (recebido != ZtComRecepcao::Ok) {
            if (tls->UltimaFalha() == ZtComTlsFalha::Protocolo)
                LogRecusaRemota(g_clienteRemoto + "\x1fpedido",
                                "cliente remoto " + par + " (" + g_clienteRemoto + ") desligado: " + tls->Motivo());
            return;
        }
        if (!OcupaRemota(remota, true)) return;
        CAoSair livre([this, remota] { OcupaRemota(remota, false); });
        // A revocation (or a list that no longer loads) ends the session at
        // the next call. One stat of the list per call; only a changed list
        // costs a new context and a new check of the client's certificate.
        if (const ZtComVersaoLista agora = VersaoLista(cfg.revogados); agora != versaoLista) {
            versaoLista = agora;
            std::shared_ptr<SSL_CTX> atual = ZtComContextoServico(cfg, &erro);
            std::string motivo = erro;
            if (!atual || !tls->ParAindaValido(atual.get(), &motivo)) {
                LogRemoto("cliente remoto " + par + " (" + g_clienteRemoto + ") desligado: " + motivo);
                return;
            }
        }
        if (!Executa(classe, obj, pedido, w)) return;
        if (pedido.capacity() > kPedidoGuardado) std::vector<uint8_t>().swap(pedido);
        if (!tls->EnviaQuadro(w.Dados().data(), w.Dados().size(), ZtComPrazoEm(cfg.esperaChamadaMs))) return;
    }
}
