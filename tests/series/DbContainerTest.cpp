// The chart data pump against a fake data source and a fake owner. The test thread plays the GUI
// thread: it takes the worker's delivery requests and calls DeliverFetched. Poll intervals are
// shortened (or made very long where a test must see Stop wake the worker out of its wait).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Quorvex/series/DbContainer.h"
#include "Quorvex/series/Stock.h"
#include "Quorvex/series/TimeKeys.h"
#include "platform/core/Utf16.h"

namespace {

using namespace std::chrono_literals;

// A safety net only: a passing run never comes near it; a broken pump fails instead of hanging.
constexpr auto kGiveUp = 20s;

// The data store's contract: the records after the first `have` ones, or 0 when none.
class FakeSource {
public:
    // The add methods may run while the worker is fetching, so they take the same lock as fetch.
    void addTick(const std::u16string &code, tagTICKDATA t) {
        std::lock_guard lock(m_mutex);
        m_ticks[code].push_back(t);
    }
    // The source lets its first `n` ticks of the code go: it no longer hands them out, yet still
    // counts them, as the data store does with the old ticks of a long day.
    void letTicksGo(const std::u16string &code, uint32_t n) {
        std::lock_guard lock(m_mutex);
        m_letGo[code] = n;
    }
    void addMinute(const std::u16string &code, tagMINUTEDATA m) {
        std::lock_guard lock(m_mutex);
        m_minutes[code].push_back(m);
    }
    // While closed, a fetch waits inside the source.
    void closeGate() {
        std::lock_guard lock(m_mutex);
        m_gateClosed = true;
    }
    void openGate() {
        {
            std::lock_guard lock(m_mutex);
            m_gateClosed = false;
        }
        m_cv.notify_all();
    }
    // This works just with the gate closed. With an open gate, fetch sets and clears the flag
    // without releasing the lock, so no other thread can see it set.
    bool waitUntilInside() {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, kGiveUp, [this] { return m_inside; });
    }
    // `n` counts from the start of the test, so callers wanting further polls pass calls().size()
    // plus the number. A call is logged before its answer is used, but with a single worker a
    // later call shows that the earlier ones were dealt with.
    bool waitForCalls(size_t n) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, kGiveUp, [&] { return m_calls.size() >= n; });
    }
    std::vector<std::pair<std::u16string, uint32_t>> calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    // Runs on the worker's thread. It logs the call and wakes the waiting test first, then waits
    // at the gate, then answers from the list the request carries. The lock is released during the
    // gate wait, so the test can add records or open the gate meanwhile.
    int fetch(uint32_t have, tagDBFETCHREQUEST *request) {
        std::unique_lock lock(m_mutex);
        const std::u16string code(platform::fieldView(request->code));
        m_calls.emplace_back(code, have);
        m_inside = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return !m_gateClosed; });
        m_inside = false;
        // Ticks that were let go are skipped in the hand-out but still counted. With 600 ticks,
        // 400 let go and `have` at 0, the list gets 200 ticks and the count says 600.
        if (request->tickList)
            return serve(m_ticks, code, std::max(have, m_letGo[code]), *request->tickList, request, DBFETCH_TICKS,
                         have);
        if (request->minuteList)
            return serve(m_minutes, code, have, *request->minuteList, request, DBFETCH_MINUTES);
        return 0;
    }

