// Remote activation's cost: one small call to a test server activated
// through the activation service on loopback (client installation, service
// on 127.0.0.2, then calls over TLS straight to the server program), against
// the floor of a plain TLS echo of a frame of the same size over the same
// loopback in the same run (served in this process and in another); from 1
// and 8 clients; and the set-up of a remote object (connection, the
// service's and the server's handshakes, activation, first call). Each run reports the median and the 99th percentile in
// microseconds besides the mean.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "bench/ModoCurto.h"
#include "bench/Percentis.h"
#include "platform/com/ComAtivacao.h"
#include "platform/com/ComRemoto.h"
#include "platform/com/ComServidor.h"
#include "platform/com/ComTls.h"
#include "platform/com/testing/ComRemotoTeste.h"
#include "platform/testing/ZtTestRoot.h"
#include "servers/shell/testing/InfoServidorTeste.h"
#include "servers/shell/testing/TesteCom.h"

namespace {

using Relogio = std::chrono::steady_clock;
constexpr const char* kHost = "127.0.0.2";

std::string g_servidor, g_pacoteServico, g_pacoteCliente;
uint16_t g_portaServico = 0;
ITesteCom* g_vivo = nullptr;

template <class F>
void Mede(benchmark::State& state, F vez) {
    std::vector<double> us;
    us.reserve(1 << 16);
    for (auto _ : state) {
        const auto inicio = Relogio::now();
        if (!vez()) {
            state.SkipWithError("failed");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Relogio::now() - inicio).count());
    }
    Percentis(state, us);
}

void BM_ChamadaRemota(benchmark::State& state) {
    std::unique_ptr<ITesteCom> t;
    if (CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t) != S_OK) {
        state.SkipWithError("activation failed");
        return;
    }
    int32_t r = 0;
    Mede(state, [&] { return t->Soma(20, 22, &r) == S_OK; });
}

// The floor: a TLS echo server thread per connection, answering each frame
// with the same bytes, as small as the call's request and answer.
class CEcoTls {
public:
    CEcoTls() {
        m_contexto = ZtComContextoTls(true, g_pacoteServico, "", nullptr);
        m_escuta = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        inet_pton(AF_INET, kHost, &end.sin_addr);
        bind(m_escuta, reinterpret_cast<sockaddr*>(&end), sizeof end);
        listen(m_escuta, 64);
        socklen_t n = sizeof end;
        getsockname(m_escuta, reinterpret_cast<sockaddr*>(&end), &n);
        m_porta = ntohs(end.sin_port);
        m_aceita = std::thread([this] {
            for (;;) {
                int fd = accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0) return;
                std::thread([this, fd] {
                    ZtComAjustaTcp(fd);
                    CZtComTls tls(m_contexto, fd);
                    if (!tls.Handshake(true, ZtComPrazoEm(5000))) return;
                    std::vector<uint8_t> q;
                    while (tls.RecebeQuadro(q, ZtComPrazoEm(600000)) == ZtComRecepcao::Ok)
                        if (!tls.EnviaQuadro(q.data(), q.size(), ZtComPrazoEm(5000))) return;
                }).detach();
            }
        });
    }
    ~CEcoTls() {
        shutdown(m_escuta, SHUT_RDWR);
        close(m_escuta);
        m_aceita.join();
    }
    uint16_t Porta() const { return m_porta; }

private:
    std::shared_ptr<SSL_CTX> m_contexto;
    int m_escuta = -1;
    uint16_t m_porta = 0;
    std::thread m_aceita;
};

// The echo's port in this process, and in a process and session of its own.
uint16_t g_portaEco = 0, g_portaEcoProcesso = 0;

