// The grid under offscreen: the notices that mouse sequences post (in order) and the focus cell
// they leave, no repaint for unchanged writes, the sizing arithmetic and what the lean delegate
// draws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <memory>
#include <vector>

#include "Quorvex/shell/gui/QtLogFont.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/grid/GridDelegate.h"
#include "Quorvex/windows/grid/GridModel.h"
#include "platform/ui/GuiBridge.h"

namespace {

using platform::ui::RegisteredMessage;
using M = RegisteredMessage;

// The owner of the grid: records each notice with the focus cell read when it is handled.
class Recorder : public QWidget, public platform::ui::IMessageTarget {
public:
    // Notices are posted, so this runs from the event loop. Reading the focus here, rather than
    // when the mouse event is sent, shows what an owner would find when it acts on the notice.
    intptr_t onRegisteredMessage(RegisteredMessage message, uintptr_t, intptr_t) override {
        messages.push_back(message);
        focusAtHandling.push_back(grid ? grid->GetFocusCell() : CCellID{});
        return 0;
    }
    // Not owned. SetUp points it at the fixture's grid; it stays null in a Recorder that a test
    // makes itself, hence the check in the handler.
    CGridCtrl *grid = nullptr;
    std::vector<RegisteredMessage> messages;
    std::vector<CCellID> focusAtHandling;
};

constexpr int kColumnWidth = 60;
constexpr int kRowHeight = 20;

// Builds a shown grid of four rows and three columns with row 0 as the caption row, and offers
// helpers that turn cells and captions into mouse steps. The cell texts name their position, such
// as "r2c1".
class GridTest : public testing::Test {
protected:
    void SetUp() override {
        // The bridge is in place before the grid is built, and TearDown destroys the grid before
        // taking the bridge away, so the grid does not outlive it.
        platform::ui::GuiBridge::setInstance(&bridge);
        grid = std::make_unique<CGridCtrl>();
        grid->SetRowCount(4);
        grid->SetColumnCount(3);
        // Row 0 becomes the caption row, which leaves rows 1 to 3 for data.
        grid->SetFixedRowCount(1);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col) {
                grid->SetItemText(row, col, QString("r%1c%2").arg(row).arg(col));
                grid->SetRowHeight(row, kRowHeight);
                grid->SetColumnWidth(col, kColumnWidth);
            }
        // The cells take 3 * 60 = 180 by 4 * 20 = 80 pixels, so this size leaves empty room to the
        // right and below for clicks that hit no cell.
        grid->resize(400, 200);
        grid->show();
        recorder.grid = grid.get();
    }
    void TearDown() override {
        grid.reset();
        platform::ui::GuiBridge::setInstance(nullptr);
    }

    enum class Place { Caption, Cells };
    struct Step {
        QEvent::Type type;
        Qt::MouseButton button;
        Place place;
        QPoint point;
    };
    // Qt item views and headers take their mouse events on the viewport, so that child is the one
    // to address. The caption row is a separate header widget with its own viewport and
    // coordinates.
    QWidget *widgetOf(Place place) const {
        return place == Place::Caption ? static_cast<QHeaderView *>(grid->CaptionRow())->viewport() : grid->viewport();
    }
    // In the coordinates of the cells' viewport, so it goes with Place::Cells and a data row;
    // caption cells are reached through captionPoint.
    QPoint cellPoint(int row, int col) const { return grid->visualRect(grid->model()->index(row, col)).center(); }
    // Worked out from the widths set in SetUp, not asked of the header: column 2 gives (2 * 60 +
    // 30, 10) = (150, 10). It is wrong once a column has been resized.
    QPoint captionPoint(int col) const { return QPoint(col * kColumnWidth + kColumnWidth / 2, kRowHeight / 2); }
    void send(const Step &step) {
        // Qt reports the buttons still down after the event: a press includes its own button, a
        // release no longer does.
        const Qt::MouseButtons held =
            step.type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(step.button);
        QWidget *widget = widgetOf(step.place);
        QMouseEvent event(step.type, step.point, widget->mapToGlobal(step.point), step.button, held, Qt::NoModifier);
        // Delivered at once and without taking ownership, so the event can live on the stack.
        // Whatever the grid posts in response stays queued until the test runs the event loop.
        QApplication::sendEvent(widget, &event);
    }
    // Press and release; a double click is press, release, double click, release.
    std::vector<Step> click(Qt::MouseButton button, Place place, QPoint point) const {
        return {{QEvent::MouseButtonPress, button, place, point}, {QEvent::MouseButtonRelease, button, place, point}};
    }
    // The fold over the comma operator appends the parts in argument order, which is the order the
    // steps are sent in.
    template <class... Parts> static std::vector<Step> join(Parts... parts) {
        std::vector<Step> all;
        (all.insert(all.end(), parts.begin(), parts.end()), ...);
        return all;
    }
    // The second press arrives as a double-click event in place of a press, so one such sequence
    // on a data cell yields a single GridHit, from its first press, and then GridDblHit.
    std::vector<Step> doubleClick(Place place, QPoint point) const {
        auto steps = click(Qt::LeftButton, place, point);
        steps.push_back({QEvent::MouseButtonDblClick, Qt::LeftButton, place, point});
        steps.push_back({QEvent::MouseButtonRelease, Qt::LeftButton, place, point});
        return steps;
    }

