// Record files as the servers use them: one CZTArqEx per operation, opened,
// used and destroyed, next to the same work through one open descriptor,
// which is as fast as this machine moves those bytes.
//
//   ArqEx_bench --benchmark_counters_tabular=true
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/ModoCurto.h"
#include "foundation/files/ZTArqEx.h"

namespace {

const int kRegistros = Curto(100000, 1000);
// Both sides use this length: CZTArqEx gets it on opening, and the descriptor loops use it as
// transfer size and offset unit, so the two always move the same bytes.
constexpr int kTamanho = 208;

// Every run works in its own ZT_ROOT, so the registry trail never touches a user's.
const std::string& Pasta() {
    // The static initializer runs once, on the first call. mkdtemp rewrites the X's inside base's
    // own buffer, so ZT_ROOT and the returned path both carry the final name.
    static const std::string pasta = [] {
        std::string base = std::filesystem::temp_directory_path().string() + "/zt-bench-XXXXXX";
        if (!mkdtemp(base.data())) std::abort();
        setenv("ZT_ROOT", base.c_str(), 1);
        return base + "/";
    }();
    return pasta;
}

// Puts the index in the first bytes and spaces in the rest, so each record's content differs from
// its neighbour's.
void Registro(char* r, int i) {
    std::memset(r, ' ', kTamanho);
    std::memcpy(r, &i, sizeof(i));
}

// Leaves a file of exactly one zeroed record. That record takes position 0, so the first one
// appended lands at position 1.
void NovoArquivoComRegistroZero(const std::string& caminho) {
    std::filesystem::remove(caminho);
    const int fd = ::open(caminho.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0666);
    char zero[kTamanho] = {};
    if (fd < 0 || ::write(fd, zero, kTamanho) != kTamanho) std::abort();
    ::close(fd);
}

// Needs a file holding only record zero: each append must report position i, so a second call on
// the same file would get kRegistros + 1 where it expects 1, and abort.
void AcrescentaPorOperacao(const std::string& caminho) {
    char r[kTamanho];
    for (int i = 1; i <= kRegistros; ++i) {
        Registro(r, i);
        // Declared inside the loop so that construction, opening and destruction are paid for on
        // every record.
        CZTArqEx arq;
        int pos = 0;
        if (arq.Abre(caminho.c_str(), 'G', kTamanho, 1, 0) != 0 || arq.GravaRegistro(r, &pos) != 0 || pos != i)
            std::abort();
    }
}

void BM_ArqExAcrescentaPorOperacao(benchmark::State& state) {
    const std::string caminho = Pasta() + "ACRESCENTA.DAT";
    for (auto _ : state) {
        // The file is reset off the clock, because every iteration must start again from record
        // zero alone.
        state.PauseTiming();
        NovoArquivoComRegistroZero(caminho);
        state.ResumeTiming();
        AcrescentaPorOperacao(caminho);
    }
    state.SetItemsProcessed(state.iterations() * kRegistros);
}

void BM_ArqExLePorOperacao(benchmark::State& state) {
    const std::string caminho = Pasta() + "LE.DAT";
    NovoArquivoComRegistroZero(caminho);
    // Filling happens once, before the timed loop, so only reads are measured.
    AcrescentaPorOperacao(caminho);
    char r[kTamanho];
    for (auto _ : state) {
        for (int i = 1; i <= kRegistros; ++i) {
            CZTArqEx arq;
            if (arq.Abre(caminho.c_str(), 'L', kTamanho, 0, 0) != 0 || arq.LeRegistro(i, r) != 0) std::abort();
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRegistros);
}

// The floor: the same records through one descriptor, one system call each.
void BM_DescritorAcrescenta(benchmark::State& state) {
    const std::string caminho = Pasta() + "FD.DAT";
    char r[kTamanho];
    for (auto _ : state) {
        state.PauseTiming();
        NovoArquivoComRegistroZero(caminho);
        // O_APPEND makes the writes follow record zero; without it the first would start at offset
        // 0 and overwrite it.
        const int fd = ::open(caminho.c_str(), O_WRONLY | O_APPEND);
        state.ResumeTiming();
        for (int i = 1; i <= kRegistros; ++i) {
            Registro(r, i);
            if (::write(fd, r, kTamanho) != kTamanho) std::abort();
        }
        state.PauseTiming();
        ::close(fd);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRegistros);
}

void BM_DescritorLe(benchmark::State& state) {
    const std::string caminho = Pasta() + "FDLE.DAT";
    NovoArquivoComRegistroZero(caminho);
    AcrescentaPorOperacao(caminho);
    const int fd = ::open(caminho.c_str(), O_RDONLY);
    char r[kTamanho];
    for (auto _ : state) {
        for (int i = 1; i <= kRegistros; ++i) {
            // The cast widens i before multiplying. Record 1 starts at byte 208 and record 1000 at
            // 208000, past the zero record.
            if (::pread(fd, r, kTamanho, static_cast<off_t>(i) * kTamanho) != kTamanho) std::abort();
            benchmark::DoNotOptimize(r);
        }
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * kRegistros);
}

}  // namespace

// The iteration count is fixed because one iteration already covers kRegistros operations.
BENCHMARK(BM_ArqExAcrescentaPorOperacao)->Unit(benchmark::kMillisecond)->Iterations(Curto(3, 1));
BENCHMARK(BM_ArqExLePorOperacao)->Unit(benchmark::kMillisecond)->Iterations(Curto(3, 1));
BENCHMARK(BM_DescritorAcrescenta)->Unit(benchmark::kMillisecond)->Iterations(Curto(5, 1));
BENCHMARK(BM_DescritorLe)->Unit(benchmark::kMillisecond)->Iterations(Curto(5, 1));

ZT_BENCHMARK_MAIN()
