// The indicator panes of the professional engine through the recording device context, one table
// over the generic members: the frame's label count and decimals, the title, the curves inside
// the value band; MIKE's empty pane and a pane no taller than its title.
#include <gtest/gtest.h>

#include <QRegularExpression>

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
};

const PaneCase kCases[] = {
    {10, 5, 0}, {12, 5, 0}, {13, 5, 0}, {14, 5, 0}, {15, 5, 0}, {16, 3, 0}, {17, 3, 0}, {18, 5, 0},
    {20, 3, 0}, {21, 5, 2}, {22, 5, 0}, {23, 5, 0}, {24, 5, 0}, {25, 5, 0}, {26, 5, 0}, {27, 5, 0},
    {28, 5, 0}, {29, 5, 2}, {30, 5, 0}, {31, 5, 0}, {32, 5, 0}, {33, 5, 0}, {35, 5, 0}, {36, 5, 0},
    {37, 5, 2}, {38, 5, 2}, {39, 5, 2}, {40, 5, 2}, {41, 5, 2}, {42, 5, 2}, {43, 5, 2}, {44, 5, 2},
    {45, 5, 2}, {46, 5, 2}, {47, 5, 2}, {48, 5, 0}, {49, 5, 2}, {50, 5, 0}, {51, 5, 0}, {53, 5, 0},
};

class IndicatorPanes : public testing::Test {
protected:
    void SetUp() override { charttest::installDistinctScheme(); }
};

// A series that moves both ways, so that every indicator has values and a range.
void addSwingingBars(CStockGraph &graph, int count) {
    CKData &k = graph.GetStock().GetKData(KTYPE_MIN1);
    k.Clear();
    for (int i = 0; i < count; ++i) {
        tagKLINEDATA bar = charttest::keyedBar(static_cast<uint32_t>(i + 1), 100.0f + (i % 7) * 3 - (i % 3) * 2,
                                               1000.0f + (i % 5) * 300);
        bar.high = bar.close + 2 + i % 4;
        bar.low = bar.close - 2 - i % 3;
        bar.open = bar.close + ((i % 2) ? 1.0f : -1.0f);
        k.Add(bar);
    }
    graph.PrepareData();
    graph.PrepareVisibleRange();
}

TEST_F(IndicatorPanes, EveryGenericMemberDrawsItsFrameCurvesAndTitle) {
    const QRegularExpression number(QStringLiteral("^-?\\d+(\\.(\\d+))?$"));
    for (const PaneCase &c : kCases) {
        SCOPED_TRACE(c.id);
        charttest::setSubChartList({static_cast<uint32_t>(c.id)});
        EngineSetup<CStockGraph> setup(0, {0, 0, 800, 600});
        addSwingingBars(setup.graph, 150);
        ASSERT_EQ(setup.graph.GetLayout().panes.size(), 1u);
        const platform::Rect pane = setup.graph.GetLayout().panes[0];

        RecordingDC body;
        setup.graph.DrawTechnique(&body, c.id, 0, pane);
        int labels = 0;
        bool titled = false;
        for (const DrawCall &t : body.CallsOf(DrawCall::Text)) {
            const auto m = number.match(t.text);
            if (m.hasMatch() && t.points[0].x < pane.left) {
                ++labels;
                EXPECT_EQ(m.captured(2).size(), c.decimals) << t.text.toStdString();
            }
        }
        EXPECT_EQ(labels, c.labels);
        // The first curve lies inside the value band.
        bool curveInBand = false;
        for (const DrawCall &l : body.CallsOf(DrawCall::Line))
            if (l.pen.colour == role(26))
                curveInBand = curveInBand || (l.points[0].y >= pane.top + 17 && l.points[0].y <= pane.bottom &&
                                              l.points[0].x >= pane.left && l.points[0].x <= pane.right);
        EXPECT_TRUE(curveInBand);

        RecordingDC title;
        setup.graph.DrawTechnique(&title, c.id, 1, pane);
        const QString shortName = QString::fromStdU16String(TechniqueShortName(c.id));
        for (const DrawCall &t : title.CallsOf(DrawCall::Text))
            titled = titled || t.text.contains(shortName);
        EXPECT_TRUE(titled);
        // The title pass draws no curve.
        for (const DrawCall &l : title.CallsOf(DrawCall::Line))
            EXPECT_NE(l.pen.colour, role(26));
    }
}

TEST_F(IndicatorPanes, WithoutVisibleBarsOnlyTheFixedRangesDrawAFrame) {
    for (const PaneCase &c : kCases) {
        SCOPED_TRACE(c.id);
        charttest::setSubChartList({static_cast<uint32_t>(c.id)});
        EngineSetup<CStockGraph> setup(0, {0, 0, 800, 600});
        const platform::Rect pane = setup.graph.GetLayout().panes[0];
        RecordingDC dc;
        DrawTechGeneric(setup.graph, &dc, 0, c.id, pane);
        const bool fixed = c.id == TECH_PSY || c.id == TECH_MFI || c.id == TECH_VRSI || c.id == TECH_NVRSI ||
                           c.id == TECH_R || c.id == TECH_RSI || c.id == TECH_DPER;
        EXPECT_EQ(!dc.Calls().empty(), fixed);
        for (const DrawCall &l : dc.CallsOf(DrawCall::Line))
            EXPECT_NE(l.pen.colour, role(26));
    }
}

TEST_F(IndicatorPanes, MikeAndAPaneAsTallAsItsTitleShowOnlyTheEnginesPaint) {
    charttest::setSubChartList({TECH_MIKE});
    EngineSetup<CStockGraph> setup(0, {0, 0, 800, 600});
    addSwingingBars(setup.graph, 150);
    platform::Rect pane = setup.graph.GetLayout().panes[0];
    for (int titleOnly : {0, 1}) {
        RecordingDC dc;
        setup.graph.DrawTechnique(&dc, TECH_MIKE, titleOnly, pane);
        EXPECT_EQ(dc.Calls().size(), titleOnly ? 0u : 3u); // background, label strip, outline
    }
    pane.bottom = pane.top + 17;
    for (int id : {TECH_KDJ, TECH_PSY}) {
        RecordingDC dc;
        setup.graph.DrawTechnique(&dc, id, 0, pane);
        setup.graph.DrawTechnique(&dc, id, 1, pane);
        EXPECT_EQ(dc.Calls().size(), 3u);
    }
}

// The x of the columns (vertical lines in the column roles) of a pass.
std::vector<DrawCall> columnsOf(const RecordingDC &dc) {
    std::vector<DrawCall> columns;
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
        ASSERT_TRUE(g.GetBarRect(g.firstVisible, nullptr, nullptr, nullptr, &firstCentre));
        for (const DrawCall &c : columns) {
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
            titled = titled || t.text == name;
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