private:
    template <class R>
    // Hands out the records from `first` on and counts those after `have`.
    static int serve(std::map<std::u16string, std::vector<R>> &store, const std::u16string &code, uint32_t first,
                     std::vector<R> &out, tagDBFETCHREQUEST *request, uint32_t kind) {
        return serve(store, code, first, out, request, kind, first);
    }
    // `first` says where handing out starts, `have` where counting starts. Without anything after
    // `have` the request is left untouched and the result is 0. If the source has let go of all
    // the newer records, the list stays empty although the count is set.
    template <class R>
    static int serve(std::map<std::u16string, std::vector<R>> &store, const std::u16string &code, uint32_t first,
                     std::vector<R> &out, tagDBFETCHREQUEST *request, uint32_t kind, uint32_t have) {
        auto it = store.find(code);
        if (it == store.end() || it->second.size() <= have)
            return 0;
        request->kind = kind;
        for (size_t i = first; i < it->second.size(); ++i)
            out.push_back(it->second[i]);
        request->count = static_cast<uint32_t>(it->second.size() - have);
        return 1;
    }

    std::mutex m_mutex;
    // One condition serves the gate, the wait for the worker to be inside and the wait for calls,
    // so it is signalled with notify_all; waking one waiter could pick the wrong one.
    std::condition_variable m_cv;
    std::map<std::u16string, std::vector<tagTICKDATA>> m_ticks;
    std::map<std::u16string, std::vector<tagMINUTEDATA>> m_minutes;
    std::map<std::u16string, uint32_t> m_letGo;
    std::vector<std::pair<std::u16string, uint32_t>> m_calls;
    bool m_gateClosed = false;
    bool m_inside = false;
};

// fakeFetch gets no context argument, so the source reaches it through this pointer. The worker
// reads it without a lock; it is therefore set before the start and cleared after the stop.
FakeSource *g_source = nullptr;

// With no source set the answer is 0, nothing new, which lets a pump run in tests that have no
// fixture.
int fakeFetch(uint32_t have, tagDBFETCHREQUEST *request) {
    return g_source ? g_source->fetch(have, request) : 0;
}

// Plays both sides of the owner's contract. QueueDelivery is expected from the worker and just
// counts requests under the lock; serveUntil, on the test thread, turns them into DeliverFetched
// calls, which in turn lead to OnNewData. Both callbacks record when they come from the wrong
// thread.
class FakeOwner : public series::DbContainerOwner {
public:
    void QueueDelivery() override {
        {
            std::lock_guard lock(m_mutex);
            ++m_queued;
            // The flag sticks once set, so a single wrong call among many is still seen at the
            // end.
            m_queueFromGuiThread = m_queueFromGuiThread || std::this_thread::get_id() == m_gui;
        }
        m_cv.notify_all();
    }
    // The counter needs no lock as long as the pump calls this on the test thread; a call from
    // elsewhere is recorded in newDataOffGuiThread.
    void OnNewData() override {
        ++newData;
        newDataOffGuiThread = newDataOffGuiThread || std::this_thread::get_id() != m_gui;
        if (onNewData)
            onNewData();
    }

    // Plays the GUI thread's event loop: serves queued deliveries until `done` holds.
    bool serveUntil(CDbContainer &pump, const std::function<bool()> &done) {
        // One deadline covers the whole run, so a stream of deliveries that never satisfies `done`
        // still ends in failure.
        const auto deadline = std::chrono::steady_clock::now() + kGiveUp;
        while (!done()) {
            std::unique_lock lock(m_mutex);
            if (!m_cv.wait_until(lock, deadline, [this] { return m_queued > 0; }))
                return false;
            // One delivery answers all requests queued so far, hence zero and not one less.
            m_queued = 0;
            // Released before delivering, because the worker's QueueDelivery needs this mutex and
            // would otherwise be held up for the length of the delivery.
            lock.unlock();
            pump.DeliverFetched();
        }
        return true;
    }
    int queued() {
        std::lock_guard lock(m_mutex);
        return m_queued;
    }
    bool queuedFromGuiThread() {
        std::lock_guard lock(m_mutex);
        return m_queueFromGuiThread;
    }

    int newData = 0;
    bool newDataOffGuiThread = false;
    std::function<void()> onNewData;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_queued = 0;
    bool m_queueFromGuiThread = false;
    // Taken when the owner is constructed, so the owner must be created on the thread that plays
    // the GUI.
    std::thread::id m_gui = std::this_thread::get_id();
};

// Gives one tick per second from 9:30:00, with the price naming the index: tick(75) has time 93115
// and price 175. A volume of 0 makes a tick the pump does not keep.
tagTICKDATA tick(int i, float volume = 1) {
    return tagTICKDATA{20090109, static_cast<uint32_t>(93000 + (i / 60) * 100 + i % 60), 100.0f + static_cast<float>(i),
                       volume};
}

