// The financial mark of a whole coupon day, one coupon at a time, as the back
// office sends it: a day of 1,500 and one of 15,000 coupons (3 items and 1
// instalment each), in COO order and in a shuffled order, beside one search of
// the whole day (BuscaPonteiros + BuscaRegistros). Each run marks a fresh copy
// of the day; PorChamada is the time of one mark.
//
//   CaixaMarca_bench --benchmark_counters_tabular=true
#include <stdlib.h>

#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ModoCurto.h"
#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "servers/movement/cash/ZTJQ_Caixa.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

namespace fs = std::filesystem;

// The two days: a quiet one and a busy one.
const int kDiaPequeno = Curto(1500, 15), kDiaGrande = Curto(15000, 150);

struct Ambiente {
    std::string pasta;
    int32_t sessao = 0;
};

// Every run works in its own ZT_ROOT with the company "BENCH" and a session.
const Ambiente& Prepara() {
    static const Ambiente a = [] {
        Ambiente r;
        std::string base = fs::temp_directory_path().string() + "/zt-bench-XXXXXX";
        if (!mkdtemp(base.data())) std::abort();
        static std::string raiz;
        raiz = base;
        std::atexit([] {
            std::error_code erro;
            fs::remove_all(raiz, erro);
        });
        setenv("ZT_ROOT", base.c_str(), 1);
        r.pasta = base + "/dados/BENCH/";
        fs::create_directories(r.pasta);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Empresas\\BENCH", "JQ", r.pasta);
        r.sessao = PreparaEmpresaComSessao("BENCH", {3});
        if (r.sessao == 0) std::abort();
        return r;
    }();
    return a;
}

void Liga(CZTJQ_Caixa& cx) {
    if (cx.Inicializa("BENCH", 3, Prepara().sessao, kCompilacaoCaixa) != S_OK) std::abort();
    cx.Base().DefineConsultaPisCofins([](bool, const uint8_t*, uint8_t* r) {
        const int64_t pis = 16500, cofins = 76000;
        std::memcpy(r + 16, &pis, 8);
        std::memcpy(r + 52, &cofins, 8);
        return S_OK;
    });
}

uint16_t DiaDe(int cupons) { return static_cast<uint16_t>(MontaDMA(1, 3, 2014) + (cupons == kDiaPequeno ? 0 : 1)); }

const char* const kTipos[] = {"CC", "CI", "CP", "CQ", "PC"};

// Writes the day once and keeps a copy of its five files beside them.
void GravaDia(int cupons) {
    static std::map<int, bool> feitos;
    if (feitos[cupons]) return;
    feitos[cupons] = true;
    CZTJQ_Caixa cx;
    Liga(cx);
    const uint16_t dia = DiaDe(cupons);
    for (int i = 0; i < cupons; ++i) {
        tagREG_JQ_CX_CCPS c;
        std::memset(static_cast<tagREG_JQ_CX_CCPS_FIXO*>(&c), 0, sizeof(tagREG_JQ_CX_CCPS_FIXO));
        c.lNumeroCupom = static_cast<uint32_t>(i + 1);
        c.lNumeroCCF = c.lNumeroCupom;
        c.iPonteiroECF = 1;
        c.iDataMovimento = c.iDataEmissao = dia;
        c.vValorTotal = 30000;
        for (int k = 0; k < 3; ++k) {
            tagREG_JQ_CX_CIPS it;
            std::memset(&it, 0, sizeof it);
            it.regPosProduto.lPonteiroProduto = static_cast<uint32_t>(k + 1);
            it.vQuantidade = 10000;
            it.vValorUnitario = it.vValorFinalVenda = 100000000;
            c.pRegItensCXps.push_back(it);
        }
        c.iQtdItens = 3;
        tagREG_JQ_CX_CPPS p;
        std::memset(static_cast<tagREG_JQ_CX_CPPS_FIXO*>(&p), 0, sizeof(tagREG_JQ_CX_CPPS_FIXO));
        p.vValorParcela = 30000;
        c.pRegParcelasCXps = {p};
        c.iQtdParcelas = 1;
        int32_t pos = 0;
        if (cx.GravaCX(0, c, 1, &pos) != S_OK) std::abort();
    }
    for (const char* t : kTipos) {
        const std::string nome = Prepara().pasta + NomeArquivoDiaCaixa(dia, t);
        if (!fs::exists(nome)) continue;   // a day without cheques has no cheque file
        fs::copy_file(nome, nome + ".modelo", fs::copy_options::overwrite_existing);
    }
}

// Puts the day's files back as they were written (new files, new inodes).
void RestauraDia(int cupons) {
    for (const char* t : kTipos) {
        const std::string nome = Prepara().pasta + NomeArquivoDiaCaixa(DiaDe(cupons), t);
        if (!fs::exists(nome + ".modelo")) continue;
        fs::copy_file(nome + ".modelo", nome + ".novo", fs::copy_options::overwrite_existing);
        fs::rename(nome + ".novo", nome);
    }
}

void Marca(benchmark::State& state, bool embaralhado) {
    const int cupons = static_cast<int>(state.range(0));
    GravaDia(cupons);
    std::vector<int32_t> ordem(static_cast<size_t>(cupons));
    for (int i = 0; i < cupons; ++i) ordem[static_cast<size_t>(i)] = i + 1;
    if (embaralhado) std::shuffle(ordem.begin(), ordem.end(), std::mt19937(12345));
    CZTJQ_Caixa cx;
    Liga(cx);
    const uint16_t dia = DiaDe(cupons);
    for (auto _ : state) {
        state.PauseTiming();
        RestauraDia(cupons);
        state.ResumeTiming();
        for (int32_t coo : ordem)
            if (cx.MarcarCupomIntegradoFN(dia, 1, coo, 1) != S_OK) state.SkipWithError("mark failed");
    }
    state.counters["PorChamada"] = benchmark::Counter(static_cast<double>(cupons) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void MarcaEmOrdem(benchmark::State& state) { Marca(state, false); }
void MarcaEmbaralhado(benchmark::State& state) { Marca(state, true); }

void BuscaDiaInteiro(benchmark::State& state) {
    const int cupons = static_cast<int>(state.range(0));
    GravaDia(cupons);
    RestauraDia(cupons);
    CZTJQ_Caixa cx;
    Liga(cx);
    tagREG_FITLRO_JQ_CX_CCPS f;
    std::memset(&f, 0, sizeof f);
    f.iDMA = DiaDe(cupons);
    for (auto _ : state) {
        tagREG_PTRS_JQ_CXCCPS p;
        tagREG_TAB_JQ_CX_CCPS t;
        if (cx.BuscaPonteiros(f, &p) != S_OK || cx.BuscaRegistros(f.iDMA, p, &t) != S_OK ||
            t.iQtd != cupons)
            state.SkipWithError("search failed");
        benchmark::DoNotOptimize(t);
    }
}

}  // namespace

BENCHMARK(MarcaEmOrdem)->Arg(kDiaPequeno)->Arg(kDiaGrande)->Iterations(Curto(2, 1))->Unit(benchmark::kMillisecond);
BENCHMARK(MarcaEmbaralhado)->Arg(kDiaPequeno)->Arg(kDiaGrande)->Iterations(Curto(2, 1))->Unit(benchmark::kMillisecond);
BENCHMARK(BuscaDiaInteiro)->Arg(kDiaPequeno)->Arg(kDiaGrande)->Iterations(Curto(2, 1))->Unit(benchmark::kMillisecond);

ZT_BENCHMARK_MAIN()
