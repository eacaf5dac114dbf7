#include "Quorvex/windows/info/ClockView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTime>

#include "Quorvex/windows/info/ClockFace.h"

CClockView::CClockView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("146"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void CClockView::OnInitialUpdate() {
    m_timer.start();
}

namespace {
// Digits share one width in the clock's faces.
const QString kWidestTime = QStringLiteral("00:00:00");
} // namespace

// A new font only when the height changed: widening a window whose digits fit keeps them as they
// are. A window too narrow for the height's digits gets smaller ones rather than a time cut off
// at both sides.
void CClockView::fitFont() {
    const int height = rect().height();
    if (height != m_fontBasis) {
        m_fontBasis = height;
        m_font.reset();
        const int points = ClockDigitPoints(height);
        if (points == 0)
            return;
        QFont font(QStringLiteral("SimSun"));
        font.setWeight(QFont::Normal);
        m_heightPixels = points * logicalDpiY() / 72;
        font.setPixelSize(m_heightPixels);
        m_textWidth = QFontMetrics(font, this).horizontalAdvance(kWidestTime);
        m_font = font;
    }
    if (!m_font)
        return;
    const int width = rect().width();
    int pixels = ClockFitPixels(m_heightPixels, m_textWidth, width);
    if (pixels <= 0 || pixels == m_font->pixelSize())
        return;
    m_font->setPixelSize(pixels);
    // Glyph advances are rounded at each size: step down until the time really fits.
    while (pixels < m_heightPixels && pixels > 1 && QFontMetrics(*m_font, this).horizontalAdvance(kWidestTime) > width)
        m_font->setPixelSize(--pixels);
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
