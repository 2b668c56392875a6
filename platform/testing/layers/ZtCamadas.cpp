// zt_camadas <root> <table> [compile_commands.json [libraries.txt]]
// Fails on an include the layer table forbids, on a circle between folders,
// on a source compiled into two targets, and on a library without windows
// that links one with widgets.
#include "platform/testing/layers/Camadas.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::cerr << "usage: zt_camadas <root> <table> [compile_commands.json [libraries.txt]]\n";
        return 2;
    }
    try {
        const auto tabela = LerTabelaCamadas(argv[2]);
        int erros = VerificarCamadas(std::string(argv[1]) + "/", tabela, std::cout);
        erros += VerificarCirculos(std::string(argv[1]) + "/", tabela, std::cout);
        if (argc >= 4)
            erros += VerificarFontesRepetidas(argv[3], std::cout);
        if (argc == 5)
            erros += VerificarBibliotecas(std::string(argv[1]) + "/", tabela, argv[4], std::cout);
        if (erros)
            std::cout << erros << " problem(s)\n";
        return erros ? 1 : 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
}
