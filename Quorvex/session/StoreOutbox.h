// Calls the data store owes the rest of the program, gathered while it holds its lock and made
// after it has let go, so no window, notice or request ever runs under the store lock.
// Refreshes without an argument are merged: asking twice refreshes once.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "Quorvex/session/StoreInterfaces.h"

namespace store {

class Outbox {
public:
    enum Refresh : uint32_t {
        ORDER_PAGES = 1u << 0,
        BALANCE = 1u << 1,
        POSITIONS = 1u << 2,
        ACCOUNT_WINDOWS = 1u << 3,
        ACCOUNT_INFO_PAGES = 1u << 4,
        BANK_TRANSFER = 1u << 5,
        MARGIN_CHECK_USERS = 1u << 6,
        ORDER_COLOUR = 1u << 7,
        QUICK_ORDER_COLOUR = 1u << 8,
        FORCED_LOGOUT = 1u << 9,
    };
    using Call = std::function<void(const StoreServices &)>;

    void refresh(uint32_t kinds) { refreshes_ |= kinds; }
    void call(Call c) { calls_.push_back(std::move(c)); }
    bool empty() const { return refreshes_ == 0 && calls_.empty(); }

    // Makes the calls in the order they were asked for, then the merged refreshes.
    void run(const StoreServices &services) {
        for (auto &c : calls_)
            c(services);
        calls_.clear();
        runRefreshes(services);
    }

private:
    void runRefreshes(const StoreServices &s) {
        const uint32_t r = refreshes_;
        refreshes_ = 0;
        // Store changes come on the dispatcher's and the login worker's threads too; windows are
        // touched only on the GUI thread.
        if (s.windows && (r & ~FORCED_LOGOUT)) {
            auto refresh = [windows = s.windows, r] { refreshWindows(*windows, r); };
            if (s.mainFrame)
                s.mainFrame->RunOnGuiThread(refresh);
            else
                refresh();
        }
        if ((r & FORCED_LOGOUT) && s.mainFrame)
            s.mainFrame->PostForcedLogout();
    }

    static void refreshWindows(IStoreWindows &w, uint32_t r) {
        if (r & ORDER_COLOUR)
            w.ApplyOrderColour();
        if (r & QUICK_ORDER_COLOUR)
            w.ApplyQuickOrderColour();
        if (r & ACCOUNT_WINDOWS)
            w.RefreshAccountWindows();
        if (r & BALANCE)
            w.RefreshBalanceWindows();
        if (r & POSITIONS)
            w.RefreshPositionWindows();
        if (r & ORDER_PAGES)
            w.RefreshOrderPages();
        if (r & ACCOUNT_INFO_PAGES)
            w.RefillAccountInfoOrderPages();
        if (r & BANK_TRANSFER)
            w.RefreshBankTransferCheck();
        if (r & MARGIN_CHECK_USERS)
            w.RefreshMarginCheckUsers();
    }

    uint32_t refreshes_ = 0;
    std::vector<Call> calls_;
};

} // namespace store
