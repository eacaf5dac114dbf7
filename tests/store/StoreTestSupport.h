// Test support for the data store: recording fakes of the interfaces it calls, and a buffer
// builder that writes fields at the documented offsets (independent of the store's structs).
#pragma once

#include "Quorvex/session/TradingDataStore.h"
#include "platform/core/Utf16.h"

#include <zlib.h>

#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace storetest {

// A byte buffer written field by field at absolute offsets.
class Buf {
public:
    // Bytes start at zero, so a field that is never written reads as 0 and a text shorter than its
    // field is followed by zeros.
    explicit Buf(size_t size) : bytes(size, 0) {}
    // Each writer returns the buffer itself, so fields can be chained. Numbers are copied in the
    // machine's own byte order and need no alignment, because put copies bytes.
    Buf &u8(size_t off, uint8_t v) { return put(off, &v, 1); }
    Buf &u16(size_t off, uint16_t v) { return put(off, &v, 2); }
    Buf &u32(size_t off, uint32_t v) { return put(off, &v, 4); }
    Buf &f64(size_t off, double v) { return put(off, &v, 8); }
    Buf &text8(size_t off, const std::string &s) { return put(off, s.data(), s.size()); }
    // The size is in bytes, two for each UTF-16 unit. No terminator is written; the zeros already
    // in the buffer end the text.
    Buf &text16(size_t off, const std::u16string &s) { return put(off, s.data(), s.size() * 2); }
    Buf &raw(size_t off, const std::vector<uint8_t> &v) { return put(off, v.data(), v.size()); }
    const uint8_t *data() const { return bytes.data(); }
    size_t size() const { return bytes.size(); }
    std::vector<uint8_t> bytes;

private:
    Buf &put(size_t off, const void *p, size_t n) {
        // Writing past the end grows the buffer, with zeros in any gap. minuteData relies on this:
        // it starts with 58 bytes and appends the packed bytes at offset 58.
        if (off + n > bytes.size())
            bytes.resize(off + n, 0);
        std::memcpy(bytes.data() + off, p, n);
        return *this;
    }
};

