// The windows' libraries loaded by name, in a program that holds Qt's widgets
// as the till does: the entry found, a library missing or broken, an entry
// missing. Each failure is one line naming the library, never a crash, and the
// caller's last error is kept.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "platform/win/Library.h"
#include "platform/win/System.h"

namespace {

struct Chamada {
    FARPROC funcao;
    std::string linha;   // what went to stderr
    DWORD ultimoErro;
};

// A diagnostic line without its stamp ("date time program[pid] "); empty
// when the line has none.
std::string SemCarimbo(const std::string& linha) {
    const size_t fim = linha.find("] ");
    return fim == std::string::npos ? std::string() : linha.substr(fim + 2);
}

Chamada Pede(const std::string& biblioteca, const char* funcao) {
    SetLastError(1234);
    testing::internal::CaptureStderr();
    const FARPROC f = FuncaoBibliotecaJanelas(biblioteca.c_str(), funcao);
    const std::string linha = testing::internal::GetCapturedStderr();
    return {f, linha, GetLastError()};
}

TEST(FuncaoBibliotecaJanelas, AchaAFuncaoEmSilencio) {
    const Chamada c = Pede("SysJanelasLib.dll", "SysJanelasLibResposta");
    ASSERT_NE(c.funcao, nullptr);
    EXPECT_EQ(reinterpret_cast<int (*)()>(c.funcao)(), 4343);
    EXPECT_EQ(c.linha, "");
    EXPECT_EQ(c.ultimoErro, 1234u);
}

TEST(FuncaoBibliotecaJanelas, CadaFaltaEUmaLinhaUmaVezENuncaUmaQueda) {
    ZtTempRoot pasta;
    // A file that is no shared object at all: the library is there, broken.
    std::ofstream(pasta.path() + "libsysquebrada.so") << "nada de ELF aqui";
    const std::string quebrada = pasta.path() + "SysQuebrada.dll";
    struct Caso {
        std::string biblioteca;
        const char* funcao;
        std::string linha;   // the start of the line expected after its origin (UTF-8 on stderr)
    };
    const Caso casos[] = {
        {"SysJanelasAusente.dll", "Qualquer",
         Cp1252ToUtf8("Biblioteca de janelas SysJanelasAusente.dll não encontrada; o programa segue sem as janelas "
                      "dela: libsysjanelasausente.so")},
        {quebrada, "Qualquer",
         Cp1252ToUtf8("Biblioteca de janelas " + quebrada +
                      " com defeito, não carregou; o programa segue sem as janelas dela: " + pasta.path() +
                      "libsysquebrada.so")},
        {"SysJanelasLib.dll", "SysJanelasLibNaoHa",
         Cp1252ToUtf8("Biblioteca de janelas SysJanelasLib.dll sem a função SysJanelasLibNaoHa; o programa segue "
                      "sem essa janela\n")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.biblioteca + " " + caso.funcao);
        const Chamada primeira = Pede(caso.biblioteca, caso.funcao);
        EXPECT_EQ(primeira.funcao, nullptr);
        EXPECT_TRUE(SemCarimbo(primeira.linha).starts_with("LoadLibrary: " + caso.linha)) << primeira.linha;
        EXPECT_EQ(primeira.linha.find('\n'), primeira.linha.size() - 1) << "one line";
        EXPECT_EQ(primeira.ultimoErro, 1234u);
        // Asked again: the same answer, nothing said twice.
        const Chamada segunda = Pede(caso.biblioteca, caso.funcao);
        EXPECT_EQ(segunda.funcao, nullptr);
        EXPECT_EQ(segunda.linha, "");
        EXPECT_EQ(segunda.ultimoErro, 1234u);
    }
    // The library with the missing entry still gives the entry it has.
    const Chamada achada = Pede("SysJanelasLib.dll", "SysJanelasLibResposta");
    ASSERT_NE(achada.funcao, nullptr);
    EXPECT_EQ(achada.linha, "");
}

TEST(FuncaoBibliotecaJanelas, SemNomeNadaECarregado) {
    EXPECT_EQ(FuncaoBibliotecaJanelas(nullptr, "SysJanelasLibResposta"), nullptr);
    EXPECT_EQ(FuncaoBibliotecaJanelas("", "SysJanelasLibResposta"), nullptr);
    EXPECT_EQ(FuncaoBibliotecaJanelas("SysJanelasLib.dll", nullptr), nullptr);
    EXPECT_EQ(FuncaoBibliotecaJanelas("SysJanelasLib.dll", ""), nullptr);
}

}  // namespace
