// The device context that drawing code written against the old GDI model paints through: a pen, a
// brush and a font selected by value (selecting returns the previous one, so nothing shared can
// outlive its user), text and background colours, alignment and background mode, the XOR raster
// mode, a window origin, an isotropic mapping for printing, and a clip rectangle. Rectangles keep
// exclusive right and bottom edges and a line never paints its end point. PainterDC draws with a
// QPainter, RecordingDC keeps a list of the calls for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>

#include "platform/core/Rect.h"

namespace platform::ui {

using COLORREF = uint32_t;

// 0x00BBGGRR to an opaque QColor.
QColor colourFromRef(COLORREF colour);
// The COLORREF of an RGB32 pixel value.
COLORREF refFromPixel(QRgb pixel);

enum PenStyle : int { PS_SOLID = 0, PS_NULL = 5 };
enum BrushStyle : int { BS_SOLID = 0, BS_NULL = 1 };
enum TextAlign : unsigned {
    TA_LEFT = 0,
    TA_TOP = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};
constexpr unsigned kTextAlignHorizontal = 6;
constexpr unsigned kTextAlignVertical = 24;
enum BackgroundMode : int { TRANSPARENT = 1, OPAQUE = 2 };
enum RasterMode : int { R2_XORPEN = 7, R2_COPYPEN = 13 };
enum MappingMode : int { MM_TEXT = 1, MM_ISOTROPIC = 7 };

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
    friend bool operator==(const Pen &, const Pen &) = default;
};

struct Brush {
    int style = BS_SOLID;
    COLORREF colour = 0xFFFFFF;
    friend bool operator==(const Brush &, const Brush &) = default;
};

// A font as the drawing code asks for it. height is the cell height in pixels (ascent plus
// descent); 0 is the application's font. The face goes through the program's substitutions.
struct Font {
    QString face;
    int height = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const Font &, const Font &) = default;
};

// The Qt font whose ascent plus descent is the cell height asked for (never taller).
QFont qFontFor(const Font &font);

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size &, const Size &) = default;
};

struct TextMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
};

class DeviceContext {
public:
    explicit DeviceContext(bool printing = false) : m_printing(printing) {}
    virtual ~DeviceContext() = default;
    DeviceContext(const DeviceContext &) = delete;
    DeviceContext &operator=(const DeviceContext &) = delete;

    // Selected objects and attributes; each setter returns what was there before.
    Pen SelectPen(const Pen &pen);
    Brush SelectBrush(const Brush &brush);
    Font SelectFont(const Font &font);
    const Pen &CurrentPen() const { return m_attr.pen; }
    const Brush &CurrentBrush() const { return m_attr.brush; }
    const Font &CurrentFont() const { return m_attr.font; }
    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_attr.textColour; }
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_attr.bkColour; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_attr.bkMode; }
    unsigned SetTextAlign(unsigned align);
    unsigned GetTextAlign() const { return m_attr.textAlign; }
    int SetROP2(int mode);
    int GetROP2() const { return m_attr.rop; }

    // Coordinates: device = (logical - window origin) * scale + viewport origin, the scale 1 in
    // MM_TEXT and the smaller of the two extent ratios (each keeping its sign) in MM_ISOTROPIC.
    Point SetWindowOrg(int x, int y);
    Point GetWindowOrg() const { return m_windowOrg; }
    int SetMapMode(int mode);
    int GetMapMode() const { return m_mapMode; }
    Size SetWindowExt(int cx, int cy);
    Size SetViewportExt(int cx, int cy);
    Point SetViewportOrg(int x, int y);
    QTransform Transform() const;

    // Clipping in logical coordinates; nothing is drawn outside while it is set.
    void SetClipRect(const Rect &clip);
    void ClearClip();
    bool HasClip() const { return m_hasClip; }
    const Rect &ClipRect() const { return m_clip; }

    bool IsPrinting() const { return m_printing; }
    // Nothing selected or set since the context was made: default objects and attributes, the
    // plain mapping with both origins at 0, no clip, the position at 0.
    bool HasInitialState() const;

    // The current position for LineTo.
    Point MoveTo(int x, int y);
    Point CurrentPosition() const { return m_position; }
    // A line in the current pen from the current position to (x, y), which becomes the current
    // position; the end point itself is not painted.
    void LineTo(int x, int y);

    // The primitives. Rectangles are exclusive of their right and bottom edges.
    virtual void FillRect(const Rect &rect, COLORREF colour) = 0;
    // A one-pixel outline just inside the rectangle, in the colour given.
    virtual void FrameRect(const Rect &rect, COLORREF colour) = 0;
    // Filled with the brush, outlined just inside with the pen.
    virtual void Rectangle(const Rect &rect) = 0;
    virtual void RoundRect(const Rect &rect, int cornerWidth, int cornerHeight) = 0;
    virtual void Ellipse(const Rect &rect) = 0;
    // Filled with the brush, every edge outlined with the pen.
    virtual void Polygon(const std::vector<Point> &points) = 0;
    // Text at a point by the alignment: left, right or centre, and top, bottom or baseline. In the
    // opaque mode the text cell is filled with the background colour first.
    virtual void TextOut(int x, int y, const QString &text) = 0;
    virtual Size GetTextExtent(const QString &text) = 0;
    virtual TextMetrics GetTextMetrics() = 0;
    virtual void DrawImage(int x, int y, const QImage &image) = 0;

