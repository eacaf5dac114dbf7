// The price depth window's arithmetic apart from its widgets: where each level sits in the wide
// grid (A: one ladder row of prices and one of quantities) and in the tall grid (B: a row per
// level), what a click on a cell hands to the order windows, the buy and sell shares over the
// ticker series, the sizes of a layout switch, and the font fitting. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/windows/market/LongDepthRecord.h"

inline constexpr int kDepthLevelsFew = 5;
inline constexpr int kDepthLevelsMany = 10;
inline constexpr int kTallColumns = 4;
inline constexpr int kWideRows = 3;

// Shift+Home: 5 levels a side become 10 and back.
int ToggleDepthLevels(int levels);
int WideColumnCount(int levels); // 2 x levels + 3
int TallRowCount(int levels);    // levels + 2

enum class DepthSide : uint8_t { Bid, Ask };

// A level cell: its side, its level (0 the best) and whether it shows the quantity.
struct DepthCell {
    DepthSide side = DepthSide::Bid;
    int level = 0;
    bool quantity = false;
};
struct GridPos {
    int row = 0;
    int col = 0;
    bool operator==(const GridPos &) const = default;
};

// Where a level's cell sits: wide, best bid and best ask nearest the two share columns in the
// middle (row 1 prices, row 2 quantities); tall, row level + 2 with bid quantity, bid price, ask
// price and ask quantity.
GridPos WideLevelPos(int levels, const DepthCell &cell);
GridPos TallLevelPos(const DepthCell &cell);
// The level cell a click landed on; none for the captions, the first column, the share cells.
std::optional<DepthCell> WideCellAt(int levels, int row, int col);
std::optional<DepthCell> TallCellAt(int row, int col);

// What a click on a held level passes: its price, and on a quantity cell with depth-auto on the
// sum of the side's quantities from the best level to it (0 otherwise). None for a level the
// book does not hold.
std::optional<DepthPick> DepthClickPick(const tagDEPTHBOOK &book, const DepthCell &cell, int32_t depthAuto);

// The buy and sell shares of the ticker's quantities received within the last `intervalSeconds`
// (all of them when 0 or less), walking from the newest entry back to the first one older than
// that. Both shares are 100 with no quantity.
struct DepthShares {
    float buyShare = 100.0f;
    float sellShare = 100.0f;
    uint64_t buyQty = 0;
    uint64_t sellQty = 0;
};
DepthShares ComputeDepthShares(const tagTICKERSERIES *series, uint64_t now, int intervalSeconds);

// The frame's size after a layout switch, from the grid being hidden: its first column's width
// and first row's height times the cell counts of the grid being shown, plus what the frame
// adds around that grid.
struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize &) const = default;
};
FrameSize SwitchedFrameSize(bool toTall, int levels, int hiddenFirstColumnWidth, int hiddenFirstRowHeight,
                            FrameSize frame, FrameSize hiddenGrid);
// The least size a frame is dragged to in each layout.
FrameSize DepthMinimumSize(bool tall);

// The cell size of each grid at client size (W, H), integer division.
FrameSize WideCellSize(int levels, int width, int height);
FrameSize TallCellSize(int levels, int width, int height);

// Font fitting: the largest size, on half points from `startPoints` down while above 6, whose
// widest text is narrower than `limit` pixels, rounded to whole points; 6 when none fits or the
// start is 6 or less. `widest(points)` measures the widest text at a size and must not shrink as
// the size grows: the search bisects instead of walking every half point.
int FitFontPoints(int startPoints, int limit, const std::function<int(double points)> &widest);

// The texts a grid's font is fitted to: every held price ("%0.2f") and quantity ("%u") of both
// sides and "1000.00%".
std::vector<std::u16string> DepthFitTexts(const tagDEPTHBOOK &book);

// One grid's fitted size, fitted again only when the start, the limit or the texts changed;
// text widths are kept per size (`measure(text, points)`), so a new price costs one measure per
// probed size. Cleared when the face or the screen changed.
class DepthFontFit {
public:
    using Measure = std::function<int(const std::u16string &text, double points)>;
    int Fit(int startPoints, int limit, const std::vector<std::u16string> &texts, const Measure &measure);
    void Clear();
    size_t Measured() const { return m_measured; }

private:
    int m_start = -1;
    int m_limit = -1;
    std::vector<std::u16string> m_texts;
    int m_points = 0;
    std::map<std::pair<int, std::u16string>, int> m_widths; // (half points, text) -> width
    size_t m_measured = 0;
};
