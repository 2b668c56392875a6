#include "printer/core/BibliotecaFornecedor.h"

#include <gtest/gtest.h>

namespace {
using SomaFn = int (*)(int, int);
}

TEST(CBibliotecaFornecedor, CarregaPeloNomeWindowsEProcuraACadaChamada) {
    CBibliotecaFornecedor biblioteca("FornecedorTeste.dll");
    ASSERT_TRUE(biblioteca.EstaCarregada());
    auto soma = biblioteca.Funcao<SomaFn>("Teste_Soma");
    ASSERT_NE(soma, nullptr);
    EXPECT_EQ(soma(2, 3), 5);
    EXPECT_EQ(biblioteca.Funcao<SomaFn>("Teste_Inexistente"), nullptr);
}

TEST(CBibliotecaFornecedor, BibliotecaAusenteNaoImpedeODriver) {
    CBibliotecaFornecedor biblioteca("NaoExiste.DLL");
    EXPECT_FALSE(biblioteca.EstaCarregada());
    EXPECT_EQ(biblioteca.GetHandle(), nullptr);
    EXPECT_EQ(biblioteca.Funcao<SomaFn>("Teste_Soma"), nullptr);
}   // nothing to free

TEST(PegaFuncaoFornecedor, ZeraASaidaAntes) {
    CBibliotecaFornecedor biblioteca("FornecedorTeste.dll");
    SomaFn soma = [](int, int) { return 0; };
    EXPECT_FALSE(PegaFuncaoFornecedor(nullptr, &soma, "Teste_Soma"));
    EXPECT_EQ(soma, nullptr);
    EXPECT_TRUE(PegaFuncaoFornecedor(biblioteca.GetHandle(), &soma, "Teste_Soma"));
    EXPECT_EQ(soma(1, 1), 2);
    EXPECT_FALSE(PegaFuncaoFornecedor(biblioteca.GetHandle(), &soma, "Teste_Nada"));
    EXPECT_EQ(soma, nullptr);
}
