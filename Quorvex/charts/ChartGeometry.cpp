// Bar slots and the value-to-y mapping of the chart panes.
#include "Quorvex/charts/ChartGeometry.h"

#include <array>
#include <climits>
#include <cmath>
#include <utility>

// The tests for -1 are needed besides the order test, as an unset window of -1 to -1 would pass
// that one.
int tagCHARTGEOMETRY::HasVisibleBars() const {
    return firstVisible != -1 && lastVisible != -1 && firstVisible <= lastVisible;
}

int tagCHARTGEOMETRY::GetBarRect(int index, platform::Rect *slot, int *left, int *right, int *centre) const {
    // With no window set, firstVisible is -1 too, and index -1 would pass the range test without
    // its own check.
    if (index == -1 || index < firstVisible || index > lastVisible)
        return 0;
    // The product is taken in long long, and the limit of half the int range below leaves room to
    // add the bar width.
    const long long x = static_cast<long long>(index - firstVisible) * barWidth + priceArea.left;
    if (x < INT_MIN / 2 || x > INT_MAX / 2 || barWidth <= 0 || chartArea.height() <= 0)
        return 0;
    const platform::Rect bar{static_cast<int>(x), chartArea.top, static_cast<int>(x) + barWidth, chartArea.bottom};
    if (slot)
        *slot = bar;
    // With the window starting at 10, a width of 6 and a price area from 50, bar 12 has its slot
    // at 62 to 68, body right 67 and centre 64.
    const int body = chartgeometry::BodyWidth(barWidth);
    if (body == 0)
        return 0;
    if (left)
        *left = bar.left;
    if (right)
        *right = bar.left + body;
    if (centre)
        *centre = bar.left + body / 2;
    return 1;
}

namespace chartgeometry {

// Each body is odd, so it has a middle pixel for the centre line.
int BodyWidth(int barWidth) {
    static constexpr std::array<std::pair<int, int>, 10> kBodies = {
        {{1, 1}, {2, 1}, {4, 3}, {5, 3}, {6, 5}, {7, 5}, {9, 7}, {10, 7}, {13, 11}, {15, 11}}};
    for (const auto &[bar, body] : kBodies)
        if (bar == barWidth)
            return body;
    return 0;
}

int MapValueToY(double v, double lo, double hi, int bottom, int height, int *y) {
    if (!std::isfinite(v))
        return 0;
    // Equal lo and hi divide by zero; the infinity or NaN is caught by the test below, which must
    // come before the cast, as casting such a value to int is undefined.
    const double mapped = bottom - (v - lo) * height / (hi - lo);
    if (!std::isfinite(mapped) || mapped <= static_cast<double>(INT_MIN) || mapped >= static_cast<double>(INT_MAX))
        return 0;
    *y = static_cast<int>(mapped); // toward zero
    return 1;
}

} // namespace chartgeometry
