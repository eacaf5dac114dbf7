// quorvex-probe: shows that the protocol works before any window exists. It logs in against a
// brokersim address with the client's own session and data store, prints each progress text,
// then what was loaded, watches the quote stream for a moment and logs out.
//   quorvex-probe [--address 127.0.0.1] [--user trader] [--watch MS]
// The password is read from the first line of standard input (or QUORVEX_PROBE_PASSWORD), so it
// never appears in the process list, and is kept only in secure memory (out of core dumps).
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

#include "Quorvex/session/LoginStoreAdapter.h"
#include "Quorvex/session/RequestRecord.h"
#include "Quorvex/session/StoreInterfaces.h"
#include "Quorvex/session/TradeSession.h"
#include "Quorvex/session/TradingDataStore.h"
#include "platform/core/Gbk.h"
#include "platform/core/SecureMemory.h"
#include "platform/core/Utf16.h"
#include "tools/probe/ProbeGui.h"

namespace {

struct Options {
    std::string address = "127.0.0.1";
    std::string user = "trader";
    int watchMs = 1000;
};

int usage() {
    std::fprintf(stderr, "usage: quorvex-probe [--address 127.0.0.1] [--user trader] [--watch MS] < password\n");
    return 2;
}

bool parseArguments(int argc, char **argv, Options &o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (arg == "--address")
            o.address = value;
        else if (arg == "--user")
            o.user = value;
        else if (arg == "--watch") {
            char *end = nullptr;
            const long ms = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end || ms < 0 || ms > 600000)
                return false;
            o.watchMs = int(ms);
        } else
            return false;
    }
    return true;
}

// The password, straight into secure memory: from the environment (whose copy is wiped), or
// from the first line of standard input, read a byte at a time without a buffered stream, which
// would keep a copy of its own.
platform::SecretText readPassword() {
    platform::SecureVector<char> line;
    line.reserve(256);
    if (char *fromEnvironment = std::getenv("QUORVEX_PROBE_PASSWORD")) {
        line.assign(fromEnvironment, fromEnvironment + std::strlen(fromEnvironment));
        platform::wipeMemory(fromEnvironment, line.size());
    } else {
        char byte = 0;
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 1 || byte == '\n')
                break;
            line.push_back(byte);
        }
        byte = 0;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // No growth while decoding: the text never has more units than the line has bytes.
    std::u16string decoded = platform::fromUtf8(std::string_view(line.data(), line.size()));
    platform::SecretText password(decoded);
    platform::wipeMemory(decoded.data(), decoded.capacity() * sizeof(char16_t));
    return password;
}

// The session as the store asks for it (quote subscriptions of the products it adds).
class StoreLink final : public store::IStoreSession {
public:
    explicit StoreLink(CTradeSession &session) : session_(session) {}
    int SubscribeQuote(const std::u16string &code) override { return session_.SubscribeQuote(code); }
    int SubscribeDepth(const std::u16string &code) override { return session_.SubscribeDepth(code); }
    int SubscribeLongDepth(const std::u16string &code) override { return session_.SubscribeLongDepth(code); }
    int SubscribeQuoteOnMain(const std::u16string &market) override { return session_.SubscribeQuoteOnMain(market); }
    void SetAccount(const std::u16string &account) override { session_.SetAccount(account); }
    int GetUserInfo() override { return session_.GetUserInfo(); }
    int GetUserAccountingInfo(const std::u16string &account) override {
        return session_.GetUserAccountingInfo(account);
    }
    int GetReqexParams() override { return session_.GetReqexParams(); }
    int GetOrders(const std::u16string &userId) override { return session_.GetOrders(userId); }
    int RequestRights(const std::u16string &account) override { return session_.RequestRights(account); }

private:
    CTradeSession &session_;
};

std::string utf8(std::u16string_view text) {
    return platform::toUtf8(text);
}

// A fixed 8-bit field of the store, which need not end in a zero.
template <size_t N> std::string text8(const char (&field)[N]) {
    return utf8(platform::fromGbk(platform::fieldView8(field)));
}

void printLoaded(CTradingDataStore &store) {
    std::lock_guard<std::recursive_mutex> guard(store.StoreLock());
    std::printf("Loaded:\n");
    std::printf("  products: %u valid, markets:", store.validProductCount);
    for (const std::u16string &market : store.marketNames)
        std::printf(" %s", utf8(market).c_str());
    std::printf("\n  groups: %zu, product codes: %zu, parameters: %zu\n", store.productGroups.size(),
                store.groupProducts.size(), store.productParams.size());
    std::printf("  account %s: cash %.2f, credit limit %.2f, maximum margin %.2f\n",
                text8(store.account.accountCode).c_str(), store.account.totalCash, store.account.creditLimit,
                store.account.maxMargin);
    std::printf("  working orders: %zu, trades: %zu, position rows: %u\n", store.orders.size(), store.trades.size(),
                store.CountPositionRows());
    std::printf("  banks:");
    for (uint32_t i = 0; i < store.bankCount; ++i)
        std::printf(" %s (%s)", text8(store.banks[i].bankCode).c_str(),
                    utf8(platform::fieldView(store.banks[i].bankName)).c_str());
    std::printf("\n  login notice: %s\n", utf8(platform::fromGbk(platform::fieldView8(store.loginNotice))).c_str());
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    if (!parseArguments(argc, argv, options))
        return usage();
    platform::SecretText password = readPassword();

    CTradingDataStore store;
    store::LoginStoreAdapter adapter(store);
    probe::ProbeGui gui;
    int result = 1;
    {
        CTradeSession session;
        StoreLink link(session);
        gui.attach(&session);
        session.SetGui(&gui);
        session.SetDataStore(&adapter);
        store.Attach({nullptr, nullptr, &link});

        std::printf("Logging in as %s at %s (program version %s):\n", options.user.c_str(), options.address.c_str(),
                    utf8(session.OwnVersion()).c_str());
        const int loggedIn =
            session.LoginSequence(platform::fromUtf8(options.address), platform::fromUtf8(options.user), password);
        password.clear();
        if (loggedIn == 1) {
            printLoaded(store);
            std::fflush(stdout); // what was loaded shows at once, also through a pipe
            std::this_thread::sleep_for(std::chrono::milliseconds(options.watchMs));
            std::printf("Quote stream: %u book-data messages in %d ms, %u subscriptions\n", gui.bookDataCount(),
                        options.watchMs, session.QuoteSubscriptions().count());
            session.CloseSession();
            result = 0;
        }
        if (!session.WaitForDeferredClose(15000))
            session.CloseSessionNow();
        std::printf("%s\n", loggedIn == 1 ? "Logged out." : "The login failed.");
        session.SetGui(nullptr);
        session.SetDataStore(nullptr);
        store.Attach({});
    }
    gui.close();
    return result;
}
