// The indicator curve drawers: one title pass and one curve pass shared by all six, fed by a
// compute step that reads one to five values of a bar from the indicator.
#include "Quorvex/charts/TechniqueDrawers.h"

#include <array>
#include <functional>

#include "Quorvex/series/ColorClass.h"
#include "Quorvex/series/KData.h"
#include "Quorvex/series/SPDWordArray.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/Technique.h"
#include "Quorvex/series/TechniqueCatalogue.h"

using platform::Rect;
using platform::ui::Font;
using platform::ui::Pen;

namespace {

// Draws indicator values either as text in a pane's title strip or as curves in the band below it.
// Each public drawer checks its input and wraps the indicator's compute method in a step that
// fills an array of values for one bar. The title pass runs that step for one bar, the cursor's or
// the last, while the curve pass runs it over the visible bars from left to right. Colours, labels
// and values belong together by their index.
constexpr int kMaxCurves = 5;
using Values = std::array<double, kMaxCurves>;
using Ys = std::array<int, kMaxCurves>;
// Fills the values of a bar; 0 when the bar has none.
using ComputeStep = std::function<int(Values &values, int bar, int usePrevious)>;

// Only the first count slots of the arrays are used, and count must not exceed kMaxCurves. The
// compute step has to fill at least that many values whenever it returns nonzero.
struct Curves {
    int count = 1;
    std::array<COLORREF, kMaxCurves> colours{};
    std::array<QString, kMaxCurves> labels; // what stands before each value in the title
    QString separator = QStringLiteral(" ");
    int style = TECH_LINE_STYLE_LINE;
    ComputeStep compute;
};

QString shortName(int techId) {
    return QString::fromStdU16String(TechniqueShortName(techId));
}

QString valueText(double value) {
    return QString::asprintf("%.2f", value);
}

// Each public drawer asks this first, so without a device context, an indicator or visible bars
// not even the title strip is cleared.
bool drawable(const tagCHARTGEOMETRY &engine, CDC *dc, const CTechnique *tech) {
    return dc && tech && engine.HasVisibleBars();
}

// The cursor bar, or the series' last bar when there is no cursor.
int titleBar(const tagCHARTGEOMETRY &engine, const CKData *series) {
    if (engine.cursorBar != -1)
        return engine.cursorBar;
    // An empty series gives -1 just as a missing one does, and the title passes hand that number
    // on to the compute step unchanged.
    return series ? series->GetSize() - 1 : -1;
}

// Clears the strip, writes the short name and selects the label font; gives the font to restore.
Font beginTitle(const tagCHARTGEOMETRY &engine, CDC *dc, const Rect &pane, const QString &name) {
    const COLORREF background = GetSchemeColor(COLOR_ROLE_BACKGROUND);
    // The fill stays one pixel inside the pane's left, top and right edges and leaves the strip's
    // lowest pixel row alone.
    dc->FillRect(Rect{pane.left + 1, pane.top + 1, pane.right - 1, pane.top + engine.titleHeight - 1}, background);
    DrawTextAt(dc, pane.left + 5, pane.top + 1, name, background, GetSchemeColor(COLOR_ROLE_TITLE));
    const Font previous = GetChartFont(dc, chartfont::kLabelHeight);
    dc->SetBkColor(background);
    return previous;
}

// The start of entry k + 1 also serves as the right limit of entry k. With the pane at 0, an
// offset of 60 and a width of 80, entry 2 starts at 220 and ends at 300.
int entryX(const tagCHARTGEOMETRY &engine, const Rect &pane, int entry) {
    return pane.left + engine.titleXOffset + entry * engine.titleEntryWidth;
}

// An entry is written only when the next one would still start left of the pane's right edge.
void writeLineTitle(const tagCHARTGEOMETRY &engine, CDC *dc, const Rect &pane, const QString &name,
                    const CKData *series, const Curves &curves) {
    const Font previous = beginTitle(engine, dc, pane, name);
    Values values{};
    // The title needs a single bar, so the step is told that no earlier bar was computed. If it
    // yields nothing, the strip shows the short name alone.
    if (curves.compute(values, titleBar(engine, series), 0)) {
        for (int k = 0; k < curves.count; ++k) {
            dc->SetTextColor(curves.colours[k]);
            // In a pane whose right edge is 300, an entry ending at exactly 300 is left out here,
            // while writeDaysTitle would write it.
            if (entryX(engine, pane, k + 1) < pane.right)
                dc->TextOut(entryX(engine, pane, k), pane.top + 1,
                            curves.labels[k] + curves.separator + valueText(values[k]));
        }
    }
    dc->SelectFont(previous);
}

// The days drawer writes an entry that ends exactly on the right edge and passes over entries
// without a value.
void writeDaysTitle(const tagCHARTGEOMETRY &engine, CDC *dc, const Rect &pane, const QString &name,
                    const CKData *series, CTechnique *tech, const CSPDWordArray &days) {
    const Font previous = beginTitle(engine, dc, pane, name);
    const int bar = titleBar(engine, series);
    for (int j = 0; j < days.GetSize(); ++j) {
        const int day = static_cast<int>(days.GetAt(j));
        double value = 0;
        // The entry's place and colour come from its position in the list, so a day without a
        // value leaves a gap and the later days keep the colours of their curves.
        if (!tech->ComputeForDays(&value, bar, day, 0))
            continue;
        dc->SetTextColor(GetLineColor(j));
        // Later entries start further right still, so the loop can end here.
        if (entryX(engine, pane, j + 1) > pane.right)
            break;
        dc->TextOut(entryX(engine, pane, j), pane.top + 1,
                    QString::number(day) + name + QStringLiteral(" ") + valueText(value));
    }
    dc->SelectFont(previous);
}

// The value band under the title strip.
struct Band {
    // The height used for scaling is two pixels less than the distance from top to bottom. A pane
    // from 100 to 200 with a title of 16 has its band from 116 to 200 and a height of 82.
    int top;
    int bottom;
    int height;
    double lo;
    double hi;

