// Tabrin: the master-data server program.
#include "servers/master/ZTJQ_Mestre.h"

int main(int argc, char** argv) { return ZtServidorMain(InfoTabrin(), argc, argv); }
