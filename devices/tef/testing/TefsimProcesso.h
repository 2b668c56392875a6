#pragma once
// The simulated TEF payment manager as a program of its own (`tefsim`), for
// tests whose till runs in other processes: started with the given
// arguments, in the environment of the test ($ZT_ROOT included), and ready
// once it has said how many folder pairs it watches - by then it has made its
// request and answer folders, which a till started before that would not find.
// Stopped with SIGTERM at the end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"

class CTefsimProcesso {
public:
    explicit CTefsimProcesso(std::vector<std::string> argumentos = {}) {
        int canal[2];
        if (::pipe2(canal, O_CLOEXEC) != 0) return;
        m_leitura = canal[0];
        argumentos.insert(argumentos.begin(), ZtBinDir() + "tefsim");
        std::vector<char*> argv;
        for (auto& a : argumentos) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_adddup2(&acoes, canal[1], 1);
        extern char** environ;
        if (posix_spawn(&m_pid, argv[0], &acoes, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&acoes);
        ::close(canal[1]);
        // Its first line, or the end of its output when it failed to start;
        // a minute is far above its start on a loaded machine.
        char c = 0;
        pollfd p{m_leitura, POLLIN, 0};
        while (m_pid > 0 && ::poll(&p, 1, 60000) == 1 && ::read(m_leitura, &c, 1) == 1 && c != '\n') m_linha += c;
    }
    ~CTefsimProcesso() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int estado = 0;
            ::waitpid(m_pid, &estado, 0);
        }
        if (m_leitura >= 0) ::close(m_leitura);
    }
    CTefsimProcesso(const CTefsimProcesso&) = delete;
    CTefsimProcesso& operator=(const CTefsimProcesso&) = delete;

    bool Pronto() const { return m_pid > 0 && m_linha.find("pares de pastas") != std::string::npos; }
    // What it said first (for a failure's message).
    const std::string& Linha() const { return m_linha; }

private:
    pid_t m_pid = -1;
    int m_leitura = -1;
    std::string m_linha;
};
