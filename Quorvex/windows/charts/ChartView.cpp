// The chart views: product, title, life of the engine's pump, paint, commands and printing.
#include "Quorvex/windows/charts/ChartView.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <iterator>

#include "Quorvex/charts/ChartMessages.h"
#include "Quorvex/charts/SetParamStockGraph.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/windows/grid/StockGrid.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ResourceModule.h"

namespace {

// Runs the chart windows' views over their engines. OnCreate connects an engine to its source and
// then starts its pump; records arriving later come back as Qt events, which event() turns into
// OnDataArrived. Menu choices and the frame's commands meet in OnCommand, which looks them up in
// the table that Commands() of the concrete view returns, while keys and mouse go straight to the
// engine. The screen and the printer share one drawing path, DrawEngine, given a different device
// and rectangle. Each concrete view must call OnDestroy in its own destructor, while its engine
// still exists.
constexpr size_t kMaxCodeLength = kChartCodeUnits - 1;

// The views take the one-minute series first: KType 1, one minute per bar.
constexpr int kMinutesOfOneMinuteBars = 1;

} // namespace

// --- CChartView ---

CChartView::CChartView(std::u16string_view viewName, DbFetchCallback source) : m_viewName(viewName), m_source(source) {
    setAttribute(Qt::WA_OpaquePaintEvent); // the engine paints every pixel: no erase
    setAttribute(Qt::WA_NoSystemBackground);
    // Keys are sent only to the widget with the focus, so the view must be able to take it by
    // click and by Tab.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is down; the engine's OnMouseMove and
    // MousePosition need them at all times.
    setMouseTracking(true);
}

// The pump cannot be stopped from here: Pump() is pure virtual at this level, and the derived
// view's engine holder is already destroyed.
CChartView::~CChartView() = default;

// Null also when the parent is some other kind of widget, so callers must test the result, as
// UpdateTitle does.
CMDIChildFrame *CChartView::Frame() const {
    return dynamic_cast<CMDIChildFrame *>(parentWidget());
}

void CChartView::SetProductCode(std::u16string_view code) {
    // One unit of m_codeCopy is kept for the terminating zero. A code that is too long returns
    // before anything changes, the title included.
    if (code.size() > kMaxCodeLength)
        return;
    // The engine is switched only for a different code, since a switch throws away the data it has
    // loaded. An empty code is accepted and goes to the engine like any other.
    if (code != m_productCode) {
        m_productCode.assign(code);
        // The whole buffer is zeroed first, so a shorter code leaves no tail of the longer one
        // before it and is zero-terminated.
        std::fill(std::begin(m_codeCopy), std::end(m_codeCopy), u'\0');
        std::copy(code.begin(), code.end(), m_codeCopy);
        SwitchEngineProduct(m_productCode);
        update();
    }
    // Outside the comparison on purpose: setting the same code again still writes the title, for
    // instance once the view has been put into a frame.
    UpdateTitle();
}

void CChartView::UpdateTitle() {
    if (CMDIChildFrame *frame = Frame())
        UpdateWindowTitle(*frame, m_productCode);
}

void CChartView::OnCreate() {
    setFont(QFont()); // the platform's default GUI font
    // The owner and the fetch callback must be in the engine before StartEngine lets the worker
    // run.
    ConnectEngine(m_source);
    StartEngine();
    m_pumpStopped = false;
}

// The pump's worker is ended (and joined) here, before the engine it fills goes.
void CChartView::OnDestroy() {
    // The flag makes a second call harmless, so OnDestroy may be called early and again by the
    // destructor. It starts out false, so a view that was never created still calls Stop once.
    if (m_pumpStopped)
        return;
    m_pumpStopped = true;
    Pump().Stop();
}

void CChartView::OnInitialUpdate() {
    OnUpdate();
    OnUpdate();
}

