// The left pane of the market price window (template 136): a market's product groups as a tree
// (groups, their "Underlying", "Options" with "Call" and "Put", "Futures" and "Spreads" branches
// and the products), from which products and whole branches are dragged into the product pane's
// current list.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>

class CMarketPriceProductView;
class CTradingDataStore;
class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class CMarketPriceGrpView : public QWidget {
public:
    explicit CMarketPriceGrpView(const CTradingDataStore *store, QWidget *parent = nullptr);
    ~CMarketPriceGrpView() override;

    void SetProductView(CMarketPriceProductView *view) { m_productView = view; }

    // The markets in the combo box (sorted), the first selected, its tree filled.
    void OnInitialUpdate();
    // The selected market's groups and products.
    void FillTree();

    // A drag of a tree item: a product or a branch starts one, an underlying node does not.
    bool BeginDrag(QTreeWidgetItem *item);
    // The release at a point of the screen: over the product pane the product or the branch's
    // products go into its current list.
    void EndDrag(const QPoint &globalPos);
    bool IsDragging() const { return m_dragItem != nullptr; }

    QComboBox *Markets() const { return m_markets; }
    QTreeWidget *Tree() const { return m_tree; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void moveDragImage(const QPoint &globalPos);
    void dropBranch();

    const CTradingDataStore *m_store;
    QComboBox *m_markets = nullptr;
    QTreeWidget *m_tree = nullptr;
    QPointer<CMarketPriceProductView> m_productView;
    QLabel *m_dragImage = nullptr; // a top-level picture that follows the cursor
    // Drag state: the item (null when no drag is under way), whether a branch is dragged and the
    // dragged item's kind.
    QTreeWidgetItem *m_dragItem = nullptr;
    int m_branchDrag = 0;
    uint32_t m_dragKind = 0;
    QTreeWidgetItem *m_pressItem = nullptr;
    QPoint m_pressPos;
};
