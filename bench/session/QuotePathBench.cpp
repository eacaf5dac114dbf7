// The quote path as the program runs it, without windows: a feeder writes quote pushes (plain
// frames, as the price server sends them) into a loopback socket; the socket engine's client role
// reads them and hands each to the session, whose dispatcher decodes it into its quote record
// (the subscription resolved to the product) and batches it for the main frame; the GUI bridge
// runs the batch on this (the GUI) thread, where the push handler applies the record to the real
// data store holding 1,000 products.
//
// Latency runs from the engine's receipt of a frame (its NM_RECV callback) to the store having
// applied the quote (the store's quote-window refresh, which follows the write). Quotes are
// applied in arrival order, so the k-th refresh belongs to the k-th frame received. The feeder's
// own lateness (its sleep overshooting a quote's due time) is reported apart and is not in it.
//
// Where the time goes, per quote, between four stamps: the frame's arrival, the dispatcher handing
// its batch to the GUI bridge, the GUI thread beginning that batch, and the quote applied. Over the
// slowest 1 % of quotes the bench gives the mean of each hop: `tail_dispatch_us` (arrival to the
// hand-over: the dispatcher waking, decoding, and waiting for a batch it had to send),
// `tail_behind_gui_us` (the GUI thread still applying the batch before), `tail_gui_wake_us` (the
// GUI thread waking for the batch) and `tail_apply_us` (the batch's pushes applied up to this
// one). `cpu_cores` is the process's processor time over the run's wall time (the feeder included).
//
// BM_QuotePathThroughput: bursts written as fast as the socket takes them, quotes applied a second.
// BM_QuotePathAtRate: the feeder paces the quotes at the rate asked for (one second each run);
// median, p99 and the largest latency over every run.
//
//   build/release/bin/bench_session [--load[=N]] [benchmark options]
// `--load` keeps half the cores busy beside it (bench/support/BusyLoad.h).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Quorvex/session/Frame.h"
#include "Quorvex/session/ReplyRecords.h"
#include "Quorvex/session/StoreWire.h"
#include "Quorvex/session/TradeSession.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/MainFramePushes.h"
#include "Quorvex/shell/gui/PushStoreAdapter.h"
#include "Quorvex/shell/gui/SessionGuiBridge.h"
#include "Sorvane/NetIoInterface.h"
#include "bench/support/BusyLoad.h"
#include "bench/support/PushServices.h"
#include "platform/core/Utf16.h"
#include "platform/ui/GuiBridge.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::ui::RegisteredMessage;

constexpr int kProducts = 1000;
constexpr size_t kMaxQuotesPerRun = size_t{1} << 20;
// The goals: 200,000 quotes a second sustained, and at 10,000 a second a p99 under 1 ms.
constexpr double kGoalQuotesPerSecond = 200000;
constexpr size_t kGoalLatencyRate = 10000;
constexpr double kGoalP99Us = 1000;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::u16string codeOf(int i) {
    std::string code = "P";
    code += std::to_string(10000 + i);
    return platform::fromUtf8(code);
}

// A plain frame holding push 1 (book data, a quote) for subscription `id`.
std::vector<uint8_t> quoteFrame(uint32_t id, double last) {
    store::QuoteData quote{};
    quote.last = last;
    quote.referencePrice = quote.previousClose = 100.0;
    quote.high = last + 1;
    quote.low = last - 1;
    quote.bid = last - 0.5;
    quote.ask = last + 0.5;
    quote.bidQty = quote.askQty = 5;
    quote.lastQty = 1;
    quote.volume = 1000;
    quote.flag = 1;
    std::memcpy(quote.tradeTimeText, "09:30:00", 8);
    const tagBOOKDATAHEAD head{id, BOOKDATA_QUOTE, 0, 1};
    const uint32_t bodySize = sizeof head + sizeof quote;
    const uint32_t recordSize = sizeof(tagMESSAGEHEADER) + bodySize;
    std::vector<uint8_t> frame(kFrameHeaderSize + recordSize, 0);
    const tagFRAMEHEADER frameHead{static_cast<uint32_t>(frame.size() - 4), recordSize + 8, FRAME_PLAIN};
    tagMESSAGEHEADER message{};
    message.type = PUSH_BOOKDATA;
    message.length = bodySize;
    uint8_t *at = frame.data();
    std::memcpy(at, &frameHead, sizeof frameHead);
    std::memcpy(at += sizeof frameHead, &message, sizeof message);
    std::memcpy(at += sizeof message, &head, sizeof head);
    std::memcpy(at += sizeof head, &quote, sizeof quote);
    return frame;
}

