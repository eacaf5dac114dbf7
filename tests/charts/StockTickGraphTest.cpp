// The ticker chart engine driven through its operations with a recording owner and no view: what
// a paint draws (through the recording device context, and one rendered chart against its
// expected image), the cursor keys, the hit test, the thinned mouse, the legend and its menu, a
// product switch, and the ticks the pump delivers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Quorvex/charts/ChartPrimitives.h"
#include "Quorvex/charts/StockTickGraph.h"
#include "Quorvex/series/StProfile.h"
#include "platform/ui/GuiBridge.h"
#include "platform/ui/Menus.h"
#include "tests/charts/ChartTestSupport.h"
#include "tests/charts/StockGraphTestSupport.h"

using platform::Point;
using platform::Rect;
using platform::ui::DrawCall;
using platform::ui::RecordingDC;

namespace {

// Drives a ticker chart through its public calls and checks the drawing calls, owner notices and
// cursor index that result. TickSetup joins a recording owner to a graph, adds ticks straight to
// the graph's stock and paints onto a recording printer context; the helpers then pick texts and
// coloured lines out of the recorded calls. Tests that turn a slot into a point paint first,
// because the layout they read comes from the last paint. Mouse thinning is static state shared
// between graphs, so the fixture resets it. The closing test replaces direct adding with a data
// thread, whose ticks arrive through the GUI event loop.
constexpr COLORREF kPriceColour = 0x000FEB96;
constexpr COLORREF kVolumeColour = 0x00FF0000;
constexpr Rect kChart{0, 0, 600, 500};    // price area 5..525 x 19..323, volume 325..481
constexpr int64_t kBaseTime = 1773451860; // 2026-03-14 09:31:00 in UTC+8

class TickOwner : public charttest::RecordingOwner {
public:
    // Copies what a test needs into plain fields while the menu is at hand, so nothing refers to
    // the menu afterwards. A legend command that is absent or not checkable counts as unchecked.
    void ShowMenu(QMenu &menu, Point screen) override {
        shownAt = screen;
        const QAction *legend = platform::ui::findCommand(menu, CStockTickGraph::ID_TICK_LEGEND);
        legendChecked = legend && legend->isCheckable() && legend->isChecked();
        ++menus;
    }
    Point shownAt;
    bool legendChecked = false;
    int menus = 0;
};

// Builds a zeroed tick and fills it in. The copy of the code stops one unit before the end of the
// field, so a long code is cut and a terminating zero remains. Price and volume are narrowed to
// float, which is why tests compare texts formatted from the stored tick.
tagTICKITEM tickOf(const char16_t *code, int64_t time, double price, double volume) {
    tagTICKITEM tick{};
    tick.marker = code[0];
    for (size_t i = 0; code[i] && i + 1 < std::size(tick.code); ++i)
        tick.code[i] = code[i];
    tick.time = time;
    tick.price = static_cast<float>(price);
    tick.volume = static_cast<float>(volume);
    return tick;
}

struct TickSetup {
    // Prices cycle through seven steps of 0.5 and volumes through 1 to 9, one tick a second. With
    // the default price, tick 120 gets 100 + 1 * 0.5 = 100.5 and volume 1 + 3 = 4. The repaint
    // count is cleared last, so tests count only what their own calls cause.
    explicit TickSetup(int ticks, double price = 100) {
        graph.SetOwner(&owner);
        graph.SetProductCode(u"CU2501");
        for (int i = 0; i < ticks; ++i)
            add(kBaseTime + i, price + (i % 7) * 0.5, 1 + (i % 9));
        owner.invalidates = 0;
    }
    void add(int64_t time, double price, double volume) {
        graph.GetStock().GetTicks().Add(tickOf(u"CU2501", time, price, volume));
    }
    // A paint straight onto a recording printer context.
    std::vector<DrawCall> paint(Rect rect = kChart) {
        // The true flag marks a printer, which receives the single drawing calls. Without it the
        // recording would hold one finished image and no lines or texts to check.
        RecordingDC dc(true);
        graph.Draw(&dc, rect);
        return dc.Calls();
    }
    // The owner is declared before the graph, so it is destroyed after it and the graph's pointer
    // to it stays valid throughout.
    TickOwner owner;
    CStockTickGraph graph;
};

std::vector<QString> textsOf(const std::vector<DrawCall> &calls) {
    std::vector<QString> texts;
    for (const DrawCall &call : calls)
        if (call.kind == DrawCall::Text)
            texts.push_back(call.text);
    return texts;
}

// Leaves out lines drawn in XOR mode, so the crosshair is not counted as part of the price line or
// the volume bars.
std::vector<DrawCall> linesIn(const std::vector<DrawCall> &calls, COLORREF colour) {
    std::vector<DrawCall> lines;
    for (const DrawCall &call : calls)
        if (call.kind == DrawCall::Line && call.pen.colour == colour && call.rop != platform::ui::R2_XORPEN)
            lines.push_back(call);
    return lines;
}

bool contains(const std::vector<QString> &texts, const QString &text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class StockTickGraph : public testing::Test {
protected:
    // Thinning remembers the last handled move across graphs. Without the reset, a move in one
    // test could swallow the first move of the next.
    void SetUp() override {
        CStockTickGraph::ResetMoveThinning();
        CStockTickGraph::SetMoveClock(nullptr);
    }
    // Drops the clock a test may have set, so later tests do not run on its frozen time.
    void TearDown() override { CStockTickGraph::SetMoveClock(nullptr); }
};

// Milliseconds, moved on by hand, so the thinning test does not depend on how fast it runs.
int64_t g_now = 0;
int64_t testClock() {
    return g_now;
}

} // namespace

TEST_F(StockTickGraph, DefaultsAndProduct) {
    CStockTickGraph graph;
    EXPECT_EQ(graph.GetLegendFlag(), 0);
    EXPECT_EQ(graph.GetLegendBox(), (Rect{10, 24, 79, 83}));
    EXPECT_EQ(graph.GetCursorTick(), -1);
    EXPECT_EQ(graph.GetOwner(), nullptr);
    EXPECT_EQ(graph.PrepareData(), 0); // no product
    // An empty code is refused with 0; a real one is accepted with 1.
    EXPECT_EQ(graph.SetProductCode(u""), 0);
    EXPECT_EQ(graph.SetProductCode(u"CU2501"), 1);
    EXPECT_EQ(graph.PrepareData(), 1); // before the data thread: nothing to point
    EXPECT_EQ(graph.GetStock().GetStockInfo().GetType(), 1);
}

TEST_F(StockTickGraph, EmptyChartShowsAxesWithZeroLabels) {
    TickSetup setup(0);
    const std::vector<DrawCall> calls = setup.paint();
    const std::vector<QString> texts = textsOf(calls);
    // The price axis has seven labels, and without ticks they all read zero. The volume axis still
    // runs up to 10, its smallest scale, so it is never divided into a range of nothing.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("0.00")), 7);
    EXPECT_TRUE(contains(texts, QStringLiteral("0")));
    EXPECT_TRUE(contains(texts, QStringLiteral("10")));
    EXPECT_TRUE(linesIn(calls, kPriceColour).empty());
    EXPECT_TRUE(linesIn(calls, kVolumeColour).empty());
    // The white areas framed in black.
    int frames = 0;
    for (const DrawCall &call : calls)
        if (call.kind == DrawCall::Frame && (call.rect == Rect{5, 19, 525, 323} || call.rect == Rect{5, 325, 525, 481}))
            ++frames;
    EXPECT_EQ(frames, 2);

    // Keys, clicks and the legend command leave nothing to show.
    setup.graph.OnHomeKey();
    setup.graph.OnEndKey();
    setup.graph.OnArrowLeft();
    setup.graph.OnArrowRight();
    setup.graph.SelectTickAt({5, 100});
    EXPECT_EQ(setup.graph.GetCursorTick(), -1);
    // The cursor stays at -1 through all five calls, and an unchanged cursor asks for no repaint.
    EXPECT_EQ(setup.owner.invalidates, 0);
    setup.graph.ToggleLegend();
    EXPECT_EQ(setup.graph.GetLegendFlag(), 0);
}

TEST_F(StockTickGraph, OneTickSpansATenthOfAPercent) {
    TickSetup setup(0);
    setup.add(kBaseTime, 100, 5);
    const std::vector<QString> texts = textsOf(setup.paint());
    for (const char *label : {"99.90", "99.93", "99.97", "100.00", "100.03", "100.07", "100.10"})
        EXPECT_TRUE(contains(texts, QString::fromLatin1(label))) << label;
    // Volumes below 10 are scaled against 10: the bar of 5 reaches half the volume area.
    const std::vector<DrawCall> bars = linesIn(setup.paint(), kVolumeColour);
    ASSERT_EQ(bars.size(), 1u);
    // The volume area is 481 - 325 = 156 high. 5 of 10 takes 78 of it, so the bar ends at 481 - 78
    // = 403.
    EXPECT_EQ(bars[0].points[0], (Point{5, 480}));
    EXPECT_EQ(bars[0].points[1], (Point{5, 403}));
}

TEST_F(StockTickGraph, TheNewestOf241TicksSitsOnTheRightEdge) {
    TickSetup setup(241);
    const std::vector<DrawCall> calls = setup.paint();
    const std::vector<DrawCall> line = linesIn(calls, kPriceColour);
    // One segment per tick: each runs from the previous point to its own tick, and the first
    // starts at the left edge.
    ASSERT_EQ(line.size(), 241u);
    EXPECT_EQ(line.front().points[0], (Point{5, 19 + 304 / 2})); // from the middle of the left edge
    // 241 ticks make 240 steps across the 520 pixels from 5 to 525, so tick 240 lands exactly on
    // the right edge.
    EXPECT_EQ(line.back().points[1].x, 525);
    const std::vector<QString> texts = textsOf(calls);
    // The oldest and the newest time: 240 seconds after 09:31:00 is 09:35:00.
    EXPECT_TRUE(contains(texts, QStringLiteral("09:31:00")));
    EXPECT_TRUE(contains(texts, QStringLiteral("09:35:00")));
}

TEST_F(StockTickGraph, PricesThatAreNotFiniteAreNotDrawn) {
    TickSetup setup(0);
    setup.add(kBaseTime, 100, 5);
    setup.add(kBaseTime + 1, std::numeric_limits<double>::quiet_NaN(), 5);
    setup.add(kBaseTime + 2, std::numeric_limits<double>::infinity(), 5);
    setup.add(kBaseTime + 3, 101, 5);
    const std::vector<DrawCall> calls = setup.paint();
    // Two of the four ticks remain in both areas. The other two lose their volume bar as well,
    // although their volumes are finite.
    EXPECT_EQ(linesIn(calls, kPriceColour).size(), 2u);
    EXPECT_EQ(linesIn(calls, kVolumeColour).size(), 2u);
    // An infinite price taken into the scale would leave no usable labels; this text shows that
    // the range came from the finite prices.
    EXPECT_TRUE(contains(textsOf(calls), QStringLiteral("101.00")));
}

TEST_F(StockTickGraph, CursorKeys) {
    TickSetup setup(10);
    setup.graph.OnHomeKey();
    EXPECT_EQ(setup.graph.GetCursorTick(), 0);
    setup.graph.OnArrowLeft();
    EXPECT_EQ(setup.graph.GetCursorTick(), 0);
    EXPECT_EQ(setup.owner.invalidates, 1); // only the change repaints
    // End moves from 0 to 9 and makes the second repaint. The right arrow that follows is already
    // at the last tick and adds none.
    setup.graph.OnEndKey();
    setup.graph.OnArrowRight();
    EXPECT_EQ(setup.graph.GetCursorTick(), 9);
    EXPECT_EQ(setup.owner.invalidates, 2);
    setup.graph.OnArrowLeft();
    EXPECT_EQ(setup.graph.GetCursorTick(), 8);

    // Ticks taken away under the cursor never leave it pointing past them.
    setup.graph.GetStock().GetTicks().SetSize(3);
    // The cursor stood on 8 and only ticks 0 to 2 are left, so it reads as no cursor rather than
    // being moved to the nearest tick.
    EXPECT_EQ(setup.graph.GetCursorTick(), -1);
    setup.paint(); // reads no tick beyond the three
    // With no cursor, the left arrow starts at the newest tick, here 2.
    setup.graph.OnArrowLeft();
    EXPECT_EQ(setup.graph.GetCursorTick(), 2);
}

TEST_F(StockTickGraph, HoverOnADrawnPointSelectsItsTickAndTheCrosshairRunsThroughIt) {
    TickSetup setup(241);
    setup.paint();
    // Segment 120 ends at tick 120, since each segment ends at its own tick. Its second point is
    // therefore a place where the hit test must find that tick.
    const DrawCall segment = linesIn(setup.paint(), kPriceColour)[120];
    const Point drawn = segment.points[1];
    // The owner must report the same place as the move, because the graph can ask it for the mouse
    // position while painting.
    setup.owner.mouse = drawn;
    setup.graph.OnMouseMove(drawn);
    EXPECT_EQ(setup.graph.GetCursorTick(), 120);

    const std::vector<DrawCall> calls = setup.paint();
    std::vector<DrawCall> xor_;
    for (const DrawCall &call : calls)
        if (call.kind == DrawCall::Line && call.rop == platform::ui::R2_XORPEN)
            xor_.push_back(call);
    // The vertical line comes first and spans both areas, from 19 to 481; the horizontal one spans
    // the width of the price area at the mouse's height.
    ASSERT_EQ(xor_.size(), 2u);
    EXPECT_EQ(xor_[0].points[0], (Point{drawn.x + 3, 19}));
    EXPECT_EQ(xor_[0].points[1], (Point{drawn.x, 481}));
    EXPECT_EQ(xor_[1].points[0], (Point{5, drawn.y}));
    EXPECT_EQ(xor_[1].points[1], (Point{525, drawn.y}));
    const tagTICKITEM &tick = setup.graph.GetStock().GetTicks()[120];
    const std::vector<QString> texts = textsOf(calls);
    // The expected texts are formatted from the stored tick: 100.5 and 4 give 100.50(4). Its time
    // is 120 seconds after 09:31:00.
    EXPECT_TRUE(contains(texts, QString::asprintf("%.2f(%.0f)", double(tick.price), double(tick.volume))));
    EXPECT_TRUE(contains(texts, QStringLiteral("时间=09:33:00")));
    EXPECT_TRUE(contains(texts, QString::asprintf("价格=%.2f", double(tick.price))));
    EXPECT_TRUE(contains(texts, QString::asprintf("成交量=%.0f", double(tick.volume))));

    // A click beside the ticks removes the cursor.
    setup.graph.SelectTickAt({drawn.x, 490});
    EXPECT_EQ(setup.graph.GetCursorTick(), -1);
}

TEST_F(StockTickGraph, TwoMovesThirtyMillisecondsApartMoveTheCursorOnce) {
    CStockTickGraph::SetMoveClock(testClock);
    TickSetup setup(241);
    setup.paint();
    const Rect &price = setup.graph.GetLayout().priceArea;
    const Point at10{ticklayout::SlotX(price, 10), 100};
    const Point at20{ticklayout::SlotX(price, 20), 100};
    // The first move is handled at 5000. The one at 5030 comes too soon and is dropped, leaving
    // the cursor on 10.
    g_now = 5000;
    setup.graph.OnMouseMove(at10);
    EXPECT_EQ(setup.graph.GetCursorTick(), 10);
    g_now += 30;
    setup.graph.OnMouseMove(at20);
    EXPECT_EQ(setup.graph.GetCursorTick(), 10);
    // Now 50 ms have passed since the last handled move. The time counts from that move, not from
    // the dropped one, or this move would come only 20 ms later.
    g_now += 20;
    setup.graph.OnMouseMove(at20);
    EXPECT_EQ(setup.graph.GetCursorTick(), 20);
    g_now += 100;
    setup.graph.OnMouseMove({700, 100}); // outside the chart: not a move
    setup.graph.OnMouseMove(at20);       // the same point as the last handled one
    EXPECT_EQ(setup.graph.GetCursorTick(), 20);
}

TEST_F(StockTickGraph, NarrowChartTextsStayInsideIt) {
    TickSetup setup(241);
    setup.graph.ToggleLegend();
    setup.graph.OnEndKey();
    // Smaller than the legend box, which reaches down to 83, so only clipping can keep the
    // legend's texts inside the 60 rows. The legend and cursor are switched on to have as many
    // texts as possible to check.
    const Rect narrow{0, 0, 90, 60};
    for (const DrawCall &call : setup.paint(narrow)) {
        if (call.kind != DrawCall::Text)
            continue;
        ASSERT_TRUE(call.clipped) << call.text.toStdString();
        EXPECT_TRUE(call.clip.left >= 0 && call.clip.top >= 0 && call.clip.right <= 90 && call.clip.bottom <= 60)
            << call.text.toStdString();
    }
    // Only a wide chart has room for the price and volume in the strip.
    EXPECT_FALSE(contains(textsOf(setup.paint({0, 0, 400, 300})), QStringLiteral("价格=100.00")));
}

// Every text of a printed chart is in the chart's label font, the crosshair's label too, so the
// printout keeps the screen's proportions; the crosshair's label on a tick at the right edge with
// a large volume, and the oldest tick's time at the left edge, stay whole inside the chart.
TEST_F(StockTickGraph, PrintedTextsKeepTheChartFontAndTheLabelsStayWhole) {
    // The 240 ticks fill slots 0 to 239, so the next one takes slot 240 at the right edge. Its
    // volume of six digits makes the label long, which is the hard case for keeping it whole.
    TickSetup setup(240, 68460);
    setup.add(kBaseTime + 240, 68460, 123456);
    setup.paint();
    const Rect price = setup.graph.GetLayout().priceArea;
    setup.owner.mouse = Point{ticklayout::SlotX(price, 240), 100};
    setup.graph.OnEndKey();
    ASSERT_EQ(setup.graph.GetCursorTick(), 240);
    bool crosshairLabel = false;
    for (const DrawCall &call : setup.paint()) {
        if (call.kind != DrawCall::Text)
            continue;
        // Checked before the alignment is looked at, so the right-aligned texts are held to the
        // same font.
        EXPECT_EQ(call.font.height, chartfont::kLabelHeight) << call.text.toStdString();
        if (call.textAlign & (platform::ui::TA_CENTER | platform::ui::TA_RIGHT))
            continue; // the strips' right-aligned texts have fixed places
        // Half the font height for each character: the 16 characters of the crosshair's label take
        // eight font heights.
        const int width = static_cast<int>(call.text.size()) * call.font.height / 2; // the recording's rule
        EXPECT_GE(call.points[0].x, kChart.left) << call.text.toStdString();
        EXPECT_LE(call.points[0].x + width, kChart.right) << call.text.toStdString();
        crosshairLabel = crosshairLabel || call.text == QStringLiteral("68460.00(123456)");
    }
    // Without this the loop would also pass if the label were not drawn at all.
    EXPECT_TRUE(crosshairLabel);
}

TEST_F(StockTickGraph, LegendAndItsMenu) {
    TickSetup setup(3);
    // Opened with the legend off and again with it on, to show that the check mark is set afresh
    // from the legend flag each time.
    setup.graph.ShowContextMenu({300, 200});
    EXPECT_EQ(setup.owner.menus, 1);
    EXPECT_EQ(setup.owner.shownAt, (Point{300, 200}));
    EXPECT_FALSE(setup.owner.legendChecked);

    setup.graph.ToggleLegend();
    EXPECT_EQ(setup.graph.GetLegendFlag(), 1);
    EXPECT_EQ(setup.owner.invalidates, 1);
    EXPECT_EQ(setup.graph.ShowContextMenu({1, 2}), 1);
    EXPECT_TRUE(setup.owner.legendChecked);

    const std::vector<DrawCall> calls = setup.paint();
    const auto round =
        std::find_if(calls.begin(), calls.end(), [](const DrawCall &call) { return call.kind == DrawCall::RoundRect; });
    ASSERT_NE(round, calls.end());
    // The legend box of 10, 24, 79, 83 drawn in by one pixel on each side. The null brush leaves
    // the chart visible behind it.
    EXPECT_EQ(round->rect, (Rect{11, 25, 78, 82}));
    EXPECT_EQ(round->brush.style, platform::ui::BS_NULL);
    const std::vector<QString> texts = textsOf(calls);
    EXPECT_TRUE(contains(texts, QStringLiteral("— CU2501")));
    EXPECT_TRUE(contains(texts, QStringLiteral("— 成交量")));
}

TEST_F(StockTickGraph, PaintGoesOffscreenUnlessPrinting) {
    TickSetup setup(10);
    RecordingDC screen;
    setup.graph.Draw(&screen, kChart);
    // The chart is composed off screen and reaches the window as one image, so no half-drawn state
    // is seen.
    ASSERT_EQ(screen.Calls().size(), 1u);
    EXPECT_EQ(screen.Calls()[0].kind, DrawCall::Image);
    EXPECT_GT(setup.paint().size(), 10u); // a printer gets the drawing itself

    CStockTickGraph orphan; // no owner: nothing
    RecordingDC dc(true);
    orphan.Draw(&dc, kChart);
    EXPECT_TRUE(dc.Calls().empty());
    // An empty rectangle keeps the last layout.
    setup.graph.Draw(&dc, {0, 0, 0, 0});
    EXPECT_EQ(setup.graph.GetLayout().chart, kChart);
}

TEST_F(StockTickGraph, AProductSwitchDropsTheTicksAndTheCursor) {
    TickSetup setup(241);
    setup.graph.OnEndKey();
    // Setting the same code again returns 1 like a real switch, but must not clear anything.
    EXPECT_EQ(setup.graph.SetProductCode(u"CU2501"), 1); // the same product keeps everything
    EXPECT_EQ(setup.graph.GetCursorTick(), 240);
    EXPECT_EQ(setup.graph.SetProductCode(u"AL2502"), 1);
    EXPECT_EQ(setup.graph.GetStock().GetTicks().GetSize(), 0);
    setup.add(kBaseTime, 50, 1);
    // The new product already has a tick, so -1 shows that the old index 240 was dropped and not
    // clamped to 0.
    EXPECT_EQ(setup.graph.GetCursorTick(), -1);
    EXPECT_EQ(linesIn(setup.paint(), kPriceColour).size(), 1u);
}

// One chart with its crosshair and legend against its expected picture; the texts are masked, as
// their pixels depend on the font renderer.
TEST_F(StockTickGraph, RenderedChartMatchesItsExpectedImage) {
    TickSetup setup(0);
    // Fixed formulas make the picture repeatable: a sine wave of 12 around 3000 with a sawtooth of
    // 0 to 4 on top, and volumes from 2 to 24. Ticks are 3 seconds apart.
    for (int i = 0; i < 241; ++i)
        setup.add(kBaseTime + 3 * i, 3000 + 12 * std::sin(i / 15.0) + (i % 5), 2 + (i * 7) % 23);
    setup.graph.ToggleLegend();
    const Rect rect{0, 0, 400, 300};
    QImage window(rect.width(), rect.height(), QImage::Format_RGB32);
    // Any pixel the chart fails to paint stays black and shows up in the comparison.
    window.fill(Qt::black);
    {
        // The block closes this context before the second one opens on the same image.
        platform::ui::PainterDC dc(window);
        setup.graph.Draw(&dc, rect); // lays out
    }
    const Point point{ticklayout::SlotX(setup.graph.GetLayout().priceArea, 160), 120};
    setup.owner.mouse = point;
    // The cursor is set by a click, so the mouse thinning has no part in this picture.
    setup.graph.SelectTickAt(point);
    ASSERT_GE(setup.graph.GetCursorTick(), 159); // slots overlap on a chart this narrow: the first wins
    {
        platform::ui::PainterDC dc(window);
        setup.graph.Draw(&dc, rect);
    }
    const ticklayout::Layout &layout = setup.graph.GetLayout();
    // The first three rectangles cover the strips above and below the areas and the labels to the
    // right. The last covers the legend's texts but leaves its frame to be compared.
    const QImage masked = charttest::maskRects(window, {{0, 0, rect.right, layout.priceArea.top},
                                                        {0, layout.volumeArea.bottom, rect.right, rect.bottom},
                                                        {layout.priceArea.right + 1, 0, rect.right, rect.bottom},
                                                        {20, 27, 77, 70}});
    const QString difference = charttest::compareWithExpected(masked, QStringLiteral("tick-chart-crosshair-legend"));
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
}

// ---- with the pump ----

namespace {

using namespace std::chrono_literals;
using charttest::runEventsUntil;

// The data store's contract: the ticks of the product asked for, after the first `have`.
struct TickSource {
    // Guards the records, because the test adds ticks while the data thread is fetching.
    std::mutex mutex;
    std::map<std::u16string, std::vector<tagTICKDATA>> records;
    void add(const std::u16string &code, uint32_t time, float price) {
        std::lock_guard lock(mutex);
        records[code].push_back({20260314u, time, price, 1});
    }
};
// The callback is a plain function without a context argument, so it finds its source here. It
// must be set before the data thread starts and cleared only after it has stopped.
TickSource *g_ticks = nullptr;

// Appends the ticks after the first `have` and returns 1; returns 0 without a list or with nothing
// new. With 5 held and `have` at 3, the last two are appended. An unknown code gets an empty
// record and so returns 0.
int fetchTicks(uint32_t have, tagDBFETCHREQUEST *request) {
    std::lock_guard lock(g_ticks->mutex);
    const std::vector<tagTICKDATA> &held = g_ticks->records[std::u16string(request->code)];
    if (!request->tickList || held.size() <= have)
        return 0;
    request->tickList->insert(request->tickList->end(), held.begin() + have, held.end());
    return 1;
}

} // namespace

TEST_F(StockTickGraph, ThePumpFillsTheTicksOfTheProductOnShow) {
    platform::ui::GuiBridge bridge;
    // Set before the data thread starts, and unset at the end because the bridge lives on this
    // function's stack.
    platform::ui::GuiBridge::setInstance(&bridge);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    GetStProfile().workDirectory = folder.path().toStdString();
    TickSource source;
    g_ticks = &source;
    for (uint32_t i = 0; i < 5; ++i)
        source.add(u"CU2501", 93100 + i, 3000.0f + static_cast<float>(i));
    source.add(u"AL2502", 93100, 50.0f);
    source.add(u"AL2502", 93101, 51.0f);
    {
        // The inner block destroys the graph and its owner before the source and the bridge are
        // taken away.
        TickOwner owner;
        CStockTickGraph graph;
        graph.SetOwner(&owner);
        // Stands in for a view: the notice alone fills nothing, the graph takes over the new ticks
        // in OnNewData.
        owner.onDataArrived = [&graph] { graph.OnNewData(); };
        graph.SetFetchCallback(fetchTicks);
        graph.GetDbContainer().SetPollInterval(1ms);
        graph.StartDataThread();
        graph.SetProductCode(u"CU2501");
        graph.PrepareData();
        // The reference is kept across the product switch, so the graph must empty and refill this
        // same array.
        const CTickItemArray &ticks = graph.GetStock().GetTicks();
        // Events have to be run while waiting, since the ticks reach the graph on this thread
        // through them.
        ASSERT_TRUE(runEventsUntil([&] { return ticks.GetSize() == 5; }));
        // At least one, as the five ticks may come in one delivery or in several.
        EXPECT_GE(owner.dataArrivals, 1);
        EXPECT_GE(owner.invalidates, 1);
        EXPECT_EQ(graph.GetDbContainer().GetRequestKType(), KTYPE_TICK);

        graph.OnEndKey();
        source.add(u"CU2501", 93105, 3005.0f); // fetched perhaps, never shown
        graph.SetProductCode(u"AL2502");
        EXPECT_EQ(graph.GetCursorTick(), -1);
        bool firstProductSeen = false;
        ASSERT_TRUE(runEventsUntil([&] {
            // Looks at the ticks between rounds of events, so a passing mix-up is caught too.
            // Prices near 3000 belong to the first product and those near 50 to the second, so
            // 1000 separates them.
            for (int i = 0; i < ticks.GetSize(); ++i)
                firstProductSeen = firstProductSeen || ticks[i].price >= 1000;
            return ticks.GetSize() == 2;
        }));
        EXPECT_FALSE(firstProductSeen);
        EXPECT_EQ(ticks[1].price, 51.0f);
        // Ends the fetching while the graph, the owner and the source are all still there.
        graph.GetDbContainer().Stop();
    }
    g_ticks = nullptr;
    platform::ui::GuiBridge::setInstance(nullptr);
}
