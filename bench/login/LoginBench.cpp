// The time from the start of LoginSequence to its success against brokersim on loopback with
// 1,000 generated products (besides the demo's), and the share of it the login worker spends
// waiting (wall time less the worker's own processor time) rather than working.
#include <benchmark/benchmark.h>

#include <ctime>

#include "tests/login/LoginTestSupport.h"

namespace {

using login_test::BrokerProcess;
using login_test::LoginRig;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double wallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void LoginWithThousandProducts(benchmark::State &state) {
    // The market stands still so the quote stream does not compete with the login.
    static BrokerProcess broker(
        login_test::writeScenario("bench.ini", login_test::scenarioText({{"generated-products", "1000"}})), 0);
    if (!broker.started()) {
        state.SkipWithError("brokersim did not start");
        return;
    }
    LoginRig rig;
    double wall = 0, cpu = 0;
    uint32_t products = 0;
    for (auto _ : state) {
        const double wallStart = wallSeconds();
        const double cpuStart = threadCpuSeconds();
        const int result = rig.session.LoginSequence(broker.host(), u"trader", u"demo1234");
        cpu += threadCpuSeconds() - cpuStart;
        wall += wallSeconds() - wallStart;
        state.PauseTiming();
        if (result != 1) {
            state.SkipWithError("the login failed");
            break;
        }
        products = rig.store.validProductCount;
        rig.logout();
        state.ResumeTiming();
    }
    state.counters["products"] = double(products);
    state.counters["waiting_share"] = wall > 0 ? (wall - cpu) / wall : 0;
}
BENCHMARK(LoginWithThousandProducts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

BENCHMARK_MAIN();
