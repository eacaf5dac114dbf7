// The connection-status window's view: a 4 x 4 grid of the trade, price and information
// connections with their state and server, and the reconnection of a lost trade or price
// connection on a worker thread.
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <thread>

#include "Quorvex/windows/info/ConnectionRows.h"
#include "Quorvex/windows/grid/GridSetup.h"

class CGridCtrl;
class CQuorvexApp;

namespace platform::ui {
class GuiBridge;
}

// Runs one reconnection at a time on its own thread; the thread is joined before the next one
// starts and when the worker goes.
class CReconnectWorker {
public:
    CReconnectWorker() = default;
    CReconnectWorker(const CReconnectWorker &) = delete;
    CReconnectWorker &operator=(const CReconnectWorker &) = delete;
    ~CReconnectWorker() { Join(); }

    // False (nothing started) while a reconnection runs.
    bool Start(std::function<void()> job);
    bool Running() const { return m_running.load(); }
    void Join();
    // The program's one worker.
    static CReconnectWorker &Program();

private:
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

class CConnectionStatusView : public QWidget {
public:
    // What the view reaches outside itself; AppServices() wires the program's.
    struct Services {
        std::function<ConnectionSnapshot()> snapshot;
        // Run on the worker thread; they wait for the server.
        std::function<void()> reconnectTrade;
        std::function<void()> reconnectPrice;
        CReconnectWorker *worker = nullptr;
        platform::ui::GuiBridge *bridge = nullptr;
        std::function<GridStyle()> gridStyle; // the display settings of the moment
    };
    static Services AppServices(CQuorvexApp &app);

    explicit CConnectionStatusView(Services services, QWidget *parent = nullptr);

    // Grid set-up and the first fill.
    void OnInitialUpdate();
    // Rewrites rows 1 to 3 from the session.
    void FillGrid();
    // Caption button 2: starts the reconnection the focus row asks for, then refills.
    void Reconnect();
    CGridCtrl *Grid() const { return m_grid; }

private:
    Services m_services;
    CGridCtrl *m_grid;
};
