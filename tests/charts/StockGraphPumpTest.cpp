// The chart engine with its data pump: the worker's deliveries come through the GUI bridge (the
// test thread runs the event loop as the GUI thread would), real bars meet projection bars, and a
// delivery still queued when the engine goes does nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/series/StProfile.h"
#include "platform/ui/GuiBridge.h"
#include "tests/charts/StockGraphTestSupport.h"

namespace {

using namespace std::chrono_literals;

// A safety net only: a passing run never comes near it.
constexpr auto kGiveUp = 20s;

// The data store's contract for one product: the minute records after the first `have`.
struct MinuteSource {
    std::mutex mutex;
    std::vector<tagMINUTEDATA> records;
    int calls = 0;

    void add(uint32_t time, float close) {
        std::lock_guard lock(mutex);
        records.push_back({20260105u, time, close, close + 1, close - 1, close, 10});
    }
    int callCount() {
        std::lock_guard lock(mutex);
        return calls;
    }
};
MinuteSource *g_source = nullptr;

int fetchMinutes(uint32_t have, tagDBFETCHREQUEST *request) {
    std::lock_guard lock(g_source->mutex);
    ++g_source->calls;
    if (!request->minuteList || g_source->records.size() <= have)
        return 0;
    request->minuteList->insert(request->minuteList->end(), g_source->records.begin() + have, g_source->records.end());
    return 1;
}

using charttest::runEventsUntil;

bool waitFor(const std::function<bool()> &done) {
    const auto deadline = std::chrono::steady_clock::now() + kGiveUp;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class StockGraphPump : public testing::Test {
protected:
    void SetUp() override {
        platform::ui::GuiBridge::setInstance(&m_bridge);
        ASSERT_TRUE(m_folder.isValid());
        GetStProfile().workDirectory = m_folder.path().toStdString();
        g_source = &source;
    }
    void TearDown() override {
        g_source = nullptr;
        platform::ui::GuiBridge::setInstance(nullptr);
    }

    // The view's steps at creation, then a product as the frame gives it.
    void start(CStockGraph &graph) {
        graph.SetOwner(&owner);
        owner.onDataArrived = [&graph] { graph.OnNewData(); };
        graph.SetFetchCallback(fetchMinutes);
        graph.SetKType(KTYPE_MIN1);
        graph.SetMinutesPerBar(1);
        graph.PrepareData();
        graph.GetDbContainer().SetPollInterval(1ms);
        graph.StartDataThread();
        graph.SetProductCode(u"CU2501");
        graph.PrepareData();
    }

    MinuteSource source;
    charttest::RecordingOwner owner;

private:
    platform::ui::GuiBridge m_bridge;
    QTemporaryDir m_folder;
};

} // namespace

// Real bars that come after projection bars are appended go before them, once each and in key
// order; a projection bar whose minute a real bar reached gives way to it; and the indicators
// compute over the new series as if it were new.
TEST_F(StockGraphPump, RealBarsArriveBeforeTheProjectionBars) {
    for (uint32_t minute = 0; minute < 5; ++minute)
        source.add(93100 + minute * 100, 3000.0f + static_cast<float>(minute));
    CStockGraph graph;
    start(graph);
    ASSERT_TRUE(runEventsUntil([&] { return graph.GetStock().GetKData(KTYPE_MIN1).GetSize() == 5; }));
    EXPECT_GE(owner.dataArrivals, 1); // new data is told to the owner, whose handler repaints
    EXPECT_GE(owner.invalidates, 1);

    graph.RecalcLayout({0, 0, 600, 500});
    graph.PrepareVisibleRange();
    graph.MoveCursorTo(4, 0, 0);
    graph.OnArrowRight(1); // 09:36
    graph.OnArrowRight(1); // 09:37
    graph.OnArrowUp(0);
    ASSERT_EQ(graph.GetKData().GetSize(), 7);
    const float projectedClose = graph.GetKData()[6].close;
    CMA &ma = graph.GetTechniques().ma;
    ma.maType = MA_EXPONENTIAL;
    double before = 0;
    ASSERT_EQ(ma.ComputeForDays(&before, 5, 3, 0), 1);

    source.add(93100 + 5 * 100, 3105.0f); // the real 09:36
    ASSERT_TRUE(runEventsUntil([&] { return graph.GetStock().GetKData(KTYPE_MIN1).GetSize() == 6; }));

    const CKData &shown = graph.GetKData();
    ASSERT_EQ(shown.GetSize(), 7);
    for (int i = 1; i < 7; ++i)
        EXPECT_LT(shown[i - 1].key, shown[i].key) << i;
    EXPECT_EQ(shown[5].close, 3105.0f);
    EXPECT_EQ(shown[6].close, projectedClose);
    EXPECT_EQ(graph.Geometry().projectionBoundary, shown[5].key);

    double value = 0;
    ASSERT_EQ(ma.ComputeForDays(&value, 6, 3, 0), 1);
    CKData copy = shown;
    CMA fresh(&copy);
    fresh.maType = MA_EXPONENTIAL;
    double expected = 0;
    ASSERT_EQ(fresh.ComputeForDays(&expected, 6, 3, 0), 1);
    EXPECT_EQ(value, expected);

    graph.GetDbContainer().Stop();
}

TEST_F(StockGraphPump, ADeliveryQueuedJustBeforeTheEngineGoesDoesNothing) {
    source.add(93100, 3000);
    auto graph = std::make_unique<CStockGraph>();
    start(*graph);
    // The source served the record; once the worker waits again its delivery is queued.
    ASSERT_TRUE(waitFor([&] { return source.callCount() >= 1; }));
    const uint64_t waits = graph->GetDbContainer().GetWaitsEntered();
    ASSERT_TRUE(waitFor([&] { return graph->GetDbContainer().GetWaitsEntered() > waits; }));
    EXPECT_EQ(graph->GetStock().GetKData(KTYPE_MIN1).GetSize(), 0);
    const int paints = owner.invalidates;
    const int arrivals = owner.dataArrivals;
    owner.onDataArrived = nullptr;
    graph.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(owner.invalidates, paints);
    EXPECT_EQ(owner.dataArrivals, arrivals);
}
