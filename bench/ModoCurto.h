#pragma once
// What every benchmark program shares: its short mode and its main.
//
// Short mode (environment ZT_BENCH_CURTO=1, set by the CTest test of each
// benchmark): the same cases over small sizes and a few iterations, so that
// a change that breaks a benchmark fails the tests. No time is asserted.
// Sizes, iterations and argument lists that differ in it are written
// `Curto(normal, short)`, read when the benchmarks are registered.
//
// Whatever the mode, the run fails (exit status 1, each failure named on
// stderr) when a case reports an error (SkipWithError), runs no iteration,
// or measured no sample (its `amostras` counter, set by `Amostras`, is 0),
// and when no case ran at all.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline bool ModoCurto() {
    static const bool curto = [] {
        const char* v = std::getenv("ZT_BENCH_CURTO");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return curto;
}

template <class T>
T Curto(T normal, T curto) {
    return ModoCurto() ? curto : normal;
}

// The samples a case measured by itself (timings it keeps, items it sold):
// a case that ends with none measured nothing, and fails the run.
inline void Amostras(benchmark::State& state, size_t n) { state.counters["amostras"] = static_cast<double>(n); }

// The console's report, and the failures seen in it.
class CRelatorioConferido : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& execucoes) override {
        for (const Run& r : execucoes) Confere(r);
        ConsoleReporter::ReportRuns(execucoes);
    }
    // Why the run failed, one line a case; empty when it did not.
    const std::vector<std::string>& Falhas() const { return m_falhas; }
    size_t Execucoes() const { return m_execucoes; }

private:
    void Confere(const Run& r) {
        if (r.run_type == Run::RT_Aggregate) return;
        ++m_execucoes;
        const std::string nome = r.benchmark_name();
        if (r.error_occurred) {
            m_falhas.push_back(nome + ": error: " + r.error_message);
            return;
        }
        if (r.iterations <= 0) m_falhas.push_back(nome + ": no iteration");
        const auto amostras = r.counters.find("amostras");
        if (amostras != r.counters.end() && amostras->second.value <= 0)
            m_falhas.push_back(nome + ": no sample measured");
    }
    std::vector<std::string> m_falhas;
    size_t m_execucoes = 0;
};

// Runs the benchmarks the command line selects and answers the program's
// exit status. In short mode a case without its own minimum time runs for
// 10 ms unless the command line says otherwise.
inline int ExecutaBenchmarks(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string minimo = "--benchmark_min_time=0.01";
    bool temMinimo = false;
    for (int i = 1; i < argc; ++i) temMinimo |= std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
    if (ModoCurto() && !temMinimo) args.insert(args.begin() + 1, minimo.data());
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    CRelatorioConferido relatorio;
    const size_t casos = benchmark::RunSpecifiedBenchmarks(&relatorio);
    benchmark::Shutdown();
    std::vector<std::string> falhas = relatorio.Falhas();
    if (casos == 0 || relatorio.Execucoes() == 0) falhas.push_back("no case ran");
    for (const std::string& f : falhas) std::fprintf(stderr, "FAILED %s\n", f.c_str());
    std::fprintf(stderr, "%s: %zu runs, %zu failed%s\n", argc ? argv[0] : "bench", relatorio.Execucoes(),
                 falhas.size(), ModoCurto() ? " (short mode)" : "");
    return falhas.empty() ? 0 : 1;
}

#define ZT_BENCHMARK_MAIN() \
    int main(int argc, char** argv) { return ExecutaBenchmarks(argc, argv); }
