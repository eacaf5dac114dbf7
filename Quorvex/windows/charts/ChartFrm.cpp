// The chart frames.
#include "Quorvex/windows/charts/ChartFrm.h"

#include <QMouseEvent>
#include <QString>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/windows/charts/ChartView.h"
#include "Quorvex/windows/charts/ChartWindowState.h"
#include "Quorvex/windows/market/ProductPickers.h"
#include "platform/ui/MessageBoxes.h"

namespace {

constexpr uint32_t kProductButton = 2;

} // namespace

// Each derived frame passes in a new view. The view is placed in the frame first, then created,
// then given its initial update, so its start-up code runs with a parent in place.
CChartFrm::CChartFrm(CWindowManager &manager, uint32_t type, CChartView *view)
    : CMDIChildFrame(manager, type), m_view(view) {
    setWidget(m_view);
    m_view->OnCreate();
    m_view->OnInitialUpdate();
}

// The pump ends before Qt deletes the view with the frame's other children.
CChartFrm::~CChartFrm() {
    m_view->OnDestroy();
}

void CChartFrm::UpdateTitle() {
    m_view->UpdateTitle();
}

// A null code is ignored and the view keeps its product. Unlike ShowProduct, this does not
// subscribe to minute data.
void CChartFrm::SetProductCode(const char16_t *code) {
    if (code)
        m_view->SetProductCode(code);
}

bool CChartFrm::IsProductLocked() const {
    return m_view->GetProductLock() != 0;
}

intptr_t CChartFrm::OnHitCaptionButton(uint32_t button, uint32_t pressed) {
    if (button != kProductButton)
        return CMDIChildFrame::OnHitCaptionButton(button, pressed);
    OnProductButton();
    return 0;
}

// The dialog opens with the view's present code and lock. Cancelling, or leaving a code that is
// blank after trimming, changes neither of them.
void CChartFrm::OnProductButton() {
    CInputProductDlg dialog(Manager().Store(), this);
    dialog.m_showLock = 1;
    dialog.m_code = QString::fromStdU16String(m_view->GetProductCode());
    dialog.m_lock = m_view->GetProductLock();
    if (dialog.DoModal() != platform::ui::IDOK)
        return;
    const QString code = dialog.m_code.trimmed();
    if (code.isEmpty())
        return;
    m_view->SetProductLock(dialog.m_lock);
    ShowProduct(code.toStdU16String());
}

// Changes the view and subscribes to the product's data in one place, for both the dialog and a
// restored window.
void CChartFrm::ShowProduct(const std::u16string &code) {
    m_view->SetProductCode(code);
    Manager().SubscribeMinuteData(code);
}

void CChartFrm::mousePressEvent(QMouseEvent *event) {
    const QPoint point = event->position().toPoint();
    // With a title bar 20 pixels high, y from 0 to 19 opens the menu, while 20 and below go to the
    // base class.
    if (event->button() == Qt::RightButton && point.y() >= 0 && point.y() < TitleBarHeight()) {
        const QPoint screen = event->globalPosition().toPoint();
        m_view->ShowContextMenu(platform::Point{screen.x(), screen.y()});
        event->accept();
        return;
    }
    CMDIChildFrame::mousePressEvent(event);
}

void CChartFrm::SaveWindowState(CTagValueStore &store) {
    WriteChartWindowState(store, MeasurePlacement(), m_view->GetProductLock(), m_view->GetProductCodeCopy());
}

void CChartFrm::LoadWindowState(const CTagValueStore &store) {
    const QSize smallest = minimumSizeHint();
    ChartWindowState state;
    if (!ReadChartWindowState(store, FrameMinimum{smallest.width(), smallest.height()}, state))
        return;
    // The lock is restored even if the saved product is not.
    m_view->SetProductLock(state.locked);
    const std::u16string code(state.code);
    // A product the store does not know is skipped, so the view keeps the one it has; the
    // placement is still applied.
    if (!code.empty() && Manager().Store().FindProduct(code))
        ShowProduct(code);
    ApplyPlacement(state.placement);
}

CGraphFrm::CGraphFrm(CWindowManager &manager)
    : CChartFrm(manager, WT_GRAPH, new CGraphView(manager.Store().MinuteBarSource())) {}

// The cast holds because this frame's constructor passes a CGraphView to the base; the two frames
// below rely on the same pairing.
CGraphView *CGraphFrm::GraphView() const {
    return static_cast<CGraphView *>(View());
}

CSimpleGraphFrm::CSimpleGraphFrm(CWindowManager &manager)
    : CChartFrm(manager, WT_SIMPLEGRAPH, new CSimpleGraphView(manager.Store().MinuteBarSource())) {}

CSimpleGraphView *CSimpleGraphFrm::GraphView() const {
    return static_cast<CSimpleGraphView *>(View());
}

// Takes the store's tick source, where the other two frames take its minute bars.
CTickGraphFrm::CTickGraphFrm(CWindowManager &manager)
    : CChartFrm(manager, WT_TICKGRAPH, new CTickGraphView(manager.Store().TickSource())) {}

CTickGraphView *CTickGraphFrm::GraphView() const {
    return static_cast<CTickGraphView *>(View());
}
