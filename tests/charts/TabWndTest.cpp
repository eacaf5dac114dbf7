// The chart's tab strip as a widget: what it stores, what it paints, which mouse releases reach
// its parent, when it shows a tooltip, and a picture of the two-tab strip.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

#include "Quorvex/charts/TabWnd.h"
#include "platform/core/Utf16.h"
#include "tests/charts/ChartTestSupport.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Puts a real tab strip under a test parent and checks its stored texts, its drawing, the notices
// it sends and its tooltips. Strip builds the usual two tabs and paints them once, because the hit
// tests work on rectangles that a paint lays out. Mouse events then go straight to the widget, and
// the parent keeps each notice as a pair of control id and code. Drawing is checked as recorded
// calls where order and colours matter, and as pixels for the whole strip.
class Parent : public QWidget, public CTabNotifyTarget {
public:
    void OnTabNotify(int controlId, const tagNMHDR &header) override {
        EXPECT_EQ(controlId, header.idFrom);
        notices.emplace_back(controlId, header.code);
    }
    std::vector<std::pair<int, int>> notices;
};

constexpr int kId = 4711;
constexpr COLORREF kFace = 0x00C8D0D4;

// Two tabs, the chart's own, in a 200 x 20 strip with a fixed face colour.
struct Strip {
    Parent parent;
    CTabWnd tabs;

    // The palette, font and minimum width are set before the strip is created and painted, so the
    // first layout already uses them. Both texts are narrower than 30 pixels, so each tab takes
    // the minimum width.
    explicit Strip(uint32_t style = TCS_HOTTRACK) {
        parent.resize(240, 40);
        QPalette palette = tabs.palette();
        palette.setColor(QPalette::Button, colourFromRef(kFace));
        tabs.setPalette(palette);
        tabs.SetChartFont(Font{QString::fromUtf8("宋体"), 12});
        tabs.SetMinTabWidth(30);
        tabs.Create(style, Rect{0, 10, 200, 30}, &parent, kId);
        for (const char16_t *text : {u"图表", u"记录"}) {
            TCITEMW item;
            item.pszText = text;
            // Index 99 lies past the end, so the tab is appended and the two keep the order of the
            // list.
            tabs.InsertItem(99, item);
        }
        tabs.grab(); // a paint lays the tabs out
    }
};

// Sends a release with no press before it: the strip acts on the release alone.
void release(QWidget &widget, Qt::MouseButton button, QPoint at) {
    QTest::mouseRelease(&widget, button, Qt::NoModifier, at);
}

