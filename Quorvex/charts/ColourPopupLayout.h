// The colour popup's fixed palette and its arithmetic: where the window, the two text boxes and the
// forty cells lie, where the window goes so that it stays on the screen, which entry a key moves
// the highlight to, and which entry a colour starts on. No widgets: the popup and the tests share it.
#pragma once

#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>

using COLORREF = uint32_t;

namespace colourpopup {

// The automatic colour: a button showing it draws its default colour.
constexpr COLORREF kAutomatic = 0xFF000000;

constexpr int kColourCount = 40;
constexpr int kColumns = 8;
constexpr int kRows = (kColourCount + kColumns - 1) / kColumns;
constexpr int kCellSize = 18;

// Entries of the popup: a cell index 0..39 or one of these.
enum Entry : int { kNone = -1, kCustomBox = -2, kDefaultBox = -3 };

struct NamedColour {
    const char *name; // the cell's tooltip, as stored ("Pale green " ends with a blank)
    COLORREF colour;
};
extern const std::array<NamedColour, kColourCount> kColours;

// Cell size after the margin rule: too small a cell for its edges grows to 2 × margin + 7.
int cellSize(int cell, int margin);

struct Layout {
    QRect window;     // in screen coordinates, before it is kept on the screen
    QRect defaultBox; // client coordinates; empty without a default text
    QRect customBox;  // client coordinates; empty without a custom text
    std::array<QRect, kColourCount> cells;
};

// textExtent is the widest and tallest of the two texts in the popup's font (ignored when both are
// empty); hasDefault and hasCustom say which boxes have a text.
Layout layOut(QPoint origin, int cell, int margin, QSize textExtent, bool hasDefault, bool hasCustom);

// Shifts the window left past the screen's right edge, right when it starts left of it, and above
// the button when it reaches below the screen.
QRect keepOnScreen(QRect window, const QRect &screen, int buttonHeight);

enum class Key { Up, Down, Left, Right };

// The entry the highlight moves to from `from`; a box without a text is skipped.
int nextEntry(int from, Key key, bool hasDefault, bool hasCustom);

// The entry a popup starts on for a colour: the cell of that colour, the default box for the
// automatic colour (when it has a text), else the custom box.
int entryForColour(COLORREF colour, bool hasDefault);

} // namespace colourpopup
