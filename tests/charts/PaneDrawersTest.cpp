// The indicator panes of the professional engine through the recording device context, one table
// over the generic members: the frame's label count and decimals, the title, the curves inside
// the value band; MIKE's empty pane and a pane no taller than its title.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <set>

#include "Quorvex/charts/ChartKeys.h"
#include "Quorvex/charts/ChartPrimitives.h"
#include "Quorvex/charts/PaneDrawers.h"
#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "tests/charts/ChartTestSupport.h"
#include "tests/charts/StockGraphTestSupport.h"

using charttest::EngineSetup;
using charttest::role;
using platform::ui::DrawCall;
using platform::ui::RecordingDC;

namespace {

struct PaneCase {
    int id;
    int labels;   // value labels left of the pane
    int decimals; // of each value label
    int curves;   // drawn in roles 26, 27, ... in turn
};

const PaneCase kCases[] = {
    {10, 5, 0, 1}, {12, 5, 0, 2}, {13, 5, 0, 2}, {14, 5, 0, 1}, {15, 5, 0, 2}, {16, 3, 0, 1}, {17, 3, 0, 3},
    {18, 5, 0, 1}, {20, 3, 0, 1}, {21, 5, 2, 2}, {22, 5, 0, 1}, {23, 5, 0, 1}, {24, 5, 0, 1}, {25, 5, 0, 1},
    {26, 5, 0, 3}, {27, 5, 0, 1}, {28, 5, 0, 2}, {29, 5, 2, 1}, {30, 5, 0, 2}, {31, 5, 0, 4}, {32, 5, 0, 2},
    {33, 5, 0, 2}, {35, 5, 0, 2}, {36, 5, 0, 5}, {37, 5, 2, 2}, {38, 5, 2, 2}, {39, 5, 2, 2}, {40, 5, 2, 1},
    {41, 5, 2, 2}, {42, 5, 2, 2}, {43, 5, 2, 1}, {44, 5, 2, 1}, {45, 5, 2, 2}, {46, 5, 2, 2}, {47, 5, 2, 4},
    {48, 5, 0, 1}, {49, 5, 2, 1}, {50, 5, 0, 2}, {51, 5, 0, 2}, {53, 5, 0, 2},
};

class IndicatorPanes : public testing::Test {
protected:
    // The tests tell grid, curves and columns apart by colour alone, so the scheme is installed
    // before each of them.
    void SetUp() override { charttest::installDistinctScheme(); }
};

// A series that moves both ways, so that every indicator has values and a range.
void addSwingingBars(CStockGraph &graph, int count) {
    // The old bars are cleared first, so the series holds exactly count bars with the keys 1 to
    // count.
    CKData &k = graph.GetStock().GetKData(KTYPE_MIN1);
    k.Clear();
    for (int i = 0; i < count; ++i) {
        // The remainders by 7 and 3 make the close rise and fall in a cycle of 21 bars: 102 at i =
        // 2, 118 at i = 6. The volume has its own cycle of 35 bars.
        tagKLINEDATA bar = charttest::keyedBar(static_cast<uint32_t>(i + 1), 100.0f + (i % 7) * 3 - (i % 3) * 2,
                                               1000.0f + (i % 5) * 300 + (i % 7) * 70);
        // High and low keep at least 2 away from the close, while the open is only 1 away, so each
        // bar stays consistent. Odd bars open above their close and fall; even ones rise.
        bar.high = bar.close + 2 + i % 4;
        bar.low = bar.close - 2 - i % 3;
        bar.open = bar.close + ((i % 2) ? 1.0f : -1.0f);
        k.Add(bar);
    }
    // The bars were changed directly in the stock's series, so the graph has to prepare its data
    // again and then its visible range before anything is drawn or read from the geometry.
    graph.PrepareData();
    graph.PrepareVisibleRange();
}

// The value labels left of the pane: how many, and their decimals.
void expectValueLabels(const RecordingDC &dc, const platform::Rect &pane, int count, int decimals) {
    // The second group holds the digits after the point and is empty for a whole number, so its
    // length is the count of decimals. The anchors keep out texts that merely contain a number,
    // such as a title or a legend.
    const QRegularExpression number(QStringLiteral("^-?\\d+(\\.(\\d+))?$"));
    int labels = 0;
    for (const DrawCall &t : dc.CallsOf(DrawCall::Text)) {
        const auto m = number.match(t.text);
        // A number drawn at or right of the pane's left edge is no value label and is not counted.
        if (m.hasMatch() && t.points[0].x < pane.left) {
            ++labels;
            EXPECT_EQ(m.captured(2).size(), decimals) << t.text.toStdString();
        }
    }
    EXPECT_EQ(labels, count);
}

TEST_F(IndicatorPanes, EveryGenericMemberDrawsItsFrameCurvesAndTitle) {
    for (const PaneCase &c : kCases) {
        SCOPED_TRACE(c.id);
        // The list of sub charts is set before the engine is built, so that its layout has the one
        // pane asserted below.
        charttest::setSubChartList({static_cast<uint32_t>(c.id)});
        EngineSetup<CStockGraph> setup(0, {0, 0, 800, 600});
        addSwingingBars(setup.graph, 150);
        ASSERT_EQ(setup.graph.GetLayout().panes.size(), 1u);
        const platform::Rect pane = setup.graph.GetLayout().panes[0];

        RecordingDC body;
        // The third argument chooses the pass: 0 paints the body, 1 the title only.
        setup.graph.DrawTechnique(&body, c.id, 0, pane);
        expectValueLabels(body, pane, c.labels, c.decimals);
        bool titled = false;
        // The curves' roles, each with a segment inside the value band, and no other role there.
        std::set<platform::ui::COLORREF> inBand, expected;
        // Curve k is drawn in role 26 + k, so a pane with five curves must show exactly the roles
        // 26 to 30.
        for (int k = 0; k < c.curves; ++k)
            expected.insert(role(26 + k));
        for (const DrawCall &l : body.CallsOf(DrawCall::Line)) {
            const bool inside = std::all_of(l.points.begin(), l.points.end(), [&](const platform::Point &p) {
                // The top 17 pixels belong to the title and the value band starts below them. A
                // segment counts only if all its points are inside.
                return p.y >= pane.top + 17 && p.y <= pane.bottom && p.x >= pane.left && p.x <= pane.right;
            });
            if (inside && l.pen.colour != role(16)) // the grid
                inBand.insert(l.pen.colour);
        }
        // Comparing the sets finds a curve that is absent as well as a colour that does not belong
        // in the band.
        EXPECT_EQ(inBand, expected);

        RecordingDC title;
        setup.graph.DrawTechnique(&title, c.id, 1, pane);
        const QString shortName = QString::fromStdU16String(TechniqueShortName(c.id));
        for (const DrawCall &t : title.CallsOf(DrawCall::Text))
            titled = titled || t.text.contains(shortName);
        EXPECT_TRUE(titled);
        // The title pass draws no curve.
        for (const DrawCall &l : title.CallsOf(DrawCall::Line))
            EXPECT_NE(l.pen.colour, role(26));
        // Without a cursor the title shows the last bar's values; with one, the cursor bar's.
        const tagCHARTGEOMETRY &g = setup.graph.Geometry();
        auto titleAt = [&](int cursor) {
            setup.graph.SetVisibleRange(g.firstVisible, g.lastVisible, cursor);
            RecordingDC dc;
            setup.graph.DrawTechnique(&dc, c.id, 1, pane);
            return charttest::TextsOf(dc);
        };
        const std::vector<QString> withoutCursor = titleAt(-1);
        // A cursor of -1 means none, and 149 is the last of the 150 bars, so both titles must read
        // the same.
        EXPECT_EQ(withoutCursor, titleAt(149));
        // Some cursor bar before the last shows other values.
        bool follows = false;
        // An indicator may show the same figures on neighbouring bars, so up to 29 earlier bars
        // are tried and the search ends at the first that differs.
        for (int cursor = 148; cursor >= 120 && !follows; --cursor)
            follows = titleAt(cursor) != withoutCursor;
        EXPECT_TRUE(follows);
    }
}

TEST_F(IndicatorPanes, WithoutVisibleBarsOnlyTheFixedRangesDrawAFrame) {
    for (const PaneCase &c : kCases) {
        SCOPED_TRACE(c.id);
        charttest::setSubChartList({static_cast<uint32_t>(c.id)});
        EngineSetup<CStockGraph> setup(0, {0, 0, 800, 600});
        const platform::Rect pane = setup.graph.GetLayout().panes[0];
        RecordingDC dc;
        // The drawer is called directly, with the pass before the id, because DrawTechnique would
        // paint the background first and the recording would never be empty.
        DrawTechGeneric(setup.graph, &dc, 0, c.id, pane);
        // These indicators have a value range that does not depend on the bars, so their frame can
        // be drawn without data. The others have no range to label and draw nothing.
        const bool fixed = c.id == TECH_PSY || c.id == TECH_MFI || c.id == TECH_VRSI || c.id == TECH_NVRSI ||
                           c.id == TECH_R || c.id == TECH_RSI || c.id == TECH_DPER;
        EXPECT_EQ(!dc.Calls().empty(), fixed);
        // Even a pane with a frame has no curve, as there are no values to join.
        for (const DrawCall &l : dc.CallsOf(DrawCall::Line))
            EXPECT_NE(l.pen.colour, role(26));
    }
}

TEST_F(IndicatorPanes, MikeAndAPaneAsTallAsItsTitleShowOnlyTheEnginesPaint) {
    charttest::setSubChartList({TECH_MIKE});
    EngineSetup<CStockGraph> setup(0, {0, 0, 800, 600});
    addSwingingBars(setup.graph, 150);
    platform::Rect pane = setup.graph.GetLayout().panes[0];
    // MIKE draws neither body nor title: the body pass leaves the three calls of the engine and
    // the title pass none.
    for (int titleOnly : {0, 1}) {
        RecordingDC dc;
        setup.graph.DrawTechnique(&dc, TECH_MIKE, titleOnly, pane);
        EXPECT_EQ(dc.Calls().size(), titleOnly ? 0u : 3u); // background, label strip, outline
    }
    // A height of 17 is used up by the title row, which leaves a value band of no height.
    pane.bottom = pane.top + 17;
    for (int id : {TECH_KDJ, TECH_PSY}) {
        RecordingDC dc;
        setup.graph.DrawTechnique(&dc, id, 0, pane);
        setup.graph.DrawTechnique(&dc, id, 1, pane);
        // Both passes record into the same context, so a total of three means that the title pass
        // added nothing.
        EXPECT_EQ(dc.Calls().size(), 3u);
    }
}

// The x of the columns (vertical lines in the column roles) of a pass.
std::vector<DrawCall> columnsOf(const RecordingDC &dc) {
    std::vector<DrawCall> columns;
    // A column is told from a curve by its role, 17 or 18, and by its two ends sharing one x. The
    // ends keep the order in which they were drawn; the zero level tests rely on the first one.
    for (const DrawCall &l : dc.CallsOf(DrawCall::Line))
        if ((l.pen.colour == role(17) || l.pen.colour == role(18)) && l.points[0].x == l.points[1].x)
            columns.push_back(l);
    return columns;
}

TEST_F(IndicatorPanes, MacdVmacdAndCvColumnsStayInTheBandAndStartAtTheSecondValue) {
    for (int id : {TECH_MACD, TECH_VMACD, TECH_CV}) {
        SCOPED_TRACE(id);
        charttest::setSubChartList({static_cast<uint32_t>(id)});
        EngineSetup<CStockGraph> setup(0, {0, 0, 800, 600});
        addSwingingBars(setup.graph, 150);
        const tagCHARTGEOMETRY &g = setup.graph.Geometry();
        const platform::Rect pane = setup.graph.GetLayout().panes[0];
        RecordingDC body;
        setup.graph.DrawTechnique(&body, id, 0, pane);
        const std::vector<DrawCall> columns = columnsOf(body);
        ASSERT_FALSE(columns.empty());
        int firstCentre = 0;
        // A null output is one the caller does not want; the centre is needed because columns are
        // drawn on it.
        ASSERT_TRUE(g.GetBarRect(g.firstVisible, nullptr, nullptr, nullptr, &firstCentre));
        for (const DrawCall &c : columns) {
            // Columns begin at the second value, so none may stand on the centre of the first
            // visible bar.
            EXPECT_NE(c.points[0].x, firstCentre) << "the first bar with a value has no column";
            for (const platform::Point &p : c.points) {
                EXPECT_GE(p.y, pane.top + 17);
                EXPECT_LE(p.y, pane.bottom);
            }
        }
        RecordingDC title;
        setup.graph.DrawTechnique(&title, id, 1, pane);
        const QString name = QString::fromStdU16String(TechniqueShortName(id));
        bool titled = false, legend = false;
        for (const DrawCall &t : title.CallsOf(DrawCall::Text)) {
            // The title must equal the short name exactly, so a legend that starts with the same
            // name cannot pass for it.
            titled = titled || t.text == name;
            // The legend starts either with its EMA entry or with the name followed by two blanks,
            // depending on the indicator.
            legend = legend || t.text.startsWith("EMA(") || t.text.startsWith(name + "  ");
        }
        EXPECT_TRUE(titled);
        EXPECT_TRUE(legend);
    }
}

TEST_F(IndicatorPanes, AMacdPaneNarrowerThan300PixelsHasATitleButNoLegend) {
    charttest::setSubChartList({TECH_MACD});
    EngineSetup<CStockGraph> setup(0, {0, 0, 800, 600});
    addSwingingBars(setup.graph, 150);
    platform::Rect pane = setup.graph.GetLayout().panes[0];
    // One pixel below the 300 that the legend needs; the title does not depend on the width.
    pane.right = pane.left + 299;
    RecordingDC title;
    setup.graph.DrawTechnique(&title, TECH_MACD, 1, pane);
    bool titled = false;
    for (const DrawCall &t : title.CallsOf(DrawCall::Text)) {
        titled = titled || t.text == "MACD";
        EXPECT_FALSE(t.text.startsWith("EMA("));
    }
    EXPECT_TRUE(titled);
}

} // namespace

