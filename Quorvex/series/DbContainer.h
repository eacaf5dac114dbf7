// The chart data pump: a worker thread that every poll interval (3 s) asks the data source for
// the records of the chart's product that it has not taken yet, converts them into 1-minute bars
// or ticks in its own buffers and asks the owner for a delivery; on the GUI thread
// DeliverFetched appends them to the product (at most 241 ticks; the N-minute series rebuilt)
// and tells the owner. Only the GUI thread changes the product. The pump keeps its own cursor of
// records taken from the source, so records it does not keep are never fetched again; a product
// change or ClearTarget starts again from the beginning of the source.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Quorvex/chartfeed/DbFetch.h"
#include "Quorvex/series/DbContainerOwner.h"
#include "Quorvex/series/KLineData.h"
#include "Quorvex/series/TickItemArray.h"

class CStock;

// Values of CDbContainer::GetMode.
enum DbContainerMode : int32_t {
    DBMODE_TICKS = 0,
    DBMODE_MINUTES = 1,
};

class CDbContainer {
public:
    static constexpr std::chrono::milliseconds kDefaultPollInterval{3000};

    CDbContainer();
    // Ends a worker still running (without telling the owner); owners call Stop first.
    virtual ~CDbContainer();
    CDbContainer(const CDbContainer &) = delete;
    CDbContainer &operator=(const CDbContainer &) = delete;

    // All of these run on the GUI thread.

    // Starts the worker (fetching stays off until SetRequest); a worker still running is ended
    // first. 1, or 0 for a null callback or owner.
    int Start(DbFetchCallback callback, series::DbContainerOwner *owner);
    // Points the pump at a product and KType (1 or 2: minute bars, 12: ticks).
    void SetRequest(CStock *product, int ktype);
    // Empties what the current request fills (KType 1: the 1-minute series; 2: the 1-minute and
    // N-minute series; 12: the ticks) and starts again from the beginning of the source.
    void ClearTarget();
    // Ends the worker (it is woken out of its wait), empties the target and tells the owner once
    // more. Result 1.
    int Stop();
    // Appends what the worker fetched to the product; tells the owner (OnNewData) when at least
    // one record came. Result: the number of records that came (kept or not).
    int DeliverFetched();

    // Shortenable for tests; takes effect at the next wait.
    void SetPollInterval(std::chrono::milliseconds interval);

    CStock *GetProduct() const;
    int GetMode() const;
    int GetRequestKType() const;
    int IsEnabled() const;
    bool IsRunning() const;

    // What the worker did, for tests and diagnostics: waits entered, waits ended by Stop, waits
    // that ran out (a poll), and the source cursor of the current request's kind.
    uint64_t GetWaitsEntered() const;
    uint64_t GetStopWakes() const;
    uint64_t GetPollTimeouts() const;
    uint32_t GetCursor() const;

private:
    struct Snapshot {
        uint64_t generation;
        int mode;
        uint32_t cursor;
        std::u16string code;
        DbFetchCallback callback;
    };
    struct Converted {
        std::vector<tagTICKITEM> ticks;
        std::vector<tagKLINEDATA> bars;
        int counted = 0; // records that came, kept or not
    };

    friend int DbContainerThreadProc(CDbContainer *pump);
    void WorkerLoop();
    bool WaitForNextPoll();
    void FetchOnce();
    bool TakeSnapshot(Snapshot &out);
    static uint32_t CallSource(const Snapshot &s, std::vector<tagTICKDATA> &ticks, std::vector<tagMINUTEDATA> &minutes);
    static void ConvertTicks(const std::vector<tagTICKDATA> &ticks, const std::u16string &code, Converted &out);
    static void ConvertMinutes(const std::vector<tagMINUTEDATA> &minutes, Converted &out);
    void Publish(const Snapshot &s, uint32_t received, Converted &&converted);

    void ClearTargetLocked();
    void RestartSource(int mode);
    static void AppendTicks(CStock &product, const std::vector<tagTICKITEM> &ticks);
    static void AppendBars(CStock &product, const std::vector<tagKLINEDATA> &bars, int ktype);
    void JoinWorker();

    mutable std::mutex m_mutex; // everything below; never held across the source or the owner
    std::condition_variable m_wake;
    DbFetchCallback m_callback = nullptr;
    series::DbContainerOwner *m_owner = nullptr;
    CStock *m_pProduct = nullptr;
    std::u16string m_code; // the product code the request was made for
    int m_nMode = DBMODE_MINUTES;
    int m_nRequestKType = -1;
    int m_bEnabled = 0;
    int m_bStop = 0;
    std::chrono::milliseconds m_pollInterval = kDefaultPollInterval;

    // Per kind (index: the mode): where the next fetch starts in the source, a number that
    // changes whenever that cursor restarts (a fetch begun before it is dropped), and what was
    // fetched but not yet delivered.
    uint32_t m_cursor[2] = {0, 0};
    uint64_t m_generation[2] = {0, 0};
    int m_pendingCounted[2] = {0, 0};
    std::vector<tagTICKITEM> m_pendingTicks;
    std::vector<tagKLINEDATA> m_pendingBars;
    bool m_deliveryQueued = false;

    uint64_t m_waitsEntered = 0;
    uint64_t m_stopWakes = 0;
    uint64_t m_pollTimeouts = 0;

    std::thread m_worker;
};

// The worker's body; a null pump ends it at once with -1.
int DbContainerThreadProc(CDbContainer *pump);