// Gives one bar per minute from 9:30, valid up to i = 29, where the minutes reach 59. The volume
// is i + 1, so minute(3) has time 93300 and volume 4.
tagMINUTEDATA minute(int i, float price = 10) {
    return tagMINUTEDATA{20090109,
                         static_cast<uint32_t>(93000 + i * 100),
                         price,
                         price + 1,
                         price - 1,
                         price,
                         static_cast<float>(i + 1)};
}

// The pump is declared last and so destroyed first, while the product, owner and source it refers
// to still exist.
class DbContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_source = &source;
        pump.SetPollInterval(1ms);
        product.GetStockInfo().SetCode(u"IF0901");
    }
    void TearDown() override {
        // The worker has to be gone before the source pointer is cleared, since it may be fetching
        // through it.
        pump.Stop();
        g_source = nullptr;
    }
    void start() { ASSERT_EQ(pump.Start(fakeFetch, &owner), 1); }

    FakeSource source;
    FakeOwner owner;
    CStock product;
    CDbContainer pump;
};

// The bar added beforehand shows that the first request empties the target. The one added
// afterwards shows that repeating the request does not, as a second reset would have removed it.
TEST_F(DbContainerTest, FirstRequestEnablesFetchingAndEmptiesTheTarget) {
    product.GetKData(KTYPE_MIN1).Add(tagKLINEDATA{});
    EXPECT_EQ(pump.IsEnabled(), 0);
    pump.SetRequest(&product, KTYPE_MIN1);
    EXPECT_EQ(pump.IsEnabled(), 1);
    EXPECT_EQ(pump.GetMode(), DBMODE_MINUTES);
    EXPECT_EQ(pump.GetProduct(), &product);
    EXPECT_EQ(product.GetKData(KTYPE_MIN1).GetSize(), 0);

    // The same product object and KType 1 again: nothing changes.
    product.GetKData(KTYPE_MIN1).Add(tagKLINEDATA{});
    pump.SetRequest(&product, KTYPE_MIN1);
    EXPECT_EQ(product.GetKData(KTYPE_MIN1).GetSize(), 1);
}

TEST_F(DbContainerTest, KTypeSelectsTheMode) {
    pump.SetRequest(nullptr, KTYPE_MIN1);
    EXPECT_EQ(pump.GetProduct(), nullptr);
    pump.SetRequest(&product, KTYPE_TICK);
    EXPECT_EQ(pump.GetMode(), DBMODE_TICKS);
    EXPECT_EQ(pump.GetRequestKType(), KTYPE_TICK);
    // A day series is not fed by the pump, so this request must leave the running tick mode alone
    // instead of switching fetching off.
    pump.SetRequest(&product, KTYPE_DAY); // no fetching for it: mode and enabled stay
    EXPECT_EQ(pump.GetMode(), DBMODE_TICKS);
    EXPECT_EQ(pump.IsEnabled(), 1);
    pump.SetRequest(&product, KTYPE_MINN);
    EXPECT_EQ(pump.GetMode(), DBMODE_MINUTES);
}

