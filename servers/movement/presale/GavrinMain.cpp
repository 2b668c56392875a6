// Gavrin: the pre-sale server program.
#include "servers/movement/presale/ZTJQ_APL.h"

int main(int argc, char** argv) { return ZtServidorMain(InfoGavrin(), argc, argv); }