namespace {

// This is a base class for the sake of order: bases are constructed before members, so the list is
// set by the time OnePane builds its engine.
struct SubChartList {
    explicit SubChartList(int id) { charttest::setSubChartList({static_cast<uint32_t>(id)}); }
};

// The pane of a one-pane professional chart over swinging bars, its cursor on `cursor`.
struct OnePane : SubChartList {
    explicit OnePane(int id, int cursor = -1) : SubChartList(id), setup(0, {0, 0, 800, 600}) {
        // The bars come first, because preparing them settles the visible range that is passed
        // back with the cursor.
        addSwingingBars(setup.graph, 150);
        const tagCHARTGEOMETRY &g = setup.graph.Geometry();
        setup.graph.SetVisibleRange(g.firstVisible, g.lastVisible, cursor);
        // The layout is read last, and at() throws if the list did not give the chart a pane.
        pane = setup.graph.GetLayout().panes.at(0);
    }
    EngineSetup<CStockGraph> setup;
    platform::Rect pane;
};

std::vector<DrawCall> fillsIn(const RecordingDC &dc, platform::ui::COLORREF colour) {
    std::vector<DrawCall> fills;
    for (const DrawCall &c : dc.CallsOf(DrawCall::Fill))
        if (c.colour == colour)
            fills.push_back(c);
    return fills;
}

// Returns the first text with this start, or null if there is none. The pointer refers to the
// recorded calls, so it may be used only while dc lives and records nothing more.
const DrawCall *textStarting(const RecordingDC &dc, const QString &start) {
    for (const DrawCall &t : dc.Calls())
        if (t.kind == DrawCall::Text && t.text.startsWith(start))
            return &t;
    return nullptr;
}

// An HSL with values, as the product information the catalogue's needs is not there yet.
class ValuedHSL : public CHSL {
public:
    using CHSL::CHSL;
    // The values cycle through 1, 2, 3 and 4 with the bar index. A null value pointer only asks
    // whether the bar has a value, and an index that BeginCompute refuses has none.
    int Compute1(double *value, int i, int) override {
        if (!BeginCompute(i))
            return 0;
        if (value)
            *value = 1 + i % 4;
        return 1;
    }
};

class OwnFigurePanes : public IndicatorPanes {
protected:
    // The profile is shared by the whole test program and one test empties its list of volume
    // days. Restoring it here also works when an assertion has ended the test early.
    void TearDown() override {
        CTechniqueParamSet defaults;
        GetStProfile().paramSet.volume.CopyParams(defaults.volume);
    }
};

TEST_F(OwnFigurePanes, FrameCountsAndDecimals) {
    // Only labels and decimals are read from these rows; the curve count is left at 0.
    const PaneCase cases[] = {{TECH_MACD, 5, 2, 0}, {TECH_VOLUME, 3, 0, 0}, {TECH_VMACD, 5, 2, 0}, {TECH_CV, 5, 0, 0}};
    for (const PaneCase &c : cases) {
        SCOPED_TRACE(c.id);
        OnePane p(c.id);
        RecordingDC body;
        p.setup.graph.DrawTechnique(&body, c.id, 0, p.pane);
        expectValueLabels(body, p.pane, c.labels, c.decimals);
    }
    // HSL needs an object that yields values, so its drawer is called directly with one instead of
    // going through the table.
    OnePane p(TECH_HSL);
    ValuedHSL hsl(&p.setup.graph.GetKData());
    RecordingDC body;
    DrawTechHSL(p.setup.graph, &body, 0, p.pane, &hsl);
    expectValueLabels(body, p.pane, 5, 2);
}

TEST_F(OwnFigurePanes, VolumeBarsAverageLinesLabelsInHundredsAndLegend) {
    OnePane p(TECH_VOLUME, 140);
    CStockGraph &graph = p.setup.graph;
    const tagCHARTGEOMETRY &g = graph.Geometry();
    RecordingDC body;
    graph.DrawTechnique(&body, TECH_VOLUME, 0, p.pane);
    // One pure blue bar per visible bar, from its volume down to the pane's last row.
    const std::vector<DrawCall> bars = fillsIn(body, 0x00FF0000);
    // An assertion, as a wrong number of bars would make the checks of their position pointless.
    ASSERT_EQ(static_cast<int>(bars.size()), g.lastVisible - g.firstVisible + 1);
    for (const DrawCall &b : bars) {
        EXPECT_GE(b.rect.top, p.pane.top + 17);
        EXPECT_EQ(b.rect.bottom, p.pane.bottom - 1);
    }
    // The average lines of 5 and 10 bars in curve colours 0 and 1.
    int lines[2] = {};
    for (const DrawCall &l : body.CallsOf(DrawCall::Line))
        for (int j : {0, 1})
            lines[j] += l.pen.colour == GetLineColor(j);
    EXPECT_GT(lines[0], 0);
    EXPECT_GT(lines[1], 0);
    // The top value label reads a hundredth of the range's top.
    double lo = 0, hi = 0;
    // The range is computed over the same visible bars as the drawing, so hi is the value behind
    // the top label: for a hi of 3200 the label reads 32.
    ASSERT_TRUE(graph.GetTechniques().volume.ValueRange(g.firstVisible, g.lastVisible, &lo, &hi));
    EXPECT_NE(textStarting(body, QString::asprintf("%.0f", hi * 0.01)), nullptr);

    RecordingDC title;
    graph.DrawTechnique(&title, TECH_VOLUME, 1, p.pane);
    double average = 0;
    // The average is taken at bar 140, where the cursor stands, and not at the last bar.
    ASSERT_TRUE(graph.GetTechniques().volume.ComputeForDays(&average, 140, 5, 0));
    const DrawCall *legend = textStarting(title, QStringLiteral("5MV "));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->text, QString::asprintf("5MV %.0f", average)); // in full, not in hundreds
    // The first legend entry starts 70 pixels from the left, which leaves room for the title
    // before it.
    EXPECT_EQ(legend->points[0], (platform::Point{p.pane.left + 70, p.pane.top + 1}));
    EXPECT_EQ(legend->textColour, GetLineColor(0));
    EXPECT_NE(textStarting(title, QStringLiteral("VOLUME")), nullptr);
    EXPECT_NE(textStarting(title, QStringLiteral("10MV ")), nullptr);
}

