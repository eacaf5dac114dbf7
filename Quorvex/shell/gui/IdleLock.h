// The idle lock: while a user is logged in and the general settings' idle lock is on, that many
// minutes without a key or mouse input anywhere in the program lock the desktop, as the lock
// command does. It watches the application's input events and checks on a timer.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

struct tagGENERALSETTINGS;

class CIdleLock : public QObject {
public:
    // `active`: a user is logged in and the desktop is not locked; `lock`: lock it now.
    CIdleLock(const tagGENERALSETTINGS &settings, std::function<bool()> active, std::function<void()> lock,
              QObject *parent = nullptr);
    ~CIdleLock() override;

    // A minute in milliseconds (tests shorten it); the check runs 60 times a minute.
    void SetMinuteMs(int64_t ms);
    int64_t IdleMs() const { return m_sinceInput.elapsed(); }
    // The timer's check: locks when due (and starts a new idle period).
    void OnTimer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const tagGENERALSETTINGS &m_settings;
    std::function<bool()> m_active;
    std::function<void()> m_lock;
    QElapsedTimer m_sinceInput;
    QTimer m_timer;
    int64_t m_minuteMs = 60'000;
};
