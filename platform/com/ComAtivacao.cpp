#include "platform/com/ComAtivacao.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/com/ComRemoto.h"
#include "platform/com/ComSocket.h"
#include "platform/com/ComTls.h"
#include "platform/win/Descritor.h"
#include "platform/win/ExcecaoCapturada.h"
#include "platform/win/Registry.h"

namespace {

using Relogio = std::chrono::steady_clock;

std::mutex& MutexClasses() {
    static std::mutex m;
    return m;
}
std::map<CLSID, ZtComClasse>& Classes() {
    static std::map<CLSID, ZtComClasse> c;
    return c;
}

std::atomic<uint32_t> g_esperaInicio{0};

// Calls an object of this process through the marshaller, one call at a time.
class CCanalLaco final : public CZtComCanal {
public:
    CCanalLaco(std::unique_ptr<IUnknown> obj, const ZtComClasse& c) : m_obj(std::move(obj)), m_despacha(c.despacha) {}

    HRESULT Transacao(const std::vector<uint8_t>& pedido, std::vector<uint8_t>& resposta) override {
        std::lock_guard trava(m_mutex);
        CZtComLeitura r(pedido);
        uint8_t tipo = 0;
        uint16_t slot = 0;
        r.Pod(tipo);
        r.Pod(slot);
        CZtComEscrita w;
        if (!r.Ok() || tipo != kZtComChamada || !m_despacha(*m_obj, slot, r, w)) return RPC_E_DISCONNECTED;
        resposta = std::move(w.Dados());
        return S_OK;
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<IUnknown> m_obj;
    bool (*m_despacha)(IUnknown&, uint16_t, CZtComLeitura&, CZtComEscrita&);
};

class CCanalSocket final : public CZtComCanal {
public:
    explicit CCanalSocket(CDescritor fd) : m_fd(std::move(fd)), m_leitor(m_fd.Fd()) {}