TEST_F(OwnFigurePanes, VolumeWithoutDaysAndAnAverageWithoutValueAtTheCursor) {
    // With no days there are no average lines, and the volume bars are not drawn either.
    technique::setDaysList(GetStProfile().paramSet.volume.daysList, {});
    {
        OnePane p(TECH_VOLUME);
        RecordingDC dc;
        p.setup.graph.DrawTechnique(&dc, TECH_VOLUME, 0, p.pane);
        p.setup.graph.DrawTechnique(&dc, TECH_VOLUME, 1, p.pane);
        EXPECT_TRUE(fillsIn(dc, 0x00FF0000).empty());
        for (const DrawCall &l : dc.CallsOf(DrawCall::Line))
            EXPECT_NE(l.pen.colour, GetLineColor(0));
        EXPECT_NE(textStarting(dc, QStringLiteral("VOLUME")), nullptr);
        EXPECT_EQ(textStarting(dc, QStringLiteral("0")), nullptr) << "no bottom label";
        int labels = 0;
        // Here the texts are counted by position alone, without asking for a number, so a label of
        // another form would be found too.
        for (const DrawCall &t : dc.CallsOf(DrawCall::Text))
            labels += t.points[0].x < p.pane.left;
        EXPECT_EQ(labels, 2 * 3); // both passes draw the frame
    }
    // The 5-bar average has no value at bar 2; the 1-bar entry keeps its place.
    technique::setDaysList(GetStProfile().paramSet.volume.daysList, {5, 1});
    OnePane p(TECH_VOLUME);
    CStockGraph &graph = p.setup.graph;
    // The 5-bar average needs bars 0 to 4, so at bar 2 it has no value, while the 1-bar average is
    // simply that bar's own volume.
    graph.SetVisibleRange(0, 60, 2);
    RecordingDC title;
    graph.DrawTechnique(&title, TECH_VOLUME, 1, p.pane);
    EXPECT_EQ(textStarting(title, QStringLiteral("5MV")), nullptr);
    const DrawCall *one = textStarting(title, QStringLiteral("1MV "));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->text, QString::asprintf("1MV %.0f", graph.GetKData()[2].volume));
    // Entries are 100 pixels apart by their place in the list. The second stays at 170 although
    // nothing is drawn at 70.
    EXPECT_EQ(one->points[0].x, p.pane.left + 70 + 100);
}

