/*
 * Ties the price depth view to its window: caption buttons, grid clicks, title, layout and saved
 * state. Product, lock and interval are read from and set on the view, while the frame keeps just
 * what a save or load has to carry from one step to the next. Saving and loading both work on the
 * wide layout, with SwitchLayout turning the window before or after the base class does its part.
 */
#include "Quorvex/windows/market/PriceDepthFrm.h"

#include "Quorvex/shell/gui/CaptionButton.h"
#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/gui/TextFormat.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/market/PriceDepthView.h"
#include "Quorvex/windows/market/SelTimeDlg.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {

constexpr uint32_t IDS_DEPTH_TITLE = 754;         // name (minutes)
constexpr uint32_t IDS_DEPTH_PRODUCT_TITLE = 755; // name - code (minutes)

QSize qsize(FrameSize size) {
    return QSize(size.width, size.height);
}

} // namespace

// Both grids report to this frame, so clicks arrive the same way in either layout. The title
// callback holds `this`, so the view must not call it once the frame is gone.
CPriceDepthFrm::CPriceDepthFrm(CWindowManager &manager, MarketWindowServices services)
    : CMDIChildFrame(manager, WT_PRICEDEPTH), m_view(new CPriceDepthView(manager, std::move(services))) {
    setWidget(m_view);
    setMinimumSize(qsize(DepthMinimumSize(false)));
    m_view->WideGrid()->SetNotifyWnd(this);
    m_view->TallGrid()->SetNotifyWnd(this);
    m_view->SetTitleChanged([this] { OnUpdateFrameTitle(); });
}

// A null code is passed on as an empty one.
void CPriceDepthFrm::SetProductCode(const char16_t *code) {
    m_view->SetProductCode(code ? std::u16string_view(code) : std::u16string_view());
}

bool CPriceDepthFrm::IsProductLocked() const {
    return m_view->m_locked != 0;
}

void CPriceDepthFrm::UpdateTitle() {
    std::u16string name;
    // Without a window name the current title stays as it is.
    if (!LoadWindowName(WT_PRICEDEPTH, name))
        return;
    const std::u16string &code = m_view->ProductCode();
    const uint32_t id = code.empty() ? IDS_DEPTH_TITLE : IDS_DEPTH_PRODUCT_TITLE;
    const char16_t *format = platform::ui::resources().string(id);
    // Whole minutes, rounded down: 90 seconds shows as 1.
    const int32_t minutes = m_view->IntervalSeconds() / 60;
    const std::u16string title = code.empty() ? shelltext::FormatText(format ? format : u"", {name, minutes})
                                              : shelltext::FormatText(format ? format : u"", {name, code, minutes});
    SetFrameTitle(*this, title);
}

void CPriceDepthFrm::ApplyDisplaySettings() {
    m_view->FillGrid();
}

void CPriceDepthFrm::OnGridHit() {
    m_view->OnGridClick(GridClick::Single);
}

void CPriceDepthFrm::OnGridDblHit() {
    m_view->OnGridClick(GridClick::Double);
}

intptr_t CPriceDepthFrm::OnHitCaptionButton(uint32_t button, uint32_t pressed) {
    switch (button) {
    case CAPTION_PRODUCT:
        OnProductButton();
        return 0;
    case CAPTION_LAYOUT:
        SwitchLayout();
        return 0;
    case CAPTION_INTERVAL:
        OnIntervalButton();
        return 0;
    default:
        return CMDIChildFrame::OnHitCaptionButton(button, pressed);
    }
}

void CPriceDepthFrm::OnProductButton() {
    // The dialog works on copies, so cancelling it leaves the view's code and lock alone.
    std::u16string code = m_view->ProductCode();
    int32_t locked = m_view->m_locked;
    if (!AskProductCode(m_view->Services().store, this, code, locked))
        return;
    m_view->m_locked = locked;
    m_view->SetProductCode(code);
}

void CPriceDepthFrm::OnIntervalButton() {
    CSelTimeDlg dialog(this);
    dialog.m_seconds = m_view->IntervalSeconds();
    if (dialog.DoModal() == platform::ui::IDOK)
        m_view->SetIntervalSeconds(dialog.m_seconds);
}

void CPriceDepthFrm::SwitchLayout() {
    const bool toTall = !m_view->Vertical();
    // The grid still on show is the one about to be hidden. Its cell sizes and its margin to the
    // frame are read here, before anything is resized, because the new frame size is worked out
    // from them.
    CGridCtrl *hidden = m_view->ShownGrid();
    const FrameSize size =
        SwitchedFrameSize(toTall, m_view->Levels(), hidden->GetColumnWidth(0), hidden->GetRowHeight(0),
                          FrameSize{width(), height()}, FrameSize{hidden->width(), hidden->height()});
    // The top-left corner stays; the new layout's least size holds.
    setMinimumSize(qsize(DepthMinimumSize(toTall)));
    // The new minimum has to be in place first, since Qt holds a resize to the current one: on the
    // way to tall, the wide layout's 900 would keep the frame from becoming narrower.
    resize(size.width, size.height);
    m_view->ShowLayout(toTall);
}

void CPriceDepthFrm::SaveWindowState(CTagValueStore &store) {
    // The rectangle is kept in the wide layout; a tall window goes back to tall afterwards.
    m_savedTall = m_view->Vertical() ? 1 : 0;
    if (m_savedTall)
        SwitchLayout();
    CMDIChildFrame::SaveWindowState(store);
    if (m_savedTall)
        SwitchLayout();
}

void CPriceDepthFrm::SaveOwnState(CTagValueStore &store) const {
    // The layout comes from m_savedTall and not from the view, because SaveWindowState has already
    // turned a tall window wide for the base class's save.
    WritePriceDepthState(store, m_view->m_locked, m_view->ProductCode(), m_savedTall);
}

bool CPriceDepthFrm::ReadOwnState(const CTagValueStore &store) {
    return ReadPriceDepthState(store, m_pending);
}

// Uses what ReadOwnState left in m_pending, so it must run after a successful read.
void CPriceDepthFrm::ApplyOwnState() {
    m_view->m_locked = m_pending.product.locked;
    m_view->SetProductCode(platform::fieldView(m_pending.product.code.code));
    // The wish is just noted here; LoadWindowState acts on it once the base class has finished.
    m_restoreTall = m_pending.tall != 0;
}

void CPriceDepthFrm::LoadWindowState(const CTagValueStore &store) {
    // Cleared first so that a load which applies no state of its own cannot act on an earlier
    // wish.
    m_restoreTall = false;
    // The saved rectangle is a wide one: the window turns tall once it is in place.
    CMDIChildFrame::LoadWindowState(store);
    // SwitchLayout is a toggle, so without the Vertical check a window that is already tall would
    // be turned wide.
    if (m_restoreTall && !m_view->Vertical())
        SwitchLayout();
    m_restoreTall = false;
}
