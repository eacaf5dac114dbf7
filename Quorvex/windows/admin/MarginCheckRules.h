// Rules of the margin-check window that need no widgets: a client's row of 24 cells, when a
// row is red, what the use and release buttons do, and the generation that tells a group's
// loader whether it is still the one the window waits for.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "Quorvex/session/StoreRecords.h"

inline constexpr int kMarginCheckColumns = 24;
inline constexpr uint32_t kMarginCheckTitleBase = 11899; // caption c is 11899 + c

// Strings of the language resource module.
enum MarginCheckString : uint32_t {
    IDS_MARGINCHECK_TITLE = 700,
    IDS_MARGINCHECK_ONLINE = 701,
    IDS_MARGINCHECK_OFFLINE = 702,
    IDS_MARGINCHECK_LOADING = 703,
    IDS_MARGINCHECK_ALREADY_VIEWED = 704,
    IDS_MARGINCHECK_OWN_ACCOUNT = 705,
};

// The cells of a client's row. Every cell is " " first; while the group loads only the kind
// mark and the user id are filled; amounts go through FormatMoney.
std::array<std::u16string, kMarginCheckColumns> MarginCheckRowTexts(const tagADMINUSER &user, bool loading,
                                                                    std::u16string_view onlineText,
                                                                    std::u16string_view offlineText);

// A row is written in red while the client is in margin call or at risk by the account rule.
bool MarginCheckRowAtRisk(const tagADMINUSER &user);

// What the use button (and a double click, and "view the account") does with a chosen id.
enum class ViewAccountStep { RefuseLoading, RefuseAlreadyViewed, Send };
ViewAccountStep ChooseViewAccountStep(uint32_t accountDataDone, std::u16string_view chosen,
                                      std::u16string_view currentAccount, bool refuseCurrent);

// Asks the broker to view another account: refused (string 703) while a switch loads;
// `accountDataDone` is 0 only once the request went out, so a request that could not be sent
// leaves the button usable. The list of users is asked for again after a sent request.
struct ViewAccountRequests {
    std::function<bool(const std::u16string &)> viewUserAccount;
    std::function<void()> marginCheckUsers;
    std::function<void(uint32_t stringId)> message;
};
void ViewClientAccount(std::atomic<uint32_t> &accountDataDone, std::u16string_view chosen,
                       std::u16string_view currentAccount, bool refuseCurrent, const ViewAccountRequests &requests);

// The release button: back to the own account, or string 705 when it is already current.
bool ReleaseNeeded(std::u16string_view ownUserId, std::u16string_view currentAccount);

// The steps of one group's loader, each sending a request; the ones that wait return after the
// reply or the session's wait limit.
struct MarginCheckSteps {
    std::function<void()> marginCheckSelf;
    std::function<void()> marginCheckUsers;
    std::function<void()> adminUserInfo;
    std::function<void()> adminUserOnlineInfo;
};

// Which group loader the window waits for. Each shown group begins a new generation and
// clears the ready flag; only the loader of the current generation may set it again, and the
// two never cross (one lock for both).
class MarginCheckGeneration {
public:
    uint64_t Begin(std::atomic<uint32_t> &ready) {
        std::lock_guard<std::mutex> guard(m_mutex);
        ready.store(0);
        return ++m_generation;
    }
    bool Current(uint64_t mine) const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return mine == m_generation;
    }
    void Finish(uint64_t mine, std::atomic<uint32_t> &ready) const {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (mine == m_generation)
            ready.store(1);
    }

private:
    mutable std::mutex m_mutex;
    uint64_t m_generation = 0;
};

// The worker of a group: runs the steps while its generation is current (a newer group makes
// it stop between requests) and sets `ready` at its end only when it still is. Returns 0.
unsigned MarginCheckThreadProc(const MarginCheckSteps &steps, const MarginCheckGeneration &generation, uint64_t mine,
                               std::atomic<uint32_t> &ready);
