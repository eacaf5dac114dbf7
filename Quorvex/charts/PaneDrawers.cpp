// The generic members of the indicator panes as one table: the generic curve drawer, the frame's
// grid count and decimals, and the label texts of the curves in order (curve k in role 25 + k).
#include "Quorvex/charts/PaneDrawers.h"

#include <algorithm>
#include <array>

#include "Quorvex/charts/ChartPrimitives.h"
#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/charts/TechniqueDrawers.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "Quorvex/series/TechniqueParamCopy.h"

namespace {

// A pane's frame and value labels (no bottom label). They do not change with the cursor: in a
// title pass they stay with the chart's kept body.
int framePane(CStockGraph &engine, CDC *dc, int titleHeight, int count, int decimals, platform::Rect pane, double lo,
              double hi) {
    engine.SuspendCursorPart(dc);
    const int framed = DrawPaneFrame(dc, titleHeight, count, 0, decimals, pane, lo, hi);
    engine.ResumeCursorPart(dc);
    return framed;
}

enum class Drawn { Line1, Line2, Line3, Line4, Line5, DaysLines };

struct GenericPane {
    int id;
    Drawn drawn;
    int gridCount;
    int decimals;
    std::array<const char *, 5> labels;
};

// One row per drawer of the catalogue's generic members; the comment names the drawer.
constexpr GenericPane kGenericPanes[] = {
    {TECH_PSY, Drawn::Line1, 5, 0, {}},                            // DrawTechPSY
    {TECH_NVI, Drawn::Line2, 5, 0, {"NVI", "MA"}},                 // DrawTechNVI
    {TECH_PVI, Drawn::Line2, 5, 0, {"PVI", "MA"}},                 // DrawTechPVI
    {TECH_VR, Drawn::Line1, 5, 0, {}},                             // DrawTechVR
    {TECH_VROC, Drawn::Line2, 5, 0, {"VROC", "MA"}},               // DrawTechVROC
    {TECH_OBV, Drawn::Line1, 3, 0, {}},                            // DrawTechOBV
    {TECH_MOBV, Drawn::Line3, 3, 0, {"SHT", "MED", "LNG"}},        // DrawTechMOBV
    {TECH_MFI, Drawn::Line1, 5, 0, {}},                            // DrawTechMFI
    {TECH_WVAD, Drawn::Line1, 3, 0, {}},                           // DrawTechWVAD
    {TECH_EMV, Drawn::Line2, 5, 2, {"EMV", "MA"}},                 // DrawTechEMV
    {TECH_VRSI, Drawn::Line1, 5, 0, {}},                           // DrawTechVRSI
    {TECH_NVRSI, Drawn::Line1, 5, 0, {}},                          // DrawTechNVRSI
    {TECH_AD, Drawn::Line1, 5, 0, {}},                             // DrawTechAD
    {TECH_CI, Drawn::Line1, 5, 0, {}},                             // DrawTechCI
    {TECH_KDJ, Drawn::Line3, 5, 0, {"K", "D", "J"}},               // DrawTechKDJ
    {TECH_R, Drawn::Line1, 5, 0, {}},                              // DrawTechR
    {TECH_RSI, Drawn::DaysLines, 5, 0, {}},                        // DrawTechRSI
    {TECH_BIAS, Drawn::Line1, 5, 2, {}},                           // DrawTechBIAS
    {TECH_MTM, Drawn::Line2, 5, 0, {"MTM", "MA"}},                 // DrawTechMTM
    {TECH_DMI, Drawn::Line4, 5, 0, {"+DI", "-DI", "ADX", "ADXR"}}, // DrawTechDMI
    {TECH_ROC, Drawn::Line2, 5, 0, {"ROC", "MA"}},                 // DrawTechROC
    {TECH_CCI, Drawn::Line2, 5, 0, {"CCI", "MA"}},                 // DrawTechCCI
    {TECH_ARBR, Drawn::Line2, 5, 0, {"AR", "BR"}},                 // DrawTechARBR
    {TECH_CR, Drawn::Line5, 5, 0, {"CR", "A", "B", "C", "D"}},     // DrawTechCR
    {TECH_OSC, Drawn::Line2, 5, 2, {"OSC", "MA"}},                 // DrawTechOSC
    {TECH_UOS, Drawn::Line2, 5, 2, {"UOS", "MA"}},                 // DrawTechUOS
    {TECH_MAOSC, Drawn::Line2, 5, 2, {"MAOSC", "MA"}},             // DrawTechMAOSC
    {TECH_36BIAS, Drawn::Line1, 5, 2, {}},                         // DrawTech36BIAS
    {TECH_DPO, Drawn::Line2, 5, 2, {"DPO", "MA"}},                 // DrawTechDPO
    {TECH_KST, Drawn::Line2, 5, 2, {"KST", "MA"}},                 // DrawTechKST
    {TECH_REI, Drawn::Line1, 5, 2, {}},                            // DrawTechREI
    {TECH_DMKI, Drawn::Line1, 5, 2, {}},                           // DrawTechDMKI
    {TECH_PCNT, Drawn::Line2, 5, 2, {"PCNT", "MA"}},               // DrawTechPCNT
    {TECH_HLC, Drawn::Line2, 5, 2, {"HLC", "MA"}},                 // DrawTechHLC
    {TECH_CDP, Drawn::Line4, 5, 2, {"AH", "NH", "AL", "NL"}},      // DrawTechCDP
    {TECH_ASI, Drawn::Line1, 5, 0, {}},                            // DrawTechASI
    {TECH_ATR, Drawn::Line1, 5, 2, {}},                            // DrawTechATR
    {TECH_CYO, Drawn::Line2, 5, 0, {"CYO", "MA"}},                 // DrawTechCYO
    {TECH_DCYO, Drawn::Line2, 5, 0, {"DCYO", "MA"}},               // DrawTechDCYO
    {TECH_DPER, Drawn::Line2, 5, 0, {"DPER", "MA"}},               // DrawTechDPER
};

constexpr int kFirstCurveRole = 26;

const GenericPane *findPane(int id) {
    for (const GenericPane &p : kGenericPanes)
        if (p.id == id)
            return &p;
    return nullptr;
}

COLORREF curve(int k) {
    return GetSchemeColor(kFirstCurveRole + k);
}

QString label(const GenericPane &p, int k) {
    return QString::fromLatin1(p.labels[static_cast<size_t>(k)]);
}

void drawCurves(CStockGraph &engine, CDC *dc, int titleOnly, const GenericPane &p, CTechnique *tech,
                platform::Rect pane, double lo, double hi) {
    const tagCHARTGEOMETRY &g = engine.Geometry();
    const CKData *series = &engine.GetKData();
    switch (p.drawn) {
    case Drawn::Line1:
        DrawTechLine1(g, dc, titleOnly, p.id, tech, series, curve(0), TECH_LINE_STYLE_LINE, pane, lo, hi);
        break;
    case Drawn::Line2:
        DrawTechLine2(g, dc, titleOnly, p.id, tech, series, curve(0), curve(1), label(p, 0), label(p, 1), pane, lo, hi);
        break;
    case Drawn::Line3:
        DrawTechLine3(g, dc, titleOnly, p.id, tech, series, curve(0), curve(1), curve(2), label(p, 0), label(p, 1),
                      label(p, 2), pane, lo, hi);
        break;
    case Drawn::Line4:
        DrawTechLine4(g, dc, titleOnly, p.id, tech, series, curve(0), curve(1), curve(2), curve(3), label(p, 0),
                      label(p, 1), label(p, 2), label(p, 3), pane, lo, hi);
        break;
    case Drawn::Line5:
        DrawTechLine5(g, dc, titleOnly, tech, series, curve(0), curve(1), curve(2), curve(3), curve(4), label(p, 0),
                      label(p, 1), label(p, 2), label(p, 3), label(p, 4), pane, lo, hi);
        break;
    case Drawn::DaysLines:
        DrawTechDaysLines(g, dc, titleOnly, p.id, tech, series, &engine.GetTechniques().rsi.daysList, pane, lo, hi);
        break;
    }
}

} // namespace

