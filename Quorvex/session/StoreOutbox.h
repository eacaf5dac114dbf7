// Calls the data store owes the rest of the program, gathered while it holds its lock and made
// after it has let go, so no view, notice or request ever runs under the store lock.
// Changes without a product are merged: publishing one twice tells its subscribers once. A change
// of a topic no view subscribes to is dropped at once, so a stream nobody watches costs nothing
// beyond the store's own work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Quorvex/session/StoreChanges.h"
#include "Quorvex/session/StoreInterfaces.h"

namespace store {

class Outbox {
public:
    enum Refresh : uint32_t {
        ORDER_PAGES = 1u << 0,
        BALANCE = 1u << 1,
        POSITIONS = 1u << 2,
        ACCOUNT_WINDOWS = 1u << 3,
        BANK_TRANSFER = 1u << 4,
        ADMIN_USERS = 1u << 5,
        RIGHTS = 1u << 6,
        FORCED_LOGOUT = 1u << 7,
    };
    using Call = std::function<void(const StoreServices &)>;

    // The hub the changes go to, asked whether a topic has subscribers; none: nobody is told.
    explicit Outbox(const ChangeHub *changes) : changes_(changes) {}

    bool wants(Topic topic) const { return changes_ && changes_->Wanted(topic); }
    void refresh(uint32_t kinds) { refreshes_ |= kinds; }
    void call(Call c) { calls_.push_back(std::move(c)); }
    // A change of one product (or of none), told to its subscribers in call order.
    void publish(Topic topic, std::u16string_view code) {
        if (!wants(topic))
            return;
        call([topic, key = std::u16string(code)](const StoreServices &s) {
            onGuiThread(s, [topic, key](ChangeHub &changes) { changes.Publish(Change(topic, key)); });
        });
    }
    // Runs `tell(hub)` on the GUI thread, the hub's thread: at once when the caller is on it.
    template <class Tell> static void onGuiThread(const StoreServices &s, Tell tell) {
        if (!s.changes)
            return;
        if (s.mainFrame)
            s.mainFrame->RunOnGuiThread([changes = s.changes, tell] { tell(*changes); });
        else
            tell(*s.changes);
    }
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
        uint32_t r = refreshes_;
        refreshes_ = 0;
        for (const auto &[flag, topic] : kRefreshTopics)
            if ((r & flag) && !wants(topic))
                r &= ~flag;
        // Store changes come on the dispatcher's and the login worker's threads too; views are
        // told only on the GUI thread.
        if (s.changes && (r & ~FORCED_LOGOUT)) {
            auto refresh = [changes = s.changes, r] { publishRefreshes(*changes, r); };
            if (s.mainFrame)
                s.mainFrame->RunOnGuiThread(refresh);
            else
                refresh();
        }
        if ((r & FORCED_LOGOUT) && s.mainFrame)
            s.mainFrame->PostForcedLogout();
    }

    // The refreshes' topics, in the order their subscribers are told.
    static constexpr std::pair<Refresh, Topic> kRefreshTopics[] = {
        {RIGHTS, Topic::Rights},          {ACCOUNT_WINDOWS, Topic::Account}, {BALANCE, Topic::Balance},
        {POSITIONS, Topic::Positions},    {ORDER_PAGES, Topic::Orders},      {BANK_TRANSFER, Topic::BankTransfer},
        {ADMIN_USERS, Topic::AdminUsers},
    };

    static void publishRefreshes(ChangeHub &hub, uint32_t r) {
        for (const auto &[flag, topic] : kRefreshTopics)
            if (r & flag)
                hub.Publish(Change(topic));
    }

    const ChangeHub *changes_;
    uint32_t refreshes_ = 0;
    std::vector<Call> calls_;
};

} // namespace store
