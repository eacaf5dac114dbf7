/*
 * Computes the popup's geometry and key movement as plain functions without shared mutable state.
 * cellSize feeds layOut, whose window rectangle then goes through keepOnScreen, while the boxes
 * and cells stay relative to the window. nextEntry treats the default box, the cells and the
 * custom box as one ring, leaving out boxes without text. Colours are matched to entries by the
 * palette's order, so an index means the same thing in drawing, hit testing and key handling.
 */
#include "Quorvex/charts/ColourPopupLayout.h"

#include <algorithm>

namespace colourpopup {

// The position in this table is the position in the grid, eight to a row: Orange at index 9 is the
// second cell of the second row. Values hold red in the low byte.
const std::array<NamedColour, kColourCount> kColours = {{
    {"Black", 0x00000000},
    {"Brown", 0x00002AA5},
    {"Dark Olive Green", 0x00404000},
    {"Dark Green", 0x00005500},
    {"Dark Teal", 0x005E0000},
    {"Dark blue", 0x008B0000},
    {"Indigo", 0x0082004B},
    {"Dark grey", 0x00282828},
    {"Dark red", 0x0000008B},
    {"Orange", 0x002068FF},
    {"Dark yellow", 0x00008B8B},
    {"Green", 0x00009300},
    {"Teal", 0x008E8E38},
    {"Blue", 0x00FF0000},
    {"Blue-grey", 0x00C07B7B},
    {"Grey - 40", 0x00666666},
    {"Red", 0x000000FF},
    {"Light orange", 0x005BADFF},
    {"Lime", 0x0032CD32},
    {"Sea green", 0x0071B33C},
    {"Aqua", 0x00D4FF7F},
    {"Light blue", 0x00C09E7D},
    {"Violet", 0x00800080},
    {"Grey - 50", 0x007F7F7F},
    {"Pink", 0x00CBC0FF},
    {"Gold", 0x0000D7FF},
    {"Yellow", 0x0000FFFF},
    {"Bright green", 0x0000FF00},
    {"Turquoise", 0x00D0E040},
    {"Skyblue", 0x00FFFFC0},
    {"Plum", 0x00480048},
    {"Light grey", 0x00C0C0C0},
    {"Rose", 0x00E1E4FF},
    {"Tan", 0x008CB4D2},
    {"Light yellow", 0x00E0FFFF},
    {"Pale green ", 0x0098FB98},
    {"Pale turquoise", 0x00EEEEAF},
    {"Pale blue", 0x008B8368},
    {"Lavender", 0x00FAE6E6},
    {"White", 0x00FFFFFF},
}};

// A cell loses the margin and one pixel on each side, and at least 5 must remain. With margin 2, a
// cell of 18 keeps 12 and stays; a cell of 10 would keep 4 and grows to 11.
int cellSize(int cell, int margin) {
    return cell - 2 * margin - 2 < 5 ? 2 * margin + 7 : cell;
}

// Stacks default box, cells and custom box downwards. With cell 18, margin 2 and text 80 by 12,
// the default box takes y 2 to 25, the cells y 28 to 117, the custom box starts at y 122, and the
// window is 148 by 150.
Layout layOut(QPoint origin, int cell, int margin, QSize textExtent, bool hasDefault, bool hasCustom) {
    const int textWidth = textExtent.width() + 2 * margin;
    const int textBoxHeight = textExtent.height() + 4 * margin + 2;
    int width = kColumns * cell + 2 * margin;
    int height = kRows * cell + 2 * margin;

    Layout layout;
    int cellsTop = margin;
    if (hasDefault) {
        // Both boxes widen to the same textWidth, so a long text gives equal boxes; the cells keep
        // their size and stay at the left.
        width = std::max(width, textWidth);
        layout.defaultBox = QRect(margin, margin, width - 2 * margin, margin + textBoxHeight);
        height += layout.defaultBox.height() + 2 * margin;
        cellsTop += layout.defaultBox.height() + margin;
    }
    if (hasCustom) {
        width = std::max(width, textWidth);
        layout.customBox = QRect(margin, height, width - 2 * margin, margin + textBoxHeight);
        height += layout.customBox.height() + 2 * margin;
    }
    for (int k = 0; k < kColourCount; ++k)
        layout.cells[static_cast<size_t>(k)] =
            QRect((k % kColumns) * cell + margin, (k / kColumns) * cell + cellsTop, cell, cell);
    layout.window = QRect(origin, QSize(width, height));
    return layout;
}

QRect keepOnScreen(QRect window, const QRect &screen, int buttonHeight) {
    const int rightEdge = screen.x() + screen.width();
    if (window.x() + window.width() > rightEdge)
        window.moveLeft(rightEdge - window.width());
    // Tested after the right edge, so a window wider than the screen ends up aligned with its left
    // side.
    if (window.x() < screen.x())
        window.moveLeft(screen.x());
    if (window.y() + window.height() > screen.y() + screen.height())
        window.moveTop(window.y() - window.height() - buttonHeight);
    return window;
}

namespace {

// The first of the two boxes that has a text, else the given cell.
int boxOr(int first, bool firstShown, int second, bool secondShown, int cell) {
    if (firstShown)
        return first;
    return secondShown ? second : cell;
}

constexpr int kFirst = 0;
constexpr int kLast = kColourCount - 1;

int fromCell(int cell, Key key, bool hasDefault, bool hasCustom) {
    switch (key) {
    case Key::Down:
        // Leaving the grid loses the column: Down from cell 35 would be 43, so it goes to the
        // custom box, else the default box, else cell 0.
        return cell + kColumns < kColourCount ? cell + kColumns
                                              : boxOr(kCustomBox, hasCustom, kDefaultBox, hasDefault, kFirst);
    case Key::Up:
        return cell >= kColumns ? cell - kColumns : boxOr(kDefaultBox, hasDefault, kCustomBox, hasCustom, kLast);
    case Key::Right:
        return cell < kLast ? cell + 1 : boxOr(kCustomBox, hasCustom, kDefaultBox, hasDefault, kFirst);
    case Key::Left:
        return cell > kFirst ? cell - 1 : boxOr(kDefaultBox, hasDefault, kCustomBox, hasCustom, kLast);
    }
    return cell;
}

} // namespace

int nextEntry(int from, Key key, bool hasDefault, bool hasCustom) {
    const bool forward = key == Key::Down || key == Key::Right;
    if (from >= 0 && from < kColourCount)
        return fromCell(from, key, hasDefault, hasCustom);
    // Outside the cells, Down equals Right and Up equals Left. Passing kNone with false leaves
    // boxOr just one box to try before the cell.
    if (from == kDefaultBox)
        return forward ? kFirst : boxOr(kCustomBox, hasCustom, kNone, false, kLast);
    if (from == kCustomBox)
        return forward ? boxOr(kDefaultBox, hasDefault, kNone, false, kFirst) : kLast;
    // Nothing is highlighted yet: forward keys start at the custom box and backward keys at the
    // default box when they are shown.
    return forward ? boxOr(kCustomBox, hasCustom, kDefaultBox, hasDefault, kFirst)
                   : boxOr(kDefaultBox, hasDefault, kCustomBox, hasCustom, kLast);
}

int entryForColour(COLORREF colour, bool hasDefault) {
    // Without a default box the automatic colour goes on to the search, matches no cell and ends
    // as the custom box.
    if (colour == kAutomatic && hasDefault)
        return kDefaultBox;
    for (int k = 0; k < kColourCount; ++k)
        if (kColours[static_cast<size_t>(k)].colour == colour)
            return k;
    // Returned even when the custom box has no text; no drawn entry is then marked as chosen.
    return kCustomBox;
}

} // namespace colourpopup
