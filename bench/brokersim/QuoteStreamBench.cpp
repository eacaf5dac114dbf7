// The simulated broker's quote stream to one client on loopback: the broker steps its market at
// the configured rate (each step one quote push to the subscriber of that product), the client
// receives and deciphers every frame through the socket engine on one thread. Reports the rate
// asked for and the pushes that arrived at the client a second (counted there, after
// deciphering) while the client was connected. A reader that does not keep up is not a ceiling
// of the broker: its frames queue in the broker until the queue limit (8 MiB), and the broker
// disconnects it. `reader_kept_up` says which happened (1: connected to the end, every push
// asked for arrived within 1 %), `disconnected_after_s` when the broker let the reader go.
//
//   build/release/bin/bench_brokersim
#include "tests/brokersim/MiniClient.h"

#include "Quorvex/session/RequestRecords.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <thread>

namespace {

using namespace brokersim;
using namespace brokersim_test;

Scenario floodScenario() {
    static const char text[] = R"([broker]
seed = 11
generated-products = 100
[user:trader]
password = bench
rights-a = Order Access
cash = 1000000
)";
    Scenario s;
    std::string error;
    if (!parseScenario(text, s, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return s;
}

void QuotePushesToOneClient(benchmark::State &state) {
    BrokerOptions options;
    options.broadcastEvery = 0;
    ListeningBroker listening;
    if (!listening.start(floodScenario(), options)) {
        state.SkipWithError(listening.error.c_str());
        return;
    }
    Broker &broker = *listening.broker;
    BrokerServer &server = *listening.server;
    EngineTransport transport;
    MiniClient client(transport);
    LoginResult login = client.login(listening.address, u"trader", u"bench");
    if (!login.ok) {
        state.SkipWithError(("login failed at " + login.failedAt).c_str());
        return;
    }
    for (size_t i = 1; i <= broker.productCount(); ++i) {
        tagSUBSCRIBEBODY sub{};
        char code[16];
        std::snprintf(code, sizeof code, "GEN%04zu", i);
        setText(sub.code, code);
        sub.kind = SUBSCRIBE_QUOTE;
        client.waitReply(client.request(PRICE, REQ_SUBSCRIBE, sub, FRAME_PLAIN));
    }
    client.countOnly = true;
    const double asked = double(state.range(0));
    server.startMarket(asked);
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // settle
    // The pushes are counted over the span the reader stayed connected, looked at every 10 ms.
    const auto begin = std::chrono::steady_clock::now();
    const size_t before = client.received();
    double connectedSeconds = 0;
    size_t pushes = 0;
    bool dropped = false;
    for (auto _ : state) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!dropped && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            dropped = server.slowClientsDropped() > 0 || client.closed(PRICE);
            if (!dropped) {
                pushes = client.received() - before;
                connectedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            }
        }
        std::this_thread::sleep_until(end);
    }
    server.stop();
    const double arrived = connectedSeconds > 0 ? double(pushes) / connectedSeconds : 0;
    const bool keptUp = !dropped && arrived >= 0.99 * asked;
    state.counters["asked_per_second"] = asked;
    state.counters["arrived_per_second"] = arrived;
    state.counters["arrived_share"] = arrived / asked;
    state.counters["reader_kept_up"] = keptUp ? 1 : 0;
    if (dropped)
        state.counters["disconnected_after_s"] = connectedSeconds;
    state.counters["undecodable"] = double(client.undecodable());
    state.SetLabel(keptUp    ? "the reader kept up"
                   : dropped ? "the reader fell behind: brokersim disconnected it (8 MiB queued)"
                             : "the reader fell behind, still connected");
}

BENCHMARK(QuotePushesToOneClient)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
