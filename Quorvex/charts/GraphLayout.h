// The arithmetic of the chart engines, apart from any window: the pane layout of a client
// rectangle, the bar-width sequence, fitting the visible window of bars to the price area, the
// rubber-band zoom range, moving a pane border, and the projection bars a user appends after the
// real data and moves with the arrow keys.
#pragma once

#include <cstdint>
#include <vector>

#include "Quorvex/series/KLineData.h"
#include "platform/core/Rect.h"

namespace graphlayout {

constexpr int kTopMargin = 19;    // the info line above the panes
constexpr int kBottomMargin = 18; // the time strip under the panes
constexpr int kTitleHeight = 17;  // a pane's title strip
constexpr int kTitleXOffset = 70;
constexpr int kTitleEntryWidth = 100;
constexpr int kDefaultBarWidth = 6;
constexpr int kTabStripHeight = 20;
constexpr int kPaneLeft = 84;       // the left column of value labels lies left of it
constexpr int kPaneRight = 26;      // room for the crosshair's price label
constexpr double kPriceUnits = 1.8; // the price pane's height in indicator-pane units
constexpr int kBorderBand = 5;      // half the height of a pane border's mouse band

struct Layout {
    platform::Rect client;   // the layout rectangle less the tab strip
    platform::Rect tabStrip; // empty without a tab strip
    platform::Rect pricePane;
    platform::Rect priceArea;
    std::vector<platform::Rect> panes; // top to bottom
    platform::Rect chartArea;
    platform::Rect legendBox;
};

// The layout of `rect` with `paneCount` indicator panes under the price pane and a tab strip of
// `tabStripHeight` pixels along the bottom (0: none).
Layout ComputeLayout(const platform::Rect &rect, int paneCount, int tabStripHeight);
// Where bars are drawn: the price pane less one pixel left, right and bottom and its title strip.
platform::Rect PriceAreaOf(const platform::Rect &pricePane);

// The next bar width of 1, 2, 4, 5, 6, 7, 9, 10, 13, 15 (larger set) or the previous one, the ends
// staying; a width outside the sequence gives `fallback`.
int NextBarWidth(int width, int larger, int fallback);

// The visible window of bar indexes and the cursor bar, each -1 when none.
struct VisibleWindow {
    int first = -1;
    int last = -1;
    int cursor = -1;
    friend bool operator==(const VisibleWindow &, const VisibleWindow &) = default;
};
// Fits the window to `capacity` bars of a series of `count` bars: a cursor bar keeps its relative
// place, without one the right end stays. 0 when no window can be made (the window may then be
// partly changed, as the engine never draws it).
int FitVisibleWindow(VisibleWindow &window, int capacity, int count);

// The range a rubber band from bar a to bar b (a < b) zooms to in a chart area `width` pixels wide:
// widened on both sides to what would fill it at 15 pixels a bar.
void ZoomRange(int a, int b, int width, int *first, int *last);
// Steps `width` up until `bars` bars at that width span at least `extent` pixels, or it stops.
int WidenToExtent(int width, int extent, int bars, int fallback);

// Moves border `border` (0: under the price pane, k: under indicator pane k - 1) to y, kept inside
// the two panes it separates so that each keeps its title strip and one row. 0 when there is no
// such border or no room to move it.
int DragBorder(Layout &layout, int border, int y);
// The y a border drag may reach: y kept as DragBorder keeps it (unchanged without room).
int ClampBorderY(const Layout &layout, int border, int y);

// A projection bar after `last`: its copy with open, high and low at its close and the next bar
// key of the KType (of `minutesPerBar` minutes for N-minute bars).
tagKLINEDATA MakeProjectionBar(const tagKLINEDATA &last, int ktype, int minutesPerBar = 1);
// The arrow-key edit of a projection bar: Up raises the prices (extend: the volume) by a step,
// Down lowers them unless the step is not smaller than the low (the volume). 1 when changed.
int StepProjectionBar(tagKLINEDATA &bar, int up, int extend);

// The right ends of the info line's texts, measured `widths` wide: at x0 + `fixedEnds` when every
// text fits there whole and apart from the one before; else packed from `left`, kInfoGap apart. A
// text that would still run past `right` is left out (its end is -1), and so are those after it.
constexpr int kInfoGap = 8;
std::vector<int> InfoTextEnds(const std::vector<int> &widths, const std::vector<int> &fixedEnds, int x0, int left,
                              int right);

} // namespace graphlayout
