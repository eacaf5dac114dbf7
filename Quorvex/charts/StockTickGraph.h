// The engine behind the ticker chart view: the last ticks of one product as a price line over a
// volume histogram, each tick in a slot of its own, with a cursor tick that follows the mouse or
// the cursor keys, a crosshair, an information strip, time labels and an optional legend box.
// It owns the product whose tick array it draws and the data pump that fills that array. Every
// operation runs on the GUI thread, where the pump delivers its ticks; nothing here waits for the
// pump's worker.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Quorvex/charts/ChartDC.h"
#include "Quorvex/charts/GraphOwner.h"
#include "Quorvex/charts/PumpLink.h"
#include "Quorvex/charts/TickGraphLayout.h"
#include "Quorvex/series/DbContainer.h"
#include "Quorvex/series/Stock.h"

class QMenu;

class CStockTickGraph {
public:
    // The legend command of the ticker chart's context menu.
    static constexpr uint32_t ID_TICK_LEGEND = 32842;
    static constexpr uint32_t IDR_TICK_MENU = 40119;

    CStockTickGraph();
    virtual ~CStockTickGraph();
    CStockTickGraph(const CStockTickGraph &) = delete;
    CStockTickGraph &operator=(const CStockTickGraph &) = delete;

    void ResetDefaults();
    // Loads the chart profile from the per-user data folder and starts the pump's worker; the
    // view calls it once after setting the owner and the callback.
    void StartDataThread();
    // 0 for an empty code. Another product empties the ticks and drops the cursor tick. 1.
    int SetProductCode(const std::u16string &code);
    // Points the pump at the product's ticks. 0 without a product code.
    int PrepareData();
    // The view's handler of the pump's new ticks (GUI thread): the request again, then a repaint.
    void OnNewData();
    // Paints the whole chart into the rectangle: off-screen and copied in one step, or straight
    // onto a printer's device context. Nothing without an owner.
    void Draw(CDC *dc, const platform::Rect &rect);
    // Menu 40119 at a screen point, the legend checked while it shows, owned by the view. 1.
    int ShowContextMenu(platform::Point screen);
    // The legend command: flips the legend while there is a tick to describe.
    void ToggleLegend();

    void OnArrowLeft();
    void OnArrowRight();
    void OnHomeKey();
    void OnEndKey();
    // The cursor becomes the tick whose slot holds the point, or none.
    void SelectTickAt(platform::Point point);
    // Thinned to one handled move per 50 ms and changed point, for all ticker charts together.
    void OnMouseMove(platform::Point point);

    // ---- the steps of the paint ----
    ticklayout::TickRange GetTickRange() const;
    void DrawTimeAxis(CDC *dc);
    void DrawAxes(CDC *dc, const ticklayout::TickRange &range);
    void DrawTicks(CDC *dc);
    void DrawCrosshair(CDC *dc);
    void DrawInfoLine(CDC *dc);
    void DrawLegendBox(CDC *dc);

    // ---- what the view sets and reads ----
    void SetOwner(charts::GraphOwner *owner) { m_pOwner = owner; }
    charts::GraphOwner *GetOwner() const { return m_pOwner; }
    void SetFetchCallback(DbFetchCallback callback) { m_fetchCallback = std::move(callback); }
    // The cursor tick, -1 for none (never beyond the held ticks).
    int GetCursorTick() const;
    int GetLegendFlag() const { return m_bLegend; }
    const platform::Rect &GetLegendBox() const { return m_rcLegend; }
    const ticklayout::Layout &GetLayout() const { return m_layout; }
    CStock &GetStock() { return m_stock; }
    const CStock &GetStock() const { return m_stock; }
    CDbContainer &GetDbContainer() { return m_pump; }

    // The clock of the mouse thinning (monotonic milliseconds), replaceable for tests; null
    // restores the steady clock. ResetMoveThinning forgets the last handled move.
    using MoveClock = int64_t (*)();
    static void SetMoveClock(MoveClock clock);
    static void ResetMoveThinning();

private:
    int TickCount() const { return m_stock.GetTicks().GetSize(); }
    void SetCursorTick(int tick);
    void RepaintOwner();

    DbFetchCallback m_fetchCallback = nullptr;
    // Declared before the pump: the pump's worker uses the link until the pump has joined it.
    std::shared_ptr<charts::PumpLink> m_pumpLink;
    CDbContainer m_pump;
    int m_bLegend = 0;
    platform::Rect m_rcLegend;
    ticklayout::Margins m_margins;
    int m_nGridStep = ticklayout::kGridStep;
    charts::GraphOwner *m_pOwner = nullptr;
    CStock m_stock;
    ticklayout::Layout m_layout;
    int m_nCursorTick = -1;
};

// The holder through which the ticker view owns its engine.
class CStockTickGraphEx {
public:
    CStockTickGraphEx();
    virtual ~CStockTickGraphEx();
    CStockTickGraph *GetGraph() const { return m_pGraph.get(); }

private:
    std::unique_ptr<CStockTickGraph> m_pGraph;
};
