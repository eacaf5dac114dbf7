// Recording stand-ins of the store, the window manager and the main frame for the push
// handler tests, and helpers that build bodies byte by byte at their offsets.
#pragma once

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Quorvex/shell/gui/MainFramePushes.h"
#include "platform/core/Utf16.h"

namespace pushtest {

using pushes::Bytes;

// Log entries are narrow strings, so UTF-16 arguments pass through here before they are joined to
// a call's name.
inline std::string u8(std::u16string_view s) {
    return platform::toUtf8(s);
}

// Starts as zero bytes, so a field the test leaves out reads as zero. Each setter returns the
// body, which lets a test chain its fields. Offset plus length must stay within the size given to
// the constructor, since the copies check no bounds.
struct Body {
    std::vector<uint8_t> bytes;
    explicit Body(size_t size) : bytes(size, 0) {}
    // The argument's type sets the width: at(4, uint16_t{1}) writes bytes 4 and 5, a uint32_t
    // bytes 4 to 7, in the machine's byte order. The memcpy also allows offsets that are not
    // aligned for T.
    template <class T> Body &at(size_t offset, T value) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return *this;
    }
    // Writes no terminator. The zero after the text comes from the initial fill, so the text must
    // be shorter than its field if the reader needs one.
    Body &text8(size_t offset, std::string_view text) {
        std::memcpy(bytes.data() + offset, text.data(), text.size());
        return *this;
    }
    // The offset counts bytes but size() counts code units, hence the factor 2: u"C001" at offset
    // 8 fills bytes 8 to 15.
    Body &text16(size_t offset, std::u16string_view text) {
        std::memcpy(bytes.data() + offset, text.data(), text.size() * 2);
        return *this;
    }
    Bytes span() const { return Bytes(bytes.data(), bytes.size()); }
};

// Calls that change something go into the log as one line each, while the questions (OrdersLoaded,
// CurrentAccount, OwnUserId, CopyValidProductInfo) are answered from the fields below and leave no
// entry. A body is logged by its size, not its content.
class RecordingStore : public pushes::IPushStore {
public:
    explicit RecordingStore(std::vector<std::string> &log) : calls(log) {}
    // A reference, so the log must outlive the recorder. Sharing it with the frame gives one order
    // across both.
    std::vector<std::string> &calls;
    bool ordersLoaded = true;
    // Equal to ownUserId at the start, which means the user's own account is selected; a test for
    // another account changes one of them.
    std::u16string currentAccount = u"C001";
    std::u16string ownUserId = u"C001";
    // Three different values, none of them zero, so a setter that was skipped or given the wrong
    // amount shows. The log holds only the setter's name; the amount is read here.
    double creditLimit = 1, maxMargin = 2, totalCash = 3;
    std::map<std::u16string, tagPRODUCTRECORD> valid;

    void note(std::string what) { calls.push_back(std::move(what)); }
    // A 12-byte body noted as "ApplyTrade" gives "ApplyTrade:12".
    void note(std::string what, Bytes b) { calls.push_back(what + ":" + std::to_string(b.size())); }

