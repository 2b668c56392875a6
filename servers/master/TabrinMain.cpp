// Tabrin: the master-data server program.
#include <QGuiApplication>

#include <cstdlib>

#include "servers/master/ZTJQ_Mestre.h"
#include "suite/pradex/ServicoFinanceiro.h"

int main(int argc, char** argv) {
    // The report builder draws its PDFs with Qt, whose application object
    // belongs to the main thread; a server has no screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication aplicacao(argc, argv);
    // The customers' financial position asks the financial service, created in process.
    RegistraServicoFinanceiro();
    return ZtServidorMain(InfoTabrin(), argc, argv);
}
