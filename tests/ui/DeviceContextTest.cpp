// The device context's pixel rules on a QImage: lines leave out their end point, rectangles their
// right and bottom edges, XOR drawn twice restores the picture, and origin, mapping, clipping and
// text alignment place what is drawn where the drawing code expects it.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include "platform/ui/BackBuffer.h"
#include "platform/ui/DeviceContext.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Tests paint on small white images through a PainterDC and read the pixels back. painted() lists
// what is no longer white and row() builds the list expected, so comparing the two catches stray
// pixels as well as missing ones. Drawing mostly sits in an inner block that ends the context
// before the image is examined. The later tests turn to the contexts around that core: one that
// reports the area it touched when it finishes, one that records calls instead of painting, and
// the list of separate touched places.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
// Red is the lowest byte of a COLORREF, the reverse of Qt's pixel order, where 0x0000FF would be
// blue.
constexpr COLORREF kRed = 0x0000FF;

QImage whiteImage(int w = 20, int h = 20) {
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so without this fill painted() would report random
    // ones.
    image.fill(Qt::white);
    return image;
}

// The painted pixels (not white) of the image, as "x,y" in row order.
std::vector<Point> painted(const QImage &image) {
    // Anything drawn in white is invisible to this list, so tests that use it paint in other
    // colours.
    std::vector<Point> result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (refFromPixel(image.pixel(x, y)) != kWhite)
                result.push_back({x, y});
    return result;
}

// Both ends are included: row(5, 0, 9) gives ten points. The result is empty when fromX is greater
// than toX.
std::vector<Point> row(int y, int fromX, int toX) {
    std::vector<Point> result;
    for (int x = fromX; x <= toX; ++x)
        result.push_back({x, y});
    return result;
}

} // namespace

TEST(DeviceContext, ColourRefIsBlueGreenRed) {
    const QColor colour = colourFromRef(0x00336699);
    EXPECT_EQ(colour.red(), 0x99);
    EXPECT_EQ(colour.green(), 0x66);
    EXPECT_EQ(colour.blue(), 0x33);
    // rgb() gives 0xFF996633, so the way back has to swap red and blue and also drop the alpha
    // byte.
    EXPECT_EQ(refFromPixel(colour.rgb()), 0x00336699u);
}

