// Series builders and readers of the checked-in reference values for the indicator tests.
#pragma once

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Quorvex/series/KData.h"
#include "Quorvex/series/Technique.h"

namespace indicator_test {

struct Bar {
    float open, high, low, close, volume, amount;
};

inline tagKLINEDATA makeBar(const Bar &b) {
    tagKLINEDATA k{};
    k.open = b.open;
    k.high = b.high;
    k.low = b.low;
    k.close = b.close;
    k.volume = b.volume;
    k.amount = b.amount;
    return k;
}

inline CKData makeSeries(const std::vector<Bar> &bars) {
    CKData k;
    for (const Bar &b : bars)
        k.Add(makeBar(b));
    return k;
}

// Every bar open = high = low = close = price.
inline CKData flatSeries(int count, float price = 100, float volume = 1000) {
    std::vector<Bar> bars(static_cast<size_t>(count), Bar{price, price, price, price, volume, price * volume});
    return makeSeries(bars);
}

// Bars whose close runs through `closes`, high = close + 1, low = close - 1, open = close - 0.5.
inline CKData closeSeries(const std::vector<float> &closes, float volume = 1000) {
    std::vector<Bar> bars;
    for (float c : closes)
        bars.push_back(Bar{c - 0.5f, c + 1, c - 1, c, volume, c * volume});
    return makeSeries(bars);
}

// The reference CSV: the bars and, per column, the value of each bar (nullopt: no value).
struct Reference {
    CKData series;
    std::map<std::string, std::vector<std::optional<double>>> columns;
};

inline Reference loadReference() {
    Reference ref;
    std::ifstream in(std::string(INDICATOR_DATA_DIR) + "/reference.csv");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> names;
    {
        std::stringstream header(line);
        std::string name;
        while (std::getline(header, name, ','))
            names.push_back(name);
    }
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, ','))
            cells.push_back(cell);
        cells.resize(names.size());
        auto number = [&](size_t k) { return static_cast<float>(std::stod(cells[k])); };
        // The amount makes each bar's average traded price its close.
        ref.series.Add(makeBar(Bar{number(1), number(2), number(3), number(4), number(5), number(4) * number(5)}));
        for (size_t k = 6; k < names.size(); ++k)
            ref.columns[names[k]].push_back(cells[k].empty() ? std::nullopt
                                                             : std::optional<double>(std::stod(cells[k])));
    }
    return ref;
}

// Readers of one line of an indicator at a bar (nullopt: no value).
using Maker = std::function<std::unique_ptr<CTechnique>(CKData *)>;
using Reader = std::function<std::optional<double>(CTechnique &, int)>;

template <typename T> Maker make() {
    return [](CKData *k) { return std::make_unique<T>(k); };
}

inline std::optional<double> result(int ok, double v) {
    return ok ? std::optional<double>(v) : std::nullopt;
}

inline Reader line1() {
    return [](CTechnique &t, int i) {
        double v = 0;
        const int ok = t.Compute1(&v, i, 0);
        return result(ok, v);
    };
}
inline Reader forDays(int days) {
    return [days](CTechnique &t, int i) {
        double v = 0;
        const int ok = t.ComputeForDays(&v, i, days, 0);
        return result(ok, v);
    };
}
// Line n (1-based) of the widest computing operation.
inline Reader lineOf(int lines, int n) {
    return [lines, n](CTechnique &t, int i) {
        double v[5] = {};
        int ok = 0;
        switch (lines) {
        case 2:
            ok = t.Compute2(&v[0], &v[1], i, 0);
            break;
        case 3:
            ok = t.Compute3(&v[0], &v[1], &v[2], i, 0);
            break;
        case 4:
            ok = t.Compute4(&v[0], &v[1], &v[2], &v[3], i, 0);
            break;
        default:
            ok = t.Compute5(&v[0], &v[1], &v[2], &v[3], &v[4], i, 0);
        }
        return result(ok, v[n - 1]);
    };
}

} // namespace indicator_test
