// The benchmarks' run check: a case that reports an error, runs no iteration
// or measures no sample fails the run, and so does a run without cases; a
// case that measured something does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/ModoCurto.h"

namespace {

void ComErro(benchmark::State& state) {
    for (auto _ : state) state.SkipWithError("impressora recusou");
}
void ErroAntesDoLaco(benchmark::State& state) { state.SkipWithError("instalação falhou"); }
void SemAmostras(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
    Amostras(state, 0);
}
void ComAmostras(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
    Amostras(state, 3);
}
void SemContador(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}

class ModoCurtoTeste : public ::testing::Test {
protected:
    void SetUp() override {
        benchmark::ClearRegisteredBenchmarks();
        benchmark::RegisterBenchmark("ComErro", ComErro)->Iterations(2);
        benchmark::RegisterBenchmark("ErroAntesDoLaco", ErroAntesDoLaco)->Iterations(2);
        benchmark::RegisterBenchmark("SemAmostras", SemAmostras)->Iterations(2);
        benchmark::RegisterBenchmark("ComAmostras", ComAmostras)->Iterations(2);
        benchmark::RegisterBenchmark("SemContador", SemContador)->Iterations(2);
    }
    void TearDown() override { benchmark::ClearRegisteredBenchmarks(); }

    // The failures of the cases `filtro` selects.
    static std::vector<std::string> Falhas(const std::string& filtro) {
        CRelatorioConferido relatorio;
        benchmark::RunSpecifiedBenchmarks(&relatorio, filtro);
        return relatorio.Falhas();
    }
    // The exit status of a whole run of the cases `filtro` selects.
    static int Status(const std::string& filtro) {
        std::string programa = "bench", filtroArg = "--benchmark_filter=" + filtro;
        std::vector<char*> args{programa.data(), filtroArg.data()};
        return ExecutaBenchmarks(static_cast<int>(args.size()), args.data());
    }
};

TEST_F(ModoCurtoTeste, EachCaseIsJudgedByWhatItMeasured) {
    const struct {
        const char* caso;
        std::vector<std::string> falhas;
    } tabela[] = {
        {"ComErro", {"ComErro/iterations:2: error: impressora recusou"}},
        {"ErroAntesDoLaco", {"ErroAntesDoLaco/iterations:2: error: instalação falhou"}},
        {"SemAmostras", {"SemAmostras/iterations:2: no sample measured"}},
        {"ComAmostras", {}},
        {"SemContador", {}},
    };
    for (const auto& linha : tabela) {
        SCOPED_TRACE(linha.caso);
        EXPECT_EQ(Falhas(std::string("^") + linha.caso + "/"), linha.falhas);
    }
}

TEST_F(ModoCurtoTeste, TheRunsStatusFailsOnAnyFailedCaseAndOnNoCase) {
    EXPECT_EQ(Status("^(ComAmostras|SemContador)/"), 0);
    EXPECT_EQ(Status("^(ComAmostras|ComErro)/"), 1);
    EXPECT_EQ(Status("^(ComAmostras|SemAmostras)/"), 1);
    EXPECT_EQ(Status("^NenhumCaso$"), 1);
}

}  // namespace
