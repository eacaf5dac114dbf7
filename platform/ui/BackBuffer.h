// A widget's retained picture. A paint draws the whole picture into the buffer and the widget's
// paintEvent copies it in one step; a drawing made outside a paint (XOR feedback, a refreshed
// title strip) goes through the owner-window context, which draws into the same buffer and has the
// widget repaint what it touched.
#pragma once

#include <memory>

#include <QImage>
#include <QWidget>

#include "platform/ui/DeviceContext.h"

namespace platform::ui {

class BackBuffer {
public:
    explicit BackBuffer(QWidget &owner) : m_owner(owner) {}

    // The buffer at the owner's size in logical pixels (ratio 1). A new size starts black.
    QImage &Image();
    // For a full paint: the caller draws everything and then calls Present from paintEvent.
    std::unique_ptr<PainterDC> PaintDC();
    // For drawing outside a paint: when the context goes, the owner repaints what it touched.
    std::unique_ptr<PainterDC> OwnerDC();
    // Copies the exposed part of the buffer to the widget.
    void Present(QPainter &widgetPainter, const QRect &exposed);

private:
    QWidget &m_owner;
    QImage m_image;
};

} // namespace platform::ui