int DrawTechGeneric(CStockGraph &engine, CDC *dc, int titleOnly, int id, platform::Rect pane) {
    const GenericPane *p = findPane(id);
    if (!p)
        return 0;
    CopyTechniqueParams(engine.GetTechniques(), GetStProfile().paramSet, id);
    CTechnique *tech = engine.GetTechniques().GetTechnique(id);
    const tagCHARTGEOMETRY &g = engine.Geometry();
    double lo = 0, hi = 0;
    if (!tech->ValueRange(g.firstVisible, g.lastVisible, &lo, &hi))
        return 1;
    if (!framePane(engine, dc, g.titleHeight, p->gridCount, p->decimals, pane, lo, hi))
        return 1;
    drawCurves(engine, dc, titleOnly, *p, tech, pane, lo, hi);
    return 1;
}

void DrawTechMIKE(CStockGraph &) {}

namespace {

constexpr int kTitleBackgroundRole = 15;
constexpr int kTitleRole = 24;
constexpr int kAboveZeroRole = 17;
constexpr int kBelowZeroRole = 18;

// The value band of a pane with its own figures: lo on the bottom row, hi on the band's top row.
struct ValueBand {
    int top;
    int bottom;
    double lo;
    double hi;

    // False for a value that is not finite or whose y does not fit an int.
    bool map(double v, int *y) const { return chartgeometry::MapValueToY(v, lo, hi, bottom, bottom - top, y) != 0; }
    bool holds(int y) const { return y >= top && y <= bottom; }
    int clip(int y) const { return std::clamp(y, top, bottom); }
};

void drawLine(CDC *dc, COLORREF colour, int x1, int y1, int x2, int y2) {
    const platform::ui::Pen previous = dc->SelectPen(platform::ui::Pen{platform::ui::PS_SOLID, 1, colour});
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    dc->SelectPen(previous);
}

// A column from the zero level to y, both ends kept inside the band: a zero level outside the pane
// must not paint over the neighbouring panes.
void drawColumn(CDC *dc, const ValueBand &band, int role, int x, int yZero, int y) {
    drawLine(dc, GetSchemeColor(role), x, band.clip(yZero), x, band.clip(y));
}

// Steps 1 to 6 shared by the drawers with their own figures: the frame and, in the title pass,
// the title. False when nothing more is to be drawn.
// labelScale scales the values the frame's labels show, not the band.
bool ownFrame(CStockGraph &engine, CDC *dc, int titleOnly, CTechnique *tech, const QString &title, int count,
              int decimals, platform::Rect pane, double lo, double hi, ValueBand *band, double labelScale = 1) {
    const tagCHARTGEOMETRY &g = engine.Geometry();
    if (!tech->ValueRange(g.firstVisible, g.lastVisible, &lo, &hi))
        return false;
    if (!framePane(engine, dc, g.titleHeight, count, decimals, pane, lo * labelScale, hi * labelScale))
        return false;
    if (titleOnly) {
        // Cleared first, so a shorter legend leaves nothing of a longer one.
        dc->FillRect({pane.left + 1, pane.top + 1, pane.right - 1, pane.top + g.titleHeight},
                     GetSchemeColor(kTitleBackgroundRole));
        DrawTextAt(dc, pane.left + 5, pane.top + 1, title, GetSchemeColor(kTitleBackgroundRole),
                   GetSchemeColor(kTitleRole));
    }
    *band = ValueBand{pane.top + g.titleHeight, pane.bottom, lo, hi};
    return true;
}

// The cursor bar of a legend: the engine's, or the series' last bar.
int legendBar(CStockGraph &engine) {
    const int cursor = engine.Geometry().cursorBar;
    return cursor >= 0 ? cursor : engine.GetKData().GetSize() - 1;
}

void writeLegend(CDC *dc, int x, int y, const QString &text, COLORREF colour) {
    const platform::ui::Font previous = dc->SelectFont(GetChartFont(dc, chartfont::kLabelHeight));
    DrawTextAt(dc, x, y, text, GetSchemeColor(kTitleBackgroundRole), colour);
    dc->SelectFont(previous);
}

constexpr int kMacdLegendWidth = 300;

} // namespace

