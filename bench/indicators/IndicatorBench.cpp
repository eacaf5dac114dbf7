// What each indicator of the parameter set costs on a series of 100,000 bars, beside a plain
// reference loop of the same formula:
// - pass: the computing pass a pane makes after ResetAll (every line of every bar, each bar one
//   step from the bar before), per bar; the read-back of every line of every bar is timed apart;
// - plain: the plain loop (PlainLoops.cpp) over arrays of the same bars, per bar;
// - new bar: every line of one bar appended at 100,000, which lies beyond the cache;
// - signal: SignalAt for each of the last 1,000 bars of the drawn series, per signal.
// Each figure is the fastest of several runs (the pass and its plain loop in turns), in the
// thread's processor time (the machine is shared, and time spent waiting for a core is not the
// indicator's). The series walks on a tick grid, so equal closes occur, and one day in twenty has
// no volume. Run by hand from the release build; it prints a Markdown table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <malloc.h>
#include <random>
#include <string>
#include <time.h>
#include <vector>

#include "PlainLoops.h"
#include "Quorvex/series/KData.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "Quorvex/series/TechniqueParamSet.h"
#include "Quorvex/series/TechniqueRoutines.h"

namespace {

constexpr int kBars = 100000;
constexpr int kSignalBars = 1000;
constexpr double kTick = 0.2;

// Lines of the widest computing operation per id; -1: one line per days-list entry; 0: none.
constexpr int kLines[technique::kLastId + 1] = {
    0, -1, 1, 3, 1, 1, 0, 0, 4, 0, 1, -1, 2, 2, 1, 2, 1, 3, 1, 4, 1, 2, 1, 1, 1, 1, 3,
    1, -1, 1, 2, 4, 2, 2, 1, 2, 5, 2, 2,  2, 1, 2, 2, 1, 1, 2, 2, 4, 1, 1, 2, 2, 0, 2,
};

CKData makeSeries(int count) {
    std::mt19937 rng(20261217);
    std::normal_distribution<double> move(0, 0.8);
    std::uniform_real_distribution<double> unit(0, 1);
    auto onGrid = [](double p) { return static_cast<float>(std::round(p / kTick) * kTick); };
    CKData k;
    k.SetSize(0, count); // one block: appended bar by bar the series would grow exactly
    double close = 3000;
    for (int i = 0; i < count; ++i) {
        tagKLINEDATA bar{};
        const double open = close + move(rng) * 0.3;
        close = std::clamp(open + move(rng), 2000.0, 4000.0);
        bar.open = onGrid(open);
        bar.close = onGrid(close);
        bar.high = onGrid(std::max(open, close) + std::fabs(move(rng)));
        bar.low = onGrid(std::min(open, close) - std::fabs(move(rng)));
        bar.volume = unit(rng) < 0.05 ? 0.0f : static_cast<float>(std::round(50 + unit(rng) * 2000));
        bar.amount = bar.volume * bar.close * 10; // ten units a lot
        k.Add(bar);
    }
    return k;
}

plain::Bars plainBars(const CKData &k) {
    plain::Bars b;
    for (int i = 0; i < k.GetSize(); ++i) {
        const tagKLINEDATA &bar = k[i];
        b.open.push_back(bar.open);
        b.high.push_back(bar.high);
        b.low.push_back(bar.low);
        b.close.push_back(bar.close);
        b.volume.push_back(bar.volume);
        b.amount.push_back(bar.amount);
    }
    return b;
}

const CSPDWordArray *daysListOf(CTechniqueParamSet &set, int id) {
    return id == TECH_MA ? &set.ma.daysList : id == TECH_VOLUME ? &set.volume.daysList : &set.rsi.daysList;
}

// Every line of bar i, as a chart's title strip reads it; the first line's value into *first.
void readBar(CTechniqueParamSet &set, int id, int i, double *first) {
    CTechnique &t = *set.GetTechnique(id);
    double v[5] = {};
    const int lines = kLines[id];
    if (lines < 0) {
        const CSPDWordArray &list = *daysListOf(set, id);
        for (int e = 0; e < list.GetSize(); ++e)
            t.ComputeForDays(&v[e], i, static_cast<int>(list.GetAt(e)), 0);
    } else if (lines == 5) {
        t.Compute5(&v[0], &v[1], &v[2], &v[3], &v[4], i, 0);
    } else if (lines == 4) {
        t.Compute4(&v[0], &v[1], &v[2], &v[3], i, 0);
    } else if (lines == 3) {
        t.Compute3(&v[0], &v[1], &v[2], i, 0);
    } else if (lines == 2) {
        t.Compute2(&v[0], &v[1], i, 0);
    } else {
        t.Compute1(&v[0], i, 0);
    }
    *first = v[0];
}

// The computing pass of a pane: every line of every bar, each bar one step from the one before.
void computingPass(CTechniqueParamSet &set, int id) {
    CTechnique *t = set.GetTechnique(id);
    const int last = t->GetKData()->GetSize() - 1;
    const int lines = kLines[id];
    if (lines < 0)
        LineRangeForDays(t, 0, last, nullptr, nullptr, *daysListOf(set, id));
    else if (lines == 5)
        LineRange5(t, 0, last, nullptr, nullptr);
    else if (lines == 4)
        LineRange4(t, 0, last, nullptr, nullptr);
    else if (lines == 3)
        LineRange3(t, 0, last, nullptr, nullptr);
    else if (lines == 2)
        LineRange2(t, 0, last, nullptr, nullptr);
    else
        LineRange1(t, 0, last, nullptr, nullptr);
}

// The thread's own processor time: on a shared machine the time it waits for a core is left out.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Work> double fastest(int runs, Work work) {
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        const double start = cpuSeconds();
        work();
        best = std::min(best, cpuSeconds() - start);
    }
    return best;
}

