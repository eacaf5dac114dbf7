// The device context over QPainter and its recording twin.
#include "platform/ui/DeviceContext.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPolygon>

namespace platform::ui {

// Red sits in the low byte: 0x00336699 is red 0x99, green 0x66, blue 0x33.
QColor colourFromRef(COLORREF colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Inverse of colourFromRef for a QRgb; the alpha byte is dropped.
COLORREF refFromPixel(QRgb pixel) {
    return static_cast<COLORREF>(qRed(pixel)) | (static_cast<COLORREF>(qGreen(pixel)) << 8) |
           (static_cast<COLORREF>(qBlue(pixel)) << 16);
}

namespace {

QFont makeFont(const Font &font, int pixelSize) {
    QFont result(font.face);
    // QFont does not accept a pixel size of zero or less.
    result.setPixelSize(std::max(1, pixelSize));
    // Weight 0 means unspecified here and becomes 400, normal weight; other values are held to the
    // range QFont takes.
    result.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight == 0 ? 400 : font.weight, 1, 1000)));
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStrikeOut(font.strikeOut);
    return result;
}

int cellHeight(const QFont &font) {
    const QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

// The largest pixel size whose cell fits the height; found once per font and kept.
int pixelSizeFor(const Font &font) {
    using Key = std::tuple<QString, int, int, bool>;
    // Shared by all contexts without a lock, so font lookups have to stay on one thread.
    static std::map<Key, int> sizes;
    // Underline and strike-out are not part of the key, so fonts that differ only in them share a
    // size.
    const Key key{font.face, font.height, font.weight, font.italic};
    if (auto found = sizes.find(key); found != sizes.end())
        return found->second;
    int size = font.height;
    // Starts at the wanted height and steps down: if a 16-pixel font has a 19-pixel cell, smaller
    // sizes are tried until the cell is at most 16. Size 1 is accepted even if its cell is taller.
    while (size > 1 && cellHeight(makeFont(font, size)) > font.height)
        --size;
    sizes.emplace(key, size);
    return size;
}

// Coordinates beyond this are far off any device; rectangles are cut to it so that their width
// and height fit an int, and lines reaching past it are left to Qt's clipping.
constexpr int kFar = 1 << 24;

bool far(Point p) {
    return p.x < -kFar || p.x > kFar || p.y < -kFar || p.y > kFar;
}

QRect qRect(const Rect &rect) {
    const int left = std::clamp(rect.left, -kFar, kFar);
    const int top = std::clamp(rect.top, -kFar, kFar);
    // Right and bottom are exclusive: left 10 and right 30 make width 20, whose last pixel is 29.
    // After the cut a width is at most 2 * kFar, which fits an int.
    return QRect(left, top, std::clamp(rect.right, -kFar, kFar) - left, std::clamp(rect.bottom, -kFar, kFar) - top);
}

} // namespace

// A font without a positive height falls back to the application font, taking only the face from
// the request; weight and style count only when a height is given.
QFont qFontFor(const Font &font) {
    if (font.height <= 0 && font.face.isEmpty())
        return QGuiApplication::font();
    if (font.height <= 0) {
        QFont result = QGuiApplication::font();
        result.setFamily(font.face);
        return result;
    }
    return makeFont(font, pixelSizeFor(font));
}

// ---- State shared by both contexts ----

Pen DeviceContext::SelectPen(const Pen &pen) {
    // These setters return the old value so that a caller can put it back. Pen, brush, font and
    // text settings are read at the time of drawing, so they need no StateChanged.
    return std::exchange(m_attr.pen, pen);
}

Brush DeviceContext::SelectBrush(const Brush &brush) {
    return std::exchange(m_attr.brush, brush);
}

Font DeviceContext::SelectFont(const Font &font) {
    return std::exchange(m_attr.font, font);
}

COLORREF DeviceContext::SetTextColor(COLORREF colour) {
    return std::exchange(m_attr.textColour, colour);
}

COLORREF DeviceContext::SetBkColor(COLORREF colour) {
    return std::exchange(m_attr.bkColour, colour);
}

int DeviceContext::SetBkMode(int mode) {
    return std::exchange(m_attr.bkMode, mode);
}

unsigned DeviceContext::SetTextAlign(unsigned align) {
    return std::exchange(m_attr.textAlign, align);
}