// Asks the engine for the current product again without clearing what it holds; that is the
// difference from SetProductCode, which goes through SwitchEngineProduct.
void CChartView::OnUpdate() {
    if (isVisible())
        setFocus();
    // Without a product there is nothing to request, and the chart is not repainted either.
    if (m_productCode.empty())
        return;
    RefreshEngineProduct();
    update();
}

size_t CChartView::OnGetViewName(char16_t *buffer, size_t units) const {
    if (!buffer || units == 0)
        return 0;
    // One unit is reserved for the zero: a name of six characters in a buffer of 4 gives 3
    // characters and the zero, and returns 3. A buffer of 1 gets just the zero and returns 0.
    const size_t written = std::min(units - 1, m_viewName.size());
    std::copy_n(m_viewName.begin(), written, buffer);
    buffer[written] = 0;
    return written;
}

// The first row whose inclusive range holds the command wins, so the order of rows matters if
// ranges ever overlap. True means a row was found, even when its handler then decides to do
// nothing.
bool CChartView::OnCommand(uint32_t command) {
    for (const ViewCommand &row : Commands())
        if (command >= row.first && command <= row.last) {
            row.run(*this, command);
            return true;
        }
    return false;
}

void CChartView::SetMouseCursor(uint32_t cursorId) {
    if (cursorId == charts::kArrowCursor) {
        unsetCursor();
        return;
    }
    setCursor(Qt::SizeVerCursor); // the pane-border cursor
}

// False, with the point untouched, before the first move over the view, after the mouse has left,
// or for a null pointer.
bool CChartView::MousePosition(platform::Point *point) {
    if (!m_mouse || !point)
        return false;
    *point = *m_mouse;
    return true;
}

void CChartView::ShowMenu(QMenu &menu, platform::Point screen) {
    // exec blocks until the menu closes and returns null when it is dismissed. A chosen entry acts
    // only if its command id is in the view's Commands() table.
    if (QAction *chosen = menu.exec(QPoint(screen.x, screen.y)))
        OnCommand(platform::ui::commandOf(chosen));
}

void CChartView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
        // Menus are placed in screen coordinates, so the global position is used here, not the
        // position within the view.
        const QPoint screen = event->globalPosition().toPoint();
        ShowContextMenu(platform::Point{screen.x(), screen.y()});
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CChartView::mouseMoveEvent(QMouseEvent *event) {
    const QPoint point = event->position().toPoint();
    m_mouse = platform::Point{point.x(), point.y()};
    QWidget::mouseMoveEvent(event);
}

// Forgetting the position keeps MousePosition from reporting a place the mouse is no longer at.
void CChartView::leaveEvent(QEvent *event) {
    m_mouse.reset();
    QWidget::leaveEvent(event);
}

platform::Rect CChartView::ClientRect() const {
    return platform::Rect{0, 0, width(), height()};
}

void CChartView::paintEvent(QPaintEvent *event) {
    // The engine draws the whole client area into the back buffer, then only the exposed part is
    // copied to the screen. If no device context is available the drawing is skipped and the
    // buffer is presented as it stands.
    if (auto dc = m_buffer.PaintDC())
        DrawEngine(*dc, ClientRect());
    QPainter painter(this);
    m_buffer.Present(painter, event->rect());
}

// The view's own messages.
bool CChartView::event(QEvent *event) {
    if (event->type() == kChartRedrawEvent) {
        OnRedraw();
        return true;
    }
    if (event->type() == kChartDataArrivedEvent) {
        OnDataArrived();
        return true;
    }
    // A view without indicator caches returns false from OnResetTechniques, and the event then
    // falls through to QWidget like an unknown one.
    if (event->type() == kChartResetTechniquesEvent && OnResetTechniques())
        return true;
    return QWidget::event(event);
}

// --- printing ---