double volatile g_sink = 0;

struct Row {
    double pass = 0, readBack = 0, plainLoop = 0, newBar = 0, signal = 0, deviation = 0;
};

Row measure(CKData &series, const plain::Bars &bars, int id) {
    Row row;
    CTechniqueParamSet set;
    set.SetKData(&series);
    CTechnique *t = set.GetTechnique(id);
    int lines = 0;
    const plain::Loop loop = plain::loopOf(id, &lines);
    plain::Lines out(static_cast<size_t>(lines), std::vector<double>(kBars));
    // The pass and its plain loop take turns, so that both meet the machine in the same state: its
    // pace drifts through a run (the clock, the neighbours, which data the caches hold), and a pass
    // measured on its own before its plain loop came out up to a third slower than after a few turns.
    row.pass = row.plainLoop = 1e30;
    for (int turn = 0; turn < 15; ++turn) {
        row.pass = std::min(row.pass, fastest(1, [&] {
                                t->ResetState();
                                computingPass(set, id);
                            }));
        row.plainLoop = std::min(row.plainLoop, fastest(1, [&] { loop(bars, out); }));
    }
    row.pass /= kBars;
    row.plainLoop /= kBars;
    row.readBack = fastest(3,
                           [&] {
                               double v = 0;
                               for (int i = 0; i < kBars; ++i)
                                   readBar(set, id, i, &v);
                               g_sink = v;
                           }) /
                   kBars;

    // How far the plain loop's first line strays from the indicator's over the last bars.
    for (int i = kBars - 200; i < kBars; ++i) {
        double v = 0;
        readBar(set, id, i, &v);
        const double p = out[0][static_cast<size_t>(i)];
        if (!std::isnan(p))
            row.deviation = std::max(row.deviation, std::fabs(v - p) / std::max(1.0, std::fabs(p)));
    }

    row.signal = fastest(3,
                         [&] {
                             int reason = 0;
                             for (int i = kBars - kSignalBars; i < kBars; ++i)
                                 g_sink = t->SignalAt(i, &reason);
                         }) /
                 kSignalBars;

    series.Add(series[kBars - 1]); // beyond the cache, so computed afresh each time
    constexpr int kRepeats = 2000;
    row.newBar = fastest(5,
                         [&] {
                             double v = 0;
                             for (int r = 0; r < kRepeats; ++r)
                                 readBar(set, id, kBars, &v);
                             g_sink = v;
                         }) /
                 kRepeats;
    series.SetSize(kBars);
    return row;
}

