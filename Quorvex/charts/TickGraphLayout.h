// The ticker chart's arithmetic, apart from any window: the areas of a chart rectangle, the slot
// of each tick, the value ranges of the held ticks, the grid counts, where the cursor keys and a
// point put the cursor tick, and the thinning of mouse moves.
#pragma once

#include <cstdint>
#include <optional>

#include "Quorvex/series/TickItemArray.h"
#include "platform/core/Rect.h"

namespace ticklayout {

// The fixed room round the price and volume areas.
struct Margins {
    int top = 19;    // the information strip
    int left = 5;    // left of the price and volume areas
    int right = 45;  // right of the areas, plus kLabelExtra for the labels
    int bottom = 19; // the time axis
};
constexpr int kLabelExtra = 30;
constexpr int kGridStep = 24;
constexpr int kSlotCount = 240; // slots across the price area: 241 ticks reach its right edge
constexpr int kSlotWidth = 2;   // the width of a tick's slot for the hit test
constexpr int kPriceShare = 7;  // tenths of the height between the margins the price area takes

struct Layout {
    platform::Rect chart;
    platform::Rect priceArea;
    platform::Rect volumeArea;
    platform::Rect timeAxis;
    platform::Rect infoStrip;
};

// The layout of a chart rectangle; no value for a rectangle with no area.
std::optional<Layout> ComputeLayout(const platform::Rect &rect, const Margins &margins = {});

// The x of tick i (0: the oldest held) in a price area.
int SlotX(const platform::Rect &priceArea, int i);

// The drawn price range and the volume scale of the held ticks: the prices' range made symmetric
// about its middle and at least a thousandth of the middle each way, the largest volume but at
// least 10. Prices and volumes that are not finite take no part. No ticks: 0 to 0.
struct TickRange {
    double lo = 0;
    double hi = 0;
    double vmax = 10;
};
TickRange GetTickRange(const CTickItemArray &ticks);

// Grid divisions of an area: an even count of `step`-pixel steps; 0 for no room.
int GridCount(int height, int step = kGridStep);

// The y of a price in the price area, kept one pixel inside it; no value when the price is
// outside lo..hi, not finite, or the range is too small to draw.
std::optional<int> PriceY(const platform::Rect &priceArea, double price, double lo, double hi);
// The top of a tick's volume bar; no value when the volume is outside 0..vmax or not finite.
std::optional<int> VolumeTop(const platform::Rect &volumeArea, double volume, double vmax);

// Where a label of `width` pixels starts so that it stays between `left` and `right`: at `from`
// when it fits there, else moved in; a label wider than the room starts at `left`.
int LabelLeftInside(int from, int width, int left, int right);

// The cursor keys: the cursor tick they give for `count` ticks (-1 for none). A cursor beyond the
// ticks counts as where it is; the result is always -1 or a held tick.
int CursorLeft(int cursor, int count);
int CursorRight(int cursor, int count);
int CursorHome(int count);
int CursorEnd(int count);

// The tick whose slot holds the point, -1 when none does or the point is outside the price and
// volume areas' span.
int HitTestTick(const Layout &layout, int count, platform::Point point);

// One clock reading and point per handled mouse move: a move counts when none was handled yet or
// at least kMoveInterval ms have passed, and the point moved.
class MoveThinner {
public:
    static constexpr int64_t kMoveInterval = 50;
    // True when the move is handled; it is then the last handled one.
    bool Accept(int64_t nowMs, platform::Point point);
    void Reset() { m_handled = false; }

private:
    bool m_handled = false;
    int64_t m_lastMs = 0;
    platform::Point m_lastPoint;
};

} // namespace ticklayout
