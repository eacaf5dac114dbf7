// The ticker chart's arithmetic: areas, slots, value ranges, grid counts, the cursor keys, the hit
// test and the mouse thinning.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Quorvex/charts/TickGraphLayout.h"

using platform::Point;
using platform::Rect;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The ticks hold floats, so prices may be rounded on the way in; NaN and infinity survive the
// cast.
CTickItemArray ticksOf(const std::vector<std::pair<double, double>> &priceVolume) {
    CTickItemArray ticks;
    for (const auto &[price, volume] : priceVolume) {
        tagTICKITEM tick{};
        tick.price = static_cast<float>(price);
        tick.volume = static_cast<float>(volume);
        ticks.Add(tick);
    }
    return ticks;
}

} // namespace

// Of the 500 pixels, 19 at the top and 19 at the bottom are kept off the plots; the rest is 304
// for prices, a gap of 2 and 156 for volumes. Moving the chart only adds its origin: 5 + 100 = 105
// and 19 + 50 = 69.
TEST(TickGraphLayout, AreasOfA500PixelChart) {
    const auto layout = ticklayout::ComputeLayout({0, 0, 600, 500});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->priceArea, (Rect{5, 19, 525, 323}));
    EXPECT_EQ(layout->volumeArea, (Rect{5, 325, 525, 481}));
    EXPECT_EQ(layout->timeAxis, (Rect{0, 482, 525, 500}));
    EXPECT_EQ(layout->infoStrip, (Rect{15, 0, 525, 18}));
    EXPECT_EQ(ticklayout::GridCount(layout->priceArea.height()), 12);
    EXPECT_EQ(ticklayout::GridCount(layout->volumeArea.height()), 6);

    const auto moved = ticklayout::ComputeLayout({100, 50, 700, 550});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->priceArea, (Rect{105, 69, 625, 373}));
    EXPECT_EQ(moved->volumeArea, (Rect{105, 375, 625, 531}));

    EXPECT_FALSE(ticklayout::ComputeLayout({10, 10, 10, 300}));
    EXPECT_FALSE(ticklayout::ComputeLayout({10, 10, 300, 10}));
}

