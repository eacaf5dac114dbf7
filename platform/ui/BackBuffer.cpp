// The retained back buffer of a widget.
#include "platform/ui/BackBuffer.h"

#include <QPainter>

namespace platform::ui {

QImage &BackBuffer::Image() {
    // An empty widget still gets one pixel, because a painter cannot open a null image.
    const QSize size = m_owner.size().expandedTo(QSize(1, 1));
    if (m_image.size() != size) {
        m_image = QImage(size, QImage::Format_RGB32);
        m_image.setDevicePixelRatio(1.0);
        m_image.fill(Qt::black);
    }
    return m_image;
}

std::unique_ptr<PainterDC> BackBuffer::PaintDC() {
    return std::make_unique<PainterDC>(Image());
}

std::unique_ptr<PainterDC> BackBuffer::OwnerDC() {
    auto dc = std::make_unique<PainterDC>(Image());
    QWidget *owner = &m_owner;
    // Runs when the context is destroyed and holds a plain pointer, so the widget must outlive the
    // context.
    dc->OnFinished([owner](const Rect &touched) {
        owner->update(QRect(touched.left, touched.top, touched.width(), touched.height()));
    });
    return dc;
}

void BackBuffer::Present(QPainter &widgetPainter, const QRect &exposed) {
    const QImage &image = Image();
    // Buffer and widget coordinates match one to one, so the exposed rectangle serves as both
    // source and target.
    widgetPainter.drawImage(exposed.topLeft(), image, exposed);
}

} // namespace platform::ui