void DrawTechMACD(CStockGraph &engine, CDC *dc, int titleOnly, int id, CTechnique *technique, platform::Rect pane) {
    const tagCHARTGEOMETRY &g = engine.Geometry();
    if (!g.HasVisibleBars())
        return;
    CTechniqueParamSet &set = engine.GetTechniques();
    CopyTechniqueParams(set, GetStProfile().paramSet, TECH_MACD);
    if (!technique) {
        technique = &set.macd;
        id = TECH_MACD;
    }
    const CMACD &macd = static_cast<const CMACD &>(*technique);
    ValueBand band{};
    if (!ownFrame(engine, dc, titleOnly, technique, QString::fromStdU16String(TechniqueShortName(id)), 5, 2, pane, 0, 1,
                  &band))
        return;
    const int cursor = legendBar(engine);
    bool havePrevious = false;
    int prevDif = 0, prevDea = 0;
    for (int i = g.firstVisible; i <= g.lastVisible; ++i) {
        int centre = 0;
        if (!g.GetBarRect(i, nullptr, nullptr, nullptr, &centre))
            continue;
        double shortEma = 0, longEma = 0, dif = 0, dea = 0;
        if (!technique->Compute4(&shortEma, &longEma, &dif, &dea, i, havePrevious ? 1 : 0))
            continue;
        int yDif = 0, yDea = 0, yZero = 0, yBar = 0;
        if (!band.map(dif, &yDif) || !band.map(dea, &yDea) || !band.map(0, &yZero) || !band.map(2 * (dif - dea), &yBar))
            continue;
        if (havePrevious) {
            drawColumn(dc, band, dif - dea > 0 ? kAboveZeroRole : kBelowZeroRole, centre, yZero, yBar);
            if (!band.holds(prevDif) || !band.holds(yDif) || !band.holds(prevDea) || !band.holds(yDea))
                continue;
            drawLine(dc, GetSchemeColor(26), centre - g.barWidth, prevDif, centre, yDif);
            drawLine(dc, GetSchemeColor(27), centre - g.barWidth, prevDea, centre, yDea);
        }
        havePrevious = true;
        prevDif = yDif;
        prevDea = yDea;
        if (titleOnly && i == cursor && pane.left + kMacdLegendWidth <= pane.right) {
            const int x = pane.left + g.titleXOffset;
            writeLegend(dc, x, pane.top + 1,
                        QString::asprintf("EMA(%d) EMA(%d) DIF %.2f ", macd.shortDays, macd.longDays, dif),
                        GetSchemeColor(26));
            writeLegend(dc, x + 2 * g.titleEntryWidth, pane.top + 1,
                        QString::asprintf("DEA(%d) %.2f", macd.deaDays, dea), GetSchemeColor(27));
        }
    }
}

