// The chart engine: construction, data, layout, bar geometry, the visible window, the paint and
// the pump's deliveries.
#include "Quorvex/charts/StockGraph.h"

#include <algorithm>
#include <utility>

#include "Quorvex/charts/GraphMemDC.h"
#include "Quorvex/charts/TabWnd.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TimeKeys.h"

namespace {

constexpr int kBackgroundRole = 15;
// A value outside the range becomes 1 in ResetDefaults, not the nearest end: 11 stays, 12 and -1
// both turn into 1.
constexpr int32_t kMaxSetting = 11; // settings 8 and 9 are kept in 0..11

} // namespace

CStockGraph::CStockGraph() : CStockGraph(kProfessional) {}

// The handler captures the bare engine pointer, so the link must be detached before the engine
// goes; the destructor does that first.
CStockGraph::CStockGraph(const Configuration &configuration)
    : m_pumpLink(std::make_shared<charts::PumpLink>(&m_pump,
                                                    [this] {
                                                        // The owner view's new-data message, whose handler calls
                                                        // OnNewData.
                                                        if (m_pOwner)
                                                            m_pOwner->DataArrived();
                                                    })),
      m_config(configuration) {
    m_pShown = &m_stock.GetKData(m_nKType);
    ResetDefaults();
}

// The order matters. Detaching first keeps a queued delivery from reaching the pump of a dying
// engine; the record table and the indicators then let go of the series before ClearData empties
// it.
CStockGraph::~CStockGraph() {
    m_pumpLink->Detach();
    m_pRecordGrid.reset();
    DestroyTabStrip();
    m_techniques.SetKData(nullptr);
    m_stock.ClearData();
}

void CStockGraph::ResetDefaults() {
    m_geometry.barWidth = m_nDefaultBarWidth = graphlayout::kDefaultBarWidth;
    m_geometry.titleHeight = graphlayout::kTitleHeight;
    m_geometry.titleXOffset = graphlayout::kTitleXOffset;
    m_geometry.titleEntryWidth = graphlayout::kTitleEntryWidth;
    m_pOwner = nullptr;
    m_rubberBand = {};
    m_nKType = KTYPE_MIN1;
    m_nMinutesPerBar = 1;
    m_projection.clear();
    // Run with the projection list just emptied, it points m_pShown at the stock's own series of
    // the new type and rebinds the indicators to it.
    MergeProjectionBars();
    PrepareData();
    CStProfile &profile = GetStProfile();
    for (int32_t *setting : {&profile.setting8, &profile.setting9}) {
        if (*setting < 0 || *setting > kMaxSetting)
            *setting = 1;
        PrepareData();
    }
    m_geometry.chartStyle = CHART_STYLE_CANDLE;
    m_geometry.firstVisible = m_geometry.lastVisible = m_geometry.cursorBar = -1;
    m_selection.clear();
    m_rcLayout = {};
    m_layout = {};
    m_bSplitterArmed = false;
    m_nClickedPane = -1;
    // Set after the PrepareData calls above, which therefore run with one minute per bar; the
    // configuration's value counts from the next call on.
    m_nMinutesPerBar = m_config.minutesPerBarAfterDefaults;
    m_nMode = CHART_MODE_CHART;
    InitTabItems();
}

// The three lists run in parallel: entry i of each describes tab i. A configuration without a
// strip keeps all of them empty.
void CStockGraph::InitTabItems() {
    m_tabCaptions.clear();
    m_tabModes.clear();
    m_tabTooltips.clear();
    if (m_config.tabStripHeight == 0)
        return;
    m_tabCaptions = {u"图表", u"记录"};
    m_tabModes = {CHART_MODE_CHART, CHART_MODE_RECORD};
    m_tabTooltips = {u"切换成图表", u"切换成记录"};
}

// The profile is loaded before the pump starts, and the stock gets its container last; PrepareData
// makes requests only through that container.
void CStockGraph::StartDataThread() {
    CStProfile &profile = GetStProfile();
    profile.Load(profile.GetWorkDirectory());
    m_pump.Start(m_fetchCallback, m_pumpLink.get());
    m_stock.SetDbContainer(&m_pump);
}

