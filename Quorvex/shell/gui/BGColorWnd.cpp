// The desktop background and its scrolling message band.
#include "Quorvex/shell/gui/BGColorWnd.h"

#include <QEvent>
#include <QMdiArea>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/shell/gui/QtLogFont.h"

namespace {

// Paints the MDI area's background in place of the area itself, by filtering its viewport's
// events, and moves a message through a band at the top. Each timer step shifts the text position
// and requests a repaint; the paint reads the store and the settings afresh, wraps the position
// and records the text width that the next step consults. Attach has to come before StartBand for
// the message to start at the right edge, since the client width is 0 without an area.
const QColor kDesktopGrey(224, 224, 224);

} // namespace

CBGColorWnd::CBGColorWnd(CTradingDataStore &store, const tagGENERALSETTINGS &settings)
    : m_store(store), m_settings(settings) {
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_newMessage =
        store.Subscribe(store::Topic::ScrollMessage, {}, [this](const store::Change &) { RestartAtRightEdge(); });
}

bool CBGColorWnd::Attach(QMdiArea *area) {
    if (!area)
        return false;
    m_area = area;
    area->viewport()->installEventFilter(this);
    return true;
}

void CBGColorWnd::StartBand() {
    m_timer.start();
    RestartAtRightEdge();
}

void CBGColorWnd::RestartAtRightEdge() {
    m_textPosition = clientWidth();
    invalidate();
}

double CBGColorWnd::BandStep(int32_t clientWidth, int32_t speed) {
    if (speed <= 0)
        return 0;
    // The speed is the number of seconds one crossing of the width takes at the 100 ms interval,
    // so a larger value is slower: 1000 pixels at speed 10 give 10 pixels a step, or 100 steps.
    return static_cast<double>(clientWidth) / speed / 10.0;
}

int32_t CBGColorWnd::BandHeight(int32_t fontHeight) {
    // A LOGFONT height may be negative, so only its magnitude counts: -16 and 16 both give a band
    // of 24 pixels.
    return std::abs(fontHeight) + 8;
}

// Only the band is repainted, and only while it shows a message or still has one to clear: the
// desktop below it does not change.
void CBGColorWnd::OnTimer() {
    m_textPosition -= BandStep(clientWidth(), m_settings.scrollSpeed);
    if (m_area && (m_textWidth > 0 || BandShown()))
        m_area->viewport()->update(0, 0, clientWidth(), BandHeight(m_settings.scrollFont.lfHeight));
}

bool CBGColorWnd::BandShown() const {
    const CTradingDataStore::ScrollBand shown = m_store.CurrentScrollBand();
    return shown.loggedIn && !shown.message.empty();
}

int32_t CBGColorWnd::clientWidth() const {
    return m_area ? m_area->viewport()->width() : 0;
}

void CBGColorWnd::invalidate() {
    if (m_area)
        m_area->viewport()->update();
}

void CBGColorWnd::PaintDesktop(QPainter &painter, const QRect &client) {
    const auto [loggedIn, message] = m_store.CurrentScrollBand();
    const int32_t fontHeight = std::abs(m_settings.scrollFont.lfHeight);
    const int32_t band = BandHeight(m_settings.scrollFont.lfHeight);
    const int top = loggedIn ? band : 0;
    // In a window lower than the band the clamp keeps the height of the grey part from going
    // negative.
    painter.fillRect(QRect(client.left(), client.top() + top, client.width(), std::max(0, client.height() - top)),
                     kDesktopGrey);
    if (!loggedIn || message.empty()) {
        m_textWidth = 0;
        return;
    }
    painter.fillRect(QRect(client.left(), client.top(), client.width(), band),
                     shell::colourFromRef(m_settings.scrollBackColour));
    const QFont font = shell::fontFromLogFont(m_settings.scrollFont);
    const QStaticText &text = LaidOut(QString::fromStdU16String(message), font);
    const QSizeF size = text.size();
    const int width = static_cast<int>(std::ceil(size.width()));
    // The test uses the text's right end, so the tail stays visible until it has left: a 300-pixel
    // message wraps at position -300, not at 0.
    if (m_textPosition + width <= 0)
        m_textPosition = client.width(); // gone off the left: start again at the right
    m_textWidth = width;
    painter.save();
    painter.setFont(font);
    painter.setPen(shell::colourFromRef(m_settings.scrollTextColour));
    // Centres the text by its laid-out height: a font height of 16 and a text 18 pixels high put
    // its top at (16 + 6 - 18) / 2 = 2.
    painter.drawStaticText(QPointF(m_textPosition, (fontHeight + 6 - size.height()) / 2), text);
    painter.restore();
}

// The text is laid out once per message and font, not on every step of the band.
const QStaticText &CBGColorWnd::LaidOut(const QString &message, const QFont &font) {
    if (message != m_laidOut.text() || font != m_laidOutFont) {
        m_laidOut = QStaticText(message);
        // By default QStaticText guesses whether a text is rich text; as plain text, a message
        // with tags in it is shown as written.
        m_laidOut.setTextFormat(Qt::PlainText);
        m_laidOut.prepare(QTransform(), font);
        m_laidOutFont = font;
    }
    return m_laidOut;
}

bool CBGColorWnd::eventFilter(QObject *watched, QEvent *event) {
    if (m_area && watched == m_area->viewport()) {
        if (event->type() == QEvent::Paint) {
            QPainter painter(m_area->viewport());
            PaintDesktop(painter, m_area->viewport()->rect());
            // True ends the paint event here, so the area does not draw its own background over
            // the desktop.
            return true;
        }
        if (event->type() == QEvent::Resize)
            invalidate();
    }
    return QObject::eventFilter(watched, event);
}
