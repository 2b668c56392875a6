// The product lookups of the till's local store over 100,000 products: by
// pointer and by code text, records spread over the file, each call opening
// file 20 as every reader does, through the index beside it and through the
// plain scan. The first lookup after the file changed (which rebuilds the
// index) is measured apart. Answers of both ways are compared before timing.
//
//   Produtos_bench --benchmark_counters_tabular=true
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ModoCurto.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "pos/store/IndiceProdutos.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

namespace {

// The benchmarks share one installation, built by whichever runs first, and reach the store
// through Busca, which looks up product i by pointer or by code. A process-wide switch chooses
// between index and scan, so each benchmark sets it before its loop. EscreveProdutos and Busca
// must agree on how pointer and code follow from i.
const int kProdutos = Curto(100000, 1000);
constexpr const char* kEmpresa = "BENCH";

struct Ambiente {
    std::unique_ptr<CZTAppInfo> app;
    std::string arquivo;
};

// The codes are distinct because i * 7 + 3 grows with i: product 1 is COD10, product 100,000 is
// COD700003.
std::string Codigo(int i) { return "COD" + std::to_string(i * 7 + 3); }

// Writes the whole file under another name and renames it over the old one, so a reader opening
// the file finds either the old content or the complete new one. The blank record at the start
// puts product i at record i.
void EscreveProdutos(const std::string& caminho, const char* marca) {
    const std::string novo = caminho + ".novo";
    std::ofstream f(novo, std::ios::binary | std::ios::trunc);
    const REG_DPL_PRODUTOS zero{};
    f.write(reinterpret_cast<const char*>(&zero), sizeof zero);
    for (int i = 1; i <= kProdutos; ++i) {
        REG_DPL_PRODUTOS p{};
        // The pointer is three times the position, so a pointer taken for a record number would
        // give the wrong product; Busca uses the same factor.
        p.lPonteiroProduto = static_cast<uint32_t>(i * 3);
        std::snprintf(p.cCodigo, sizeof p.cCodigo, "%s", Codigo(i).c_str());
        std::snprintf(p.cDescricao, sizeof p.cDescricao, "%s %d", marca, i);
        f.write(reinterpret_cast<const char*>(&p), sizeof p);
    }
    // Closing flushes the buffered records; renaming first could expose a file without its tail.
    f.close();
    std::filesystem::rename(novo, caminho);
}

// One installation in its own ZT_ROOT with 100,000 products.
Ambiente& Instalacao() {
    static Ambiente a = [] {
        std::string base = std::filesystem::temp_directory_path().string() + "/zt-bench-XXXXXX";
        if (!mkdtemp(base.data())) std::abort();
        setenv("ZT_ROOT", base.c_str(), 1);
        const std::string instalacao = base + "/tovra/";
        std::filesystem::create_directories(instalacao);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(kModuloCaixa), "Path",
                            instalacao);
        Ambiente r;
        r.app = std::make_unique<CZTAppInfo>();
        r.arquivo = r.app->GetNomeArquivo(ARQ_DPL_PRODUTOS, kEmpresa);
        EscreveProdutos(r.arquivo, "P");
        return r;
    }();
    return a;
}

// Positions spread over the file.
int Alvo(int64_t n) { return 1 + static_cast<int>((n * 7919) % kProdutos); }

// A new CVendaroDados for each call keeps the object's state from carrying over between lookups.
// The code is passed with a space on both sides, so the text lookup has to match it despite the
// padding. The pointer lookup returns no record number, hence the 0, which lets ConfereRespostas
// compare both ways alike.
bool Busca(bool porCodigo, int i, REG_DPL_PRODUTOS* p, int32_t* registro) {
    CVendaroDados dados;
    if (porCodigo) return dados.LocalizaProdutoPorTexto(kEmpresa, " " + Codigo(i) + " ", registro, p);
    *registro = 0;
    return dados.LeProduto(kEmpresa, i * 3, p);
}