TEST_F(OwnFigurePanes, HslBarsWithAProjectionBarTitleAndLegend) {
    OnePane p(TECH_HSL);
    CStockGraph &graph = p.setup.graph;
    // The catalogue's HSL yields nothing: the pane keeps what the engine painted.
    for (int titleOnly : {0, 1}) {
        RecordingDC dc;
        graph.DrawTechnique(&dc, TECH_HSL, titleOnly, p.pane);
        EXPECT_EQ(dc.Calls().size(), titleOnly ? 0u : 3u);
    }
    graph.MoveCursorTo(graph.GetKData().GetSize() - 1, 0, 0);
    // Moving right from the last bar appends a projection bar at index 150 and puts the cursor on
    // it; the assertion below confirms this before the bar is used.
    OnChartKey(graph, ChartKey::Right, 1, 0); // a projection bar after the last one
    const tagCHARTGEOMETRY &g = graph.Geometry();
    ASSERT_EQ(g.cursorBar, 150);
    ValuedHSL hsl(&graph.GetKData());
    RecordingDC body;
    DrawTechHSL(graph, &body, 0, p.pane, &hsl);
    platform::Rect projected;
    // The slot of the new bar gives the x at which its body must start.
    ASSERT_TRUE(g.GetBarRect(150, &projected, nullptr, nullptr, nullptr));
    const CKData &k = graph.GetKData();
    int rising = 0, falling = 0, projection = 0;
    for (const DrawCall &c : body.Calls()) {
        if (c.kind != DrawCall::Fill && c.kind != DrawCall::Frame)
            continue;
        if (c.colour == role(21)) {
            ++projection;
            EXPECT_EQ(c.rect.left, projected.left);
            // Hollow or filled by its own open and close.
            EXPECT_EQ(c.kind, k[150].open <= k[150].close ? DrawCall::Frame : DrawCall::Fill);
        }
        // A rising bar is only outlined, in role 17, and a falling one is filled, in role 19. The
        // swinging bars alternate, so both kinds must occur.
        rising += c.colour == role(17) && c.kind == DrawCall::Frame;
        falling += c.colour == role(19) && c.kind == DrawCall::Fill;
    }
    // One call in the projection role: the bar is either outlined or filled, not both.
    EXPECT_EQ(projection, 1);
    EXPECT_GT(rising, 0);
    EXPECT_GT(falling, 0);

    RecordingDC title;
    DrawTechHSL(graph, &title, 1, p.pane, &hsl);
    EXPECT_NE(textStarting(title, QStringLiteral("(相对换手率)")), nullptr);
    double average = 0;
    ASSERT_TRUE(hsl.ComputeForDays(&average, 150, 5, 0));
    const DrawCall *legend = textStarting(title, QStringLiteral("5MV "));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->text, QString::asprintf("5MV %.2f", average));
    // The HSL legend starts 12 pixels further right than the volume legend, and it shows two
    // decimals.
    EXPECT_EQ(legend->points[0].x, p.pane.left + 70 + 12);
}

