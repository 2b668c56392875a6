// Bolvar: the cash-movement server program.
#include <QGuiApplication>

#include <cstdlib>

#include "servers/movement/cash/ZTJQ_Caixa.h"
#include "suite/pradex/ServicoNotasCentral.h"
#include "suite/pradex/ServicosRelatorioCentral.h"

int main(int argc, char** argv) {
    // The report builder draws its PDFs with Qt, whose application object
    // belongs to the main thread; a server has no screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication aplicacao(argc, argv);
    // The coupon writer asks the notes-number service of this process for NSUs.
    RegistraServicoNotas();
    // The reports ask the grid-text and order-document services of this process.
    RegistraServicosRelatorio();
    return ZtServidorMain(InfoBolvar(), argc, argv);
}