// Four records are in the source and two are kept, yet the pump goes on from 4. If it counted just
// the kept bars it would ask from 2 and get minute(3) a second time.
TEST_F(DbContainerTest, MinuteBarsArriveOnTheGuiThreadWithoutDuplicates) {
    source.addMinute(u"IF0901", minute(0));
    source.addMinute(u"IF0901", minute(1, 0));                                  // no price: not kept
    source.addMinute(u"IF0901", tagMINUTEDATA{20091309, 93000, 1, 1, 1, 1, 1}); // no such date: skipped
    source.addMinute(u"IF0901", minute(3));
    start();
    pump.SetRequest(&product, KTYPE_MIN1);
    const CKData &bars = product.GetKData(KTYPE_MIN1);
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return bars.GetSize() >= 2; }));
    // Further polls give a repeated fetch the chance to show itself as extra bars.
    ASSERT_TRUE(source.waitForCalls(source.calls().size() + 3)); // several more polls
    source.addMinute(u"IF0901", minute(4));
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return bars.GetSize() >= 3; }));
    ASSERT_TRUE(source.waitForCalls(source.calls().size() + 3));
    pump.DeliverFetched();

    ASSERT_EQ(bars.GetSize(), 3);
    int64_t expected = 0;
    ASSERT_EQ(MakeTimeFromDateTime(20090109, 93000, &expected), 1);
    EXPECT_EQ(bars[0].time, expected);
    EXPECT_EQ(bars[0].key, 1901090930u);
    // The key ends in month, day, hour and minute, so minute(3) gives 01 09 09 33.
    EXPECT_EQ(bars[1].key, 1901090933u);
    EXPECT_EQ(bars[2].key, 1901090934u);
    EXPECT_EQ(bars[2].volume, 5.0f);
    EXPECT_EQ(bars[0].amount, 0.0f);
    // The source is asked from where the pump left off, counting the records it did not keep.
    for (const auto &[code, have] : source.calls()) {
        EXPECT_EQ(code, u"IF0901");
        // 0 is the first fetch, 4 follows the first batch with its two unkept records, and 5
        // follows the bar added later.
        EXPECT_TRUE(have == 0 || have == 4 || have == 5) << have;
    }
    EXPECT_FALSE(owner.queuedFromGuiThread());
    EXPECT_FALSE(owner.newDataOffGuiThread);
    // One report for each delivery that brought records; the extra DeliverFetched above found
    // nothing and told nobody.
    EXPECT_EQ(owner.newData, 2);
}

TEST_F(DbContainerTest, NMinuteSeriesIsRebuiltAfterEachDelivery) {
    for (int i = 0; i < 7; ++i)
        source.addMinute(u"IF0901", minute(i, static_cast<float>(10 + i)));
    product.SetMinutesPerBar(3);
    start();
    pump.SetRequest(&product, KTYPE_MINN);
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return product.GetKData(KTYPE_MIN1).GetSize() == 7; }));
    const CKData &n = product.GetKData(KTYPE_MINN);
    // Seven minutes in bars of three give 3 + 3 + 1. The last bar holds just minute(6) and closes
    // at 10 + 6 = 16; the first has volume 1 + 2 + 3 = 6.
    ASSERT_EQ(n.GetSize(), 3);
    EXPECT_EQ(n[2].close, 16.0f);
    // The batch grew the 1-minute series in one step, to exactly its size.
    EXPECT_EQ(product.GetKData(KTYPE_MIN1).GetCapacity(), 7);
    EXPECT_EQ(n[0].volume, 6.0f);
}

TEST_F(DbContainerTest, KeepsAtMost241TicksTheNewest) {
    for (int i = 0; i < 300; ++i)
        source.addTick(u"IF0901", tick(i));
    start();
    pump.SetRequest(&product, KTYPE_TICK);
    const CTickItemArray &ticks = product.GetTicks();
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return ticks.GetSize() == CStock::kMaxTicks; }));
    // 300 ticks less the 241 kept drops the first 59, so the oldest one left is tick(59).
    EXPECT_EQ(ticks[0].price, 100.0f + 59);
    EXPECT_EQ(ticks[240].price, 100.0f + 299);
    EXPECT_EQ(ticks[0].marker, static_cast<uint32_t>(u'I'));
    EXPECT_EQ(platform::fieldView(ticks[0].code), u"IF0901");

    // One more valid tick drops the oldest and keeps 241.
    source.addTick(u"IF0901", tick(300));
    // The size stays at 241 when a tick is added, so the wait watches the newest price, 100 + 300.
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return ticks[240].price == 400.0f; }));
    EXPECT_EQ(ticks.GetSize(), CStock::kMaxTicks);
    EXPECT_EQ(ticks[0].price, 100.0f + 60);
}