void DrawTechVMACD(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane) {
    CopyTechniqueParams(engine.GetTechniques(), GetStProfile().paramSet, TECH_VMACD);
    DrawTechMACD(engine, dc, titleOnly, TECH_VMACD, &engine.GetTechniques().vmacd, pane);
}

void DrawTechCV(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane) {
    const tagCHARTGEOMETRY &g = engine.Geometry();
    if (!g.HasVisibleBars())
        return;
    CopyTechniqueParams(engine.GetTechniques(), GetStProfile().paramSet, TECH_CV);
    CTechnique *cv = &engine.GetTechniques().cv;
    ValueBand band{};
    if (!ownFrame(engine, dc, titleOnly, cv, QStringLiteral("CV"), 5, 0, pane, 0, 0, &band))
        return;
    if (titleOnly) {
        double value = 0;
        const int x = pane.left + g.titleXOffset;
        if (cv->Compute1(&value, legendBar(engine), 0) && x + g.titleEntryWidth < pane.right)
            writeLegend(dc, x, pane.top + 1,
                        QString::fromStdU16String(TechniqueShortName(TECH_CV)) + QString::asprintf("  %.2f", value),
                        GetSchemeColor(26));
    }
    int yZero = 0;
    if (!band.map(0, &yZero))
        return;
    bool seen = false;
    for (int i = g.firstVisible; i <= g.lastVisible; ++i) {
        int centre = 0;
        double value = 0;
        if (!g.GetBarRect(i, nullptr, nullptr, nullptr, &centre) || !cv->Compute1(&value, i, seen ? 1 : 0))
            continue;
        int y = 0;
        // The first value only marks that one was seen.
        if (seen && band.map(value, &y) && band.holds(y))
            drawColumn(dc, band, y < yZero ? kAboveZeroRole : kBelowZeroRole, centre, yZero, y);
        seen = true;
    }
}

