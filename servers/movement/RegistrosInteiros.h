#pragma once
// The count of a movement record file's records, the one the searches,
// reports and writers of the cash, pre-sale and DAV servers go by: the record
// layer's (CZTArqEx::ContaRegistros). A file whose length is not a whole
// number of records (a copy cut short, a damaged disk) answers 16022, the
// torn-record number: its last record would otherwise be left out of every
// search and report answered as success, and the next append would land over
// it.
#include <cstdint>

#include "foundation/files/ZTArqEx.h"
#include "servers/shell/LogServidor.h"

// Record 0 is the file's header, so the records are 1..*quantidade; an empty
// file has none. A file that cannot be opened is an error, never empty.
inline int ContaRegistrosInteiros(CZTArqEx& arquivo, int32_t* quantidade) {
    *quantidade = 0;
    const int tamanhoRegistro = arquivo.GetTamanhoRegistro();
    if (tamanhoRegistro <= 0) return ZTARQ_ARGUMENTO_INVALIDO;
    if (!arquivo.EstaAberto()) arquivo.GetTamanhoArquivo();   // opens a file opened on first use
    if (!arquivo.EstaAberto()) return ZTARQ_FALHA;
    // The rule itself is the record layer's, as every reader and writer of it.
    return arquivo.ContaRegistros(quantidade);
}

// The same, a failure written to the server's log with the file's path.
inline int ContaRegistrosInteiros(CZTArqEx& arquivo, int32_t* quantidade, const CLogServidor& log) {
    const int r = ContaRegistrosInteiros(arquivo, quantidade);
    if (r != 0) log.GravaLog("Arquivo com registro incompleto ou ilegível: %s, Erro: %d", arquivo.GetCaminho().c_str(), r);
    return r;
}
