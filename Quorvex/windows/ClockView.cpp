/*
 * Paints the current time as large centred digits. A timer started by OnInitialUpdate requests a
 * repaint each second, and every paint reads the system time afresh, so a late tick delays the
 * display but adds no lasting error.
 */
#include "Quorvex/windows/ClockView.h"

#include <QPainter>
#include <QTime>

#include "Quorvex/windows/ClockFace.h"

CClockView::CClockView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("146"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void CClockView::OnInitialUpdate() {
    m_timer.start();
}

// A new font only when the height changed: widening the window keeps the digits as they are.
void CClockView::fitFont() {
    const int height = rect().height();
    if (height == m_fontBasis)
        return;
    // Recorded before the size check, so a window too low for digits is not worked out again on
    // each paint.
    m_fontBasis = height;
    m_font.reset();
    const int points = ClockDigitPoints(height);
    if (points == 0)
        return;
    QFont font(QStringLiteral("SimSun"));
    font.setWeight(QFont::Normal);
    // At 96 dpi a height of 82 gives 72 points, hence 72 * 96 / 72 = 96 pixels.
    font.setPixelSize(points * logicalDpiY() / 72);
    m_font = font;
}

void CClockView::DrawClock(QPainter &painter) {
    fitFont();
    if (!m_font)
        return;
    painter.fillRect(rect(), palette().window());
    painter.setFont(*m_font);
    const QTime now = QTime::currentTime();
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromStdU16String(ClockText(now.hour(), now.minute(), now.second())));
}

void CClockView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    DrawClock(painter);
}
