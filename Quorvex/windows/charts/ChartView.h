// The views of the three chart windows. A view fills its frame, owns its chart engine through the
// engine's holder, connects the engine to its data source and starts the engine's data pump,
// keeps the window's product code and product-lock flag, titles the frame, routes the mouse, the
// keys and its commands to the engine, and prints the chart. It paints only through the engine,
// which draws off-screen into the view's back buffer. GUI thread only.
#pragma once

#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Quorvex/chartfeed/DbFetch.h"
#include "Quorvex/charts/GraphOwner.h"
#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/charts/StockTickGraph.h"
#include "Quorvex/charts/TabWnd.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/windows/charts/ChartWindowState.h"
#include "platform/ui/BackBuffer.h"

class CMDIChildFrame;
class QMenu;
class QPrintDialog;
class QPrinter;

// The commands the chart views take from their menus.
enum ChartViewCommand : uint32_t {
    ID_CHART_PERIOD_5MIN = 22781,
    ID_CHART_PERIOD_15MIN = 22782,
    ID_CHART_PERIOD_30MIN = 22783,
    ID_CHART_PERIOD_60MIN = 22784,
    ID_CHART_ARROW_LEFT = 22785,
    ID_CHART_ARROW_RIGHT = 22786,
    ID_CHART_HOME = 22787,
    ID_CHART_END = 22788,
    ID_CHART_ARROW_UP = 22789,
    ID_CHART_ARROW_DOWN = 22790,
    ID_CHART_STYLE_CANDLE = 22793,
    ID_CHART_STYLE_BARS = 22794,
    ID_CHART_STYLE_TOWER = 22795,
    ID_CHART_PERIOD_10MIN = 22798,
    ID_CHART_NOTHING = 22800,
    ID_CHART_PERIOD_1MIN = 22802,
    ID_CHART_HIDE_TECHNIQUE = 22771,
    ID_CHART_TECHNIQUE_PARAMS = 22772,
    ID_CHART_ALL_PARAMS = 22797,
    ID_CHART_LEGEND = 32842,
    ID_CHART_SAVE_BITMAP = 32846,
    ID_CHART_EXPORT_FIRST = 32850,
    ID_CHART_EXPORT_LAST = 32879,
    ID_CHART_SETTINGS = 40106,
    ID_CHART_COPY_RECORDS = 40118,
    ID_CHART_TECHNIQUE_FIRST = 33280, // + TechniqueId
    ID_CHART_TECHNIQUE_LAST = 34280,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
};

// The logical page a chart prints on: its shape is kept on any paper.
inline constexpr int kPrintLogicalWidth = 1020;
inline constexpr int kPrintLogicalHeight = 586;

class CChartView : public QWidget, public charts::GraphOwner {
public:
    ~CChartView() override;

    // --- the product ---
    const std::u16string &GetProductCode() const { return m_productCode; }
    // The fixed-size copy the frame saves (tag 100).
    const char16_t *GetProductCodeCopy() const { return m_codeCopy; }
    int32_t GetProductLock() const { return m_productLock; }
    void SetProductLock(int32_t locked) { m_productLock = locked != 0 ? 1 : 0; }
    // Shows another product; the same code only retitles. A code of more than 50 characters,
    // which no product has, is ignored.
    void SetProductCode(std::u16string_view code);
    // The frame's title: the window name, and " - " with the code when there is one.
    void UpdateTitle();

    // --- life ---
    // Connects the engine to its data source and starts its pump.
    void OnCreate();
    // Stops the pump before the view and its engine go (each view's destructor calls it first).
    void OnDestroy();
    void OnInitialUpdate();
    void OnUpdate();

    // --- messages ---
    // Copies the view name into a buffer of `units` characters, cut and zero-terminated to fit;
    // the number of characters written.
    size_t OnGetViewName(char16_t *buffer, size_t units) const;
    void OnRedraw() { update(); }
    // New records from the engine's pump: the engine takes them in and the chart is repainted.
    virtual void OnDataArrived() = 0;
    // The professional view's reset of the indicator caches; false where a view has none.
    virtual bool OnResetTechniques() { return false; }
    // A command of the view's menus; false when the view does not take it.
    bool OnCommand(uint32_t command);

    // --- printing ---
    // Paints the chart onto `pageRect` of a device, 1020 x 586 logical units kept in shape and
    // anchored at the rectangle's top-left.
    void OnPrint(QPaintDevice &device, const QRect &pageRect);
    void PrintTo(QPrinter &printer);
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

    // --- charts::GraphOwner ---
    void Invalidate() override { update(); }
    std::unique_ptr<CDC> WindowDC() override { return m_buffer.OwnerDC(); }
    // Qt keeps sending the mouse to the pressed widget until the release: nothing to take.
    void CaptureMouse() override {}
    void ReleaseMouse() override {}
    void SetMouseCursor(uint32_t cursorId) override;
    // Where the mouse last moved over the view; false once it left.
    bool MousePosition(platform::Point *point) override;
    // Runs the engine's menu; its chosen command comes back as the view's own.
    void ShowMenu(QMenu &menu, platform::Point screen) override;
    // A right press on the view or on its frame's title bar: the engine's context menu there.
    virtual void ShowContextMenu(platform::Point screen) { (void)screen; }

