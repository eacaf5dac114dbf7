// What the professional chart keeps between paints so that a cursor move repaints only what it
// changes. A paint's calls fall into stretches of the chart's body (bars, curves, grids) and the
// cursor parts between them (the info line, the pane titles with their values at the cursor bar,
// the crosshair). The body is drawn once into a picture with the cursor parts switched off; a
// repaint copies it and runs the same calls again with only the cursor parts switched on. That
// gives the picture of a whole paint as long as no body stretch draws over a cursor part that came
// before it. Where one does (a pane's top value label reaches up into the price pane, which is
// painted after the lower panes), the stretch must have painted that place over opaquely first
// (its cover): the kept body's pixels are put back there at the stretch's turn. Anything else
// paints the chart whole. Positions are the picture's pixels.
#pragma once

#include <QImage>

#include <string>
#include <vector>

#include "platform/core/Rect.h"

namespace platform::ui {
class PainterDC;
}

namespace charts {

struct ChartBodyCache {
    enum class Layer { Whole, Body, Cursor };

    QImage body;
    // What the body was drawn from; another key draws it again.
    std::string key;
    bool valid = false;
    // false when the cursor parts of this body cannot be put over it.
    bool layered = true;

    // The pass under way and the context it draws on (null outside a layered pass).
    Layer layer = Layer::Whole;
    platform::ui::PainterDC *dc = nullptr;
    // Per body stretch in paint order (one more than the cursor parts): what it touched and what
    // it painted over opaquely first (empty: nothing known).
    std::vector<std::vector<platform::Rect>> bodyStretches;
    std::vector<platform::Rect> covers;
    // What each cursor part touched in the pass under way; false once one cannot be put over the
    // body.
    std::vector<std::vector<platform::Rect>> cursorParts;
    bool partsFit = true;
    // Inside a cursor part, and inside one for drawing that belongs to the body.
    bool inPart = false;
    bool suspended = false;

    // At body stretch `stretch`'s turn in the cursor pass: the places where it draws over earlier
    // cursor parts, which must be put back from the body. Sets partsFit to false when a place is
    // not within the stretch's cover or a later stretch draws there too.
    std::vector<platform::Rect> PlacesToRestore(size_t stretch);
    // After a cursor pass: every part fitted over the body.
    bool PartsFit() const { return partsFit && bodyStretches.size() == cursorParts.size() + 1; }
};

} // namespace charts
