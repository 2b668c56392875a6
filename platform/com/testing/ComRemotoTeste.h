#pragma once
// What the remote-activation tests share: a second installation (the client
// computer) beside the test's own (the server computer), the installation's
// authority and certificates, and the activation service run as a program.
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/System.h"
#include "platform/com/ComCertificados.h"
#include "platform/com/ComSocket.h"
#include "platform/com/ComTls.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Registry.h"

extern char** environ;

// Points ZT_ROOT at `raiz` for its lifetime.
class CNaRaiz {
public:
    explicit CNaRaiz(const std::string& raiz) {
        if (const char* e = std::getenv("ZT_ROOT")) m_antes = e;
        setenv("ZT_ROOT", raiz.c_str(), 1);
    }
    ~CNaRaiz() { setenv("ZT_ROOT", m_antes.c_str(), 1); }
    CNaRaiz(const CNaRaiz&) = delete;
    CNaRaiz& operator=(const CNaRaiz&) = delete;

private:
    std::string m_antes;
};

// An environment variable set for its lifetime, then as it was.
class CVariavelAmbiente {
public:
    CVariavelAmbiente(const char* nome, const char* valor) : m_nome(nome) {
        if (const char* e = std::getenv(nome)) m_antes = e, m_havia = true;
        setenv(nome, valor, 1);
    }
    ~CVariavelAmbiente() {
        if (m_havia)
            setenv(m_nome.c_str(), m_antes.c_str(), 1);
        else
            unsetenv(m_nome.c_str());
    }
    CVariavelAmbiente(const CVariavelAmbiente&) = delete;
    CVariavelAmbiente& operator=(const CVariavelAmbiente&) = delete;

private:
    std::string m_nome, m_antes;
    bool m_havia = false;
};

// A temporary folder for a second installation, removed at the end.
class CRaizExtra {
public:
    CRaizExtra() {
        std::string base = std::filesystem::temp_directory_path().string() + "/zt-test-cliente-XXXXXX";
        if (mkdtemp(base.data())) m_path = base + "/";
    }
    ~CRaizExtra() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    CRaizExtra(const CRaizExtra&) = delete;
    CRaizExtra& operator=(const CRaizExtra&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// HKLM SOFTWARE\ZT Rezoruvi\COM of the current ZT_ROOT.
inline bool GravaValorCom(const char* nome, const std::string& texto) {
    HKEY k = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kZtComChaveRemota, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &k, nullptr) != ERROR_SUCCESS)
        return false;
    LONG r = RegSetValueExA(k, nome, 0, REG_SZ, reinterpret_cast<const BYTE*>(texto.c_str()),
                            static_cast<DWORD>(texto.size() + 1));
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
}
inline bool GravaValorCom(const char* nome, uint32_t valor) {
    HKEY k = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kZtComChaveRemota, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &k, nullptr) != ERROR_SUCCESS)
        return false;
    LONG r = RegSetValueExA(k, nome, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&valor), sizeof valor);
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
}

// A file read whole; one of a process that ended meanwhile reads empty.
inline std::string LeArquivoTeste(const std::string& caminho) {
    return ReadProcessFile(caminho);
}

// Polls until the condition holds or the time is up.
template <class F>
bool EsperaCondicao(F condicao, int ms = 10000) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condicao()) {
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Stops the process and waits (bounded) until every thread of it has stopped.
inline bool ParaProcesso(pid_t pid) {
    if (kill(pid, SIGSTOP) != 0) return false;
    const std::string tarefas = "/proc/" + std::to_string(pid) + "/task";
    return EsperaCondicao([&] {
        const std::vector<std::string> lista = ProcessFolderEntries(tarefas);
        for (const std::string& t : lista) {
            const std::string linha = ReadProcessFile(tarefas + "/" + t + "/stat");
            const auto fecha = linha.rfind(')');
            if (fecha == std::string::npos || fecha + 2 >= linha.size() || linha[fecha + 2] != 'T') return false;
        }
        return !lista.empty();
    });
}

// The process serving the class in installation `raiz` (the peer of its socket); -1 when none.
inline pid_t PidDoServidor(const std::string& raiz, const CLSID& clsid) {
    const int fd = ZtComConectaSocket(raiz + "run/" + GuidParaTexto(clsid, false) + ".sock");
    if (fd < 0) return -1;
    ucred cred{};
    socklen_t n = sizeof cred;
    const bool ok = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &n) == 0;
    close(fd);
    return ok ? cred.pid : -1;
}

// The authority in <servidor>/pki, the service's certificate for `host` and
// the bundle of client computer `cliente` at <clienteRaiz>/pki/cliente.pem.
inline bool PreparaCertificados(const std::string& servidor, const std::string& clienteRaiz, const std::string& host,
                                const std::string& cliente, std::string* erro) {
    const std::string pki = servidor + "pki/";
    bool criada = false;
    if (!ZtComCriaAutoridade(pki, "Autoridade de teste", &criada, erro)) return false;
    ZtComPedidoCertificado servico;
    servico.nome = host;
    servico.servico = true;
    servico.nomesHost = {host};
    if (!ZtComEmiteCertificado(pki, servico, pki + "servico.pem", erro)) return false;
    std::filesystem::create_directories(clienteRaiz + "pki");
    ZtComPedidoCertificado c;
    c.nome = cliente;
    return ZtComEmiteCertificado(pki, c, clienteRaiz + "pki/cliente.pem", erro);
}

