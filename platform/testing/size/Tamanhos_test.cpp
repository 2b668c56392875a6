/*
 * Checks the size rules on small trees written under a temporary root. FalhasDe writes a source
 * and its notes, runs the chain from FontesDoProduto to VerificarFuncoes and returns the report,
 * which is compared as whole text, so a changed message fails here too. These tests run the real
 * ctags, and MedeFuncoes throws where it is missing. The sources written are parsed, never
 * compiled.
 */
#include "platform/testing/size/Tamanhos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/testing/ZtTestRoot.h"

namespace {

void Escreve(const std::string& caminho, const std::string& texto) {
    std::filesystem::create_directories(std::filesystem::path(caminho).parent_path());
    std::ofstream(caminho) << texto;
}

// A function of `linhas` lines (its head and its closing brace counted) and `parametros` ints.
std::string Funcao(const std::string& nome, int linhas, int parametros) {
    std::string s = "int " + nome + "(";
    for (int i = 0; i < parametros; ++i) s += (i ? ", int p" : "int p") + std::to_string(i);
    s += ") {\n";
    // The head, the return and the closing brace are 3 lines, so 101 asks for 98 in between; fewer
    // than 3 can't be made.
    for (int i = 0; i < linhas - 3; ++i) s += "    ++x;\n";
    return s + "    return x;\n}\n";
}

// The failures of the function check over `fonte` in a product folder, with `lista` as the notes.
std::string FalhasDe(const std::string& fonte, const std::string& lista, const std::string& arquivo = "pos/store/A.cpp") {
    ZtTempRoot root;
    const std::string raiz = root.path() + "arvore/";
    Escreve(raiz + arquivo, "static int x;\n" + fonte);
    Escreve(root.path() + "notas.md", lista);
    std::ostringstream saida;
    // The count is dropped: the report has one line per problem.
    VerificarFuncoes(MedeFuncoes(raiz, FontesDoProduto(raiz)), LerExcecoesTamanho(root.path() + "notas.md"), saida);
    return saida.str();
}

}  // namespace

TEST(Tamanhos, FunctionsOverTheLimitsFailUnlessListed) {
    const struct {
        const char* caso;
        std::string fonte, lista, falhas;
    } tabela[] = {
        {"100 lines, 8 parameters", Funcao("Cabe", 100, 8), "", ""},
        {"101 lines", Funcao("Longa", 101, 1), "",
         "pos/store/A.cpp:2: Longa: 101 lines, 1 parameters (at most 100 lines and 8 parameters: split it, or name "
         "it with its reason in docs/desenvolvimento.md, \"Long functions\")\n"},
        {"9 parameters", Funcao("Larga", 5, 9), "",
         "pos/store/A.cpp:2: Larga: 5 lines, 9 parameters (at most 100 lines and 8 parameters: split it, or name "
         "it with its reason in docs/desenvolvimento.md, \"Long functions\")\n"},
        {"listed", Funcao("Longa", 101, 1), "  - `pos/store/A.cpp` `Longa`: a table.\n", ""},
        {"listed in another file", Funcao("Longa", 101, 1), "  - `pos/store/B.cpp` `Longa`: a table.\n",
         "pos/store/A.cpp:2: Longa: 101 lines, 1 parameters (at most 100 lines and 8 parameters: split it, or name "
         "it with its reason in docs/desenvolvimento.md, \"Long functions\")\n"
         "pos/store/B.cpp: Longa: listed as a long function, but no such function\n"},
        {"listed without its reason", Funcao("Longa", 101, 1), "  - `pos/store/A.cpp` `Longa`:\n",
         "pos/store/A.cpp:2: Longa: 101 lines, 1 parameters (at most 100 lines and 8 parameters: split it, or name "
         "it with its reason in docs/desenvolvimento.md, \"Long functions\")\n"},
        {"listed but short", Funcao("Curta", 20, 2), "  - `pos/store/A.cpp` `Curta`: a table.\n",
         "pos/store/A.cpp: Curta: listed as a long function, but within the limits: take it off the list\n"},
        {"a member", "struct S { int F(); };\n" + Funcao("S::F", 101, 0), "",
         "pos/store/A.cpp:3: S::F: 101 lines, 0 parameters (at most 100 lines and 8 parameters: split it, or name "
         "it with its reason in docs/desenvolvimento.md, \"Long functions\")\n"},
    };
    for (const auto& linha : tabela) {
        SCOPED_TRACE(linha.caso);
        EXPECT_EQ(FalhasDe(linha.fonte, linha.lista), linha.falhas);
    }
}

TEST(Tamanhos, TestsAndTestHelpersAreNotMeasured) {
    // 300 lines and 12 parameters break both limits, so an empty report shows that the file was
    // left out: by its suffix, by a testing folder, or because bench is no product folder.
    for (const char* arquivo : {"pos/store/A_test.cpp", "pos/store/testing/A.cpp", "bench/A.cpp",
                                "platform/testing/layers/fixture/platform/A.cpp"}) {
        SCOPED_TRACE(arquivo);
        EXPECT_EQ(FalhasDe(Funcao("Longa", 300, 12), "", arquivo), "");
    }
}

TEST(Tamanhos, ParametersAreCountedAtTheTopLevel) {
    EXPECT_EQ(ContaParametros("()"), 0);
    EXPECT_EQ(ContaParametros("(void)"), 0);
    EXPECT_EQ(ContaParametros("(int a)"), 1);
    // The commas inside map, function and g lie at depth 1 or 2; the two at depth 0 make 3.
    EXPECT_EQ(ContaParametros("(std::map<int, int> m, std::function<void(int, int)> f, int v = g(1, 2))"), 3);
}

TEST(Tamanhos, ReadmesOverTheirBudgetFail) {
    ZtTempRoot root;
    const std::string raiz = root.path() + "arvore/";
    std::string palavras;
    // Each word ends in a space, so what is appended counts apart: "tres a mais" makes 4,003, just
    // its listed budget.
    for (size_t i = 0; i < kMaxPalavrasLeiaMe; ++i) palavras += "palavra ";
    Escreve(raiz + "README.md", palavras + "a mais");                  // the top README: not a folder's
    Escreve(raiz + "pos/store/README.md", palavras);                   // exactly the budget
    Escreve(raiz + "pos/front/README.md", palavras + "uma");           // one word over
    Escreve(raiz + "suite/nuvrel/README.md", palavras + "tres a mais");  // listed with 4,003
    Escreve(raiz + "suite/felvor/README.md", "curto");                 // listed, but within the common budget
    Escreve(raiz + "build/x/README.md", palavras + "fora");            // a build folder
    Escreve(root.path() + "notas.md",
            "  - `suite/nuvrel/README.md` at most 4,003 words: to be cut.\n"
            "  - `suite/felvor/README.md` at most 5,000 words: to be cut.\n"
            "  - `suite/rubesk/README.md` at most 5,000 words: gone.\n");
    std::ostringstream saida;
    // Three problems: one README over, one entry no longer needed, one entry without a README. The
    // sorted READMEs come first, entries without one last.
    EXPECT_EQ(VerificarLeiames(raiz, LerExcecoesTamanho(root.path() + "notas.md"), saida), 3);
    EXPECT_EQ(saida.str(),
              "pos/front/README.md: 4,001 words, at most 4,000 (decisions only: what changed when is in git log)\n"
              "suite/felvor/README.md: 1 words, within the common 4,000: take it off the list\n"
              "suite/rubesk/README.md: listed with a budget of its own, but there is no such README\n");
}