void CChartView::OnPrint(QPaintDevice &device, const QRect &pageRect) {
    platform::ui::PainterDC dc(device, true);
    // The isotropic mode uses the smaller of the two scales for both axes. On a page of 4000 x
    // 2000 pixels the height decides, 2000 / 586, and the chart comes out about 3481 pixels wide.
    // As in GDI, the window extent is set before the viewport extent, because the viewport is
    // fitted to it.
    dc.SetMapMode(platform::ui::MM_ISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetWindowExt(kPrintLogicalWidth, kPrintLogicalHeight);
    dc.SetViewportOrg(pageRect.left(), pageRect.top());
    dc.SetViewportExt(pageRect.width(), pageRect.height());
    DrawEngine(dc, platform::Rect{0, 0, kPrintLogicalWidth, kPrintLogicalHeight});
}

// One page: the painter's origin is the top-left of the page's drawing rectangle.
void CChartView::PrintTo(QPrinter &printer) {
    const QRect drawing = printer.pageLayout().paintRectPixels(printer.resolution());
    OnPrint(printer, QRect(QPoint(0, 0), drawing.size()));
}

void CChartView::OnPreparePrinting(QPrintDialog &dialog) {
    (void)dialog;
}

void CChartView::OnFilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // The derived view adjusts the dialog before it is shown; cancelling it prints nothing.
    OnPreparePrinting(dialog);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer);
}

// No dialog: the page goes to the system's default printer with its default settings.
void CChartView::OnFilePrintDirect() {
    QPrinter printer(QPrinter::HighResolution);
    PrintTo(printer);
}

void CChartView::OnFilePrintPreview() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for the page whenever it needs it again, for example after a change of
    // paper or orientation, so the drawing must work from the printer passed in and be repeatable.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) { PrintTo(*target); });
    preview.exec();
}

// --- CMinuteChartView ---

void CMinuteChartView::ConnectEngine(DbFetchCallback source) {
    CStockGraph &engine = Engine();
    engine.SetOwner(this);
    engine.SetFetchCallback(source);
    // The series type and the bar length are set before PrepareData, so that the first request is
    // already made for one-minute bars.
    engine.SetKType(KTYPE_MIN1);
    engine.SetMinutesPerBar(kMinutesOfOneMinuteBars);
    engine.PrepareData();
}

void CMinuteChartView::StartEngine() {
    Engine().StartDataThread();
}

// The indicators and the bars of the old product are cleared before the new code is set and
// requested; otherwise old values could be mixed with the new series.
void CMinuteChartView::SwitchEngineProduct(const std::u16string &code) {
    CStockGraph &engine = Engine();
    engine.GetTechniques().ResetAll();
    engine.GetStock().ClearData();
    engine.SetProductCode(code);
    engine.PrepareData();
}

void CMinuteChartView::RefreshEngineProduct() {
    Engine().SetProductCode(GetProductCode());
    Engine().PrepareData();
}

void CMinuteChartView::ResetPeriod(int ktype, int minutes) {
    CStockGraph &engine = Engine();
    // Type and minutes belong together and are both set before the series is prepared. The visible
    // range is reset afterwards, because bar positions of the old period mean nothing in the new
    // one.
    engine.SetKType(ktype);
    engine.SetMinutesPerBar(minutes);
    engine.PrepareData();
    engine.SetVisibleRange(-1, -1, -1);
    update();
}

namespace {

struct PeriodRow {
    uint32_t command;
    int ktype;
    int minutes;
};
// One-minute bars have a series type of their own; the longer periods share KTYPE_MINN and differ
// only in the minutes, so 22798 gives KTYPE_MINN with 10.
constexpr PeriodRow kPeriods[] = {
    {ID_CHART_PERIOD_1MIN, KTYPE_MIN1, 1},   {ID_CHART_PERIOD_5MIN, KTYPE_MINN, 5},
    {ID_CHART_PERIOD_10MIN, KTYPE_MINN, 10}, {ID_CHART_PERIOD_15MIN, KTYPE_MINN, 15},
    {ID_CHART_PERIOD_30MIN, KTYPE_MINN, 30}, {ID_CHART_PERIOD_60MIN, KTYPE_MINN, 60},
};

// The engine's moves of commands 22785 to 22790, in command order.
constexpr void (CStockGraph::*kMoves[])(int) = {
    &CStockGraph::OnArrowLeft, &CStockGraph::OnArrowRight, &CStockGraph::OnHomeKey,
    &CStockGraph::OnEndKey,    &CStockGraph::OnArrowUp,    &CStockGraph::OnArrowDown,
};

// The cast is unchecked. It holds because the handlers that use it are listed only in the tables
// of CGraphView and CSimpleGraphView, both derived from CMinuteChartView; the ticker view must not
// list them.
CMinuteChartView &minuteView(CChartView &view) {
    return static_cast<CMinuteChartView &>(view);
}

} // namespace

