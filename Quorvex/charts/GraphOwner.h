// What a chart engine asks of the view that owns it. The view implements it over its widget and
// back buffer; tests record the calls. Everything here runs on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include <QCoreApplication>
#include <QWidget>

#include "Quorvex/charts/ChartDC.h"
#include "Quorvex/charts/ChartMessages.h"
#include "Quorvex/charts/RecordTable.h"
#include "platform/core/Rect.h"

class QMenu;

namespace charts {

// The language module's cursor over a pane border; 0 stands for the arrow.
constexpr uint32_t IDC_PANE_BORDER = 30981;
constexpr uint32_t kArrowCursor = 0;

class GraphOwner {
public:
    virtual ~GraphOwner() = default;
    // Repaints the whole client area (the view paints through the engine's Draw).
    virtual void Invalidate() = 0;
    // A device context on what the window shows, for drawing outside a paint (XOR feedback,
    // refreshed titles and panes); the window shows what it touched when it goes. Null when the
    // window cannot be drawn on.
    virtual std::unique_ptr<CDC> WindowDC() = 0;
    // Mouse capture for a drag; the engine keeps track of whether it holds it.
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    virtual void SetMouseCursor(uint32_t cursorId) = 0;
    // The mouse position in client coordinates, where the crosshair draws its horizontal line and
    // price label; false when it is not known (the crosshair then has neither).
    virtual bool MousePosition(platform::Point *point) {
        (void)point;
        return false;
    }
    // Shows a context menu at a screen point, owned by the window, which handles the chosen
    // command as its own. Without a window there is nothing to show it over.
    virtual void ShowMenu(QMenu &menu, platform::Point screen) {
        static_cast<void>(menu);
        static_cast<void>(screen);
    }
    // The window the engine's child windows (tab strip, record table) and dialogs belong to.
    virtual QWidget *Window() { return dynamic_cast<QWidget *>(this); }
    // The engine's pump appended new records to its product (GUI thread): the window gets its
    // new-data message at once and handles it before this returns.
    virtual void DataArrived() {
        if (QWidget *window = Window()) {
            QEvent message(kChartDataArrivedEvent);
            QCoreApplication::sendEvent(window, &message);
        }
    }
    // Makes the professional chart's record table as a child of Window(); null when the view has
    // none (record mode then shows nothing).
    virtual std::unique_ptr<RecordTable> CreateRecordTable() { return nullptr; }
};

} // namespace charts
