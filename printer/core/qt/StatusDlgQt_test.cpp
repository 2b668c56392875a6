// The Qt windows, drawn offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/testing/ProcessoFilho.h"
#include "platform/testing/ZtTestRoot.h"
#include "printer/core/Lumeta.h"
#include "printer/core/StatusDlg.h"

namespace {

// Looks a window up by its template number, which is its object name. A hidden window counts as
// absent, so null means that nothing with that number is on screen.
QDialog* JanelaVisivel(const QString& nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nome && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

}  // namespace

TEST(StatusDlgQt, ExibeMensagemFechaSozinhaAposOPeriodo) {
    // Without a QApplication the headless backend would be chosen and there would be no dialog to
    // find.
    ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    QString textoVisto;
    bool semBotaoVisivel = false;
    // Has to be scheduled beforehand because ExibeMensagem blocks. The check runs inside the
    // dialog's own event loop at 20 ms, well before the 150 ms close, and stores what it saw for
    // the assertions afterwards.
    QTimer::singleShot(20, [&] {
        if (QDialog* d = JanelaVisivel(QStringLiteral("3002"))) {
            textoVisto = d->findChild<QLabel*>(QStringLiteral("3006"))->text();
            semBotaoVisivel = !d->findChild<QPushButton*>(QStringLiteral("1"))->isVisible();
        }
    });
    QElapsedTimer relogio;
    relogio.start();
    ExibeMensagem("Operação concluída", 150);
    // The 10 ms of slack allows for a timer that fires a little early.
    EXPECT_GE(relogio.elapsed(), 140);
    EXPECT_EQ(textoVisto, QStringLiteral("Operação concluída"));
    EXPECT_TRUE(semBotaoVisivel);
    EXPECT_EQ(JanelaVisivel(QStringLiteral("3002")), nullptr);
}

TEST(StatusDlgQt, JanelasSemModoMostramOTextoEFecham) {
    {
        CStatusRetImp retorno;
        retorno.Mostra();
        retorno.SetTexto("Pouco Papel");
        QDialog* d = JanelaVisivel(QStringLiteral("3006"));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Tovra ECF - Retorno Impressora Fiscal"));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("3016"))->text(), QStringLiteral("Pouco Papel"));
    }
    // Leaving the scope destroyed the object and its dialog, with no call to Fecha.
    EXPECT_EQ(JanelaVisivel(QStringLiteral("3006")), nullptr);

    CStatusDlg aguarde;
    // No text was given before, so the label keeps the default one set when the window was built.
    aguarde.SetPeriodo(0);
    QDialog* d = JanelaVisivel(QStringLiteral("3002"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("3006"))->text(), QStringLiteral("Por favor aguarde..."));
    aguarde.SetTexto("Tentando novamente.");
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("3006"))->text(), QStringLiteral("Tentando novamente."));
    aguarde.Fecha();
    EXPECT_EQ(JanelaVisivel(QStringLiteral("3002")), nullptr);
}

// A Qt program whose folder lacks the windows' library draws no window: the
// status windows' texts go to the log and the configuration dialog answers
// false, as in a program without a Qt application. The same program beside
// the library draws the window.
TEST(StatusDlgQt, SemABibliotecaDeJanelasOProgramaQtFicaComOLog) {
    namespace fs = std::filesystem;
    ZtTempRoot raiz;
    const fs::path pasta = raiz.path() + "programa";
    fs::create_directories(pasta);
    // Copies the shared libraries beside the program except the windows' library, so its absence
    // is the one difference under test.
    for (const auto& arquivo : fs::directory_iterator(ZtBinDir()))
        if (arquivo.path().extension() == ".so" && arquivo.path().filename() != "liblumetaqt.so")
            fs::copy_file(arquivo.path(), pasta / arquivo.path().filename());
    fs::copy_file(ZtBinDir() + "zt_lumeta_programa_qt", pasta / "zt_lumeta_programa_qt");
    // LD_LIBRARY_PATH can lead the loader to libraries outside the program's folder, which would
    // spoil the run that must not find the windows' library.
    const SAmbienteFilho ambiente{{}, {"LD_LIBRARY_PATH", "ZT_LIB_PATH"}};

    const std::string log = raiz.path() + "log.txt";
    const int status = ExecutaFilho((pasta / "zt_lumeta_programa_qt").string(), log, ambiente);
    // The exit code only has a meaning after a normal exit, so a crash is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ostringstream texto;
    texto << std::ifstream(log).rdbuf();
    // The headless window writes its kind in brackets before the text, hence 3006 for the answer
    // window. The whole log is printed if the search fails.
    EXPECT_NE(texto.str().find("[3006] Pouco Papel"), std::string::npos) << texto.str();

    // The same program, now run from the build folder with the windows' library present, must
    // answer 1: a window was drawn.
    const int comBiblioteca = ExecutaFilho(ZtBinDir() + "zt_lumeta_programa_qt", log, ambiente);
    ASSERT_TRUE(WIFEXITED(comBiblioteca));
    EXPECT_EQ(WEXITSTATUS(comBiblioteca), 1);
}
