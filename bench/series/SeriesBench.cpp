// Hand-run benchmarks of the work a chart does on every poll: building N-minute bars from a
// day's 1-minute series, turning source records into keys, and searching a series by key.
#include <benchmark/benchmark.h>

#include "Quorvex/series/KData.h"
#include "Quorvex/series/TimeKeys.h"

namespace {

CKData minuteSeries(int count) {
    CKData k(KTYPE_MIN1);
    k.SetSize(0, count); // one block: bar by bar the series grows exactly
    int64_t t = 0;
    MakeTimeFromDateTime(20090109, 93000, &t);
    for (int i = 0; i < count; ++i) {
        tagKLINEDATA bar{};
        bar.time = t + i * 60;
        bar.key = MinuteKeyFromTime(&bar.time);
        bar.open = bar.high = bar.low = bar.close = 100.0f + static_cast<float>(i % 17);
        bar.volume = 1;
        k.Add(bar);
    }
    return k;
}

void BM_AggregateKData(benchmark::State &state) {
    const CKData source = minuteSeries(static_cast<int>(state.range(0)));
    CKData target(KTYPE_MINN);
    for (auto _ : state)
        benchmark::DoNotOptimize(AggregateKData(source, target, 5));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AggregateKData)->Arg(240)->Arg(24000);

void BM_MinuteRecordToKey(benchmark::State &state) {
    uint32_t time = 93000;
    for (auto _ : state) {
        int64_t t = 0;
        MakeTimeFromDateTime(20090109, time, &t);
        benchmark::DoNotOptimize(MinuteKeyFromTime(&t));
        time = time == 145900 ? 93000 : time + 100;
    }
}
BENCHMARK(BM_MinuteRecordToKey);

void BM_IndexByKeyNearTheEnd(benchmark::State &state) {
    const CKData series = minuteSeries(24000);
    const uint32_t key = series[series.GetSize() - 10].key;
    for (auto _ : state)
        benchmark::DoNotOptimize(series.GetIndexByDateKey(key));
}
BENCHMARK(BM_IndexByKeyNearTheEnd);

} // namespace

BENCHMARK_MAIN();
