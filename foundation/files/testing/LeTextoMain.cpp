// Reads a text file through CArquivoTexto, for the tests that make a read
// fail midway: zt_le_texto <file>. Prints the number of lines read; exits 0
// when the reading succeeded, 1 when it failed.
#include <cstdio>

#include "foundation/files/ArquivoTexto.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    CArquivoTexto texto;
    const bool lido = texto.Le(argv[1]);
    std::printf("%zu\n", texto.GetLinhas().size());
    return lido ? 0 : 1;
}
