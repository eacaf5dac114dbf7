// A tree whose items may each carry their own text colour and font (the margin-check windows).
// Items without a record, and selected items while the tree has the focus, keep the standard
// look.
#pragma once

#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <unordered_map>

#include "Quorvex/shell/core/LogFont.h"

struct Color_Font {
    COLORREF colour;
    LOGFONTW font; // an empty face name: the tree's own font
};

class CTreeCtrlEx : public QTreeWidget {
public:
    explicit CTreeCtrlEx(QWidget *parent = nullptr);
    ~CTreeCtrlEx() override;

    // Sets the item's colour, making its record (with no font of its own) when it has none.
    void SetItemColor(QTreeWidgetItem *item, COLORREF colour);
    const Color_Font *ItemRecord(const QTreeWidgetItem *item) const;

private:
    std::unordered_map<const QTreeWidgetItem *, Color_Font> m_records;
};

namespace shell {

// Draws a coloured item's text over the standard painting.
class ColouredItemDelegate : public QStyledItemDelegate {
public:
    explicit ColouredItemDelegate(CTreeCtrlEx &tree) : QStyledItemDelegate(&tree), m_tree(tree) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    CTreeCtrlEx &m_tree;
};

} // namespace shell
