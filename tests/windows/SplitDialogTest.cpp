// The split dialog: minimum sizes, the layout with invisible children, the clamped splitter, the
// bars' hit test, the minimum size while resizing, and a bar dragged with the mouse (a press
// beside every bar drags nothing).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <memory>

#include "Quorvex/windows/SplitDialog.h"

namespace {

class SplitDialogTest : public testing::Test {
protected:
    // The dialog stays hidden in all tests but the dragging one; layout and hit tests are called
    // directly.
    void SetUp() override { dialog.resize(300, 200); }

    // A window child with its minimum size; the first pane starts `initial` long along the split.
    QWidget *attach(tagSPLITNODE *node, bool second, int minWidth, int minHeight, int initial = 0) {
        auto *window = new QWidget(&dialog);
        // The length is set both ways, so the same call serves either orientation: Layout reads
        // the first pane's present size along the split as the place of the bar. The dialog is the
        // parent and deletes the window.
        window->setGeometry(0, 0, initial, initial);
        if (second) {
            node->second.window = window;
            node->secondKind = SPLIT_WINDOW;
            node->secondMinWidth = minWidth;
            node->secondMinHeight = minHeight;
        } else {
            node->first.window = window;
            node->firstKind = SPLIT_WINDOW;
            node->firstMinWidth = minWidth;
            node->firstMinHeight = minHeight;
        }
        return window;
    }
    void mouse(QEvent::Type type, QPoint point) {
        // A release reports no button as still held, while a press and a move report the left one.
        // sendEvent delivers at once, so the results can be read right after the call.
        QMouseEvent event(type, point, dialog.mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &event);
    }
    // Gives null while the dialog has no rubber band, so the tests use it only after a press.
    QRubberBand *dragBar() const { return dialog.findChild<QRubberBand *>(); }

