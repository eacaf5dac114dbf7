// Cost per bar of every indicator of the parameter set: a full pass over 100,000 bars (what a
// chart does after ResetAll) and the one-bar update a newly appended bar triggers (that bar lies
// beyond the cache and is computed afresh). Run by hand from the release build.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Quorvex/series/KData.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "Quorvex/series/TechniqueParamSet.h"

namespace {

constexpr int kBars = 100000;

CKData makeSeries(int count) {
    CKData k;
    k.SetSize(count); // sized once: appending bar by bar would copy the series on every bar
    double close = 100;
    uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xffff) / 65536.0;
    };
    for (int i = 0; i < count; ++i) {
        tagKLINEDATA bar{};
        const double open = close + (random() - 0.5) * 0.6;
        close = std::max(5.0, open + (random() - 0.5) * 3);
        bar.open = static_cast<float>(open);
        bar.close = static_cast<float>(close);
        bar.high = static_cast<float>(std::max(open, close) + random() * 1.5);
        bar.low = static_cast<float>(std::min(open, close) - random() * 1.5);
        bar.volume = static_cast<float>(1000 + random() * 4000);
        bar.amount = bar.volume * bar.close;
        k[i] = bar;
    }
    return k;
}

// Computes every line of bar i the way a chart's title strip asks for it.
void computeBar(CTechnique &t, int id, int i) {
    double v[5] = {};
    if (id == TECH_MA || id == TECH_RSI) {
        t.ComputeForDays(&v[0], i, 10, 0);
        return;
    }
    if (t.Compute5(&v[0], &v[1], &v[2], &v[3], &v[4], i, 0) || t.Compute4(&v[0], &v[1], &v[2], &v[3], i, 0) ||
        t.Compute3(&v[0], &v[1], &v[2], i, 0) || t.Compute2(&v[0], &v[1], i, 0))
        return;
    t.Compute1(&v[0], i, 0);
}

void fullPass(benchmark::State &state) {
    const int id = static_cast<int>(state.range(0));
    CKData k = makeSeries(kBars);
    CTechniqueParamSet set;
    set.SetKData(&k);
    CTechnique *t = set.GetTechnique(id);
    for (auto _ : state) {
        t->ResetState();
        // The pane's range pass fills the cache; the drawing then reads every bar (and computes
        // the bars of the fixed-range classes, whose range pass computes nothing).
        benchmark::DoNotOptimize(t->FillCacheRange(0, -1, 0));
        for (int i = 0; i < kBars; ++i)
            computeBar(*t, id, i);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
    state.SetLabel(std::string(TechniqueShortName(id).begin(), TechniqueShortName(id).end()));
    // Seconds per bar (shown with an n or u suffix).
    state.counters["per_bar"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBars,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void oneBarUpdate(benchmark::State &state) {
    const int id = static_cast<int>(state.range(0));
    CKData k = makeSeries(kBars);
    CTechniqueParamSet set;
    set.SetKData(&k);
    CTechnique *t = set.GetTechnique(id);
    t->FillCacheRange(0, -1, 0);
    k.Add(k[kBars - 1]); // the cache covers the old bars only
    for (auto _ : state)
        computeBar(*t, id, kBars);
    state.SetLabel(std::string(TechniqueShortName(id).begin(), TechniqueShortName(id).end()));
}

void everyId(benchmark::internal::Benchmark *b) {
    CTechniqueParamSet set;
    for (int id = technique::kFirstId; id <= technique::kLastId; ++id)
        if (set.GetTechnique(id))
            b->Arg(id);
}

} // namespace

BENCHMARK(fullPass)->Apply(everyId)->Unit(benchmark::kMillisecond);
BENCHMARK(oneBarUpdate)->Apply(everyId)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
