// What the trading session asks of the rest of the program. The session knows nothing of Qt:
// the shell implements ISessionGui with its GUI bridge, and the data store is reached through
// ISessionStore (an adapter over CTradingDataStore). Tests and command-line tools use
// PlainSessionGui and fakes that record the calls.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvex/session/AwaitedRequests.h"
#include "Quorvex/session/ProtocolTypes.h"
#include "Quorvex/session/PushRecords.h"

namespace session {

using ByteSpan = std::span<const uint8_t>;

// Records for the main frame that the dispatcher decoded from the frames it took from the
// received queue together, in arrival order, for one send. Each keeps the kind it came from: the
// cast kind, the book-data kind, or the push kind of a server error.
class PushBatch {
public:
    struct Item {
        uint32_t kind = 0;
        PushRecord record;
    };

    void add(uint32_t kind, PushRecord record) { items_.push_back({kind, std::move(record)}); }
    void append(PushBatch &&later) {
        items_.insert(items_.end(), std::make_move_iterator(later.items_.begin()),
                      std::make_move_iterator(later.items_.end()));
    }
    void clear() { items_.clear(); }
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    const std::vector<Item> &items() const { return items_; }

private:
    std::vector<Item> items_;
};

// The main frame and the login dialog as the session talks to them. "Send" calls run the
// handler on the GUI thread and return when it is done; "post" calls queue it and return at
// once.
class ISessionGui {
public:
    virtual ~ISessionGui() = default;

    // Whether the main frame window exists; while it does not, every message is skipped and a
    // requested close ends the dispatcher.
    virtual bool hasMainFrame() const = 0;

    // The records of a batch, in order, as one send: the GUI thread applies them all before the
    // call returns (the main frame's push handlers; the deferred close, cast 0, among them).
    virtual void sendPushes(const PushBatch &batch) = 0;
    // A batch handed over without waiting: applied later on the GUI thread, after everything
    // handed over before it and before any send that follows it. A GUI thread that falls behind
    // makes this wait like a send.
    virtual void postPushes(PushBatch &&batch) { sendPushes(batch); }
    // Returns once every batch posted before has been applied.
    virtual void awaitPushes() {}
    // One record, posted: applied later on the GUI thread (the forced log-out, cast 10).
    virtual void postPush(const PushBatch::Item &item) = 0;
    // "WM_REG_RELOGIN", posted with wParam 0 and lParam 0.
    virtual void postRelogin() = 0;

    // A message box with a string of the language resource module, shown later on the GUI thread.
    virtual void postMessageBox(uint32_t stringId) = 0;
    // An awaited request was refused or got no answer in time (CTradeSession::SendAwaitedRequest);
    // the user is told later on the GUI thread.
    virtual void postRequestOutcome(const RequestOutcome &) {}
    // The window manager's refresh of the connection-status windows, later on the GUI thread.
    virtual void postRefreshConnectionStatus() = 0;

    // The login dialog: whether its window exists, the last progress text it was sent, and a
    // new progress text (WM_COMMAND 200), sent.
    virtual bool hasLoginDialog() const = 0;
    virtual std::u16string lastProgressText() const = 0;
    virtual void sendProgressText(std::u16string_view text) = 0;

    // The login's texts and questions. A string of the language resource module by id (empty
    // when the module has none).
    virtual std::u16string languageString(uint32_t) const { return {}; }
    // A login step's progress by the id of its text; the dialog keeps the text as the last one.
    virtual void sendProgress(uint32_t stringId) { sendProgressText(languageString(stringId)); }
    // A message box on the GUI thread, waited for: `text` is the formatted text of `stringId`
    // (empty: the GUI shows that id's string itself, for example the program's own 106);
    // `okCancel` asks OK or Cancel. Gives true when OK was chosen.
    virtual bool sendMessageBox(uint32_t, std::u16string_view, bool) { return false; }
    // Opens an http or https address with the system's browser.
    virtual void openAddress(std::u16string_view) {}
    // The login succeeded: the main frame's one-second timer (100) starts and the main menu is
    // rebuilt.
    virtual void sendLoginSucceeded() {}
};

// The data store as the session's dispatcher and request senders use it. Appliers run on the
// calling thread (the dispatcher for replies, the waiting worker for the joined order list and
// statement) and take the store's lock themselves. Every span is the exact bytes the record
// carries for that field or list; an applier gives false when the bytes do not hold what it
// reads, and the request that waited for them then fails.
class ISessionStore {
public:
    virtual ~ISessionStore() = default;

    // Members the requests and reply checks read.
    virtual std::u16string ownUserId() = 0;
    virtual std::u16string currentAccount() = 0;
    virtual std::u16string marginCheckGroup() = 0;
    virtual uint32_t CountUsersOfGroup(std::u16string_view group) = 0;
    virtual std::u16string GetUserOfGroup(std::u16string_view group, uint32_t index) = 0;

    // The login reply's 8-bit notice (at most 24 bytes, terminated within them).
    virtual void SetLoginNotice(std::string_view notice8) = 0;

    // Reply appliers (dispatcher thread). Entry sizes: valid products 592, group names and
    // product codes 100, right names 100, banks 72, directory entries 204.
    virtual bool ApplyUserInfo(ByteSpan info) = 0;
    virtual bool ApplyValidProducts(ByteSpan entries, uint32_t count) = 0;
    virtual bool ApplyProductGroups(std::u16string_view market, uint32_t count, ByteSpan names) = 0;
    virtual bool ApplyGroupProducts(std::u16string_view group, uint32_t count, ByteSpan codes) = 0;
    virtual bool ApplyReqexParams(ByteSpan body) = 0;
    virtual bool ApplyAccountingInfo(ByteSpan info) = 0;
    virtual bool ApplyRightsA(ByteSpan names, uint32_t count) = 0;
    virtual bool ApplyRightsB(ByteSpan names, uint32_t count) = 0;
    virtual bool ApplyUserBanks(ByteSpan entries, uint32_t count) = 0;
    virtual bool ApplyAccountRefresh(ByteSpan body) = 0;
    virtual bool ApplyAdminDirectory(std::u16string_view group, uint32_t count, ByteSpan entries) = 0;
    virtual void ApplyAdminGroups(std::u16string_view name, std::u16string_view description) = 0;
    // The administrator figures: the reply to REQ_ADMINUSERINFO and push 9 (dispatcher thread).
    virtual bool ApplyAdminUserInfo(ByteSpan body) = 0;

    // The joined multi-part answers (the waiting worker's thread).
    virtual bool ApplyOrderParts(ByteSpan list) = 0;
    virtual bool ApplyStatementText(ByteSpan text) = 0;

    // Empties the store at the session close.
    virtual void Clear() = 0;
};

} // namespace session
