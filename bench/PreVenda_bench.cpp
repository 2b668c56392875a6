// Numbering of new pre-sales: 15,000 GravarPreVenda on a number journal that
// already holds 200,000 records of 20 branches, next to the same on an empty
// journal (the floor). Time per pre-sale should stay within 1.5x of the floor.
//
//   PreVenda_bench --benchmark_counters_tabular=true
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ModoCurto.h"
#include "foundation/registry/ZTRegistry.h"
#include "servers/movement/presale/APLBase.h"

namespace {

// Each iteration builds a new company folder, writes a number journal into it if the case asks for
// one, starts a CAPLBase on it and only then lets the clock run over kPreVendas calls of
// GravarPreVenda. Both cases take this path and differ only in the record count that Arg passes.
const int kPreVendas = Curto(15000, 150);
const int kJournal = Curto(200000, 2000);
// Shared by the journal and the timed loop, so new pre-sales go to the branches, 1 to 20, that the
// journal already holds.
constexpr int kFiliais = 20;

// A fresh ZT_ROOT with the company LOJA and its data folder.
std::string NovaEmpresa() {
    std::string base = std::filesystem::temp_directory_path().string() + "/zt-bench-XXXXXX";
    if (!mkdtemp(base.data())) std::abort();
    setenv("ZT_ROOT", base.c_str(), 1);
    const std::string pasta = base + "/dados/LOJA/";
    std::filesystem::create_directories(pasta);
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Empresas\\LOJA", "JQ", pasta);
    return pasta;
}

// Record 0 stays zeroed, so the file has registros + 1 records and entry i sits at index i.
void Jornal(const std::string& pasta, int registros) {
    std::vector<REG_SEQ_DISCO> r(static_cast<size_t>(registros) + 1);
    std::memset(r.data(), 0, r.size() * sizeof(REG_SEQ_DISCO));
    for (int i = 1; i <= registros; ++i) {
        r[size_t(i)].iPonteiroFilial = static_cast<uint16_t>(1 + i % kFiliais);
        r[size_t(i)].iPonteiroECF = 1;
        // Numbers rise by one within a branch: entry 1 gives branch 2 number 1, entry 20 gives
        // branch 1 number 2, entry 21 gives branch 2 number 2.
        r[size_t(i)].lNumero = static_cast<uint32_t>(i / kFiliais + 1);
    }
    std::ofstream(pasta + "JQSEQAPL.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * sizeof(REG_SEQ_DISCO)));
}

void Grava(benchmark::State& state) {
    const int registros = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const std::string pasta = NovaEmpresa();
        if (registros > 0) Jornal(pasta, registros);
        CZTSequenciaJQ::EsqueceTudo();
        CAPLBase base;
        ServicosAPL s;
        s.leMestre = [](const std::string&, uint16_t, int32_t, _REG_JQ_MESTREPS*) { return S_OK; };
        s.verificaFilialUsuario = [](const std::string&, uint16_t, int32_t) { return S_OK; };
        base.DefineServicos(s);
        if (FAILED(base.Inicializa("LOJA", 1, 1))) std::abort();
        state.ResumeTiming();
        for (int i = 0; i < kPreVendas; ++i) {
            tagREG_JQ_APLPS r{};
            r.iPonteiroFilial = static_cast<uint16_t>(1 + i % kFiliais);
            r.iPonteiroECF = 1;
            uint32_t chave = 0;
            if (FAILED(base.GravarPreVenda(0, &r, &chave))) std::abort();
        }
        state.PauseTiming();
        // pasta ends in a slash, which the first parent_path drops; the second leaves base/dados
        // and the third the base folder itself.
        std::filesystem::remove_all(std::filesystem::path(pasta).parent_path().parent_path().parent_path());
        state.ResumeTiming();
    }
    // An inverted rate is time divided by count, in seconds: 0.3 s for 15,000 pre-sales gives
    // 0.00002, that is 20 microseconds.
    state.counters["us_por_prevenda"] = benchmark::Counter(
        double(kPreVendas) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(Grava)->Arg(0)->Arg(kJournal)->Unit(benchmark::kMillisecond)->Iterations(1);
ZT_BENCHMARK_MAIN()
