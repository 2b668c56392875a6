/*
 * Loads a test library by its Windows file name and calls a function through it, then checks that
 * a missing entry or library gives null and leaves the object usable.
 */
#include "printer/core/BibliotecaFornecedor.h"

#include <gtest/gtest.h>

namespace {
using SomaFn = int (*)(int, int);
}

TEST(CBibliotecaFornecedor, CarregaPeloNomeWindowsEProcuraACadaChamada) {
    CBibliotecaFornecedor biblioteca("FornecedorTeste.dll");
    ASSERT_TRUE(biblioteca.Carregada());
    auto soma = biblioteca.Entrada<SomaFn>("Teste_Soma");
    // Stops the test here, since the next line calls through the pointer.
    ASSERT_NE(soma, nullptr);
    EXPECT_EQ(soma(2, 3), 5);
    EXPECT_EQ(biblioteca.Entrada<SomaFn>("Teste_Inexistente"), nullptr);
}

TEST(CBibliotecaFornecedor, BibliotecaAusenteNaoImpedeODriver) {
    CBibliotecaFornecedor biblioteca("NaoExiste.DLL");
    EXPECT_FALSE(biblioteca.Carregada());
    EXPECT_EQ(biblioteca.Modulo(), nullptr);
    EXPECT_EQ(biblioteca.Entrada<SomaFn>("Teste_Soma"), nullptr);
}   // nothing to free