// An empty code is refused with 0 and leaves the present product alone.
int CStockGraph::SetProductCode(const std::u16string &code) {
    if (code.empty())
        return 0;
    CStockBaseInfo info;
    info.SetCode(code.c_str());
    return SetStockInfo(info);
}

int CStockGraph::SetStockInfo(const CStockBaseInfo &info) {
    // The same product again keeps its bars, window and projection; the steps below would throw
    // them away.
    if (m_stock.GetStockInfo().Match(info.GetCode(), info.GetType()))
        return 1;
    m_geometry.firstVisible = m_geometry.lastVisible = m_geometry.cursorBar = -1;
    m_selection.clear();
    // The indicators are reset before their bars are cleared, and MergeProjectionBars binds them
    // again at the end. Fetching the new product's bars is left to PrepareData.
    m_techniques.ResetAll();
    m_stock.ClearData();
    m_stock.SetStockInfo(&info);
    m_projection.clear();
    MergeProjectionBars();
    return 1;
}

int CStockGraph::PrepareData() {
    if (m_stock.GetStockCode()[0] == 0)
        return 0;
    const int before = RealCount();
    if (m_nKType == KTYPE_MINN) {
        // A custom period has at least two minutes per bar: 1 becomes 2, 5 stays 5. The other
        // types always tell the stock 1.
        m_nMinutesPerBar = std::max(m_nMinutesPerBar, 2);
        m_stock.SetMinutesPerBar(m_nMinutesPerBar);
    } else {
        m_stock.SetMinutesPerBar(1);
    }
    if (CDbContainer *pump = m_stock.GetDbContainer(); pump && (m_nKType == KTYPE_MIN1 || m_nKType == KTYPE_MINN)) {
        pump->SetRequest(&m_stock, m_nKType);
        m_stock.PrepareKData(m_nKType);
    }
    // A count changed by this call makes the window's indices meaningless, so they go back to -1,
    // which stands for none. Bars that were added before the call are in both counts, so a
    // delivery that has already extended the series keeps the window.
    if (RealCount() != before) {
        m_geometry.firstVisible = m_geometry.lastVisible = m_geometry.cursorBar = -1;
        m_selection.clear();
    }
    MergeProjectionBars();
    return 1;
}

int CStockGraph::PaneCount() {
    // A negative fixed count means that the number of panes follows the profile's list of
    // sub-charts.
    if (m_config.fixedPaneCount >= 0)
        return m_config.fixedPaneCount;
    return GetStProfile().GetSubChartTechs().GetSize();
}

void CStockGraph::RecalcLayout(const platform::Rect &rect) {
    // An empty rectangle keeps the last usable layout.
    if (rect.isEmpty())
        return;
    m_rcLayout = rect;
    m_layout = graphlayout::ComputeLayout(rect, PaneCount(), m_config.tabStripHeight);
    m_geometry.priceArea = m_layout.priceArea;
    m_geometry.chartArea = m_layout.chartArea;
}

void CStockGraph::Draw(CDC *dc, const platform::Rect &rect) {
    if (!m_pOwner)
        return;
    if (rect != m_rcLayout)
        RecalcLayout(rect);
    Redraw(dc);
}

// Chooses the way to paint. Without a DC it only invalidates the owner, and the drawing follows in
// the paint that causes; a printer is drawn to directly; a chart that keeps its body goes through
// PaintOverBody; otherwise the picture is built in a memory DC.
void CStockGraph::Redraw(CDC *dc) {
    if (!dc) {
        RepaintOwner();
        return;
    }
    if (dc->IsPrinting()) {
        PaintChart(dc);
        return;
    }
    if (KeepsBody()) {
        PaintOverBody(dc);
        return;
    }
    CStockGraphMemDC offscreen(dc, m_layout.client, 1);
    PaintChart(&offscreen);
}

void CStockGraph::FillBackground(CDC *dc) const {
    const COLORREF background = GetSchemeColor(kBackgroundRole);
    dc->SetBkColor(background);
    dc->FillRect(m_layout.client, background);
}

