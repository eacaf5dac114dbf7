// The coloured tree: records per item and the delegate that paints them.
#include "Quorvex/shell/gui/TreeCtrlEx.h"

#include <QApplication>
#include <QPainter>

#include "Quorvex/shell/gui/QtLogFont.h"

// Keeps a colour and font record for individual tree items and paints the items from it.
// SetItemColor writes the record and asks for a repaint; the delegate installed here, which the
// tree owns as its parent, then looks the record up through ItemRecord while painting. The records
// are keyed by the item's address.
CTreeCtrlEx::CTreeCtrlEx(QWidget *parent) : QTreeWidget(parent) {
    setItemDelegate(new shell::ColouredItemDelegate(*this));
}

CTreeCtrlEx::~CTreeCtrlEx() {
    m_records.clear();
}

void CTreeCtrlEx::SetItemColor(QTreeWidgetItem *item, COLORREF colour) {
    if (!item)
        return;
    // An existing record is left as it is, font included, and only its colour is replaced below; a
    // new one starts with an empty face name, meaning the tree's own font.
    auto [it, made] = m_records.try_emplace(item, Color_Font{colour, LOGFONTW{}});
    it->second.colour = colour;
    viewport()->update(visualItemRect(item));
}

const Color_Font *CTreeCtrlEx::ItemRecord(const QTreeWidgetItem *item) const {
    auto it = m_records.find(item);
    return it == m_records.end() ? nullptr : &it->second;
}

namespace shell {

void ColouredItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    const QTreeWidgetItem *item = m_tree.itemFromIndex(index);
    const Color_Font *record = m_tree.ItemRecord(item);
    const bool selected = option.state & QStyle::State_Selected;
    if (!record || (selected && m_tree.hasFocus())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Replacing the font would lose a bold set on the item itself, so bold is carried over from
    // the option.
    QFont font = record->font.lfFaceName[0] ? fontFromLogFont(record->font) : m_tree.font();
    if (opt.font.bold())
        font.setBold(true);
    // The colour 0xFFFFFFFF stands for the tree's normal text colour.
    const QColor text =
        record->colour == 0xFFFFFFFFu ? m_tree.palette().color(QPalette::WindowText) : colourFromRef(record->colour);
    opt.font = font;
    opt.palette.setColor(QPalette::Text, text);
    opt.palette.setColor(QPalette::HighlightedText, text);
    opt.palette.setColor(QPalette::Highlight, m_tree.palette().color(QPalette::Base));
    // A selected item gets this far only while the tree lacks the focus. Without the selected
    // state, and with the highlight set to the background colour, it keeps its own colour and
    // looks unselected.
    opt.state &= ~QStyle::State_Selected;
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

} // namespace shell