    HRESULT Transacao(const std::vector<uint8_t>& pedido, std::vector<uint8_t>& resposta) override {
        std::lock_guard trava(m_mutex);
        if (!m_fd.Aberto()) return RPC_E_DISCONNECTED;
        if (ZtComEnviaQuadro(m_fd.Fd(), pedido.data(), pedido.size()) && m_leitor.Recebe(resposta, -1) == ZtComRecepcao::Ok)
            return S_OK;
        m_fd.Fecha();
        return RPC_E_DISCONNECTED;
    }

private:
    std::mutex m_mutex;
    CDescritor m_fd;
    CZtComLeitorQuadros m_leitor;
};

// Result of one connection attempt.
enum class Tentativa { Conectado, SemServidor, Recusado };

// Connects and asks the server for an object. SemServidor when nothing
// answers (no socket, a stale one, or a server that closed while suspending).
Tentativa TentaConectar(const CLSID& clsid, const IID& iid, const std::string* clienteRemoto, int* fd, HRESULT* hr) {
    // A server that took the connection answers within the call's limit: one
    // stopped or stuck does not hold its clients for ever, neither those it
    // left in its listening queue nor those waiting for room in it. Closed
    // without an answer, it was suspending: the caller starts another.
    const int espera = static_cast<int>(std::min<uint32_t>(ZtComEsperaChamada(), INT_MAX));
    CDescritor s(ZtComConectaSocket(ZtComCaminhoSocket(clsid), espera));
    if (!s.Aberto()) {
        if (errno != EAGAIN) return Tentativa::SemServidor;
        *hr = CO_E_SERVER_EXEC_FAILURE;
        return Tentativa::Recusado;
    }
    // The socket could have been put there by someone else: serve no one but our own user.
    if (!ZtComMesmoUsuario(s.Fd())) {
        *hr = E_ACCESSDENIED;
        return Tentativa::Recusado;
    }
    const std::vector<uint8_t> pedido =
        ZtComMontaAtivacao({clsid, iid, clienteRemoto != nullptr, clienteRemoto ? *clienteRemoto : std::string()});
    std::vector<uint8_t> resposta;
    if (!ZtComEnviaQuadro(s.Fd(), pedido.data(), pedido.size())) return Tentativa::SemServidor;
    pollfd pf{s.Fd(), POLLIN, 0};
    int pronto;
    do pronto = poll(&pf, 1, espera);
    while (pronto < 0 && errno == EINTR);
    if (pronto == 0) {
        *hr = CO_E_SERVER_EXEC_FAILURE;
        return Tentativa::Recusado;
    }
    if (ZtComRecebeQuadro(s.Fd(), resposta, espera) != ZtComRecepcao::Ok) return Tentativa::SemServidor;
    CZtComLeitura r(resposta);
    HRESULT resultado = E_FAIL;
    r.Pod(resultado);
    if (!r.Fim() || FAILED(resultado)) {
        *hr = r.Fim() ? resultado : RPC_E_DISCONNECTED;
        return Tentativa::Recusado;
    }
    *fd = s.Solta();
    *hr = S_OK;
    return Tentativa::Conectado;
}

// The start lock: one client at a time starts the program of a class. A
// client waiting for it keeps asking the server itself meanwhile: once the
// program another client started serves, this one is served at once instead
// of queueing behind each activation made under the lock (on a busy computer,
// many clients activated one after another outlast the wait for a start).
class CTravaInicio {
public:
    // Waits until the lock is this client's, `servido()` says the server
    // answered this client, or the time is up.
    CTravaInicio(const CLSID& clsid, Relogio::time_point limite, const std::function<bool()>& servido) {
        std::string caminho = ZtComPastaRun() + GuidParaTexto(clsid, false) + ".start";
        m_fd = CDescritor(open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (!m_fd.Aberto()) return;
        auto pausa = std::chrono::microseconds(500);
        for (;;) {
            if (flock(m_fd.Fd(), LOCK_EX | LOCK_NB) == 0) {
                m_travada = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            if (servido()) {
                m_servido = true;
                return;
            }
            if (Relogio::now() >= limite) return;
            std::this_thread::sleep_for(pausa);
            if (pausa < std::chrono::milliseconds(20)) pausa *= 2;
        }
    }
    // m_fd's close releases the lock.
    bool Travada() const { return m_travada; }
    bool Servido() const { return m_servido; }

private:
    CDescritor m_fd;
    bool m_travada = false;
    bool m_servido = false;
};

bool ProcessoVivo(pid_t pid) {
    if (pid <= 0) return true;  // unknown: rely on the time limit
    if (kill(pid, 0) != 0 && errno == ESRCH) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string linha;
    if (!std::getline(stat, linha)) return true;
    auto fecha = linha.rfind(')');
    return fecha == std::string::npos || fecha + 2 >= linha.size() || linha[fecha + 2] != 'Z';
}

// Starts the program detached from this client (it outlives it), with no
// shell in between: the registered path is the program, "-Embedding" its
// only argument, as COM starts a local server. Gives the program's pid, or
// false when it could not be run.
bool IniciaPrograma(const std::string& programa, const CLSID& clsid, pid_t* pid) {
    std::string log = ZtComPastaRun() + GuidParaTexto(clsid, false) + ".log";
    int canal[2];
    if (pipe2(canal, O_CLOEXEC) != 0) return false;
    // The child's copies are never destroyed: it leaves by exec or _exit.
    CDescritor leitura(canal[0]), escrita(canal[1]);
    pid_t intermediario = fork();
    if (intermediario < 0) return false;
    if (intermediario == 0) {
        // Only async-signal-safe calls from here on: the client may have threads.
        setsid();
        pid_t neto = fork();
        if (neto == 0) {
            int nulo = open("/dev/null", O_RDWR);
            int saida = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (nulo >= 0) {
                dup2(nulo, 0);
                dup2(nulo, 1);
            }
            if (saida >= 0) dup2(saida, 2);
            else if (nulo >= 0) dup2(nulo, 2);
            // Nothing of the client's but the report pipe reaches the server.
            if (canal[1] > 3) close_range(3, static_cast<unsigned>(canal[1]) - 1, 0);
            close_range(static_cast<unsigned>(canal[1]) + 1, ~0u, 0);
            char* const argv[] = {const_cast<char*>(programa.c_str()), const_cast<char*>("-Embedding"), nullptr};
            execv(programa.c_str(), argv);
            int e = errno;
            char tag = 'E';
            (void)!write(canal[1], &tag, 1);
            (void)!write(canal[1], &e, sizeof e);
            _exit(127);
        }
        char tag = 'P';
        (void)!write(canal[1], &tag, 1);
        (void)!write(canal[1], &neto, sizeof neto);
        _exit(neto > 0 ? 0 : 1);
    }
    escrita.Fecha();
    int status = 0;
    while (waitpid(intermediario, &status, 0) < 0 && errno == EINTR) {
    }
    *pid = -1;
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Read until every writer is gone: the program ran (its end closed on exec) or failed.
    for (;;) {
        char tag = 0;
        ssize_t k = read(canal[0], &tag, 1);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) break;
        if (tag == 'P') {
            pid_t p = -1;
            if (read(canal[0], &p, sizeof p) == static_cast<ssize_t>(sizeof p)) *pid = p;
        } else {
            int e = 0;
            (void)!read(canal[0], &e, sizeof e);
            ok = false;
        }
    }
    leitura.Fecha();
    return ok;
}

}  // namespace

HRESULT ZtComConectaServidorLocal(const CLSID& clsid, const IID& iid, const std::string* clienteRemoto, int* fd) {
    *fd = -1;
    HRESULT hr = S_OK;
    Tentativa t = TentaConectar(clsid, iid, clienteRemoto, fd, &hr);
    if (t == Tentativa::Recusado) return hr;
    if (t == Tentativa::Conectado) return S_OK;
    std::string programa = ZtComServidorLocal(clsid);
    if (programa.empty()) return REGDB_E_CLASSNOTREG;

    const auto limite = Relogio::now() + std::chrono::milliseconds(ZtComEsperaInicio());
    CTravaInicio trava(clsid, limite, [&] {
        t = TentaConectar(clsid, iid, clienteRemoto, fd, &hr);
        return t != Tentativa::SemServidor;
    });
    if (trava.Servido()) return t == Tentativa::Recusado ? hr : S_OK;
    if (!trava.Travada()) return CO_E_SERVER_EXEC_FAILURE;
    // Another client may have started it and let the lock go since this one last asked.
    t = TentaConectar(clsid, iid, clienteRemoto, fd, &hr);
    if (t == Tentativa::SemServidor) {
        pid_t pid = -1;
        if (!IniciaPrograma(programa, clsid, &pid)) return CO_E_SERVER_EXEC_FAILURE;
        auto pausa = std::chrono::microseconds(500);
        for (;;) {
            t = TentaConectar(clsid, iid, clienteRemoto, fd, &hr);
            if (t != Tentativa::SemServidor) break;
            if (Relogio::now() >= limite || !ProcessoVivo(pid)) return CO_E_SERVER_EXEC_FAILURE;
            std::this_thread::sleep_for(pausa);
            if (pausa < std::chrono::milliseconds(20)) pausa *= 2;
        }
    }
    return t == Tentativa::Recusado ? hr : S_OK;
}

namespace {

HRESULT AtivaServidorLocal(const CLSID& clsid, const IID& iid, std::unique_ptr<CZtComCanal>* canal) {
    int fd = -1;
    HRESULT hr = ZtComConectaServidorLocal(clsid, iid, nullptr, &fd);
    if (FAILED(hr)) return hr;
    *canal = std::make_unique<CCanalSocket>(CDescritor(fd));
    return S_OK;
}

}  // namespace

void ZtComRegistraClasse(const ZtComClasse& classe) {
    std::lock_guard trava(MutexClasses());
    Classes()[classe.clsid] = classe;
}

void ZtComRemoveClasse(const CLSID& clsid) {
    std::lock_guard trava(MutexClasses());
    Classes().erase(clsid);
}

bool ZtComProcuraClasse(const CLSID& clsid, ZtComClasse* classe) {
    std::lock_guard trava(MutexClasses());
    auto it = Classes().find(clsid);
    if (it == Classes().end()) return false;
    if (classe) *classe = it->second;
    return true;
}

void ZtComDefineEsperaInicio(uint32_t ms) { g_esperaInicio = ms; }

uint32_t ZtComEsperaInicio() {
    uint32_t ms = g_esperaInicio;
    if (ms) return ms;
    ms = 10000;
    if (const char* e = std::getenv("ZT_COM_START_WAIT_MS"); e && *e) {
        uint32_t v = 0;
        auto [p, ec] = std::from_chars(e, e + std::strlen(e), v);
        if (ec == std::errc() && v > 0) ms = v;
    }
    return ms;
}

std::string ZtComServidorLocal(const CLSID& clsid) {
    std::string chave = "CLSID\\" + GuidParaTexto(clsid) + "\\LocalServer32";
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, chave.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return {};
    char buf[4096];
    DWORD tipo = 0, n = sizeof buf - 1;
    LONG r = RegQueryValueExA(k, "", nullptr, &tipo, reinterpret_cast<BYTE*>(buf), &n);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS || (tipo != REG_SZ && tipo != REG_EXPAND_SZ)) return {};
    buf[n < sizeof buf ? n : sizeof buf - 1] = 0;
    std::string valor(buf);
    // A quoted path is the program up to the closing quote; an unquoted value is the path whole.
    if (!valor.empty() && valor.front() == '"') {
        auto fim = valor.find('"', 1);
        valor = valor.substr(1, fim == std::string::npos ? std::string::npos : fim - 1);
    }
    return valor;
}

bool ZtComAtivacaoRemotaPermitida(const CLSID& clsid) {
    std::string chave = "CLSID\\" + GuidParaTexto(clsid);
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, chave.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    char buf[16];
    DWORD tipo = 0, n = sizeof buf - 1;
    LONG r = RegQueryValueExA(k, kZtComValorAtivacaoRemota, nullptr, &tipo, reinterpret_cast<BYTE*>(buf), &n);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS || tipo != REG_SZ) return false;
    buf[n < sizeof buf ? n : sizeof buf - 1] = 0;
    return std::string(buf) == "1";
}