// The same echo in a child process in a session of its own, as a server
// started on demand runs (with the kernel's automatic session groups, its
// threads then share one group's CPU time, like a server's); killed at the
// end, or with this process. Its port comes back through a pipe.
pid_t IniciaEcoEmOutroProcesso() {
    int canal[2];
    if (pipe(canal) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(canal[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setsid();
        CEcoTls eco;
        const uint16_t porta = eco.Porta();
        if (write(canal[1], &porta, sizeof porta) != sizeof porta) _exit(1);
        close(canal[1]);
        for (;;) pause();
    }
    close(canal[1]);
    if (pid < 0 || read(canal[0], &g_portaEcoProcesso, sizeof g_portaEcoProcesso) != sizeof g_portaEcoProcesso) {
        close(canal[0]);
        return -1;
    }
    close(canal[0]);
    return pid;
}

void EcoTls(benchmark::State& state, const uint16_t* porta) {
    auto contexto = ZtComContextoTls(false, g_pacoteCliente, "", nullptr);
    CZtComTls tls(contexto, ZtComConectaTcp(kHost, *porta, ZtComPrazoEm(5000)));
    tls.DefineHost(kHost);
    if (!tls.Handshake(false, ZtComPrazoEm(5000))) {
        state.SkipWithError("handshake failed");
        return;
    }
    // A small call's request (kind, slot, two numbers, an out pointer's flag and value).
    const std::vector<uint8_t> pedido(16, 7);
    std::vector<uint8_t> resposta;
    Mede(state, [&] {
        return tls.EnviaQuadro(pedido.data(), pedido.size(), ZtComPrazoEm(5000)) &&
               tls.RecebeQuadro(resposta, ZtComPrazoEm(5000)) == ZtComRecepcao::Ok;
    });
}

// A new remote object each time: TCP connection, TLS handshake with the
// service (both certificates), activation, the server's own handshake, first
// call.
void BM_CriaObjetoRemoto(benchmark::State& state) {
    int32_t r = 0;
    Mede(state, [&] {
        std::unique_ptr<ITesteCom> t;
        return CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t) == S_OK &&
               t->Soma(1, 2, &r) == S_OK;
    });
}

// One bundle ("bancada") holding every object it may (its share of the
// server's objects), each with a request of the largest size sent but its
// last byte: the server program's peak resident memory (VmHWM, kB) after
// all of them, and how many connections the server closed. The bound is
// the client computer's budget for requests not yet whole plus what the
// program holds idle.
uint64_t VmHwmKb(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return 0;
    char linha[256];
    uint64_t kb = 0;
    while (std::fgets(linha, sizeof linha, f))
        if (std::sscanf(linha, "VmHWM: %lu kB", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

void BM_PicoComPedidosIncompletos(benchmark::State& state) {
    int32_t pid = 0;
    if (!g_vivo || g_vivo->Identifica(&pid, nullptr, nullptr) != S_OK || pid <= 0) {
        state.SkipWithError("no server");
        return;
    }
    std::shared_ptr<SSL_CTX> contexto = ZtComContextoTls(false, g_pacoteCliente, "", nullptr);
    const uint32_t tamanho = kZtComPedidoMax;
    const std::vector<uint8_t> corpo(tamanho - 1, 0x5A);
    const auto q = [] {
        CZtComEscrita w;
        w.Pod<uint8_t>(kZtComAtivacao);
        w.Pod(CLSID_TesteComA);
        w.Pod(ZtComInterface<ITesteCom>::iid);
        return w.Dados();
    }();
    const int objetos = static_cast<int>(CZtComServidor::LimitesPara(1024).porCliente) - 1;
    int fechadas = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CZtComTls>> conexoes;
        for (int i = 0; i < objetos; ++i) {
            auto servico = std::make_unique<CZtComTls>(contexto, ZtComConectaTcp(kHost, g_portaServico, ZtComPrazoEm(5000)));
            servico->DefineHost(kHost);
            std::vector<uint8_t> resposta;
            if (!servico->Handshake(false, ZtComPrazoEm(5000)) ||
                !servico->EnviaQuadro(q.data(), q.size(), ZtComPrazoEm(5000)) ||
                servico->RecebeQuadro(resposta, ZtComPrazoEm(5000)) != ZtComRecepcao::Ok ||
                !servico->TerminaSessao(ZtComPrazoEm(5000)))
                continue;
            auto tls = std::make_unique<CZtComTls>(contexto, servico->SoltaFd());
            tls->DefineHost(kHost);
            if (!tls->Handshake(false, ZtComPrazoEm(5000))) continue;
            if (!tls->Escreve(&tamanho, sizeof tamanho, ZtComPrazoEm(10000)) ||
                !tls->Escreve(corpo.data(), corpo.size(), ZtComPrazoEm(10000)))
                ++fechadas;
            conexoes.push_back(std::move(tls));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        state.counters["servidor_pico_kB"] = static_cast<double>(VmHwmKb(pid));
    }
    state.counters["objetos"] = objetos;
    state.counters["recusadas_na_escrita"] = fechadas;
}

// The floor: the echo in this process (thread to thread) and in a process
// and session of its own, as a server is to its client.
BENCHMARK_CAPTURE(EcoTls, PisoMesmoProcesso, &g_portaEco)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_CAPTURE(EcoTls, PisoOutraSessao, &g_portaEcoProcesso)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_ChamadaRemota)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_CriaObjetoRemoto)->Threads(1)->UseRealTime();
BENCHMARK(BM_PicoComPedidosIncompletos)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The server installation (this process's own ZT_ROOT at first) and the client one.
    ZtTempRoot raiz;
    CRaizExtra cliente;
    g_servidor = raiz.path();
    setenv("ZT_COM_IDLE_MS", "2000", 1);
    setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
    if (RegistraServidor(InfoServidorTeste(false), ProgramaServidorTeste(false)) != S_OK) return 1;
    std::string erro;
    if (!PreparaCertificados(g_servidor, cliente.path(), kHost, "bancada", &erro)) {
        std::fprintf(stderr, "%s\n", erro.c_str());
        return 1;
    }
    g_pacoteServico = g_servidor + "pki/servico.pem";
    g_pacoteCliente = cliente.path() + "pki/cliente.pem";
    GravaValorCom("Endereco", kHost);
    GravaValorCom("Porta", 0u);
    CServicoTeste servico;
    if (!servico.Inicia(g_servidor)) return 1;
    CNaRaiz naCliente(cliente.path());
    GravaValorCom("Porta", servico.Porta());
    ZtComRegistraServidorRemoto(CLSID_TesteComA, InfoServidorTeste(false).appid, kHost);
    // One object held for the whole run keeps the server from its idle end.
    std::unique_ptr<ITesteCom> vivo;
    if (CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &vivo) != S_OK) return 1;
    g_vivo = vivo.get();
    g_portaServico = servico.Porta();
    const pid_t outro = IniciaEcoEmOutroProcesso();
    if (outro <= 0) return 1;
    CEcoTls eco;
    g_portaEco = eco.Porta();
    const int status = ExecutaBenchmarks(argc, argv);
    kill(outro, SIGKILL);
    waitpid(outro, nullptr, 0);
    return status;
}