// Everything the store asked of the outside, as lines of text in call order.
class Recorder {
public:
    // The lock lets fakes record from whichever thread the store calls them on; the order of lines
    // is the order in which the lock was taken.
    void add(std::string line) {
        std::lock_guard<std::mutex> g(mutex_);
        lines_.push_back(std::move(line));
    }
    // Returns a copy, so a test can compare it while other threads go on recording.
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> g(mutex_);
        return lines_;
    }
    size_t count(const std::string &line) const {
        std::lock_guard<std::mutex> g(mutex_);
        size_t n = 0;
        // The comparison adds 1 for a whole-line match, so "quote IF01" does not count "subquote
        // IF01".
        for (const auto &l : lines_)
            n += l == line;
        return n;
    }
    void clear() {
        std::lock_guard<std::mutex> g(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Cuts each UTF-16 unit to one char, so it suits ASCII codes such as IF01. Text that may hold
// other characters is kept in its UTF-16 form, as FakeWindows does with messages.
inline std::string narrow(const std::u16string &s) {
    return std::string(s.begin(), s.end());
}

// Subscribes to every topic of every product and records what reaches it.
class FakeWindows {
public:
    explicit FakeWindows(Recorder &r) : rec(r) {}
    void subscribe(CTradingDataStore &store) {
        using store::Topic;
        // The returned subscriptions are kept as a member for as long as the fake lives. The
        // callback captures this, so the object must stay at the same address while subscribed.
        tokens = store.Changes().SubscribeAll(
            {Topic::Quote, Topic::Depth, Topic::LongDepth, Topic::Ticker, Topic::Orders, Topic::Positions,
             Topic::Balance, Topic::Account, Topic::Rights, Topic::BankTransfer, Topic::AdminUsers,
             Topic::AdminDirectory, Topic::AdminGroup, Topic::Broadcast, Topic::ScrollMessage},
            {}, [this](const store::Change &c) { record(c); });
    }
    Recorder &rec;
    tagDEPTHBOOK lastBook = {};
    std::vector<std::u16string> messages;
    std::vector<store::Subscription> tokens;

private:
    void record(const store::Change &c) {
        // The code is copied into a string before it is narrowed. Topics that are not about one
        // product leave it out of their line.
        const std::string code = narrow(std::u16string(c.code));
        switch (c.topic) {
        case store::Topic::Quote:
            return rec.add("quote " + code);
        case store::Topic::LongDepth:
            return rec.add("longdepth " + code);
        case store::Topic::Depth:
            // The book is reached through a pointer in the change, so it is copied whole for a
            // test to examine after the callback has returned.
            lastBook = *c.book;
            return rec.add("depth " + code);
        case store::Topic::Ticker:
            return rec.add("ticker " + code);
        case store::Topic::Orders:
            return rec.add("orderpages");
        case store::Topic::Balance:
            return rec.add("balance");
        case store::Topic::Positions:
            return rec.add("positions");
        case store::Topic::Account:
            return rec.add("account");
        case store::Topic::BankTransfer:
            return rec.add("banktransfer");
        case store::Topic::AdminUsers:
            return rec.add("margincheck");
        case store::Topic::AdminDirectory:
            return rec.add("margindirectory");
        case store::Topic::AdminGroup:
            // The only line that carries both text and value: text G1 with value 1 is recorded as
            // "marknode G1 1".
            return rec.add("marknode " + narrow(std::u16string(c.text)) + " " + std::to_string(c.value));
        case store::Topic::Rights:
            return rec.add("ordercolour");
        case store::Topic::Broadcast:
            // The text is kept apart from the recorded line, which says just "message", so that it
            // is not narrowed and can be compared in full.
            messages.emplace_back(c.text);
            return rec.add("message");
        case store::Topic::ScrollMessage:
            return rec.add("scroll");
        }
    }
};

class FakeMainFrame : public store::IStoreMainFrame {
public:
    explicit FakeMainFrame(Recorder &r) : rec(r) {}
    void ShowTradeNotice(const tagORDERPUSH &, int mode) override { rec.add("notice " + std::to_string(mode)); }
    void ShowStringMessage(uint32_t id) override { rec.add("string " + std::to_string(id)); }
    void PostForcedLogout() override { rec.add("cast10"); }
    // Only queues the call. It runs when the test calls runPosted, which lets a test check the
    // state between posting and running.
    void PostToGuiThread(std::function<void()> call) override {
        std::lock_guard<std::mutex> g(mutex);
        posted.push_back(std::move(call));
    }
    // Runs the call at once while onGuiThread is true, the default. A test sets it to false to act
    // as a caller on another thread, and the call then waits in the queue.
    void RunOnGuiThread(std::function<void()> call) override {
        if (onGuiThread)
            call();
        else
            PostToGuiThread(std::move(call));
    }
    // Runs what was posted, as the GUI thread's message loop would.
    size_t runPosted() {
        size_t n = 0;
        for (;;) {
            std::function<void()> call;
            {
                // The lock covers only taking the next call out and is released before running it.
                // A call may therefore post further work without deadlocking on this non-recursive
                // mutex, and that work is run and counted in the same loop.
                std::lock_guard<std::mutex> g(mutex);
                if (posted.empty())
                    return n;
                call = std::move(posted.front());
                posted.pop_front();
            }
            call();
            ++n;
        }
    }
    Recorder &rec;
    bool onGuiThread = true; // where the store's caller is
    std::mutex mutex;
    std::deque<std::function<void()>> posted;
};

class FakeTexts : public store::IStoreTexts {
public:
    // Builds the text from the id, so a test can tell which id was asked for: 10028 gives
    // "T10028". The id in missing gives an empty string; changing prefix makes a later load
    // distinguishable from an earlier one.
    std::u16string LoadMessageTableString(uint32_t id) override {
        if (missing == id)
            return {};
        const std::string s = prefix + std::to_string(id);
        return std::u16string(s.begin(), s.end());
    }
    uint32_t CurrentLanguage() override { return language; }
    std::string prefix = "T";
    uint32_t missing = 0;
    uint32_t language = 2052;
};

class FakeSession : public store::IStoreSession {
public:
    explicit FakeSession(Recorder &r) : rec(r) {}
    // The four subscription calls go through log, which answers 1 whatever failAt says; only the
    // calls that go through step can be made to fail.
    int SubscribeQuote(const std::u16string &c) override { return log("subquote " + narrow(c)); }
    int SubscribeDepth(const std::u16string &c) override { return log("subdepth " + narrow(c)); }
    int SubscribeLongDepth(const std::u16string &c) override { return log("sublongdepth " + narrow(c)); }
    int SubscribeQuoteOnMain(const std::u16string &m) override { return log("submarket " + narrow(m)); }
    void SetAccount(const std::u16string &a) override { rec.add("setaccount " + narrow(a)); }
    int GetUserInfo() override { return step("userinfo"); }
    int GetUserAccountingInfo(const std::u16string &a) override { return step("accounting " + narrow(a)); }
    int GetReqexParams() override { return step("params"); }
    int GetOrders(const std::u16string &u) override {
        // The hook runs inside the request, after it is recorded and only if it succeeded. A test
        // can use it to change the store before GetOrders returns.
        int r = step("orders " + narrow(u));
        if (r && onGetOrders)
            onGetOrders();
        return r;
    }
    int RequestRights(const std::u16string &a) override { return step("rights " + narrow(a)); }

    Recorder &rec;
    std::string failAt; // a step name prefix that fails
    std::function<void()> onGetOrders;

private:
    int log(std::string line) {
        rec.add(std::move(line));
        return 1;
    }
    int step(std::string line) {
        // True when the line starts with failAt: "orders" fails "orders U1" but not "rights U1".
        // The empty check is needed because every string starts with an empty one, which would
        // fail every step. It is worked out before the line is moved away.
        const bool fail = !failAt.empty() && line.rfind(failAt, 0) == 0;
        // A failing step is recorded too, so a test can see both where a sequence stopped and that
        // nothing followed.
        rec.add(std::move(line));
        return fail ? 0 : 1;
    }
};

// A store wired to recording fakes, with zlib behind the decompressor.
struct Harness {
    // Attach comes first so that the store has its services before anything uses it. The windows
    // subscribe last and record only changes published from then on.
    Harness() {
        store.Attach(store::StoreServices{&mainFrame, &texts, &session});
        store.SetUncompress(&zlibUncompress);
        windows.subscribe(store);
    }
    static int zlibUncompress(unsigned char *dest, unsigned long *destLen, const unsigned char *src,
                              unsigned long srcLen) {
        // On entry the length is the room in dest, on return the bytes actually written. The local
        // variable has zlib's own type for the call, and the result is then copied back.
        uLongf len = *destLen;
        int r = uncompress(dest, &len, src, srcLen);
        *destLen = len;
        return r;
    }
    Recorder rec;
    FakeWindows windows{rec};
    FakeMainFrame mainFrame{rec};
    FakeTexts texts;
    FakeSession session{rec};
    // Declared last, so it is destroyed first, while the fakes it was given pointers to still
    // exist. The recorder comes first because the other fakes hold references to it.
    CTradingDataStore store;
};

// One valid-product entry (592 bytes) at the documented offsets.
inline std::vector<uint8_t> validProductEntry(const std::u16string &code, const std::u16string &market,
                                              uint32_t state = 2) {
    // The code is repeated with the prefixes E, T and S in the three name fields, so a test can
    // tell which name was read: IF01 gives EIF01, TIF01 and SIF01.
    Buf b(592);
    b.text16(0, code).text16(100, u"E" + code).text16(200, u"T" + code).text16(300, u"S" + code);
    b.text16(400, market).u32(500, 10).f64(512, 100.0).f64(520, 0.0).u32(528, 0).text16(532, u"202612");
    b.u32(572, state).u32(576, 7).u32(580, 8).text8(584, "CLS");
    return b.bytes;
}

inline std::vector<uint8_t> concat(const std::vector<std::vector<uint8_t>> &parts) {
    std::vector<uint8_t> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Tick {
    uint32_t date, time;
    double price;
    uint32_t volume;
};

// Minute data as the push carries it: the compressed length at 52, zlib bytes from 58.
inline std::vector<uint8_t> minuteData(const std::vector<Tick> &ticks) {
    // Each tick takes 24 bytes: date at 0, time at 4, price at 8 and volume at 16. The last four
    // bytes stay zero.
    Buf plain(ticks.size() * 24);
    for (size_t i = 0; i < ticks.size(); ++i)
        plain.u32(i * 24, ticks[i].date)
            .u32(i * 24 + 4, ticks[i].time)
            .f64(i * 24 + 8, ticks[i].price)
            .u32(i * 24 + 16, ticks[i].volume);
    // compressBound gives the largest possible result, so compress has enough room. It then stores
    // the real length, to which the vector is cut before that length goes into the header.
    uLongf packedLen = compressBound(plain.size());
    std::vector<uint8_t> packed(packedLen);
    compress(packed.data(), &packedLen, plain.data(), plain.size());
    packed.resize(packedLen);
    Buf data(58);
    data.u32(52, static_cast<uint32_t>(packedLen)).raw(58, packed);
    return data.bytes;
}

// A product record as the main frame builds it from a quote.
inline tagPRODUCTRECORD quote(const std::u16string &code, double last, uint32_t lastQty, uint32_t bidQty = 1,
                              uint32_t askQty = 1, uint32_t tradingState = 2) {
    // Starts from zero, so every field not set below is 0 or empty. The trade time is the same for
    // each quote.
    tagPRODUCTRECORD q = {};
    q.tradingState = tradingState;
    platform::copyField(q.code, code);
    q.last = last;
    q.lastQty = lastQty;
    q.bidQty = bidQty;
    q.askQty = askQty;
    platform::copyField(q.tradeTimeText, u"09:30:00");
    return q;
}

} // namespace storetest
