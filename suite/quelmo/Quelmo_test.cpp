#include "suite/quelmo/Quelmo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/testing/ZtTestRoot.h"

namespace {

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Quelmo, RastrosAcrescentamAoArquivoDeRastro) {
    ZtTempRoot raiz;
    Quelmo_RastroFormatado("hNUVREL: %s\n", "Instanciada");
    Quelmo_RastroTexto("Balança fechada\n");  // CP1252 in, UTF-8 in the log
    Quelmo_RastroFormatado("porta %d\n", 3);
    Quelmo_RastroTexto(nullptr);
    Quelmo_RastroFormatado(nullptr);
    EXPECT_EQ(Le(raiz.path() + "log/trace.log"), "hNUVREL: Instanciada\nBalan\xC3\xA7" "a fechada\nporta 3\n");
    // The first entry keeps its own file.
    Quelmo_Rastro("x");
    EXPECT_EQ(Le(raiz.path() + "log/quelmo.log"), "x");
}

TEST(Quelmo, FalhaDeEscritaEIgnorada) {
    ZtTempRoot raiz;
    // A folder where the trace file should be: the entries return quietly.
    ASSERT_EQ(::mkdir((raiz.path() + "log").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((raiz.path() + "log/trace.log").c_str(), 0700), 0);
    Quelmo_RastroTexto("perdido\n");
    Quelmo_RastroFormatado("%s\n", "perdido");
    struct stat st {};
    ASSERT_EQ(::stat((raiz.path() + "log/trace.log").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
