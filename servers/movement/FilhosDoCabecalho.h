#pragma once
// Headers and their children (items, instalments) in the pre-sale and DAV
// month files: every child a stored header names lies inside its file. A
// child file that lost whole records (cut, emptied) while the header file
// stayed whole takes no write, since the next document's children would land
// in places a stored document reads as its own; its answer is 16022, the
// torn-record number. Headers of any status count: a deleted document's
// children still hold their places.
#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/files/ZTArqEx.h"

// The child file holds positions 1..fim (fim 0: no child is named, nothing is
// asked of the file). A missing file with children named was lost.
inline int ConfereFimDosFilhos(const std::string& caminho, int tamanho, int64_t fim) {
    if (fim == 0) return 0;
    CZTArqEx filhos;
    int r = filhos.Abre(caminho.c_str(), 'L', tamanho, 0, 1);
    int32_t quantidade = 0;
    if (r == 0) r = filhos.ContaRegistros(&quantidade);
    if (r == 0 && quantidade < fim) r = ZTARQ_REGISTRO_INCOMPLETO;
    return r;
}

// Every header 1..registros of `cabecalhos` (records of type Cabecalho with
// lPonteiroItens, iQtdItens, lPonteiroParcelas, iQtdParcelas) against its
// item and instalment files.
template <class Cabecalho>
int ConfereFilhosDosCabecalhos(CZTArqEx& cabecalhos, int32_t registros, const std::string& caminhoItens,
                               int tamanhoItem, const std::string& caminhoParcelas, int tamanhoParcela) {
    int64_t fimItens = 0, fimParcelas = 0;
    for (int32_t pos = 1; pos <= registros; ++pos) {
        Cabecalho c;
        const int r = cabecalhos.LeRegistro(pos, &c);
        if (r != 0) return r;
        if (c.lPonteiroItens > 0 && c.iQtdItens > 0)
            fimItens = std::max<int64_t>(fimItens, int64_t{c.lPonteiroItens} + c.iQtdItens - 1);
        if (c.lPonteiroParcelas > 0 && c.iQtdParcelas > 0)
            fimParcelas = std::max<int64_t>(fimParcelas, int64_t{c.lPonteiroParcelas} + c.iQtdParcelas - 1);
    }
    const int r = ConfereFimDosFilhos(caminhoItens, tamanhoItem, fimItens);
    return r != 0 ? r : ConfereFimDosFilhos(caminhoParcelas, tamanhoParcela, fimParcelas);
}