protected:
    virtual void DrawLine(Point from, Point to) = 0;
    virtual void StateChanged() {}

private:
    // The selected objects and attributes, at their defaults when made.
    struct Attributes {
        Pen pen;
        Brush brush;
        Font font;
        COLORREF textColour = 0;
        COLORREF bkColour = 0xFFFFFF;
        int bkMode = OPAQUE;
        unsigned textAlign = TA_LEFT | TA_TOP;
        int rop = R2_COPYPEN;
        friend bool operator==(const Attributes &, const Attributes &) = default;
    };
    Attributes m_attr;
    Point m_windowOrg;
    Point m_viewportOrg;
    int m_mapMode = MM_TEXT;
    Size m_windowExt{1, 1};
    Size m_viewportExt{1, 1};
    Rect m_clip;
    bool m_hasClip = false;
    bool m_printing = false;
    Point m_position;
};

// Draws on a QImage (RGB32, one logical pixel per pixel) or on any paint device (a printer).
// While the mapping is a plain translation, lines and outlines are set pixel by pixel so that the
// rules above hold exactly; under a scaling mapping (printing) Qt's cosmetic pen draws them. On an
// RGB32 or premultiplied ARGB32 image under a plain translation, opaque fills (lines, outlines,
// rectangles) are written into the image's memory directly: the picture is the one QPainter's
// fill gives, at a small part of its cost per call, which a chart with thousands of short lines
// pays.
class PainterDC : public DeviceContext {
public:
    explicit PainterDC(QImage &image);
    PainterDC(QPaintDevice &device, bool printing);
    ~PainterDC() override;

    // Called with the device rectangle touched when the context goes (the owner-window DC uses
    // it to schedule a repaint of that part).
    void OnFinished(std::function<void(const Rect &touched)> callback) { m_finished = std::move(callback); }
    // Device pixels touched so far.
    const Rect &Touched() const { return m_touched; }
    // The places touched since the last call, a few rectangles whose union holds every pixel
    // touched (drawings a few pixels apart share one); the count starts again from nothing.
    std::vector<Rect> TakeTouchedPlaces();
    // Places are kept only while asked for (they cost a little on every drawing).
    void TrackPlaces(bool on) { m_trackPlaces = on; }
    // While drawing is off the primitives paint and touch nothing, but the selected objects, the
    // attributes and the current position change as usual: a painter can run a paint's calls
    // twice and draw a different part of them each time.
    void SetDrawing(bool on) { m_drawing = on; }
    bool IsDrawing() const { return m_drawing; }