void CMinuteChartView::SetPeriod(CChartView &view, uint32_t command) {
    for (const PeriodRow &row : kPeriods)
        if (row.command == command)
            minuteView(view).ResetPeriod(row.ktype, row.minutes);
}

void CMinuteChartView::SetStyle(CChartView &view, uint32_t command) {
    CStockGraph &engine = minuteView(view).Engine();
    // Turns the command's offset into a style: 22794 - 22793 = 1, so CHART_STYLE_CANDLE + 1. The
    // style constants must therefore run in the same order as the commands, without gaps.
    engine.SetChartStyle(static_cast<int>(command - ID_CHART_STYLE_CANDLE) + CHART_STYLE_CANDLE);
    engine.SetVisibleRange(-1, -1, -1);
    view.update();
}

// The command is the index into kMoves: 22788 - 22785 = 3 picks OnEndKey. No bounds check is made
// here; the table row's range of 22785 to 22790 guarantees 0 to 5. The argument 0 means that Shift
// is not held.
void CMinuteChartView::Navigate(CChartView &view, uint32_t command) {
    (minuteView(view).Engine().*kMoves[command - ID_CHART_ARROW_LEFT])(0);
}

void CMinuteChartView::OpenSettings(CChartView &view, uint32_t) {
    minuteView(view).Engine().OpenSettingsDialog();
}

// --- keys and mouse ---

namespace {

struct KeyRow {
    int key;
    void (CStockGraph::*move)(int);
};
constexpr KeyRow kKeys[] = {
    {Qt::Key_Left, &CStockGraph::OnArrowLeft}, {Qt::Key_Right, &CStockGraph::OnArrowRight},
    {Qt::Key_Home, &CStockGraph::OnHomeKey},   {Qt::Key_End, &CStockGraph::OnEndKey},
    {Qt::Key_Up, &CStockGraph::OnArrowUp},     {Qt::Key_Down, &CStockGraph::OnArrowDown},
};

// The engine takes the modifier keys as 0 or 1.
int shiftOf(Qt::KeyboardModifiers modifiers) {
    return modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0;
}
int controlOf(Qt::KeyboardModifiers modifiers) {
    return modifiers.testFlag(Qt::ControlModifier) ? 1 : 0;
}

} // namespace

void CMinuteChartView::keyPressEvent(QKeyEvent *event) {
    CStockGraph &engine = Engine();
    const int shift = shiftOf(event->modifiers());
    // Ctrl changes only Left and Right into page moves; with the other keys it is ignored and the
    // table applies. Ctrl+Shift+Left moves back one page with the shift flag set.
    const bool paging = controlOf(event->modifiers()) != 0;
    if (paging && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // A page of bars: the window less five, at least one.
        engine.MoveCursorBy(event->key() == Qt::Key_Left ? -engine.PageStep() : engine.PageStep(), shift);
    } else {
        const auto row = std::find_if(std::begin(kKeys), std::end(kKeys),
                                      [event](const KeyRow &r) { return r.key == event->key(); });
        if (row != std::end(kKeys))
            (engine.*row->move)(shift);
    }
    // QWidget's handler ignores the event, so the key travels on to the parent even when the
    // engine has used it.
    QWidget::keyPressEvent(event);
}