// A MACD of fixed values: DIF, DEA and the column all above zero, or all below.
class FixedMacd : public CMACD {
public:
    FixedMacd(CKData *k, double sign) : CMACD(k), m_sign(sign) {}
    // DIF is 20 to 22 and DEA 18, both times the sign, so their difference has that sign too and
    // zero lies outside the range. The four outputs are written without a null check, so a caller
    // has to supply all of them.
    int Compute4(double *shortEma, double *longEma, double *dif, double *dea, int i, int) override {
        if (!BeginCompute(i))
            return 0;
        *shortEma = *longEma = 0;
        *dif = m_sign * (20 + i % 3);
        *dea = m_sign * 18;
        return 1;
    }

private:
    double m_sign;
};

// Bars whose high-low spread widens (or narrows) steadily: CV above (or below) zero throughout.
void addSpreadingBars(CStockGraph &graph, bool widening) {
    CKData &k = graph.GetStock().GetKData(KTYPE_MIN1);
    k.Clear();
    for (int i = 0; i < 150; ++i) {
        tagKLINEDATA bar = charttest::keyedBar(static_cast<uint32_t>(i + 1), 500);
        // The widening spread grows from 1 to 75.5 and the narrowing one shrinks from 100 to 25.5.
        // It stays positive over the 150 bars, so the high remains above the low.
        const float spread = widening ? 1.0f + i * 0.5f : 100.0f - i * 0.5f;
        bar.high = 500 + spread;
        bar.low = 500 - spread;
        k.Add(bar);
    }
    graph.PrepareData();
    graph.PrepareVisibleRange();
}