    // False when the value cannot be mapped or its y falls outside the band, both edges included.
    bool place(double value, int *y) const {
        return chartgeometry::MapValueToY(value, lo, hi, bottom, height, y) && *y >= top && *y <= bottom;
    }
};

void drawSegment(CDC *dc, int style, COLORREF colour, int x1, int y1, int x2, int y2) {
    // An unknown style draws nothing and leaves the pen alone.
    if (style != TECH_LINE_STYLE_LINE && style != TECH_LINE_STYLE_DOTS)
        return;
    const Pen previous = dc->SelectPen(Pen{platform::ui::PS_SOLID, 1, colour});
    if (style == TECH_LINE_STYLE_LINE) {
        dc->MoveTo(x1, y1);
        dc->LineTo(x2, y2);
    } else {
        // A dot marks the current point only and ignores the previous one. As drawCurves makes no
        // segment for the first computed bar, that bar gets no dot.
        dc->Ellipse(Rect{x2 - 2, y2 - 2, x2 + 2, y2 + 2});
    }
    dc->SelectPen(previous);
}

// The first computed bar gives the previous points, in the band or not; a segment is drawn only
// when all previous and all current points lie in the band, and only then do the current points
// become the previous ones.
void drawCurves(const tagCHARTGEOMETRY &engine, CDC *dc, const Rect &pane, double lo, double hi, const Curves &curves) {
    // Written as a negated comparison so that a NaN limit ends the pass as well; testing for a
    // smaller range would let it through.
    if (!(hi - lo >= chartgeometry::kMinRange))
        return;
    const Band band{pane.top + engine.titleHeight, pane.bottom, pane.bottom - pane.top - engine.titleHeight - 2, lo,
                    hi};
    bool havePrevious = false;
    bool previousInBand = false;
    Ys previous{};
    for (int bar = engine.firstVisible; bar <= engine.lastVisible; ++bar) {
        int centre = 0;
        if (!engine.GetBarRect(bar, nullptr, nullptr, nullptr, &centre))
            continue;
        Values values{};
        // The flag stays 0 until a bar has been computed in this pass and is 1 from then on. Bars
        // that were skipped or had no value do not set it.
        if (!curves.compute(values, bar, havePrevious ? 1 : 0))
            continue;
        Ys ys{};
        bool inBand = true;
        // place must stand before the && so that it runs for each curve. The other way round, one
        // value outside the band would leave the remaining points at 0.
        for (int k = 0; k < curves.count; ++k)
            inBand = band.place(values[k], &ys[k]) && inBand;
        if (!havePrevious) {
            havePrevious = true;
            previousInBand = inBand;
            previous = ys;
            continue;
        }
        // The curves of one pass are held back together: one value outside the band suppresses the
        // segments of all of them at this bar.
        if (!previousInBand || !inBand)
            continue;
        // The start x is one bar width left of this bar's centre, whichever bar supplied the
        // previous points. With a width of 8 and a centre of 108 the segment runs from 100 to 108.
        for (int k = 0; k < curves.count; ++k)
            drawSegment(dc, curves.style, curves.colours[k], centre - engine.barWidth, previous[k], centre, ys[k]);
        previous = ys;
    }
}

// One call does either the title or the curves, so a caller that wants both calls twice. The value
// limits matter only for the curves.
void drawLines(const tagCHARTGEOMETRY &engine, CDC *dc, int titleOnly, const QString &name, const CKData *series,
               const Rect &pane, double lo, double hi, const Curves &curves) {
    if (titleOnly)
        writeLineTitle(engine, dc, pane, name, series, curves);
    else
        drawCurves(engine, dc, pane, lo, hi, curves);
}

// Separator and style keep their defaults of one space and a plain line; only DrawTechLine1
// replaces them.
Curves lineCurves(int count, const std::array<COLORREF, kMaxCurves> &colours,
                  const std::array<QString, kMaxCurves> &labels, ComputeStep compute) {
    Curves curves;
    curves.count = count;
    curves.colours = colours;
    curves.labels = labels;
    curves.compute = std::move(compute);
    return curves;
}

} // namespace

