// Bolvar: the cash-movement server program.
#include "servers/movement/cash/ZTJQ_Caixa.h"
#include "suite/pradex/ServicoNotasCentral.h"

int main(int argc, char** argv) {
    // The coupon writer asks the notes-number service of this process for NSUs.
    RegistraServicoNotas();
    return ZtServidorMain(InfoBolvar(), argc, argv);
}
