// Building Qt menus from resource menus.
#include "platform/ui/Menus.h"

#include <QAction>
#include <QMenuBar>

#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ResourceModule.h"

namespace platform::ui {

namespace {

// Adds the items of `depth` that follow `first` (up to the first item of a lower depth) to
// `menu`; returns the index after them.
uint32_t addItems(QMenu *menu, const QxResMenu &source, uint32_t first, uint16_t depth) {
    uint32_t i = first;
    // The table is flat, so depth alone marks where a submenu ends: with depths 0, 1, 2, 2, 1, 0,
    // a call from index 1 at depth 1 stops at index 5, which is left to the caller.
    while (i < source.count && source.items[i].depth >= depth) {
        const QxResMenuItem &item = source.items[i];
        if (item.depth > depth) { // stray deeper item without its popup: skip it
            ++i;
            continue;
        }
        if (item.flags & QX_MENU_SEPARATOR) {
            menu->addSeparator();
            ++i;
        } else if (item.flags & QX_MENU_POPUP) {
            QMenu *sub = menu->addMenu(toQString(item.text));
            // The nested call returns the index after the submenu's items, so this loop resumes at
            // the next sibling; a popup with nothing deeper after it stays an empty submenu.
            i = addItems(sub, source, i + 1, depth + 1);
        } else {
            setCommand(menu->addAction(toQString(item.text)), item.command);
            ++i;
        }
    }
    return i;
}

} // namespace

void fillMenuBar(QMenuBar *bar, const QxResMenu &menu) {
    bar->clear();
    uint32_t i = 0;
    while (i < menu.count) {
        const QxResMenuItem &item = menu.items[i];
        if (item.depth == 0 && (item.flags & QX_MENU_POPUP)) {
            QMenu *sub = bar->addMenu(toQString(item.text));
            i = addItems(sub, menu, i + 1, 1);
        } else {
            // Top-level separators and deeper items outside a popup add nothing to the bar, but
            // the index still moves past them.
            if (item.depth == 0 && !(item.flags & QX_MENU_SEPARATOR)) {
                setCommand(bar->addAction(toQString(item.text)), item.command);
            }
            ++i;
        }
    }
}

std::unique_ptr<QMenu> createPopupMenu(const QxResMenu &menu, int index, QWidget *parent) {
    int seen = -1;
    for (uint32_t i = 0; i < menu.count; ++i) {
        const QxResMenuItem &item = menu.items[i];
        // The count goes up only for top-level popups, since `||` stops before `++seen` on other
        // items: in popup, command, popup, index 1 is the third item. A negative index matches
        // none.
        if (item.depth != 0 || !(item.flags & QX_MENU_POPUP) || ++seen != index)
            continue;
        auto popup = std::make_unique<QMenu>(toQString(item.text), parent);
        addItems(popup.get(), menu, i + 1, 1);
        return popup;
    }
    return nullptr;
}

std::unique_ptr<QMenu> createPopupMenu(uint32_t menuId, int index, QWidget *parent) {
    const QxResMenu *menu = resources().menu(menuId);
    return menu ? createPopupMenu(*menu, index, parent) : nullptr;
}

void setCommand(QAction *action, uint32_t command) {
    action->setData(command);
    action->setObjectName(idName(command));
}

uint32_t commandOf(const QAction *action) {
    // An action without data, such as a submenu's own entry, also gives 0.
    return action ? action->data().toUInt() : 0;
}

uint32_t trackPopupMenu(QMenu &menu, const QPoint &globalPos) {
    // Blocks until the menu closes; a dismissed menu gives a null action, which becomes 0.
    return commandOf(menu.exec(globalPos));
}

QAction *findCommand(const QMenu &menu, uint32_t command) {
    // The search is recursive and reaches submenus because each is a child of the menu it was
    // added to.
    return menu.findChild<QAction *>(idName(command));
}

} // namespace platform::ui
