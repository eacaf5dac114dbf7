// The chart data pump: worker loop, fetch and conversion on the worker, delivery on the GUI
// thread.
#include "Quorvex/series/DbContainer.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "Quorvex/series/Stock.h"
#include "Quorvex/series/TimeKeys.h"
#include "platform/core/Utf16.h"

namespace {

// Polls a data source on a worker thread and feeds the records into the tick and minute series of
// one product. SetRequest names the product and the kind of data; each poll then takes a snapshot
// of that request, calls the source, converts the records and publishes them to pending buffers.
// The owner is asked to queue a delivery, and DeliverFetched moves the buffers into the product.
// The request, cursors and buffers are shared under m_mutex, which is released around calls to the
// source and the owner. A generation number per mode lets a fetch that was overtaken by a restart
// be dropped.
constexpr float kMinPrice = 0.0001f;
constexpr size_t kMaxTicks = static_cast<size_t>(CStock::kMaxTicks);

// Both minute KTypes draw on the one minute source. The -1 for other types must not reach m_nMode,
// which indexes the cursor and generation arrays.
int modeOfKType(int ktype) {
    if (ktype == KTYPE_MIN1 || ktype == KTYPE_MINN)
        return DBMODE_MINUTES;
    if (ktype == KTYPE_TICK)
        return DBMODE_TICKS;
    return -1;
}

// A tick is kept only with a positive price and volume (NaN is refused too).
bool keepsTick(const tagTICKITEM &tick) {
    return tick.price >= kMinPrice && tick.volume > 0;
}

// All four prices must reach the minimum, which also refuses NaN; volume is not tested, so a
// minute without trades stays.
bool keepsBar(const tagKLINEDATA &bar) {
    return bar.open >= kMinPrice && bar.high >= kMinPrice && bar.low >= kMinPrice && bar.close >= kMinPrice;
}

// Only the newest ticks can survive the cap; older ones need not be carried further.
void keepNewestTicks(std::vector<tagTICKITEM> &ticks) {
    if (ticks.size() > kMaxTicks)
        ticks.erase(ticks.begin(), ticks.end() - static_cast<std::ptrdiff_t>(kMaxTicks));
}

} // namespace

CDbContainer::CDbContainer() = default;

CDbContainer::~CDbContainer() {
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the lock so that the worker cannot test it, miss the notification
        // and then sleep a full interval.
        m_bStop = 1;
    }
    m_wake.notify_all();
    JoinWorker();
}

int CDbContainer::Start(DbFetchCallback callback, series::DbContainerOwner *owner) {
    if (!callback || !owner)
        return 0;
    {
        std::lock_guard lock(m_mutex);
        m_bStop = 1;
    }
    m_wake.notify_all();
    // The old worker must be gone before m_bStop returns to 0, or it would carry on beside the new
    // one. The lock is free here because the worker needs it to finish.
    JoinWorker();
    std::lock_guard lock(m_mutex);
    m_callback = std::move(callback);
    m_owner = owner;
    m_bEnabled = 0;
    m_bStop = 0;
    // Publish asks for a delivery when this flag is clear; left set from an earlier run, it would
    // keep new data from being announced.
    m_deliveryQueued = false;
    m_worker = std::thread(DbContainerThreadProc, this);
    return 1;
}

void CDbContainer::SetRequest(CStock *product, int ktype) {
    if (!product)
        return;
    const std::u16string code(product->GetStockInfo().CodeView());
    std::lock_guard lock(m_mutex);
    // Another object, or the same object now naming another product (its code was changed).
    const bool changed = product != m_pProduct || code != m_code;
    if (m_pProduct && !changed && m_nRequestKType == ktype) {
        if (ktype == KTYPE_MIN1)
            return;
        if (ktype == KTYPE_MINN && product->GetKData(KTYPE_MINN).GetSize() > 1)
            return;
        if (product->GetTicks().GetSize() > 1)
            return;
    }
    m_pProduct = product;
    m_nRequestKType = ktype;
    m_code = code;
    // Cursors and pending records belong to the previous code, so both modes start over, not just
    // the requested one.
    if (changed) {
        RestartSource(DBMODE_TICKS);
        RestartSource(DBMODE_MINUTES);
    }
    const int mode = modeOfKType(ktype);
    if (mode < 0)
        return;
    m_nMode = mode;
    // The product and KType are already the new ones here, so it is the new product's series that
    // is emptied.
    if (changed)
        ClearTargetLocked();
    m_bEnabled = 1;
}

