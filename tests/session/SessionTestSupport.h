// Test stand-ins around the trading session: a scripted engine table (every frame the session
// sends is captured and opened as the broker would; the test delivers frames back as NM_RECV),
// a GUI that records what reaches the main frame, a data store that records what is applied,
// and a builder that writes records byte by byte at their documented offsets.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Quorvex/session/PlainSessionGui.h"
#include "Quorvex/session/TradeSession.h"
#include "platform/Kelvara/KelvaraServer.h"

namespace session_test {

// Polls until `done` holds; fails the test when it never does (a bound for broken code, not a
// timing expectation).
bool eventually(const std::function<bool()> &done, std::chrono::milliseconds bound = std::chrono::seconds(10));

// Bytes written at chosen offsets, growing as needed.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(size_t size) : data_(size, 0) {}
    Bytes &u8(size_t at, uint8_t v) { return put(at, &v, 1); }
    Bytes &u16(size_t at, uint16_t v) { return put(at, &v, 2); }
    Bytes &u32(size_t at, uint32_t v) { return put(at, &v, 4); }
    Bytes &u64(size_t at, uint64_t v) { return put(at, &v, 8); }
    Bytes &f64(size_t at, double v) { return put(at, &v, 8); }
    Bytes &text16(size_t at, std::u16string_view text) { return put(at, text.data(), text.size() * 2); }
    Bytes &text8(size_t at, std::string_view text) { return put(at, text.data(), text.size()); }
    Bytes &raw(size_t at, const std::vector<uint8_t> &bytes) { return put(at, bytes.data(), bytes.size()); }
    Bytes &resize(size_t size) {
        data_.resize(size, 0);
        return *this;
    }
    const std::vector<uint8_t> &data() const { return data_; }
    size_t size() const { return data_.size(); }

private:
    Bytes &put(size_t at, const void *bytes, size_t n);
    std::vector<uint8_t> data_;
};

// A reply or push record as the broker writes it: 16-byte header (type, error, length word
// counting the body, sequence), then the body.
std::vector<uint8_t> serverRecord(uint16_t type, uint16_t error, uint64_t sequence, const std::vector<uint8_t> &body);
inline std::vector<uint8_t> reply(uint64_t sequence, const std::vector<uint8_t> &body, uint16_t error = 0) {
    return serverRecord(0, error, sequence, body);
}
inline std::vector<uint8_t> push(uint16_t kind, const std::vector<uint8_t> &body) {
    return serverRecord(kind, 0, 0, body);
}

// One request the session sent, as the broker opened it.
struct SentRequest {
    NetHandle connection;
    uint32_t mode;
    std::vector<uint8_t> record; // up to its length word
    uint16_t type() const;
    uint64_t sequence() const;
    std::vector<uint8_t> body() const;
};

// The engine table the session talks to in these tests. Connection handles are made-up
// addresses; the session never looks behind them.
class ScriptedEngine {
public:
    ScriptedEngine();
    ~ScriptedEngine();

    NetIoInterface *table() { return &table_; }
    static NetHandle handle(int n) { return reinterpret_cast<NetHandle>(static_cast<uintptr_t>(0x1000 * n)); }

    // The session's keys after a shared-key set-up, so mode-1 requests can be opened.
    void useKeys(const kelvara::SessionKeys *keys) { keys_ = keys; }
    void bind(CTradeSession *session) { session_ = session; }
    void failSends(bool fail) { failSends_ = fail; }

    // Waits for the next request the session sends.
    bool nextRequest(SentRequest &out, std::chrono::milliseconds bound = std::chrono::seconds(10));
    size_t requestCount() const;
    std::vector<NetHandle> closedConnections() const;
    bool clientStopped() const;

    // Delivers a frame to the session as the engine would (NM_RECV ok 1).
    void deliver(NetHandle connection, const std::vector<uint8_t> &record, uint32_t mode = 0);
    // Delivers raw bytes as a received message.
    void deliverRaw(NetHandle connection, const std::vector<uint8_t> &frame);
    void notify(NetHandle connection, NetNotifyCode code, bool ok);

private:
    static ScriptedEngine *current_;
    static int Send(NetIoInterface *, NetHandle, void *, uint32_t, NetErrorInfo *);
    static int CloseConnection(NetIoInterface *, NetHandle);
    static void StopClient(NetIoInterface *);
    static void FreeBuffer(NetIoInterface *, void *);

    NetIoInterface table_{};
    CTradeSession *session_ = nullptr;
    const kelvara::SessionKeys *keys_ = nullptr;
    bool failSends_ = false;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<SentRequest> sent_;
    size_t taken_ = 0;
    std::vector<NetHandle> closed_;
    bool stopped_ = false;
};

// What reached the main frame and the login dialog.
struct GuiEvent {
    // "cast", "post", "book", "error", "relogin", "box", "status", "progress", "refused", "unanswered"
    std::string what;
    uint32_t kind = 0;         // the cast, book-data or push kind; the request type of an outcome
    std::vector<uint8_t> data; // the bytes a record keeps for the store
    tagBOOKDATAKEY key{};      // book data: its kind and count (the id is resolved to `text`)
    std::u16string text;       // book data: the subscribed product
    uint64_t sequence = 0;     // an outcome's request
    uint32_t code = 0;         // a refusal's error code
};