TEST_F(OwnFigurePanes, AZeroLevelOutsideTheBandIsClippedToIt) {
    for (const bool above : {true, false}) {
        SCOPED_TRACE(above ? "lo > 0" : "hi < 0");
        OnePane p(TECH_MACD);
        CStockGraph &graph = p.setup.graph;
        const tagCHARTGEOMETRY &g = graph.Geometry();
        FixedMacd macd(&graph.GetKData(), above ? 1 : -1);
        double lo = 0, hi = 0;
        ASSERT_TRUE(macd.ValueRange(g.firstVisible, g.lastVisible, &lo, &hi));
        // This secures the premise: with zero inside the range there would be nothing to clip.
        ASSERT_TRUE(above ? lo > 0 : hi < 0);
        RecordingDC dc;
        DrawTechMACD(graph, &dc, 0, TECH_MACD, &macd, p.pane);
        const std::vector<DrawCall> columns = columnsOf(dc);
        ASSERT_FALSE(columns.empty());
        // The zero end of every column lies on the band's edge nearest to zero.
        const int zeroEdge = above ? p.pane.bottom : p.pane.top + 17;
        for (const DrawCall &c : columns)
            EXPECT_EQ(c.points[0].y, zeroEdge);

        // The same graph gets new bars for CV. The geometry reference stays usable and shows the
        // range prepared for them.
        addSpreadingBars(graph, above);
        double cvLo = 0, cvHi = 0;
        ASSERT_TRUE(graph.GetTechniques().cv.ValueRange(g.firstVisible, g.lastVisible, &cvLo, &cvHi));
        ASSERT_TRUE(above ? cvLo > 0 : cvHi < 0);
        RecordingDC cv;
        graph.DrawTechnique(&cv, TECH_CV, 0, p.pane);
        const std::vector<DrawCall> cvColumns = columnsOf(cv);
        ASSERT_FALSE(cvColumns.empty());
        for (const DrawCall &c : cvColumns) {
            EXPECT_EQ(c.points[0].y, zeroEdge);
            // A CV column takes role 17 above zero and role 18 below it.
            EXPECT_EQ(c.pen.colour, role(above ? 17 : 18));
        }
    }
}

