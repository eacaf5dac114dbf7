// The chart drawing primitives: their pixels on a QImage where the pixels are the point (dashes,
// grid lines, a pane drawn as nothing), and their calls through the recording context where text
// is (axis labels, the font DrawTextAt selects and gives back).
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "Quorvex/charts/ChartPrimitives.h"
#include "tests/charts/ChartTestSupport.h"

using namespace platform;
using namespace platform::ui;
using charttest::role;

namespace {

// Checks each primitive in one of two ways. Pixel tests paint on a small white image, collect what
// is no longer white and compare it with a hand-written list of points; call tests let a
// RecordingDC keep the texts, lines and frames with the pen, font and colours in force. Both also
// look at the state a primitive leaves behind: pen, font and alignment come back as the caller had
// them, while text and background colours stay changed. SetUp installs a scheme of differing
// colours, so a wrong role shows up as a wrong colour.
class ChartPrimitives : public testing::Test {
protected:
    void SetUp() override { charttest::installDistinctScheme(); }
};

constexpr COLORREF kInk = 0x00000000;
constexpr COLORREF kPaper = 0x00FFFFFF;

// Scans row by row and left to right, and the result is compared as a vector, so expected points
// must be listed in that same order.
std::vector<Point> painted(const QImage &image) {
    std::vector<Point> result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (refFromPixel(image.pixel(x, y)) != kPaper)
                result.push_back({x, y});
    return result;
}

// Expands a compact list: {5, {0, 1}} gives (0, 5) and (1, 5), while with byColumn {3, {0, 1}}
// gives (3, 0) and (3, 1).
std::vector<Point> points(std::initializer_list<std::pair<int, std::vector<int>>> rows, bool byColumn = false) {
    std::vector<Point> result;
    for (const auto &[fixed, values] : rows)
        for (int v : values)
            result.push_back(byColumn ? Point{fixed, v} : Point{v, fixed});
    return result;
}

} // namespace

// The role is 26 plus n modulo 6, with the remainder kept non-negative: 7 gives 27 and -1 gives
// 31. A plain C++ % would yield -1 there and leave the range 26..31.
TEST_F(ChartPrimitives, LineColoursCycleThroughSixRoles) {
    const std::pair<int, int> cases[] = {{0, 26}, {1, 27}, {4, 30}, {5, 31}, {6, 26}, {7, 27}, {-1, 31}, {-6, 26}};
    for (const auto &[n, expectedRole] : cases)
        EXPECT_EQ(GetLineColor(n), role(expectedRole)) << n;
}

TEST_F(ChartPrimitives, PixelsOfDashesGridsAndEmptyPanes) {
    struct Case {
        const char *what;
        std::function<void(CDC *)> draw;
        std::vector<Point> pixels;
    };
    // A dash is three pixels on and three off, and the end point is excluded: to x = 10 it paints
    // 0..2 and 6..8, to x = 8 it stops after 7. Grid lines divide the height in whole pixels from
    // the top, so 100 / 3 = 33 puts them at 10, 43 and 76, with none at the bottom, 110. Lines
    // drawn backwards, a grid of no height or no lines, and a pane with no room below its title
    // paint nothing.
    const std::vector<Case> cases = {
        {"dashes to (10, 5)", [](CDC *dc) { DrawDashedLine(dc, kInk, 0, 5, 10, 5); },
         points({{5, {0, 1, 2, 6, 7, 8}}})},
        {"dashes to (8, 5)", [](CDC *dc) { DrawDashedLine(dc, kInk, 0, 5, 8, 5); }, points({{5, {0, 1, 2, 6, 7}}})},
        {"right to left", [](CDC *dc) { DrawDashedLine(dc, kInk, 10, 5, 0, 5); }, {}},
        {"bottom to top", [](CDC *dc) { DrawDashedLine(dc, kInk, 3, 10, 3, 0); }, {}},
        {"top to bottom", [](CDC *dc) { DrawDashedLine(dc, kInk, 3, 0, 3, 10); },
         points({{3, {0, 1, 2, 6, 7, 8}}}, true)},
        {"45 degrees", [](CDC *dc) { DrawDashedLine(dc, kInk, 0, 0, 8, 8); }, {{0, 0}, {1, 1}, {2, 2}, {6, 6}, {7, 7}}},
        {"grid of three", [](CDC *dc) { DrawGridLines(dc, kInk, 3, 0, 10, 4, 110); },
         points({{10, {0, 1, 2}}, {43, {0, 1, 2}}, {76, {0, 1, 2}}})},
        {"grid without height", [](CDC *dc) { DrawGridLines(dc, kInk, 3, 0, 10, 4, 10); }, {}},
        {"grid without lines", [](CDC *dc) { DrawGridLines(dc, kInk, 0, 0, 10, 4, 110); }, {}},
        {"pane as tall as its title",
         [](CDC *dc) {
             EXPECT_EQ(DrawPaneFrame(dc, 17, 3, 1, 2, Rect{2, 2, 18, 19}, 10, 20), 0);
         },
         {}},
    };
    for (const Case &c : cases) {
        QImage image(20, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter context before painted() reads the image.
            PainterDC dc(image);
            // Differs from the ink, so a primitive that left its own pen selected would fail the
            // check after the draw.
            const Pen pen{PS_SOLID, 1, 0x123456};
            dc.SelectPen(pen);
            c.draw(&dc);
            EXPECT_EQ(dc.CurrentPen(), pen) << c.what;
        }
        EXPECT_EQ(painted(image), c.pixels) << c.what;
    }
}

