// The ticker chart's arithmetic.
#include "Quorvex/charts/TickGraphLayout.h"

#include <algorithm>
#include <cmath>

namespace ticklayout {

namespace {

// Works on plain integers and rectangles and keeps no drawing state. ComputeLayout cuts the chart
// rectangle into areas, and the functions that place ticks, prices and volumes take those areas as
// arguments. GetTickRange must run before PriceY and VolumeTop, because its lo, hi and vmax are
// their scale. HitTestTick reverses SlotX, so the point and the drawing agree on where a tick
// lies. MoveThinner is the one piece that remembers anything between calls.
constexpr double kMinRange = 0.0001; // a range below it draws nothing
constexpr double kMinHalfShare = 0.001;
constexpr double kMinVolumeScale = 10.0;

} // namespace

std::optional<Layout> ComputeLayout(const platform::Rect &rect, const Margins &margins) {
    if (rect.isEmpty())
        return std::nullopt;
    const int height = rect.height() - margins.top - margins.bottom;
    const int right = rect.right - margins.right - kLabelExtra;
    Layout layout;
    layout.chart = rect;
    layout.priceArea = {rect.left + margins.left, rect.top + margins.top, right,
                        rect.top + (kPriceShare * height) / 10};
    layout.volumeArea = {rect.left + margins.left, layout.priceArea.bottom + 2, right, rect.bottom - margins.bottom};
    layout.timeAxis = {rect.left, rect.bottom - margins.bottom + 1, right, rect.bottom};
    layout.infoStrip = {rect.left + margins.left + 10, rect.top, right, layout.priceArea.top - 1};
    return layout;
}

int SlotX(const platform::Rect &priceArea, int i) {
    // The product is taken in 64 bits before the division, so a large index cannot overflow int.
    // In an area 320 wide, tick 3 lies 960 / 240 = 4 pixels from the left edge.
    return priceArea.left + static_cast<int>((static_cast<int64_t>(priceArea.width()) * i) / kSlotCount);
}

TickRange GetTickRange(const CTickItemArray &ticks) {
    TickRange range;
    bool anyPrice = false;
    double lo = 0, hi = 0;
    for (int i = 0; i < ticks.GetSize(); ++i) {
        const double price = ticks[i].price;
        const double volume = ticks[i].volume;
        if (std::isfinite(price)) {
            lo = anyPrice ? std::min(lo, price) : price;
            hi = anyPrice ? std::max(hi, price) : price;
            anyPrice = true;
        }
        if (std::isfinite(volume))
            range.vmax = std::max(range.vmax, volume);
    }
    // The floor keeps vmax above zero, so VolumeTop can divide by it even when no tick has traded.
    range.vmax = std::max(range.vmax, kMinVolumeScale);
    if (!anyPrice)
        return range;
    const double mid = (lo + hi) / 2;
    // Equal prices would give a range of zero height. With every price at 100, half becomes 0.1
    // and the range 99.9 to 100.1, which puts the curve in the middle.
    const double half = std::max((hi - lo) / 2, mid * kMinHalfShare);
    range.lo = mid - half;
    range.hi = mid + half;
    return range;
}

int GridCount(int height, int step) {
    // Halving first keeps the count even, so one grid line falls at the middle: a height of 100
    // with step 24 gives 2 * (50 / 24) = 4.
    return height > 0 && step > 0 ? 2 * ((height / 2) / step) : 0;
}

std::optional<int> PriceY(const platform::Rect &area, double price, double lo, double hi) {
    // Written as a negated comparison so that a range that is not a number is refused too.
    if (!std::isfinite(price) || price < lo || price > hi || !(hi - lo > kMinRange))
        return std::nullopt;
    const int y = area.top + static_cast<int>((hi - price) * area.height() / (hi - lo));
    // A price equal to hi lands on the top edge and one equal to lo on the bottom edge; both move
    // one pixel in. The inner max keeps the upper bound from dropping below the lower one in a
    // very flat area, which std::clamp does not allow.
    return std::clamp(y, area.top + 1, std::max(area.top + 1, area.bottom - 1));
}

std::optional<int> VolumeTop(const platform::Rect &area, double volume, double vmax) {
    if (!std::isfinite(volume) || volume < 0 || volume > vmax || !(vmax > kMinRange))
        return std::nullopt;
    return area.bottom - static_cast<int>(volume * area.height() / vmax);
}

int CursorLeft(int cursor, int count) {
    if (count <= 0)
        return -1;
    // No cursor counts as one past the end, so the first key press selects the newest tick: with 5
    // ticks, -1 becomes 5 and then 4.
    const int from = cursor < 0 ? count : cursor;
    return std::clamp(from - 1, 0, count - 1);
}

int CursorRight(int cursor, int count) {
    if (count <= 0)
        return -1;
    return cursor < 0 ? 0 : std::min(cursor + 1, count - 1);
}

int CursorHome(int count) {
    return count > 0 ? 0 : -1;
}

int CursorEnd(int count) {
    return count > 0 ? count - 1 : -1;
}

int HitTestTick(const Layout &layout, int count, platform::Point point) {
    // The span runs from the price area's top to the volume area's bottom, so the gap between the
    // two areas also hits.
    const platform::Rect span{layout.priceArea.left, layout.priceArea.top, layout.priceArea.right,
                              layout.volumeArea.bottom};
    if (!span.contains(point.x, point.y))
        return -1;
    // Where the area is narrower than 480 pixels slots overlap and the oldest matching tick wins;
    // where it is wider, a point between two slots hits nothing.
    for (int i = 0; i < count; ++i) {
        const int x = SlotX(layout.priceArea, i);
        if (point.x >= x && point.x < x + kSlotWidth)
            return i;
    }
    return -1;
}

bool MoveThinner::Accept(int64_t nowMs, platform::Point point) {
    // A refused move leaves the stored time alone, so a steady stream still gets through: after
    // one handled at 0 ms, a move at 30 is dropped and one at 60 is taken.
    if (m_handled && (nowMs - m_lastMs < kMoveInterval || point == m_lastPoint))
        return false;
    m_handled = true;
    m_lastMs = nowMs;
    m_lastPoint = point;
    return true;
}

int LabelLeftInside(int from, int width, int left, int right) {
    return std::max(left, std::min(from, right - width));
}

} // namespace ticklayout
