// A Qt program that reaches the printer layer's windows as the till does. Run
// by StatusDlgQt_test from a folder with or without the windows' library.
//   zt_lumeta_programa_qt <log file>
// Exit 0: no window was drawn, the answer window's text went to the log (the
// file named, standing for standard error) and the configuration dialog
// answered false, as in a program without a Qt application. 1: a window was
// drawn. 2: the dialog answered true.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "printer/core/Lumeta.h"
#include "printer/core/StatusDlg.h"

int main(int argc, char** argv) {
    if (argc != 2 || !std::freopen(argv[1], "w", stderr)) return 64;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    {
        CStatusRetImp retorno;
        retorno.Mostra();
        retorno.SetTexto("Pouco Papel");
        if (!QApplication::topLevelWidgets().isEmpty()) return 1;
    }
    return ConfiguraImpressoraFiscal(false) ? 2 : 0;
}
