#pragma once
// What the report benchmarks share: the floor (a period's coupons read once,
// whole, through the cash server's search) and the clocks that pair each
// report with a floor read just before it.
#include <time.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "servers/movement/cash/ZTJQ_Caixa.h"

// The coupons of the filter's days read once, whole; how many, -1 when a
// search failed.
inline int64_t LePeriodoCaixa(CZTJQ_Caixa& cx, tagREG_FITLRO_JQ_CX_CCPS f) {
    int64_t total = 0;
    for (uint32_t d = f.iDataInicial; d <= f.iDataFinal; ++d) {
        f.iDMA = static_cast<uint16_t>(d);
        tagREG_PTRS_JQ_CXCCPS p;
        tagREG_TAB_JQ_CX_CCPS t;
        if (cx.BuscaPonteiros(f, &p) != S_OK || cx.BuscaRegistros(f.iDMA, p, &t) != S_OK) return -1;
        total += t.iQtd;
        benchmark::DoNotOptimize(t);
    }
    return total;
}

// Seconds: of the wall clock, and of CPU time on all the process's threads.
inline double Agora() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
inline double CpuProcesso() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