TEST_F(IndicatorPanes, AParameterChangedInTheProfileShowsInEveryChartAsAFreshComputation) {
    charttest::setSubChartList({TECH_KDJ});
    auto drawn = [](CStockGraph &graph) {
        RecordingDC dc;
        graph.DrawTechnique(&dc, TECH_KDJ, 0, graph.GetLayout().panes.at(0));
        return dc.CallsOf(DrawCall::Line);
    };
    // Two drawings are equal when they have the same lines in the same order, with equal points
    // and pens.
    auto samePoints = [](const std::vector<DrawCall> &a, const std::vector<DrawCall> &b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].points != b[i].points || a[i].pen != b[i].pen)
                return false;
        return true;
    };
    EngineSetup<CStockGraph> first(0, {0, 0, 800, 600}), second(0, {0, 0, 800, 600});
    for (CStockGraph *graph : {&first.graph, &second.graph})
        addSwingingBars(*graph, 150);
    // A reference into the shared profile, so setting the days below changes the parameter for the
    // charts that already exist.
    CKDJ &profileKdj = GetStProfile().paramSet.kdj;
    const int days = profileKdj.days;
    // Both charts draw once with the old parameter, so values they may have kept from it are in
    // place when it changes.
    const std::vector<DrawCall> before = drawn(first.graph);
    EXPECT_TRUE(samePoints(before, drawn(second.graph)));

    profileKdj.days = days + 11; // as the parameter dialog sets it
    // Built after the change, this chart can only have computed with the new days and serves as
    // the reference.
    EngineSetup<CStockGraph> fresh(0, {0, 0, 800, 600});
    addSwingingBars(fresh.graph, 150);
    const std::vector<DrawCall> expected = drawn(fresh.graph);
    // Without a visible difference the two comparisons below would hold even if the charts had
    // ignored the change.
    EXPECT_FALSE(samePoints(before, expected));
    EXPECT_TRUE(samePoints(drawn(first.graph), expected));
    EXPECT_TRUE(samePoints(drawn(second.graph), expected));
    // This fixture does not restore the profile, so the old value is put back by hand for the
    // tests that follow.
    profileKdj.days = days;
}

} // namespace

