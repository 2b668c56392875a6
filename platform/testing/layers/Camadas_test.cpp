/*
 * Pins the layering checks by running them on small trees and comparing both the number they
 * answer and their whole report. In most tests a ZtTempRoot supplies a folder, TabelaDe turns a
 * few lines of text into a table, Escrever lays out sources under arvore/, and one of the
 * Verificar functions writes into a string stream; two tests use the fixture folder instead. As
 * reports are compared whole, the order of the findings and the wording of each message count as
 * behaviour, and changing either in the checker means changing the strings here.
 */
#include "platform/testing/layers/Camadas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/testing/ZtTestRoot.h"

namespace {

// Ends with '/', so callers append names directly, and "fixture/" added to it already has the
// closing slash VerificarCamadas wants of a root.
std::string Pasta() { return ZtSourceDir() + "platform/testing/layers/"; }

// Goes through a real file because the reader takes only a path. Each call on the same root
// overwrites tabela.txt, so a test may try several tables in turn.
TabelaCamadas TabelaDe(ZtTempRoot& root, const std::string& texto)
{
    const auto nome = root.path() + "tabela.txt";
    // The unnamed stream is destroyed at the semicolon, which flushes and closes the file before
    // the next line reads it. A named stream could leave the text in its buffer.
    std::ofstream(nome) << texto;
    return LerTabelaCamadas(nome);
}

// Replaces the file if it exists; the circle test relies on this to take an include out again. A
// failed write is not reported here and would only show as a wrong count later.
void Escrever(const std::string& caminho, const std::string& texto)
{
    // An ofstream creates no folders, so without this the write would fail silently.
    std::filesystem::create_directories(std::filesystem::path(caminho).parent_path());
    std::ofstream(caminho) << texto;
}

} // namespace

