// The desktop scroll bars: the bar from the extent, clamping of line, page, thumb and end moves,
// and scrolling that moves every frame by the same amount.
#include <QMdiArea>
#include <QScrollBar>

#include "Quorvex/shell/gui/DesktopScroll.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace mainframe_test {
namespace {

using shell::ScrollRequest;

// In these rows the expected maximum is the larger of extent and client plus the current position,
// and the bar shows once that is greater than the page. {300, 800, 50} gives 800 + 50 = 850 > 800:
// contents that would fit still need the bar while the desktop is scrolled away from 0.
TEST(DesktopScrollBar, HiddenWhenThePageCoversTheExtent) {
    struct Row {
        int32_t extent, client, position;
        int32_t maximum;
        bool visible;
    };
    const Row rows[] = {{0, 800, 0, 800, false},    {800, 800, 0, 800, false},    {799, 800, 0, 800, false},
                        {1200, 800, 0, 1200, true}, {1200, 800, 100, 1300, true}, {300, 800, 50, 850, true}};
    for (const Row &row : rows) {
        const shell::ScrollBarInfo bar = shell::desktopScrollBar(row.extent, row.client, row.position);
        EXPECT_EQ(bar.page, row.client);
        EXPECT_EQ(bar.maximum, row.maximum);
        EXPECT_EQ(bar.position, row.position);
        EXPECT_EQ(bar.visible, row.visible) << row.extent << " " << row.position;
    }
}

TEST(DesktopScrollBar, MovesAreClampedToTheMinimumAndTheLimit) {
    // maximum 1200, page 800: the limit is 401.
    struct Row {
        int32_t position;
        ScrollRequest request;
        int32_t thumb;
        int32_t expected;
    };
    // A page step is the bar's page, 800, and the result is clamped afterwards: 0 + 800 stops at
    // 401, 500 - 800 stops at 0. A start beyond the limit is not pulled in first: PageBack from
    // 900 gives 900 - 800 = 100, where clamping to 401 before the step would give 0.
    const Row rows[] = {
        {10, ScrollRequest::LineBack, 0, 9},       {0, ScrollRequest::LineBack, 0, 0},
        {10, ScrollRequest::LineForward, 0, 11},   {401, ScrollRequest::LineForward, 0, 401},
        {500, ScrollRequest::PageBack, 0, 0},      {900, ScrollRequest::PageBack, 0, 100},
        {0, ScrollRequest::PageBack, 0, 0},        {0, ScrollRequest::PageForward, 0, 401},
        {401, ScrollRequest::PageForward, 0, 401}, {10, ScrollRequest::Thumb, 250, 250},
        {200, ScrollRequest::ToStart, 0, 0},       {200, ScrollRequest::ToEnd, 0, 401},
        {123, ScrollRequest::EndScroll, 0, 123},
    };
    for (const Row &row : rows) {
        shell::ScrollBarInfo bar{0, 1200, 800, row.position, true};
        EXPECT_EQ(shell::scrolledPosition(bar, row.request, row.thumb), row.expected)
            << row.position << " " << static_cast<int>(row.request);
    }
    // The limit is maximum - page + 1, here 1200 - 800 + 1 = 401. With a maximum of 100 the same
    // sum is -699, and the limit becomes 0 instead of a negative position.
    EXPECT_EQ(shell::scrollLimit({0, 1200, 800, 0, true}), 401);
    EXPECT_EQ(shell::scrollLimit({0, 100, 800, 0, true}), 0);
}

TEST_F(MainFrameTest, ScrollBarsAppearForFramesBeyondTheDesktopAndScrollMovesThemAll) {
    frame_->UpdateDesktopScrollBars();
    QScrollBar *h = frame_->DesktopScrollBar(Qt::Horizontal);
    QScrollBar *v = frame_->DesktopScrollBar(Qt::Vertical);
    EXPECT_FALSE(h->isVisibleTo(frame_.get()));
    EXPECT_FALSE(v->isVisibleTo(frame_.get()));

    registerStubs(windows());
    StubFrame *a = open(WT_CLOCK);
    StubFrame *b = open(WT_CLOCK);
    a->move(10, 10);
    const int width = frame_->MdiArea()->viewport()->width();
    // The offset is taken from the viewport's real width, so b lies beyond the right edge whatever
    // size the layout gave the desktop.
    b->move(width + 100, 20);
    frame_->UpdateDesktopScrollBars();
    EXPECT_TRUE(h->isVisibleTo(frame_.get()));
    EXPECT_FALSE(v->isVisibleTo(frame_.get()));

    frame_->OnScroll(Qt::Horizontal, ScrollRequest::LineForward);
    frame_->OnScroll(Qt::Horizontal, ScrollRequest::PageForward);
    // A line step moves by 1, so a value above 1 shows that the page step was added. How far it
    // got depends on the clamp, hence the distance is read back from the bar.
    const int moved = h->value();
    EXPECT_GT(moved, 1);
    EXPECT_EQ(a->x(), 10 - moved);
    EXPECT_EQ(b->x(), width + 100 - moved);
    // Frames move by the difference between the old and the new position, so going back to 0 must
    // put a exactly where it started.
    frame_->OnScroll(Qt::Horizontal, ScrollRequest::ToStart);
    EXPECT_EQ(a->x(), 10);
    EXPECT_EQ(h->value(), 0);
}

} // namespace
} // namespace mainframe_test
