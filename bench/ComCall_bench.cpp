// Round trips of the COM stand-in: a small call and a call carrying a 600-byte
// record and a 100-element list, to a server program, from 1 and 8 clients.
// Each client has its own object (connection). Besides the mean, every run
// reports the median and the 99th percentile of single calls in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/ModoCurto.h"
#include "bench/Percentis.h"
#include "platform/com/ComAtivacao.h"
#include "servers/shell/testing/InfoServidorTeste.h"
#include "servers/shell/testing/TesteCom.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

using Relogio = std::chrono::steady_clock;

template <class F>
void Mede(benchmark::State& state, DWORD contexto, F chamada) {
    std::unique_ptr<ITesteCom> t;
    if (CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, contexto, &t) != S_OK) {
        state.SkipWithError("activation failed");
        return;
    }
    std::vector<double> us;
    us.reserve(1 << 16);
    for (auto _ : state) {
        const auto inicio = Relogio::now();
        if (chamada(*t) != S_OK) {
            state.SkipWithError("call failed");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Relogio::now() - inicio).count());
    }
    Percentis(state, us);
}

void BM_ChamadaPequena(benchmark::State& state) {
    int32_t r = 0;
    Mede(state, CLSCTX_LOCAL_SERVER, [&](ITesteCom& t) { return t.Soma(20, 22, &r); });
}

void BM_ChamadaRegistroELista(benchmark::State& state) {
    tagREG_BLOCO_TESTE bloco{}, eco{};
    bloco.lNumero = 1;
    std::memset(bloco.cDados, 'z', sizeof bloco.cDados);
    const std::vector<tagREG_ITEM_TESTE> lista(100, tagREG_ITEM_TESTE{5, 6, "item"});
    int32_t qtd = 0;
    Mede(state, CLSCTX_LOCAL_SERVER, [&](ITesteCom& t) { return t.Eco(bloco, lista, &eco, &qtd); });
    state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(sizeof bloco + lista.size() * sizeof lista[0]));
}

// The same calls through the marshaller inside one process: the cost of the
// marshalling alone, without the socket.
void BM_ChamadaRegistroEListaNoProcesso(benchmark::State& state) {
    tagREG_BLOCO_TESTE bloco{}, eco{};
    const std::vector<tagREG_ITEM_TESTE> lista(100, tagREG_ITEM_TESTE{5, 6, "item"});
    int32_t qtd = 0;
    Mede(state, CLSCTX_INPROC_SERVER, [&](ITesteCom& t) { return t.Eco(bloco, lista, &eco, &qtd); });
}

BENCHMARK(BM_ChamadaPequena)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_ChamadaRegistroELista)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_ChamadaRegistroEListaNoProcesso)->Threads(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // A private installation with the test server registered; it ends soon after the run.
    ZtTempRoot raiz;
    setenv("ZT_COM_IDLE_MS", "200", 1);
    setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
    if (RegistraServidor(InfoServidorTeste(false), ProgramaServidorTeste(false)) != S_OK) return 1;
    RegistraClasseTeste(false);
    return ExecutaBenchmarks(argc, argv);
}