TEST(Camadas, FixtureTreeFailsNamingFileLineAndRule)
{
    // Uses the table kept beside this test, not one made up here, so the rule quoted in the
    // expected text depends on its platform line.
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
    // Folders match by whole names: "suitex" shares letters with "suite" but is another folder.
    // "pos/Outro.h" has no layer either, since only pos/store and pos/front are in the table, not
    // pos itself.
    for (const Caso c : {Caso{"pos/store/A.h", "pos/store"}, Caso{"pos/front/x/B.cpp", "pos/front"},
                         Caso{"suite/rostal/R.h", "suite"}, Caso{"pos/Outro.h", nullptr},
                         Caso{"suitex/R.h", nullptr}}) {
        const auto* r = tabela.RegraDe(c.arquivo);
        // A null camada marks a file that must lie outside every layer. In the other branch r is
        // tested before it is read, so a missing rule fails the expectation instead of crashing.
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
    // Tests and testing/ folders may cross layers, so neither this file nor Prog.cpp adds to the
    // count.
    Escrever(r + "suite/a/Usa_test.cpp", "#include \"printer/core/Driver.h\"\n#include \"printer/testing/Falso.h\"\n");
    Escrever(r + "suite/a/testing/Prog.cpp", "  #  include \"printer/core/Driver.h\"\n");
    // Quoted paths are also resolved from the including file's folder. "Lumeta.h" is found in
    // printer/core and stays in its layer, while "../../suite/a/Usa.h" climbs to suite/a and is
    // reported as it was written.
    Escrever(r + "printer/core/Lado.cpp", "#include \"Lumeta.h\"\n#include \"../../suite/a/Usa.h\"\n");
    Escrever(r + "suite/a/Usa.h", "");
    std::ostringstream saida;
    EXPECT_EQ(VerificarCamadas(r, tabela, saida), 3);
    // Findings come in path order, not in the order the files were written: printer/ precedes
    // suite/.
    EXPECT_EQ(saida.str(),
              "printer/core/Lado.cpp:2: includes \"../../suite/a/Usa.h\": printer may include platform\n"
              "suite/a/Usa.cpp:2: includes \"printer/core/Driver.h\": suite may include printer/core/Lumeta.h\n"
              "suite/a/Usa.cpp:3: includes \"printer/testing/Falso.h\": suite may include printer/core/Lumeta.h\n");
}

TEST(Camadas, QtIncludedOnlyUnderAQtFolderOfTheFoldersNamed)
{
    ZtTempRoot root;
    const auto tabela = TabelaDe(root, "pos/front:\npos/app: pos/front\nqt: pos/front\nqt-anywhere: pos/app\n");
    ASSERT_EQ(tabela.qtSoEmPastaQt, std::vector<std::string>{"pos/front"});
    ASSERT_EQ(tabela.qtEmQualquerLugar, std::vector<std::string>{"pos/app"});
    const auto r = root.path() + "arvore/";
    Escrever(r + "pos/front/Logica.cpp", "#include <vector>\n#include <QWidget>\n");
    // Unlike the layer rule, the Qt rule spares neither tests nor testing/ helpers. Spaces around
    // '#' and a module prefix such as QtTest/ don't hide the include.
    Escrever(r + "pos/front/Logica_test.cpp", "  #  include <QtTest/QTest>\n");
    Escrever(r + "pos/front/testing/Falso.h", "#include <QObject>\n");
    Escrever(r + "pos/front/qt/Janela.cpp", "#include <QWidget>\n");
    Escrever(r + "pos/front/qt/sub/Caixa.h", "#include <QDialog>\n");
    // "qtx" only begins like "qt", so it is reported, while qt/sub above passes because any depth
    // under qt/ counts.
    Escrever(r + "pos/front/qtx/Outra.cpp", "#include <QLabel>\n");
    Escrever(r + "pos/app/Main.cpp", "#include <QApplication>\n");
    // File names can stand in for a qt/ folder: a name ending in Qt, that name or _qt followed by
    // _test, and a name ending in Main all pass below. Qt at the start, as in QtLogica.cpp, does
    // not.
    Escrever(r + "pos/front/JanelaQt.cpp", "#include <QWidget>\n");
    Escrever(r + "pos/front/JanelaQt_test.cpp", "#include <QTest>\n");
    Escrever(r + "pos/front/sys_caixa_qt_test.cpp", "#include <QTest>\n");
    Escrever(r + "pos/front/VendaroMain.cpp", "#include <QApplication>\n");
    Escrever(r + "pos/front/QtLogica.cpp", "#include <QWidget>\n");
    std::ostringstream saida;
    EXPECT_EQ(VerificarCamadas(r, tabela, saida), 5);
    EXPECT_EQ(saida.str(),
              "pos/front/Logica.cpp:2: includes <QWidget>: Qt is included in pos/front only under a qt/ folder\n"
              "pos/front/Logica_test.cpp:1: includes <QtTest/QTest>: Qt is included in pos/front only under a qt/ "
              "folder\n"
              "pos/front/QtLogica.cpp:1: includes <QWidget>: Qt is included in pos/front only under a qt/ folder\n"
              "pos/front/qtx/Outra.cpp:1: includes <QLabel>: Qt is included in pos/front only under a qt/ folder\n"
              "pos/front/testing/Falso.h:1: includes <QObject>: Qt is included in pos/front only under a qt/ folder\n");
}

TEST(Camadas, AFolderHoldingQtOnNoQtLineIsNamed)
{
    ZtTempRoot root;
    const auto tabela =
        TabelaDe(root, "pos/front:\npos/app: pos/front\nsuite:\nservers:\nqt: pos/front suite/rubesk\n"
                       "qt-anywhere: pos/app\n");
    const auto r = root.path() + "arvore/";
    // A library that must stay free of Qt, a controls library with its widgets
    // under qt/, a server's logic: none is on a qt: line.
    Escrever(r + "suite/nuvrel/Movimentos.cpp", "#include <vector>\n#include <QWidget>\n");
    // A qt/ folder is no help when its parent is on no qt: line. The message names suite/corvel,
    // the folder that would need listing, and not suite/corvel/qt.
    Escrever(r + "suite/corvel/qt/Edit.h", "#include <QLineEdit>\n");
    Escrever(r + "servers/movement/cash/Caixa.cpp", "  #  include <QtWidgets/QWidget>\n");
    // The Main ending excuses a file only inside a listed folder; here it is reported like its
    // neighbour.
    Escrever(r + "servers/movement/cash/CaixaMain.cpp", "#include <QGuiApplication>\n");
    // Covered: a qt: folder's windows, the program's folder, a folder without Qt.
    Escrever(r + "suite/rubesk/RubeskQt.cpp", "#include <QWidget>\n");
    Escrever(r + "pos/front/qt/Janela.cpp", "#include <QWidget>\n");
    Escrever(r + "pos/app/Ambiente.cpp", "#include <QApplication>\n");
    Escrever(r + "suite/kesban/Kesban.cpp", "#include <vector>\n");
    std::ostringstream saida;
    EXPECT_EQ(VerificarCamadas(r, tabela, saida), 4);
    EXPECT_EQ(saida.str(),
              "servers/movement/cash/Caixa.cpp:1: includes <QtWidgets/QWidget>: servers/movement/cash holds Qt "
              "but is on no qt: line of the table\n"
              "servers/movement/cash/CaixaMain.cpp:1: includes <QGuiApplication>: servers/movement/cash holds Qt "
              "but is on no qt: line of the table\n"
              "suite/corvel/qt/Edit.h:1: includes <QLineEdit>: suite/corvel holds Qt but is on no qt: line of "
              "the table\n"
              "suite/nuvrel/Movimentos.cpp:2: includes <QWidget>: suite/nuvrel holds Qt but is on no qt: line of "
              "the table\n");
}

TEST(Camadas, BadTableLinesAreRefused)
{
    ZtTempRoot root;
    // In turn: no colon, a layer name of two words, the same layer twice, and an empty layer name.
    // An empty list after the colon is fine, as other tables here show.
    for (const char* texto : {"platform foundation\n", "pos store: x\n", "a:\na: b\n", ": x\n"})
        EXPECT_THROW(TabelaDe(root, texto), std::runtime_error) << texto;
    EXPECT_THROW(LerTabelaCamadas(root.path() + "nao-existe.txt"), std::runtime_error);
}

TEST(Camadas, SourceInTwoTargetsIsNamed)
{
    std::ostringstream saida;
    // The answer counts sources, not compilations: one file built into two targets gives 1.
    EXPECT_EQ(VerificarFontesRepetidas(Pasta() + "fixture/comandos_compilacao.json", saida), 1);
    EXPECT_EQ(saida.str(), "/src/platform/win/Base.cpp: compiled into 2 targets\n");
}

TEST(Camadas, LibraryWithoutWindowsLinkingWidgetsIsNamedWithTheLibraryItLinks)
{
    ZtTempRoot root;
    const auto tabela = TabelaDe(root, "pos/front:\npos/app: pos/front\nsuite:\nserver:\n");
    // No closing slash here, because the list below joins folders with "/..."; the calls add it.
    // The tree is never written to disk: the check goes by the paths in the list alone.
    const auto r = root.path() + "arvore";
    // Each library: its folder, its sources, what it links. The kinds the
    // check tells apart: without windows (logic), with window sources (qt/ or
    // *Qt.cpp), holding widgets (links Qt6::Widgets), made of test sources.
    const std::string linhas =
        "logica|STATIC_LIBRARY|" + r + "/pos/front|" + r + "/pos/front/Logica.cpp|logica_b;ui;zt_flags\n" +
        "logica_b|STATIC_LIBRARY|" + r + "/pos/front|Outra.cpp|::@(0x1);ponte;::@;Qt6::Core\n" +
        "ponte|STATIC_LIBRARY|" + r + "/pos/app|" + r + "/pos/app/AmbienteQt.cpp|controles\n" +
        "controles|SHARED_LIBRARY|" + r + "/suite/c|" + r + "/suite/c/EditQt.cpp|Qt6::Widgets\n" +
        "ui|SHARED_LIBRARY|" + r + "/suite/u|" + r + "/suite/u/qt/Ajuda.cpp|Qt6::Widgets;zt_flags\n" +
        "janelas|STATIC_LIBRARY|" + r + "/pos/front/qt|" + r + "/pos/front/qt/Tela.cpp|logica;ui\n" +
        "pdf|STATIC_LIBRARY|" + r + "/server|" + r + "/server/Pdf.cpp|Qt6::Gui\n" +
        "servidor|STATIC_LIBRARY|" + r + "/server|" + r + "/server/Base.cpp|pdf\n" +
        "teste|STATIC_LIBRARY|" + r + "/pos/app|" + r + "/pos/app/testing/Roteiro.cpp|ponte;ui\n" +
        "checa|SHARED_LIBRARY|" + r + "|" + r + "/build/ligacao/logica.cpp|logica\n" +
        "zt_flags|INTERFACE_LIBRARY|" + r + "||\n";
    const auto arquivo = root.path() + "bibliotecas.txt";
    std::ofstream(arquivo) << linhas;
    std::ostringstream saida;
    // One finding per library: logica links ui directly, so controles, which it also reaches
    // through logica_b and ponte, is not named for it. The walk passes through ponte, which has a
    // window source but doesn't link Qt6::Widgets itself. janelas has windows, teste holds only
    // test sources, servidor reaches just Qt6::Gui, and checa's source lies in no layer, so none
    // of them is reported.
    EXPECT_EQ(VerificarBibliotecas(r + "/", tabela, arquivo, saida), 2);
    EXPECT_EQ(saida.str(),
              "library logica (pos/front) has no window but links ui (suite/u), which holds Qt widgets\n"
              "library logica_b (pos/front) has no window but links controles (suite/c), which holds Qt widgets, "
              "through ponte\n");
    // Three fields where five are needed: a short line throws instead of being skipped.
    std::ofstream(arquivo) << "logica|STATIC_LIBRARY|" << r << "\n";
    EXPECT_THROW(VerificarBibliotecas(r + "/", tabela, arquivo, saida), std::runtime_error);
}

TEST(Camadas, CircleBetweenFoldersIsNamedWithTheIncludesThatCloseIt)
{
    ZtTempRoot root;
    const auto tabela = TabelaDe(root, "platform:\npos/payment: platform\nprinter: platform\n");
    const auto r = root.path() + "arvore/";
    // pos/payment and its sub-folder tef include each other; so do three
    // driver folders in a ring. A one-way edge, a test and a testing/ helper
    // reaching back close no circle.
    Escrever(r + "pos/payment/Pagamento.h", "");
    // No file includes itself here, even indirectly: each .cpp includes the other folder's header.
    // The circle exists only between folders, which is what the check follows.
    Escrever(r + "pos/payment/Pagamento.cpp", "#include \"pos/payment/tef/Tef.h\"\n");
    Escrever(r + "pos/payment/tef/Tef.h", "");
    Escrever(r + "pos/payment/tef/Tef.cpp", "#include <vector>\n\n#include \"pos/payment/Pagamento.h\"\n");
    Escrever(r + "printer/a/A.h", "#include \"printer/b/B.h\"\n");
    Escrever(r + "printer/b/B.h", "");
    Escrever(r + "printer/b/B.cpp", "#include \"../c/C.h\"\n");
    Escrever(r + "printer/c/C.h", "");
    Escrever(r + "printer/c/C.cpp", "#include \"printer/a/A.h\"\n");
    Escrever(r + "platform/win/Base.h", "");
    // printer/d reaches platform/win and printer/a. If the tests and the testing/ helper below
    // counted, they would lead back to printer/d and add it to circles.
    Escrever(r + "printer/d/D.cpp", "#include \"platform/win/Base.h\"\n#include \"printer/a/A.h\"\n");
    Escrever(r + "platform/win/Base_test.cpp", "#include \"printer/d/D.h\"\n");
    Escrever(r + "printer/d/D.h", "");
    Escrever(r + "platform/win/testing/Falso.h", "#include \"printer/d/D.h\"\n");
    Escrever(r + "printer/a/A_test.cpp", "#include \"printer/d/D.h\"\n");
    std::ostringstream saida;
    // Counts circles, not the five includes that form them.
    EXPECT_EQ(VerificarCirculos(r, tabela, saida), 2);
    EXPECT_EQ(saida.str(), "folders in a circle: pos/payment pos/payment/tef\n"
                           "  pos/payment/Pagamento.cpp:1 includes \"pos/payment/tef/Tef.h\"\n"
                           "  pos/payment/tef/Tef.cpp:3 includes \"pos/payment/Pagamento.h\"\n"
                           "folders in a circle: printer/a printer/b printer/c\n"
                           "  printer/a/A.h:1 includes \"printer/b/B.h\"\n"
                           "  printer/b/B.cpp:1 includes \"../c/C.h\"\n"
                           "  printer/c/C.cpp:1 includes \"printer/a/A.h\"\n");

    // Without the include back, no circle.
    Escrever(r + "pos/payment/tef/Tef.cpp", "#include <vector>\n");
    // Cutting c to a is enough: a to b to c remains, but as a line without a way back.
    Escrever(r + "printer/c/C.cpp", "");
    // A fresh stream, since saida still holds the first report.
    std::ostringstream limpa;
    EXPECT_EQ(VerificarCirculos(r, tabela, limpa), 0);
    EXPECT_EQ(limpa.str(), "");
}