// The price server's side: one loopback connection, frames written by the bench's own thread.
class Feeder {
public:
    Feeder() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size);
        port_ = ntohs(address.sin_port);
        for (int i = 0; i < kProducts; ++i) {
            const std::vector<uint8_t> frame = quoteFrame(static_cast<uint32_t>(i + 1), 100.0 + i % 7);
            frames_.insert(frames_.end(), frame.begin(), frame.end());
            frameSize_ = frame.size();
        }
    }
    ~Feeder() {
        ::close(peer_);
        ::close(listener_);
    }
    uint16_t port() const { return port_; }
    void accept() {
        peer_ = ::accept(listener_, nullptr, nullptr);
        const int on = 1;
        ::setsockopt(peer_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    // `count` quotes as fast as the socket takes them, in writes of up to 64 KiB.
    void burst(size_t count) {
        const size_t perWrite = 65536 / frameSize_;
        for (size_t sent = 0; sent < count;) {
            const size_t n = std::min({perWrite, count - sent, size_t{kProducts} - next_});
            write(n);
            sent += n;
        }
    }
    // `count` quotes at `rate` a second: each write sends the quotes whose time has come. The
    // lateness of each write's first quote is kept.
    void paced(size_t count, double rate) {
        // The sleeps end when asked, not up to the default 50 us later.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
        lateness.clear();
        const Clock::time_point start = Clock::now();
        for (size_t sent = 0; sent < count;) {
            const auto due = static_cast<size_t>(std::chrono::duration<double>(Clock::now() - start).count() * rate);
            if (due <= sent) {
                const auto next = start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>((sent + 1) / rate));
                std::this_thread::sleep_until(next);
                continue;
            }
            const size_t n = std::min({due - sent, count - sent, size_t{kProducts} - next_});
            lateness.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   Clock::now() - start - std::chrono::duration<double>(sent / rate))
                                   .count());
            write(n);
            sent += n;
        }
    }
    std::vector<int64_t> lateness; // of the paced writes, in ns (the writer's thread, read after it)

private:
    // The next `n` frames of the cycle over every product.
    void write(size_t n) {
        const uint8_t *at = frames_.data() + next_ * frameSize_;
        size_t left = n * frameSize_;
        while (left > 0) {
            const ssize_t done = ::send(peer_, at, left, MSG_NOSIGNAL);
            if (done <= 0)
                return;
            at += done;
            left -= static_cast<size_t>(done);
        }
        next_ = (next_ + n) % kProducts;
    }

    int listener_ = -1;
    int peer_ = -1;
    uint16_t port_ = 0;
    std::vector<uint8_t> frames_;
    size_t frameSize_ = 0;
    size_t next_ = 0;
};

// A quote window's subscription to every product: a quote told to it marks its quote applied.
class AppliedClock final {
public:
    std::vector<int64_t> applied;
    void subscribe(CTradingDataStore &store) {
        token_ =
            store.Subscribe(store::Topic::Quote, {}, [this](const store::Change &) { applied.push_back(nowNs()); });
    }

private:
    store::Subscription token_;
};

// When each batch of pushes was handed to the GUI thread (the dispatcher's thread), and began and
// ended there (the GUI thread, which takes the batches in the order handed). A batch that joined
// one still waiting begins and ends with it.
struct BatchStamp {
    int64_t handed = 0;
    int64_t began = 0;
    int64_t ended = 0;
    size_t pushes = 0;
    size_t through = 0; // the pushes handed up to and with this batch
};

