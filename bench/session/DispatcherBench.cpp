// Frames per second from the engine's callback through the received queue and the dispatcher to
// a store stub, and the latency from receipt to application (median and 99th percentile).
// Each frame is a plain administrator-figures push (applied on the dispatcher thread) carrying
// the time at which it was handed to the callback. Run by hand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Quorvex/session/TradeSession.h"

namespace {

using Clock = std::chrono::steady_clock;

void freeBuffer(NetIoInterface *, void *buffer) {
    std::free(buffer);
}
int closeConnection(NetIoInterface *, NetHandle) {
    return 1;
}
void stopClient(NetIoInterface *) {}

// Counts what arrives and keeps each frame's latency.
class StubStore final : public session::ISessionStore {
public:
    std::atomic<uint64_t> applied{0};
    std::mutex mutex;
    std::vector<int64_t> latenciesNs;

    std::u16string ownUserId() override { return u"alice"; }
    std::u16string currentAccount() override { return u"alice"; }
    std::u16string marginCheckGroup() override { return {}; }
    uint32_t CountUsersOfGroup(std::u16string_view) override { return 0; }
    std::u16string GetUserOfGroup(std::u16string_view, uint32_t) override { return {}; }
    void SetLoginNotice(std::string_view) override {}
    bool ApplyUserInfo(session::ByteSpan) override { return true; }
    bool ApplyValidProducts(session::ByteSpan, uint32_t) override { return true; }
    bool ApplyProductGroups(std::u16string_view, uint32_t, session::ByteSpan) override { return true; }
    bool ApplyGroupProducts(std::u16string_view, uint32_t, session::ByteSpan) override { return true; }
    bool ApplyReqexParams(session::ByteSpan) override { return true; }
    bool ApplyAccountingInfo(session::ByteSpan) override { return true; }
    bool ApplyRightsA(session::ByteSpan, uint32_t) override { return true; }
    bool ApplyRightsB(session::ByteSpan, uint32_t) override { return true; }
    bool ApplyUserBanks(session::ByteSpan, uint32_t) override { return true; }
    bool ApplyAccountRefresh(session::ByteSpan) override { return true; }
    bool ApplyAdminDirectory(std::u16string_view, uint32_t, session::ByteSpan) override { return true; }
    void ApplyAdminGroups(std::u16string_view, std::u16string_view) override {}
    bool ApplyAdminUserInfo(session::ByteSpan body) override {
        int64_t sent = 0;
        std::memcpy(&sent, body.data() + 4, sizeof sent);
        const int64_t now = Clock::now().time_since_epoch().count();
        {
            std::lock_guard lock(mutex);
            latenciesNs.push_back(now - sent);
        }
        applied.fetch_add(1, std::memory_order_release);
        return true;
    }
    bool ApplyOrderParts(session::ByteSpan) override { return true; }
    bool ApplyStatementText(session::ByteSpan) override { return true; }
    void Clear() override {}
};

// A plain frame holding push 9 with {error 0, send time, padding to `bodySize`}.
std::vector<uint8_t> figuresFrame(size_t bodySize) {
    const uint32_t recordSize = static_cast<uint32_t>(16 + bodySize);
    std::vector<uint8_t> frame(12 + recordSize, 0);
    const uint32_t words[3] = {static_cast<uint32_t>(frame.size() - 4), recordSize + 8, 0};
    std::memcpy(frame.data(), words, sizeof words);
    const uint16_t kind = PUSH_ADMINFIGURES;
    const uint32_t length = static_cast<uint32_t>(bodySize);
    std::memcpy(frame.data() + 12, &kind, 2);
    std::memcpy(frame.data() + 16, &length, 4);
    return frame;
}

struct Bench {
    NetIoInterface table{};
    StubStore store;
    CTradeSession session;
    NetHandle connection = reinterpret_cast<NetHandle>(uintptr_t{0x1000});

    Bench() {
        table.FreeBuffer = &freeBuffer;
        table.CloseConnection = &closeConnection;
        table.StopClient = &stopClient;
        session.SetDataStore(&store);
        session.AttachNetEngine(&table);
    }
    // What the engine does for one received message: a heap buffer handed to the callback.
    void receive(const std::vector<uint8_t> &frame) {
        void *buffer = std::malloc(frame.size());
        std::memcpy(buffer, frame.data(), frame.size());
        const int64_t now = Clock::now().time_since_epoch().count();
        std::memcpy(static_cast<uint8_t *>(buffer) + 12 + 16 + 4, &now, sizeof now);
        NetResult ok{1, nullptr};
        NetBuffer message{static_cast<uint32_t>(frame.size()), buffer};
        session.HandleNetNotify(connection, NM_RECV, &ok, &message);
    }
    void waitFor(uint64_t total) {
        while (store.applied.load(std::memory_order_acquire) < total)
            std::this_thread::yield();
    }
};

void reportLatency(benchmark::State &state, StubStore &store) {
    std::vector<int64_t> latencies;
    {
        std::lock_guard lock(store.mutex);
        latencies.swap(store.latenciesNs);
    }
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2] / 1000.0;
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100] / 1000.0;
}

// Bursts of frames, as a busy price connection delivers them.
void BM_DispatcherThroughput(benchmark::State &state) {
    Bench bench;
    const std::vector<uint8_t> frame = figuresFrame(static_cast<size_t>(state.range(1)));
    const auto burst = static_cast<uint64_t>(state.range(0));
    uint64_t total = 0;
    for (auto _ : state) {
        for (uint64_t i = 0; i < burst; ++i)
            bench.receive(frame);
        total += burst;
        bench.waitFor(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(total));
    reportLatency(state, bench.store);
}
BENCHMARK(BM_DispatcherThroughput)->Args({1000, 64})->Args({1000, 600})->UseRealTime()->Unit(benchmark::kMillisecond);

// One frame at a time into an idle dispatcher: the wake-up from the queue.
void BM_DispatcherSingleFrameLatency(benchmark::State &state) {
    Bench bench;
    const std::vector<uint8_t> frame = figuresFrame(64);
    uint64_t total = 0;
    for (auto _ : state) {
        bench.receive(frame);
        bench.waitFor(++total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(total));
    reportLatency(state, bench.store);
}
BENCHMARK(BM_DispatcherSingleFrameLatency)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