    // The engine's data pump.
    virtual CDbContainer &Pump() = 0;

    // The frame the view fills; null before it is put in one.
    CMDIChildFrame *Frame() const;
    platform::Rect ClientRect() const;

protected:
    struct ViewCommand {
        uint32_t first;
        uint32_t last;
        void (*run)(CChartView &view, uint32_t command);
    };

    CChartView(std::u16string_view viewName, DbFetchCallback source);

    // What differs between the engines.
    virtual void ConnectEngine(DbFetchCallback source) = 0;
    virtual void StartEngine() = 0;
    virtual void SwitchEngineProduct(const std::u16string &code) = 0;
    virtual void RefreshEngineProduct() = 0;
    virtual void DrawEngine(CDC &dc, const platform::Rect &rect) = 0;
    virtual std::span<const ViewCommand> Commands() const = 0;
    // The intraday view prints one page range only.
    virtual void OnPreparePrinting(QPrintDialog &dialog);

    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::u16string m_productCode;
    int32_t m_productLock = 0;
    char16_t m_codeCopy[kChartCodeUnits] = {};
    std::u16string_view m_viewName;
    DbFetchCallback m_source;
    platform::ui::BackBuffer m_buffer{*this};
    bool m_pumpStopped = false;
    std::optional<platform::Point> m_mouse;
};

// The professional and intraday views: the same engine in two configurations.
class CMinuteChartView : public CChartView {
public:
    virtual CStockGraph &Engine() const = 0;
    CDbContainer &Pump() override { return Engine().GetDbContainer(); }

    void ShowContextMenu(platform::Point screen) override { Engine().ShowContextMenu(screen); }
    // Refills the record table, or rebuilds the series and follows the newest bar.
    void OnDataArrived() override { Engine().OnNewData(); }

    // The commands both take.
    static void SetPeriod(CChartView &view, uint32_t command);
    static void SetStyle(CChartView &view, uint32_t command);
    static void Navigate(CChartView &view, uint32_t command);
    static void OpenSettings(CChartView &view, uint32_t command);

protected:
    using CChartView::CChartView;

    void ConnectEngine(DbFetchCallback source) override;
    void StartEngine() override;
    void SwitchEngineProduct(const std::u16string &code) override;
    void RefreshEngineProduct() override;
    void DrawEngine(CDC &dc, const platform::Rect &rect) override { Engine().Draw(&dc, rect); }

    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The period reset: the series rebuilt, no window, cursor or selection.
    void ResetPeriod(int ktype, int minutes);
};

class CGraphView : public CMinuteChartView, public CTabNotifyTarget {
public:
    // The data source is the data store's minute bars unless a test gives another.
    explicit CGraphView(DbFetchCallback source);
    // The pump is stopped while the engine is still there.
    ~CGraphView() override;
    CStockGraph &Engine() const override { return *m_holder.GetGraph(); }
    // Shows or hides an indicator (1..53) in every chart.
    static void ToggleTechnique(CChartView &view, uint32_t command);
    // After the indicator parameter dialog: every indicator computes again with the parameters
    // it left. The chart is repainted too, since Qt may have painted the place the dialog left
    // before this message came.
    bool OnResetTechniques() override;

    // The record table of record mode, on the grid control.
    std::unique_ptr<charts::RecordTable> CreateRecordTable() override;
    // The tab strip (control 1001) was clicked.
    void OnTabNotify(int controlId, const tagNMHDR &header) override;

protected:
    std::span<const ViewCommand> Commands() const override;

private:
    CStockGraphEx m_holder;
};

class CSimpleGraphView : public CMinuteChartView {
public:
    explicit CSimpleGraphView(DbFetchCallback source);
    ~CSimpleGraphView() override;
    CStockGraph &Engine() const override { return *m_holder.GetGraph(); }
    CSimpleStockGraph &SimpleEngine() const { return *m_holder.GetGraph(); }

protected:
    std::span<const ViewCommand> Commands() const override;
    void OnPreparePrinting(QPrintDialog &dialog) override;

private:
    CSimpleStockGraphEx m_holder;
};

// The ticker chart's view: ticks of one product, its legend and printing.
class CTickGraphView : public CChartView {
public:
    explicit CTickGraphView(DbFetchCallback source);
    ~CTickGraphView() override;
    CStockTickGraph &Engine() const { return *m_holder.GetGraph(); }
    CDbContainer &Pump() override { return Engine().GetDbContainer(); }
    void ShowContextMenu(platform::Point screen) override { Engine().ShowContextMenu(screen); }
    // The pump's request again, then a repaint.
    void OnDataArrived() override { Engine().OnNewData(); }

protected:
    void ConnectEngine(DbFetchCallback source) override;
    void StartEngine() override { Engine().StartDataThread(); }
    void SwitchEngineProduct(const std::u16string &code) override;
    void RefreshEngineProduct() override;
    void DrawEngine(CDC &dc, const platform::Rect &rect) override { Engine().Draw(&dc, rect); }
    std::span<const ViewCommand> Commands() const override;

    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    CStockTickGraphEx m_holder;
};
