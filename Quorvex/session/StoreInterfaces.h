// What the trading data store asks of the rest of the program: notices, message-table texts,
// quote subscriptions, the account-loading requests and the GUI thread. Views learn of changes
// through the store's own subscriptions (StoreChanges.h).
// Plain C++ interfaces: the shell and the session implement them, tests record the calls.
// The store gathers these calls under its lock and makes them after unlocking.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct tagORDERPUSH;

namespace store {

class ChangeHub;

// Trade notice modes of ShowTradeNotice.
enum TradeNoticeMode : int {
    TRADE_NOTICE_ACCEPTED = 1,
    TRADE_NOTICE_ERROR = 2,
    TRADE_NOTICE_TRADE = 3,
};

// The main frame: notices, message boxes, the forced log-out cast and the GUI thread.
class IStoreMainFrame {
public:
    virtual ~IStoreMainFrame() = default;
    virtual void ShowTradeNotice(const tagORDERPUSH &push, int mode) = 0;
    // A message box with a string of the language resource module.
    virtual void ShowStringMessage(uint32_t stringId) = 0;
    // Posts "WM_REG_CAST" with cast 10 (the forced log-out) to the main frame.
    virtual void PostForcedLogout() = 0;
    // Queues a call to run later on the GUI thread (never runs it in place).
    virtual void PostToGuiThread(std::function<void()> call) = 0;
    // Runs a call on the GUI thread: at once when the caller is on it, else queued.
    virtual void RunOnGuiThread(std::function<void()> call) = 0;
};

// Texts of the program's own message table in the current language (empty when missing).
class IStoreTexts {
public:
    virtual ~IStoreTexts() = default;
    virtual std::u16string LoadMessageTableString(uint32_t id) = 0;
    // 2052, 1033 or 1028.
    virtual uint32_t CurrentLanguage() = 0;
};

// The trading session as the store uses it: subscriptions and the account data requests.
// Requests block until their reply has been applied and give 1 on success, 0 on failure.
class IStoreSession {
public:
    virtual ~IStoreSession() = default;
    virtual int SubscribeQuote(const std::u16string &code) = 0;
    virtual int SubscribeDepth(const std::u16string &code) = 0;
    virtual int SubscribeLongDepth(const std::u16string &code) = 0;
    virtual int SubscribeQuoteOnMain(const std::u16string &market) = 0;
    // The session's account field (the account that order and account requests name).
    virtual void SetAccount(const std::u16string &account) = 0;
    virtual int GetUserInfo() = 0;
    virtual int GetUserAccountingInfo(const std::u16string &account) = 0;
    virtual int GetReqexParams() = 0;
    // On success the session has handed the joined order list to ApplyOrderParts on this thread.
    virtual int GetOrders(const std::u16string &userId) = 0;
    virtual int RequestRights(const std::u16string &account) = 0;
};

// Everything the store talks to; any pointer may be null (that kind of call is then skipped).
// `changes` is the store's own subscription hub, which the store fills in.
struct StoreServices {
    IStoreMainFrame *mainFrame = nullptr;
    IStoreTexts *texts = nullptr;
    IStoreSession *session = nullptr;
    ChangeHub *changes = nullptr;
};

} // namespace store
