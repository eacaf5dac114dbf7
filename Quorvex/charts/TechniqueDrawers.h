// The generic drawers of an indicator's curves over the visible bars of a pane, and of the pane's
// title strip (the short name and the values at the cursor bar, or at the last bar without one).
// DrawTechDaysLines draws one curve per days-list entry; DrawTechLine1 to DrawTechLine5 draw one to
// five curves. With titleOnly set they write the title strip only, else they draw the curves only.
//
// The pane includes its title strip (the top titleHeight rows); a value v of the band below it
// lies at y = trunc(B - (v - lo) * (B - T - titleHeight - 2) / (hi - lo)). A segment is drawn only
// when both its ends lie in the band; one that does not is skipped and the next segment starts
// from the last points drawn, one bar width left of its bar. A value that is not finite, or whose
// y does not fit an int, counts as outside the band.
#pragma once

#include <QString>

#include "Quorvex/charts/ChartGeometry.h"
#include "Quorvex/charts/ChartPrimitives.h"

class CKData;
class CSPDWordArray;
class CTechnique;

// Curve styles of DrawTechLine1.
enum TechLineStyle : int {
    TECH_LINE_STYLE_LINE = 1,
    TECH_LINE_STYLE_DOTS = 2, // a small circle at every point but the first
};

void DrawTechDaysLines(const tagCHARTGEOMETRY &engine, CDC *dc, int titleOnly, int techId, CTechnique *tech,
                       const CKData *series, const CSPDWordArray *days, platform::Rect pane, double lo, double hi);
void DrawTechLine1(const tagCHARTGEOMETRY &engine, CDC *dc, int titleOnly, int techId, CTechnique *tech,
                   const CKData *series, COLORREF colour, int style, platform::Rect pane, double lo, double hi);
void DrawTechLine2(const tagCHARTGEOMETRY &engine, CDC *dc, int titleOnly, int techId, CTechnique *tech,
                   const CKData *series, COLORREF colour1, COLORREF colour2, const QString &label1,
                   const QString &label2, platform::Rect pane, double lo, double hi);
void DrawTechLine3(const tagCHARTGEOMETRY &engine, CDC *dc, int titleOnly, int techId, CTechnique *tech,
                   const CKData *series, COLORREF colour1, COLORREF colour2, COLORREF colour3, const QString &label1,
                   const QString &label2, const QString &label3, platform::Rect pane, double lo, double hi);
void DrawTechLine4(const tagCHARTGEOMETRY &engine, CDC *dc, int titleOnly, int techId, CTechnique *tech,
                   const CKData *series, COLORREF colour1, COLORREF colour2, COLORREF colour3, COLORREF colour4,
                   const QString &label1, const QString &label2, const QString &label3, const QString &label4,
                   platform::Rect pane, double lo, double hi);
// Titled with the short name of CR (TechniqueId 36), the one indicator with five lines.
void DrawTechLine5(const tagCHARTGEOMETRY &engine, CDC *dc, int titleOnly, CTechnique *tech, const CKData *series,
                   COLORREF colour1, COLORREF colour2, COLORREF colour3, COLORREF colour4, COLORREF colour5,
                   const QString &label1, const QString &label2, const QString &label3, const QString &label4,
                   const QString &label5, platform::Rect pane, double lo, double hi);
