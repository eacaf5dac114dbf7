// The desktop behind the MDI windows: a grey background and, while a user is logged in, a band
// along the top in which the broker's scrolling message moves from right to left. Speed,
// colours and font come from the general settings; the message from the data store.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStaticText>
#include <QTimer>

#include "Quorvex/session/StoreChanges.h"

struct tagGENERALSETTINGS;
class CTradingDataStore;
class QMdiArea;
class QPainter;
class QRect;

class CBGColorWnd : public QObject {
public:
    CBGColorWnd(CTradingDataStore &store, const tagGENERALSETTINGS &settings);

    // Paints the MDI area's background from now on; false without an area.
    bool Attach(QMdiArea *area);
    // Starts the 100 ms band timer with the message at the right edge.
    void StartBand();
    // The timer's step: the message moves left by the band step.
    void OnTimer();
    // The message starts again at the right edge (the store's new scrolling message does this).
    void RestartAtRightEdge();

    // Pixels per 100 ms: width / speed / 10; 0 for a speed of 0 or below.
    static double BandStep(int32_t clientWidth, int32_t speed);
    // The band's height for a font height.
    static int32_t BandHeight(int32_t fontHeight);

    void PaintDesktop(QPainter &painter, const QRect &client);
    double TextPosition() const { return m_textPosition; }
    int32_t TextWidth() const { return m_textWidth; }
    void SetTextPosition(double position) { m_textPosition = position; }
    void SetInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    bool BandRunning() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int32_t clientWidth() const;
    void invalidate();
    bool BandShown() const;
    const QStaticText &LaidOut(const QString &message, const QFont &font);

    CTradingDataStore &m_store;
    const tagGENERALSETTINGS &m_settings;
    QPointer<QMdiArea> m_area;
    QTimer m_timer;
    int32_t m_textWidth = 0; // of the message painted last; 0 while no band is painted
    QStaticText m_laidOut;
    QFont m_laidOutFont;
    double m_textPosition = 0; // a double, so a slow band still moves
    store::Subscription m_newMessage;
};
