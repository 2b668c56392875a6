// Horlan: the DAV server program.
#include <QGuiApplication>

#include <cstdlib>

#include "servers/movement/dav/ZTJQ_DAV.h"

int main(int argc, char** argv) {
    // The report builder draws its PDFs with Qt, whose application object
    // belongs to the main thread; a server has no screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication aplicacao(argc, argv);
    return ZtServidorMain(InfoHorlan(), argc, argv);
}