    platform::ui::GuiBridge bridge;
    std::unique_ptr<CGridCtrl> grid;
    Recorder recorder;
};

TEST_F(GridTest, MouseSequencesPostTheirNoticesInOrderAndMoveTheFocusFirst) {
    // In viewport coordinates, right of the columns, which end at 180, and below the three data
    // rows, which end at 60.
    const QPoint outside(350, 170);
    const Place C = Place::Cells, H = Place::Caption;
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::vector<RegisteredMessage> messages;
        CCellID focus;
    };
    // The points are computed while this table is built, before any step is sent. The divider case
    // resizes column 0, so it stands last, where it cannot make another case's points stale. A
    // caption press puts the focus in the first data row of its column: caption 1 gives {1, 1},
    // not {0, 1}.
    const Case cases[] = {
        {"left press on a data row", click(Qt::LeftButton, C, cellPoint(2, 1)), {M::GridHit}, {2, 1}},
        {"right click on a data row",
         click(Qt::RightButton, C, cellPoint(3, 2)),
         {M::GridHit, M::GridRButtonUp},
         {3, 2}},
        {"left press on the caption row", click(Qt::LeftButton, H, captionPoint(1)), {M::GridHitCaption}, {1, 1}},
        {"right click on the caption row",
         click(Qt::RightButton, H, captionPoint(2)),
         {M::GridHitCaption, M::GridRButtonUp},
         {1, 2}},
        {"double click on the caption row",
         doubleClick(H, captionPoint(2)),
         {M::GridHitCaption, M::GridDblHitCaption, M::GridDblHit},
         {1, 2}},
        {"double click on a data row", doubleClick(C, cellPoint(2, 0)), {M::GridHit, M::GridDblHit}, {2, 0}},
        {"press on the focus cell again",
         join(click(Qt::LeftButton, C, cellPoint(2, 1)), click(Qt::LeftButton, C, cellPoint(2, 1))),
         {M::GridHit, M::GridHit},
         {2, 1}},
        {"press outside every cell",
         join(click(Qt::LeftButton, C, cellPoint(1, 1)), click(Qt::LeftButton, C, outside)),
         {M::GridHit},
         {1, 1}},
        {"double click outside after a press on a cell",
         join(click(Qt::LeftButton, C, cellPoint(2, 2)), doubleClick(C, outside)),
         {M::GridHit, M::GridDblHit},
         {2, 2}},
        {"right release outside every cell", click(Qt::RightButton, C, outside), {M::GridRButtonUp}, {-1, -1}},
        {"double click on a caption divider", doubleClick(H, QPoint(kColumnWidth, kRowHeight / 2)), {}, {-1, -1}},
    };
    for (const Case &c : cases) {
        // Each case starts with no focus cell, so {-1, -1} as a result means that the clicks left
        // it alone.
        grid->SetFocusCell(-1, -1);
        grid->SetNotifyWnd(&recorder);
        recorder.messages.clear();
        recorder.focusAtHandling.clear();
        for (const Step &step : c.steps)
            send(step);
        // Posted: nothing arrives before the event loop runs.
        EXPECT_TRUE(recorder.messages.empty()) << c.name;
        // Delivers the notices queued by the whole sequence, in the order they were posted.
        QCoreApplication::processEvents();
        EXPECT_EQ(recorder.messages, c.messages) << c.name;
        EXPECT_EQ(grid->GetFocusCell(), c.focus) << c.name;
        // All steps were sent before the first notice ran, so every notice sees the final focus.
        // In the caption double click all three read {1, 2}.
        for (const CCellID &focus : recorder.focusAtHandling)
            EXPECT_EQ(focus, c.focus) << c.name;
    }
}