// ClearTargetLocked takes no lock itself, since SetRequest and Stop call it with m_mutex already
// held.
void CDbContainer::ClearTarget() {
    std::lock_guard lock(m_mutex);
    ClearTargetLocked();
}

// The pump fills the 1-minute series for both minute KTypes, so both empty it.
void CDbContainer::ClearTargetLocked() {
    if (!m_pProduct)
        return;
    switch (m_nRequestKType) {
    case KTYPE_MINN:
        m_pProduct->GetKData(KTYPE_MINN).SetSize(0);
        [[fallthrough]];
    case KTYPE_MIN1:
        m_pProduct->GetKData(KTYPE_MIN1).SetSize(0);
        // The cursor goes back together with the emptied series; otherwise the records before it
        // would be missing from the refill.
        RestartSource(DBMODE_MINUTES);
        break;
    case KTYPE_TICK:
        m_pProduct->GetTicks().SetSize(0);
        RestartSource(DBMODE_TICKS);
        break;
    default:
        break;
    }
}

// Call with m_mutex held. If a fetch from cursor 500 is under way at generation 3, this makes it
// 4, so Publish drops that fetch and the next one asks from 0. Pending records go too, as they
// will be fetched again.
void CDbContainer::RestartSource(int mode) {
    m_cursor[mode] = 0;
    ++m_generation[mode];
    m_pendingCounted[mode] = 0;
    if (mode == DBMODE_TICKS)
        m_pendingTicks.clear();
    else
        m_pendingBars.clear();
}

int CDbContainer::Stop() {
    series::DbContainerOwner *owner = nullptr;
    {
        std::lock_guard lock(m_mutex);
        ClearTargetLocked();
        // With no KType recorded, a later SetRequest for the same product is not mistaken for a
        // repeat and can enable the pump again.
        m_nRequestKType = -1;
        m_bEnabled = 0;
        m_bStop = 1;
        m_deliveryQueued = false;
        owner = m_owner;
    }
    m_wake.notify_all();
    // Joining waits for a source call in progress to return. It happens outside the lock, which
    // the worker still takes on its way out.
    JoinWorker();
    if (owner)
        owner->OnNewData();
    return 1;
}

// Does nothing when no worker was started or it is already joined. The id test keeps the worker
// from waiting for itself.
void CDbContainer::JoinWorker() {
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

int CDbContainer::DeliverFetched() {
    std::vector<tagTICKITEM> ticks;
    std::vector<tagKLINEDATA> bars;
    int countedTicks = 0;
    int countedBars = 0;
    CStock *product = nullptr;
    int ktype = -1;
    series::DbContainerOwner *owner = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // Clearing the flag in the same locked section as the swaps means that a fetch published
        // afterwards queues its own delivery and is not left behind.
        m_deliveryQueued = false;
        ticks.swap(m_pendingTicks);
        bars.swap(m_pendingBars);
        countedTicks = std::exchange(m_pendingCounted[DBMODE_TICKS], 0);
        countedBars = std::exchange(m_pendingCounted[DBMODE_MINUTES], 0);
        product = m_pProduct;
        ktype = m_nRequestKType;
        owner = m_owner;
    }
    // The counts include records whose prices or volume were refused, so the owner can be notified
    // although nothing was appended.
    const int counted = countedTicks + countedBars;
    if (counted == 0)
        return 0;
    if (product) {
        AppendTicks(*product, ticks);
        if (countedBars > 0)
            AppendBars(*product, bars, ktype);
    }
    if (owner)
        owner->OnNewData();
    return counted;
}

void CDbContainer::AppendTicks(CStock &product, const std::vector<tagTICKITEM> &ticks) {
    CTickItemArray &held = product.GetTicks();
    for (const tagTICKITEM &tick : ticks) {
        // The oldest tick leaves before the new one enters, so appending does not take the list
        // above kMaxTicks.
        if (held.GetSize() >= CStock::kMaxTicks)
            held.RemoveFirst();
        held.Add(tick);
    }
}

