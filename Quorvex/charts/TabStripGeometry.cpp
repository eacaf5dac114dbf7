// Tab strip layout: all divisions are integer divisions toward zero.
#include "Quorvex/charts/TabStripGeometry.h"

#include <cstddef>

using platform::Point;
using platform::Rect;

namespace {

// Lays the tabs out from left to right with integer arithmetic alone, so painting and hit testing
// can share one result. LayoutTabStrip starts each trapezoid half a height plus the content width
// after the one before, so neighbouring slants overlap. With height 20 and content 50, a tab at 32
// spans 32 to 102 along the top, and the next starts at 92. The click areas, cut in by a quarter
// height at each side, then meet at 97.
tagTABSHAPE layoutTab(const tagTABMEASURE &tab, int height, int x0, int minWidth, int *contentWidth) {
    const int iconWidth = tab.hasIcon ? tab.iconWidth : 0;
    int textWidth = tab.textWidth;
    // A tab that is too narrow gets the missing width in its text part: icon 16, text 10 and
    // minimum 40 give a text width of 24.
    if (textWidth + iconWidth < minWidth)
        textWidth = minWidth - iconWidth;
    const int c = textWidth + iconWidth;
    const int half = height / 2;
    const int quarter = height / 4;
    tagTABSHAPE shape;
    shape.outline = {Point{x0, 0}, Point{x0 + height + c, 0}, Point{x0 + half + c, height - 1},
                     Point{x0 + half, height - 1}};
    shape.icon = {x0 + half, (height - (tab.hasIcon ? tab.iconHeight : 0)) / 2};
    shape.textRect = {x0 + half + iconWidth, 0, x0 + half + c, height};
    shape.tabRect = {x0 + quarter, 1, x0 + height + c - quarter, height - 1};
    *contentWidth = c;
    return shape;
}

} // namespace

tagTABSTRIPLAYOUT LayoutTabStrip(const std::vector<tagTABMEASURE> &tabs, int height, int xOrigin, int minWidth,
                                 int current) {
    tagTABSTRIPLAYOUT layout;
    int x0 = xOrigin;
    for (const tagTABMEASURE &tab : tabs) {
        int c = 0;
        layout.tabs.push_back(layoutTab(tab, height, x0, minWidth, &c));
        x0 += height / 2 + c;
    }
    layout.nextX = x0;
    const int count = static_cast<int>(tabs.size());
    // The last tab has no neighbour to cover its slant, and an empty strip fails this test too.
    if (current >= 0 && current < count - 1) {
        const Rect &r = layout.tabs[current].tabRect;
        const int quarter = height / 4;
        layout.hasCurrentSlant = true;
        layout.slant = {Point{r.right - quarter, r.top - 1}, Point{r.right + quarter, r.top - 1},
                        Point{r.right - quarter, r.bottom - 1}};
        layout.slantLineFrom = {r.right - quarter, r.top};
        layout.slantLineTo = {r.right - quarter, r.bottom - 1};
    }
    return layout;
}

// Where rounding makes two areas overlap, as at height 22, the left tab wins.
int HitTestTabs(const std::vector<Rect> &tabRects, int x, int y) {
    for (size_t i = 0; i < tabRects.size(); ++i)
        if (tabRects[i].contains(x, y))
            return static_cast<int>(i);
    return -1;
}
