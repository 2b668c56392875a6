#pragma once
// Crash tests: a helper program run in a child process with its own
// environment, either to its end or until it reaches a mark, where it is
// killed (SIGKILL).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct SAmbienteFilho {
    std::vector<std::pair<std::string, std::string>> definir;
    std::vector<std::string> remover;
};

// Starts `programa` with one argument in a child whose environment gets the
// given changes; the child's pid.
inline pid_t IniciaFilho(const std::string& programa, const std::string& argumento, const SAmbienteFilho& ambiente) {
    const pid_t filho = ::fork();
    if (filho == 0) {
        for (const std::string& nome : ambiente.remover) ::unsetenv(nome.c_str());
        for (const auto& [nome, valor] : ambiente.definir) ::setenv(nome.c_str(), valor.c_str(), 1);
        ::execl(programa.c_str(), programa.c_str(), argumento.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return filho;
}

// Runs the child to its end; the status as waitpid gives it.
inline int ExecutaFilho(const std::string& programa, const std::string& argumento, const SAmbienteFilho& ambiente) {
    const pid_t filho = IniciaFilho(programa, argumento, ambiente);
    int status = 0;
    ::waitpid(filho, &status, 0);
    return status;
}

// Runs the child until the file `marca` exists (at most 30 s), then kills it;
// true when the mark appeared.
inline bool MataFilhoNaMarca(const std::string& programa, const std::string& argumento,
                             const SAmbienteFilho& ambiente, const std::string& marca) {
    const pid_t filho = IniciaFilho(programa, argumento, ambiente);
    bool parou = false;
    for (int i = 0; i < 3000 && !parou; ++i) {
        parou = std::filesystem::exists(marca);
        if (!parou) ::usleep(10000);
    }
    ::kill(filho, SIGKILL);
    int status = 0;
    ::waitpid(filho, &status, 0);
    return parou;
}
