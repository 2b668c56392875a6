// Refresh of the product group (files 20 to 25 and 36) by the bridge, with
// 100,000 products in the central database, on SQLite and, when
// scripts/test-services has exported ZT_TEST_PG, on PostgreSQL.
//   source scripts/test-services && build/bin/Rostal_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/ModoCurto.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "contracts/bridge/Rostal.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Library.h"

namespace {

// Each backend gets its own root folder, seeded database, session and loaded bridge library,
// prepared once by Prepara outside the timed loop. AtualizaProdutos then times only the bridge
// call that refreshes the seven files. SQLite is registered unconditionally, PostgreSQL only when
// MedePostgreSQL allows it.
const int kProdutos = Curto(100000, 500);

// raiz being set means that preparation was tried, pronto that it succeeded. Members are destroyed
// in reverse order, so teste goes before the folder object it was created after.
struct Ambiente {
    std::unique_ptr<ZtTempRoot> raiz;
    std::unique_ptr<ZtBaseTeste> teste;
    int32_t sessao = 0;
    HMODULE rostal = nullptr;
    bool pronto = false;
};

Ambiente& Prepara(ZtBackendTeste backend) {
    static Ambiente ambientes[2];
    Ambiente& a = ambientes[backend == ZtBackendTeste::sqlite ? 0 : 1];
    // Returns a failed environment too: a backend that could not be prepared is not tried again,
    // and pronto stays false.
    if (a.raiz) return a;
    a.raiz = std::make_unique<ZtTempRoot>();
    a.teste = std::make_unique<ZtBaseTeste>();
    if (!a.teste->Prepara(backend)) return a;
    CBaseCentral base;
    OpcoesDemo opcoes;
    opcoes.produtos = kProdutos;
    opcoes.usuarios = {{1, "Gerente", "bench", true, std::string(33, '0')}};
    std::string erro;
    // The seed is loaded only if the database opened; either step reports through the same erro.
    if (!base.Abre(&erro) || !CarregaDemo(base, opcoes, &erro)) {
        std::fprintf(stderr, "%s\n", erro.c_str());
        return a;
    }
    a.sessao = CriaSessao(base, kEmpresaDemo, 1);
    a.rostal = LoadLibraryA(kBibliotecaRostal);
    a.pronto = a.sessao != 0 && a.rostal != nullptr;
    return a;
}

void AtualizaProdutos(benchmark::State& estado, ZtBackendTeste backend) {
    Ambiente& a = Prepara(backend);
    if (!a.pronto) {
        estado.SkipWithError("backend not available (PostgreSQL needs ZT_TEST_PG)");
        return;
    }
    // The cast is unchecked, so RostalAtu7Fn must match the exported function exactly, down to the
    // order of the seven file names.
    auto atualiza = reinterpret_cast<RostalAtu7Fn>(GetProcAddress(a.rostal, "_ROSTAL_DPL_OnAtuCadProdutos"));
    const std::string p = a.raiz->path();
    for (auto _ : estado) {
        if (!atualiza(kEmpresaDemo, 1, a.sessao, p + "20", p + "21", p + "22", p + "23", p + "24", p + "25",
                      p + "36"))
            estado.SkipWithError("refresh failed");
    }
    estado.counters["produtos"] = kProdutos;
}

BENCHMARK_CAPTURE(AtualizaProdutos, SQLite, ZtBackendTeste::sqlite)->Unit(benchmark::kSecond)->Iterations(Curto(3, 1));
// In short mode PostgreSQL is measured where scripts/test-services gave a
// server (ZT_TEST_PG), and always under CI=true, where a missing one fails.
bool MedePostgreSQL() {
    // Only the exact text "true" counts for CI. In short mode with neither variable set the result
    // is false and the benchmark does not appear; with CI=true it is registered, and a missing
    // server then ends in SkipWithError.
    const char* ci = std::getenv("CI");
    return !ModoCurto() || std::getenv("ZT_TEST_PG") || (ci && std::string(ci) == "true");
}
// The initialiser does the work: it runs before main, as the BENCHMARK macros do, and the && skips
// registration when PostgreSQL is not to be measured. The bool itself is not read.
[[maybe_unused]] const bool kPostgreSQL =
    MedePostgreSQL() && benchmark::RegisterBenchmark("AtualizaProdutos/PostgreSQL", AtualizaProdutos,
                                                     ZtBackendTeste::postgresql)
                            ->Unit(benchmark::kSecond)
                            ->Iterations(Curto(3, 1));

}  // namespace

ZT_BENCHMARK_MAIN()
