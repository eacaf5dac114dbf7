// The simulated broker's quote stream to one client on loopback: the broker steps its market at
// the configured rate (each step one quote push to the subscriber of that product), the client
// receives and deciphers every frame through the socket engine. Reports the rate asked for and
// the pushes that arrived at the client a second (counted there, after deciphering).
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
    server.startMarket(double(state.range(0)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // settle
    size_t before = client.received();
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    size_t pushes = client.received() - before;
    server.stop();
    const double seconds = double(state.iterations());
    state.counters["asked_per_second"] = double(state.range(0));
    state.counters["arrived_per_second"] = double(pushes) / seconds;
    state.counters["arrived_share"] = double(pushes) / seconds / double(state.range(0));
    state.counters["undecodable"] = double(client.undecodable());
}

BENCHMARK(QuotePushesToOneClient)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(400000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
