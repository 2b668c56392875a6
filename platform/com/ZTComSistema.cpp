/*
 * Answers small system queries, passes interface pointers between threads and creates remote
 * objects with retries. The loop in CriaInstanciaRemotaCom joins several of these pieces: while
 * the server is unavailable it can look up the class's host, ping it and report the result as
 * events. RegistraEventoErro sends events to the destination that was set, or to syslog when there
 * is none. That destination and the pause between attempts are shared by the whole process, the
 * first under a mutex and the second atomic.
 */
#include "platform/com/ZTComSistema.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/com/ComRemoto.h"
#include "platform/win/Descritor.h"
#include "platform/win/Registry.h"
#include "platform/win/System.h"

namespace {

std::mutex g_mutexEventos;
ZtDestinoEventos g_destinoEventos;
std::atomic<uint32_t> g_esperaTentativas{500};

// A host name or an address, nothing a program could read as an option.
bool HostSimples(const std::string& host) {
    // A leading '-' is refused because ping would take it for an option; ':' passes below so that
    // IPv6 addresses do.
    if (host.empty() || host.size() > 253 || host.front() == '-') return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '_')) return false;
    return true;
}

// A code not listed gives an empty text, so the event's details show empty parentheses, as in "HR:
// 0x0 ()" for S_OK.
std::string MensagemHResult(HRESULT hr) {
    switch (static_cast<uint32_t>(hr)) {
        case 0x80040154u: return "Classe não registrada";
        case 0x80080005u: return "Falha na execução do servidor";
        case 0x80010108u: return "O objeto chamado foi desconectado de seus clientes";
        case 0x800706BAu: return "O servidor RPC não está disponível";
        case 0x80004002u: return "Interface sem suporte";
        case 0x80070005u: return "Acesso negado";
        default: return {};
    }
}

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", v);
    return buf;
}

std::string NomeDoPrograma() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

}  // namespace

HRESULT InicializaSegurancaCOM() { return S_OK; }

void InstalaFiltroMensagensOLE() {}

void RegistraClassesJanela() {}

std::string CLSIDParaTexto(const CLSID& clsid) { return GuidParaTexto(clsid, true); }

std::string GeraGUIDTexto() { return GuidParaTexto(NovoGuid(), false); }

std::string PegaNomeHostIP(std::string* nomeHost) {
    char nome[256] = {};
    if (gethostname(nome, sizeof nome - 1) != 0) return {};
    // Given out before the resolution, so the caller has the name even when the address list comes
    // back empty.
    if (nomeHost) *nomeHost = nome;
    addrinfo dicas{};
    dicas.ai_family = AF_INET;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    if (getaddrinfo(nome, nullptr, &dicas, &lista) != 0) return {};
    std::string resultado;
    std::vector<std::string> vistos;
    for (addrinfo* a = lista; a; a = a->ai_next) {
        char texto[INET_ADDRSTRLEN] = {};
        const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (!inet_ntop(AF_INET, &sin->sin_addr, texto, sizeof texto)) continue;
        bool repetido = false;
        for (const auto& v : vistos) repetido = repetido || v == texto;
        if (repetido) continue;
        vistos.emplace_back(texto);
        if (!resultado.empty()) resultado += "  ,  ";
        resultado += texto;
    }
    freeaddrinfo(lista);
    return resultado;
}

std::string PegaNomeUsuario() {
    std::string nome = UserName();
    if (nome.size() > 260) nome.resize(260);
    return nome;
}

int32_t AlturaFontePontos(int32_t pixelsPorPolegada, int32_t pontos) {
    const int64_t produto = static_cast<int64_t>(pontos) * pixelsPorPolegada;
    // Adding 36, half of 72, rounds the magnitude before the sign goes back on. For 96 pixels per
    // inch and 10 points: 960 + 36 = 996, 996 / 72 = 13, returned as -13.
    const int64_t magnitude = ((produto < 0 ? -produto : produto) + 36) / 72;
    return static_cast<int32_t>(produto < 0 ? magnitude : -magnitude);
}

void CZTListaInterfaces::Empacota(const IID& iid, IUnknown* interfaceObj) {
    if (!interfaceObj) throw COleException(E_POINTER);
    m_lista.emplace_back(iid, interfaceObj);
}

void CZTListaInterfaces::Desempacota(const IID& iid, IUnknown** interfaceObj) {
    if (!interfaceObj) throw COleException(E_POINTER);
    if (m_lista.empty()) throw COleException(E_UNEXPECTED);
    // Checked before anything is taken out, so asking for the wrong interface loses nothing.
    // Entries leave in the order they came in.
    if (m_lista.front().first != iid) throw COleException(E_NOINTERFACE);
    *interfaceObj = m_lista.front().second;
    m_lista.erase(m_lista.begin());
}

HRESULT DefineSegurancaProxy(IUnknown*) { return S_OK; }

std::string PegaServidorRemoto(const CLSID& clsid) { return ZtComServidorRemoto(clsid); }

