#pragma once
// Opening, repairing and writing the till's local record files. Every write of
// the local store goes through ZtGravaRegistroLocal, so that a test can make
// any one write fail, or stop half-way as a crash would leave it.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/files/ZTArqEx.h"

enum class ZtFalhaGravacaoLocal {
    nenhuma,   // the write happens
    falha,     // nothing is written and the write fails
    parcial,   // half the record reaches the file and the write fails
};
using ZtInjetorGravacaoLocal = std::function<ZtFalhaGravacaoLocal()>;

// Path of numbered local file `numero` of the company, from the current
// application information; false when there is none or the code is refused.
bool ZtCaminhoArquivoLocal(uint16_t numero, const std::string& empresa, std::string* caminho);

// Installs the hook asked before every write (an empty one: none).
void ZtSetInjetorGravacaoLocal(ZtInjetorGravacaoLocal injetor);

// Asks the hook about a write that cannot be torn (a text record): true when
// it may go on.
bool ZtPodeGravarLocal();

// Opens a local file with the file catalogue off: 0 or a message number.
int ZtAbreArquivoLocal(CZTArqEx& arquivo, const std::string& caminho, char modo, int tamanhoRegistro, bool criar);

// Cuts a last record that a crash left half written, so that the next append
// starts on a record boundary again: 0 or a message number.
int ZtReparaFimArquivo(CZTArqEx& arquivo);

// Writes one whole record at `*posicao` (0 appends and stores the new number).
int ZtGravaRegistroLocal(CZTArqEx& arquivo, const void* registro, int* posicao);

// Number of data records, 0 when the file cannot be sized.
int ZtQuantidadeRegistros(CZTArqEx& arquivo);

// Appends records primeiro .. primeiro + quantidade - 1 of an open file to the
// list, in order; false at the first record that cannot be read.
template <typename R, typename Lista>
bool ZtLeRegistrosSeguidos(CZTArqEx& arquivo, int primeiro, int quantidade, Lista& lista) {
    for (int i = 0; i < quantidade; ++i) {
        R registro{};
        if (arquivo.LeRegistro(primeiro + i, &registro) != 0) return false;
        lista.push_back(registro);
    }
    return true;
}
