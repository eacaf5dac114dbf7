// A second client for the account administration end-to-end test: it logs in to brokersim as
// TRADER in a process of its own (the socket engine serves one session per process), handles the
// casts the test follows with the main frame's own push handlers (the frame recorded, the store's
// balance subscribers counted; the other casts would need the program's windows) and writes to standard output what
// reached its store, one line each: "logged-in", "level N" when the usage level changes, "logged-out" when the broker
// forced it out, "message SENDER TEXT" for an administrator's message, "balance cash N" when the cash changed and the
// balance windows were told to show it. It ends when its standard input closes.
//
//     account_admin_trader_client ADDRESS
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <variant>

#include "Quorvex/shell/gui/PushStoreAdapter.h"
#include "platform/core/Utf16.h"
#include "tests/login/LoginTestSupport.h"
#include "tests/pushes/PushRecorders.h"

namespace {

void say(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class TraderClient {
public:
    TraderClient() {
        // Told within the cast handler, which holds lock_.
        balance_ = rig.store.Subscribe(store::Topic::Balance, {}, [this](const store::Change &) { ++balanceTold_; });
        rig.gui.castHandler = [this](uint32_t kind, const session::PushRecord &record) {
            if (const auto *message = std::get_if<session::push::MessageText>(&record))
                return say("message " + platform::toUtf8(message->sender) + " " + platform::toUtf8(message->text));
            if (kind != CAST_CASHFIGURE && kind != CAST_ACCOUNTCONTROL && kind != CAST_FORCELOGOUT)
                return;
            std::lock_guard<std::mutex> guard(lock_);
            pushes::PushContext context{store_, frame_};
            pushes::Apply(context, record);
        };
    }
    ~TraderClient() { rig.session.CloseSessionNow(); }

    // Logs in and marks the store logged in on the own account, as the login dialog does.
    int login(const std::string &address) {
        const int result = rig.login(platform::fromUtf8(address), u"TRADER", u"demo1234");
        std::lock_guard<std::recursive_mutex> guard(rig.store.StoreLock());
        rig.store.loggedIn = result;
        platform::copyField(rig.store.currentAccount, u"TRADER");
        platform::copyField(rig.store.ownUserId, u"TRADER");
        return result;
    }
    bool loggedOut() {
        std::lock_guard<std::mutex> guard(lock_);
        return std::find(log_.begin(), log_.end(), "OnLogout") != log_.end();
    }
    uint32_t usageLevel() {
        std::lock_guard<std::recursive_mutex> guard(rig.store.StoreLock());
        return rig.store.account.usageLevel;
    }
    double totalCash() {
        std::lock_guard<std::recursive_mutex> guard(rig.store.StoreLock());
        return rig.store.account.totalCash;
    }
    size_t balanceRefreshes() {
        std::lock_guard<std::mutex> guard(lock_);
        return balanceTold_;
    }

    login_test::LoginRig rig;

private:
    std::mutex lock_;
    std::vector<std::string> log_;
    pushtest::RecordingFrame frame_{log_};
    CPushStoreAdapter store_{rig.store};
    store::Subscription balance_;
    size_t balanceTold_ = 0;
};

// Waits up to `ms` for standard input; false once it has closed.
bool inputOpen(int ms) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, ms) <= 0)
        return true;
    char buffer[64];
    return read(STDIN_FILENO, buffer, sizeof buffer) > 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ADDRESS\n", argv[0]);
        return 2;
    }
    // The test's data folder holds the broker's public key; the rig would use a folder of its own.
    const char *inherited = std::getenv("XDG_DATA_HOME");
    const std::string dataHome = inherited ? inherited : "";
    TraderClient trader;
    if (!dataHome.empty())
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    if (trader.login(argv[1]) != 1) {
        say("login-failed");
        return 1;
    }
    say("logged-in");
    uint32_t level = trader.usageLevel();
    say("level " + std::to_string(level));
    bool out = false;
    double cash = trader.totalCash();
    size_t refreshes = trader.balanceRefreshes();
    while (inputOpen(10)) {
        if (const double now = trader.totalCash(); now != cash && trader.balanceRefreshes() > refreshes) {
            cash = now;
            refreshes = trader.balanceRefreshes();
            char line[64];
            std::snprintf(line, sizeof line, "balance cash %.2f", cash);
            say(line);
        }
        if (const uint32_t now = trader.usageLevel(); now != level) {
            level = now;
            say("level " + std::to_string(level));
        }
        if (!out && trader.loggedOut()) {
            out = true;
            say("logged-out");
        }
    }
    return 0;
}
