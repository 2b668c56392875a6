/*
 * Wraps CZTArqEx for the till's record files and lets one process-wide hook decide the fate of
 * each write. ZtGravaRegistroLocal and ZtPodeGravarLocal consult the hook once per call; opening,
 * repairing and counting never do. A simulated torn append leaves the kind of tail that
 * ZtReparaFimArquivo removes.
 */
#include "pos/store/ArquivoLocal.h"

#include <cstring>
#include <memory>
#include <utility>

#include "foundation/files/ZTArqEx.h"

namespace {

ZtInjetorGravacaoLocal& Injetor() {
    static ZtInjetorGravacaoLocal injetor;
    return injetor;
}

ZtFalhaGravacaoLocal Consulta() {
    // The emptiness test comes first because calling an empty std::function throws.
    return Injetor() ? Injetor()() : ZtFalhaGravacaoLocal::nenhuma;
}

}  // namespace

void ZtSetInjetorGravacaoLocal(ZtInjetorGravacaoLocal injetor) { Injetor() = std::move(injetor); }

bool ZtPodeGravarLocal() { return Consulta() == ZtFalhaGravacaoLocal::nenhuma; }

int ZtAbreArquivoLocal(CZTArqEx& arquivo, const std::string& caminho, char modo, int tamanhoRegistro, bool criar) {
    arquivo.SetUsaCatalogo(0);
    // The till's store keeps its own repair of a torn end (ZtReparaFimArquivo
    // and its readers' lists), not the servers' whole-record rule.
    arquivo.SetRegistrosInteiros(false);
    return arquivo.Abre(caminho.c_str(), modo, tamanhoRegistro, criar ? 1 : 0, 1);
}

int ZtReparaFimArquivo(CZTArqEx& arquivo) {
    const int tamanho = arquivo.GetTamanhoRegistro();
    if (tamanho <= 0 || !arquivo.EstaAberto()) return ZTARQ_ARGUMENTO_INVALIDO;
    const ULONGLONG comprimento = arquivo.GetLength();
    // With 100-byte records and a 250-byte file, the remainder is 50 and the file is cut to 200; a
    // whole number of records leaves it untouched.
    const ULONGLONG sobra = comprimento % static_cast<ULONGLONG>(tamanho);
    if (sobra == 0) return 0;
    if (!arquivo.SetLength(comprimento - sobra)) return ZTARQ_FALHA;
    arquivo.LimpaCache();
    return 0;
}

int ZtGravaRegistroLocal(CZTArqEx& arquivo, const void* registro, int* posicao) {
    switch (Consulta()) {
    case ZtFalhaGravacaoLocal::nenhuma:
        return arquivo.GravaRegistro(registro, posicao);
    case ZtFalhaGravacaoLocal::falha:
        return ZTARQ_FALHA;
    case ZtFalhaGravacaoLocal::parcial:
        break;
    }
    // A torn write: the first half of the new bytes, the rest as before.
    const int tamanho = arquivo.GetTamanhoRegistro();
    const int metade = tamanho / 2;
    // An append has no old bytes to mix in, so only half a record is written; the local position
    // keeps the caller's `*posicao` at 0.
    if (*posicao == 0) {
        int pos = 0;
        arquivo.GravaRegistroTamanho(registro, &pos, metade);
        return ZTARQ_FALHA;
    }
    auto misturado = std::make_unique<unsigned char[]>(static_cast<size_t>(tamanho));
    if (arquivo.LeRegistro(*posicao, misturado.get()) != 0) return ZTARQ_FALHA;
    std::memcpy(misturado.get(), registro, static_cast<size_t>(metade));
    int pos = *posicao;
    arquivo.GravaRegistro(misturado.get(), &pos);
    return ZTARQ_FALHA;
}

int ZtQuantidadeRegistros(CZTArqEx& arquivo) {
    const int n = arquivo.GetQuantidadeRegistros();
    // A negative count becomes 0, so loops from 1 to the count do not run.
    return n > 0 ? n : 0;
}
