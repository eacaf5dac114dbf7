// brokersim: the simulated broker's directory, main, trade and price servers on one address.
//   brokersim [--address 127.0.0.1] [--scenario FILE] [--key-folder DIR] [--rate N] [--control-port]
//             [--journal FILE] [--login-deadline-ms N] [--max-connections-per-address N] [--log FILE]
//             [--log-limit BYTES]
// It makes a new key pair at every start: the public key goes to DIR/Kelvara.pem (default: the
// client's per-user data folder), the private key only lives in memory. Stops on SIGINT/SIGTERM.
#include "tools/brokersim/BrokerServer.h"
#include "tools/brokersim/CappedLog.h"

#include "platform/Kelvara/KelvaraServer.h"
#include "platform/core/Paths.h"
#include "platform/core/Utf16.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An empty path means the option was not given: main then fills in the default scenario and key
// folder, and goes without a journal or a log.
struct Options {
    std::string address = "127.0.0.1";
    fs::path scenario;
    fs::path keyFolder;
    // Negative means not given. parseArguments refuses negative rates, so no value from the
    // command line can be mistaken for it.
    double rate = -1.0;
    bool control = false;
    fs::path journal;
    brokersim::ServerLimits limits;
    fs::path log;
    uint64_t logLimit = brokersim::CappedLog::kDefaultLimit;
};

// Accepts whole decimal numbers from 1 up and leaves `out` alone on failure, so an option's
// default survives.
bool parseCount(const std::string &text, uint64_t &out) {
    char *end = nullptr;
    // strtoull sets errno on overflow but never clears it, so an old error would make a good
    // number fail.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // The sign is tested by hand because strtoull takes "-1" and wraps it to a huge value. *end
    // catches trailing text, as in "10s".
    if (text.empty() || text[0] == '-' || end == text.c_str() || *end || errno != 0 || value == 0)
        return false;
    out = value;
    return true;
}

// Fixed, unlike the scenario's four ports, whose defaults are 9912 to 9915. A scenario that moves
// one of them must keep off this number when the control port is on.
constexpr uint16_t kControlPort = 9916;

// Returns 2 for a bad command line, which main passes on; failures after that return 1.
int usage() {
    std::fprintf(stderr, "usage: brokersim [--address 127.0.0.1] [--scenario FILE] [--key-folder DIR] [--rate N] "
                         "[--control-port] [--journal FILE] [--login-deadline-ms N] [--max-connections-per-address N] "
                         "[--log FILE] [--log-limit BYTES]\n");
    return 2;
}

