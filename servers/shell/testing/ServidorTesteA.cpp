// The test server program A.
#include "servers/shell/testing/InfoServidorTeste.h"

int main(int argc, char** argv) {
    return ZtServidorMain(InfoServidorTeste(false), argc, argv);
}
