#pragma once
// The median and the 99th percentile of single timings, as a benchmark's counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/ModoCurto.h"

// The timings are the case's samples: none fails the run.
inline void Percentis(benchmark::State& state, std::vector<double>& us) {
    Amostras(state, us.size());
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    auto p = [&](double q) { return us[std::min(us.size() - 1, static_cast<size_t>(q * us.size()))]; };
    state.counters["p50_us"] = benchmark::Counter(p(0.50), benchmark::Counter::kAvgThreads);
    state.counters["p99_us"] = benchmark::Counter(p(0.99), benchmark::Counter::kAvgThreads);
}
