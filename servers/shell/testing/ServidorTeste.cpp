// The test server programs A and B (the build defines ZT_SERVIDOR_TESTE_B for B).
#include "servers/shell/testing/InfoServidorTeste.h"

int main(int argc, char** argv) {
#ifdef ZT_SERVIDOR_TESTE_B
    return ZtServidorMain(InfoServidorTeste(true), argc, argv);
#else
    return ZtServidorMain(InfoServidorTeste(false), argc, argv);
#endif
}
