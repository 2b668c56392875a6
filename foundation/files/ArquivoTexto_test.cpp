/*
 * Checks how CArquivoTexto splits a file into lines, converts marked UTF-8 and reports failed
 * reads. Most tests write a small file and compare its lines. The read failure is forced in a
 * child process that runs a helper program with a preloaded library, so the test process keeps its
 * normal reads.
 */
#include "foundation/files/ArquivoTexto.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
            // The inner block closes the stream, so all data is written before the file is read.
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
    // Lines ended by a line feed keep their blanks, while the unterminated rest is trimmed and
    // dropped when nothing is left. A CR is removed only directly before a line feed.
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
    // Two bytes of the mark are not a mark, so nothing is converted.
    EXPECT_EQ(Le("\xEF\xBB"), (Linhas{"\xEF\xBB"}));
}

TEST_F(CArquivoTextoTest, ArquivoAusenteDaFalsoEEsvaziaAsLinhas) {
    CArquivoTexto arq;
    char buffer[] = "x\ny";
    // Two lines are loaded first, to show that a failed Le does not leave old ones behind.
    arq.SeparaLinhas(3, buffer);
    ASSERT_EQ(arq.GetLinhas().size(), 2u);
    EXPECT_FALSE(arq.Le(m_root.path() + "nao-existe.txt"));
    EXPECT_TRUE(arq.GetLinhas().empty());
}

// Reads the file through zt_le_texto, whose n-th read fails when n > 0 (the
// shim's read failure); the exit status and the lines it printed.
std::pair<int, std::string> LeNoPrograma(const std::string& caminho, int falha) {
    int canal[2];
    if (::pipe(canal) != 0) return {-1, ""};
    const pid_t pid = fork();
    if (pid == 0) {
        ::dup2(canal[1], 1);
        if (falha > 0) {
            const std::string shim = ZtBinDir() + "libzt_shim_morte.so";
            // Set after the fork, so only the child and the program it starts see these variables.
            setenv("LD_PRELOAD", shim.c_str(), 1);
            setenv("ZT_SHIM_FALHA_LEITURA", std::to_string(falha).c_str(), 1);
        }
        const std::string programa = ZtBinDir() + "zt_le_texto";
        execl(programa.c_str(), programa.c_str(), caminho.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit ends the child without running the test program's
        // exit handlers.
        _exit(127);
    }
    ::close(canal[1]);
    // The pipe is emptied before waitpid, since a child blocked on a full pipe would never exit.
    std::string saida;
    char b[64];
    ssize_t n;
    while ((n = ::read(canal[0], b, sizeof b)) > 0) saida.append(b, static_cast<size_t>(n));
    ::close(canal[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, saida};
}

// A read that fails midway is a failure, not the lines read before it.
TEST_F(CArquivoTextoTest, FalhaDeLeituraNoMeioEhFalha) {
    const std::string caminho = m_root.path() + "grande.txt";
    {
        std::ofstream f(caminho, std::ios::binary);
        // The lines come to 97890 bytes, more than one block of 65536, so a second read is needed
        // to get them all.
        for (int i = 0; i < 3000; ++i) f << "60A20140731SERIE0001 linha " << i << "\r\n";
    }
    EXPECT_EQ(LeNoPrograma(caminho, 0), std::make_pair(0, std::string("3000\n")));
    // The first block of 64 KiB is read, the second read fails.
    EXPECT_EQ(LeNoPrograma(caminho, 2), std::make_pair(1, std::string("0\n")));
    // A failure on the very first read gives the same result as one midway.
    EXPECT_EQ(LeNoPrograma(caminho, 1), std::make_pair(1, std::string("0\n")));
}

TEST(CArquivoTexto, SeparaLinhasTrocaFinsDeLinhaPorZeros) {
    char buffer[] = "um\r\ndois\n tres ";
    CArquivoTexto arq;
    // The size leaves out the literal's closing zero. Both bytes of the CR LF at 2 and 3 and the
    // lone line feed at 8 become zeros.
    EXPECT_TRUE(arq.SeparaLinhas(sizeof(buffer) - 1, buffer));
    EXPECT_EQ(arq.GetLinhas(), (Linhas{"um", "dois", "tres"}));
    EXPECT_EQ(buffer[2], '\0');
    EXPECT_EQ(buffer[3], '\0');
    EXPECT_EQ(buffer[8], '\0');
}

}  // namespace
