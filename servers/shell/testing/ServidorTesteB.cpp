// The test server program B.
#include "servers/shell/testing/InfoServidorTeste.h"

int main(int argc, char** argv) {
    return ZtServidorMain(InfoServidorTeste(true), argc, argv);
}