// Of the 600 ticks, 86 have no volume and 514 are kept, of which the last 241 remain. Neither
// number may become the position in the source: asking from anywhere below 600 would fetch old
// ticks again and push the right ones out.
TEST_F(DbContainerTest, TicksTheSourceHoldsButThePumpDropsAreNotFetchedAgain) {
    std::vector<float> kept;
    for (int i = 0; i < 600; ++i) {
        const float volume = i % 7 == 0 ? 0.0f : 1.0f; // every seventh tick is not kept
        source.addTick(u"IF0901", tick(i, volume));
        if (volume > 0)
            kept.push_back(100.0f + static_cast<float>(i));
    }
    start();
    pump.SetRequest(&product, KTYPE_TICK);
    const CTickItemArray &ticks = product.GetTicks();
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return ticks.GetSize() == CStock::kMaxTicks; }));
    ASSERT_TRUE(source.waitForCalls(source.calls().size() + 5));
    pump.DeliverFetched();

    ASSERT_EQ(ticks.GetSize(), CStock::kMaxTicks);
    for (int i = 0; i < CStock::kMaxTicks; ++i)
        EXPECT_EQ(ticks[i].price, kept[kept.size() - CStock::kMaxTicks + static_cast<size_t>(i)]) << i;
    for (const auto &call : source.calls())
        EXPECT_TRUE(call.second == 0 || call.second == 600) << call.second;
}

TEST_F(DbContainerTest, TicksTheSourceLetGoMoveThePumpPastThemOnce) {
    for (int i = 0; i < 600; ++i)
        source.addTick(u"IF0901", tick(i));
    source.letTicksGo(u"IF0901", 400);
    start();
    pump.SetRequest(&product, KTYPE_TICK);
    const CTickItemArray &ticks = product.GetTicks();
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return ticks.GetSize() == 200; }));
    // The position moves by the source's count and not by the 200 ticks received. At 200 the next
    // fetch would hand out ticks 400 to 599 once more.
    EXPECT_EQ(pump.GetCursor(), 600u);

    source.addTick(u"IF0901", tick(600));
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return ticks.GetSize() == 201; }));
    ASSERT_TRUE(source.waitForCalls(source.calls().size() + 3));
    pump.DeliverFetched();
    ASSERT_EQ(ticks.GetSize(), 201) << "no tick fetched twice";
    for (int i = 0; i < 201; ++i)
        EXPECT_EQ(ticks[i].price, 100.0f + static_cast<float>(400 + i)) << i;
    for (const auto &call : source.calls())
        EXPECT_TRUE(call.second == 0 || call.second == 600 || call.second == 601) << call.second;
}

// The owner hears of each delivery that had records, even if none of them was kept, so the report
// cannot be taken to mean that the series grew.
TEST_F(DbContainerTest, ATickThatIsNotKeptStillTellsTheOwner) {
    source.addTick(u"IF0901", tick(0, 0));
    start();
    pump.SetRequest(&product, KTYPE_TICK);
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return owner.newData == 1; }));
    EXPECT_EQ(product.GetTicks().GetSize(), 0);
}

// Polls without new records must not queue deliveries; otherwise an idle chart would wake the GUI
// at each poll interval.
TEST_F(DbContainerTest, NothingNewTellsNobody) {
    start();
    pump.SetRequest(&product, KTYPE_MIN1);
    ASSERT_TRUE(source.waitForCalls(5));
    EXPECT_EQ(owner.queued(), 0);
    EXPECT_EQ(pump.DeliverFetched(), 0);
    EXPECT_EQ(owner.newData, 0);
}

