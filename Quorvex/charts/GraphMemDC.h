// The off-screen device contexts a chart paints into: a bitmap of the rectangle whose window
// origin is the rectangle's top-left, so that drawing in client coordinates lands in it. When it
// goes it is copied to the target at the rectangle in one step: always for CGraphMemDC, and for
// CStockGraphMemDC when its copy-back flag is set (the bitmap save keeps the picture to itself).
#pragma once

#include <QImage>

#include "Quorvex/charts/ChartDC.h"
#include "platform/core/Rect.h"

namespace charts::detail {
// Makes the bitmap a picture of the rectangle's size (at least 1 x 1, RGB32), black unless the
// caller paints every pixel anyway, keeping its memory when it already has that size and format.
void PrepareBitmap(QImage &bitmap, const platform::Rect &rect, bool black = true);

// Built before the painter base that draws on it.
struct OffscreenBitmap {
    explicit OffscreenBitmap(const platform::Rect &rect);
    explicit OffscreenBitmap(const QImage &start) : bitmap(start) {}
    QImage bitmap;
};
} // namespace charts::detail

class CStockGraphMemDC : private charts::detail::OffscreenBitmap, public platform::ui::PainterDC {
public:
    CStockGraphMemDC(CDC *target, const platform::Rect &rect, int copyBack);
    // Starts from a copy of a picture of the rectangle's size instead of black; never copied back.
    CStockGraphMemDC(CDC *target, const platform::Rect &rect, const QImage &start);
    ~CStockGraphMemDC() override;
    CStockGraphMemDC(const CStockGraphMemDC &) = delete;
    CStockGraphMemDC &operator=(const CStockGraphMemDC &) = delete;

    // The picture drawn so far (the rectangle's top-left at 0, 0).
    const QImage &Bitmap() const { return bitmap; }

private:
    CDC *m_pTarget;
    platform::Rect m_rect;
    int m_bCopyBack;
};

class CGraphMemDC : public CStockGraphMemDC {
public:
    CGraphMemDC(CDC *target, const platform::Rect &rect) : CStockGraphMemDC(target, rect, 1) {}
};

// The ticker chart's off-screen context: copied to the target when it goes.
class CStockTickGraphMemDC : public CStockGraphMemDC {
public:
    CStockTickGraphMemDC(CDC *target, const platform::Rect &rect) : CStockGraphMemDC(target, rect, 1) {}
};
