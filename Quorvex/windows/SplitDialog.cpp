// The split dialog's pane tree, its layout, the bars and their dragging.
#include "Quorvex/windows/SplitDialog.h"

#include <QMouseEvent>
#include <QRubberBand>
#include <algorithm>

namespace {

// Returns the raw union, so the caller must check kindOf for the same side before using it as a
// node or a window.
const tagSPLITNODE::Child &childOf(const tagSPLITNODE *node, bool second) {
    return second ? node->second : node->first;
}

int kindOf(const tagSPLITNODE *node, bool second) {
    return second ? node->secondKind : node->firstKind;
}

// Deletes both subtrees before the node, whose pointers lead to them. The kind test matters
// because the same union may hold a window, which the tree does not own.
void deleteTree(tagSPLITNODE *node) {
    if (!node)
        return;
    if (node->firstKind == SPLIT_NODE)
        deleteTree(node->first.node);
    if (node->secondKind == SPLIT_NODE)
        deleteTree(node->second.node);
    delete node;
}

// Right and bottom are exclusive: a bar from 100 to 105 is hit at 100 to 104. An empty rectangle
// contains no point.
bool inRect(const RECT &rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// The window at the end of the chain of first children, or null.
QWidget *firstPaneWindow(const tagSPLITNODE *node) {
    while (node && node->firstKind == SPLIT_NODE)
        node = node->first.node;
    return node && node->firstKind == SPLIT_WINDOW ? node->first.window : nullptr;
}

Qt::CursorShape cursorShape(int cursor) {
    return cursor == IDC_SIZENS ? Qt::SizeVerCursor : Qt::SizeHorCursor;
}

} // namespace

CSplitDialog::CSplitDialog(QWidget *parent)
    : QDialog(parent), m_dragBar(new QRubberBand(QRubberBand::Rectangle, this)) {
    // Without tracking, Qt sends move events only while a button is down, and the cursor would not
    // change when the mouse merely passes over a bar.
    setMouseTracking(true);
}

CSplitDialog::~CSplitDialog() {
    deleteTree(root);
}

tagSPLITNODE *CSplitDialog::CreateNode(int orientation, tagSPLITNODE *parent) {
    auto *node = new tagSPLITNODE;
    node->orientation = orientation;
    if (parent) {
        // An earlier subtree in the first slot is deleted, so pointers to its nodes are invalid
        // afterwards. A window there is only detached. The second slot is left alone, and no
        // layout runs on this path.
        if (parent->firstKind == SPLIT_NODE)
            deleteTree(parent->first.node);
        parent->first.node = node;
        parent->firstKind = SPLIT_NODE;
        return node;
    }
    deleteTree(root);
    root = node;
    marginLeft = marginTop = marginRight = marginBottom = 0;
    Layout(root, 0, 0, width(), height());
    return node;
}

// Recurses together with MinWidth: a child node is measured from its own children, a window gives
// the minimum stored in its parent node, and an empty slot counts as 0.
int CSplitDialog::childMinWidth(const tagSPLITNODE *node, bool second) const {
    switch (kindOf(node, second)) {
    case SPLIT_NODE:
        return MinWidth(childOf(node, second).node);
    case SPLIT_WINDOW:
        return second ? node->secondMinWidth : node->firstMinWidth;
    default:
        return 0;
    }
}

int CSplitDialog::childMinHeight(const tagSPLITNODE *node, bool second) const {
    switch (kindOf(node, second)) {
    case SPLIT_NODE:
        return MinHeight(childOf(node, second).node);
    case SPLIT_WINDOW:
        return second ? node->secondMinHeight : node->firstMinHeight;
    default:
        return 0;
    }
}

// A child node carries its own visible flag, while a window's flag sits in the parent node. An
// empty slot counts as hidden, so its sibling gets the whole area.
bool CSplitDialog::childVisible(const tagSPLITNODE *node, bool second) const {
    switch (kindOf(node, second)) {
    case SPLIT_NODE:
        return childOf(node, second).node->visible != 0;
    case SPLIT_WINDOW:
        return (second ? node->secondVisible : node->firstVisible) != 0;
    default:
        return false;
    }
}

// Side by side, minimums of 100 and 80 give 100 + 80 + 5 = 185; stacked, the larger one decides
// and the result is 105. Visibility is not consulted, so hidden panes still count.
int CSplitDialog::MinWidth(const tagSPLITNODE *node) const {
    const int a = childMinWidth(node, false);
    const int b = childMinWidth(node, true);
    return node->orientation == SPLIT_SIDE_BY_SIDE ? a + b + kSplitBarSize : std::max(a, b) + kSplitBarSize;
}

int CSplitDialog::MinHeight(const tagSPLITNODE *node) const {
    const int a = childMinHeight(node, false);
    const int b = childMinHeight(node, true);
    return node->orientation == SPLIT_STACKED ? a + b + kSplitBarSize : std::max(a, b) + kSplitBarSize;
}

int CSplitDialog::FirstPaneWidth(const tagSPLITNODE *node) const {
    const QWidget *window = firstPaneWindow(node);
    return window ? window->width() : 0;
}

int CSplitDialog::FirstPaneHeight(const tagSPLITNODE *node) const {
    const QWidget *window = firstPaneWindow(node);
    return window ? window->height() : 0;
}

// The share of a split is kept in the size of the first window itself. The new width is written
// there, and into the nodes passed on the way down, so that the next Layout reads it back through
// FirstPaneWidth.
void CSplitDialog::SetFirstPaneWidth(tagSPLITNODE *node, int width) {
    for (tagSPLITNODE *below = node; below->firstKind == SPLIT_NODE;) {
        below = below->first.node;
        below->cx = width;
    }
    if (QWidget *window = firstPaneWindow(node)) {
        window->setGeometry(window->x(), window->y(), width, window->height());
        window->update();
    }
}

void CSplitDialog::SetFirstPaneHeight(tagSPLITNODE *node, int height) {
    for (tagSPLITNODE *below = node; below->firstKind == SPLIT_NODE;) {
        below = below->first.node;
        below->cy = height;
    }
    if (QWidget *window = firstPaneWindow(node)) {
        window->setGeometry(window->x(), window->y(), window->width(), height);
        window->update();
    }
}

// Tests the node's own bar before descending, first child before second, and stops at the first
// match. The hit pointer is written only on success, so callers must look at the returned cursor
// first.
int CSplitDialog::HitTest(tagSPLITNODE *node, int x, int y, tagSPLITNODE **hit) const {
    if (!node)
        return 0;
    if (inRect(node->bar, x, y)) {
        *hit = node;
        return node->orientation == SPLIT_STACKED ? IDC_SIZENS : IDC_SIZEWE;
    }
    for (bool second : {false, true})
        if (kindOf(node, second) == SPLIT_NODE)
            if (const int cursor = HitTest(childOf(node, second).node, x, y, hit))
                return cursor;
    return 0;
}

// A hidden child is skipped and keeps its old geometry. Child nodes go back into Layout, which
// makes the two methods walk the tree together.
void CSplitDialog::layOutChild(tagSPLITNODE *node, bool second, int x, int y, int cx, int cy) {
    if (!childVisible(node, second))
        return;
    if (kindOf(node, second) == SPLIT_NODE) {
        Layout(childOf(node, second).node, x, y, cx, cy);
        return;
    }
    QWidget *window = childOf(node, second).window;
    window->setGeometry(x, y, cx, cy);
    window->update(); // an update request: the repaint follows with the others
}

void CSplitDialog::Layout(tagSPLITNODE *node, int x, int y, int cx, int cy) {
    const bool firstVisible = childVisible(node, false);
    const bool secondVisible = childVisible(node, true);
    if (!firstVisible && !secondVisible)
        return;
    // The area is raised to the minimum rather than the panes squeezed below it, so the tree can
    // extend past the space it was given.
    cx = std::max(cx, MinWidth(node));
    cy = std::max(cy, MinHeight(node));
    node->x = x;
    node->y = y;
    node->cx = cx;
    node->cy = cy;
    const bool stacked = node->orientation == SPLIT_STACKED;
    // a: the first pane's share along the split, leaving the bar and the second pane's minimum.
    const int length = stacked ? cy : cx;
    const int secondMin = stacked ? childMinHeight(node, true) : childMinWidth(node, true);
    // The first pane keeps its current size and the second takes the rest, until the second would
    // fall below its minimum. With length 400, a first pane of 300 and a second minimum of 120,
    // only 95 would remain, so the first becomes 400 - 5 - 120 = 275.
    int a = stacked ? FirstPaneHeight(node) : FirstPaneWidth(node);
    if (length - a - kSplitBarSize < secondMin)
        a = length - kSplitBarSize - secondMin;
    // QRect's right() and bottom() name the last pixel inside, so the stored bar is built from
    // left plus width and top plus height to get exclusive edges.
    QRect first, second, bar;
    if (stacked) {
        first = QRect(x, y, cx, a);
        second = QRect(x, y + a + kSplitBarSize, cx, cy - a - kSplitBarSize);
        bar = QRect(x, y + a, cx, kSplitBarSize);
        // With the first pane hidden, the second takes over the whole area, including the space of
        // the bar.
        if (!firstVisible) {
            second = QRect(x, y, cx, cy);
            bar = QRect(x, y - kSplitBarSize, cx, kSplitBarSize);
        }
        if (!secondVisible)
            first.setHeight(cy);
    } else {
        first = QRect(x, y, a, cy);
        second = QRect(x + a + kSplitBarSize, y, cx - a - kSplitBarSize, cy);
        bar = QRect(x + a, y, kSplitBarSize, cy);
        if (!firstVisible) {
            second = QRect(x, y, cx, cy);
            bar = QRect(x - kSplitBarSize, y, kSplitBarSize, cy);
        }
        if (!secondVisible)
            first.setWidth(cx);
    }
    // Only a bar between two visible panes can be hit.
    node->bar = firstVisible && secondVisible && node->barEnabled
                    ? RECT{bar.left(), bar.top(), bar.left() + bar.width(), bar.top() + bar.height()}
                    : RECT{};
    layOutChild(node, false, first.x(), first.y(), first.width(), first.height());
    layOutChild(node, true, second.x(), second.y(), second.width(), second.height());
}

// The bar is kept clear of the first pane's minimum above (left of) it and of the second pane's
// minimum below (right of) it, the bar's own 5 pixels counted.
void CSplitDialog::MoveSplitter(tagSPLITNODE *node, int x, int y) {
    if (node->orientation == SPLIT_STACKED) {
        y = std::max(y, node->y + childMinHeight(node, false));
        // With top 0, height 300 and minimums of 50 and 80, y is held between 50 and 300 - 5 - 80
        // = 215. This limit is applied last, so it wins if the two conflict.
        y = std::min(y, node->y + node->cy - kSplitBarSize - childMinHeight(node, true));
        SetFirstPaneHeight(node, y - node->y);
    } else {
        x = std::max(x, node->x + childMinWidth(node, false));
        x = std::min(x, node->x + node->cx - kSplitBarSize - childMinWidth(node, true));
        SetFirstPaneWidth(node, x - node->x);
    }
    // Same corner and size as before: only the share changes, taken from the first window resized
    // just above.
    Layout(node, node->x, node->y, node->cx, node->cy);
}

void CSplitDialog::SetPaneArea(const RECT &rect) {
    if (!root)
        return;
    // The margins are what the rectangle leaves free: in a dialog 800 wide, a right edge at 790
    // gives a right margin of 10. They must be set before updateMinimumSize, which adds them to
    // the tree's minimum.
    marginLeft = rect.left;
    marginTop = rect.top;
    marginRight = width() - rect.right;
    marginBottom = height() - rect.bottom;
    Layout(root, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    updateMinimumSize();
}

void CSplitDialog::OnSizing(int edge, RECT &rect) const {
    if (!root)
        return;
    // Only the dragged edge moves, the opposite one stays fixed. With a minimum height of 200, a
    // rectangle from 100 to 250 dragged by its top becomes 50 to 250. A side edge leaves the
    // height unchanged; the width follows the same rule below.
    const int minHeight = MinHeight(root) + marginTop + marginBottom;
    if (rect.bottom - rect.top < minHeight) {
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
            rect.top = rect.bottom - minHeight;
        else if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT)
            rect.bottom = rect.top + minHeight;
    }
    const int minWidth = MinWidth(root) + marginLeft + marginRight;
    if (rect.right - rect.left < minWidth) {
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
            rect.left = rect.right - minWidth;
        else if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT)
            rect.right = rect.left + minWidth;
    }
}

