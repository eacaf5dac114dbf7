// Menus of the resource modules as Qt menus: a menu bar for the main frame and popup menus for
// the context menus (a submenu of a resource menu, as the windows track them). Every action
// carries its command id as data and as objectName.
#pragma once

#include <QMenu>
#include <QPoint>
#include <cstdint>
#include <memory>

#include "platform/ui/ResourceFormat.h"

class QMenuBar;

namespace platform::ui {

// Fills a menu bar with the top-level entries of a resource menu (cleared first).
void fillMenuBar(QMenuBar *bar, const QxResMenu &menu);

// The submenu at `index` of a resource menu as a popup; null when there is no such submenu.
std::unique_ptr<QMenu> createPopupMenu(const QxResMenu &menu, int index, QWidget *parent = nullptr);
// The same by menu id from the current resources.
std::unique_ptr<QMenu> createPopupMenu(uint32_t menuId, int index, QWidget *parent = nullptr);

// Gives an action its command id (as data and objectName, where findCommand looks).
void setCommand(QAction *action, uint32_t command);
// The command id of an action (0 for none).
uint32_t commandOf(const QAction *action);
// Shows a popup and gives the chosen command id, 0 when dismissed.
uint32_t trackPopupMenu(QMenu &menu, const QPoint &globalPos);
// The action of a command anywhere in a menu tree, or null.
QAction *findCommand(const QMenu &menu, uint32_t command);

} // namespace platform::ui
