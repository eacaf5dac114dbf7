// The automatic order generator: one-lot orders of one product at two fixed prices, alternately
// selling and buying, either a count of them at once or at a rate for a time, optionally from a
// time of day. Every run first passes the order window's checks once.
#pragma once

#include <QDialog>
#include <QTime>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/windows/orders/AutoOrderRules.h"

class CQuorvexApp;
class CTradingDataStore;

class CAutoEnterOrderDlg : public QDialog {
public:
    struct Services {
        CTradingDataStore *store = nullptr;
        const tagGENERALSETTINGS *settings = nullptr;
        std::function<int(const tagORDERREQUEST &)> sendOrder; // non-zero when sent
        std::function<int64_t()> monotonicMs;                  // for the elapsed time of a run
        std::function<QTime()> timeOfDay;                      // local, for the texts and the schedule
    };
    static Services AppServices(CQuorvexApp &app);

    explicit CAutoEnterOrderDlg(Services services, QWidget *parent = nullptr);

    // Button 1 (also the schedule's due tick): the checks, then the run.
    void accept() override;
    void OnSendingTimer();
    void OnScheduleTimer();
    void OnSetSchedule();
    void OnCancelSchedule();

    bool Running() const { return m_running; }
    uint32_t SentCount() const { return m_sent; }
    QTimer &SendingTimer() { return m_sendingTimer; }
    QTimer &ScheduleTimer() { return m_scheduleTimer; }

private:
    bool readFields();
    bool passesOrderChecks();
    void beginRun(AutoOrderMode mode);
    void endRun();
    void sendOne();
    void showCounts();
    void enableInputs(bool enable);
    void setStatic(uint32_t id, const QString &text);
    QString timeText() const;

    Services m_services;
    AutoOrderFields m_fields;
    QTimer m_sendingTimer;  // 100
    QTimer m_scheduleTimer; // 200
    QTime m_schedule;
    bool m_running = false;
    uint32_t m_perTick = 1;
    uint32_t m_sent = 0;
    size_t m_ordersAtStart = 0;
    size_t m_tradesAtStart = 0;
    int64_t m_startMs = 0;
};
