// Appends `quantidade` records of `tamanho` bytes to a record file, each
// record filled with its own number, printing each position written.
//   zt_arq_anexa <arquivo> <tamanho> <quantidade>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/files/ZTArqEx.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const int tamanho = std::atoi(argv[2]);
    const int quantidade = std::atoi(argv[3]);
    CZTArqEx arq;
    arq.SetUsaCatalogo(0);
    if (arq.Abre(argv[1], 'G', tamanho, 1, 1) != 0) return 3;
    std::vector<unsigned char> registro(static_cast<size_t>(tamanho));
    for (int i = 1; i <= quantidade; ++i) {
        for (auto& b : registro) b = static_cast<unsigned char>(i);
        int posicao = 0;
        if (arq.GravaRegistro(registro.data(), &posicao) != 0) return 4;
        std::printf("%d\n", posicao);
        std::fflush(stdout);
    }
    return 0;
}