TEST_F(DbContainerTest, StopEmptiesTheTargetAndTellsTheOwnerAfterTheWorkerIsGone) {
    for (int i = 0; i < 3; ++i)
        source.addTick(u"IF0901", tick(i));
    start();
    pump.SetRequest(&product, KTYPE_TICK);
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return product.GetTicks().GetSize() == 3; }));
    // Both start values are the opposite of what is expected, so the test also fails if the
    // callback does not run.
    bool sawWorker = true;
    int sawTicks = -1;
    owner.onNewData = [&] {
        // The order inside Stop is observed here: the worker has ended and the target is already
        // empty by the time the owner is told, so the owner can redraw from it.
        sawWorker = pump.IsRunning();
        sawTicks = product.GetTicks().GetSize();
    };
    const int before = owner.newData;
    EXPECT_EQ(pump.Stop(), 1);
    EXPECT_EQ(owner.newData, before + 1);
    EXPECT_FALSE(sawWorker);
    EXPECT_EQ(sawTicks, 0);
    EXPECT_EQ(pump.IsEnabled(), 0);
    // -1 means that no request is set. A later start needs a new SetRequest before anything is
    // fetched.
    EXPECT_EQ(pump.GetRequestKType(), -1);
}

TEST_F(DbContainerTest, FetchedButUndeliveredRecordsDieWithStop) {
    source.addTick(u"IF0901", tick(0));
    start();
    pump.SetRequest(&product, KTYPE_TICK);
    // The third call shows that the first answer has reached the pump. Nothing serves the queue
    // here, so the tick is still waiting there when Stop comes.
    ASSERT_TRUE(source.waitForCalls(3));
    pump.Stop();
    owner.onNewData = nullptr;
    EXPECT_EQ(pump.DeliverFetched(), 0);
    EXPECT_EQ(product.GetTicks().GetSize(), 0);
}

// Stop must wake the worker out of its (here hour-long) wait: the worker reports how each wait
// ended, and none may have run out.
TEST_F(DbContainerTest, StopWakesTheWorkerOutOfItsWaitEveryCycle) {
    pump.SetPollInterval(1h);
    source.addTick(u"IF0901", tick(0));
    for (int cycle = 0; cycle < 200; ++cycle) {
        // The counters run on across starts, so each cycle compares with values taken before its
        // own start.
        const uint64_t wakes = pump.GetStopWakes();
        const uint64_t waits = pump.GetWaitsEntered();
        start();
        // Even cycles stop a worker known to have entered its wait. Odd cycles stop right after
        // the start with no request, when the worker may not have reached a wait, so no wake is
        // expected of them.
        if (cycle % 2 == 0) {
            pump.SetRequest(&product, KTYPE_TICK);
            // Wait until the worker sits in its wait (it fetched first).
            const auto deadline = std::chrono::steady_clock::now() + kGiveUp;
            while (pump.GetWaitsEntered() == waits && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
        pump.Stop();
        EXPECT_FALSE(pump.IsRunning());
        if (cycle % 2 == 0) {
            EXPECT_EQ(pump.GetStopWakes(), wakes + 1) << cycle;
        }
    }
    EXPECT_EQ(pump.GetPollTimeouts(), 0u);
}

TEST_F(DbContainerTest, ProductChangeWhileAFetchRunsDropsTheOldProductsRecords) {
    // Lives in the test body and so dies before TearDown. Stop empties the current target, which
    // is why the test has to stop the pump itself at the end.
    CStock other;
    other.GetStockInfo().SetCode(u"IF0902");
    for (int i = 0; i < 4; ++i) {
        // The price tells the products apart: a close of 10 in the new series would be a record
        // fetched for the old one.
        source.addMinute(u"IF0901", minute(i, 10));
        source.addMinute(u"IF0902", minute(i, 20));
    }
    source.closeGate();
    start();
    pump.SetRequest(&product, KTYPE_MIN1);
    ASSERT_TRUE(source.waitUntilInside());
    // The answer for IF0901 is still to come when the target changes. The pump must notice that
    // the answer belongs to an earlier request and drop it, or those bars would land in the new
    // product's series.
    pump.SetRequest(&other, KTYPE_MIN1); // while the worker is inside the source for IF0901
    source.openGate();
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return other.GetKData(KTYPE_MIN1).GetSize() == 4; }));
    ASSERT_TRUE(source.waitForCalls(source.calls().size() + 3));
    pump.DeliverFetched();

    EXPECT_EQ(product.GetKData(KTYPE_MIN1).GetSize(), 0);
    const CKData &bars = other.GetKData(KTYPE_MIN1);
    ASSERT_EQ(bars.GetSize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bars[i].close, 20.0f);
    // The new product is read from its beginning.
    const auto calls = source.calls();
    EXPECT_EQ(calls[0].first, u"IF0901");
    EXPECT_EQ(calls[1].first, u"IF0902");
    EXPECT_EQ(calls[1].second, 0u);
    pump.Stop(); // before `other` goes
}

