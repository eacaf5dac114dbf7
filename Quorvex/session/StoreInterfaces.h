// What the trading data store asks of the rest of the program: window refreshes, notices,
// message-table texts, quote subscriptions, the account-loading requests and the GUI thread.
// Plain C++ interfaces: the shell and the session implement them, tests record the calls.
// The store gathers these calls under its lock and makes them after unlocking.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct tagDEPTHBOOK;
struct tagORDERPUSH;

namespace store {

// Trade notice modes of ShowTradeNotice.
enum TradeNoticeMode : int {
    TRADE_NOTICE_ACCEPTED = 1,
    TRADE_NOTICE_ERROR = 2,
    TRADE_NOTICE_TRADE = 3,
};

// Window refreshes by kind (the window manager's Refresh* calls). Windows read the store under
// its lock when they refresh; the depth refresh hands over a copy of the book.
class IStoreWindows {
public:
    virtual ~IStoreWindows() = default;
    virtual void RefreshQuoteWindows(const std::u16string &code) = 0;
    virtual void RefreshLongDepthWindows(const std::u16string &code) = 0;
    virtual void RefreshDepthWindows(const std::u16string &code, const tagDEPTHBOOK &book) = 0;
    virtual void RefreshTickerWindows(const std::u16string &code) = 0;
    virtual void RefreshOrderPages() = 0;
    virtual void RefreshBalanceWindows() = 0;
    virtual void RefreshPositionWindows() = 0;
    virtual void RefreshAccountWindows() = 0;
    // Refills the working-order, order-trade and cleared-trade pages of every open account
    // information window.
    virtual void RefillAccountInfoOrderPages() = 0;
    virtual void RefreshBankTransferCheck() = 0;
    virtual void RefreshMarginCheckUsers() = 0;
    // Colours the margin-check directory's node of that group (as a 24-byte 8-bit field named
    // it) by the group's value.
    virtual void MarkMarginCheckNode(const std::u16string &group, uint32_t value) = 0;
    virtual void ApplyOrderColour() = 0;
    virtual void ApplyQuickOrderColour() = 0;
    virtual void AddGeneralMessage(const std::u16string &text) = 0;
    // The desktop band restarts its scroll at the right edge (a new scrolling message).
    virtual void RestartScrollMessage() = 0;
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
struct StoreServices {
    IStoreWindows *windows = nullptr;
    IStoreMainFrame *mainFrame = nullptr;
    IStoreTexts *texts = nullptr;
    IStoreSession *session = nullptr;
};

} // namespace store
