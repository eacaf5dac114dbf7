// The generic members of the indicator panes as one table: the generic curve drawer, the frame's
// grid count and decimals, and the label texts of the curves in order (curve k in role 25 + k).
#include "Quorvex/charts/PaneDrawers.h"

#include <array>

#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/charts/TechniqueDrawers.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "Quorvex/series/TechniqueParamCopy.h"

namespace {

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
    if (!DrawPaneFrame(dc, g.titleHeight, p->gridCount, 0, p->decimals, pane, lo, hi))
        return 1;
    drawCurves(engine, dc, titleOnly, *p, tech, pane, lo, hi);
    return 1;
}

void DrawTechMIKE(CStockGraph &) {}