// The fixture leaves the notify target unset, so the recorder stays empty although it knows the
// grid. The focus has to move all the same.
TEST_F(GridTest, WithoutANotifyTargetNothingIsPosted) {
    for (const Step &step : doubleClick(Place::Cells, cellPoint(1, 1)))
        send(step);
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(grid->GetFocusCell(), (CCellID{1, 1}));
    // A target that is gone by the time the notice runs receives nothing.
    auto gone = std::make_unique<Recorder>();
    // The press queues a notice for this recorder, which is destroyed before the event loop runs.
    // Its own list is gone with it, so the test checks that delivery passes without it and that
    // the focus moved.
    grid->SetNotifyWnd(gone.get());
    send({QEvent::MouseButtonPress, Qt::LeftButton, Place::Cells, cellPoint(2, 2)});
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->GetFocusCell(), (CCellID{2, 2}));
}

TEST_F(GridTest, AutoSizedCellsShowTheirTextWhole) {
    grid->SetItem(2, 1, "SR2503 and a longer text", kListCellFormat, LOGFONTW{});
    grid->AutoSize();
    const GridCell &cell = grid->Model().Cell(2, 1);
    // The table draws a cell inside its grid lines.
    const QRect drawn = grid->visualRect(grid->model()->index(2, 1));
    // The visible cell is narrower than its column by the grid line, so a column sized to the bare
    // text width would cut the text.
    EXPECT_EQ(drawn.width(), grid->GetColumnWidth(1) - kGridLine);
    // Lays the text out again in the drawn size, the room it really has. An elided layout would
    // hold a shortened string and fail the comparison with the cell's full text.
    LayOutCellText(cell, grid->Model().Font(cell.font), drawn.size());
    EXPECT_EQ(cell.layout.text(), cell.text) << "no ellipsis";
}

TEST_F(GridTest, DoubleClickOnACaptionDividerSizesThatColumnToItsContents) {
    grid->SetItemText(2, 0, "a much longer text than the others");
    // The divider at x = 60 lies between columns 0 and 1; the double click sizes the column on its
    // left and leaves column 1 at 60.
    for (const Step &step : doubleClick(Place::Caption, QPoint(kColumnWidth, kRowHeight / 2)))
        send(step);
    EXPECT_EQ(grid->GetColumnWidth(0), CellExtent("a much longer text than the others", grid->font()).width());
    EXPECT_EQ(grid->GetColumnWidth(1), kColumnWidth);
}