class StampedGuiBridge final : public CSessionGuiBridge {
public:
    // `appliedCount` gives the quotes applied so far (GUI thread).
    StampedGuiBridge(platform::ui::GuiBridge &bridge, std::function<size_t()> appliedCount)
        : CSessionGuiBridge(bridge), appliedCount_(std::move(appliedCount)) {
        SetPushBatchScope([this](bool begin) {
            const int64_t now = nowNs();
            std::lock_guard lock(mutex_);
            if (begin) {
                began_ = now;
                return;
            }
            for (const size_t applied = appliedCount_();
                 guiNext_ < stamps_.size() && stamps_[guiNext_].through <= applied; ++guiNext_) {
                stamps_[guiNext_].began = began_;
                stamps_[guiNext_].ended = now;
            }
        });
    }
    void sendPushes(const session::PushBatch &batch) override {
        if (batch.empty())
            return;
        hand(batch);
        CSessionGuiBridge::sendPushes(batch);
    }
    void postPushes(session::PushBatch &&batch) override {
        if (batch.empty())
            return;
        hand(batch);
        CSessionGuiBridge::postPushes(std::move(batch));
    }
    void clear() {
        std::lock_guard lock(mutex_);
        stamps_.clear();
        guiNext_ = 0;
    }
    std::vector<BatchStamp> stamps() const {
        std::lock_guard lock(mutex_);
        return stamps_;
    }

private:
    void hand(const session::PushBatch &batch) {
        const int64_t now = nowNs();
        std::lock_guard lock(mutex_);
        const size_t before = stamps_.empty() ? 0 : stamps_.back().through;
        stamps_.push_back({now, 0, 0, batch.items().size(), before + batch.items().size()});
    }
    std::function<size_t()> appliedCount_;
    mutable std::mutex mutex_;
    std::vector<BatchStamp> stamps_;
    size_t guiNext_ = 0; // the batch the GUI thread ends next
    int64_t began_ = 0;  // when the GUI thread began the batch it is applying
};

// The main frame as the GUI bridge knows it: the records themselves go to the push handler.
class MainFrameStandIn final : public platform::ui::IMessageTarget {
public:
    intptr_t onRegisteredMessage(RegisteredMessage, uintptr_t, intptr_t) override { return 0; }
};

// One quote's latency and its parts, in ns.
struct QuoteHops {
    int64_t total, dispatch, behindGui, guiWake, apply;
};

struct QuotePath;
void onNetNotify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer, void *context);

struct QuotePath {
    CTradingDataStore store;
    AppliedClock windows;
    CPushStoreAdapter storeAdapter{store};
    CTradeSession session;
    bench_support::PushServices services;
    pushes::PushContext ctx{storeAdapter, services};
    MainFrameStandIn frame;
    QObject frameObject;
    platform::ui::GuiBridge bridge;
    StampedGuiBridge gui{bridge, [this] { return windows.applied.size(); }};
    Feeder feeder;
    NetErrorRecord error;
    NetIoInterface *engine = nullptr;
    NetHandle connection = nullptr;
    std::vector<int64_t> arrivals = std::vector<int64_t>(kMaxQuotesPerRun); // the engine's thread
    std::atomic<size_t> received{0};

    QuotePath() {
        for (int i = 0; i < kProducts; ++i) {
            store.AddProduct(codeOf(i));
            session.AddQuoteSubscription(SUBSCRIBE_QUOTE, codeOf(i), static_cast<uint32_t>(i + 1));
        }
        windows.subscribe(store);
        bridge.setMainFrame(&frame, &frameObject);
        gui.SetPushHandler([this](const session::PushRecord &record) { pushes::Apply(ctx, record); });
        session.SetGui(&gui);
        NetInterfaceParams params{onNetNotify, &error.info, this};
        engine = QueryInterface(NETIO_INTERFACE_ID, &params);
        session.AttachNetEngine(engine);
        engine->StartClient(engine, nullptr);
        const NetEndpoint endpoint{u"127.0.0.1", 6, feeder.port(), 2, 1};
        connection = engine->Connect(engine, &endpoint, nullptr);
        feeder.accept();
        session.SetConnection(session::Connection::Price, connection);
    }
    ~QuotePath() {
        session.CloseSessionNow();
        engine->StopClient(engine);
        ReleaseInterface(NETIO_INTERFACE_ID, engine);
        bridge.clearMainFrame();
    }
    bool ready() const { return engine != nullptr && connection != nullptr; }

    void startRun() {
        received = 0;
        windows.applied.clear();
        gui.clear();
    }
    // This is the GUI thread: it runs the batches until `count` quotes are applied.
    void waitApplied(size_t count) {
        while (windows.applied.size() < count)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    void addLatencies(std::vector<int64_t> &into) const {
        for (size_t k = 0; k < windows.applied.size(); ++k)
            into.push_back(windows.applied[k] - arrivals[k]);
    }
    // Each applied quote's latency split over the hops of its batch.
    void addHops(std::vector<QuoteHops> &into) const {
        const std::vector<BatchStamp> stamps = gui.stamps();
        size_t k = 0;
        int64_t previousEnded = 0; // the end of the batch applied before this one's
        for (size_t b = 0; b < stamps.size(); ++b) {
            if (b > 0 && stamps[b].began != stamps[b - 1].began)
                previousEnded = stamps[b - 1].ended;
            const int64_t handed = stamps[b].handed;
            const int64_t guiFree = std::max(handed, previousEnded);
            for (size_t i = 0; i < stamps[b].pushes && k < windows.applied.size(); ++i, ++k)
                into.push_back({windows.applied[k] - arrivals[k], handed - arrivals[k], guiFree - handed,
                                stamps[b].began - guiFree, windows.applied[k] - stamps[b].began});
        }
    }
};

void onNetNotify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer, void *context) {
    auto *path = static_cast<QuotePath *>(context);
    if (code == NM_RECV && result && result->ok) {
        const size_t k = path->received.fetch_add(1, std::memory_order_relaxed);
        if (k < kMaxQuotesPerRun)
            path->arrivals[k] = nowNs();
    }
    path->session.HandleNetNotify(handle, code, result, buffer);
}