bool parseArguments(int argc, char **argv, Options &o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Advances i past the value it takes. It runs only after the option's name has matched, as
        // && stops earlier. When the value is missing, as in a final "--rate", it returns false,
        // no other branch matches and the last else refuses the command line.
        auto value = [&](std::string &out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--address" && value(v))
            o.address = v;
        else if (arg == "--scenario" && value(v))
            o.scenario = v;
        else if (arg == "--key-folder" && value(v))
            o.keyFolder = v;
        else if (arg == "--rate" && value(v)) {
            char *end = nullptr;
            o.rate = std::strtod(v.c_str(), &end);
            // Refuses empty text, trailing text and negative rates; 0 is allowed.
            if (end == v.c_str() || *end || o.rate < 0)
                return false;
        } else if (arg == "--journal" && value(v)) {
            o.journal = v;
        } else if (arg == "--control-port") {
            o.control = true;
        } else if (arg == "--login-deadline-ms" && value(v)) {
            uint64_t ms = 0;
            if (!parseCount(v, ms))
                return false;
            o.limits.loginDeadline = std::chrono::milliseconds(ms);
        } else if (arg == "--max-connections-per-address" && value(v)) {
            uint64_t count = 0;
            if (!parseCount(v, count))
                return false;
            o.limits.connectionsPerAddress = count;
        } else if (arg == "--log" && value(v)) {
            o.log = v;
        } else if (arg == "--log-limit" && value(v)) {
            if (!parseCount(v, o.logLimit))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// A new key pair: the private half goes through a file in a folder only we can read, which is
// removed as soon as the key is loaded.
std::shared_ptr<const kelvara::BrokerKey> makeBrokerKey(const fs::path &publicPem) {
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
    // afterwards `pattern` holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "brokersim-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return nullptr;
    fs::path folder = pattern;
    fs::path privatePem = folder / "broker.key";
    std::shared_ptr<const kelvara::BrokerKey> key;
    if (kelvara::writeNewKeyPair(privatePem, publicPem))
        key = kelvara::BrokerKey::load(privatePem);
    // Reached whether or not the key was written and loaded. The error code keeps a failed removal
    // from throwing, and `key` is returned all the same, null if either step failed.
    std::error_code ec;
    fs::remove_all(folder, ec);
    return key;
}

} // namespace

// Everything that can fail on bad input or files is done before the ports are opened, so a wrong
// scenario, key folder or journal ends the run with a message and status 1 before any client can
// connect.
int main(int argc, char **argv) {
    Options options;
    if (!parseArguments(argc, argv, options))
        return usage();
    brokersim::CappedLog log;
    std::string logError;
    if (!options.log.empty() && !log.start(options.log, options.logLimit, logError)) {
        std::fprintf(stderr, "brokersim: %s\n", logError.c_str());
        return 1;
    }
    if (options.scenario.empty())
        options.scenario = platform::programFile("brokersim-demo.ini");
    if (options.keyFolder.empty())
        options.keyFolder = platform::userDataFolder();

    brokersim::Scenario scenario;
    std::string error;
    if (!brokersim::loadScenario(options.scenario, scenario, error)) {
        std::fprintf(stderr, "brokersim: %s\n", error.c_str());
        return 1;
    }
    // The result is not looked at: if the folder can't be made, writing the public key into it
    // fails and is reported below.
    std::error_code ec;
    fs::create_directories(options.keyFolder, ec);
    auto key = makeBrokerKey(options.keyFolder / "Kelvara.pem");
    if (!key) {
        std::fprintf(stderr, "brokersim: cannot write the broker's key to %s\n", options.keyFolder.c_str());
        return 1;
    }

    // SIGINT and SIGTERM are taken by sigwait below; every thread started from here blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit the mask of the thread that starts them, so this must come before
    // server.start. In a thread that did not block them, either signal would by default end the
    // process without server.stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    brokersim::BrokerOptions brokerOptions;
    brokerOptions.address = platform::fromUtf8(options.address);
    // Forty steps for each product, generated ones included: 10 products give 400.
    brokerOptions.warmupSteps = uint32_t(scenario.products.size() * 40);
    brokerOptions.controlEnabled = options.control;
    // The demo's rhythm (400 steps at its 20 a second) whatever rate the market runs at.
    brokerOptions.broadcastSeconds = 20;
    if (!options.journal.empty()) {
        brokerOptions.journal = std::make_shared<brokersim::RequestJournal>();
        if (!brokerOptions.journal->open(options.journal, error)) {
            std::fprintf(stderr, "brokersim: %s\n", error.c_str());
            return 1;
        }
    }
    // The command line wins over the scenario, also with --rate 0. Only this variable changes;
    // scenario.pushesPerSecond keeps the file's value.
    double rate = options.rate >= 0 ? options.rate : scenario.pushesPerSecond;
    std::vector<uint16_t> ports{scenario.directoryPort, scenario.mainPort, scenario.tradePort, scenario.pricePort};
    if (options.control)
        ports.push_back(kControlPort);

    // Declared before the server, which is built on it, so it is destroyed after the server.
    brokersim::Broker broker(scenario, key, brokerOptions);
    brokersim::BrokerServer server(broker, options.limits);
    if (!server.start(platform::programFile("libSorvane.so"), brokerOptions.address, ports, error)) {
        std::fprintf(stderr, "brokersim: %s\n", error.c_str());
        return 1;
    }
    server.startMarket(rate);
    const char *a = options.address.c_str();
    std::printf("brokersim: directory %s:%u, main %s:%u, trade %s:%u, price %s:%u", a, scenario.directoryPort, a,
                scenario.mainPort, a, scenario.tradePort, a, scenario.pricePort);
    if (options.control)
        std::printf(", control %s:%u", a, kControlPort);
    std::printf("\nbrokersim: %zu products, %.0f market steps a second, public key %s\n", broker.productCount(), rate,
                (options.keyFolder / "Kelvara.pem").c_str());
    // Output to a pipe or file is held in a buffer, so without the flush a script waiting for
    // these lines would not see them while main sleeps in sigwait.
    std::fflush(stdout);

    int signal = 0;
    // A signal that arrived during the start-up after the mask was set has stayed pending and is
    // taken here at once.
    sigwait(&stopSignals, &signal);
    std::printf("brokersim: stopping\n");
    std::fflush(stdout);
    server.stop();
    return 0;
}