// The expected counts grow by two for every full 48 pixels: 95 holds one such step and gives 2, 96
// holds two and gives 4, 304 holds six and gives 12.
TEST(TickGraphLayout, GridCountsAreEvenAndNeverNegative) {
    const struct {
        int height;
        int count;
    } cases[] = {{304, 12}, {156, 6}, {47, 0}, {48, 2}, {95, 2}, {96, 4}, {0, 0}, {-30, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(ticklayout::GridCount(c.height), c.count) << c.height;
    EXPECT_EQ(ticklayout::GridCount(100, 0), 0);
}

// A slot is 1/240 of the width, so 241 ticks span the area from edge to edge. In integers the
// product has to come before the division: 100 / 240 alone is 0, while 3 * 100 / 240 gives 1.
TEST(TickGraphLayout, SlotsSpreadTheTicksOverThePriceArea) {
    const Rect area{5, 19, 485, 323}; // 480 wide: two pixels a slot
    EXPECT_EQ(ticklayout::SlotX(area, 0), 5);
    EXPECT_EQ(ticklayout::SlotX(area, 1), 7);
    EXPECT_EQ(ticklayout::SlotX(area, 240), area.right); // the 241st tick on the right edge
    const Rect narrow{0, 0, 100, 10};
    EXPECT_EQ(ticklayout::SlotX(narrow, 3), 1); // 300 / 240 rounds down
    EXPECT_EQ(ticklayout::SlotX(narrow, 240), 100);
}

// vmax does not fall below 10. A price spread that is too narrow becomes the middle price plus and
// minus 0.1 percent: 1000 and 1000.5 have the middle 1000.25, so the range is 1000.25 -/+ 1.00025.
// Price and volume are judged apart: a tick with a NaN price still gives its volume of 50 to vmax,
// and one with an infinite volume still counts for lo and hi.
TEST(TickGraphLayout, ValueRanges) {
    const struct {
        const char *name;
        std::vector<std::pair<double, double>> ticks;
        double lo, hi, vmax;
    } cases[] = {
        {"no ticks", {}, 0, 0, 10},
        {"one tick at 100", {{100, 5}}, 99.9, 100.1, 10},
        {"volumes below 10", {{99, 3}, {101, 7}}, 99, 101, 10},
        {"a larger volume", {{99, 3}, {101, 25}}, 99, 101, 25},
        {"narrow spread widened", {{1000, 1}, {1000.5, 1}}, 999.24975, 1001.25025, 10},
        {"prices not finite", {{kNaN, 50}, {100, 5}, {kInf, 5}}, 99.9, 100.1, 50},
        {"volumes not finite", {{100, kInf}, {100, kNaN}}, 99.9, 100.1, 10},
        {"only prices not finite", {{kNaN, 1}}, 0, 0, 10},
    };
    for (const auto &c : cases) {
        const ticklayout::TickRange range = ticklayout::GetTickRange(ticksOf(c.ticks));
        EXPECT_NEAR(range.lo, c.lo, 1e-4) << c.name;
        EXPECT_NEAR(range.hi, c.hi, 1e-4) << c.name;
        EXPECT_DOUBLE_EQ(range.vmax, c.vmax) << c.name;
    }
}

TEST(TickGraphLayout, PricesAndVolumesToHeights) {
    const Rect price{5, 19, 525, 323};
    EXPECT_EQ(ticklayout::PriceY(price, 101, 99, 101), 20);  // the top kept a pixel inside
    EXPECT_EQ(ticklayout::PriceY(price, 99, 99, 101), 322);  // the bottom too
    EXPECT_EQ(ticklayout::PriceY(price, 100, 99, 101), 171); // 19 + 304 / 2
    EXPECT_FALSE(ticklayout::PriceY(price, 98.9, 99, 101));
    EXPECT_FALSE(ticklayout::PriceY(price, kNaN, 99, 101));
    EXPECT_FALSE(ticklayout::PriceY(price, 0, 0, 0)); // no range
    EXPECT_FALSE(ticklayout::PriceY(price, 100, 100, 100.00005));

    // Volumes are not held off the edges: 10 of 10 reaches the top at 325, 0 lies on the bottom at
    // 481, and 5 gives 481 - 156 / 2 = 403.
    const Rect volume{5, 325, 525, 481};
    EXPECT_EQ(ticklayout::VolumeTop(volume, 10, 10), 325);
    EXPECT_EQ(ticklayout::VolumeTop(volume, 5, 10), 403);
    EXPECT_EQ(ticklayout::VolumeTop(volume, 0, 10), 481);
    EXPECT_FALSE(ticklayout::VolumeTop(volume, 11, 10));
    EXPECT_FALSE(ticklayout::VolumeTop(volume, -1, 10));
    EXPECT_FALSE(ticklayout::VolumeTop(volume, kInf, 10));
}

// -1 means no cursor. From there Left goes to the newest tick and Right to the oldest; at either
// end the key stays put instead of wrapping. A cursor past the ticks, 300 with 5 held, lands on
// the newest, 4, with either key.
TEST(TickGraphLayout, CursorKeys) {
    const struct {
        const char *name;
        int cursor, count, left, right;
    } cases[] = {
        {"no ticks", -1, 0, -1, -1},        {"stale cursor, no ticks", 4, 0, -1, -1},
        {"none yet", -1, 5, 4, 0},          {"oldest stays", 0, 5, 0, 1},
        {"newest stays", 4, 5, 3, 4},       {"in the middle", 2, 5, 1, 3},
        {"beyond the ticks", 300, 5, 4, 4}, {"one tick", 0, 1, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ticklayout::CursorLeft(c.cursor, c.count), c.left) << c.name;
        EXPECT_EQ(ticklayout::CursorRight(c.cursor, c.count), c.right) << c.name;
    }
    EXPECT_EQ(ticklayout::CursorHome(5), 0);
    EXPECT_EQ(ticklayout::CursorEnd(5), 4);
    EXPECT_EQ(ticklayout::CursorHome(0), -1);
    EXPECT_EQ(ticklayout::CursorEnd(0), -1);
    // Home then Left keeps the oldest; End then Right keeps the newest.
    EXPECT_EQ(ticklayout::CursorLeft(ticklayout::CursorHome(241), 241), 0);
    EXPECT_EQ(ticklayout::CursorRight(ticklayout::CursorEnd(241), 241), 240);
}

// The width 485 + 75 makes the price area 480 wide, so x 25 and 26 both fall into slot 10, from
// (25 - 5) / 2. The right edge, x 485, already counts as outside, and a slot without a tick, 10
// with only 5 held, gives -1.
TEST(TickGraphLayout, HitTest) {
    const auto layout = ticklayout::ComputeLayout({0, 0, 485 + 75, 500});
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->priceArea.width(), 480);
    const struct {
        const char *name;
        Point point;
        int count, hit;
    } cases[] = {
        {"on the oldest tick", {5, 100}, 241, 0},         {"on tick 10's drawn x", {25, 200}, 241, 10},
        {"second pixel of the slot", {26, 200}, 241, 10}, {"in the volume area", {25, 400}, 241, 10},
        {"beside the held ticks", {25, 200}, 5, -1},      {"no ticks", {5, 100}, 0, -1},
        {"above the price area", {25, 18}, 241, -1},      {"in the time axis", {25, 482}, 241, -1},
        {"right of the price area", {485, 100}, 241, -1}, {"left of it", {4, 100}, 241, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ticklayout::HitTestTick(*layout, c.count, c.point), c.hit) << c.name;
}

// The 50 ms run from the last accepted move: 1050 passes because of 1000, and the refused moves at
// 1030 and 1049 do not restart the wait. The rows share one thinner, so their order matters.
TEST(TickGraphLayout, MouseMovesAreThinned) {
    ticklayout::MoveThinner thinner;
    const struct {
        int64_t now;
        Point point;
        bool handled;
    } moves[] = {
        {1000, {10, 10}, true},  // the first move counts
        {1030, {20, 10}, false}, // 30 ms later
        {1049, {20, 10}, false}, // still under 50 ms
        {1050, {20, 10}, true},  // 50 ms on
        {1200, {20, 10}, false}, // the same point
        {1201, {21, 10}, true},
    };
    for (const auto &m : moves)
        EXPECT_EQ(thinner.Accept(m.now, m.point), m.handled) << m.now;
    // Reset forgets both the time and the point; otherwise the next move, 1 ms later at the same
    // place, would be refused on both counts.
    thinner.Reset();
    EXPECT_TRUE(thinner.Accept(1202, {21, 10}));
}
