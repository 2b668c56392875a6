/*
 * Checks in this process that unnamed points are only observed, then in a forked child that the
 * named one kills.
 */
#include "foundation/errors/PontoMorte.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

TEST(PontoMorteTest, ObserverSeesEveryPointAndOnlyTheNamedOneKills) {
    std::vector<std::string> vistos;
    auto anterior = DefineObservadorPontoMorte([&](const char* nome) { vistos.emplace_back(nome); });
    ::unsetenv("ZT_PONTO_MORTE_TESTE");
    PontoMorte("a", "ZT_PONTO_MORTE_TESTE");
    ::setenv("ZT_PONTO_MORTE_TESTE", "b", 1);
    PontoMorte("a", "ZT_PONTO_MORTE_TESTE");
    // Restored before the checks, since the lambda refers to the local list.
    DefineObservadorPontoMorte(std::move(anterior));
    EXPECT_EQ(vistos, (std::vector<std::string>{"a", "a"}));

    // The child inherits the variable set to b: it passes a and must die at b. Reaching _exit(0)
    // would fail the signal check.
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        PontoMorte("a", "ZT_PONTO_MORTE_TESTE");
        PontoMorte("b", "ZT_PONTO_MORTE_TESTE");
        ::_exit(0);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ::unsetenv("ZT_PONTO_MORTE_TESTE");
    EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;
}
