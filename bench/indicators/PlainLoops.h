// Plain reference loops for the benchmark: each indicator's formula with its default parameters
// over plain arrays of the bars, one forward pass with running sums and no classes, the way the
// field's fast indicator libraries compute. A bar without a value holds NaN.
#pragma once

#include <vector>

namespace plain {

struct Bars {
    std::vector<double> open, high, low, close, volume, amount;
    int count() const { return static_cast<int>(close.size()); }
};

using Lines = std::vector<std::vector<double>>;
using Loop = void (*)(const Bars &, Lines &);

// The loop of an indicator id and the number of lines it writes; null for ids without values.
Loop loopOf(int id, int *lines);

} // namespace plain