// Delivered directly and handled before this returns, so a test can check the hover tab on the
// next line. No button is held, which makes it a hover and not a drag.
void move(QWidget &widget, QPoint at) {
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(TabWnd, TextsAreKeptToFortyNineUnitsWithoutSplittingAPair) {
    CTabWnd tabs;
    const std::u16string exact(49, u'a');
    const std::u16string longer(60, u'b');
    std::u16string paired(48, u'c');
    paired += u"\U0001F600tail"; // the pair would be units 49 and 50
    // 49 units fit unchanged and 60 are cut to 49. In the third text a cut at 49 would leave half
    // of the pair, so the whole pair goes and 48 units remain.
    for (const std::u16string *text : std::initializer_list<const std::u16string *>{&exact, &longer, &paired}) {
        TCITEMW item;
        item.pszText = text->c_str();
        EXPECT_EQ(tabs.InsertItem(99, item), 1);
    }
    TCITEMW first;
    first.pszText = u"front";
    // Index 0 inserts in front and moves the three earlier tabs up by one.
    tabs.InsertItem(0, first);
    ASSERT_EQ(tabs.Items().size(), 4u);
    EXPECT_EQ(platform::fieldView(tabs.Items()[0].pszText), u"front");
    EXPECT_EQ(platform::fieldView(tabs.Items()[1].pszText), exact);
    EXPECT_EQ(platform::fieldView(tabs.Items()[2].pszText), std::u16string(49, u'b'));
    EXPECT_EQ(platform::fieldView(tabs.Items()[3].pszText), std::u16string(48, u'c'));
    // One rectangle per tab, even though this strip has never been painted.
    EXPECT_EQ(tabs.TabRects().size(), 4u);
    EXPECT_EQ(tabs.DeleteAllItems(), 1);
    EXPECT_TRUE(tabs.Items().empty());
    EXPECT_TRUE(tabs.TabRects().empty());
}

TEST(TabWnd, TheTabsAreDrawnWithTheCurrentTabInFront) {
    Strip strip;
    RecordingDC dc;
    dc.SelectFont(Font{QString::fromUtf8("宋体"), 12});
    strip.tabs.DrawTabs(&dc);
    const auto polygons = dc.CallsOf(DrawCall::Polygon);
    // The slant is drawn last, so it lies over the right neighbour's edge.
    ASSERT_EQ(polygons.size(), 3u); // two tabs and the current tab's slant
    EXPECT_EQ(polygons[0].brush.colour, strip.tabs.currentFillColour);
    EXPECT_EQ(polygons[1].brush.colour, kFace);
    EXPECT_EQ(polygons[2].points[0], (Point{72, 0}));
    EXPECT_EQ(polygons[2].pen.colour, 0x000000u);
    const auto texts = dc.CallsOf(DrawCall::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, QString::fromUtf8("图表"));
    EXPECT_EQ(texts[0].textColour, strip.tabs.currentTextColour);
    EXPECT_EQ(texts[0].textAlign, static_cast<unsigned>(TA_CENTER));
    EXPECT_EQ(texts[0].points[0], (Point{57, 4})); // middle of 42..72; (20 - 12) / 2
    EXPECT_EQ(texts[0].clip, (Rect{42, 0, 72, 20}));
    EXPECT_EQ(texts[1].textColour, strip.tabs.normalTextColour);
    EXPECT_EQ(strip.tabs.TabRects(), (std::vector<Rect>{{37, 1, 77, 19}, {77, 1, 117, 19}}));

    strip.tabs.SetCurrentTab(1);
    // Drops the first drawing's calls, or the count below would include them.
    dc.Clear();
    strip.tabs.DrawTabs(&dc);
    EXPECT_EQ(dc.CallsOf(DrawCall::Polygon).size(), 2u); // the last tab has no right neighbour
}

TEST(TabWnd, LeftReleasesOverATabClickAndRightReleasesAnywhere) {
    Strip strip;
    struct Case {
        Qt::MouseButton button;
        QPoint at;
        std::vector<std::pair<int, int>> notices;
        int clicked;
    };
    const Case cases[] = {
        {Qt::LeftButton, {90, 10}, {{kId, NM_CLICK}}, 1},
        {Qt::LeftButton, {50, 10}, {{kId, NM_CLICK}}, 0},
        {Qt::LeftButton, {20, 10}, {}, 0},  // the left 32 pixels
        {Qt::LeftButton, {80, 0}, {}, 0},   // a gap between the tab rectangles and the edge
        {Qt::LeftButton, {150, 10}, {}, 0}, // right of the tabs
        {Qt::RightButton, {5, 5}, {{kId, NM_RCLICK}}, 0},
        {Qt::RightButton, {50, 10}, {{kId, NM_RCLICK}}, 0},
    };
    for (const Case &c : cases) {
        // The cases share one strip and run in order. The clicked tab is kept from the last hit,
        // so the misses and right releases after the second case still report 0.
        strip.parent.notices.clear();
        release(strip.tabs, c.button, c.at);
        EXPECT_EQ(strip.parent.notices, c.notices) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(strip.tabs.ClickedTab(), c.clicked) << c.at.x() << "," << c.at.y();
        // The strip only reports a click; changing the current tab is left to the parent.
        EXPECT_EQ(strip.tabs.CurrentTab(), 0);
    }
}

TEST(TabWnd, HoverAndOneTooltipPerTabOnlyWithATextForEveryTab) {
    Strip strip;
    // One text for two tabs: the hover tab is still followed, but no tooltip is offered until each
    // tab has its own text.
    strip.tabs.SetTooltips({QString::fromUtf8("切换成图表")});
    move(strip.tabs, {90, 10});
    EXPECT_EQ(strip.tabs.HoverTab(), 1);
    EXPECT_TRUE(strip.tabs.ToolText().isEmpty());
    QHelpEvent help(QEvent::ToolTip, QPoint(90, 10), strip.tabs.mapToGlobal(QPoint(90, 10)));

    strip.tabs.SetTooltips({QString::fromUtf8("切换成图表"), QString::fromUtf8("切换成记录")});
    move(strip.tabs, {50, 10});
    EXPECT_EQ(strip.tabs.HoverTab(), 0);
    EXPECT_EQ(strip.tabs.ToolText(), QString::fromUtf8("切换成图表"));
    // The tooltip area covers the whole row of tabs, from 0 to the last tab's right edge at 117,
    // not just the hover tab.
    EXPECT_EQ(strip.tabs.ToolRect(), (Rect{0, 0, 117, 20}));
    move(strip.tabs, {150, 10}); // over no tab: the hover tab stays
    EXPECT_EQ(strip.tabs.HoverTab(), 0);
    // The event was made for a point over tab 1, yet the text shown is that of tab 0: the hover
    // tab decides, not the event's position.
    QApplication::sendEvent(&strip.tabs, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("切换成图表"));
    QToolTip::hideText();

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&strip.tabs, &leave);
    // Leaving the widget clears the hover tab, unlike a move to an empty part of the strip.
    EXPECT_EQ(strip.tabs.HoverTab(), -1);

    Strip plain(0); // no hot tracking: no hover
    move(plain.tabs, {90, 10});
    EXPECT_EQ(plain.tabs.HoverTab(), -1);
}

TEST(TabWnd, AStripWithoutTabsShowsTheFaceAndTheLineOverItsLeft) {
    Strip strip;
    strip.tabs.DeleteAllItems();
    // A fixed pixel format lets each pixel be read as a plain colour, whatever format the grab
    // returns.
    const QImage image = strip.tabs.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(refFromPixel(image.pixel(x, y)), (y == 0 && x < 32) ? 0u : kFace) << x << "," << y;
}

TEST(TabWnd, TwoTabStripMatchesItsExpectedImage) {
    Strip strip;
    const QImage image = strip.tabs.grab().toImage();
    // The text rectangles of the two tabs, each 30 wide. They are masked because glyph pixels
    // depend on the font renderer; slants, fills and lines are still compared.
    std::vector<Rect> texts = {{42, 0, 72, 20}, {82, 0, 112, 20}};
    const QString difference =
        charttest::compareWithExpected(charttest::maskRects(image, texts), QStringLiteral("tab-strip-two-tabs"));
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
}