// The title takes all days in one pass because their entries share the strip. The curves take one
// pass per day, so a day that leaves the band does not interrupt the others, unlike the values of
// the drawers with several curves.
void DrawTechDaysLines(const tagCHARTGEOMETRY &engine, CDC *dc, int titleOnly, int techId, CTechnique *tech,
                       const CKData *series, const CSPDWordArray *days, Rect pane, double lo, double hi) {
    if (!drawable(engine, dc, tech) || !days)
        return;
    if (titleOnly) {
        writeDaysTitle(engine, dc, pane, shortName(techId), series, tech, *days);
        return;
    }
    for (int j = 0; j < days->GetSize(); ++j) {
        const int day = static_cast<int>(days->GetAt(j));
        Curves curve;
        curve.colours[0] = GetLineColor(j);
        // The step captures the indicator's pointer, not a copy. It is used only during the
        // drawCurves call below, so the indicator need not outlive this function.
        curve.compute = [tech, day](Values &v, int bar, int usePrevious) {
            return tech->ComputeForDays(&v[0], bar, day, usePrevious);
        };
        drawCurves(engine, dc, pane, lo, hi, curve);
    }
}

void DrawTechLine1(const tagCHARTGEOMETRY &engine, CDC *dc, int titleOnly, int techId, CTechnique *tech,
                   const CKData *series, COLORREF colour, int style, Rect pane, double lo, double hi) {
    if (!drawable(engine, dc, tech))
        return;
    // The name serves twice, as the strip's heading and as the label of the value, here followed
    // by two spaces.
    const QString name = shortName(techId);
    Curves curves = lineCurves(1, {colour}, {name}, [tech](Values &v, int bar, int usePrevious) {
        return tech->Compute1(&v[0], bar, usePrevious);
    });
    curves.separator = QStringLiteral("  ");
    curves.style = style;
    drawLines(engine, dc, titleOnly, name, series, pane, lo, hi, curves);
}