TEST_F(GridTest, OnlyWritesThatChangeACellAnnounceIt) {
    QSignalSpy changes(grid->model(), &QAbstractItemModel::dataChanged);
    // The same font value goes into both SetItem calls, so the second one differs in nothing from
    // what the cell holds.
    LOGFONTW font = shell::logFontFromFont(grid->font());
    grid->SetItem(2, 1, "12.5", 0x8026, font, 0xFFFFFF, 0x000000);
    ASSERT_EQ(changes.size(), 1); // a whole cell written is announced once
    changes.clear();
    // Three writes of values the cell already has: the whole cell, then its text, then its
    // background. None may announce a change, since each announcement would cost a repaint.
    grid->SetItem(2, 1, "12.5", 0x8026, font, 0xFFFFFF, 0x000000);
    grid->SetItemText(2, 1, "12.5");
    grid->SetItemBkColour(2, 1, 0xFFFFFF);
    EXPECT_EQ(changes.size(), 0);
    grid->SetItemText(2, 1, "12.6");
    ASSERT_EQ(changes.size(), 1);
    // Both corners of the announced range are the written cell, so a view need not repaint its
    // neighbours.
    EXPECT_EQ(changes[0][0].toModelIndex(), grid->model()->index(2, 1));
    EXPECT_EQ(changes[0][1].toModelIndex(), grid->model()->index(2, 1));
    // Row 9 and column 9 lie outside the 4 by 3 grid: the write is refused with false and the
    // count stays at 1.
    EXPECT_FALSE(grid->SetItemText(9, 9, "outside"));
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(GridTest, AutoSizeTakesTheWidestAndHighestCellAndExpandSharesTheRest) {
    grid->SetItemText(1, 2, "the widest text of column two");
    LOGFONTW big = shell::logFontFromFont(grid->font());
    // A negative lfHeight asks for a character height, here 30, which makes row 3 higher than the
    // rows in the grid's own font.
    big.lfHeight = -30;
    grid->SetItemFont(3, 0, big);
    grid->AutoSize();
    for (int col = 0; col < 3; ++col) {
        int widest = 0;
        // Starts at row 0 because a caption counts towards its column's width as much as the data
        // does. Each text is measured in its own cell's font.
        for (int row = 0; row < 4; ++row)
            widest = std::max(
                widest,
                CellExtent(grid->GetItemText(row, col), grid->Model().Font(grid->Model().Cell(row, col).font)).width());
        EXPECT_EQ(grid->GetColumnWidth(col), widest) << col;
    }
    // One cell in the big font sets the height of the whole row, while row 1 keeps the height of
    // the normal font.
    EXPECT_EQ(grid->GetRowHeight(3), CellExtent("r3c0", shell::fontFromLogFont(big)).height());
    EXPECT_EQ(grid->GetRowHeight(1), CellExtent("r1c0", grid->font()).height());
    EXPECT_EQ(grid->GetRowHeight(0), grid->CaptionRow()->height());

    // Makes room to spare in both directions; expanding only adds to sizes, so there has to be
    // some left over.
    grid->resize(900, 600);
    QCoreApplication::processEvents();
    grid->ExpandColumnsToFit();
    int total = 0;
    for (int col = 0; col < 3; ++col)
        total += grid->GetColumnWidth(col);
    // Exact equality: the pixels left after an even division must be handed out too, not dropped.
    EXPECT_EQ(total, grid->viewport()->width());
    // The caption row takes its share too: the rows fill the area below the caption row's top.
    const int area = grid->viewport()->height() + grid->CaptionRow()->height();
    grid->ExpandRowsToFit();
    total = 0;
    for (int row = 0; row < 4; ++row)
        total += grid->GetRowHeight(row);
    EXPECT_EQ(total, area);
}

// --- the delegate ---

struct InkBox {
    // The start values describe an empty box, so the first pixel found replaces all four. With no
    // pixel, right stays -1 and any() is false.
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    bool any() const { return right >= 0; }
};

// Where pixels differ from the background, inside `rect` and outside it.
InkBox inkIn(const QImage &image, const QRect &rect, QRgb background, bool &outside) {
    InkBox box;
    outside = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // An exact comparison, so the blended pixels at the edges of smoothed text count as
            // ink. The background must be opaque, as qRgb makes it, to equal what an RGB32 image
            // returns.
            if (image.pixel(x, y) == background)
                continue;
            // Pixels outside the rectangle raise the flag but do not widen the box, which
            // therefore stays within `rect`.
            if (!rect.contains(x, y)) {
                outside = true;
                continue;
            }
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

TEST_F(GridTest, DelegateFillsAlignsElidesAndColoursTheText) {
    // Covers x 10 to 129 and y 10 to 33 of the 150 by 50 image. The white border around it shows
    // up any drawing beyond the cell.
    const QRect cell(10, 10, 120, 24);
    CGridDelegate &delegate = *static_cast<CGridDelegate *>(grid->itemDelegate());
    // Writes through cell (2, 1) of the grid and paints it into an image of its own. That cell's
    // layout afterwards belongs to the latest call, which the ellipsis checks rely on.
    auto paint = [&](const QString &text, uint32_t format) {
        grid->SetItemText(2, 1, text);
        grid->SetItemFormat(2, 1, format);
        // These colours are in COLORREF order, with red in the lowest byte, the reverse of qRgb:
        // 0x00FFFF is yellow and 0xFF0000 is blue.
        grid->SetItemBkColour(2, 1, 0x00FFFF); // yellow
        grid->SetItemFgColour(2, 1, 0xFF0000); // blue
        QImage image(150, 50, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.PaintCell(painter, cell, 2, 1);
        return image;
    };
    const QRgb yellow = qRgb(255, 255, 0);

    QImage right = paint("42", DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    EXPECT_EQ(right.pixel(cell.left(), cell.top()), yellow);
    EXPECT_EQ(right.pixel(cell.right(), cell.bottom()), yellow);
    bool outside = false;
    QImage inkOnly = right;
    // The background fills the cell exactly; the text is drawn in the cell's text colour.
    const InkBox rightBox = inkIn(right, cell, qRgb(255, 255, 255), outside);
    EXPECT_FALSE(outside);
    EXPECT_EQ(rightBox.left, cell.left());
    // The thresholds accept nearly pure blue, since smoothing mixes text with background. The
    // yellow itself has blue 0 and red 255 and cannot pass.
    bool blueInk = false;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            blueInk |= qBlue(right.pixel(x, y)) > 200 && qRed(right.pixel(x, y)) < 60;
    EXPECT_TRUE(blueInk);

    // Now measured against yellow, so the box holds the text alone. The white border differs from
    // yellow as well and sets `outside`, which is why the flag is not checked here.
    const InkBox rightText = inkIn(right, cell, yellow, outside);
    const InkBox leftText = inkIn(paint("42", DT_LEFT | DT_VCENTER | DT_SINGLELINE), cell, yellow, outside);
    const InkBox centreText = inkIn(paint("42", DT_CENTER | DT_VCENTER | DT_SINGLELINE), cell, yellow, outside);
    // An empty box still holds its start values, and the position checks below would mean nothing
    // on them.
    ASSERT_TRUE(rightText.any() && leftText.any() && centreText.any());
    // The two pixels of slack allow for the blank space that a glyph carries at its sides.
    EXPECT_GE(rightText.right, cell.right() - kCellMarginX - 2);
    EXPECT_LE(leftText.left, cell.left() + kCellMarginX + 2);
    EXPECT_NEAR((centreText.left + centreText.right) / 2.0, cell.center().x(), 2.0);
    // Vertically centred on one line.
    EXPECT_NEAR((rightText.top + rightText.bottom) / 2.0, cell.center().y(), 3.0);

    // A text too long for the cell ends in an ellipsis within the cell; without the flag it is cut
    // at the cell's edge.
    const QString longText = "1234567890123456789012345678901234567890";
    const InkBox elided = inkIn(paint(longText, 0x8026), cell, yellow, outside);
    // Read before the next paint call lays the same cell out anew.
    EXPECT_TRUE(grid->Model().Cell(2, 1).layout.text().endsWith(QChar(0x2026)));
    EXPECT_LE(elided.right, cell.right() - kCellMarginX + 1);
    QImage cut = paint(longText, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // The layout keeps all forty digits here, so the cut at the edge comes from clipping and not
    // from a shortened text.
    EXPECT_EQ(grid->Model().Cell(2, 1).layout.text(), longText);
    inkIn(cut, cell, yellow, outside);
    // Five pixels right of the cell, at its middle height, where unclipped digits would run: it
    // must still be white.
    EXPECT_EQ(cut.pixel(cell.right() + 5, cell.center().y()), qRgb(255, 255, 255));
}

TEST_F(GridTest, SelectedDataCellsAreHighlightedAndFixedCellsKeepTheirColour) {
    grid->SetFixedBkColor(0xF0F0F0);
    grid->SetSelectedRange(2, 1, 2, 1);
    QColor background, text;
    grid->CellColours(2, 1, background, text);
    // Names the Active group, so the expected colour does not depend on whether the window is
    // active under offscreen.
    EXPECT_EQ(background, grid->palette().color(QPalette::Active, QPalette::Highlight));
    grid->CellColours(0, 1, background, text);
    EXPECT_EQ(background, QColor(0xF0, 0xF0, 0xF0));
    // A colour of its own beats the fixed colour that this caption cell showed a moment ago.
    grid->SetItemBkColour(0, 1, 0x00FF00);
    grid->CellColours(0, 1, background, text);
    EXPECT_EQ(background, QColor(0, 0xFF, 0));
    grid->CellColours(3, 0, background, text);
    EXPECT_EQ(background, QColor(Qt::white));
}

} // namespace