TEST(DeviceContext, LinesNeverPaintTheirEndPoint) {
    struct Case {
        Point from, to;
        std::vector<Point> pixels;
    };
    // Direction matters: from 0 to 10 paints columns 0 to 9, while from 10 to 0 paints 10 down to
    // 1. A line that ends where it starts paints nothing.
    const std::vector<Case> cases = {
        {{0, 5}, {10, 5}, row(5, 0, 9)},
        {{10, 5}, {0, 5}, row(5, 1, 10)},
        {{2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}},
        {{2, 3}, {2, 0}, {{2, 1}, {2, 2}, {2, 3}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{3, 3}, {0, 0}, {{1, 1}, {2, 2}, {3, 3}}},
        {{4, 4}, {4, 4}, {}},
    };
    for (const Case &c : cases) {
        QImage image = whiteImage();
        {
            PainterDC dc(image);
            dc.SelectPen(Pen{PS_SOLID, 1, kBlack});
            dc.MoveTo(c.from.x, c.from.y);
            dc.LineTo(c.to.x, c.to.y);
            // The position still moves to the unpainted end point, so a following LineTo starts
            // there and paints it; joined lines have no gap and no pixel drawn twice at the joint.
            EXPECT_EQ(dc.CurrentPosition(), c.to);
        }
        EXPECT_EQ(painted(image), c.pixels) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    }
}

TEST(DeviceContext, RectanglesLeaveOutRightAndBottom) {
    QImage image = whiteImage();
    {
        PainterDC dc(image);
        // Columns 2 to 4 of rows 3 and 4 are filled, six pixels in all.
        dc.FillRect(Rect{2, 3, 5, 5}, kBlack);
        dc.FillRect(Rect{8, 8, 8, 12}, kBlack); // empty: nothing
    }
    std::vector<Point> expected = row(3, 2, 4);
    for (const Point &p : row(4, 2, 4))
        expected.push_back(p);
    EXPECT_EQ(painted(image), expected);

    QImage framed = whiteImage();
    {
        PainterDC dc(framed);
        dc.SelectPen(Pen{PS_SOLID, 1, kBlack});
        dc.SelectBrush(Brush{BS_SOLID, kRed});
        // The outline takes columns 0 and 3 and rows 0 and 2, which leaves only (1,1) and (2,1)
        // for the brush.
        dc.Rectangle(Rect{0, 0, 4, 3});
    }
    EXPECT_EQ(refFromPixel(framed.pixel(3, 2)), kBlack); // outline on right - 1, bottom - 1
    EXPECT_EQ(refFromPixel(framed.pixel(1, 1)), kRed);   // inside in the brush
    EXPECT_EQ(refFromPixel(framed.pixel(4, 1)), kWhite); // right edge itself outside
    EXPECT_EQ(refFromPixel(framed.pixel(1, 3)), kWhite); // bottom edge itself outside
}

TEST(DeviceContext, XorDrawnTwiceLeavesTheBufferBitIdentical) {
    QImage image(40, 30, QImage::Format_RGB32);
    // The colours vary with the position, and x * 6 and y * 8 stay below 256, so a pixel restored
    // wrongly shows up in the comparison of the whole images.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 0xFF));
    const QImage before = image.copy();
    // Each call makes its own context, so both passes start from the same state and issue
    // identical drawing.
    auto drawFeedback = [&] {
        PainterDC dc(image);
        dc.SetROP2(R2_XORPEN);
        dc.SelectPen(Pen{PS_SOLID, 1, 0x00A0B0C0});
        dc.SelectBrush(Brush{BS_NULL, 0});
        dc.MoveTo(1, 1);
        dc.LineTo(35, 20);
        dc.MoveTo(0, 10);
        dc.LineTo(39, 10);
        dc.Rectangle(Rect{3, 3, 30, 25});
        dc.FrameRect(Rect{5, 5, 6, 20}, 0x00FFFFFF);
        dc.FillRect(Rect{10, 12, 20, 14}, 0x00123456);
    };
    drawFeedback();
    // Without this check the test would also pass if nothing were drawn at all.
    EXPECT_NE(image, before);
    // Only the horizontal line touches this pixel, so it is changed once. The pen 0x00A0B0C0 has
    // blue A0 and red C0, which is 0x00C0B0A0 in Qt's pixel order.
    EXPECT_EQ(image.pixel(0, 10), before.pixel(0, 10) ^ 0x00C0B0A0u);
    drawFeedback();
    EXPECT_EQ(image, before);
}

TEST(DeviceContext, WindowOriginAndIsotropicMappingMoveAndScale) {
    QImage image = whiteImage();
    {
        PainterDC dc(image);
        // The call returns the previous origin. Logical (100,50) now falls on device (0,0), so the
        // fill below covers columns 0 and 1 of row 0.
        EXPECT_EQ(dc.SetWindowOrg(100, 50), (Point{0, 0}));
        dc.FillRect(Rect{100, 50, 102, 51}, kBlack);
    }
    EXPECT_EQ(painted(image), row(0, 0, 1));

    QImage scaled = whiteImage();
    {
        PainterDC dc(scaled);
        dc.SetMapMode(MM_ISOTROPIC);
        dc.SetWindowExt(10, 10);
        dc.SetViewportExt(20, 40); // the smaller ratio, 2, serves both axes
        // Doubled, the rectangle runs from (2,2) to (6,4), right and bottom left out: columns 2 to
        // 5 of rows 2 and 3. Using the vertical ratio of 4 would have moved it to row 4.
        dc.FillRect(Rect{1, 1, 3, 2}, kBlack);
    }
    std::vector<Point> expected = row(2, 2, 5);
    for (const Point &p : row(3, 2, 5))
        expected.push_back(p);
    EXPECT_EQ(painted(scaled), expected);
}

TEST(DeviceContext, ClippingKeepsDrawingInsideTheRectangle) {
    QImage image = whiteImage();
    {
        PainterDC dc(image);
        // Of the fill over the whole image only columns 2 and 3 of row 2 get through; the pixel at
        // (10,10) shows that ClearClip lifts the limit again.
        dc.SetClipRect(Rect{2, 2, 4, 3});
        dc.FillRect(Rect{0, 0, 20, 20}, kBlack);
        dc.ClearClip();
        dc.FillRect(Rect{10, 10, 11, 11}, kBlack);
    }
    std::vector<Point> expected = row(2, 2, 3);
    expected.push_back({10, 10});
    EXPECT_EQ(painted(image), expected);
}

TEST(DeviceContext, TextStandsAtItsAlignmentWithItsBackgroundMode) {
    const Font font{QString::fromUtf8("楷体"), 14};
    const QFont qfont = qFontFor(font);
    const QFontMetrics metrics(qfont);
    // The height of 14 is an upper limit for ascent plus descent, and the font found may fall
    // short of it by at most 2.
    EXPECT_LE(metrics.ascent() + metrics.descent(), 14);
    EXPECT_GE(metrics.ascent() + metrics.descent(), 12);

    QImage image = whiteImage(120, 40);
    Size extent;
    {
        PainterDC dc(image);
        dc.SelectFont(font);
        extent = dc.GetTextExtent(QStringLiteral("12.50"));
        EXPECT_EQ(extent.cx, metrics.horizontalAdvance(QStringLiteral("12.50")));
        EXPECT_EQ(extent.cy, metrics.ascent() + metrics.descent());
        // No background mode has been set yet, so the red cell checked below also shows that a
        // context starts out opaque.
        dc.SetBkColor(kRed);
        dc.SetTextAlign(TA_RIGHT | TA_TOP);
        dc.TextOut(100, 5, QStringLiteral("12.50"));
        // The background colour stays red, so a background painted by mistake behind the second
        // text would be counted in redPixels.
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        dc.TextOut(0, 25, QStringLiteral("12.50"));
    }
    // The opaque cell ends just left of the reference point and starts at its top.
    EXPECT_EQ(refFromPixel(image.pixel(100 - extent.cx, 5)), kRed);
    EXPECT_EQ(refFromPixel(image.pixel(99, 5)), kRed);
    EXPECT_EQ(refFromPixel(image.pixel(100, 5)), kWhite);
    EXPECT_EQ(refFromPixel(image.pixel(99, 4)), kWhite);
    // The transparent text paints only its glyphs.
    int redPixels = 0;
    for (int y = 25; y < 25 + extent.cy; ++y)
        for (int x = 0; x < extent.cx; ++x)
            redPixels += refFromPixel(image.pixel(x, y)) == kRed;
    EXPECT_EQ(redPixels, 0);
    // The count of zero would also hold if no text had appeared; this makes sure the glyphs are
    // there.
    EXPECT_FALSE(painted(image.copy(0, 25, extent.cx, extent.cy)).empty());
}

TEST(DeviceContext, OwnerContextRepaintsWhatItTouched) {
    QWidget widget;
    widget.resize(50, 40);
    BackBuffer buffer(widget);
    EXPECT_EQ(buffer.Image().size(), QSize(50, 40));
    Rect touched;
    {
        auto dc = buffer.OwnerDC();
        // The callback's result is read only after the block, since the area is complete once the
        // context has finished.
        dc->OnFinished([&](const Rect &r) { touched = r; });
        dc->SelectPen(Pen{PS_SOLID, 1, kWhite});
        dc->MoveTo(5, 6);
        dc->LineTo(5, 20);
        dc->FillRect(Rect{10, 10, 12, 12}, kWhite);
    }
    // The fill sets the right edge at 12 and the line the left and top at 5 and 6. The line's last
    // painted row is 19, yet the bottom is 21: its end point at row 20 counts as touched.
    EXPECT_EQ(touched, (Rect{5, 6, 12, 21}));
    EXPECT_EQ(refFromPixel(buffer.Image().pixel(5, 19)), kWhite);
}

TEST(DeviceContext, RecordingContextKeepsCallsWithTheirState) {
    RecordingDC dc(true);
    EXPECT_TRUE(dc.IsPrinting());
    dc.SelectPen(Pen{PS_SOLID, 1, kRed});
    dc.MoveTo(1, 2);
    dc.LineTo(3, 4);
    dc.SelectFont(Font{QStringLiteral("x"), 12});
    dc.SetTextColor(kRed);
    dc.TextOut(7, 8, QStringLiteral("abc"));
    // The three characters measure six units each at height 12, so this expectation does not
    // depend on an installed font.
    EXPECT_EQ(dc.GetTextExtent(QStringLiteral("abc")), (Size{18, 12}));
    // Only LineTo and TextOut add a call. MoveTo and the Select calls change state, which is kept
    // with the next call: the line carries its start point and the pen.
    ASSERT_EQ(dc.Calls().size(), 2u);
    EXPECT_EQ(dc.Calls()[0].points, (std::vector<Point>{{1, 2}, {3, 4}}));
    EXPECT_EQ(dc.Calls()[0].pen.colour, kRed);
    EXPECT_EQ(dc.Calls()[1].text, QStringLiteral("abc"));
    EXPECT_EQ(dc.Calls()[1].font.height, 12);
}

TEST(DeviceContext, CoordinatesFarOffTheDeviceAreClippedNotOverflowed) {
    QImage image = whiteImage();
    {
        PainterDC dc(image);
        dc.SelectPen(Pen{PS_SOLID, 1, kBlack});
        // The width is 4000000000, more than a signed 32-bit integer can hold, so right minus left
        // must not be computed in that type.
        dc.Ellipse(Rect{-2000000000, -2000000000, 2000000000, 2000000000}); // white inside
        dc.FillRect(Rect{-2000000000, 5, 2000000000, 6}, kBlack);
        dc.FrameRect(Rect{-2000000000, -2000000000, 2000000000, 2000000000}, kBlack);
        dc.MoveTo(-2000000000, 10);
        dc.LineTo(2000000000, 10);
        dc.MoveTo(0, 0);
        dc.LineTo(2000000000, 1000000000); // a diagonal this long is left to Qt's clipping
    }
    EXPECT_EQ(refFromPixel(image.pixel(7, 5)), kBlack);
    EXPECT_EQ(refFromPixel(image.pixel(7, 10)), kBlack);
}

// RGB32 and premultiplied images take opaque fills straight into their memory; an RGB888 image is
// drawn on by QPainter alone. Both must give the same pixels, clipped and shifted alike.
TEST(DeviceContext, FillsSetDirectlyGiveThePaintersPixels) {
    // The image comes in by value, so each format runs the same drawing on its own copy.
    auto draw = [](QImage image) {
        image.fill(Qt::white);
        {
            PainterDC dc(image);
            const auto lines = [&dc] {
                // The list mixes shallow, steep, upward and leftward lines, and some leave the 40
                // by 30 image: (5,30) to (5,-4) starts below it and ends above it.
                for (const auto &[from, to] : std::vector<std::pair<Point, Point>>{{{0, 0}, {37, 23}},
                                                                                   {{37, 0}, {0, 23}},
                                                                                   {{5, 30}, {5, -4}},
                                                                                   {{-3, 12}, {45, 12}},
                                                                                   {{20, 2}, {23, 29}},
                                                                                   {{1, 28}, {39, 26}},
                                                                                   {{30, 30}, {29, 1}}}) {
                    dc.MoveTo(from.x, from.y);
                    dc.LineTo(to.x, to.y);
                }
            };
            dc.SelectPen(Pen{PS_SOLID, 1, 0x00336699});
            dc.SelectBrush(Brush{BS_SOLID, 0x00C0FFEE});
            lines();
            dc.Rectangle(Rect{2, 3, 17, 11});
            dc.FrameRect(Rect{-4, 20, 12, 40}, kRed);
            // From here on everything lands 3 columns further right and 2 rows higher: the fill of
            // rows 15 and 16 below reaches device rows 13 and 14.
            dc.SetWindowOrg(-3, 2);
            dc.SetClipRect(Rect{4, 1, 33, 19});
            dc.SelectPen(Pen{PS_SOLID, 1, 0x00102030});
            lines();
            dc.FillRect(Rect{-10, 15, 50, 17}, 0x00ABCDEF);
            // An empty clip must block everything. If a direct fill took it for no clip, the black
            // below would cover the image and differ from the painter's result.
            dc.SetClipRect(Rect{9, 9, 9, 30}); // nothing inside
            dc.FillRect(Rect{0, 0, 40, 30}, kBlack);
            dc.ClearClip();
            // With the origin still shifted this starts at device (33,18) and runs past the right
            // and bottom edges of the image.
            dc.Rectangle(Rect{30, 20, 45, 35});
        }
        // QImage compares as unequal when formats differ, so all results are brought to one
        // format.
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage painter = draw(QImage(40, 30, QImage::Format_RGB888));
    EXPECT_EQ(draw(QImage(40, 30, QImage::Format_RGB32)), painter);
    EXPECT_EQ(draw(QImage(40, 30, QImage::Format_ARGB32_Premultiplied)), painter);
}

// The places touched: the dashes of a line make one place, a fill far off stays apart, and a
// drawing inside one place that lies near another joins that other (the room beside a tall column
// does not join a wide line).
TEST(DeviceContext, TouchedPlacesJoinWhatLiesNearTogether) {
    QImage image = whiteImage(60, 60);
    PainterDC dc(image);
    dc.TrackPlaces(true);
    // Dashes 3 wide with gaps of 3 start at 0, 6, 12, 18 and 24, so the joined place ends at 27.
    for (int x = 0; x < 30; x += 6)
        dc.FillRect(Rect{x, 5, x + 3, 6}, kBlack);
    dc.FillRect(Rect{50, 50, 55, 55}, kBlack);
    EXPECT_EQ(dc.TakeTouchedPlaces(), (std::vector<Rect>{{0, 5, 27, 6}, {50, 50, 55, 55}}));
    // Taking the places empties the list, so the second half starts afresh.
    EXPECT_TRUE(dc.TakeTouchedPlaces().empty());

    dc.FillRect(Rect{0, 0, 1, 20}, kBlack);
    dc.FillRect(Rect{2, 0, 40, 1}, kBlack);
    // This lies inside the wide line but also beside the column, which grows to {0, 0, 3, 20}.
    // Joining column and line instead would cover 40 by 20, or 800 pixels, for the 58 they really
    // take.
    dc.FillRect(Rect{2, 0, 3, 1}, kBlack);
    EXPECT_EQ(dc.TakeTouchedPlaces(), (std::vector<Rect>{{2, 0, 40, 1}, {0, 0, 3, 20}}));
}
