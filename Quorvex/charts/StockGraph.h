// The chart engine behind the professional K-line chart view (CStockGraph) and, in its intraday
// configuration, the intraday chart view (CSimpleStockGraph). It owns the product with its
// series, the chart's data pump and its indicator objects; lays out the panes; keeps the visible
// window of bars, the cursor bar, the selection and the projection bars; reacts to keys, the
// mouse and new data; and paints the chart off-screen. Everything runs on the GUI thread; the
// pump's worker reaches the engine only through the GUI bridge.
//
// Projection bars (what-if bars appended after the real data with Shift+Right) are kept in a
// list of the engine's own, never in the product's series, so the pump's real bars always come
// in key order. The engine shows, navigates and computes its indicators over the series on show:
// the product's series followed by them (GetKData).
#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Quorvex/charts/ChartBodyCache.h"
#include "Quorvex/charts/ChartDC.h"
#include "Quorvex/charts/ChartGeometry.h"
#include "Quorvex/charts/GraphLayout.h"
#include "Quorvex/charts/GraphOwner.h"
#include "Quorvex/charts/PumpLink.h"
#include "Quorvex/charts/RecordTable.h"
#include "Quorvex/series/DbContainer.h"
#include "Quorvex/series/Stock.h"
#include "Quorvex/series/TechniqueParamSet.h"
#include "platform/ui/ImageList.h"

class CStockGraphMemDC;
class CTabWnd;
class QImage;
class QMenu;
class QString;
class QWidget;

// The professional chart's display mode.
enum ChartMode : int {
    CHART_MODE_RECORD = 1,
    CHART_MODE_CHART = 2,
};

// One tab of the professional chart's tab strip.
struct tabTabItemInfo {
    std::u16string caption;
    int mode = 0;
    int flag = 0; // 1 when the mode is 0
    int index = 0;
};

class CStockGraph {
public:
    CStockGraph();
    virtual ~CStockGraph();
    CStockGraph(const CStockGraph &) = delete;
    CStockGraph &operator=(const CStockGraph &) = delete;

    // ---- structure ----
    void ResetDefaults();
    // Loads the chart profile from the per-user data folder and starts the pump's worker.
    void StartDataThread();
    // 0 for an empty code, else SetStockInfo of a record with that code.
    int SetProductCode(const std::u16string &code);
    // Another product resets the window, the selection, the indicators and the data. 1.
    int SetStockInfo(const CStockBaseInfo &info);
    // Rebuilds the series on show. 0 when no product code is set.
    int PrepareData();
    // Lays the panes out in the rectangle; an empty one changes nothing.
    void RecalcLayout(const platform::Rect &rect);
    // The view's paint and print entry: lays out again when the rectangle is not the one last
    // laid out, then paints. Nothing without an owner.
    void Draw(CDC *dc, const platform::Rect &rect);
    // Paints the chart on dc; no dc asks the owner to repaint.
    virtual void Redraw(CDC *dc);
    // Forgets the kept chart body, so that the next paint draws everything again (the indicator
    // objects were reset, or the colours or the data changed behind the engine's back).
    void DropChartBody();
    // true when the last paint drew only the cursor parts over the kept body.
    bool PaintedOverBody() const { return m_bodyCache.valid && m_bodyCache.layered; }
    // Around drawing inside a cursor part that the cursor does not change (a pane's frame in its
    // title pass): it is kept with the body.
    void SuspendCursorPart(CDC *dc);
    void ResumeCursorPart(CDC *dc);
    // Fits the visible window to the price area at the bar width; 0 when nothing can be shown.
    int PrepareVisibleRange();
    // The slot of a visible bar, its body's left and right and its centre (outputs optional).
    int GetBarRect(int index, platform::Rect *slot, int *left, int *right, int *centre) const;
    int NextBarWidth(int width, int larger) const;
    // The view's handler of new data from the pump. 0.
    int OnNewData();