void CMinuteChartView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        Engine().OnLButtonDown(shiftOf(event->modifiers()), controlOf(event->modifiers()), point.x(), point.y());
    }
    // The base is called for every button, as it is the one that opens the context menu on a right
    // press.
    CChartView::mousePressEvent(event);
}

void CMinuteChartView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        Engine().OnLButtonUp(platform::Point{point.x(), point.y()});
    }
    QWidget::mouseReleaseEvent(event);
}

void CMinuteChartView::mouseMoveEvent(QMouseEvent *event) {
    // The base stores the position first, so that MousePosition already gives the new point if the
    // engine asks for it during its own OnMouseMove.
    CChartView::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    Engine().OnMouseMove(point.x(), point.y());
}

// A double click selects like a press, then opens the indicator parameters of the pane (the
// intraday engine only on an indicator pane).
void CMinuteChartView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        Engine().OnLButtonDown(shiftOf(event->modifiers()), controlOf(event->modifiers()), point.x(), point.y());
        Engine().OpenParamDialog();
    }
    QWidget::mouseDoubleClickEvent(event);
}

// --- the professional view ---

namespace {

constexpr uint32_t kLastTechniqueId = 53;
constexpr int kTabStripControl = 1001;

void printWithDialog(CChartView &view, uint32_t) {
    view.OnFilePrint();
}
void printDirect(CChartView &view, uint32_t) {
    view.OnFilePrintDirect();
}
void printPreview(CChartView &view, uint32_t) {
    view.OnFilePrintPreview();
}
void nothing(CChartView &, uint32_t) {}

// Valid only for a CGraphView, the one view whose table lists the handlers built on it.
CStockGraph &proEngine(CChartView &view) {
    return static_cast<CGraphView &>(view).Engine();
}
void hideClickedTechnique(CChartView &view, uint32_t) {
    proEngine(view).ToggleClickedTechnique();
}
void openParams(CChartView &view, uint32_t) {
    proEngine(view).OpenParamDialog();
}
void saveBitmap(CChartView &view, uint32_t) {
    proEngine(view).SaveBitmap();
}
void copyRecords(CChartView &view, uint32_t) {
    proEngine(view).CopyRecordsToClipboard();
}
// The export items are always enabled; the engine's dispatcher acts on none of them.
void exportCommand(CChartView &view, uint32_t command) {
    proEngine(view).OnExportCommand(command);
}

} // namespace

// The base keeps the name as a string view and not as a copy; a literal lives as long as the
// program, which a temporary string would not.
CGraphView::CGraphView(DbFetchCallback source) : CMinuteChartView(u"图表", source) {}

CGraphView::~CGraphView() {
    // Has to be called in this body: the virtual Pump() still resolves to this class, and
    // m_holder, which holds the engine, is destroyed only after the body ends.
    OnDestroy();
}

// Only the catalogue's indicators (1..53) act: 0 and the numbers from 10000 that the offsets past
// 53 name are no indicator and would only give an empty pane.
void CGraphView::ToggleTechnique(CChartView &view, uint32_t command) {
    // The command 33333 gives 53, the last indicator, and 33280 gives 0, which is refused. The
    // subtraction cannot wrap, as the table row starts at ID_CHART_TECHNIQUE_FIRST.
    const uint32_t id = command - ID_CHART_TECHNIQUE_FIRST;
    if (id < 1 || id > kLastTechniqueId)
        return;
    // The switch is kept in the profile and not in the engine, so this view's layout has to be
    // worked out again before its repaint.
    GetStProfile().ToggleTech(id);
    static_cast<CGraphView &>(view).Engine().RecalcLayout(view.ClientRect());
    view.update();
}

bool CGraphView::OnResetTechniques() {
    Engine().GetTechniques().ResetAll();
    Engine().DropChartBody();
    update();
    // True tells event() that the message is dealt with here.
    return true;
}

