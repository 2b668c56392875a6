// zt_tamanhos <root> <notes>
// Fails on a product function over 100 lines or 8 parameters and on a
// folder README over its word budget, unless the notes list it with its
// reason; and on a listed one that no longer is.
#include "platform/testing/size/Tamanhos.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zt_tamanhos <root> <notes>\n";
        return 2;
    }
    try {
        const std::string raiz = std::string(argv[1]) + "/";
        const ExcecoesTamanho excecoes = LerExcecoesTamanho(argv[2]);
        int erros = VerificarFuncoes(MedeFuncoes(raiz, FontesDoProduto(raiz)), excecoes, std::cout);
        erros += VerificarLeiames(raiz, excecoes, std::cout);
        if (erros) std::cout << erros << " problem(s)\n";
        return erros ? 1 : 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
}
