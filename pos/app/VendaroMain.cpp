// Vendaro: the till.
#include <QApplication>
#include <memory>

#include "platform/win/MessageBox.h"
#include "platform/win/MessageBoxQt.h"
#include "pos/app/AmbienteApp.h"

int main(int argc, char** argv) {
    QApplication aplicacao(argc, argv);
    InstallQtMessageBoxBackend();
    auto ambiente = std::make_shared<CAmbienteApp>();
    CVendaroApp app(ambiente);
    if (!app.InitInstance(argc, argv)) return app.ExitInstance();
    aplicacao.exec();
    return app.ExitInstance();
}