void CDbContainer::AppendBars(CStock &product, const std::vector<tagKLINEDATA> &bars, int ktype) {
    CKData &minutes = product.GetKData(KTYPE_MIN1);
    // One exact growth for the whole batch: bar by bar, an exactly growing series would be
    // reallocated for every bar of a long first fetch.
    const int old = minutes.GetSize();
    minutes.SetSize(old + static_cast<int>(bars.size()));
    // With 240 bars held and 5 new ones, the batch fills indices 240 to 244.
    for (size_t i = 0; i < bars.size(); ++i)
        minutes[old + static_cast<int>(i)] = bars[i];
    if (ktype == KTYPE_MINN)
        AggregateKData(minutes, product.GetKData(KTYPE_MINN), product.GetMinutesPerBar());
}

// A wait already running keeps its old length; the new interval counts from the next wait.
void CDbContainer::SetPollInterval(std::chrono::milliseconds interval) {
    std::lock_guard lock(m_mutex);
    m_pollInterval = interval;
}

CStock *CDbContainer::GetProduct() const {
    std::lock_guard lock(m_mutex);
    return m_pProduct;
}

int CDbContainer::GetMode() const {
    std::lock_guard lock(m_mutex);
    return m_nMode;
}

int CDbContainer::GetRequestKType() const {
    std::lock_guard lock(m_mutex);
    return m_nRequestKType;
}

int CDbContainer::IsEnabled() const {
    std::lock_guard lock(m_mutex);
    return m_bEnabled;
}

// Stays true after the thread function has returned, until the worker is joined.
bool CDbContainer::IsRunning() const {
    return m_worker.joinable();
}

// Each wait entered ends as either a stop wake or a poll timeout, so this exceeds the sum of those
// two by one while the worker waits.
uint64_t CDbContainer::GetWaitsEntered() const {
    std::lock_guard lock(m_mutex);
    return m_waitsEntered;
}

uint64_t CDbContainer::GetStopWakes() const {
    std::lock_guard lock(m_mutex);
    return m_stopWakes;
}

uint64_t CDbContainer::GetPollTimeouts() const {
    std::lock_guard lock(m_mutex);
    return m_pollTimeouts;
}

uint32_t CDbContainer::GetCursor() const {
    std::lock_guard lock(m_mutex);
    return m_cursor[m_nMode];
}

// ---- worker thread ----

int DbContainerThreadProc(CDbContainer *pump) {
    if (pump)
        pump->WorkerLoop();
    return -1;
}

// The first fetch comes before the first wait. SetRequest does not wake the worker, so a new
// request is taken up when the current interval runs out.
void CDbContainer::WorkerLoop() {
    do {
        FetchOnce();
    } while (WaitForNextPoll());
}

// False when the worker is to end; Stop wakes it out of the wait at once.
bool CDbContainer::WaitForNextPoll() {
    std::unique_lock lock(m_mutex);
    if (m_bStop)
        return false;
    ++m_waitsEntered;
    // The predicate absorbs spurious wake-ups, and its value decides the result: a stop that
    // coincides with the timeout still counts as a stop.
    if (m_wake.wait_for(lock, m_pollInterval, [this] { return m_bStop != 0; })) {
        ++m_stopWakes;
        return false;
    }
    ++m_pollTimeouts;
    return true;
}

bool CDbContainer::TakeSnapshot(Snapshot &out) {
    std::lock_guard lock(m_mutex);
    if (!m_pProduct || !m_bEnabled || !m_callback || m_bStop)
        return false;
    // Taking code, mode, cursor and generation under one lock keeps them consistent with each
    // other. The worker goes on with the code alone and does not touch the product object.
    out = Snapshot{m_generation[m_nMode], m_nMode, m_cursor[m_nMode], m_code, m_callback};
    return true;
}

void CDbContainer::FetchOnce() {
    Snapshot s{};
    if (!TakeSnapshot(s))
        return;
    std::vector<tagTICKDATA> ticks;
    std::vector<tagMINUTEDATA> minutes;
    const uint32_t received = CallSource(s, ticks, minutes);
    if (received == 0)
        return;
    Converted converted;
    if (s.mode == DBMODE_TICKS)
        ConvertTicks(ticks, s.code, converted);
    else
        ConvertMinutes(minutes, converted);
    // Publishing happens even when no record converted, because the cursor must still move past
    // them or the same ones would be fetched at each poll.
    Publish(s, received, std::move(converted));
}

