// The sales report over a busy month (15,000 coupons of 5 items, 1-2
// instalments, on the embedded central database): item and instalment fields
// on subordinate lines, beside the floor (reading those day files once, every
// coupon whole) and the number of central-database queries of one report.
//
//   RelatorioVendas_bench --benchmark_counters_tabular=true
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/ModoCurto.h"
#include "bench/PisoRelatorio.h"
#include "foundation/registry/ZTRegistry.h"
#include "suite/felvor/MontaRelatorio.h"
#include "servers/movement/cash/ZTJQ_Caixa.h"
#include "servers/movement/cash/testing/MesRelatorio.h"
#include "suite/pradex/ConexaoPradex.h"

namespace {

namespace fs = std::filesystem;

// Every run works in its own ZT_ROOT.
const MesRelatorio& Mes() {
    static const bool raiz = [] {
        std::string base = fs::temp_directory_path().string() + "/zt-bench-XXXXXX";
        if (!mkdtemp(base.data())) std::abort();
        static std::string pasta;
        pasta = base;
        std::atexit([] {
            std::error_code erro;
            fs::remove_all(pasta, erro);
        });
        setenv("ZT_ROOT", base.c_str(), 1);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios", ZT_DADOS "/Relatorios/");
        GravaStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\JQ\\Vendas", "Campos",
                            "505,506,504,508,522,530,401,402,404,406,408,418,603,701,703,704,705,803");
        return true;
    }();
    (void)raiz;
    return PreparaMesRelatorio(Curto(15000, 150));
}

tagREG_FITLRO_JQ_CX_CCPS FiltroMes(const MesRelatorio& m) {
    tagREG_FITLRO_JQ_CX_CCPS f{};
    f.iDataInicial = m.primeiroDia;
    f.iDataFinal = m.ultimoDia;
    return f;
}

void RelatorioVendas(benchmark::State& state) {
    const MesRelatorio& m = Mes();
    CZTJQ_Caixa cx;
    LigaCaixaMes(cx);
    // The report lands in the company's reports folder.
    const std::string arquivo = PastaRelatorios() + m.empresa + "/vendas.txt";
    uint64_t consultas = 0;
    // Each report beside a floor read just before it, so a machine whose
    // speed drifts between runs still gives a fair ratio (VezesPiso); and
    // the report's CPU time on all its threads (CpuMs).
    double relatorio = 0, piso = 0, cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double p0 = Agora();
        if (LePeriodoCaixa(cx, FiltroMes(m)) < 0) state.SkipWithError("search");
        piso += Agora() - p0;
        ZeraLeiturasPradex();
        state.ResumeTiming();
        const double r0 = Agora(), c0 = CpuProcesso();
        if (cx.GeraRelatorioVendas(arquivo, "Vendas", "Demo", FiltroMes(m)) != S_OK) state.SkipWithError("report");
        relatorio += Agora() - r0;
        cpu += CpuProcesso() - c0;
        consultas = TotalLeiturasPradex();
    }
    state.counters["VezesPiso"] = piso > 0 ? relatorio / piso : 0;
    state.counters["CpuMs"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
    // ZT_BENCH_GUARDA=<folder>: keeps a copy of the report, to compare builds byte for byte.
    if (const char* guarda = std::getenv("ZT_BENCH_GUARDA"))
        fs::copy_file(arquivo, std::string(guarda) + "/vendas.txt", fs::copy_options::overwrite_existing);
    state.counters["Consultas"] = static_cast<double>(consultas);
    state.counters["MB"] = static_cast<double>(fs::file_size(arquivo)) / 1e6;
    state.counters["Cupons"] = m.cupons;
}
BENCHMARK(RelatorioVendas)->Unit(benchmark::kMillisecond)->MinTime(Curto(2.0, 0.01));

// The floor: every day file of the month read once, every coupon whole.
void PisoLeituraMes(benchmark::State& state) {
    const MesRelatorio& m = Mes();
    CZTJQ_Caixa cx;
    LigaCaixaMes(cx);
    int64_t lidos = 0;
    for (auto _ : state)
        if ((lidos = LePeriodoCaixa(cx, FiltroMes(m))) < 0) state.SkipWithError("search");
    state.counters["Cupons"] = static_cast<double>(lidos);
}
BENCHMARK(PisoLeituraMes)->Unit(benchmark::kMillisecond)->MinTime(Curto(2.0, 0.01));

}  // namespace

ZT_BENCHMARK_MAIN()