HRESULT ZtComCriaCanal(const CLSID& clsid, const IID& iid, DWORD contexto, std::unique_ptr<CZtComCanal>* canal) {
    if (!canal) return E_POINTER;
    canal->reset();
    if (contexto & CLSCTX_INPROC_SERVER) {
        ZtComClasse c;
        if (ZtComProcuraClasse(clsid, &c)) {
            if (c.iid != iid) return E_NOINTERFACE;
            std::unique_ptr<IUnknown> obj;
            try {
                obj = c.cria();
            } catch (...) {
                RegistraExcecaoCapturada("zt-com: ZtComCriaCanal");
                return E_OUTOFMEMORY;
            }
            if (!obj) return E_OUTOFMEMORY;
            *canal = std::make_unique<CCanalLaco>(std::move(obj), c);
            return S_OK;
        }
    }
    if (!(contexto & (CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER))) return REGDB_E_CLASSNOTREG;
    // A program registered here serves a local-server request; otherwise a
    // class whose AppID names a remote server is activated there, as is any
    // request for a remote server only.
    if ((contexto & CLSCTX_LOCAL_SERVER) && !ZtComServidorLocal(clsid).empty()) return AtivaServidorLocal(clsid, iid, canal);
    const std::string host = ZtComServidorRemoto(clsid);
    if (!host.empty()) return ZtComAtivaRemoto(clsid, iid, host, canal);
    return AtivaServidorLocal(clsid, iid, canal);
}

HRESULT CZtComProxyBase::Envia(const CZtComEscrita& w, std::vector<uint8_t>& resposta) {
    if (!m_canal) return RPC_E_DISCONNECTED;
    return m_canal->Transacao(w.Dados(), resposta);
}

bool CZtComProxyBase::Prepara(HRESULT& hr) {
    if (!m_antes || m_emAntes) return true;
    m_emAntes = true;
    hr = m_antes();
    m_emAntes = false;
    if (FAILED(hr)) return false;
    m_antes = nullptr;
    return true;
}