class RecordingGui : public session::PlainSessionGui {
public:
    // Notes the batch's size, then records its records one by one.
    void sendPushes(const session::PushBatch &batch) override;
    void postPush(const session::PushBatch::Item &item) override;
    void postRelogin() override;
    void postMessageBox(uint32_t stringId) override;
    void postRequestOutcome(const session::RequestOutcome &outcome) override;
    void postRefreshConnectionStatus() override;
    void sendProgressText(std::u16string_view text) override;

    std::vector<GuiEvent> events() const;
    // The number of pushes in each batch sent so far.
    std::vector<size_t> batchSizes() const;
    size_t count(const std::string &what) const;
    // Runs inside the next cast of this kind, on the dispatcher thread (while it waits).
    void onCast(std::function<void(uint32_t)> hook);

private:
    void add(GuiEvent event);
    mutable std::mutex mutex_;
    std::vector<GuiEvent> events_;
    std::vector<size_t> batches_;
    std::function<void(uint32_t)> hook_;
};

// One call the session made into the store.
struct StoreCall {
    std::string what;
    std::u16string text;
    uint32_t count = 0;
    std::vector<uint8_t> data;
};

class RecordingStore : public session::ISessionStore {
public:
    std::u16string own = u"alice";
    std::u16string account = u"alice";
    std::u16string marginGroup = u"g1";
    std::vector<std::u16string> groupUsers;
    bool accept = true; // what the appliers report

    std::u16string ownUserId() override { return own; }
    std::u16string currentAccount() override { return account; }
    std::u16string marginCheckGroup() override { return marginGroup; }
    uint32_t CountUsersOfGroup(std::u16string_view) override { return static_cast<uint32_t>(groupUsers.size()); }
    std::u16string GetUserOfGroup(std::u16string_view, uint32_t index) override { return groupUsers.at(index); }
    void SetLoginNotice(std::string_view notice8) override;
    bool ApplyUserInfo(session::ByteSpan info) override { return add("ApplyUserInfo", {}, 0, info); }
    bool ApplyValidProducts(session::ByteSpan entries, uint32_t count) override {
        return add("ApplyValidProducts", {}, count, entries);
    }
    bool ApplyProductGroups(std::u16string_view market, uint32_t count, session::ByteSpan names) override {
        return add("ApplyProductGroups", market, count, names);
    }
    bool ApplyGroupProducts(std::u16string_view group, uint32_t count, session::ByteSpan codes) override {
        return add("ApplyGroupProducts", group, count, codes);
    }
    bool ApplyReqexParams(session::ByteSpan body) override { return add("ApplyReqexParams", {}, 0, body); }
    bool ApplyAccountingInfo(session::ByteSpan info) override { return add("ApplyAccountingInfo", {}, 0, info); }
    bool ApplyRightsA(session::ByteSpan names, uint32_t count) override {
        return add("ApplyRightsA", {}, count, names);
    }
    bool ApplyRightsB(session::ByteSpan names, uint32_t count) override {
        return add("ApplyRightsB", {}, count, names);
    }
    bool ApplyUserBanks(session::ByteSpan entries, uint32_t count) override {
        return add("ApplyUserBanks", {}, count, entries);
    }
    bool ApplyAccountRefresh(session::ByteSpan body) override { return add("ApplyAccountRefresh", {}, 0, body); }
    bool ApplyAdminDirectory(std::u16string_view group, uint32_t count, session::ByteSpan entries) override {
        return add("ApplyAdminDirectory", group, count, entries);
    }
    void ApplyAdminGroups(std::u16string_view name, std::u16string_view description) override;
    bool ApplyAdminUserInfo(session::ByteSpan body) override { return add("ApplyAdminUserInfo", {}, 0, body); }
    bool ApplyOrderParts(session::ByteSpan list) override { return add("ApplyOrderParts", {}, 0, list); }
    bool ApplyStatementText(session::ByteSpan text) override { return add("ApplyStatementText", {}, 0, text); }
    void Clear() override { add("Clear", {}, 0, {}); }

    std::vector<StoreCall> calls() const;
    size_t count(const std::string &what) const;

private:
    bool add(const std::string &what, std::u16string_view text, uint32_t count, session::ByteSpan data);
    mutable std::mutex mutex_;
    std::vector<StoreCall> calls_;
};

// A session wired to the scripted engine, a recording GUI and a recording store, logged in as
// "alice" with main (1), trade (2) and price (3) connections; short time-outs.
// Wires a session to a recording GUI and store as every test does: a 5 ms dispatcher poll, the
// given request time-out and `user` logging in to `host`.
void wireSession(CTradeSession &session, RecordingGui &gui, RecordingStore &store, uint32_t requestTimeoutMs,
                 std::u16string_view host, std::u16string_view user);

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets up the crypto context and shared key so mode-1 requests can be built and opened.
    void setUpKeys();
    // Sends a request on a worker thread and gives back what the broker received.
    SentRequest expectRequest(uint16_t type);

    static NetHandle mainConn() { return ScriptedEngine::handle(1); }
    static NetHandle tradeConn() { return ScriptedEngine::handle(2); }
    static NetHandle priceConn() { return ScriptedEngine::handle(3); }

    ScriptedEngine engine;
    RecordingGui gui;
    RecordingStore store;
    kelvara::SessionKeys keys;
    std::unique_ptr<CTradeSession> session;
};

// Runs `call` on its own thread (blocking requests must not block the test's thread).
template <class F> auto onWorker(F call) {
    return std::async(std::launch::async, std::move(call));
}

} // namespace session_test