// Runs ping in a child, reads its output to the end and then waits for it. Once ping has started,
// S_OK says nothing about whether the host answered: that is in the text.
HRESULT PingServidor(const std::string& host, std::string* saida) {
    if (host.empty()) {
        if (saida) *saida = "Falta informar o IP";
        return S_OK;
    }
    // The host comes from the registry: it is passed as an argument, never
    // through a shell, and only when it is a plain name or address.
    if (!HostSimples(host)) return E_INVALIDARG;
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0) return HRESULT_FROM_WIN32(Win32ErrorFromErrno(errno));
    // The child's copies are never destroyed: it leaves by exec or _exit.
    CDescritor leitura(tubo[0]), escrita(tubo[1]);
    pid_t pid = fork();
    if (pid < 0) {
        int e = errno;
        leitura.Fecha();
        escrita.Fecha();
        return HRESULT_FROM_WIN32(Win32ErrorFromErrno(e));
    }
    if (pid == 0) {
        // The copies on 1 and 2 do not inherit close-on-exec, so they stay open in ping while the
        // original pipe descriptors close.
        dup2(tubo[1], 1);
        dup2(tubo[1], 2);
        char* const argv[] = {const_cast<char*>("ping"), const_cast<char*>("-c"), const_cast<char*>("4"),
                              const_cast<char*>(host.c_str()), nullptr};
        execvp("ping", argv);
        // Reached only when exec fails. 127 tells the parent so, and _exit skips the exit handlers
        // and stdio buffers copied from it.
        _exit(127);
    }
    // The parent's write end has to go before the loop: while it is open, read never reports the
    // end of the output.
    escrita.Fecha();
    std::string texto;
    char buf[4096];
    for (;;) {
        ssize_t k = read(leitura.Fd(), buf, sizeof buf);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) break;
        texto.append(buf, static_cast<size_t>(k));
    }
    leitura.Fecha();
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (saida) *saida = texto;
    return S_OK;
}

void DefineDestinoEventos(ZtDestinoEventos destino) {
    std::lock_guard trava(g_mutexEventos);
    g_destinoEventos = std::move(destino);
}

void RegistraEventoErro(const CLSID& clsid, HRESULT hr, uint16_t tipo, const std::string& texto) {
    const std::string detalhes = "\nHR: 0x" + Hex(static_cast<uint32_t>(hr)) + " (" + MensagemHResult(hr) +
                                 ")\nCLSID: " + CLSIDParaTexto(clsid) + "\nPrograma: " + NomeDoPrograma() + "\n";
    // Held while the destination runs, so a destination that reports an event or replaces itself
    // from inside the call would deadlock.
    std::lock_guard trava(g_mutexEventos);
    if (g_destinoEventos) {
        g_destinoEventos(tipo, hr, texto, detalhes);
        return;
    }
    int prioridade = tipo == EVENTLOG_ERROR_TYPE ? LOG_ERR : tipo == EVENTLOG_WARNING_TYPE ? LOG_WARNING : LOG_INFO;
    openlog("ZT Rezoruvi", LOG_PID, LOG_USER);
    syslog(prioridade, "[0x%X] %s%s", static_cast<unsigned>(hr), texto.c_str(), detalhes.c_str());
    closelog();
}

void DefineEsperaTentativasRemotas(uint32_t ms) { g_esperaTentativas = ms; }

HRESULT CriaInstanciaRemotaCom(const CLSID& clsid, DWORD flags, const std::function<HRESULT()>& cria) {
    const HRESULT indisponivel = HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);
    HRESULT hr = E_FAIL;
    // With the default pause, 500 failed rounds sleep 500 x 500 ms = 250 s in all, besides the
    // time spent in the calls and the ping.
    for (int tentativa = 0; tentativa < 500; ++tentativa) {
        hr = cria();
        // The stand-in has no server information to leave out: the second try is the same call.
        if (hr == E_INVALIDARG) hr = cria();
        if (SUCCEEDED(hr)) {
            if (tentativa > 1)
                RegistraEventoErro(clsid, hr, EVENTLOG_WARNING_TYPE,
                                   "Instancia estabelecida com sucesso na vez " + std::to_string(tentativa));
            break;
        }
        // Only an unavailable server is worth waiting for; any other failure, or flag 2 missing,
        // ends the loop with hr as it is.
        if (hr != indisponivel || !(flags & 2)) break;
        // tentativa counts from zero, so this block runs at most once, after the second failed
        // round, and the ping is not repeated on later ones.
        if (tentativa == 1 && (flags & 1)) {
            RegistraEventoErro(clsid, hr, EVENTLOG_WARNING_TYPE, "\n\nA primeira tentativa de instanciar o servidor falhou");
            std::string saida;
            PingServidor(PegaServidorRemoto(clsid), &saida);
            RegistraEventoErro(clsid, hr, EVENTLOG_ERROR_TYPE, saida);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(g_esperaTentativas.load()));
    }
    if (FAILED(hr) && (flags & 1)) RegistraEventoErro(clsid, hr, EVENTLOG_ERROR_TYPE, "\n\nErro instanciando servidor");
    return hr;
}