// The window system keeps the dragged edge itself: the dialog only states its minimum size.
void CSplitDialog::updateMinimumSize() {
    if (root)
        setMinimumSize(MinWidth(root) + marginLeft + marginRight, MinHeight(root) + marginTop + marginBottom);
}

void CSplitDialog::resizeEvent(QResizeEvent *event) {
    // The root keeps its corner and the margins keep their size, so the panes absorb the whole
    // change: margins of 10 and 10 in a width of 800 leave 780.
    QDialog::resizeEvent(event);
    if (root)
        Layout(root, root->x, root->y, width() - marginLeft - marginRight, height() - marginTop - marginBottom);
}

// The drag bar is the dragged node's bar moved to the mouse along the split.
void CSplitDialog::drawDragBar(int x, int y) {
    // The position is not limited here; MoveSplitter applies the minimums when the button is
    // released.
    dragRect = dragNode->bar;
    if (dragNode->orientation == SPLIT_STACKED) {
        // The far edge is set first because the thickness is read from the old pair: a bar from
        // 100 to 105 moved to 140 becomes 140 to 145.
        dragRect.bottom = y + (dragRect.bottom - dragRect.top);
        dragRect.top = y;
    } else {
        dragRect.right = x + (dragRect.right - dragRect.left);
        dragRect.left = x;
    }
    m_dragBar->setGeometry(dragRect.left, dragRect.top, dragRect.right - dragRect.left, dragRect.bottom - dragRect.top);
    m_dragBar->show();
    m_dragBar->raise();
    lastDragRect = dragRect;
}