int DeviceContext::SetROP2(int mode) {
    const int previous = std::exchange(m_attr.rop, mode);
    // The raster mode lives in the painter and also decides the drawing route, so the derived
    // class must be told at once.
    StateChanged();
    return previous;
}

Point DeviceContext::SetWindowOrg(int x, int y) {
    const Point previous = std::exchange(m_windowOrg, Point{x, y});
    StateChanged();
    return previous;
}

int DeviceContext::SetMapMode(int mode) {
    const int previous = std::exchange(m_mapMode, mode);
    StateChanged();
    return previous;
}

Size DeviceContext::SetWindowExt(int cx, int cy) {
    const Size previous = std::exchange(m_windowExt, Size{cx, cy});
    StateChanged();
    return previous;
}

Size DeviceContext::SetViewportExt(int cx, int cy) {
    const Size previous = std::exchange(m_viewportExt, Size{cx, cy});
    StateChanged();
    return previous;
}

Point DeviceContext::SetViewportOrg(int x, int y) {
    const Point previous = std::exchange(m_viewportOrg, Point{x, y});
    StateChanged();
    return previous;
}

// Maps logical to device coordinates. Modes other than MM_ISOTROPIC only shift, at scale 1; a zero
// window extent does the same and avoids a division by zero.
QTransform DeviceContext::Transform() const {
    double sx = 1.0;
    double sy = 1.0;
    if (m_mapMode == MM_ISOTROPIC && m_windowExt.cx != 0 && m_windowExt.cy != 0) {
        const double rx = static_cast<double>(m_viewportExt.cx) / m_windowExt.cx;
        const double ry = static_cast<double>(m_viewportExt.cy) / m_windowExt.cy;
        // The smaller ratio serves both axes, so shapes keep their proportions, and each axis
        // keeps its own sign. Window 100 x 100 with viewport 300 x -200 gives ratios 3 and -2,
        // hence scales 2 and -2.
        const double scale = std::min(std::abs(rx), std::abs(ry));
        sx = rx < 0 ? -scale : scale;
        sy = ry < 0 ? -scale : scale;
    }
    // The shift puts the window origin on the viewport origin: with origins 5 and 10 and scale 2
    // it is 10 - 5 * 2 = 0, and logical 5 lands on 10.
    return QTransform(sx, 0, 0, sy, m_viewportOrg.x - m_windowOrg.x * sx, m_viewportOrg.y - m_windowOrg.y * sy);
}

// The extents are not compared, because they have no effect in MM_TEXT, which is required here.
bool DeviceContext::HasInitialState() const {
    return m_attr == Attributes{} && m_windowOrg == Point{} && m_viewportOrg == Point{} && m_mapMode == MM_TEXT &&
           !m_hasClip && m_position == Point{};
}

void DeviceContext::SetClipRect(const Rect &clip) {
    m_clip = clip;
    m_hasClip = true;
    StateChanged();
}

void DeviceContext::ClearClip() {
    m_hasClip = false;
    StateChanged();
}

Point DeviceContext::MoveTo(int x, int y) {
    return std::exchange(m_position, Point{x, y});
}

void DeviceContext::LineTo(int x, int y) {
    // The position moves even with a null pen, so the next line starts from the right point.
    const Point from = std::exchange(m_position, Point{x, y});
    if (m_attr.pen.style != PS_NULL)
        DrawLine(from, m_position);
}

// ---- PainterDC ----

PainterDC::PainterDC(QImage &image) : PainterDC(static_cast<QPaintDevice &>(image), false) {}

