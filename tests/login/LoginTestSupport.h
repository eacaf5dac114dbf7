// End-to-end rig for the login: brokersim as a child process on a loopback address of the test
// program's own (with a private per-user data folder where it writes its public key), a GUI that
// records the progress texts by id, message boxes and book data, and the session wired to a real
// data store with every time-out shortened.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/types.h>

#include <gtest/gtest.h>

#include "Quorvex/session/LoginStoreAdapter.h"
#include "Quorvex/session/PlainSessionGui.h"
#include "Quorvex/session/TradeSession.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/StoreSessionLink.h"
#include "tests/support/LoopbackAddress.h"

namespace login_test {

namespace fs = std::filesystem;

// The private per-user data folder of this test program ($XDG_DATA_HOME), made on first use.
const fs::path &dataFolder();

// The demo scenario's text with [broker] keys replaced (or added) and a [faults] section.
std::string scenarioText(const std::map<std::string, std::string> &brokerKeys = {},
                         const std::map<std::string, std::string> &faults = {});
fs::path writeScenario(const std::string &name, const std::string &text);

// Polls until `done` holds (a bound for broken code, not a timing expectation).
bool eventually(const std::function<bool()> &done, std::chrono::milliseconds bound = std::chrono::seconds(10));

// brokersim as a child process on a free loopback address of its own, with its control port.
class BrokerProcess {
public:
    // With a journal path, brokersim appends its request journal there.
    explicit BrokerProcess(const fs::path &scenario, uint32_t rate = 200, const fs::path &journal = {});
    ~BrokerProcess();
    BrokerProcess(const BrokerProcess &) = delete;
    BrokerProcess &operator=(const BrokerProcess &) = delete;

    bool started() const { return started_; }
    const std::string &output() const { return output_; }
    std::u16string host() const;
    const std::string &address() const { return address_; }
    // Sets (or with an empty value clears) one fault through the control port.
    bool setFault(const std::string &key, const std::string &value);

private:
    test_support::ListenResult launch(const std::string &address, const fs::path &scenario, uint32_t rate,
                                      const fs::path &journal);
    void stop();

    std::string address_;
    pid_t child_ = -1;
    int pipe_ = -1;
    bool started_ = false;
    std::string output_;
};

// Progress texts come back as their ids ("502"); the failure text is "520:<last text>" and the
// version question "640:<lowest>|<highest>|<own>|<address>".
class RecordingGui : public session::PlainSessionGui {
public:
    struct MessageBox {
        uint32_t id;
        std::u16string text;
        bool okCancel;
    };

    std::u16string languageString(uint32_t id) const override;
    void sendProgressText(std::u16string_view text) override;
    bool sendMessageBox(uint32_t id, std::u16string_view text, bool okCancel) override;
    void openAddress(std::u16string_view address) override;
    void sendLoginSucceeded() override { ++loginsSucceeded; }
    void sendPushes(const session::PushBatch &batch) override;
    void postPush(const session::PushBatch::Item &item) override;

    // The main frame's book-data handler for minute data and quotes, as far as the tests need it.
    void route(CTradeSession *session, CTradingDataStore *store);
    // While held, a deferred close (cast 0) waits here before it is carried out, as it would wait
    // for a busy main frame.
    void holdClose(bool hold);

    std::vector<std::u16string> progress() const;
    void clearProgress();
    std::vector<MessageBox> messageBoxes() const;
    std::vector<std::u16string> openedAddresses() const;

    std::atomic<bool> answerOk{false};
    std::atomic<uint32_t> loginsSucceeded{0};
    std::atomic<uint32_t> quotesReceived{0};
    std::atomic<uint32_t> castsReceived{0}; // every cast but the close, and error casts
    // Runs for every cast's record but the close, sent or posted, on the dispatcher's thread,
    // where the main frame's handlers would run; set before the login.
    std::function<void(uint32_t castKind, const session::PushRecord &record)> castHandler;

private:
    mutable std::mutex lock_;
    std::condition_variable closeReleased_;
    bool closeHeld_ = false;
    std::vector<std::u16string> progress_;
    std::vector<MessageBox> boxes_;
    std::vector<std::u16string> opened_;
    std::atomic<CTradeSession *> session_{nullptr};
    std::atomic<CTradingDataStore *> store_{nullptr};
};

// The program's store adapter, also keeping the joined settlement statement the login hands over.
class RecordingStoreAdapter : public store::LoginStoreAdapter {
public:
    using LoginStoreAdapter::LoginStoreAdapter;
    bool ApplyStatementText(session::ByteSpan text) override;
    std::vector<uint8_t> statement() const;

private:
    mutable std::mutex lock_;
    std::vector<uint8_t> statement_;
};

// The session, its store and GUI as the program wires them, with short time-outs.
struct LoginRig {
    LoginRig();
    ~LoginRig();
    LoginRig(const LoginRig &) = delete;
    LoginRig &operator=(const LoginRig &) = delete;

    // LoginSequence on this thread; after a failure, waits for the deferred close.
    int login(const std::u16string &host, const std::u16string &user = u"trader",
              const std::u16string &password = u"demo1234");
    // The deferred close of an established session, waited for.
    bool logout();
    // Nothing of a session is left: engine, keys, connections, requests, frames, libraries.
    ::testing::AssertionResult fullyClosed() const;

    CTradingDataStore store;
    RecordingStoreAdapter adapter{store};
    RecordingGui gui;
    CTradeSession session;
    CStoreSessionLink link{session};
};

// Open file descriptors and threads of this process.
size_t openDescriptorCount();
size_t threadCount();

std::u16string failureText(uint32_t stepTextId);

// A working limit order of the demo's trader: buy one of `code` at `price` to open.
tagORDERREQUEST limitBuyOrder(std::u16string_view code, double price);

} // namespace login_test
