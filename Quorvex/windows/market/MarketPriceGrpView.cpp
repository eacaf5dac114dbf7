/*
 * Shows the product groups of the chosen market as a tree and lets the user drag a node onto the
 * product pane. Choosing a market rebuilds the tree from the store. A press and a long enough
 * move, seen by the event filter on the tree's viewport, start a drag; from then on this widget
 * holds the mouse and gets the moves and the release itself. EndDrag adds either the one product
 * or all codes of the branch. The pressed and dragged items are raw pointers into the tree, so
 * they must be dropped before it is cleared.
 */
#include "Quorvex/windows/market/MarketPriceGrpView.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeWidget>
#include <algorithm>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/windows/market/MarketPriceColumns.h"
#include "Quorvex/windows/market/MarketPriceProductView.h"
#include "Quorvex/windows/market/ProductPickers.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ResourceModule.h"

namespace {

enum : uint32_t {
    IDD_MARKET_PRICE_GROUPS = 136,
    IDC_MARKETS = 1026,
    IDC_GROUP_TREE = 1027,
    IDI_DRAG = 142,
};

constexpr int kMargin = 5;
constexpr int kTreeTop = 30;
constexpr int kComboDropHeight = 95;

// The node kind that FillTree stored under Qt::UserRole.
uint32_t kindOf(const QTreeWidgetItem *item) {
    return item->data(0, Qt::UserRole).toUInt();
}

// Climbs to the top-level item, whose text is the group's name.
const QTreeWidgetItem *groupItemOf(const QTreeWidgetItem *item) {
    while (item->parent())
        item = item->parent();
    return item;
}

QRect globalRect(const QWidget *widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

CMarketPriceGrpView::CMarketPriceGrpView(const CTradingDataStore *store, QWidget *parent)
    : QWidget(parent), m_store(store) {
    setObjectName(platform::ui::idName(IDD_MARKET_PRICE_GROUPS));
    if (const QxResDialog *layout = platform::ui::resources().dialog(IDD_MARKET_PRICE_GROUPS))
        platform::ui::buildControls(this, *layout);
    m_markets = platform::ui::control<QComboBox>(this, IDC_MARKETS);
    m_tree = platform::ui::control<QTreeWidget>(this, IDC_GROUP_TREE);
    // Without the dialog resource or one of its controls the view makes its own, so both pointers
    // are set from here on.
    if (!m_markets)
        m_markets = new QComboBox(this);
    if (!m_tree)
        m_tree = new QTreeWidget(this);
    m_tree->setRootIsDecorated(true);
    m_tree->viewport()->installEventFilter(this);
    // Without a parent the label is a window of its own and can float over both panes; the
    // destructor has to delete it for the same reason.
    m_dragImage = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    // The picture lies under the cursor and must not catch the mouse events itself.
    m_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragImage->setPixmap(QPixmap::fromImage(platform::ui::resources().image(IDI_DRAG)));
    connect(m_markets, &QComboBox::currentIndexChanged, this, [this] { FillTree(); });
    OnInitialUpdate();
}

CMarketPriceGrpView::~CMarketPriceGrpView() {
    delete m_dragImage;
}

void CMarketPriceGrpView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int width = std::max(0, this->width() - 2 * kMargin);
    m_markets->setGeometry(kMargin, kMargin, width, m_markets->sizeHint().height());
    // Turns the drop height into whole lines: 95 with a font height of 16 gives 5. The inner limit
    // prevents a division by zero, the outer one a list of no lines.
    m_markets->setMaxVisibleItems(std::max(1, kComboDropHeight / std::max(1, m_markets->fontMetrics().height())));
    m_tree->setGeometry(kMargin, kTreeTop, width, std::max(0, height() - kTreeTop - kMargin));
}

void CMarketPriceGrpView::OnInitialUpdate() {
    QStringList markets;
    if (m_store)
        for (const std::u16string &market : m_store->MarketNames())
            markets.push_back(QString::fromStdU16String(market));
    markets.sort(); // a sorted drop-down list
    // Clearing and refilling the box would fire currentIndexChanged and rebuild the tree on the
    // way; with the signals blocked it is filled once, by the call below.
    const QSignalBlocker quiet(m_markets);
    m_markets->clear();
    m_markets->addItems(markets);
    m_markets->setCurrentIndex(markets.isEmpty() ? -1 : 0);
    FillTree();
}

void CMarketPriceGrpView::FillTree() {
    // clear() deletes the items, so the pressed item is forgotten and a running drag ended first,
    // with the mouse given back. Otherwise the next move or release would use a deleted item.
    m_pressItem = nullptr;
    if (IsDragging()) {
        m_dragImage->hide();
        releaseMouse();
        m_dragItem = nullptr;
    }
    m_tree->clear();
    if (!m_store || m_markets->currentIndex() < 0)
        return;
    std::vector<ProductTreeGroup> groups;
    AppendProductTreeGroups(*m_store, m_markets->currentText().toStdU16String(), groups);
    std::vector<QTreeWidgetItem *> items;
    for (const ProductTreeNode &node : BuildProductTree(groups, {.underlyingBranch = true, .kindData = true})) {
        // node.parent is an index into the items made so far, so a parent has to come before its
        // children in the node list; a negative one makes a top-level item.
        auto *item = node.parent < 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(items[size_t(node.parent)]);
        item->setText(0, QString::fromStdU16String(node.text));
        item->setData(0, Qt::UserRole, node.data);
        items.push_back(item);
    }
}

// --- dragging ---

bool CMarketPriceGrpView::eventFilter(QObject *watched, QEvent *event) {
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove;
    if (watched != m_tree->viewport() || !mouseEvent)
        return QWidget::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        // itemAt gives null for a press on empty space, and then no drag can start.
        m_pressItem = m_tree->itemAt(mouse->position().toPoint());
        m_pressPos = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && m_pressItem &&
               !IsDragging() &&
               (mouse->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        QTreeWidgetItem *item = m_pressItem;
        // Cleared before the attempt, so a node that BeginDrag refuses is not tried again on every
        // further move.
        m_pressItem = nullptr;
        if (BeginDrag(item))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool CMarketPriceGrpView::BeginDrag(QTreeWidgetItem *item) {
    if (!item || kindOf(item) == MTK_UNDERLYING_NODE)
        return false;
    m_dragItem = item;
    m_dragKind = kindOf(item);
    // A product node adds its own text as the code; a node of another kind stands for a branch of
    // its group.
    m_branchDrag = m_dragKind == MTK_PRODUCT ? 0 : 1;
    // The tree's viewport received the press and would otherwise keep receiving the moves and the
    // release, even over the other pane.
    grabMouse();
    moveDragImage(QCursor::pos());
    return true;
}

// The picture follows the cursor while it is over the window's panes.
void CMarketPriceGrpView::moveDragImage(const QPoint &globalPos) {
    const QWidget *panes = parentWidget() ? parentWidget() : this;
    if (!globalRect(panes).contains(globalPos)) {
        m_dragImage->hide();
        return;
    }
    m_dragImage->move(globalPos);
    m_dragImage->show();
}

void CMarketPriceGrpView::mouseMoveEvent(QMouseEvent *event) {
    if (IsDragging())
        moveDragImage(event->globalPosition().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CMarketPriceGrpView::mouseReleaseEvent(QMouseEvent *event) {
    if (IsDragging() && event->button() == Qt::LeftButton)
        EndDrag(event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

void CMarketPriceGrpView::EndDrag(const QPoint &globalPos) {
    if (!IsDragging())
        return;
    m_dragImage->hide();
    // A release outside the product pane adds nothing, but the clean-up below still runs.
    if (m_productView && globalRect(m_productView).contains(globalPos)) {
        if (m_branchDrag)
            dropBranch();
        else
            m_productView->AddProduct(0, m_dragItem->text(0).toStdU16String(), true);
    }
    releaseMouse();
    m_dragItem = nullptr;
}

// Every product of the dragged node's group that the node stands for, in the group's order.
void CMarketPriceGrpView::dropBranch() {
    if (!m_store)
        return;
    const std::u16string group = groupItemOf(m_dragItem)->text(0).toStdU16String();
    std::vector<ProductTreeGroup> groups;
    // The groups are read again from the store, so the drop adds the products it holds now. The
    // market still fits the dragged node, since a change of market refills the tree and ends the
    // drag.
    AppendProductTreeGroups(*m_store, m_markets->currentText().toStdU16String(), groups);
    const auto found =
        std::find_if(groups.begin(), groups.end(), [&](const ProductTreeGroup &g) { return g.name == group; });
    // If the store no longer has a group of that name, nothing is added.
    if (found == groups.end())
        return;
    for (const std::u16string &code : CodesOfBranch(*found, m_dragKind))
        m_productView->AddProduct(0, code, true);
}