// Both ways give the same answers.
void ConfereRespostas(benchmark::State& state, bool porCodigo) {
    for (int k = 0; k < 50; ++k) {
        const int i = Alvo(k);
        REG_DPL_PRODUTOS a{}, b{};
        int32_t ra = 0, rb = 0;
        // Scan first, index second: the switch is left on, whatever the caller had set.
        ZtSetIndiceProdutosAtivo(false);
        const bool ea = Busca(porCodigo, i, &a, &ra);
        ZtSetIndiceProdutosAtivo(true);
        const bool eb = Busca(porCodigo, i, &b, &rb);
        // The last test matters when both ways fail: they would agree, yet the product is known to
        // exist.
        if (ea != eb || ra != rb || std::memcmp(&a, &b, sizeof a) != 0 || !ea) state.SkipWithError("answers differ");
    }
}

// The comparison runs before the loop, so the index is already built when timing starts. It also
// moves the switch, so the wanted mode must be set after it. For code lookups the time includes
// building the code text, equally for index and scan.
void Lookup(benchmark::State& state, bool porCodigo, bool indice) {
    Instalacao();
    ConfereRespostas(state, porCodigo);
    ZtSetIndiceProdutosAtivo(indice);
    int64_t n = 0;
    for (auto _ : state) {
        REG_DPL_PRODUTOS p{};
        int32_t r = 0;
        if (!Busca(porCodigo, Alvo(n++), &p, &r)) state.SkipWithError("not found");
        benchmark::DoNotOptimize(p);
    }
    // The switch outlives this benchmark, so it goes back on for the next one.
    ZtSetIndiceProdutosAtivo(true);
}

void BM_PonteiroIndice(benchmark::State& s) { Lookup(s, false, true); }
void BM_PonteiroVarredura(benchmark::State& s) { Lookup(s, false, false); }
void BM_CodigoIndice(benchmark::State& s) { Lookup(s, true, true); }
void BM_CodigoVarredura(benchmark::State& s) { Lookup(s, true, false); }

// The first lookup after file 20 was replaced: it rebuilds the index.
void BM_PrimeiraDepoisDaTroca(benchmark::State& state) {
    Ambiente& a = Instalacao();
    ZtSetIndiceProdutosAtivo(true);
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The installation wrote "P", so the first pass writes "Q" and later passes alternate: the
        // descriptions change while pointers and codes stay the same. The clock is paused, so only
        // the lookup counts.
        EscreveProdutos(a.arquivo, n % 2 ? "P" : "Q");
        state.ResumeTiming();
        REG_DPL_PRODUTOS p{};
        int32_t r = 0;
        if (!Busca(false, Alvo(n++), &p, &r)) state.SkipWithError("not found");
    }
}

}  // namespace

BENCHMARK(BM_PonteiroIndice)->Unit(benchmark::kMicrosecond)->Repetitions(Curto(5, 1))->ReportAggregatesOnly(true);
BENCHMARK(BM_CodigoIndice)->Unit(benchmark::kMicrosecond)->Repetitions(Curto(5, 1))->ReportAggregatesOnly(true);
BENCHMARK(BM_PonteiroVarredura)->Unit(benchmark::kMicrosecond)->Repetitions(Curto(5, 1))->ReportAggregatesOnly(true);
BENCHMARK(BM_CodigoVarredura)->Unit(benchmark::kMicrosecond)->Repetitions(Curto(5, 1))->ReportAggregatesOnly(true);
// The iteration count is fixed because each one rewrites the whole file off the clock; left to the
// library, a short timed part could call for very many rewrites.
BENCHMARK(BM_PrimeiraDepoisDaTroca)->Unit(benchmark::kMillisecond)->Iterations(Curto(5, 2))->Repetitions(Curto(3, 1))->ReportAggregatesOnly(true);

ZT_BENCHMARK_MAIN()