namespace {

// A MACD over 0..30 whose values are not a number at one bar and far beyond an int's y at another.
class WildMacd : public CMACD {
public:
    using CMACD::CMACD;
    // The range is fixed so that the wild values cannot stretch the scale; the ordinary ones still
    // find their place in the band.
    int ValueRange(int, int, double *lo, double *hi) override {
        *lo = 0;
        *hi = 30;
        return 1;
    }
    int Compute4(double *shortEma, double *longEma, double *dif, double *dea, int i, int) override {
        if (!BeginCompute(i))
            return 0;
        *shortEma = *longEma = 0;
        *dif = i % 10 == 5 ? std::nan("") : (i % 10 == 7 ? 1e300 : 20 + i % 3);
        *dea = 18;
        return 1;
    }
};

TEST_F(OwnFigurePanes, ValuesWithoutAPlaceInTheBandAreNotDrawn) {
    OnePane p(TECH_MACD);
    CStockGraph &graph = p.setup.graph;
    const tagCHARTGEOMETRY &g = graph.Geometry();
    WildMacd macd(&graph.GetKData());
    RecordingDC dc;
    DrawTechMACD(graph, &dc, 0, TECH_MACD, &macd, p.pane);
    int columns = 0;
    for (const DrawCall &l : dc.CallsOf(DrawCall::Line)) {
        for (const platform::Point &pt : l.points) {
            EXPECT_GE(pt.y, p.pane.top + 17);
            EXPECT_LE(pt.y, p.pane.bottom);
        }
        // Vertical segments are counted whatever their colour.
        columns += l.points[0].x == l.points[1].x;
    }
    EXPECT_GT(columns, 0);
    // The bars whose values have no place get no column: two in ten of the visible ones.
    const int visible = g.lastVisible - g.firstVisible + 1;
    // Ten neighbouring bars contain two wild ones: with 60 visible, at most 60 - 2 * 6 = 48
    // columns may appear.
    EXPECT_LE(columns, visible - 2 * (visible / 10));

    // A volume that is not a number leaves its bar out.
    CKData &k = graph.GetStock().GetKData(KTYPE_MIN1);
    k[g.lastVisible].volume = std::nanf("");
    k[g.lastVisible - 1].volume = std::nanf("");
    // Only the data is prepared again. The visible range is left alone, so the count taken above
    // still applies.
    graph.PrepareData();
    RecordingDC volume;
    DrawTechVOLUME(graph, &volume, 0, p.pane);
    int blue = 0;
    for (const DrawCall &c : volume.CallsOf(DrawCall::Fill))
        blue += c.colour == 0x00FF0000;
    EXPECT_EQ(blue, visible - 2);
}

} // namespace