namespace {

// Both formats store a pixel as a 32-bit 0xAARRGGBB word, and an opaque colour is the same in
// either, so Fill can write it without conversion.
bool settableFormat(const QImage &image) {
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

PainterDC::PainterDC(QPaintDevice &device, bool printing) : DeviceContext(printing) {
    m_painter.begin(&device);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    // The painter has made the image its own (detached) by now; its memory stays where it is while
    // the painter draws on it, so both write to the same pixels.
    if (m_painter.isActive() && device.devType() == QInternal::Image) {
        auto *image = static_cast<QImage *>(&device);
        if (settableFormat(*image) && !image->isNull()) {
            m_image = image;
            m_bits = image->bits();
            m_bytesPerLine = image->bytesPerLine();
        }
    }
    // Must come last: it derives the drawing route from m_image, which is set just above.
    StateChanged();
}

PainterDC::~PainterDC() {
    // The painter lets go of the device before the callback runs, so the callback can use the
    // finished picture.
    m_painter.end();
    if (m_finished && !m_touched.isEmpty())
        m_finished(m_touched);
}

// Brings the painter in line with the mapping, clip and raster mode, then works out which route
// drawing takes. Fill, Touch and DrawLine rely on the flags set here, so a change to any of these
// settings has to end in this call.
void PainterDC::StateChanged() {
    if (!m_painter.isActive())
        return;
    const QTransform transform = Transform();
    // Set before the clip, because QPainter reads a clip rectangle in the coordinates of the
    // current transform.
    m_painter.setTransform(transform);
    if (HasClip())
        m_painter.setClipRect(qRect(ClipRect()));
    else
        m_painter.setClipping(false);
    ApplyRaster();
    // True when one logical unit is exactly one device pixel: scale 1, no rotation and a
    // whole-number shift. Mapping is then just adding m_offset.
    m_pixelExact = transform.m11() == 1.0 && transform.m22() == 1.0 && transform.m12() == 0.0 &&
                   transform.m21() == 0.0 && transform.dx() == static_cast<int>(transform.dx()) &&
                   transform.dy() == static_cast<int>(transform.dy());
    m_offset = m_pixelExact ? QPoint(static_cast<int>(transform.dx()), static_cast<int>(transform.dy())) : QPoint();
    const QRect clip = qRect(ClipRect());
    const bool plainClip = !HasClip() || (clip.width() >= 0 && clip.height() >= 0);
    // Direct writes replace pixels, so they cannot serve XOR. An inverted clip rectangle is left
    // to the painter as well.
    m_direct = m_image && m_pixelExact && GetROP2() != R2_XORPEN && plainClip;
    // Cut to the image, so that Fill cannot write outside its memory.
    if (m_direct)
        m_deviceClip = HasClip() ? m_image->rect() & clip.translated(m_offset) : m_image->rect();
}

void PainterDC::ApplyRaster() {
    m_painter.setCompositionMode(GetROP2() == R2_XORPEN ? QPainter::RasterOp_SourceXorDestination
                                                        : QPainter::CompositionMode_SourceOver);
}

// Notes an area as drawn, in device pixels. The clip is not applied, so the area may be larger
// than what really changed.
void PainterDC::Touch(const QRect &logical) {
    if (!m_pixelExact || logical.left() < -kFar || logical.top() < -kFar || logical.right() >= kFar ||
        logical.bottom() >= kFar) {
        Touch(QRectF(logical));
        return;
    }
    if (logical.isEmpty())
        return;
    const QRect device = logical.translated(m_offset);
    // Back to exclusive edges: QRect::right() would be one less than left + width.
    const Rect touched{device.left(), device.top(), device.left() + device.width(), device.top() + device.height()};
    m_touched = m_touched.united(touched);
    if (m_trackPlaces)
        AddPlace(touched);
}

void PainterDC::Touch(const QRectF &logical) {
    // Cut before mapping, so that huge coordinates do not overflow when turned into integers.
    const QRectF near = logical.intersected(QRectF(-kFar, -kFar, 2.0 * kFar, 2.0 * kFar));
    if (near.isEmpty())
        return;
    // Rounds outwards so that partly covered pixels count: 1 to 3 at scale 1.5 maps to 1.5 to 4.5
    // and becomes 1 to 5.
    const QRect device = m_painter.transform().mapRect(near).toAlignedRect();
    const Rect touched{device.left(), device.top(), device.left() + device.width(), device.top() + device.height()};
    m_touched = m_touched.united(touched);
    if (m_trackPlaces)
        AddPlace(touched);
}

namespace {

// Dashes of a grid line and the bars of a curve are a few pixels apart.
constexpr int kPlaceGap = 4;

// Computed in 64 bits, since the product of two large sides does not fit an int.
long long area(const Rect &r) {
    return static_cast<long long>(r.width()) * r.height();
}

// Near, and together they take hardly more room than apart (a label beside a pane stays apart
// from it, or the pane's place would take in the room beside the label).
bool near(const Rect &a, const Rect &b) {
    if (!(a.left - kPlaceGap <= b.right && b.left - kPlaceGap <= a.right && a.top - kPlaceGap <= b.bottom &&
          b.top - kPlaceGap <= a.bottom))
        return false;
    const Rect both = a.united(b);
    // Two 10 x 10 squares 2 pixels apart join: 22 * 10 = 220 is within 100 + 100 + 4 * 22 = 288. A
    // 10 x 10 label 2 pixels beside a 10 x 100 pane does not: 22 * 100 = 2200 exceeds 100 + 1000 +
    // 4 * 100 = 1500.
    return area(both) <= area(a) + area(b) + kPlaceGap * std::max(both.width(), both.height());
}

} // namespace

// A new place joins every place near it, and what they make joins on.
void PainterDC::AddPlace(Rect place) {
    // Within the newest place (the next dash of a grid line, the next bar of a curve) and near no
    // other: joining would give the same places in the same order.
    if (!m_places.empty() && m_places.back().united(place) == m_places.back() &&
        std::none_of(m_places.begin(), m_places.end() - 1, [&](const Rect &other) { return near(other, place); }))
        return;
    // The search restarts after a join, because the grown place may now be near one that was
    // passed over. Each join removes an entry, so the loop ends.
    for (bool joined = true; joined;) {
        joined = false;
        for (auto it = m_places.begin(); it != m_places.end(); ++it)
            if (near(*it, place)) {
                place = place.united(*it);
                m_places.erase(it);
                joined = true;
                // The erase invalidates the iterator, so the inner loop cannot go on.
                break;
            }
    }
    // The newest place goes to the back, where the shortcut above looks for it.
    m_places.push_back(place);
}

// Clears the total area too, so the callback at destruction reports only what is drawn after the
// last take.
std::vector<Rect> PainterDC::TakeTouchedPlaces() {
    m_touched = Rect{};
    return std::exchange(m_places, {});
}

// Fills without noting the area; callers do that through Touch. The direct route writes the rows
// itself, the other leaves mapping, clip and raster mode to the painter.
void PainterDC::Fill(const QRect &logical, COLORREF colour) {
    if (!m_direct) {
        m_painter.fillRect(logical, colourFromRef(colour));
        return;
    }
    const QRect device = logical.translated(m_offset) & m_deviceClip;
    if (device.isEmpty())
        return;
    // Swaps red and blue into QRgb order and makes the pixel opaque: 0x00336699 becomes
    // 0xFF996633.
    const QRgb pixel = 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    for (int y = device.top(); y <= device.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb *>(m_bits + y * m_bytesPerLine) + device.left(), device.width(), pixel);
}

// Bresenham from one point towards the other, the last point left out; neighbouring pixels of a
// row or a column go out as one span so that long axis lines cost one fill.
void PainterDC::DrawLine(Point from, Point to) {
    // With m_drawing off the drawing calls do nothing, while text measuring and MoveTo still work.
    if (!m_drawing)
        return;
    if (from == to)
        return;
    const COLORREF colour = CurrentPen().colour;
    if (!m_pixelExact || far(from) || far(to)) {
        // One unit is added on the right and bottom so that the pixels at the end coordinates are
        // covered.
        Touch(QRectF(QPointF(std::min(from.x, to.x), std::min(from.y, to.y)),
                     QPointF(std::max(from.x, to.x) + 1.0, std::max(from.y, to.y) + 1.0)));
        // Width 0 is a cosmetic pen, one device pixel wide at any scale.
        m_painter.setPen(QPen(colourFromRef(colour), 0, Qt::SolidLine, Qt::FlatCap));
        m_painter.drawLine(QLineF(from.x, from.y, to.x, to.y));
        return;
    }
    Touch(QRect(QPoint(std::min(from.x, to.x), std::min(from.y, to.y)),
                QPoint(std::max(from.x, to.x), std::max(from.y, to.y))));
    if (from.y == to.y) {
        // The start is drawn and the end is not, in either direction: 2 to 5 fills 2, 3, 4, and 5
        // to 2 fills 3, 4, 5.
        const int left = from.x < to.x ? from.x : to.x + 1;
        Fill(QRect(left, from.y, std::abs(to.x - from.x), 1), colour);
        return;
    }
    if (from.x == to.x) {
        const int top = from.y < to.y ? from.y : to.y + 1;
        Fill(QRect(from.x, top, 1, std::abs(to.y - from.y)), colour);
        return;
    }
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    // dy is kept negative, so one error term serves both axes. From (0,0) to (4,1) it starts at 4
    // - 1 = 3, and the pixels are (0,0), (1,0), (2,1), (3,1), sent out as two spans of two.
    int error = dx + dy;
    int x = from.x;
    int y = from.y;
    QRect run(x, y, 1, 1);
    while (true) {
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
        // Leaving before the end point is added means joined segments share no pixel, so an XOR
        // polyline does not cancel itself at its corners.
        if (x == to.x && y == to.y)
            break;
        // A run grows only along one row or one column; a diagonal step ends it.
        if (y == run.top() && run.height() == 1 && (x == run.left() - 1 || x == run.right() + 1)) {
            run = run.united(QRect(x, y, 1, 1));
        } else if (x == run.left() && run.width() == 1 && (y == run.top() - 1 || y == run.bottom() + 1)) {
            run = run.united(QRect(x, y, 1, 1));
        } else {
            Fill(run, colour);
            run = QRect(x, y, 1, 1);
        }
    }
    // The last run is still pending when the loop ends.
    Fill(run, colour);
}

void PainterDC::FillRect(const Rect &rect, COLORREF colour) {
    if (!m_drawing)
        return;
    if (rect.isEmpty())
        return;
    Fill(qRect(rect), colour);
    Touch(qRect(rect));
}

// Four sides that never share a pixel, so an XOR outline drawn twice leaves nothing behind.
void PainterDC::Outline(const Rect &rect, COLORREF colour) {
    if (rect.isEmpty())
        return;
    const QRect r = qRect(rect);
    const int w = r.width();
    const int h = r.height();
    if (!m_pixelExact) {
        m_painter.setPen(QPen(colourFromRef(colour), 0, Qt::SolidLine, Qt::FlatCap));
        m_painter.setBrush(Qt::NoBrush);
        // One less in each direction, because drawRect strokes its right and bottom lines at left
        // + width and top + height.
        m_painter.drawRect(QRect(r.left(), r.top(), w - 1, h - 1));
    } else {
        Fill(QRect(r.left(), r.top(), w, 1), colour);
        // A one-row rectangle would otherwise have its row drawn twice, which XOR would erase.
        if (h > 1)
            Fill(QRect(r.left(), r.bottom(), w, 1), colour);
        if (h > 2) {
            // The sides leave out the corner rows: a 5 x 4 rectangle takes 5 + 5 + 2 + 2 = 14
            // pixels, each once.
            Fill(QRect(r.left(), r.top() + 1, 1, h - 2), colour);
            if (w > 1)
                Fill(QRect(r.right(), r.top() + 1, 1, h - 2), colour);
        }
    }
    Touch(qRect(rect));
}

void PainterDC::FrameRect(const Rect &rect, COLORREF colour) {
    if (!m_drawing)
        return;
    Outline(rect, colour);
}

void PainterDC::Rectangle(const Rect &rect) {
    if (!m_drawing)
        return;
    if (rect.isEmpty())
        return;
    const bool outlined = CurrentPen().style != PS_NULL;
    if (CurrentBrush().style != BS_NULL) {
        // With an outline the fill stays one pixel inside, so the two do not overlap under XOR. A
        // rectangle at most 2 pixels wide or high then has no inside to fill.
        const Rect inside = outlined ? Rect{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1} : rect;
        if (!inside.isEmpty())
            Fill(qRect(inside), CurrentBrush().colour);
    }
    if (outlined)
        Outline(rect, CurrentPen().colour);
    // Needed when there is no outline, since Outline does not get to note the area then.
    Touch(qRect(rect));
}

namespace {

void setShapeTools(QPainter &painter, const Pen &pen, const Brush &brush) {
    painter.setPen(pen.style == PS_NULL ? QPen(Qt::NoPen) : QPen(colourFromRef(pen.colour), 0));
    painter.setBrush(brush.style == BS_NULL ? QBrush(Qt::NoBrush) : QBrush(colourFromRef(brush.colour)));
}

} // namespace

void PainterDC::RoundRect(const Rect &rect, int cornerWidth, int cornerHeight) {
    if (!m_drawing)
        return;
    if (rect.isEmpty())
        return;
    setShapeTools(m_painter, CurrentPen(), CurrentBrush());
    // Shrunk by one because Qt's outline runs along the right and bottom edges; the corner sizes
    // are full widths, and Qt wants radii.
    m_painter.drawRoundedRect(qRect(rect).adjusted(0, 0, -1, -1), cornerWidth / 2.0, cornerHeight / 2.0);
    Touch(qRect(rect));
}

void PainterDC::Ellipse(const Rect &rect) {
    if (!m_drawing)
        return;
    if (rect.isEmpty())
        return;
    setShapeTools(m_painter, CurrentPen(), CurrentBrush());
    m_painter.drawEllipse(qRect(rect).adjusted(0, 0, -1, -1));
    Touch(qRect(rect));
}

void PainterDC::Polygon(const std::vector<Point> &points) {
    if (!m_drawing)
        return;
    if (points.size() < 2)
        return;
    QPolygon polygon;
    for (const Point &p : points)
        polygon << QPoint(p.x, p.y);
    if (CurrentBrush().style != BS_NULL) {
        // The fill is drawn without a pen; the sides follow through DrawLine to get the same
        // pixels as other lines.
        setShapeTools(m_painter, Pen{PS_NULL}, CurrentBrush());
        m_painter.drawPolygon(polygon);
    }
    if (CurrentPen().style != PS_NULL) {
        // The modulo closes the shape from the last point to the first. DrawLine omits its end, so
        // each corner is drawn by the side that starts there.
        for (size_t i = 0; i < points.size(); ++i)
            DrawLine(points[i], points[(i + 1) % points.size()]);
    }
    Touch(QRectF(polygon.boundingRect()).adjusted(0, 0, 1, 1));
}

// A selected font with its Qt font, metrics and the text widths measured so far. The metrics are
// built from qfont, so qfont must stay declared before them.
struct PainterDC::MeasuredFont {
    explicit MeasuredFont(const Font &selected) : font(selected), qfont(qFontFor(selected)), metrics(qfont) {}
    Font font;
    QFont qfont;
    QFontMetrics metrics;
    QHash<QString, int> advances;
};

// Finds the entry for the current font or adds one. Entries are held by pointer, so a returned
// reference survives later additions.
PainterDC::MeasuredFont &PainterDC::SelectedFont() {
    for (const auto &known : m_fonts)
        if (known->font == CurrentFont())
            return *known;
    return *m_fonts.emplace_back(std::make_unique<MeasuredFont>(CurrentFont()));
}

// Measures a text once per font and then answers from the table, which only grows while the
// context lives.
int PainterDC::Advance(MeasuredFont &font, const QString &text) {
    if (auto found = font.advances.constFind(text); found != font.advances.constEnd())
        return *found;
    const int advance = font.metrics.horizontalAdvance(text);
    font.advances.insert(text, advance);
    return advance;
}

TextMetrics PainterDC::GetTextMetrics() {
    const QFontMetrics &metrics = SelectedFont().metrics;
    return {metrics.ascent() + metrics.descent(), metrics.ascent(), metrics.descent()};
}

Size PainterDC::GetTextExtent(const QString &text) {
    MeasuredFont &font = SelectedFont();
    return {Advance(font, text), font.metrics.ascent() + font.metrics.descent()};
}

namespace {

// The top-left of the text cell for a reference point and an alignment.
Point cellOrigin(int x, int y, unsigned align, const Size &extent, int ascent) {
    const unsigned horizontal = align & kTextAlignHorizontal;
    const unsigned vertical = align & kTextAlignVertical;
    // With x = 100 and a width of 31, centred text starts at 100 - 15 = 85 and right-aligned text
    // at 69.
    const int left = horizontal == TA_CENTER ? x - extent.cx / 2 : (horizontal == TA_RIGHT ? x - extent.cx : x);
    // A baseline at y = 50 with ascent 12 puts the top of the cell at 38.
    const int top = vertical == TA_BASELINE ? y - ascent : (vertical == TA_BOTTOM ? y - extent.cy : y);
    return {left, top};
}

} // namespace

// Text is never drawn in the XOR mode: the raster mode applies to pens and brushes only.
void PainterDC::TextOut(int x, int y, const QString &text) {
    if (!m_drawing)
        return;
    MeasuredFont &font = SelectedFont();
    const QFontMetrics &metrics = font.metrics;
    const Size extent{Advance(font, text), metrics.ascent() + metrics.descent()};
    const Point origin = cellOrigin(x, y, GetTextAlign(), extent, metrics.ascent());
    const QRect cell(origin.x, origin.y, extent.cx, extent.cy);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (GetBkMode() == OPAQUE)
        m_painter.fillRect(cell, colourFromRef(GetBkColor()));
    m_painter.setFont(font.qfont);
    m_painter.setPen(colourFromRef(GetTextColor()));
    // drawText takes the baseline, so the ascent is added back to the top of the cell.
    m_painter.drawText(QPoint(origin.x, origin.y + metrics.ascent()), text);
    // Restores the mode selected by SetROP2, or later shapes would ignore XOR.
    ApplyRaster();
    Touch(cell);
}

void PainterDC::DrawImage(int x, int y, const QImage &image) {
    if (!m_drawing)
        return;
    // Like text, images are drawn over the picture even in XOR mode, and the mode is restored
    // afterwards.
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.drawImage(QPoint(x, y), image);
    ApplyRaster();
    Touch(QRectF(x, y, image.width(), image.height()));
}

// ---- RecordingDC ----

std::vector<DrawCall> RecordingDC::CallsOf(DrawCall::Kind kind) const {
    std::vector<DrawCall> result;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(result),
                 [kind](const DrawCall &call) { return call.kind == kind; });
    return result;
}

// Appends a call with a snapshot of the current state, so later setter calls do not alter it.
// Callers fill in the shape through the reference before the next Add.
DrawCall &RecordingDC::Add(DrawCall::Kind kind) {
    DrawCall &call = m_calls.emplace_back();
    call.kind = kind;
    call.pen = CurrentPen();
    call.brush = CurrentBrush();
    call.textColour = GetTextColor();
    call.bkColour = GetBkColor();
    call.bkMode = GetBkMode();
    call.textAlign = GetTextAlign();
    call.font = CurrentFont();
    call.rop = GetROP2();
    call.clipped = HasClip();
    call.clip = ClipRect();
    return call;
}

// Records logical coordinates. LineTo filters out null pens before coming here, so such lines
// leave no call.
void RecordingDC::DrawLine(Point from, Point to) {
    Add(DrawCall::Line).points = {from, to};
}

void RecordingDC::FillRect(const Rect &rect, COLORREF colour) {
    DrawCall &call = Add(DrawCall::Fill);
    call.rect = rect;
    call.colour = colour;
}

void RecordingDC::FrameRect(const Rect &rect, COLORREF colour) {
    DrawCall &call = Add(DrawCall::Frame);
    call.rect = rect;
    call.colour = colour;
}

void RecordingDC::Rectangle(const Rect &rect) {
    Add(DrawCall::Rectangle).rect = rect;
}

void RecordingDC::RoundRect(const Rect &rect, int cornerWidth, int cornerHeight) {
    DrawCall &call = Add(DrawCall::RoundRect);
    call.rect = rect;
    // The corner size travels as the only point of the call.
    call.points = {Point{cornerWidth, cornerHeight}};
}

void RecordingDC::Ellipse(const Rect &rect) {
    Add(DrawCall::Ellipse).rect = rect;
}

void RecordingDC::Polygon(const std::vector<Point> &points) {
    Add(DrawCall::Polygon).points = points;
}

void RecordingDC::TextOut(int x, int y, const QString &text) {
    DrawCall &call = Add(DrawCall::Text);
    call.points = {Point{x, y}};
    call.text = text;
}

// Made-up metrics that do not depend on installed fonts, so recordings are repeatable. Without a
// font height it uses 16, split into ascent 13 and descent 3.
TextMetrics RecordingDC::GetTextMetrics() {
    const int height = CurrentFont().height > 0 ? CurrentFont().height : 16;
    return {height, height - height / 5, height / 5};
}

Size RecordingDC::GetTextExtent(const QString &text) {
    const int height = GetTextMetrics().height;
    // Each UTF-16 unit counts as half the height: four units at height 16 measure 32 x 16.
    return {static_cast<int>(text.size()) * std::max(1, height / 2), height};
}

void RecordingDC::DrawImage(int x, int y, const QImage &image) {
    DrawCall &call = Add(DrawCall::Image);
    call.points = {Point{x, y}};
    // Only the place and size are kept, not the pixels.
    call.rect = Rect{x, y, x + image.width(), y + image.height()};
}

} // namespace platform::ui