namespace {

constexpr int kRisingRole = 17;
constexpr int kFallingRole = 19;
constexpr int kProjectionRole = 21;
constexpr COLORREF kVolumeBarColour = 0x00FF0000; // pure blue, whatever the scheme

// How a days-list legend is laid out: its text, and the extra x of each entry and of the fit test.
struct DaysLegend {
    const char *format;
    int entryShift;
    int fitSlack;
};
constexpr DaysLegend kVolumeLegend{"%dMV %.0f", 0, 0};
constexpr DaysLegend kHslLegend{"%dMV %.2f", 12, 10};

// One entry per days value at the legend bar; an entry without a value leaves its place empty, and
// the first entry that would not fit ends the legend.
void drawDaysLegend(CStockGraph &engine, CDC *dc, CTechnique *tech, const CSPDWordArray &days, const DaysLegend &layout,
                    platform::Rect pane) {
    const tagCHARTGEOMETRY &g = engine.Geometry();
    const int bar = legendBar(engine);
    for (int j = 0; j < days.GetSize(); ++j) {
        double value = 0;
        if (!tech->ComputeForDays(&value, bar, static_cast<int>(days[j]), 0))
            continue;
        const int x = pane.left + g.titleXOffset + j * g.titleEntryWidth;
        if (x + g.titleEntryWidth + layout.fitSlack > pane.right)
            break;
        writeLegend(dc, x + layout.entryShift, pane.top + 1,
                    QString::asprintf(layout.format, static_cast<int>(days[j]), value), GetLineColor(j));
    }
}

// The body of a visible bar: left, right and centre x.
struct BarBody {
    int left = 0, right = 0, centre = 0;
};

// The average line of days entry j over the visible bars: a segment only between points in the
// band, the next one starting from the last point drawn. bar(i, body) draws what goes under the
// line at bar i (the first entry's bars), before the average is computed.
template <class BarFigure>
void drawAverageLine(CStockGraph &engine, CDC *dc, CTechnique *tech, int days, int j, bool continuePrevious,
                     const ValueBand &band, BarFigure bar) {
    const tagCHARTGEOMETRY &g = engine.Geometry();
    bool havePrevious = false;
    int previous = 0;
    for (int i = g.firstVisible; i <= g.lastVisible; ++i) {
        BarBody body;
        if (!g.GetBarRect(i, nullptr, &body.left, &body.right, &body.centre))
            continue;
        bar(i, body);
        double value = 0;
        int y = 0;
        if (!tech->ComputeForDays(&value, i, days, havePrevious && continuePrevious ? 1 : 0) || !band.map(value, &y))
            continue;
        if (havePrevious) {
            if (!band.holds(previous) || !band.holds(y))
                continue;
            drawLine(dc, GetLineColor(j), body.centre - g.barWidth, previous, body.centre, y);
        }
        havePrevious = true;
        previous = y;
    }
}

// The band's rectangle under a bar from y down to the pane's last row, right and bottom excluded.
platform::Rect columnUnder(const BarBody &body, const ValueBand &band, int y) {
    return {body.left, band.clip(y), body.right, band.bottom - 1};
}

} // namespace

