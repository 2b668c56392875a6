#include "platform/testing/layers/Camadas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/testing/ZtTestRoot.h"

namespace {

std::string Pasta() { return ZtSourceDir() + "platform/testing/layers/"; }

TabelaCamadas TabelaDe(ZtTempRoot& root, const std::string& texto)
{
    const auto nome = root.path() + "tabela.txt";
    std::ofstream(nome) << texto;
    return LerTabelaCamadas(nome);
}

void Escrever(const std::string& caminho, const std::string& texto)
{
    std::filesystem::create_directories(std::filesystem::path(caminho).parent_path());
    std::ofstream(caminho) << texto;
}

} // namespace

TEST(Camadas, FixtureTreeFailsNamingFileLineAndRule)
{
    const auto tabela = LerTabelaCamadas(Pasta() + "camadas.txt");
    std::ostringstream saida;
    EXPECT_EQ(VerificarCamadas(Pasta() + "fixture/", tabela, saida), 1);
    EXPECT_EQ(saida.str(), "platform/win/Base.cpp:4: includes \"foundation/text/Texto.h\": "
                           "platform may include nothing above it\n");
}

TEST(Camadas, TableGivesEachFileItsDeepestLayer)
{
    ZtTempRoot root;
    const auto tabela = TabelaDe(root, "pos/store: suite\npos/front: pos/store\nsuite:\n");
    struct Caso { const char* arquivo; const char* camada; };
    for (const Caso c : {Caso{"pos/store/A.h", "pos/store"}, Caso{"pos/front/x/B.cpp", "pos/front"},
                         Caso{"suite/rostal/R.h", "suite"}, Caso{"pos/Outro.h", nullptr},
                         Caso{"suitex/R.h", nullptr}}) {
        const auto* r = tabela.RegraDe(c.arquivo);
        if (c.camada)
            EXPECT_TRUE(r && r->camada == c.camada) << c.arquivo;
        else
            EXPECT_EQ(r, nullptr) << c.arquivo;
    }
}

TEST(Camadas, SingleHeadersTestsAndTestingHelpers)
{
    ZtTempRoot root;
    const auto tabela = TabelaDe(root, "printer: platform\nplatform:\nsuite: printer/core/Lumeta.h  # the API only\n");
    const auto r = root.path() + "arvore/";
    Escrever(r + "printer/core/Lumeta.h", "");
    Escrever(r + "printer/core/Driver.h", "");
    Escrever(r + "printer/testing/Falso.h", "");
    Escrever(r + "suite/a/Usa.cpp", "#include \"printer/core/Lumeta.h\"\n#include \"printer/core/Driver.h\"\n"
                                    "#include \"printer/testing/Falso.h\"\n#include <printer/core/Driver.h>\n");
    Escrever(r + "suite/a/Usa_test.cpp", "#include \"printer/core/Driver.h\"\n#include \"printer/testing/Falso.h\"\n");
    Escrever(r + "suite/a/testing/Prog.cpp", "  #  include \"printer/core/Driver.h\"\n");
    Escrever(r + "printer/core/Lado.cpp", "#include \"Lumeta.h\"\n#include \"../../suite/a/Usa.h\"\n");
    Escrever(r + "suite/a/Usa.h", "");
    std::ostringstream saida;
    EXPECT_EQ(VerificarCamadas(r, tabela, saida), 3);
    EXPECT_EQ(saida.str(),
              "printer/core/Lado.cpp:2: includes \"../../suite/a/Usa.h\": printer may include platform\n"
              "suite/a/Usa.cpp:2: includes \"printer/core/Driver.h\": suite may include printer/core/Lumeta.h\n"
              "suite/a/Usa.cpp:3: includes \"printer/testing/Falso.h\": suite may include printer/core/Lumeta.h\n");
}

TEST(Camadas, QtIncludedOnlyUnderAQtFolderOfTheFoldersNamed)
{
    ZtTempRoot root;
    const auto tabela = TabelaDe(root, "pos/front:\npos/app: pos/front\nqt: pos/front\n");
    ASSERT_EQ(tabela.qtSoEmPastaQt, std::vector<std::string>{"pos/front"});
    const auto r = root.path() + "arvore/";
    Escrever(r + "pos/front/Logica.cpp", "#include <vector>\n#include <QWidget>\n");
    Escrever(r + "pos/front/Logica_test.cpp", "  #  include <QtTest/QTest>\n");
    Escrever(r + "pos/front/testing/Falso.h", "#include <QObject>\n");
    Escrever(r + "pos/front/qt/Janela.cpp", "#include <QWidget>\n");
    Escrever(r + "pos/front/qt/sub/Caixa.h", "#include <QDialog>\n");
    Escrever(r + "pos/front/qtx/Outra.cpp", "#include <QLabel>\n");
    Escrever(r + "pos/app/Main.cpp", "#include <QApplication>\n");
    std::ostringstream saida;
    EXPECT_EQ(VerificarCamadas(r, tabela, saida), 4);
    EXPECT_EQ(saida.str(),
              "pos/front/Logica.cpp:2: includes <QWidget>: Qt is included in pos/front only under a qt/ folder\n"
              "pos/front/Logica_test.cpp:1: includes <QtTest/QTest>: Qt is included in pos/front only under a qt/ "
              "folder\n"
              "pos/front/qtx/Outra.cpp:1: includes <QLabel>: Qt is included in pos/front only under a qt/ folder\n"
              "pos/front/testing/Falso.h:1: includes <QObject>: Qt is included in pos/front only under a qt/ folder\n");
}

TEST(Camadas, BadTableLinesAreRefused)
{
    ZtTempRoot root;
    for (const char* texto : {"platform foundation\n", "pos store: x\n", "a:\na: b\n", ": x\n"})
        EXPECT_THROW(TabelaDe(root, texto), std::runtime_error) << texto;
    EXPECT_THROW(LerTabelaCamadas(root.path() + "nao-existe.txt"), std::runtime_error);
}

TEST(Camadas, SourceInTwoTargetsIsNamed)
{
    std::ostringstream saida;
    EXPECT_EQ(VerificarFontesRepetidas(Pasta() + "fixture/comandos_compilacao.json", saida), 1);
    EXPECT_EQ(saida.str(), "/src/platform/win/Base.cpp: compiled into 2 targets\n");
}