// The caller owns the table.
std::unique_ptr<charts::RecordTable> CGraphView::CreateRecordTable() {
    return std::make_unique<CStockGrid>(this);
}

void CGraphView::OnTabNotify(int controlId, const tagNMHDR &header) {
    // Notifications from other controls, and other ones from the tab strip, are dropped.
    if (controlId != kTabStripControl || header.code != NM_CLICK)
        return;
    // The engine wants a place for a result, but the notification has no reply to give, so it is
    // not used.
    int result = 0;
    Engine().OnTabClick(&result);
}

// The rows are static because the span only refers to them. The first row takes all of 22781 to
// 22784; the 10 and 1 minute commands lie outside that run and need rows of their own.
std::span<const CChartView::ViewCommand> CGraphView::Commands() const {
    static const ViewCommand rows[] = {
        {ID_CHART_PERIOD_5MIN, ID_CHART_PERIOD_60MIN, &SetPeriod},
        {ID_CHART_PERIOD_10MIN, ID_CHART_PERIOD_10MIN, &SetPeriod},
        {ID_CHART_PERIOD_1MIN, ID_CHART_PERIOD_1MIN, &SetPeriod},
        {ID_CHART_ARROW_LEFT, ID_CHART_ARROW_DOWN, &Navigate},
        {ID_CHART_STYLE_CANDLE, ID_CHART_STYLE_TOWER, &SetStyle},
        {ID_CHART_NOTHING, ID_CHART_NOTHING, &nothing},
        {ID_CHART_HIDE_TECHNIQUE, ID_CHART_HIDE_TECHNIQUE, &hideClickedTechnique},
        {ID_CHART_TECHNIQUE_PARAMS, ID_CHART_TECHNIQUE_PARAMS, &openParams},
        {ID_CHART_ALL_PARAMS, ID_CHART_ALL_PARAMS, &openParams},
        {ID_CHART_SETTINGS, ID_CHART_SETTINGS, &OpenSettings},
        {ID_CHART_SAVE_BITMAP, ID_CHART_SAVE_BITMAP, &saveBitmap},
        {ID_CHART_COPY_RECORDS, ID_CHART_COPY_RECORDS, &copyRecords},
        {ID_CHART_EXPORT_FIRST, ID_CHART_EXPORT_LAST, &exportCommand},
        {ID_CHART_TECHNIQUE_FIRST, ID_CHART_TECHNIQUE_LAST, &ToggleTechnique},
        {ID_FILE_PRINT, ID_FILE_PRINT, &printWithDialog},
        {ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_DIRECT, &printDirect},
        {ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_PREVIEW, &printPreview},
    };
    return rows;
}

// --- the intraday view ---

CSimpleGraphView::CSimpleGraphView(DbFetchCallback source) : CMinuteChartView(u"图表", source) {}

CSimpleGraphView::~CSimpleGraphView() {
    OnDestroy();
}

namespace {

void toggleIntradayLegend(CChartView &view, uint32_t) {
    static_cast<CSimpleGraphView &>(view).SimpleEngine().ToggleLegend();
}

} // namespace

// Of the periods only 1, 5 and 15 minutes are listed. The command for 30 minutes, 22783, finds no
// row here, so OnCommand returns false and nothing changes.
std::span<const CChartView::ViewCommand> CSimpleGraphView::Commands() const {
    static const ViewCommand rows[] = {
        {ID_CHART_PERIOD_5MIN, ID_CHART_PERIOD_5MIN, &SetPeriod},
        {ID_CHART_PERIOD_15MIN, ID_CHART_PERIOD_15MIN, &SetPeriod},
        {ID_CHART_PERIOD_1MIN, ID_CHART_PERIOD_1MIN, &SetPeriod},
        {ID_CHART_ARROW_LEFT, ID_CHART_ARROW_DOWN, &Navigate},
        {ID_CHART_LEGEND, ID_CHART_LEGEND, &toggleIntradayLegend},
        {ID_CHART_SETTINGS, ID_CHART_SETTINGS, &OpenSettings},
        {ID_FILE_PRINT, ID_FILE_PRINT, &printWithDialog},
        {ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_DIRECT, &printDirect},
        {ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_PREVIEW, &printPreview},
    };
    return rows;
}

