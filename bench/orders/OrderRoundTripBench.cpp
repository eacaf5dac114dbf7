// An order's round trip on loopback: a new order sent through CTradeSession until brokersim's
// order-received push is applied to the data store by the main frame's push handler, one order
// at a time, 1,000 orders; median and 99th percentile. The market stands still, and the orders
// are limit orders far below it, so no fill or quote competes with them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <variant>
#include <vector>

#include "Quorvex/shell/gui/PushStoreAdapter.h"
#include "bench/support/PushServices.h"
#include "tests/login/LoginTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using login_test::BrokerProcess;
using login_test::LoginRig;

// The rig's recording GUI, whose order-received record is also applied to the store by the push
// handler.
class ApplyingGui final : public login_test::RecordingGui {
public:
    explicit ApplyingGui(CTradingDataStore &store) : adapter_(store) {}
    void sendPushes(const session::PushBatch &batch) override {
        for (const session::PushBatch::Item &item : batch.items())
            if (item.kind == CLIENTORDER_ORDERRECEIVE &&
                std::holds_alternative<session::push::OrderPush>(item.record)) {
                pushes::Apply(ctx_, item.record);
                applied.fetch_add(1);
                applied.notify_all();
            }
        RecordingGui::sendPushes(batch);
    }
    std::atomic<uint32_t> applied{0};

private:
    bench_support::PushServices services_;
    CPushStoreAdapter adapter_;
    pushes::PushContext ctx_{adapter_, services_};
};

void OrderRoundTrip(benchmark::State &state) {
    static BrokerProcess broker(login_test::writeScenario("orders.ini", login_test::scenarioText()), 0);
    if (!broker.started()) {
        state.SkipWithError("brokersim did not start");
        return;
    }
    LoginRig rig;
    ApplyingGui gui(rig.store);
    gui.attach(&rig.session);
    gui.route(&rig.session, &rig.store);
    rig.session.SetGui(&gui);
    if (rig.login(broker.host()) != 1) {
        rig.session.SetGui(&rig.gui);
        state.SkipWithError("the login failed");
        return;
    }
    // Far below the market: the order stays working.
    const tagORDERREQUEST order = login_test::limitBuyOrder(u"CU2503", 1000);
    std::vector<int64_t> times;
    for (auto _ : state) {
        const uint32_t before = gui.applied.load();
        const Clock::time_point start = Clock::now();
        if (rig.session.SendNewOrder(order) != 1) {
            state.SkipWithError("the order was not sent");
            break;
        }
        for (uint32_t now = gui.applied.load(); now == before; now = gui.applied.load())
            gui.applied.wait(now);
        times.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
    }
    rig.logout();
    gui.close();
    rig.session.SetGui(&rig.gui);
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2] / 1000.0;
    state.counters["p99_us"] = times[times.size() * 99 / 100] / 1000.0;
}
BENCHMARK(OrderRoundTrip)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
