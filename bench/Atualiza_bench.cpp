// The data-version upgrade over a year of a busy store: 365 coupon days of
// 300 coupons with 5 items, their instalments and a few cheques, and 12
// months of pre-sales. Cadeia/k upgrades a folder written at version k up to
// 10 (so step k costs Cadeia/k - Cadeia/k+1); Piso/k is the floor of step k:
// reading the files it converts and writing a copy of each with one fsync.
// PicoMemoria is the process's peak resident size after the run.
//
//   Atualiza_bench --benchmark_counters_tabular=true
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ModoCurto.h"
#include "foundation/dates/DMA.h"
#include "foundation/files/ListaPadrao.h"
#include "foundation/registry/ZTRegistry.h"
#include "servers/master/MestreBase.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

const int kDias = Curto(365, 3);
const int kCupons = Curto(300, 10);
constexpr int kItens = 5;
const int kPreVendasMes = Curto(1000, 10);

// Every run works in its own ZT_ROOT with the company "BENCH", whose user 1
// has a session in that root's central database (Sessao()).
const std::string& Pasta() {
    static const std::string pasta = [] {
        std::string base = std::filesystem::temp_directory_path().string() + "/zt-bench-XXXXXX";
        if (!mkdtemp(base.data())) std::abort();
        setenv("ZT_ROOT", base.c_str(), 1);
        const std::string dados = base + "/dados/BENCH/";
        std::filesystem::create_directories(dados);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Empresas\\BENCH", "JQ", dados);
        return dados;
    }();
    return pasta;
}

int32_t Sessao() {
    static const int32_t sessao = [] {
        Pasta();
        const int32_t s = PreparaEmpresaComSessao("BENCH", {1});
        if (s == 0) std::abort();
        return s;
    }();
    return sessao;
}

// Record lengths of each kind at a version.
int TamanhoCC(int v) { return v == 1 ? 96 : v <= 6 ? 128 : v <= 8 ? 184 : v == 9 ? 200 : 208; }
int TamanhoCI(int v) { return v == 1 ? 64 : v <= 5 ? 96 : v == 6 ? 144 : 208; }
int TamanhoCP(int v) { return v == 1 ? 32 : 64; }
int TamanhoAP(int v) { return v <= 8 ? 160 : 168; }

void EscreveArquivo(const std::string& nome, int tamanho, int registros) {
    std::vector<uint8_t> dados(static_cast<size_t>(tamanho) * static_cast<size_t>(registros + 1), 0);
    for (size_t k = static_cast<size_t>(tamanho); k < dados.size(); ++k) dados[k] = static_cast<uint8_t>(k * 31 + 7);
    const int fd = ::open((Pasta() + nome).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, dados.data(), dados.size()) != static_cast<ssize_t>(dados.size())) std::abort();
    ::close(fd);
}

// The year's files at version v (record 0 zero, the others filled).
void EscreveAno(int v) {
    for (const auto& e : std::filesystem::directory_iterator(Pasta())) std::filesystem::remove(e.path());
    std::vector<uint8_t> mestre(512, 0);
    mestre[0] = static_cast<uint8_t>(v);
    mestre[4] = 3;
    const int fd = ::open((Pasta() + "JQMESTRE.DAT").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, mestre.data(), 512) != 512) std::abort();
    ::close(fd);
    const DMA inicio = MontaDMA(1, 1, 2025);
    for (int d = 0; d < kDias; ++d) {
        uint16_t dia = 0, mes = 0, ano = 0;
        DesmontaDMA(static_cast<DMA>(inicio + d), &dia, &mes, &ano);
        char base[16];
        std::snprintf(base, sizeof base, "%02u%02u%02u", unsigned(ano % 100), unsigned(mes), unsigned(dia));
        EscreveArquivo(std::string(base) + "CC.DAT", TamanhoCC(v), kCupons);
        EscreveArquivo(std::string(base) + "CI.DAT", TamanhoCI(v), kCupons * kItens);
        EscreveArquivo(std::string(base) + "CP.DAT", TamanhoCP(v), kCupons);
        EscreveArquivo(std::string(base) + "CQ.DAT", 352, 3);
    }
    for (int m = 1; m <= 12; ++m) {
        char sufixo[16];
        std::snprintf(sufixo, sizeof sufixo, "%02d25.DAT", m);
        EscreveArquivo(std::string("JQAP") + sufixo, TamanhoAP(v), kPreVendasMes);
        EscreveArquivo(std::string("JQIA") + sufixo, 128, kPreVendasMes * kItens);
        EscreveArquivo(std::string("JQPA") + sufixo, 32, kPreVendasMes);
    }
}

void Contadores(benchmark::State& state) {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    state.counters["PicoMemoriaMB"] = static_cast<double>(uso.ru_maxrss) / 1024.0;
}

void BM_Cadeia(benchmark::State& state) {
    const int v = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        EscreveAno(v);
        CMestreBase base;
        base.Inicializa("BENCH", 1, Sessao(), kCompilacaoMestre);
        state.ResumeTiming();
        if (base.AtualizaVersoes(10, static_cast<uint16_t>(v), 0) != S_OK) std::abort();
    }
    Contadores(state);
}

// The patterns of the files that step v converts.
std::vector<std::string> PadroesDoPasso(int v) {
    switch (v) {
    case 1: return {"??????CC.DAT", "??????CI.DAT", "??????CP.DAT", "??????CQ.DAT", "JQAP????.DAT", "JQIA????.DAT", "JQPA????.DAT", "JQMESTRE.DAT"};
    case 5: return {"*CI.DAT", "JQMESTRE.DAT"};
    case 6: return {"*CC.DAT", "*CI.DAT", "JQMESTRE.DAT"};
    case 8: return {"*CC.DAT", "JQAP*.DAT", "JQMESTRE.DAT"};
    case 9: return {"*CC.DAT", "JQMESTRE.DAT"};
    default: return {"JQMESTRE.DAT"};
    }
}

// Reads each file of the step and writes a copy of it with one fsync.
void BM_Piso(benchmark::State& state) {
    const int v = static_cast<int>(state.range(0));
    std::vector<char> bloco(64 * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        EscreveAno(v);
        state.ResumeTiming();
        for (const std::string& padrao : PadroesDoPasso(v)) {
            for (const std::string& nome : ListaArquivosPadrao(Pasta(), padrao, true)) {
                const int de = ::open((Pasta() + nome).c_str(), O_RDONLY);
                const int para = ::open((Pasta() + nome + "-COPIA").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                if (de < 0 || para < 0) std::abort();
                ssize_t n;
                while ((n = ::read(de, bloco.data(), bloco.size())) > 0)
                    if (::write(para, bloco.data(), static_cast<size_t>(n)) != n) std::abort();
                if (::fsync(para) != 0) std::abort();
                ::close(de);
                ::close(para);
            }
        }
    }
    Contadores(state);
}

BENCHMARK(BM_Piso)->DenseRange(1, 9)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cadeia)->DenseRange(1, 9)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZT_BENCHMARK_MAIN()
