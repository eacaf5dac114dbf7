// The professional chart's tab strip and record mode: the strip under the chart switches between
// the chart and a table of the bar records, which the view makes on the grid control.
#include <QRect>

#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/charts/TabWnd.h"
#include "platform/ui/ResourceModule.h"

namespace {

constexpr int kTabStripId = 1001;
// WS_CHILD, WS_VISIBLE, WS_CLIPCHILDREN and the strip's own bits, with 0x20 added.
constexpr uint32_t kTabStripStyle = 0x40000000u | 0x10000000u | 0x02000000u | 0x8942u | 0x20u;
constexpr uint32_t IDI_TAB_IMAGES = 19016;
constexpr int kTabImageWidth = 13;
constexpr int kTabImageHeight = 16;
constexpr int kTabImageCount = 3;
constexpr int kMinTabWidth = 30;
constexpr int kMaxTabs = 2;
constexpr uint32_t kTabStateFlagged = 3;
constexpr uint32_t kTabStateNormal = 1;

// The strip's 9-point Song face at the 96 dots an inch the chart measures in.
platform::ui::Font tabStripFont() {
    return platform::ui::Font{QStringLiteral("宋体"), 12};
}

QRect qRect(const platform::Rect &rect) {
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

} // namespace

void CStockGraph::LayoutTabStrip() {
    const platform::Rect &strip = m_layout.tabStrip;
    if (strip.isEmpty())
        return;
    QWidget *window = m_pOwner ? m_pOwner->Window() : nullptr;
    if (!m_pTabWnd) {
        if (!window)
            return;
        m_pTabWnd = new CTabWnd();
    }
    if (!m_pTabWnd->parentWidget() && window) {
        m_pTabWnd->Create(kTabStripStyle, strip, window, kTabStripId);
        m_pTabWnd->SetChartFont(tabStripFont());
        FillTabStrip();
    }
    // Only a change of place repaints the strip: an update asked for during the chart's paint
    // would paint the chart again, and so on while the chart is open.
    if (m_pTabWnd->geometry() != qRect(strip))
        m_pTabWnd->setGeometry(qRect(strip));
}

void CStockGraph::FillTabStrip() {
    if (!m_pTabWnd)
        return;
    m_tabImages = platform::ui::ImageList{kTabImageWidth, kTabImageHeight, {}};
    const QImage strip = platform::ui::resources().image(IDI_TAB_IMAGES);
    for (int i = 0; i < kTabImageCount && !strip.isNull(); ++i)
        m_tabImages.images.push_back(strip.copy(i * kTabImageWidth, 0, kTabImageWidth, kTabImageHeight));
    m_pTabWnd->SetImageList(&m_tabImages);

    m_tabItems.clear();
    m_pTabWnd->DeleteAllItems();
    for (size_t i = 0; i < m_tabCaptions.size() && i < kMaxTabs; ++i) {
        const int mode = i < m_tabModes.size() ? m_tabModes[i] : 0;
        m_tabItems.push_back({m_tabCaptions[i], mode, mode == 0 ? 1 : 0, static_cast<int>(i)});
        TCITEMW item;
        item.dwState = m_tabItems.back().flag == 1 ? kTabStateFlagged : kTabStateNormal;
        item.pszText = m_tabItems.back().caption.c_str();
        m_pTabWnd->InsertItem(static_cast<int>(i), item);
    }
    m_pTabWnd->SetMinTabWidth(kMinTabWidth);
    m_pTabWnd->SetCurrentTab(0);
    m_pTabWnd->update();
    std::vector<QString> tooltips;
    for (const std::u16string &text : m_tabTooltips)
        tooltips.push_back(QString::fromStdU16String(text));
    m_pTabWnd->SetTooltips(tooltips);
}

void CStockGraph::DestroyTabStrip() {
    delete m_pTabWnd.data();
    m_pTabWnd.clear();
    m_tabImages.images.clear();
    m_tabImages = {};
}

void CStockGraph::OnTabClick(int *result) {
    if (result)
        *result = 0;
    if (!m_pTabWnd)
        return;
    const int tab = m_pTabWnd->ClickedTab();
    if (tab < 0 || tab >= static_cast<int>(m_tabItems.size()))
        return;
    const tabTabItemInfo &item = m_tabItems[static_cast<size_t>(tab)];
    // A flagged tab (mode 0) would count only right of its icon; none of the two is flagged.
    if (item.flag == 1)
        return;
    m_nClickedTab = tab;
    SetMode(item.mode);
    m_pTabWnd->SetCurrentTab(tab);
    m_pTabWnd->update();
}

const CKData *CStockGraph::RecordSeries() const {
    if (m_nKType != KTYPE_MIN1 && m_nKType != KTYPE_MINN)
        return nullptr;
    return &m_stock.GetKData(m_nKType);
}

int CStockGraph::SetMode(int mode) {
    m_nMode = mode;
    const CKData *series = RecordSeries();
    if (!series)
        return 0;
    if (mode == CHART_MODE_RECORD) {
        if (!m_pRecordGrid && m_pOwner)
            m_pRecordGrid = m_pOwner->CreateRecordTable();
        if (!m_pRecordGrid)
            return 0;
        m_pRecordGrid->SetSeries(series, m_nKType);
        m_pRecordGrid->Place(m_layout.client);
        m_pRecordGrid->SetupColumns();
        m_pRecordGrid->FillRows();
        m_pRecordGrid->Redraw();
    } else if (m_pRecordGrid) {
        m_pRecordGrid->Hide();
    }
    RepaintOwner();
    return 1;
}

// The paint in record mode: the table over the client rectangle, redrawn.
int CStockGraph::RefreshRecordGrid() {
    if (!m_pRecordGrid)
        return 0;
    m_pRecordGrid->Place(m_layout.client);
    m_pRecordGrid->Redraw();
    return 1;
}

CTabWnd *CStockGraph::GetTabWnd() const {
    return m_pTabWnd.data();
}