// Starts a program with ZT_ROOT=raiz (the rest of the environment as this
// process's); stderr goes to /dev/null when asked, or stdout and stderr both
// to the descriptor `saida` when one is given. With `limiteDescritores`, the
// program (and every program it starts) has that open-files limit, set in
// the child before it runs, as a service manager's unit would.
inline pid_t IniciaNaRaiz(const std::vector<std::string>& argumentos, const std::string& raiz, bool calado = false,
                          int saida = -1, rlim_t limiteDescritores = 0) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ZT_ROOT=", 8) != 0) env.emplace_back(*e);
    env.push_back("ZT_ROOT=" + raiz);
    std::vector<char*> argv, envp;
    std::vector<std::string> args = argumentos;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    if (limiteDescritores) {
        // Everything the child needs is made before the fork: between fork
        // and exec it only makes system calls.
        const int nulo = calado ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
        const rlimit limite{limiteDescritores, limiteDescritores};
        const pid_t pid = fork();
        if (pid == 0) {
            if (nulo >= 0) dup2(nulo, 2);
            if (saida >= 0) dup2(saida, 1), dup2(saida, 2);
            if (setrlimit(RLIMIT_NOFILE, &limite) == 0) execve(args[0].c_str(), argv.data(), envp.data());
            _exit(127);
        }
        if (nulo >= 0) close(nulo);
        return pid;
    }
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    if (calado) posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
    if (saida >= 0) {
        posix_spawn_file_actions_adddup2(&acoes, saida, 1);
        posix_spawn_file_actions_adddup2(&acoes, saida, 2);
    }
    pid_t pid = -1;
    const int r = posix_spawn(&pid, args[0].c_str(), &acoes, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    return r == 0 ? pid : -1;
}

// Waits for the program up to `ms`; killed and -1 past it, else its wait status.
inline int EsperaPrograma(pid_t pid, int ms = 120000) {
    int estado = 0;
    if (pid <= 0) return -1;
    if (EsperaCondicao([&] { return waitpid(pid, &estado, WNOHANG) == pid; }, ms)) return estado;
    kill(pid, SIGKILL);
    waitpid(pid, &estado, 0);
    return -1;
}

// Runs a program of the build to its end with ZT_ROOT=raiz: true when it exits with 0.
inline bool RodaNaRaiz(const std::vector<std::string>& argumentos, const std::string& raiz) {
    const int estado = EsperaPrograma(IniciaNaRaiz(argumentos, raiz));
    return estado >= 0 && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

// Runs a program (or script) to its end with ZT_ROOT=raiz, its stdout and
// stderr together in `saida`: its exit code, or -1 when it did not end.
inline int RodaComSaida(const std::vector<std::string>& argumentos, const std::string& raiz, std::string* saida) {
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0) return -1;
    const pid_t pid = IniciaNaRaiz(argumentos, raiz, false, tubo[1]);
    close(tubo[1]);
    saida->clear();
    char bloco[4096];
    for (ssize_t n; pid > 0 && (n = read(tubo[0], bloco, sizeof bloco)) != 0;)
        if (n > 0) saida->append(bloco, static_cast<size_t>(n));
        else if (errno != EINTR) break;
    close(tubo[0]);
    const int estado = EsperaPrograma(pid);
    return estado >= 0 && WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// The activation service of installation `raiz`, run as a program.
class CServicoTeste {
public:
    ~CServicoTeste() { Para(); }

    // Starts it (with that open-files limit, for it and the servers it
    // starts, when one is given) and waits (bounded) for the port it listens on.
    bool Inicia(const std::string& raiz, rlim_t limiteDescritores = 0) {
        m_raiz = raiz;
        const std::string porta = raiz + "run/ativacao.porta";
        std::remove(porta.c_str());
        m_pid = IniciaNaRaiz({ZtBinDir() + "zt-com-ativacao"}, raiz, true, -1, limiteDescritores);
        if (m_pid <= 0) return false;
        if (!EsperaCondicao([&] { return !LeArquivoTeste(porta).empty(); })) return false;
        m_porta = static_cast<uint16_t>(std::atoi(LeArquivoTeste(porta).c_str()));
        return m_porta != 0;
    }
    void Para() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGCONT);
        kill(m_pid, SIGTERM);
        int estado = 0;
        if (!EsperaCondicao([&] { return waitpid(m_pid, &estado, WNOHANG) == m_pid; }, 5000)) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &estado, 0);
        }
        m_pid = -1;
    }
    pid_t Pid() const { return m_pid; }
    uint16_t Porta() const { return m_porta; }
    std::string Log() const { return LeArquivoTeste(m_raiz + "log/zt-com-ativacao.log"); }

private:
    std::string m_raiz;
    pid_t m_pid = -1;
    uint16_t m_porta = 0;
};