    CSplitDialog dialog;
};

TEST_F(SplitDialogTest, MinimumSizesAddAlongTheSplitAndTakeTheLargerAcrossIt) {
    tagSPLITNODE *root = dialog.CreateNode(SPLIT_STACKED, nullptr);
    attach(root, false, 100, 50);
    attach(root, true, 80, 30);
    // Stacked: width max(100, 80) + 5 = 105, height 50 + 30 + 5 = 85. The 5 of the bar is added
    // across the split too, so side by side gives 100 + 80 + 5 = 185 and max(50, 30) + 5 = 55.
    EXPECT_EQ(dialog.MinWidth(root), 105);
    EXPECT_EQ(dialog.MinHeight(root), 85);
    root->orientation = SPLIT_SIDE_BY_SIDE;
    EXPECT_EQ(dialog.MinWidth(root), 185);
    EXPECT_EQ(dialog.MinHeight(root), 55);

    // A node child counts with its own minimum; an empty child counts 0.
    tagSPLITNODE *inner = dialog.CreateNode(SPLIT_STACKED, root);
    attach(inner, false, 40, 20);
    // With its second child empty, inner needs 40 + 0 + 5 = 45 by 20 + 0 + 5 = 25. Created under
    // root, it has taken the first child's place, so the 100 wide window no longer counts there.
    EXPECT_EQ(dialog.MinWidth(inner), 45);
    EXPECT_EQ(dialog.MinHeight(inner), 25);
    EXPECT_EQ(dialog.MinWidth(root), 45 + 80 + 5);
    EXPECT_EQ(dialog.MinHeight(root), 30 + 5);
}

TEST_F(SplitDialogTest, LayoutGivesEachVisibleChildItsRectangleAndABarOnlyBetweenTwo) {
    struct Case {
        const char *name;
        int orientation, firstVisible, secondVisible, barEnabled;
        QRect first, second;
        // A RECT holds right and bottom edges, while the QRects beside it hold width and height:
        // {10, 80, 210, 85} is a bar 200 wide and 5 high.
        RECT bar;
    };
    // Pane area (10, 20) 200 x 150; the first pane is 60 long along the split.
    const Case cases[] = {
        {"stacked", SPLIT_STACKED, 1, 1, 1, {10, 20, 200, 60}, {10, 85, 200, 85}, {10, 80, 210, 85}},
        {"stacked, first hidden", SPLIT_STACKED, 0, 1, 1, {}, {10, 20, 200, 150}, {}},
        {"stacked, second hidden", SPLIT_STACKED, 1, 0, 1, {10, 20, 200, 150}, {}, {}},
        {"stacked, bar disabled", SPLIT_STACKED, 1, 1, 0, {10, 20, 200, 60}, {10, 85, 200, 85}, {}},
        {"side by side", SPLIT_SIDE_BY_SIDE, 1, 1, 1, {10, 20, 60, 150}, {75, 20, 135, 150}, {70, 20, 75, 170}},
        {"side by side, first hidden", SPLIT_SIDE_BY_SIDE, 0, 1, 1, {}, {10, 20, 200, 150}, {}},
    };
    // Stacked: the first pane ends at 20 + 60 = 80, the bar takes 80 to 85, and the second gets
    // 150 - 60 - 5 = 85. Side by side, the second gets 200 - 60 - 5 = 135. A disabled bar has an
    // empty rectangle but its 5 pixels stay free, so the second pane still starts at 85.
    for (const Case &c : cases) {
        tagSPLITNODE *root = dialog.CreateNode(c.orientation, nullptr);
        QWidget *first = attach(root, false, 10, 10, 60);
        QWidget *second = attach(root, true, 10, 10);
        root->firstVisible = c.firstVisible;
        root->secondVisible = c.secondVisible;
        root->barEnabled = c.barEnabled;
        dialog.Layout(root, 10, 20, 200, 150);
        // The expected rectangle of a hidden child is left empty in the table, so it is not
        // compared.
        if (c.firstVisible) {
            EXPECT_EQ(first->geometry(), c.first) << c.name;
        }
        if (c.secondVisible) {
            EXPECT_EQ(second->geometry(), c.second) << c.name;
        }
        EXPECT_EQ(root->bar, c.bar) << c.name;
        EXPECT_EQ(QRect(root->x, root->y, root->cx, root->cy), QRect(10, 20, 200, 150)) << c.name;
    }

    // Neither child visible: nothing is laid out, not even the node.
    tagSPLITNODE *root = dialog.CreateNode(SPLIT_STACKED, nullptr);
    // An odd rectangle that no layout would give, so any move of the window shows. The second
    // child was never attached, so hiding the first leaves nothing visible.
    attach(root, false, 10, 10, 60)->setGeometry(1, 2, 3, 4);
    root->firstVisible = 0;
    dialog.Layout(root, 10, 20, 200, 150);
    EXPECT_EQ(root->cx, 0);
    EXPECT_EQ(root->first.window->geometry(), QRect(1, 2, 3, 4));

    // A side-by-side node with only a first child gives it the whole width and has no bar.
    tagSPLITNODE *lone = dialog.CreateNode(SPLIT_SIDE_BY_SIDE, nullptr);
    QWidget *only = attach(lone, false, 10, 10, 60);
    dialog.Layout(lone, 0, 0, 200, 100);
    EXPECT_EQ(only->geometry(), QRect(0, 0, 200, 100));
    EXPECT_EQ(lone->bar, RECT{});

    // A rectangle below the tree's minimum grows to it; the second pane keeps its minimum below
    // the bar.
    tagSPLITNODE *small = dialog.CreateNode(SPLIT_STACKED, nullptr);
    QWidget *top = attach(small, false, 50, 40, 90);
    QWidget *bottom = attach(small, true, 50, 30);
    // The minimum is max(50, 50) + 5 = 55 by 40 + 30 + 5 = 75, so 20 x 20 grows to that. The first
    // pane's 90 is then cut to 75 - 30 - 5 = 40, which puts the second at 45.
    dialog.Layout(small, 0, 0, 20, 20);
    EXPECT_EQ(QSize(small->cx, small->cy), QSize(55, 75));
    EXPECT_EQ(top->height(), 40);
    EXPECT_EQ(bottom->geometry(), QRect(0, 45, 55, 30));
}

TEST_F(SplitDialogTest, MoveSplitterStopsAtEitherSidesMinimum) {
    tagSPLITNODE *root = dialog.CreateNode(SPLIT_STACKED, nullptr);
    QWidget *first = attach(root, false, 10, 40, 60);
    QWidget *second = attach(root, true, 10, 50);
    dialog.Layout(root, 0, 10, 200, 180);
    struct Case {
        int y;
        int firstHeight;
    };
    // The y is in dialog coordinates and the area starts at 10, so 100 gives a height of 90. At 20
    // the result would be 10, below the minimum of 40. The largest height is 180 - 5 - 50 = 125,
    // which both 170 and 400 reach.
    const Case cases[] = {{100, 90}, {20, 40}, {-50, 40}, {170, 125}, {400, 125}};
    for (const Case &c : cases) {
        // The cases run on one tree, each from the split the last one left, so the result must
        // depend on y alone.
        dialog.MoveSplitter(root, 0, c.y);
        EXPECT_EQ(first->height(), c.firstHeight) << c.y;
        EXPECT_EQ(second->geometry().top(), 10 + c.firstHeight + 5) << c.y;
        EXPECT_GE(second->height(), 50) << c.y;
    }
}

TEST_F(SplitDialogTest, HitTestFindsTheBarAndItsNodeInsideTheTree) {
    tagSPLITNODE *root = dialog.CreateNode(SPLIT_STACKED, nullptr);
    tagSPLITNODE *inner = dialog.CreateNode(SPLIT_SIDE_BY_SIDE, root);
    attach(inner, false, 10, 10, 80);
    attach(inner, true, 10, 10);
    attach(root, true, 10, 10);
    dialog.Layout(root, 0, 0, 300, 200);
    // The root's bar lies below the inner node's first window (80 high); the inner bar at x 80.
    tagSPLITNODE *hit = nullptr;
    // The point (150, 82) is in the root's bar, y 80 to 85, whose panes are stacked, hence the
    // up-down cursor. The point (82, 40) is in the inner bar, x 80 to 85, hence the left-right
    // one, and the node returned is the one that owns the bar.
    EXPECT_EQ(dialog.HitTest(root, 150, 82, &hit), IDC_SIZENS);
    EXPECT_EQ(hit, root);
    EXPECT_EQ(dialog.HitTest(root, 82, 40, &hit), IDC_SIZEWE);
    EXPECT_EQ(hit, inner);
    // Cleared so that the next check can show that a miss leaves the node unset.
    hit = nullptr;
    EXPECT_EQ(dialog.HitTest(root, 40, 40, &hit), 0);
    EXPECT_EQ(hit, nullptr);
    EXPECT_EQ(dialog.HitTest(nullptr, 0, 0, &hit), 0);
}

TEST_F(SplitDialogTest, ResizingBelowTheMinimumPushesBackTheDraggedEdge) {
    tagSPLITNODE *root = dialog.CreateNode(SPLIT_STACKED, nullptr);
    attach(root, false, 100, 50, 60);
    attach(root, true, 80, 30);
    // The margins come from the 300 x 200 dialog: 300 - 295 = 5 and 200 - 190 = 10. The panes need
    // 105 x 85, and both margins each way make it 115 x 105.
    dialog.SetPaneArea(RECT{5, 10, 295, 190}); // margins 5, 10, 5, 10: minimum 115 x 105
    struct Case {
        int edge;
        RECT proposed, kept;
    };
    // The edge being dragged gives way and the opposite one stays: from the top, 200 - 105 = 95;
    // from the bottom, 100 + 105 = 205; from the left, 300 - 115 = 185. A corner corrects both
    // directions, and a rectangle that is large enough is left alone.
    const Case cases[] = {
        {WMSZ_TOP, {0, 150, 300, 200}, {0, 95, 300, 200}},
        {WMSZ_TOPLEFT, {0, 150, 300, 200}, {0, 95, 300, 200}},
        {WMSZ_BOTTOM, {0, 100, 300, 150}, {0, 100, 300, 205}},
        {WMSZ_BOTTOMRIGHT, {250, 100, 300, 150}, {250, 100, 365, 205}},
        {WMSZ_LEFT, {200, 0, 300, 300}, {185, 0, 300, 300}},
        {WMSZ_RIGHT, {0, 0, 100, 300}, {0, 0, 115, 300}},
        {WMSZ_RIGHT, {0, 0, 400, 300}, {0, 0, 400, 300}},
    };
    for (const Case &c : cases) {
        // OnSizing corrects the rectangle in place, so it gets a copy.
        RECT rect = c.proposed;
        dialog.OnSizing(c.edge, rect);
        EXPECT_EQ(rect, c.kept) << c.edge;
    }
    EXPECT_EQ(dialog.minimumSize(), QSize(115, 105));
    EXPECT_EQ(dialog.marginRight, 5);
    EXPECT_EQ(dialog.marginBottom, 10);
}

TEST_F(SplitDialogTest, DraggingABarMovesItAndAPressBesideEveryBarDragsNothing) {
    tagSPLITNODE *root = dialog.CreateNode(SPLIT_STACKED, nullptr);
    QWidget *first = attach(root, false, 20, 20, 80);
    QWidget *second = attach(root, true, 20, 20);
    dialog.SetPaneArea(RECT{0, 0, 300, 200});
    // A child widget counts as visible only when its parent is, so the rubber band checks need the
    // dialog shown.
    dialog.show();
    ASSERT_EQ(root->bar, (RECT{0, 80, 300, 85}));

    mouse(QEvent::MouseButtonPress, QPoint(150, 82));
    EXPECT_EQ(dialog.dragging, 1);
    EXPECT_EQ(dialog.dragNode, root);
    mouse(QEvent::MouseMove, QPoint(150, 120));
    ASSERT_TRUE(dragBar()->isVisible());
    // During the drag only the rubber band moves. Its top is at the mouse's own y of 120, although
    // the bar was gripped 2 pixels below its top.
    EXPECT_EQ(dragBar()->geometry(), QRect(0, 120, 300, 5));
    mouse(QEvent::MouseButtonRelease, QPoint(150, 120));
    EXPECT_EQ(dialog.dragging, 0);
    EXPECT_FALSE(dragBar()->isVisible());
    // The release moves the real bar: the first pane ends at 120, and the second gets 200 - 125 =
    // 75.
    EXPECT_EQ(first->height(), 120);
    EXPECT_EQ(second->geometry(), QRect(0, 125, 300, 75));

    // A press beside every bar starts nothing, and its release moves nothing.
    mouse(QEvent::MouseButtonPress, QPoint(150, 20));
    EXPECT_EQ(dialog.dragging, 0);
    EXPECT_FALSE(dragBar()->isVisible());
    mouse(QEvent::MouseMove, QPoint(150, 170));
    mouse(QEvent::MouseButtonRelease, QPoint(150, 170));
    EXPECT_EQ(first->height(), 120);
    EXPECT_EQ(second->geometry(), QRect(0, 125, 300, 75));

    // Resizing the dialog lays the panes out again, keeping the margins.
    dialog.resize(300, 300);
    // The first pane keeps its 120 and the second takes all of the added height: 300 - 125 = 175,
    // with margins of 0.
    EXPECT_EQ(second->geometry(), QRect(0, 125, 300, 175));
}

} // namespace