TEST_F(ChartPrimitives, AxisLabelsStandOnTheGridLinesFromLoAtTheBottom) {
    for (int withBottom : {1, 0}) {
        RecordingDC dc;
        dc.SelectFont(Font{chartfont::Face(), 12});
        dc.SetTextAlign(TA_RIGHT);
        DrawAxisLabels(&dc, role(25), 5, 100, 30, withBottom, 2, 10.0, 20.0, 200);
        const auto texts = dc.CallsOf(DrawCall::Text);
        const QStringList all = {"10.00", "12.00", "14.00", "16.00", "18.00", "20.00"};
        // An assertion that stops the test, because k is used below to index the list of six
        // expected texts.
        ASSERT_EQ(texts.size(), withBottom ? 6u : 5u);
        for (size_t k = 0; k < texts.size(); ++k) {
            // Without the bottom label the first text is "12.00", so the index into the expected
            // list moves up by one.
            const int i = static_cast<int>(k) + (withBottom ? 0 : 1);
            EXPECT_EQ(texts[k].text, all[i]);
            EXPECT_EQ(texts[k].textColour, role(25));
            EXPECT_EQ(texts[k].textAlign, TA_LEFT | TA_TOP);
            // Five steps over 200 pixels are 40 each: "10.00" has its top at 30 + 200 - 7 = 223
            // and "20.00" at 30 - 7 = 23.
            EXPECT_EQ(texts[k].points[0].y, 30 + (200 * (5 - i)) / 5 - 7);
            EXPECT_EQ(texts[k].points[0].x, 100 - dc.GetTextExtent(all[i]).cx - 1);
        }
        EXPECT_EQ(dc.GetTextAlign(), static_cast<unsigned>(TA_RIGHT));
        EXPECT_EQ(dc.GetTextColor(), role(25));
    }
}

TEST_F(ChartPrimitives, DrawTextAtWritesInTheTextFontAndGivesBackTheFontItFound) {
    RecordingDC dc;
    const Font callerFont{QStringLiteral("caller"), 20};
    dc.SelectFont(callerFont);
    // GetChartFont selects the chart font and hands back the one it replaced. Selecting that again
    // restores the caller's font and returns the chart font, whose height is checked.
    const Font before = GetChartFont(&dc, chartfont::kLabelHeight);
    EXPECT_EQ(before, callerFont);
    EXPECT_EQ(dc.SelectFont(before).height, chartfont::kLabelHeight);
    dc.SetTextAlign(TA_CENTER);

    EXPECT_EQ(DrawTextAt(&dc, 4, 6, QStringLiteral("MA"), role(15), role(24)), 1);
    const auto texts = dc.CallsOf(DrawCall::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].font, (Font{chartfont::Face(), chartfont::kTextHeight}));
    EXPECT_EQ(texts[0].textAlign, TA_LEFT | TA_TOP);
    EXPECT_EQ(texts[0].points[0], (Point{4, 6}));
    EXPECT_EQ(dc.CurrentFont(), callerFont);
    EXPECT_EQ(dc.GetTextAlign(), static_cast<unsigned>(TA_CENTER));
    EXPECT_EQ(dc.GetBkColor(), role(15));
    EXPECT_EQ(dc.GetTextColor(), role(24));
}

TEST_F(ChartPrimitives, PaneFrameOutlinesGridsAndLabelsThePaneBelowItsTitle) {
    RecordingDC dc;
    const Font callerFont{QStringLiteral("caller"), 9};
    dc.SelectFont(callerFont);
    const Rect pane{100, 20, 300, 137}; // value area 37..137, 100 high
    EXPECT_EQ(DrawPaneFrame(&dc, 17, 5, 0, 0, pane, 0.0, 50.0), 1);

    const auto frames = dc.CallsOf(DrawCall::Frame);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rect, pane);
    EXPECT_EQ(frames[0].colour, role(16));
    // Five dashed grid lines from the top of the value area, every 20 pixels.
    std::set<int> gridRows;
    // A dashed line may be recorded as several short lines; the set reduces them to one entry per
    // row.
    for (const DrawCall &line : dc.CallsOf(DrawCall::Line)) {
        EXPECT_EQ(line.pen.colour, role(16));
        gridRows.insert(line.points[0].y);
    }
    EXPECT_EQ(gridRows, (std::set<int>{37, 57, 77, 97, 117}));
    const auto labels = dc.CallsOf(DrawCall::Text);
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels.front().text, QStringLiteral("10"));
    // Labels run upwards from the lowest. The one for 0 at the bottom is left out, so the first is
    // "10", one 20-pixel step above the bottom: 37 + 80 = 117, less 7.
    EXPECT_EQ(labels.front().points[0].y, 37 + 80 - 7);
    EXPECT_EQ(labels.back().text, QStringLiteral("50"));
    EXPECT_EQ(labels.back().font, (Font{chartfont::Face(), chartfont::kLabelHeight}));
    EXPECT_EQ(labels.back().bkColour, role(15));
    EXPECT_EQ(dc.CurrentFont(), callerFont);
    EXPECT_EQ(dc.GetBkColor(), role(15));
    EXPECT_EQ(dc.GetTextColor(), role(25));
}
