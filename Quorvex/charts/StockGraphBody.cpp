// The professional chart's kept body: a cursor move repaints the info line, the pane titles and
// the crosshair over the picture of the rest, which is drawn again only when what it shows
// changed (see ChartBodyCache.h).
#include <cstring>
#include <string>
#include <type_traits>

#include "Quorvex/charts/GraphMemDC.h"
#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/series/ColorClass.h"
#include "Quorvex/series/StProfile.h"

namespace {

template <class T> void appendBytes(std::string &key, const T &value) {
    static_assert(std::is_trivially_copyable_v<T>);
    key.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void appendList(std::string &key, const CSPDWordArray &list) {
    appendBytes(key, list.GetSize());
    for (int i = 0; i < list.GetSize(); ++i)
        appendBytes(key, list[i]);
}

} // namespace

using Layer = charts::ChartBodyCache::Layer;

bool CStockGraph::KeepsBody() const {
    return m_config.keepsBody && m_nMode != CHART_MODE_RECORD && !m_layout.client.isEmpty();
}

void CStockGraph::DropChartBody() {
    m_bodyCache.valid = false;
}

void CStockGraph::RepaintCursor() {
    if (m_pOwner)
        m_pOwner->Invalidate();
}

// Everything the body is drawn from but the cursor bar and the selection: the layout, the window
// and style, the series on show, the profile's indicator lists and the colours. The indicator
// objects' parameters are not in it: their reset drops the body (DropChartBody).
std::string CStockGraph::ChartBodyKey() const {
    std::string key;
    tagCHARTGEOMETRY geometry = m_geometry;
    geometry.cursorBar = 0;
    appendBytes(key, geometry);
    for (const platform::Rect &r : {m_layout.client, m_layout.tabStrip, m_layout.pricePane, m_layout.priceArea,
                                    m_layout.chartArea, m_layout.legendBox})
        appendBytes(key, r);
    for (const platform::Rect &pane : m_layout.panes)
        appendBytes(key, pane);
    appendBytes(key, m_nKType);
    appendBytes(key, m_nMinutesPerBar);
    appendBytes(key, m_pShown);
    appendBytes(key, m_pShown->GetSize());
    if (m_pShown->GetSize() > 0)
        key.append(reinterpret_cast<const char *>(m_pShown->GetData()),
                   sizeof(tagKLINEDATA) * static_cast<size_t>(m_pShown->GetSize()));
    CStProfile &profile = GetStProfile();
    appendList(key, profile.GetMainChartTechs());
    appendList(key, profile.GetSubChartTechs());
    for (int role = 0; role < COLOR_ROLE_COUNT; ++role)
        appendBytes(key, GetSchemeColor(role));
    return key;
}

namespace {

platform::Rect shifted(const platform::Rect &r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace

// One run of the paint with either the body or the cursor parts switched on.
void CStockGraph::PaintLayer(platform::ui::PainterDC &dc, Layer layer) {
    charts::ChartBodyCache &cache = m_bodyCache;
    cache.layer = layer;
    cache.dc = &dc;
    cache.cursorParts.clear();
    cache.partsFit = true;
    cache.inPart = cache.suspended = false;
    if (layer == Layer::Body) {
        cache.bodyStretches.clear();
        cache.covers.clear();
    }
    dc.TrackPlaces(true);
    dc.TakeTouchedPlaces();
    dc.SetDrawing(layer == Layer::Body);
    PaintChart(&dc);
    if (layer == Layer::Body)
        cache.bodyStretches.push_back(dc.TakeTouchedPlaces());
    else
        RestoreUnderStretch(cache.cursorParts.size());
    dc.SetDrawing(true);
    dc.TrackPlaces(false);
    cache.layer = Layer::Whole;
    cache.dc = nullptr;
}

void CStockGraph::BeginCursorPart(CDC *dc) {
    charts::ChartBodyCache &cache = m_bodyCache;
    if (cache.layer == Layer::Whole || dc != cache.dc)
        return;
    std::vector<platform::Rect> stretch = cache.dc->TakeTouchedPlaces();
    if (cache.layer == Layer::Body)
        cache.bodyStretches.push_back(std::move(stretch));
    else
        RestoreUnderStretch(cache.cursorParts.size());
    cache.dc->SetDrawing(cache.layer == Layer::Cursor);
    cache.inPart = true;
}

void CStockGraph::EndCursorPart(CDC *dc) {
    charts::ChartBodyCache &cache = m_bodyCache;
    if (cache.layer == Layer::Whole || dc != cache.dc)
        return;
    std::vector<platform::Rect> part = cache.dc->TakeTouchedPlaces();
    if (cache.layer == Layer::Cursor)
        cache.cursorParts.push_back(std::move(part));
    cache.dc->SetDrawing(cache.layer == Layer::Body);
    cache.inPart = false;
}

void CStockGraph::SuspendCursorPart(CDC *dc) {
    if (!m_bodyCache.inPart || dc != m_bodyCache.dc)
        return;
    EndCursorPart(dc);
    m_bodyCache.suspended = true;
}

void CStockGraph::ResumeCursorPart(CDC *dc) {
    if (!m_bodyCache.suspended || dc != m_bodyCache.dc)
        return;
    m_bodyCache.suspended = false;
    BeginCursorPart(dc);
}

void CStockGraph::CoverStretch(CDC *dc, const platform::Rect &rect) {
    charts::ChartBodyCache &cache = m_bodyCache;
    if (cache.layer != Layer::Body || dc != cache.dc)
        return;
    const size_t stretch = cache.bodyStretches.size();
    if (cache.covers.size() <= stretch)
        cache.covers.resize(stretch + 1);
    cache.covers[stretch] = shifted(rect, -m_layout.client.left, -m_layout.client.top);
}

// The body stretch's turn in the cursor pass: where it drew over earlier cursor parts the body's
// pixels come back, as the stretch left them.
void CStockGraph::RestoreUnderStretch(size_t stretch) {
    charts::ChartBodyCache &cache = m_bodyCache;
    const std::vector<platform::Rect> places = cache.PlacesToRestore(stretch);
    if (places.empty())
        return;
    const bool drawing = cache.dc->IsDrawing();
    cache.dc->SetDrawing(true);
    for (const platform::Rect &place : places)
        cache.dc->DrawImage(place.left + m_layout.client.left, place.top + m_layout.client.top,
                            cache.body.copy(place.left, place.top, place.width(), place.height()));
    cache.dc->TakeTouchedPlaces();
    cache.dc->SetDrawing(drawing);
}

// The kept body with the cursor parts over it: straight on the target when it is a fresh picture of
// the client area (the view's back buffer, which the window shows in one step), else off-screen.
// false when the parts do not fit over the body (the target may then hold anything).
bool CStockGraph::PaintCursorParts(CDC *dc) {
    charts::ChartBodyCache &cache = m_bodyCache;
    auto *direct = dynamic_cast<platform::ui::PainterDC *>(dc);
    if (direct && m_layout.client.left == 0 && m_layout.client.top == 0 && direct->HasInitialState()) {
        direct->DrawImage(0, 0, cache.body);
        PaintLayer(*direct, Layer::Cursor);
        return cache.PartsFit();
    }
    CStockGraphMemDC picture(nullptr, m_layout.client, cache.body);
    PaintLayer(picture, Layer::Cursor);
    if (!cache.PartsFit())
        return false;
    dc->DrawImage(m_layout.client.left, m_layout.client.top, picture.Bitmap());
    return true;
}

void CStockGraph::PaintOverBody(CDC *dc) {
    charts::ChartBodyCache &cache = m_bodyCache;
    // Fitted first, as the paint fits it, so that the key is taken of the window drawn.
    if (!m_pShown->IsEmpty())
        PrepareVisibleRange();
    std::string key = ChartBodyKey();
    if (!cache.valid || key != cache.key) {
        // Drawn straight into the kept picture (its memory used again while the size stays), which
        // spares a copy of the whole picture per body. The paint fills the whole client first.
        charts::detail::PrepareBitmap(cache.body, m_layout.client, false);
        {
            platform::ui::PainterDC body(cache.body);
            body.SetWindowOrg(m_layout.client.left, m_layout.client.top);
            PaintLayer(body, Layer::Body);
        }
        cache.key = std::move(key);
        cache.valid = true;
        cache.layered = true;
    }
    if (cache.layered) {
        if (PaintCursorParts(dc))
            return;
        // A cursor part would come out over a stretch of body drawn after it: painted whole.
        cache.layered = false;
        dc->ClearClip();
    }
    CStockGraphMemDC offscreen(dc, m_layout.client, 1);
    PaintChart(&offscreen);
}