void DrawTechLine2(const tagCHARTGEOMETRY &engine, CDC *dc, int titleOnly, int techId, CTechnique *tech,
                   const CKData *series, COLORREF colour1, COLORREF colour2, const QString &label1,
                   const QString &label2, Rect pane, double lo, double hi) {
    if (!drawable(engine, dc, tech))
        return;
    // The labels are written as given, with one space between label and value, so they need no
    // trailing blank.
    drawLines(engine, dc, titleOnly, shortName(techId), series, pane, lo, hi,
              lineCurves(2, {colour1, colour2}, {label1, label2}, [tech](Values &v, int bar, int usePrevious) {
                  return tech->Compute2(&v[0], &v[1], bar, usePrevious);
              }));
}

void DrawTechLine3(const tagCHARTGEOMETRY &engine, CDC *dc, int titleOnly, int techId, CTechnique *tech,
                   const CKData *series, COLORREF colour1, COLORREF colour2, COLORREF colour3, const QString &label1,
                   const QString &label2, const QString &label3, Rect pane, double lo, double hi) {
    if (!drawable(engine, dc, tech))
        return;
    // Compute3 answers for the bar as a whole: when it returns 0, none of the three curves gets a
    // point there.
    drawLines(engine, dc, titleOnly, shortName(techId), series, pane, lo, hi,
              lineCurves(3, {colour1, colour2, colour3}, {label1, label2, label3},
                         [tech](Values &v, int bar, int usePrevious) {
                             return tech->Compute3(&v[0], &v[1], &v[2], bar, usePrevious);
                         }));
}

void DrawTechLine4(const tagCHARTGEOMETRY &engine, CDC *dc, int titleOnly, int techId, CTechnique *tech,
                   const CKData *series, COLORREF colour1, COLORREF colour2, COLORREF colour3, COLORREF colour4,
                   const QString &label1, const QString &label2, const QString &label3, const QString &label4,
                   Rect pane, double lo, double hi) {
    if (!drawable(engine, dc, tech))
        return;
    // The fifth slot of each array stays at its empty default, and the count of 4 keeps both
    // passes away from it.
    drawLines(engine, dc, titleOnly, shortName(techId), series, pane, lo, hi,
              lineCurves(4, {colour1, colour2, colour3, colour4}, {label1, label2, label3, label4},
                         [tech](Values &v, int bar, int usePrevious) {
                             return tech->Compute4(&v[0], &v[1], &v[2], &v[3], bar, usePrevious);
                         }));
}

// There is no indicator number to pass: the heading is fixed to the short name of TECH_CR. The
// five values fill the arrays completely, so a sixth curve would need a larger kMaxCurves.
void DrawTechLine5(const tagCHARTGEOMETRY &engine, CDC *dc, int titleOnly, CTechnique *tech, const CKData *series,
                   COLORREF colour1, COLORREF colour2, COLORREF colour3, COLORREF colour4, COLORREF colour5,
                   const QString &label1, const QString &label2, const QString &label3, const QString &label4,
                   const QString &label5, Rect pane, double lo, double hi) {
    if (!drawable(engine, dc, tech))
        return;
    drawLines(engine, dc, titleOnly, shortName(TECH_CR), series, pane, lo, hi,
              lineCurves(5, {colour1, colour2, colour3, colour4, colour5}, {label1, label2, label3, label4, label5},
                         [tech](Values &v, int bar, int usePrevious) {
                             return tech->Compute5(&v[0], &v[1], &v[2], &v[3], &v[4], bar, usePrevious);
                         }));
}