    // ---- navigation, selection and cursor ----
    void MoveCursorTo(int index, int extend, int add);
    void MoveCursorBy(int delta, int extend);
    void SetVisibleRange(int first, int last, int cursor);
    int AddToSelection(int index);
    int HitTestBar(platform::Point point) const;
    void HitTestPane(platform::Point point);
    void OnArrowLeft(int extend);
    void OnArrowRight(int extend);
    void OnHomeKey(int extend);
    void OnEndKey(int extend);
    void OnArrowUp(int extend);
    void OnArrowDown(int extend);
    // The bars Ctrl+Left and Ctrl+Right move: the window less five, at least one.
    int PageStep() const;
    void OnLButtonDown(int extend, int add, int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp(platform::Point point);
    void DrawRubberBand(int x0, int y0, int x1, int y1);
    void DrawSplitterLine(int y);

    // ---- pane drawing: the steps of the paint ----
    virtual void DrawMainPane(CDC *dc);
    // The price range of the bars first..last widened by the overlays MA, BBI, BOLL, P/V and SAR
    // of the profile's main-chart list, computed on the engine's own objects with the user's
    // parameters. 0 when there is no range.
    int GetMainValueRange(int first, int last, double *lo, double *hi);
    // The overlay of `id` (1..7) over the price pane, or its title alone; other ids draw nothing.
    void DrawOverlay(CDC *dc, int id, int titleOnly, platform::Rect rect, double lo, double hi);
    // The price area extended up by the title height.
    platform::Rect OverlayRect() const;
    virtual void DrawSubPanes(CDC *dc);
    // One indicator pane: unless titleOnly its background, the label strip left of it and its
    // outline; then the pane drawer of `id` (8..53) in the pass titleOnly chooses.
    void DrawTechnique(CDC *dc, int id, int titleOnly, platform::Rect pane);
    virtual void DrawInfoLine(CDC *dc);
    // What the info line shows: the multi-selection's aggregate when its first and last entries
    // are bars, else the cursor bar; false when neither (or no visible window).
    struct InfoLineData {
        uint32_t key = 0;
        double open = 0, high = 0, low = 0, close = 0, volume = 0;
    };
    bool InfoLineValues(InfoLineData *out) const;
    // No dc: asks the owner to repaint (the crosshair is drawn by the next paint). The lines in
    // XOR over the cursor bar and at the mouse's height; the bar's time in the time strip and its
    // open at the mouse's height right of the panes.
    virtual void DrawCrosshair(CDC *dc);
    // The time strip: a label where the month (day series), the year (week and month series) or
    // the day (intraday series) changes, each only right of the end of the one before.
    void DrawTimeAxis(CDC *dc);
    virtual void DrawPaneTitles();
    virtual void RedrawPanes();

    // ---- tab strip and record mode (professional chart) ----
    void InitTabItems();
    // Creates the tab strip (control 1001) as a child of the owner's window on the first call,
    // then moves it to the tab strip rectangle. Nothing without a tab strip rectangle.
    void LayoutTabStrip();
    void FillTabStrip();
    void DestroyTabStrip();
    // The view's handler of the strip's click: the clicked tab's mode. *result becomes 0.
    void OnTabClick(int *result);
    // Record mode shows the record table of the KType's series over the chart; chart mode hides
    // it. 0 for a KType without a table (1 and 2 have one) or when the view makes no table.
    int SetMode(int mode);
    CTabWnd *GetTabWnd() const;
    charts::RecordTable *GetRecordGrid() const { return m_pRecordGrid.get(); }
    const std::vector<tabTabItemInfo> &GetTabItems() const { return m_tabItems; }

    // ---- menus, commands, dialogs and output ----
    // The context menu at a screen point, shown through the owner. 1.
    virtual int ShowContextMenu(platform::Point screen);
    // The context menu as it is shown now (record mode: 40120; chart mode: 19007 marked).
    virtual std::unique_ptr<QMenu> BuildContextMenu();
    // Turns the indicator placeholders of a submenu into indicator items and marks the period
    // and style items.
    void FillTechniqueMenu(QMenu &menu);
    // Command 22771: hides the clicked pane's indicator in every chart.
    void ToggleClickedTechnique();
    // Commands 22772 and 22797: the parameter dialog on the clicked pane's indicator (VOLUME
    // without one); whatever its result the owner view is asked to reset the indicator caches
    // (kChartResetTechniquesEvent, posted), or they are reset at once without an owner window.
    virtual void OpenParamDialog();
    // Command 40106: the settings dialog; OK with a custom period of 2..60 switches to it.
    virtual void OpenSettingsDialog();
    // 32846 saves the bitmap, 40118 copies the records; anything else does nothing.
    void OnExportCommand(uint32_t command);
    // Asks for a file and writes the chart (or the record table as it stands) as a BMP file;
    // a file that exists is replaced only after a question, a failure is told in a message box.
    void SaveBitmap();
    // A copy of the rectangle of an off-screen context's picture; null for an empty rectangle.
    QImage CopyToBitmap(const platform::Rect &rect, const CStockGraphMemDC &dc) const;
    // Writes the picture as a BMP file at the display's depth. false for no picture, an empty
    // path or a file that cannot be written (the old file then stays as it was).
    bool WriteBmpFile(const QImage &bitmap, const QString &path) const;
    // The records of the table's series (the KType's when no table was shown yet) as text.
    int CopyRecordsToClipboard();
    // The series record mode lists: the one-minute series for KType 1, the N-minute for 2.
    const CKData *RecordSeries() const;

    // What the output asks of the desktop, replaceable for tests: the save file name (empty when
    // cancelled) and the display's bits per pixel.
    using SaveFileAsker = std::function<QString(QWidget *parent)>;
    void SetSaveFileAsker(SaveFileAsker asker) { m_askSaveFile = std::move(asker); }
    using DisplayDepth = std::function<int()>;
    void SetDisplayDepth(DisplayDepth depth) { m_displayDepth = std::move(depth); }

    // ---- what the view sets and reads ----
    void SetOwner(charts::GraphOwner *owner) { m_pOwner = owner; }
    charts::GraphOwner *GetOwner() const { return m_pOwner; }
    void SetFetchCallback(DbFetchCallback callback) { m_fetchCallback = std::move(callback); }
    int GetKType() const { return m_nKType; }
    void SetKType(int ktype) { m_nKType = ktype; }
    int GetMinutesPerBar() const { return m_nMinutesPerBar; }
    void SetMinutesPerBar(int minutes) { m_nMinutesPerBar = minutes; }
    int GetChartStyle() const { return m_geometry.chartStyle; }
    void SetChartStyle(int style) { m_geometry.chartStyle = style; }
    int GetMode() const { return m_nMode; }

    // What the drawers read: the window, cursor, bar width, areas, style and projection boundary.
    const tagCHARTGEOMETRY &Geometry() const { return m_geometry; }
    int GetBarWidth() const { return m_geometry.barWidth; }
    void SetBarWidth(int width) { m_geometry.barWidth = width; }
    const graphlayout::Layout &GetLayout() const { return m_layout; }
    const platform::Rect &GetClientRect() const { return m_layout.client; }
    // The rectangle last laid out, tab strip included: a relayout for a changed pane list uses it.
    const platform::Rect &GetLayoutRect() const { return m_rcLayout; }
    const std::vector<uint32_t> &GetSelection() const { return m_selection; }
    int GetClickedPane() const { return m_nClickedPane; }
    bool IsSplitterArmed() const { return m_bSplitterArmed; }
    int GetBorderIndex() const { return m_nBorderIndex; }
    bool HoldsCapture() const { return m_bCaptured; }

    // The series on show: the product's series of the KType followed by the projection bars.
    CKData &GetKData() { return *m_pShown; }
    const CKData &GetKData() const { return *m_pShown; }
    const std::vector<tagKLINEDATA> &GetProjectionBars() const { return m_projection; }
    CStock &GetStock() { return m_stock; }
    CDbContainer &GetDbContainer() { return m_pump; }
    CTechniqueParamSet &GetTechniques() { return m_techniques; }

protected:
    // How the two configurations differ.
    struct Configuration {
        int tabStripHeight;             // 20, or 0 without a tab strip
        int fixedPaneCount;             // -1: one pane per entry of the profile's sub-chart list
        int minutesPerBarAfterDefaults; // what ResetDefaults leaves
        bool keepsBody;                 // a cursor move repaints only its parts over the kept body
    };
    static constexpr Configuration kProfessional{graphlayout::kTabStripHeight, -1, 0, true};
    static constexpr Configuration kIntraday{0, 1, 1, false};
    explicit CStockGraph(const Configuration &configuration);

    // Step 3 on of the paint: background, tab strip and the panes, on the off-screen dc (or on
    // the printer's dc itself).
    virtual void PaintChart(CDC *dc);
    void FillBackground(CDC *dc) const;
    // Record mode refreshes its table instead of the chart; 1 when it did.
    int RefreshRecordGrid();
    void RepaintOwner();
    // The repaint of a cursor move: the kept chart body stays.
    void RepaintCursor();
    // Marks the calls between them as a cursor part of the paint (info line, pane title,
    // crosshair): what a cursor move changes.
    void BeginCursorPart(CDC *dc);
    void EndCursorPart(CDC *dc);
    // The body stretch under way has just painted all of rect over opaquely.
    void CoverStretch(CDC *dc, const platform::Rect &rect);
    // A device context on the owner's window; null without an owner or when it cannot be drawn on.
    std::unique_ptr<CDC> OwnerWindowDC() const;
    // The info line's six texts, the time written with timeFormat.
    void DrawInfoTexts(CDC *dc, const char16_t *timeFormat);
    // The crosshair, the cursor bar's time written with timeFormat.
    void DrawCrosshairWith(CDC *dc, const char16_t *timeFormat);
    bool HasVisibleWindow() const;
    // A pane filled with the background and outlined.
    void PaintPane(CDC *dc, const platform::Rect &pane) const;
    // An indicator pane's paint before its body pass: the pane and the label column left of it.
    void PaintIndicatorPane(CDC *dc, const platform::Rect &pane) const;
    // The price pane's grid and value labels for lo..hi.
    void DrawPriceFrame(CDC *dc, double lo, double hi) const;

private:
    int PaneCount();
    int BarCount() const { return m_pShown->GetSize(); }
    int ClampBar(int index) const;
    // Selection step of a cursor move.
    void UpdateSelection(int index, int extend, int add);
    // The cursor move without the selection: scrolls the window to the bar and places the cursor.
    void PlaceCursor(int index, bool repaintFirst);
    void PageLastPane(bool home);
    void StepUpOrDown(int up, int extend);
    void DrawXorLines(int role, std::initializer_list<platform::Point> points);
    void FollowNewData();
    void ZoomToBand();
    void EndBorderDrag(int y);
    bool BorderFound(platform::Point point, int *border) const;

    // The kept chart body (professional chart).
    bool KeepsBody() const;
    void PaintOverBody(CDC *dc);
    std::string ChartBodyKey() const;
    void PaintLayer(platform::ui::PainterDC &dc, charts::ChartBodyCache::Layer layer);
    void RestoreUnderStretch(size_t stretch);
    bool PaintCursorParts(CDC *dc);

    // Projection bars.
    int RealCount() const;
    bool IsProjectionBar(int index) const;
    void AppendProjectionBar();
    void EditProjectionBar(int up, int extend);
    // Drops the projection bars real bars have reached (all of them on another series) and puts
    // the series on show together again.
    void MergeProjectionBars();
    void ComposeShownSeries();
    void BindTechniques();

    // Tab strip and record table (professional chart). The strip and the table are child windows
    // of the owner's window, made on first use and gone with the engine.
    std::vector<std::u16string> m_tabCaptions;
    std::vector<int> m_tabModes;
    std::vector<std::u16string> m_tabTooltips;
    std::vector<tabTabItemInfo> m_tabItems;
    QPointer<CTabWnd> m_pTabWnd; // a child of the owner's window, which may take it along
    platform::ui::ImageList m_tabImages;
    std::unique_ptr<charts::RecordTable> m_pRecordGrid;
    int m_nClickedTab = 0;
    int m_nMode = CHART_MODE_CHART;
    SaveFileAsker m_askSaveFile;
    DisplayDepth m_displayDepth;
    // The picture SaveBitmap writes: the chart drawn off-screen, or the record table.
    QImage SavedPicture();

    DbFetchCallback m_fetchCallback = nullptr;
    // Declared before the pump: the pump's worker uses the link until the pump has joined it.
    std::shared_ptr<charts::PumpLink> m_pumpLink;
    CDbContainer m_pump;

    int m_nDefaultBarWidth = graphlayout::kDefaultBarWidth;
    charts::GraphOwner *m_pOwner = nullptr;
    // The rectangle last laid out (the view's whole client area) and the layout made of it; the
    // layout's client rectangle ends above the tab strip.
    platform::Rect m_rcLayout;
    graphlayout::Layout m_layout;
    CStock m_stock;
    int m_nKType = KTYPE_MIN1;
    int m_nMinutesPerBar = 1;
    std::vector<uint32_t> m_selection;
    tagCHARTGEOMETRY m_geometry;
    platform::Rect m_rubberBand; // start corner (left, top) and end corner (right, bottom)
    CTechniqueParamSet m_techniques;
    bool m_bSplitterArmed = false;
    bool m_bCaptured = false;
    platform::Point m_dragPoint;
    int m_nBorderIndex = 0;
    int m_nClickedPane = -1;

    // The series on show is the product's series itself, or, with projection bars, m_composed.
    std::vector<tagKLINEDATA> m_projection;
    int m_projectionKType = 0; // the KType and minutes per bar the projection bars were made on
    int m_projectionMinutes = 0;
    CKData m_composed;
    CKData *m_pShown = nullptr;

    charts::ChartBodyCache m_bodyCache;

    const Configuration m_config;
};

// The intraday chart: no tab strip and no record table, one volume pane, minutes per bar left
// at 1, and a legend box that command 32842 shows.
class CSimpleStockGraph : public CStockGraph {
public:
    CSimpleStockGraph();

