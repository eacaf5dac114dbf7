/*
 * Puts the group tree and the price list pane into a splitter and connects them to the window
 * shell. The tree gets a pointer to the product pane, so products dropped there go to it directly
 * and not through the frame. The title, the display settings and the saved state all come from the
 * product pane. On restoring, ReadOwnState has to fill m_pending before ApplyOwnState hands it to
 * that pane.
 */
#include "Quorvex/windows/market/MarketPriceFrm.h"

#include <QSplitter>
#include <algorithm>

#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/market/MarketPriceGrpView.h"
#include "Quorvex/windows/market/MarketPriceProductView.h"
#include "Quorvex/windows/WindowTitle.h"

namespace {
constexpr uint32_t CAPTION_TREE = 2;
constexpr int kTreeWidth = 200;
constexpr int kPaneSize = 200;
} // namespace

CMarketPriceFrm::CMarketPriceFrm(CWindowManager &manager)
    : CMDIChildFrame(manager, WT_MARKETPRICE), m_splitter(new QSplitter(Qt::Horizontal)) {
    CMarketPriceProductView::Services services = CMarketPriceProductView::AppServices(*manager.Application());
    // Set before the services are moved into the product pane, which reports a changed title
    // through it.
    services.titleChanged = [this] { OnUpdateFrameTitle(); };
    m_groups = new CMarketPriceGrpView(&manager.Application()->m_store);
    m_products = new CMarketPriceProductView(std::move(services));
    m_groups->resize(kPaneSize, kPaneSize);
    m_products->resize(kPaneSize, kPaneSize);
    m_splitter->addWidget(m_groups);
    m_splitter->addWidget(m_products);
    // The tree may go down to nothing, as the caption button makes it.
    m_splitter->setChildrenCollapsible(true);
    // Gives extra window width to the price lists and not to the tree.
    m_splitter->setStretchFactor(1, 1);
    m_groups->SetProductView(m_products);
    setWidget(m_splitter);
    setTreeWidth(kTreeWidth);
}

int CMarketPriceFrm::TreeWidth() const {
    return m_splitter->sizes().value(0);
}

void CMarketPriceFrm::setTreeWidth(int width) {
    const QList<int> sizes = m_splitter->sizes();
    // Before the first layout the sizes may still be 0, so the total is at least one more than the
    // tree's width: {0, 0} with 200 becomes {200, 1}, while {200, 600} with 0 becomes {0, 800}.
    const int total = std::max(sizes.value(0) + sizes.value(1), width + 1);
    m_splitter->setSizes({width, total - width});
}

void CMarketPriceFrm::UpdateTitle() {
    UpdateWindowTitle(*this, m_products->CurrentListName());
}

void CMarketPriceFrm::ApplyDisplaySettings() {
    m_products->SetupGrid();
}

intptr_t CMarketPriceFrm::OnHitCaptionButton(uint32_t button, uint32_t pressed) {
    if (button != CAPTION_TREE)
        return CMDIChildFrame::OnHitCaptionButton(button, pressed);
    // The width follows the flag's old value, and the flag flips afterwards: the first press sets
    // 0, the next one 200.
    setTreeWidth(m_treeHidden == 0 ? 0 : kTreeWidth);
    m_treeHidden = m_treeHidden == 0 ? 1 : 0;
    return 0;
}

void CMarketPriceFrm::SaveOwnState(CTagValueStore &store) const {
    WriteMarketPriceViewTag(store, m_products->SaveViewState());
}

bool CMarketPriceFrm::ReadOwnState(const CTagValueStore &store) {
    return ReadMarketPriceViewTag(store, m_pending);
}

void CMarketPriceFrm::ApplyOwnState() {
    m_products->LoadViewState(m_pending);
}
