// Off-screen painting of the charts.
#include "Quorvex/charts/GraphMemDC.h"

#include <algorithm>

namespace charts::detail {

void PrepareBitmap(QImage &bitmap, const platform::Rect &rect, bool black) {
    const QSize size(std::max(rect.width(), 1), std::max(rect.height(), 1));
    if (bitmap.size() != size || bitmap.format() != QImage::Format_RGB32) {
        bitmap = QImage(size, QImage::Format_RGB32);
        bitmap.setDevicePixelRatio(1.0);
    }
    if (black)
        bitmap.fill(Qt::black);
}

OffscreenBitmap::OffscreenBitmap(const platform::Rect &rect) {
    PrepareBitmap(bitmap, rect);
}

} // namespace charts::detail

CStockGraphMemDC::CStockGraphMemDC(CDC *target, const platform::Rect &rect, int copyBack)
    : OffscreenBitmap(rect), PainterDC(bitmap), m_pTarget(target), m_rect(rect), m_bCopyBack(copyBack) {
    SetWindowOrg(rect.left, rect.top);
}

CStockGraphMemDC::CStockGraphMemDC(CDC *target, const platform::Rect &rect, const QImage &start)
    : OffscreenBitmap(start), PainterDC(bitmap), m_pTarget(target), m_rect(rect), m_bCopyBack(0) {
    SetWindowOrg(rect.left, rect.top);
}

// The bitmap is read while its painter is still open: a raster painter draws straight into the
// image's memory, so everything drawn is already there.
CStockGraphMemDC::~CStockGraphMemDC() {
    if (m_bCopyBack && m_pTarget && !m_rect.isEmpty())
        m_pTarget->DrawImage(m_rect.left, m_rect.top, bitmap);
}