void DrawTechVOLUME(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane) {
    const tagCHARTGEOMETRY &g = engine.Geometry();
    if (!g.HasVisibleBars())
        return;
    CopyTechniqueParams(engine.GetTechniques(), GetStProfile().paramSet, TECH_VOLUME);
    CVOLUME *volume = &engine.GetTechniques().volume;
    ValueBand band{};
    // The labels read hundreds of the volume; the bars and lines use the volume itself.
    if (!ownFrame(engine, dc, titleOnly, volume, QStringLiteral("VOLUME"), 3, 0, pane, 0, 1, &band, 0.01))
        return;
    if (titleOnly)
        drawDaysLegend(engine, dc, volume, volume->daysList, kVolumeLegend, pane);
    const CKData &series = engine.GetKData();
    for (int j = 0; j < volume->daysList.GetSize(); ++j)
        drawAverageLine(engine, dc, volume, static_cast<int>(volume->daysList[j]), j, true, band,
                        [&](int i, const BarBody &body) {
                            int y = 0;
                            if (j == 0 && band.map(series[i].volume, &y))
                                dc->FillRect(columnUnder(body, band, y), kVolumeBarColour);
                        });
}

void DrawTechHSL(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, CTechnique *hsl) {
    const tagCHARTGEOMETRY &g = engine.Geometry();
    if (!g.HasVisibleBars())
        return;
    CTechniqueParamSet &set = engine.GetTechniques();
    CopyTechniqueParams(set, GetStProfile().paramSet, TECH_HSL);
    set.hsl.info = engine.GetStock().GetStockInfo();
    CopyTechniqueParams(set, GetStProfile().paramSet, TECH_VOLUME);
    if (!hsl)
        hsl = &set.hsl;
    const CSPDWordArray &days = set.volume.daysList;
    ValueBand band{};
    if (!ownFrame(engine, dc, titleOnly, hsl, QString::fromStdU16String(TechniqueLongName(TECH_HSL)), 5, 2, pane, 0, 0,
                  &band))
        return;
    if (titleOnly)
        drawDaysLegend(engine, dc, hsl, days, kHslLegend, pane);
    const CKData &series = engine.GetKData();
    dc->SetBkColor(GetSchemeColor(kTitleBackgroundRole));
    for (int j = 0; j < days.GetSize(); ++j)
        drawAverageLine(engine, dc, hsl, static_cast<int>(days[j]), j, false, band, [&](int i, const BarBody &body) {
            double value = 0;
            int y = 0;
            if (j != 0 || !hsl->Compute1(&value, i, 0) || !band.map(value, &y))
                return;
            const tagKLINEDATA &bar = series[i];
            const bool rising = bar.open <= bar.close;
            const int role = bar.key > g.projectionBoundary ? kProjectionRole : (rising ? kRisingRole : kFallingRole);
            // A rising bar hollow, a falling one filled.
            if (rising)
                dc->FrameRect(columnUnder(body, band, y), GetSchemeColor(role));
            else
                dc->FillRect(columnUnder(body, band, y), GetSchemeColor(role));
        });
}
