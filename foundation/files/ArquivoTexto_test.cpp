#include "foundation/files/ArquivoTexto.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/ZtTestRoot.h"

namespace {

using Linhas = std::vector<std::string>;

class CArquivoTextoTest : public ZtRootTest {
protected:
    Linhas Le(const std::string& dados) {
        const std::string caminho = m_root.path() + "texto.txt";
        {
            std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
            f << dados;
        }
        CArquivoTexto arq;
        EXPECT_TRUE(arq.Le(caminho));
        return arq.GetLinhas();
    }
};

TEST_F(CArquivoTextoTest, SeparaLinhas) {
    struct Caso {
        const char* nome;
        std::string dados;
        Linhas esperado;
    };
    const Caso casos[] = {
        {"crlf, lf e resto aparado", "a\r\nb\n  c  ", {"a", "b", "c"}},
        {"termina em lf", "a\nb\n", {"a", "b"}},
        {"linha vazia no meio", "a\n\nb", {"a", "", "b"}},
        {"linhas nao aparadas", "  a  \r\n", {"  a  "}},
        {"resto so de brancos", "a\n   \t", {"a"}},
        {"vazio", "", {}},
        {"cr sozinho fica", "a\rb\n", {"a\rb"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Le(c.dados), c.esperado);
    }
}

TEST_F(CArquivoTextoTest, Utf8ComMarcaViraWindows1252) {
    // "Ação" and "Número é" in UTF-8 after the byte-order mark.
    const std::string utf8 = "\xEF\xBB\xBF" "A\xC3\xA7\xC3\xA3o\r\nN\xC3\xBAmero \xC3\xA9\n\xC3\x87";
    EXPECT_EQ(Le(utf8), (Linhas{"A\xE7\xE3o", "N\xFAmero \xE9", "\xC7"}));
}

TEST_F(CArquivoTextoTest, SemMarcaBytesFicamComoEstao) {
    EXPECT_EQ(Le("A\xE7\xE3o\r\n"), (Linhas{"A\xE7\xE3o"}));
    EXPECT_EQ(Le("\xEF\xBB"), (Linhas{"\xEF\xBB"}));
}

TEST_F(CArquivoTextoTest, ArquivoAusenteDaFalsoEEsvaziaAsLinhas) {
    CArquivoTexto arq;
    char buffer[] = "x\ny";
    arq.SeparaLinhas(3, buffer);
    ASSERT_EQ(arq.GetLinhas().size(), 2u);
    EXPECT_FALSE(arq.Le(m_root.path() + "nao-existe.txt"));
    EXPECT_TRUE(arq.GetLinhas().empty());
}

TEST(CArquivoTexto, SeparaLinhasTrocaFinsDeLinhaPorZeros) {
    char buffer[] = "um\r\ndois\n tres ";
    CArquivoTexto arq;
    EXPECT_TRUE(arq.SeparaLinhas(sizeof(buffer) - 1, buffer));
    EXPECT_EQ(arq.GetLinhas(), (Linhas{"um", "dois", "tres"}));
    EXPECT_EQ(buffer[2], '\0');
    EXPECT_EQ(buffer[3], '\0');
    EXPECT_EQ(buffer[8], '\0');
}

}  // namespace
