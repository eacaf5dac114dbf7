// The desktop background and its band: the step table, the grey desktop while logged out, the
// band colour while logged in, and the message starting again at the right edge.
#include <QImage>
#include <QMdiArea>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <functional>

#include "Quorvex/shell/gui/BGColorWnd.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace mainframe_test {
namespace {

TEST(DesktopBand, StepTable) {
    struct Row {
        int32_t width, speed;
        double step;
    };
    const Row rows[] = {
        {1000, 20, 5.0},  {1000, 1, 100.0}, {1000, 0, 0.0}, {1000, -5, 0.0}, {800, 300, 800.0 / 300 / 10},
        {100, 200, 0.05}, {0, 20, 0.0}};
    for (const Row &row : rows)
        EXPECT_DOUBLE_EQ(CBGColorWnd::BandStep(row.width, row.speed), row.step) << row.width << " " << row.speed;
    EXPECT_EQ(CBGColorWnd::BandHeight(-21), 29);
}

class DesktopBandTest : public MainFrameTest {
protected:
    QImage paint(int width = 1000, int height = 300) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        frame_->Background().PaintDesktop(painter, image.rect());
        return image;
    }
};

TEST_F(DesktopBandTest, LoggedOutTheWholeDesktopIsGrey) {
    store().SetScrollMessage(u"Market opens at 09:15");
    const QImage image = paint();
    for (QPoint p : {QPoint(0, 0), QPoint(500, 10), QPoint(999, 299)})
        EXPECT_EQ(image.pixelColor(p), QColor(224, 224, 224));
}

TEST_F(DesktopBandTest, LoggedInTheBandRunsAlongTheTop) {
    logIn(u"U1", u"U1");
    store().SetScrollMessage(u"Market opens at 09:15");
    CBGColorWnd &band = frame_->Background();
    band.SetTextPosition(600);
    const QImage image = paint();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 255, 128));
    EXPECT_EQ(image.pixelColor(5, 40), QColor(224, 224, 224));
    EXPECT_GT(band.TextWidth(), 0);
    bool textDrawn = false;
    for (int x = 600; x < 600 + band.TextWidth() && !textDrawn; ++x)
        for (int y = 0; y < 29 && !textDrawn; ++y)
            textDrawn = image.pixelColor(x, y) != QColor(255, 255, 128);
    EXPECT_TRUE(textDrawn);

    // Gone off the left edge: it starts again at the right.
    band.SetTextPosition(-band.TextWidth() - 1);
    paint(1000);
    EXPECT_DOUBLE_EQ(band.TextPosition(), 1000);
}

TEST_F(DesktopBandTest, EmptyMessageLeavesTheTopStripUnpainted) {
    logIn(u"U1", u"U1");
    const QImage image = paint();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 40), QColor(224, 224, 224));
}

TEST_F(DesktopBandTest, EachTimerStepMovesTheMessageLeft) {
    CBGColorWnd &band = frame_->Background();
    EXPECT_TRUE(band.BandRunning());
    const int width = frame_->MdiArea()->viewport()->width();
    app_.m_generalSettings.scrollSpeed = 20;
    band.SetTextPosition(500);
    band.OnTimer();
    EXPECT_DOUBLE_EQ(band.TextPosition(), 500 - width / 200.0);
    // A slow band still moves: a fraction of a pixel a step adds up.
    app_.m_generalSettings.scrollSpeed = 5000;
    band.SetTextPosition(500);
    for (int i = 0; i < 100; ++i)
        band.OnTimer();
    EXPECT_LT(band.TextPosition(), 500 - 0.5);
    app_.m_generalSettings.scrollSpeed = 0;
    band.SetTextPosition(500);
    band.OnTimer();
    EXPECT_DOUBLE_EQ(band.TextPosition(), 500);
    // A new message starts at the right edge.
    store().SetScrollMessage(u"New");
    EXPECT_DOUBLE_EQ(band.TextPosition(), width);
}

// What the viewport repaints, region by region.
class PaintedRegions : public QObject {
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        return false;
    }
};

// A step of the band repaints the band alone; with nothing in the band it repaints nothing. The
// marker update is there so that a repaint happens and its region can be looked at.
TEST_F(DesktopBandTest, ATimerStepRepaintsOnlyTheBand) {
    QWidget *viewport = frame_->MdiArea()->viewport();
    PaintedRegions regions;
    viewport->installEventFilter(&regions);
    const QRect band(0, 0, viewport->width(), CBGColorWnd::BandHeight(app_.m_generalSettings.scrollFont.lfHeight));
    const QRect marker(0, viewport->height() - 10, 10, 10);
    // Updates asked for before a repaint are all served by it.
    auto repaint = [&](const std::function<void()> &before) {
        regions.painted = {};
        regions.paints = 0;
        before();
        viewport->update(marker);
        ASSERT_TRUE(QTest::qWaitFor([&] { return regions.paints > 0; }));
    };
    auto stepAndPaint = [&] {
        repaint([] {}); // whatever was pending
        repaint([&] { frame_->Background().OnTimer(); });
    };

    stepAndPaint(); // logged out
    EXPECT_FALSE(regions.painted.intersects(band));

    logIn(u"U1", u"U1");
    store().SetScrollMessage(u"Market opens at 09:15");
    stepAndPaint();
    EXPECT_TRUE(regions.painted.contains(band));
    EXPECT_EQ(regions.painted.boundingRect().united(marker), band.united(marker));
    EXPECT_FALSE(regions.painted.intersects(QRect(0, band.bottom() + 1, viewport->width(), 50)));
    viewport->removeEventFilter(&regions);
}

} // namespace
} // namespace mainframe_test