// The source runs without any lock of the pump held. Result: how far the cursor moves on, the
// records it appended and any it had let go before them.
uint32_t CDbContainer::CallSource(const Snapshot &s, std::vector<tagTICKDATA> &ticks,
                                  std::vector<tagMINUTEDATA> &minutes) {
    tagDBFETCHREQUEST request;
    request.kind = s.mode == DBMODE_TICKS ? DBFETCH_TICKS : DBFETCH_MINUTES;
    platform::copyField(request.code, s.code);
    if (s.mode == DBMODE_TICKS)
        request.tickList = &ticks;
    else
        request.minuteList = &minutes;
    // On failure the cursor stays put, so the next poll asks for the same records again.
    if (!s.callback(s.cursor, &request))
        return 0;
    const size_t appended = s.mode == DBMODE_TICKS ? ticks.size() : minutes.size();
    // If the source reports a count of 1200 but appended 1000 records, the cursor moves by 1200
    // and skips the 200 it had let go.
    return static_cast<uint32_t>(std::max<size_t>(appended, request.count));
}

// Ticks whose date and time do not convert are skipped; the others count, and are kept when
// their price and volume are positive.
void CDbContainer::ConvertTicks(const std::vector<tagTICKDATA> &ticks, const std::u16string &code, Converted &out) {
    for (const tagTICKDATA &in : ticks) {
        tagTICKITEM tick{};
        tick.marker = code.empty() ? 0u : static_cast<uint32_t>(code[0]);
        platform::copyField(tick.code, code);
        int64_t time = 0;
        if (!MakeTimeFromDateTime(in.date, in.time, &time))
            continue;
        tick.time = time;
        tick.price = in.price;
        tick.volume = in.volume;
        // Counted before the price and volume test, so a refused tick still leads to a delivery.
        ++out.counted;
        if (keepsTick(tick))
            out.ticks.push_back(tick);
    }
    keepNewestTicks(out.ticks);
}

void CDbContainer::ConvertMinutes(const std::vector<tagMINUTEDATA> &minutes, Converted &out) {
    for (const tagMINUTEDATA &in : minutes) {
        tagKLINEDATA bar{};
        int64_t time = 0;
        if (!MakeTimeFromDateTime(in.date, in.time, &time))
            continue;
        bar.time = time;
        bar.key = MinuteKeyFromTime(&time);
        bar.open = in.open;
        bar.high = in.high;
        bar.low = in.low;
        bar.close = in.close;
        bar.volume = in.volume;
        ++out.counted;
        if (keepsBar(bar))
            out.bars.push_back(bar);
    }
}

// Hands a fetch to the GUI side, unless its cursor restarted meanwhile (a product change or a
// cleared target): then the records are dropped and, the cursor not having moved, never lost.
void CDbContainer::Publish(const Snapshot &s, uint32_t received, Converted &&converted) {
    series::DbContainerOwner *owner = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (s.generation != m_generation[s.mode] || m_bStop)
            return;
        // The cursor and the pending records change in one locked section, so a restart sees both
        // or neither.
        m_cursor[s.mode] += received;
        m_pendingCounted[s.mode] += converted.counted;
        if (s.mode == DBMODE_TICKS) {
            std::move(converted.ticks.begin(), converted.ticks.end(), std::back_inserter(m_pendingTicks));
            // Several fetches can pile up before the GUI thread collects them, so the cap is
            // applied again to the joined buffer.
            keepNewestTicks(m_pendingTicks);
        } else {
            std::move(converted.bars.begin(), converted.bars.end(), std::back_inserter(m_pendingBars));
        }
        // One queued delivery serves all fetches published before it runs: three fetches in a row
        // lead to one QueueDelivery call and one DeliverFetched that takes all their records.
        if (converted.counted > 0 && !m_deliveryQueued) {
            m_deliveryQueued = true;
            owner = m_owner;
        }
    }
    if (owner)
        owner->QueueDelivery();
}