    bool OrdersLoaded() override { return ordersLoaded; }
    // The kind joins the name without a separator: kind 3 with 40 bytes gives
    // "BufferOrderPush3:40".
    void BufferOrderPush(uint32_t kind, Bytes b) override { note("BufferOrderPush" + std::to_string(kind), b); }
    void ApplyOrderReceived(Bytes b) override { note("ApplyOrderReceived", b); }
    void ApplyTrade(Bytes b) override { note("ApplyTrade", b); }
    void ApplyOrderStatus(Bytes b) override { note("ApplyOrderStatus", b); }
    void SetOrderState(uint32_t s, Bytes b) override { note("SetOrderState" + std::to_string(s), b); }
    void RefreshOrderRows(Bytes b) override { note("RefreshOrderRows", b); }
    void UpdateOrderFromPush(Bytes b) override { note("UpdateOrderFromPush", b); }
    void UpdateUserFromPush(Bytes b) override { note("UpdateUserFromPush", b); }
    void ApplyAccountControl(Bytes b) override { note("ApplyAccountControl", b); }
    void SetScrollMessage(std::u16string_view t) override { note("SetScrollMessage:" + u8(t)); }
    void SetAdminUserValue(std::u16string_view u, uint32_t v) override {
        note("SetAdminUserValue:" + u8(u) + "=" + std::to_string(v));
    }
    void SetAdminGroupValue(std::u16string_view g, uint32_t v) override {
        note("SetAdminGroupValue:" + u8(g) + "=" + std::to_string(v));
    }
    void SetProductState(std::u16string_view c, uint32_t s) override {
        note("SetProductState:" + u8(c) + "=" + std::to_string(s));
    }
    void SwitchToAccount(Bytes b) override { note("SwitchToAccount", b); }
    void SwitchToOwnAccount() override { note("SwitchToOwnAccount"); }
    void AccountSwitchFailed() override { note("AccountSwitchFailed"); }
    void ApplyBankTransferQuery(Bytes b) override { note("ApplyBankTransferQuery", b); }
    void ClearBankTransferRows() override { note("ClearBankTransferRows"); }
    void ApplyUserOnlineInfo(Bytes b) override { note("ApplyUserOnlineInfo", b); }
    std::u16string CurrentAccount() override { return currentAccount; }
    std::u16string OwnUserId() override { return ownUserId; }
    void SetCreditLimit(double v) override {
        creditLimit = v;
        note("SetCreditLimit");
    }
    void SetMaxMargin(double v) override {
        maxMargin = v;
        note("SetMaxMargin");
    }
    void SetTotalCash(double v) override {
        totalCash = v;
        note("SetTotalCash");
    }
    void RecalculateAccount() override { note("RecalculateAccount"); }
    void RightsAnswered() override { note("RightsAnswered"); }
    void MarginCheckDirectoryAnswered() override { note("MarginCheckDirectoryAnswered"); }
    void ApplyQuote(const tagPRODUCTRECORD &r) override {
        // Keeps the whole record because the log line carries only its code. Both grow together,
        // so the nth ApplyQuote entry belongs to the nth quote.
        quotes.push_back(r);
        note("ApplyQuote:" + u8(platform::fieldView(r.code)));
    }
    void ApplyDepthBook(std::u16string_view c, Bytes b) override { note("ApplyDepthBook:" + u8(c), b); }
    void ApplyLongDepthRecord(std::u16string_view c, Bytes b) override {
        calls.push_back("ApplyLongDepthRecord:" + u8(c) + ":" + std::to_string(b.size()));
    }
    void ApplyMinuteData(std::u16string_view c, Bytes b, uint32_t n) override {
        note("ApplyMinuteData:" + u8(c) + "#" + std::to_string(n), b);
    }
    void AddBroadcastMessage(Bytes b) override { note("AddBroadcastMessage", b); }
    // Fills in four fields and leaves the rest of the record as the caller set it. A code that is
    // not in the map returns false with the record untouched.
    bool CopyValidProductInfo(std::u16string_view code, tagPRODUCTRECORD &record) override {
        auto it = valid.find(std::u16string(code));
        if (it == valid.end())
            return false;
        const tagPRODUCTRECORD &v = it->second;
        std::memcpy(record.nameEnglish, v.nameEnglish, sizeof v.nameEnglish);
        std::memcpy(record.market, v.market, sizeof v.market);
        record.lotSize = v.lotSize;
        record.tradingState = v.tradingState;
        return true;
    }
    std::vector<tagPRODUCTRECORD> quotes;
};

// Texts are "<id>" followed by the format the test gives, so a box names its string.
class RecordingFrame : public pushes::IPushFrame {
public:
    explicit RecordingFrame(std::vector<std::string> &log) : calls(log) {}
    std::vector<std::string> &calls;
    std::map<uint32_t, std::u16string> formats;

    std::u16string LoadText(uint32_t id) override {
        auto it = formats.find(id);
        // An id without a format gives its number in brackets, so a box with text 699 is logged as
        // "Box:[699]".
        return it != formats.end() ? it->second : u"[" + platform::fromUtf8(std::to_string(id)) + u"]";
    }
    void MessageBox(const std::u16string &text) override { calls.push_back("Box:" + u8(text)); }
    void OnLogout() override { calls.push_back("OnLogout"); }
    void CloseSessionNow() override { calls.push_back("CloseSessionNow"); }
    void ShowTradeNotice(Bytes b, int mode) override {
        calls.push_back("ShowTradeNotice" + std::to_string(mode) + ":" + std::to_string(b.size()));
    }
    void ShowErrorPopup(Bytes b) override { calls.push_back("ShowErrorPopup:" + std::to_string(b.size())); }
    void RequestAnswered(uint16_t type, bool done) override {
        calls.push_back("Answered:" + std::to_string(type) + (done ? ":done" : ":refused"));
    }
};

// The two recorders writing into one log, and the context the handlers take.
struct RecordingRig {
    // Must stay the first member: members are built in the order of declaration, and the recorders
    // bind to the log, then the context to the recorders.
    std::vector<std::string> log;
    RecordingStore store{log};
    RecordingFrame frame{log};
    pushes::PushContext ctx{store, frame};
};

} // namespace pushtest
