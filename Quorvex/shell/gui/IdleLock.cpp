// The idle lock's input watch and timer.
#include "Quorvex/shell/gui/IdleLock.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

#include "Quorvex/shell/core/DialogChecks.h"

namespace {

// Measures the time since the last key, mouse, wheel or touch event, which an application-wide
// event filter restarts, and has a repeating timer pass it to IdleLockDue. When that says the lock
// is due, the lock callback runs. An empty or false active callback keeps restarting the clock.
bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        return true;
    default:
        return false;
    }
}

} // namespace

CIdleLock::CIdleLock(const tagGENERALSETTINGS &settings, std::function<bool()> active, std::function<void()> lock,
                     QObject *parent)
    : QObject(parent), m_settings(settings), m_active(std::move(active)), m_lock(std::move(lock)) {
    m_sinceInput.start();
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    SetMinuteMs(m_minuteMs);
}

CIdleLock::~CIdleLock() {
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void CIdleLock::SetMinuteMs(int64_t ms) {
    m_minuteMs = std::max<int64_t>(ms, 1);
    // 60,000 ms gives a check every 1,000 ms; for 30 ms the division gives 0, which the lower
    // bound lifts to 1.
    m_timer.start(static_cast<int>(std::max<int64_t>(m_minuteMs / 60, 1)));
}

void CIdleLock::OnTimer() {
    // Logged out or locked: the idle period starts when the user is back.
    if (!m_active || !m_active()) {
        m_sinceInput.restart();
        return;
    }
    if (!IdleLockDue(m_settings, m_sinceInput.elapsed(), m_minuteMs))
        return;
    // Restarted before the callback too: if that runs an event loop, the timer can fire inside it
    // and would still find the lock due.
    m_sinceInput.restart();
    if (m_lock)
        m_lock();
    m_sinceInput.restart();
}

bool CIdleLock::eventFilter(QObject *watched, QEvent *event) {
    if (isInput(event->type()))
        m_sinceInput.restart();
    return QObject::eventFilter(watched, event);
}
