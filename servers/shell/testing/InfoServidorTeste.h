#pragma once
// The literals of the two test server programs.
#include "servers/shell/ServidorLocal.h"

ZtServidorInfo InfoServidorTeste(bool servidorB);
// The test server program's path in the build's output folder.
std::string ProgramaServidorTeste(bool servidorB);
