// Chart drawing primitives.
#include "Quorvex/charts/ChartPrimitives.h"

#include <algorithm>

#include "Quorvex/series/ColorClass.h"
#include "Quorvex/series/StProfile.h"

using platform::ui::Font;
using platform::ui::Pen;

namespace chartfont {
QString Face() {
    return QString::fromUtf8("楷体");
}
} // namespace chartfont

COLORREF GetLineColor(int n) {
    // The % operator keeps the sign of n: 8 leaves 2 and takes the third curve role, -1 leaves -1
    // and takes the last one, while -6 leaves 0 and takes the first.
    const int remainder = n % 6; // truncating, as the curve numbering expects
    const int role = remainder >= 0 ? COLOR_ROLE_CURVE_FIRST + remainder : COLOR_ROLE_CURVE_FIRST + 5;
    return GetSchemeColor(role);
}

Font GetChartFont(CDC *dc, int height) {
    return dc->SelectFont(Font{chartfont::Face(), height});
}

int DrawTextAt(CDC *dc, int x, int y, const QString &text, COLORREF background, COLORREF colour) {
    // GetChartFont selects the font as well as returning the old one, so the result has to be kept
    // for the SelectFont at the end.
    const Font previousFont = GetChartFont(dc, chartfont::kTextHeight);
    dc->SetBkColor(background);
    dc->SetTextColor(colour);
    const unsigned previousAlign = dc->SetTextAlign(platform::ui::TA_LEFT | platform::ui::TA_TOP);
    dc->TextOut(x, y, text);
    dc->SetTextAlign(previousAlign);
    dc->SelectFont(previousFont);
    return 1;
}

// Coordinates step in 64 bits so that an end value near the int limit cannot overflow.
void DrawDashedLine(CDC *dc, COLORREF colour, int x1, int y1, int x2, int y2) {
    constexpr long long kDash = 3;
    const Pen previous = dc->SelectPen(Pen{platform::ui::PS_SOLID, 1, colour});
    long long x = x1, y = y1;
    // Both coordinates must reach the end before the loop stops, so on a horizontal line x alone
    // decides. From x 0 to 10 the dashes are 0 to 3 and 6 to 9; x is then 12 and nothing more is
    // drawn.
    while (!(x >= x2 && y >= y2)) {
        // A coordinate that arrived first has been pushed past its end by the gap step; pulling it
        // back keeps the next dash on the line.
        x = std::min<long long>(x, x2);
        y = std::min<long long>(y, y2);
        dc->MoveTo(static_cast<int>(x), static_cast<int>(y));
        x = std::min<long long>(x + kDash, x2);
        y = std::min<long long>(y + kDash, y2);
        dc->LineTo(static_cast<int>(x), static_cast<int>(y));
        x += kDash;
        y += kDash;
    }
    dc->SelectPen(previous);
}

void DrawGridLines(CDC *dc, COLORREF colour, int count, int xLeft, int yTop, int xRight, int yBottom) {
    const long long height = static_cast<long long>(yBottom) - yTop;
    if (height <= 0 || count <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        // Each line is computed from the top rather than from the line before, so rounding does
        // not add up: 100 pixels in 3 parts from 20 gives 20, 53 and 86.
        const int y = static_cast<int>(yTop + (i * height) / count);
        DrawDashedLine(dc, colour, xLeft, y, xRight, y);
    }
}

void DrawAxisLabels(CDC *dc, COLORREF colour, int count, int xRight, int yTop, int withBottomLabel, int decimals,
                    double lo, double hi, int height) {
    if (count <= 0)
        return;
    // Callers pass 0 or 2; anything else is kept to what the format can say.
    const QByteArray format = QString::asprintf("%%.%df", std::clamp(decimals, 0, 20)).toLatin1();
    dc->SetTextColor(colour);
    const unsigned previousAlign = dc->SetTextAlign(platform::ui::TA_LEFT | platform::ui::TA_TOP);
    for (int i = withBottomLabel ? 0 : 1; i <= count; ++i) {
        const double v = lo + (hi - lo) * i / count;
        // The doubled percent sign in the format above survives the first pass, so two decimals
        // arrive here as %.2f.
        const QString text = QString::asprintf(format.constData(), v);
        const int width = dc->GetTextExtent(text).cx;
        // Values grow upwards and y grows downwards, hence count - i. With height 100 and count 4,
        // label 1 lies 75 below yTop, less 7, which is 68.
        const long long y = yTop + (static_cast<long long>(height) * (count - i)) / count - 7;
        dc->TextOut(xRight - width - 1, static_cast<int>(y), text);
    }
    dc->SetTextAlign(previousAlign);
}

int DrawPaneFrame(CDC *dc, int titleHeight, int count, int withBottomLabel, int decimals, platform::Rect pane,
                  double lo, double hi) {
    // Leaves before any font or colour is selected, so there is nothing to restore on this path.
    if (static_cast<long long>(pane.bottom) - pane.top <= titleHeight)
        return 0;
    const COLORREF outline = GetSchemeColor(COLOR_ROLE_GRID);
    dc->FrameRect(pane, outline);
    const int valueTop = pane.top + titleHeight;
    DrawGridLines(dc, outline, count, pane.left, valueTop, pane.right, pane.bottom);
    const Font previousFont = GetChartFont(dc, chartfont::kLabelHeight);
    dc->SetBkColor(GetSchemeColor(COLOR_ROLE_BACKGROUND));
    const int height = pane.bottom - valueTop;
    // Passing pane.left as the right limit puts the labels outside the pane, left of its outline.
    // They share valueTop with the grid, so each label above the bottom one belongs to a grid
    // line.
    if (height > 0)
        DrawAxisLabels(dc, GetSchemeColor(COLOR_ROLE_AXIS_TEXT), count, pane.left, valueTop, withBottomLabel, decimals,
                       lo, hi, height);
    dc->SelectFont(previousFont);
    return 1;
}
