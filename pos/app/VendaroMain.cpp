// Vendaro: the till.
#include <QApplication>
#include <memory>

#include "platform/win/MessageBox.h"
#include "platform/win/MessageBoxQt.h"
#include "platform/win/WaitCursorQt.h"
#include "pos/app/AmbienteApp.h"
#include "pos/front/qt/VendaroDiaQt.h"

int main(int argc, char** argv) {
    QApplication aplicacao(argc, argv);
    InstallQtMessageBoxBackend();
    InstallQtPortugueseTranslation();
    InstallQtWaitCursorBackend();
    // Keys and mouse to the till's windows are dropped while the lock is held.
    InstalaBloqueioEntrada();
    auto ambiente = std::make_shared<CAmbienteApp>();
    CVendaroApp app(ambiente);
    if (!app.InitInstance(argc, argv)) return app.ExitInstance();
    aplicacao.exec();
    return app.ExitInstance();
}