void CStockGraph::PaintChart(CDC *dc) {
    FillBackground(dc);
    LayoutTabStrip();
    // When the record table takes over, the chart beneath it is not drawn. If it can't be
    // refreshed, the paint falls through to the chart.
    if (m_nMode == CHART_MODE_RECORD && RefreshRecordGrid())
        return;
    // PrepareVisibleRange must come before the drawers, which read the window from m_geometry.
    if (m_pShown->IsEmpty() || !PrepareVisibleRange())
        return;
    if (HasVisibleWindow()) {
        BeginCursorPart(dc);
        DrawInfoLine(dc);
        EndCursorPart(dc);
    }
    // The time strip in every paint, not only after Home and End, so that the labels stay.
    DrawTimeAxis(dc);
    DrawSubPanes(dc);
    DrawMainPane(dc);
}

void CStockGraph::RepaintOwner() {
    // The kept body goes before the invalidation, so that the coming paint doesn't reuse a picture
    // of the old state.
    DropChartBody();
    if (m_pOwner)
        m_pOwner->Invalidate();
}

std::unique_ptr<CDC> CStockGraph::OwnerWindowDC() const {
    return m_pOwner ? m_pOwner->WindowDC() : nullptr;
}

int CStockGraph::PrepareVisibleRange() {
    const int width = m_geometry.priceArea.width();
    if (m_geometry.barWidth <= 0 || width <= 0)
        return 0;
    // Whole bars only: a width of 800 with bars of 7 holds 114, and the last 2 pixels stay free. A
    // pane narrower than one bar gives 0 and nothing is drawn.
    const int capacity = width / m_geometry.barWidth;
    if (capacity <= 0)
        return 0;
    if (BarCount() == 0) {
        m_geometry.firstVisible = m_geometry.lastVisible = m_geometry.cursorBar = -1;
        return 0;
    }
    // The fit works on a copy of the three indices and adjusts them in place, so they are written
    // back whatever it returns.
    graphlayout::VisibleWindow window{m_geometry.firstVisible, m_geometry.lastVisible, m_geometry.cursorBar};
    const int fitted = graphlayout::FitVisibleWindow(window, capacity, BarCount());
    m_geometry.firstVisible = window.first;
    m_geometry.lastVisible = window.last;
    m_geometry.cursorBar = window.cursor;
    return fitted;
}

int CStockGraph::GetBarRect(int index, platform::Rect *slot, int *left, int *right, int *centre) const {
    return m_geometry.GetBarRect(index, slot, left, right, centre);
}

int CStockGraph::NextBarWidth(int width, int larger) const {
    return graphlayout::NextBarWidth(width, larger, m_nDefaultBarWidth);
}

bool CStockGraph::HasVisibleWindow() const {
    return m_geometry.firstVisible != -1 && m_geometry.lastVisible != -1;
}

int CStockGraph::OnNewData() {
    // The pump has extended the series the table lists: every row again.
    if (m_nMode == CHART_MODE_RECORD && m_pRecordGrid) {
        m_pRecordGrid->SetupColumns();
        m_pRecordGrid->FillRows();
        return 0;
    }
    PrepareData();
    // After PrepareData, which may reset the window and recomposes the series; BarCount and the
    // last visible bar have to be current here.
    FollowNewData();
    RepaintOwner();
    return 0;
}

// When the window is full up to its right edge the chart follows the newest bar: the cursor moves
// on by a bar (the selection stays), or, without a cursor, the window's right end stays on the
// newest bar.
void CStockGraph::FollowNewData() {
    platform::Rect slot;
    if (!GetBarRect(m_geometry.lastVisible, &slot, nullptr, nullptr, nullptr))
        return;
    // Twice the right edge less the left is the right edge of the next slot. A last bar at 790 to
    // 797 gives 804, past a pane edge of 800, so the window is full and follows; at 693 to 700 it
    // gives 707, and there is still room for a bar.
    if (2 * slot.right - slot.left <= m_layout.pricePane.right)
        return;
    if (m_geometry.cursorBar == -1) {
        // Both ends move by the same amount, which keeps the number of bars shown. With 251 bars
        // and a last visible index of 249 the shift is 1.
        const int shift = BarCount() - 1 - m_geometry.lastVisible;
        if (shift > 0) {
            m_geometry.firstVisible += shift;
            m_geometry.lastVisible += shift;
        }
        return;
    }
    // Two steps: the cursor first jumps to the last visible bar, wherever it was, and then goes
    // one further, clamped to the series.
    PlaceCursor(m_geometry.lastVisible, true);
    PlaceCursor(ClampBar(m_geometry.cursorBar + 1), true);
}

