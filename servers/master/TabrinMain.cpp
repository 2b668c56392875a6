// Tabrin: the master-data server program.
#include "servers/master/ZTJQ_Mestre.h"
#include "suite/pradex/ServicoFinanceiro.h"

int main(int argc, char** argv) {
    // The customers' financial position asks the financial service, created in process.
    RegistraServicoFinanceiro();
    return ZtServidorMain(InfoTabrin(), argc, argv);
}
