// Bolvar: the cash-movement server program.
#include "servers/movement/cash/ZTJQ_Caixa.h"

int main(int argc, char** argv) { return ZtServidorMain(InfoBolvar(), argc, argv); }
