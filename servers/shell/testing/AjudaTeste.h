#pragma once
// What the COM stand-in's tests share: a ZT_ROOT with both test servers
// registered, short idle times, and waiting on processes.
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/ComAtivacao.h"
#include "servers/shell/testing/InfoServidorTeste.h"
#include "servers/shell/testing/TesteCom.h"
#include "platform/testing/ZtTestRoot.h"

inline bool ProcessoExiste(pid_t pid) {
    if (pid <= 0 || kill(pid, 0) != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string linha;
    if (!std::getline(stat, linha)) return false;
    auto fecha = linha.rfind(')');
    return fecha == std::string::npos || fecha + 2 >= linha.size() || linha[fecha + 2] != 'Z';
}

extern char** environ;

// Starts the test server A by hand, as a client would (-Embedding), with
// this process's environment plus `extras`: its pid, or -1.
inline pid_t IniciaServidorA(const std::vector<std::string>& extras) {
    const std::string programa = ProgramaServidorTeste(false);
    std::vector<std::string> ambiente = extras;
    for (char** e = environ; *e; ++e) ambiente.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& v : ambiente) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(programa.c_str()), const_cast<char*>("-Embedding"), nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, programa.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

// Polls the condition until it holds or the time is up.
template <class F>
bool EsperaAte(F condicao, int ms = 5000) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condicao()) {
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// What one client of AtivamJuntos got.
struct SAtivacao {
    HRESULT hr = E_FAIL;
    std::unique_ptr<ITesteCom> objeto;
};

// `clientes` threads that wait until all of them run, then each activate
// test server A at once; `depois` runs in the client's thread on each object
// activated (S_OK). The objects stay alive in what it returns.
inline std::vector<SAtivacao> AtivamJuntos(int clientes, const std::function<void(int, ITesteCom&)>& depois) {
    std::vector<SAtivacao> ativacoes(clientes);
    std::atomic<int> largada{0};
    std::vector<std::thread> ts;
    for (int i = 0; i < clientes; ++i)
        ts.emplace_back([&, i] {
            ++largada;
            while (largada < clientes) std::this_thread::yield();
            SAtivacao& a = ativacoes[i];
            a.hr = CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &a.objeto);
            if (a.hr == S_OK && a.objeto) depois(i, *a.objeto);
        });
    for (auto& t : ts) t.join();
    return ativacoes;
}

class ServidoresTeste : public ZtRootTest {
protected:
    void SetUp() override {
        setenv("ZT_COM_IDLE_MS", "300", 1);
        setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
        ASSERT_EQ(RegistraServidor(InfoServidorTeste(false), ProgramaServidorTeste(false)), S_OK);
        ASSERT_EQ(RegistraServidor(InfoServidorTeste(true), ProgramaServidorTeste(true)), S_OK);
    }
    void TearDown() override {
        // Servers end by themselves after the idle time; any left are ended here.
        for (pid_t pid : m_pids)
            if (ProcessoExiste(pid)) kill(pid, SIGKILL);
        unsetenv("ZT_COM_IDLE_MS");
        unsetenv("ZT_COM_EXIT_PAUSE_MS");
    }
    pid_t PidDe(ITesteCom& t) {
        int32_t pid = 0;
        EXPECT_EQ(t.Identifica(&pid, nullptr, nullptr), S_OK);
        m_pids.insert(pid);
        return pid;
    }
    std::set<pid_t> m_pids;
};
