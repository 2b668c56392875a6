// The export that opens the configuration dialog. The dialog is drawn by the
// windows' library (qt/ConfigImpTEFQt.cpp, loaded by name through the platform's
// windows' loader; the name in BibliotecaJanelas.h),
// so this library links no Qt.
#include "printer/core/BibliotecaJanelas.h"
#include "printer/core/Lumeta.h"

bool ConfiguraImpressoraFiscal(bool tef) {
    using Configura = bool (*)(bool);
    const auto configura = reinterpret_cast<Configura>(
        FuncaoBibliotecaJanelas(kBibliotecaJanelasLumeta, "ConfiguraImpressoraFiscalQt"));
    // Without the windows' library the program has no Qt application to show it in.
    return configura && configura(tef);
}
