// Gavrin: the pre-sale server program.
#include <QGuiApplication>

#include <cstdlib>

#include "servers/movement/presale/ZTJQ_APL.h"

int main(int argc, char** argv) {
    // The report builder draws its PDFs with Qt, whose application object
    // belongs to the main thread; a server has no screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication aplicacao(argc, argv);
    return ZtServidorMain(InfoGavrin(), argc, argv);
}