// The p99 in microseconds.
double reportLatency(benchmark::State &state, std::vector<int64_t> &latencies) {
    if (latencies.empty())
        return 0;
    std::sort(latencies.begin(), latencies.end());
    const double p99 = latencies[latencies.size() * 99 / 100] / 1000.0;
    state.counters["median_us"] = latencies[latencies.size() / 2] / 1000.0;
    state.counters["p99_us"] = p99;
    state.counters["max_us"] = latencies.back() / 1000.0;
    return p99;
}

// The mean of each hop over the slowest 1 % of quotes.
void reportTail(benchmark::State &state, std::vector<QuoteHops> &hops) {
    if (hops.empty())
        return;
    std::sort(hops.begin(), hops.end(), [](const QuoteHops &a, const QuoteHops &b) { return a.total > b.total; });
    const size_t tail = std::max<size_t>(1, hops.size() / 100);
    const auto mean = [&](int64_t QuoteHops::*hop) {
        double sum = 0;
        for (size_t i = 0; i < tail; ++i)
            sum += double(hops[i].*hop);
        return sum / double(tail) / 1000.0;
    };
    state.counters["tail_behind_gui_us"] = mean(&QuoteHops::behindGui);
    state.counters["tail_dispatch_us"] = mean(&QuoteHops::dispatch);
    state.counters["tail_gui_wake_us"] = mean(&QuoteHops::guiWake);
    state.counters["tail_apply_us"] = mean(&QuoteHops::apply);
}

double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_QuotePathThroughput(benchmark::State &state) {
    QuotePath path;
    if (!path.ready()) {
        state.SkipWithError("the engine did not connect");
        return;
    }
    const auto count = static_cast<size_t>(state.range(0));
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        path.startRun();
        std::thread writer([&] { path.feeder.burst(count); });
        path.waitApplied(count);
        writer.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
    const double rate = double(state.iterations() * count) / seconds;
    state.SetLabel(rate >= kGoalQuotesPerSecond ? "goal 200,000/s: met" : "goal 200,000/s: MISSED");
}
BENCHMARK(BM_QuotePathThroughput)->Arg(200000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_QuotePathAtRate(benchmark::State &state) {
    QuotePath path;
    if (!path.ready()) {
        state.SkipWithError("the engine did not connect");
        return;
    }
    const auto rate = static_cast<size_t>(state.range(0));
    std::vector<int64_t> latencies;
    std::vector<QuoteHops> hops;
    std::vector<int64_t> lateness;
    const double processorBefore = processorSeconds();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        path.startRun();
        std::thread writer([&] { path.feeder.paced(rate, double(rate)); });
        path.waitApplied(rate);
        writer.join();
        path.addLatencies(latencies);
        path.addHops(hops);
        lateness.insert(lateness.end(), path.feeder.lateness.begin(), path.feeder.lateness.end());
    }
    state.counters["cpu_cores"] =
        (processorSeconds() - processorBefore) / std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(lateness.begin(), lateness.end());
    if (!lateness.empty())
        state.counters["feeder_late_p99_us"] = lateness[lateness.size() * 99 / 100] / 1000.0;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rate));
    reportTail(state, hops);
    const double p99 = reportLatency(state, latencies);
    if (rate == kGoalLatencyRate)
        state.SetLabel(p99 < kGoalP99Us ? "goal p99 < 1 ms: met" : "goal p99 < 1 ms: MISSED");
}
BENCHMARK(BM_QuotePathAtRate)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    const bench_support::BusyLoad load(argc, argv); // before any thread of this process
    QCoreApplication app(argc, argv);
    // Wakes the GUI thread's wait now and then, so a lost frame shows as a stall, not a hang.
    QTimer tick;
    tick.start(100);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
