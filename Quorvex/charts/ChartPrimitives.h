// The drawing primitives every chart engine and indicator drawer uses: the colour of the n-th
// curve of a pane, the chart font, a short text at a point, a dashed line, a pane's dashed grid,
// its value labels, and its frame (outline, grid and labels together). They draw at once, keep no
// state, and leave the device context as each one's comment says.
#pragma once

#include <QString>

#include "Quorvex/charts/ChartDC.h"
#include "platform/core/Rect.h"

namespace chartfont {
// The chart font's face; the program's substitutions map it to an installed Kai face.
QString Face();
constexpr int kTextHeight = 14;  // texts at a point, information panels
constexpr int kLabelHeight = 12; // axis labels, title strips, the other chart texts
} // namespace chartfont

// Role 26 + (n mod 6) of the scheme in use; a negative remainder gives role 31.
COLORREF GetLineColor(int n);
// Selects the chart font at a cell height (ascent plus descent) and returns the font that was
// selected before, which the caller selects back when done.
platform::ui::Font GetChartFont(CDC *dc, int height);
// The text with its top-left at (x, y) in the 14-pixel font. Leaves the background and text
// colours it set; restores the font and the alignment. 1.
int DrawTextAt(CDC *dc, int x, int y, const QString &text, COLORREF background, COLORREF colour);
// Dashes of 3 pixels with gaps of 3 from (x1, y1) towards (x2, y2), both coordinates stepping
// alike: horizontal, vertical and 45-degree lines given left to right and top to bottom. The pen
// is restored.
void DrawDashedLine(CDC *dc, COLORREF colour, int x1, int y1, int x2, int y2);
// count dashed lines from yTop down, spaced (yBottom - yTop) / count; none on yBottom.
void DrawGridLines(CDC *dc, COLORREF colour, int count, int xLeft, int yTop, int xRight, int yBottom);
// count + 1 labels from lo at yTop + height to hi at yTop, each right-aligned one pixel left of
// xRight and raised 7 pixels, in the font the caller selected; the bottom one only with
// withBottomLabel. Leaves the text colour; restores the alignment.
void DrawAxisLabels(CDC *dc, COLORREF colour, int count, int xRight, int yTop, int withBottomLabel, int decimals,
                    double lo, double hi, int height);
// Outline, grid and axis labels of a pane whose top titleHeight pixels are its title strip.
// 0 (nothing drawn) when the pane is not taller than the strip. Leaves background role 15 and
// text role 25; restores the font.
int DrawPaneFrame(CDC *dc, int titleHeight, int count, int withBottomLabel, int decimals, platform::Rect pane,
                  double lo, double hi);
