// The layout of the chart's tab strip, as plain arithmetic: each tab a trapezoid wide at the top and
// narrow at the bottom, its slants overlapping its neighbours', an optional icon and a centred
// text; the area of each tab that counts for clicks; and the slant of the current tab drawn again
// over its right neighbour. CTabWnd paints and hit-tests with what this gives.
#pragma once

#include <array>
#include <vector>

#include "platform/core/Rect.h"

// What the layout needs of one tab: its text's width in the strip's font and its icon, if any.
struct tagTABMEASURE {
    int textWidth = 0;
    bool hasIcon = false;
    int iconWidth = 0;
    int iconHeight = 0;
};

struct tagTABSHAPE {
    std::array<platform::Point, 4> outline; // top-left, top-right, bottom-right, bottom-left
    platform::Point icon;                   // top-left of the icon when the tab has one
    platform::Rect textRect;                // the text is centred in it and clipped to it
    platform::Rect tabRect;                 // what counts for clicks and hover
};

struct tagTABSTRIPLAYOUT {
    std::vector<tagTABSHAPE> tabs;
    int nextX = 0; // where a further tab would start
    // The current tab's right slant over its neighbour: only when it is a valid tab and not last.
    bool hasCurrentSlant = false;
    std::array<platform::Point, 3> slant;
    platform::Point slantLineFrom; // a line in the current tab's fill along the slant's left edge
    platform::Point slantLineTo;
};

// height: the strip's height H; xOrigin: where the first tab starts; minWidth: the narrowest
// content (icon plus text) a tab gets.
tagTABSTRIPLAYOUT LayoutTabStrip(const std::vector<tagTABMEASURE> &tabs, int height, int xOrigin, int minWidth,
                                 int current);
// The first tab whose tab rectangle holds the point, or -1.
int HitTestTabs(const std::vector<platform::Rect> &tabRects, int x, int y);
