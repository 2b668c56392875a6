// The fake cash server as a program, registered under Bolvar's class id.
#include "servers/master/testing/CaixaFalso.h"

int main(int argc, char** argv) { return ZtServidorMain(InfoCaixaFalso(), argc, argv); }
