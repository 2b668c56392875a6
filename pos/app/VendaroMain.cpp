// Vendaro: the till.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/win/Diagnostico.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageBoxQt.h"
#include "platform/win/WaitCursorQt.h"
#include "pos/app/AmbienteApp.h"
#include "pos/front/Instalador.h"
#include "pos/front/qt/VendaroDiaQt.h"
#include "pos/store/Legendas.h"

int main(int argc, char** argv) {
    QApplication aplicacao(argc, argv);
    InstallQtMessageBoxBackend();
    InstallQtPortugueseTranslation();
    InstallQtWaitCursorBackend();
    // Before anything opens the registry store, which would make an empty
    // one: a store lost or unreadable on an installed till is said (where the
    // till was started, then in a box) and the till ends, selling nothing and
    // asking for no printer as a new computer's would.
    if (const std::string texto = TextoConfiguracoesPerdidas(); !texto.empty()) {
        ZtDiagnostico("Vendaro", texto);
        MessageBoxA(nullptr, texto.c_str(), kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        // Ends without closing the store the check read: closing it would
        // fold its log into the file, and a refused store is left as found.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    // Keys and mouse to the till's windows are dropped while the lock is held.
    InstalaBloqueioEntrada();
    auto ambiente = std::make_shared<CAmbienteApp>();
    CVendaroApp app(ambiente);
    if (!app.InitInstance(argc, argv)) return app.ExitInstance();
    aplicacao.exec();
    return app.ExitInstance();
}