    // The price pane with the bars alone: no overlays and no title.
    void DrawMainPane(CDC *dc) override;
    // One bar as the K-line bar drawer draws it, without highlight.
    void DrawBar(CDC *dc, int index, double lo, double hi);
    // The volume pane, body then title.
    void DrawSubPanes(CDC *dc) override;
    // An indicator pane's paint unless titleOnly, then the volume drawing for id 11 only.
    void DrawVolumePane(CDC *dc, int id, int titleOnly, platform::Rect pane);
    void DrawVolume(CDC *dc, int titleOnly, platform::Rect pane);
    void DrawInfoLine(CDC *dc) override;
    void DrawCrosshair(CDC *dc) override;
    void DrawPaneTitles() override;
    // The volume pane and the price pane on the owner's window; no time strip.
    void RedrawPanes() override;
    // The product code and the volume's line in their colours, in a rounded box; only with bars.
    void DrawLegendBox(CDC *dc);
    // Command 32842: shows or hides the legend box, only on a chart with one-minute or N-minute bars.
    void ToggleLegend();

    int GetLegendFlag() const { return m_bLegend; }
    const platform::Rect &GetLegendBox() const { return GetLayout().legendBox; }

    // ---- menus and dialogs ----
    // Menu 19018 with the period and the legend marked.
    std::unique_ptr<QMenu> BuildContextMenu() override;
    void MarkContextMenu(QMenu &menu);
    // The settings dialog, which changes nothing in the engine afterwards.
    void OpenSettingsDialog() override;
    // The parameter dialog only on a clicked pane's indicator.
    void OpenParamDialog() override;

protected:
    // Background, info line, the volume pane, the price pane and, when shown, the legend box.
    void PaintChart(CDC *dc) override;

private:
    bool HasMinuteBars();

    int m_bLegend = 0;
};

// The holders through which the views own their engines.
class CStockGraphEx {
public:
    CStockGraphEx();
    ~CStockGraphEx();
    CStockGraph *GetGraph() const { return m_pGraph.get(); }

private:
    std::unique_ptr<CStockGraph> m_pGraph;
};

class CSimpleStockGraphEx {
public:
    CSimpleStockGraphEx();
    ~CSimpleStockGraphEx();
    CSimpleStockGraph *GetGraph() const { return m_pGraph.get(); }

private:
    std::unique_ptr<CSimpleStockGraph> m_pGraph;
};