void CSplitDialog::mouseMoveEvent(QMouseEvent *event) {
    const QPoint point = event->position().toPoint();
    tagSPLITNODE *hit = nullptr;
    if (const int cursor = root ? HitTest(root, point.x(), point.y(), &hit) : 0)
        setCursor(cursorShape(cursor));
    else if (!dragging)
        unsetCursor();
    if (dragging)
        drawDragBar(point.x(), point.y());
    QDialog::mouseMoveEvent(event);
}

void CSplitDialog::mousePressEvent(QMouseEvent *event) {
    const QPoint point = event->position().toPoint();
    tagSPLITNODE *hit = nullptr;
    // Only a press on a bar starts a drag; anywhere else the dialog takes the press as usual.
    if (event->button() == Qt::LeftButton && root)
        if (const int cursor = HitTest(root, point.x(), point.y(), &hit)) {
            dragNode = hit;
            // The grab keeps move and release events coming to the dialog when the mouse leaves
            // it, so the drag can end anywhere.
            grabMouse(cursorShape(cursor));
            dragging = 1;
            drawDragBar(point.x(), point.y());
        }
    QDialog::mousePressEvent(event);
}

void CSplitDialog::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && dragging) {
        const QPoint point = event->position().toPoint();
        drawDragBar(point.x(), point.y());
        m_dragBar->hide();
        dragging = 0;
        // The panes change only now; until the release just the rubber band moves.
        MoveSplitter(dragNode, point.x(), point.y());
        releaseMouse();
        // lastDragRect was refreshed by the drawDragBar call above, so this repaints the place
        // where the band was last shown.
        update(QRect(lastDragRect.left, lastDragRect.top, lastDragRect.right - lastDragRect.left,
                     lastDragRect.bottom - lastDragRect.top));
    }
    QDialog::mouseReleaseEvent(event);
}