    void FillRect(const Rect &rect, COLORREF colour) override;
    void FrameRect(const Rect &rect, COLORREF colour) override;
    void Rectangle(const Rect &rect) override;
    void RoundRect(const Rect &rect, int cornerWidth, int cornerHeight) override;
    void Ellipse(const Rect &rect) override;
    void Polygon(const std::vector<Point> &points) override;
    void TextOut(int x, int y, const QString &text) override;
    Size GetTextExtent(const QString &text) override;
    TextMetrics GetTextMetrics() override;
    void DrawImage(int x, int y, const QImage &image) override;

protected:
    void DrawLine(Point from, Point to) override;
    void StateChanged() override;

private:
    void ApplyRaster();
    void Touch(const QRect &logical);
    void Touch(const QRectF &logical);
    void AddPlace(Rect place);
    void Outline(const Rect &rect, COLORREF colour);
    // An opaque fill of a rectangle in logical coordinates, within the clip.
    void Fill(const QRect &logical, COLORREF colour);
    // The selected font as Qt has it, with the widths of the texts measured in it so far: a
    // label is measured and then drawn, and the same labels recur in a paint.
    struct MeasuredFont;
    MeasuredFont &SelectedFont();
    static int Advance(MeasuredFont &font, const QString &text);

    QPainter m_painter;
    // The image whose memory fills may set directly (null on any other device or format).
    QImage *m_image = nullptr;
    uchar *m_bits = nullptr;
    qsizetype m_bytesPerLine = 0;
    // Kept by StateChanged: the mapping is a plain translation by m_offset; fills go straight into
    // the image's memory, within m_deviceClip (device pixels).
    bool m_pixelExact = true;
    bool m_direct = false;
    QPoint m_offset;
    QRect m_deviceClip;
    std::vector<std::unique_ptr<MeasuredFont>> m_fonts;
    Rect m_touched;
    std::vector<Rect> m_places;
    bool m_drawing = true;
    bool m_trackPlaces = false;
    std::function<void(const Rect &)> m_finished;
};

// One drawing call as a test reads it: what was drawn with the state it was drawn in.
struct DrawCall {
    enum Kind { Line, Fill, Frame, Rectangle, RoundRect, Ellipse, Polygon, Text, Image };
    Kind kind = Line;
    std::vector<Point> points; // line: from, to; polygon: its vertices; text and image: the point
    Rect rect;
    COLORREF colour = 0; // Fill and Frame
    Pen pen;
    Brush brush;
    QString text;
    COLORREF textColour = 0;
    COLORREF bkColour = 0;
    int bkMode = OPAQUE;
    unsigned textAlign = 0;
    Font font;
    int rop = R2_COPYPEN;
    bool clipped = false;
    Rect clip;
};

// Records the calls instead of drawing. Text is measured by a fixed rule so that tests do not
// depend on fonts: every character is half the cell height wide; the cell is the font's height
// (16 for the default font) with a fifth of it below the baseline.
class RecordingDC : public DeviceContext {
public:
    explicit RecordingDC(bool printing = false) : DeviceContext(printing) {}

    const std::vector<DrawCall> &Calls() const { return m_calls; }
    std::vector<DrawCall> CallsOf(DrawCall::Kind kind) const;
    void Clear() { m_calls.clear(); }

    void FillRect(const Rect &rect, COLORREF colour) override;
    void FrameRect(const Rect &rect, COLORREF colour) override;
    void Rectangle(const Rect &rect) override;
    void RoundRect(const Rect &rect, int cornerWidth, int cornerHeight) override;
    void Ellipse(const Rect &rect) override;
    void Polygon(const std::vector<Point> &points) override;
    void TextOut(int x, int y, const QString &text) override;
    Size GetTextExtent(const QString &text) override;
    TextMetrics GetTextMetrics() override;
    void DrawImage(int x, int y, const QImage &image) override;

protected:
    void DrawLine(Point from, Point to) override;

private:
    DrawCall &Add(DrawCall::Kind kind);

    std::vector<DrawCall> m_calls;
};

} // namespace platform::ui
