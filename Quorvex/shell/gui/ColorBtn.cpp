// The colour button's drawing: face, raised or pressed edge, focus marks and the bold text.
#include "Quorvex/shell/gui/ColorBtn.h"

#include <QPainter>
#include <QStyleOptionButton>

#include "Quorvex/shell/gui/QtLogFont.h"

namespace {

// Paints the button entirely by hand, in an order where each layer may cover the one before: face,
// edge, focus marks, text. The state is read from the widget on each paint, and a new face colour
// is only stored and followed by a repaint request.
const QColor kGrey(150, 150, 150);

} // namespace

CColorBtn::CColorBtn(QWidget *parent) : QPushButton(parent), m_faceColour(RGBColour(144, 200, 255)) {
    m_font = QFont(QStringLiteral("SimSun"));
    m_font.setPointSize(10);
    m_font.setWeight(QFont::Bold);
}

void CColorBtn::SetFaceColour(COLORREF colour) {
    m_faceColour = colour;
    update();
}

QRect CColorBtn::TextRect(bool pressed) const {
    QRect r = m_singleLine ? rect() : rect().adjusted(3, 3, -3, -3);
    if (pressed)
        r.translate(1, 1);
    return r;
}

void CColorBtn::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect r = rect();
    const bool pressed = isDown() || isChecked();
    const bool focused = hasFocus();
    painter.fillRect(r, shell::colourFromRef(m_faceColour));
    painter.setBrush(Qt::NoBrush);
    if (pressed) {
        painter.setPen(kGrey);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height. On a button 100
        // wide the line runs from x 1 to 98, one pixel inside both edges.
        painter.drawRect(r.adjusted(1, 1, -2, -2));
    } else {
        // With focus the edge moves in by one pixel, or the black outline drawn below would cover
        // it.
        const QRect e = focused ? r.adjusted(1, 1, -1, -1) : r;
        painter.setPen(Qt::white);
        painter.drawLine(e.topLeft(), e.topRight());
        painter.drawLine(e.topLeft(), e.bottomLeft());
        // Grey comes after white, so the two corners the lines share end up grey.
        painter.setPen(kGrey);
        painter.drawLine(e.bottomLeft(), e.bottomRight());
        painter.drawLine(e.topRight(), e.bottomRight());
    }
    if (focused) {
        painter.setPen(Qt::black);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(QPen(kGrey, 1, Qt::DotLine));
        painter.drawRect(r.adjusted(3, 3, -4, -4));
    }
    painter.setFont(m_font);
    const int flags = Qt::AlignHCenter | (m_singleLine ? Qt::AlignVCenter | Qt::TextSingleLine : Qt::TextWordWrap);
    const QRect textRect = TextRect(pressed);
    if (!isEnabled()) {
        // A white copy one pixel down and right, then grey on top, makes disabled text look
        // engraved.
        painter.setPen(Qt::white);
        painter.drawText(textRect.translated(1, 1), flags, text());
        painter.setPen(kGrey);
    } else {
        painter.setPen(palette().color(QPalette::ButtonText));
    }
    painter.drawText(textRect, flags, text());
}