// The object's address is the same, so the pump has to compare the code as well. Both codes have
// two ticks, so the size alone proves nothing; the code and the price 110 of tick(10) do.
TEST_F(DbContainerTest, ACodeChangedOnTheSameObjectIsAProductChange) {
    for (int i = 0; i < 2; ++i) {
        source.addTick(u"IF0901", tick(i));
        source.addTick(u"CU0903", tick(i + 10));
    }
    start();
    pump.SetRequest(&product, KTYPE_TICK);
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return product.GetTicks().GetSize() == 2; }));
    product.GetStockInfo().SetCode(u"CU0903");
    pump.SetRequest(&product, KTYPE_TICK);
    EXPECT_EQ(product.GetTicks().GetSize(), 0);
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return product.GetTicks().GetSize() == 2; }));
    EXPECT_EQ(platform::fieldView(product.GetTicks()[0].code), u"CU0903");
    EXPECT_EQ(product.GetTicks()[0].price, 110.0f);
}

TEST_F(DbContainerTest, ClearTargetStartsAgainFromTheBeginningOfTheSource) {
    for (int i = 0; i < 3; ++i)
        source.addMinute(u"IF0901", minute(i));
    start();
    pump.SetRequest(&product, KTYPE_MIN1);
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return product.GetKData(KTYPE_MIN1).GetSize() == 3; }));
    // Clearing also sets the position back to 0. Were it left at 3, the source would have nothing
    // newer to give and the series would stay empty.
    pump.ClearTarget();
    EXPECT_EQ(product.GetKData(KTYPE_MIN1).GetSize(), 0);
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return product.GetKData(KTYPE_MIN1).GetSize() == 3; }));
    EXPECT_EQ(product.GetKData(KTYPE_MIN1)[0].key, 1901090930u);
}

// A code of the greatest length must pass unshortened through the request and into the stored
// tick; one cut short would find no records in the source.
TEST_F(DbContainerTest, LongProductCodesReachTheSource) {
    const std::u16string code(kProductCodeMax, u'P');
    product.GetStockInfo().SetCode(code.c_str());
    source.addTick(code, tick(0));
    start();
    pump.SetRequest(&product, KTYPE_TICK);
    ASSERT_TRUE(owner.serveUntil(pump, [&] { return product.GetTicks().GetSize() == 1; }));
    EXPECT_EQ(platform::fieldView(product.GetTicks()[0].code), code);
}

TEST(DbContainer, StartNeedsASourceAndAnOwner) {
    CDbContainer pump;
    FakeOwner owner;
    EXPECT_EQ(pump.Start(nullptr, &owner), 0);
    EXPECT_EQ(pump.Start(fakeFetch, nullptr), 0);
    EXPECT_FALSE(pump.IsRunning());
    // Without a pump to serve, the thread function returns -1 at once.
    EXPECT_EQ(DbContainerThreadProc(nullptr), -1);
}

// With an hour-long interval the destructor has to wake the worker and wait for its end, or the
// test would hang. The owner is declared first and outlives the pump, and with no request made it
// hears nothing.
TEST(DbContainer, DestroyingARunningPumpEndsItsWorker) {
    FakeOwner owner;
    auto pump = std::make_unique<CDbContainer>();
    pump->SetPollInterval(1h);
    ASSERT_EQ(pump->Start(fakeFetch, &owner), 1);
    pump.reset();
    EXPECT_EQ(owner.newData, 0);
}

} // namespace