// ---- projection bars ----

int CStockGraph::RealCount() const {
    return m_stock.GetKData(m_nKType).GetSize();
}

bool CStockGraph::IsProjectionBar(int index) const {
    // Projection bars follow the real ones: with 250 real and 2 projected bars they have the
    // indices 250 and 251.
    return !m_projection.empty() && index >= RealCount() && index < BarCount();
}

void CStockGraph::AppendProjectionBar() {
    // The first projected bar records the type and period it was made for; MergeProjectionBars
    // drops the list once either differs.
    if (m_projection.empty()) {
        m_projectionKType = m_nKType;
        m_projectionMinutes = m_stock.GetMinutesPerBar();
    }
    // Built from the last bar on show, so a second projected bar continues the first. The shown
    // series must not be empty.
    m_projection.push_back(
        graphlayout::MakeProjectionBar((*m_pShown)[BarCount() - 1], m_nKType, m_stock.GetMinutesPerBar()));
    MergeProjectionBars();
}

void CStockGraph::EditProjectionBar(int up, int extend) {
    // The cursor must stand on a projection bar. With 250 real bars and the cursor at 251 this is
    // element 1 of the list.
    tagKLINEDATA &bar = m_projection[static_cast<size_t>(m_geometry.cursorBar - RealCount())];
    if (graphlayout::StepProjectionBar(bar, up, extend))
        MergeProjectionBars();
}

void CStockGraph::MergeProjectionBars() {
    const CKData &real = m_stock.GetKData(m_nKType);
    const bool sameSeries = m_projectionKType == m_nKType && m_projectionMinutes == m_stock.GetMinutesPerBar();
    if (real.IsEmpty() || !sameSeries)
        m_projection.clear();
    if (!m_projection.empty()) {
        const uint32_t lastKey = real[real.GetSize() - 1].key;
        // Drops the projected bars that real data has reached and keeps those from the first later
        // key on. With keys 101, 102 and 103 and a last real key of 102, just 103 remains; if none
        // is later, the list becomes empty.
        const auto reached = std::find_if(m_projection.begin(), m_projection.end(),
                                          [lastKey](const tagKLINEDATA &bar) { return bar.key > lastKey; });
        m_projection.erase(m_projection.begin(), reached);
    }
    // The composition may switch m_pShown to another series, so the indicators are bound after it,
    // not before.
    ComposeShownSeries();
    BindTechniques();
}

void CStockGraph::ComposeShownSeries() {
    CKData &real = m_stock.GetKData(m_nKType);
    if (m_projection.empty()) {
        m_composed.Clear();
        m_pShown = &real;
        m_geometry.projectionBoundary = kInvalidKey;
        return;
    }
    // The key of the last real bar marks where the projection begins; without projected bars it is
    // kInvalidKey.
    m_geometry.projectionBoundary = real[real.GetSize() - 1].key;
    m_composed = real;
    for (const tagKLINEDATA &bar : m_projection)
        m_composed.Add(bar);
    m_pShown = &m_composed;
}

// Every indicator computes again from the series on show.
void CStockGraph::BindTechniques() {
    m_techniques.ResetAll();
    m_techniques.SetKData(m_pShown);
}

// ---- holders ----

CStockGraphEx::CStockGraphEx() : m_pGraph(std::make_unique<CStockGraph>()) {}
CStockGraphEx::~CStockGraphEx() = default;

CSimpleStockGraphEx::CSimpleStockGraphEx() : m_pGraph(std::make_unique<CSimpleStockGraph>()) {}
CSimpleStockGraphEx::~CSimpleStockGraphEx() = default;