// What a pass pays before any formula, per bar: copying one price of every bar into a line, from
// the series' bar records and from a plain array, and the same from the array with a validity
// flag stored beside each value.
struct Floor {
    double records = 0, array = 0, flagged = 0;
};

Floor measureFloor(const CKData &series, const plain::Bars &bars) {
    std::vector<double> values(kBars);
    std::vector<uint8_t> flags(kBars);
    const auto copy = [&](auto price, bool flag) {
        return fastest(9,
                       [&] {
                           for (int i = 0; i < kBars; ++i) {
                               values[static_cast<size_t>(i)] = price(i);
                               if (flag)
                                   flags[static_cast<size_t>(i)] = 1;
                           }
                           g_sink = values[kBars / 2] + flags[kBars / 2];
                       }) /
               kBars;
    };
    const auto fromRecords = [&](int i) { return series[i].close; };
    const auto fromArray = [&](int i) { return bars.close[static_cast<size_t>(i)]; };
    return {copy(fromRecords, false), copy(fromArray, false), copy(fromArray, true)};
}

std::string name(int id) {
    const std::u16string n = TechniqueShortName(id);
    return std::string(n.begin(), n.end());
}

// The goals: a full pass at most twice its plain loop, one appended bar at most 1 us, a signal at
// most 10 us.
struct Goal {
    const char *title;
    bool (*met)(const Row &);
};
constexpr Goal kGoals[] = {
    {"pass <= 2x plain", [](const Row &r) { return r.pass <= 2 * r.plainLoop; }},
    {"new bar <= 1 us", [](const Row &r) { return r.newBar <= 1e-6; }},
    {"signal <= 10 us", [](const Row &r) { return r.signal <= 10e-6; }},
};

} // namespace

// With ids as arguments only those are measured.
int main(int argc, char **argv) {
    // Freed blocks stay with the process: otherwise whether a plain loop's (or an indicator's)
    // arrays land on fresh pages depends on what ran before it, and a run's page faults moved a
    // plain loop's figure by up to three times.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::vector<int> only;
    for (int a = 1; a < argc; ++a)
        only.push_back(std::atoi(argv[a]));
    CKData series = makeSeries(kBars);
    const plain::Bars bars = plainBars(series);
    std::printf("| id | name | pass ns/bar | plain ns/bar | pass/plain | read-back ns/bar | new bar ns | signal us "
                "| plain agrees |");
    for (const Goal &g : kGoals)
        std::printf(" %s |", g.title);
    std::printf("\n|---:|---|---:|---:|---:|---:|---:|---:|---|---|---|---|\n");
    std::string missed[std::size(kGoals)];
    int measured = 0;
    for (int id = technique::kFirstId; id <= technique::kLastId; ++id) {
        if (!only.empty() && std::find(only.begin(), only.end(), id) == only.end())
            continue;
        if (kLines[id] == 0) {
            std::printf("| %d | %s | no values | | | | | | | | | |\n", id, name(id).c_str());
            continue;
        }
        const Row r = measure(series, bars, id);
        ++measured;
        std::printf("| %d | %s | %.2f | %.2f | %.2f | %.1f | %.0f | %.2f | %s |", id, name(id).c_str(), r.pass * 1e9,
                    r.plainLoop * 1e9, r.pass / r.plainLoop, r.readBack * 1e9, r.newBar * 1e9, r.signal * 1e6,
                    r.deviation < 1e-6 ? "yes" : "no");
        for (size_t g = 0; g < std::size(kGoals); ++g) {
            const bool met = kGoals[g].met(r);
            std::printf(" %s |", met ? "met" : "MISSED");
            if (!met)
                missed[g].append(" ").append(name(id));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("\n");
    for (size_t g = 0; g < std::size(kGoals); ++g)
        std::printf("%s: missed by %s\n", kGoals[g].title, missed[g].empty() ? "none" : missed[g].c_str() + 1);
    std::printf("(%d indicators measured)\n", measured);
    const Floor f = measureFloor(series, bars);
    std::printf("copying the close of every bar into a line: %.2f ns/bar from the %zu-byte bar records, %.2f "
                "ns/bar from a plain array, %.2f ns/bar from the array with a flag per value\n",
                f.records * 1e9, sizeof(tagKLINEDATA), f.array * 1e9, f.flagged * 1e9);
    return 0;
}