void CSimpleGraphView::OnPreparePrinting(QPrintDialog &dialog) {
    // The chart is always a single page, so the dialog accepts only page 1.
    dialog.setMinMax(1, 1);
}

// --- the ticker view ---

namespace {

void toggleTickLegend(CChartView &view, uint32_t) {
    static_cast<CTickGraphView &>(view).Engine().ToggleLegend();
}

struct TickKeyRow {
    int key;
    void (CStockTickGraph::*move)();
};
// Up and Down have no move here, and the engine's moves take no shift flag, unlike those of the
// minute views.
constexpr TickKeyRow kTickKeys[] = {
    {Qt::Key_Left, &CStockTickGraph::OnArrowLeft},
    {Qt::Key_Right, &CStockTickGraph::OnArrowRight},
    {Qt::Key_Home, &CStockTickGraph::OnHomeKey},
    {Qt::Key_End, &CStockTickGraph::OnEndKey},
};

platform::Point pointOf(const QMouseEvent *event) {
    const QPoint point = event->position().toPoint();
    return platform::Point{point.x(), point.y()};
}

} // namespace

CTickGraphView::CTickGraphView(DbFetchCallback source) : CChartView(u"成交记录视图", source) {}

CTickGraphView::~CTickGraphView() {
    // Stops the pump while m_holder still holds the engine it fills, as in the other views.
    OnDestroy();
}

// No series type or bar length is set and nothing is prepared yet; the first request comes with a
// product code.
void CTickGraphView::ConnectEngine(DbFetchCallback source) {
    Engine().SetOwner(this);
    Engine().SetFetchCallback(source);
}

// No tick of the previous product stays: the next fetch starts from the new product's first.
void CTickGraphView::SwitchEngineProduct(const std::u16string &code) {
    CStockTickGraph &engine = Engine();
    engine.GetStock().ClearData();
    engine.GetStock().GetTicks().SetSize(0);
    engine.SetProductCode(code);
    engine.PrepareData();
}

// Keeps the ticks already loaded, unlike SwitchEngineProduct, which empties them.
void CTickGraphView::RefreshEngineProduct() {
    Engine().SetProductCode(GetProductCode());
    Engine().PrepareData();
}

std::span<const CChartView::ViewCommand> CTickGraphView::Commands() const {
    static const ViewCommand rows[] = {
        {CStockTickGraph::ID_TICK_LEGEND, CStockTickGraph::ID_TICK_LEGEND, &toggleTickLegend},
        {ID_FILE_PRINT, ID_FILE_PRINT, &printWithDialog},
        {ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_DIRECT, &printDirect},
        {ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_PREVIEW, &printPreview},
    };
    return rows;
}

void CTickGraphView::keyPressEvent(QKeyEvent *event) {
    const auto row = std::find_if(std::begin(kTickKeys), std::end(kTickKeys),
                                  [event](const TickKeyRow &r) { return r.key == event->key(); });
    if (row != std::end(kTickKeys))
        (Engine().*row->move)();
    QWidget::keyPressEvent(event);
}

void CTickGraphView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        Engine().SelectTickAt(pointOf(event));
    // A right press selects no tick and gets its context menu from the base.
    CChartView::mousePressEvent(event);
}

void CTickGraphView::mouseMoveEvent(QMouseEvent *event) {
    // As in the minute views, the stored position is brought up to date before the engine handles
    // the move.
    CChartView::mouseMoveEvent(event);
    Engine().OnMouseMove(pointOf(event));
}

void CTickGraphView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        Engine().SelectTickAt(pointOf(event));
    QWidget::mouseDoubleClickEvent(event);
}
