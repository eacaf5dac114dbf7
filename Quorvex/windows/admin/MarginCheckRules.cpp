/*
 * Turns a client's record into grid cells, decides which rows are at risk, and guards the switch
 * to another account. It also runs the request steps of a group's loader. The switch and the
 * loader share atomic flags with their callers: a sent switch clears its flag, and a loader that
 * is still current at its end sets its own.
 */
#include "Quorvex/windows/admin/MarginCheckRules.h"

#include <string>

#include "Quorvex/windows/account/AccountRules.h"
#include "platform/core/Utf16.h"

namespace {

using Amount = double tagADMINUSER::*;

// The amount columns and their fields; the other columns are marks, counts or texts.
struct AmountColumn {
    int column;
    Amount field;
};
// Together with the dash columns and 0, 1, 19, 20, 22 and 23, these fill each of the 24 columns
// once. A new entry must stay below kMarginCheckColumns, since the index is used unchecked.
constexpr AmountColumn kAmounts[] = {
    {2, &tagADMINUSER::marginLevel},   {4, &tagADMINUSER::marginCall},        {5, &tagADMINUSER::buyingPower},
    {6, &tagADMINUSER::initialMargin}, {7, &tagADMINUSER::maintenanceMargin}, {9, &tagADMINUSER::cash},
    {10, &tagADMINUSER::creditLimit},  {12, &tagADMINUSER::netEquity},        {13, &tagADMINUSER::profitLoss},
    {14, &tagADMINUSER::fee},          {15, &tagADMINUSER::totalEquity},      {16, &tagADMINUSER::marketValue},
    {17, &tagADMINUSER::maxMargin},
};
constexpr int kDashColumns[] = {3, 8, 11, 18, 21};

std::u16string number(uint32_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

} // namespace

std::array<std::u16string, kMarginCheckColumns> MarginCheckRowTexts(const tagADMINUSER &user, bool loading,
                                                                    std::u16string_view onlineText,
                                                                    std::u16string_view offlineText) {
    std::array<std::u16string, kMarginCheckColumns> cells;
    cells.fill(u" ");
    cells[0] = user.isKind2 != 0 ? u"*" : u" ";
    cells[1] = platform::fieldView(user.userId);
    if (loading)
        return cells;
    for (const AmountColumn &a : kAmounts)
        cells[a.column] = FormatMoney(user.*a.field);
    for (int column : kDashColumns)
        cells[column] = u"-";
    cells[19] = number(user.count1);
    cells[20] = number(user.positionCount);
    cells[22] = user.online != 0 ? onlineText : offlineText;
    cells[23] = platform::fieldView(user.address);
    return cells;
}

// Only a flag of exactly 1 decides by itself; with any other value the account rule is asked.
bool MarginCheckRowAtRisk(const tagADMINUSER &user) {
    return user.marginCallFlag == 1 ||
           IsMarginAtRisk(user.initialMargin, user.cash, user.basePL, user.fee, user.riskLimit);
}

// Loading is tested first, so even the current account gets the loading refusal meanwhile. With
// refuseCurrent false, the current account may be requested again.
ViewAccountStep ChooseViewAccountStep(uint32_t accountDataDone, std::u16string_view chosen,
                                      std::u16string_view currentAccount, bool refuseCurrent) {
    if (accountDataDone == 0)
        return ViewAccountStep::RefuseLoading;
    if (refuseCurrent && platform::equalsNoCase(chosen, currentAccount))
        return ViewAccountStep::RefuseAlreadyViewed;
    return ViewAccountStep::Send;
}

// With the flag at 1, refuseCurrent set, "A12" chosen and "a12" current, message 704 is shown and
// nothing is sent.
void ViewClientAccount(std::atomic<uint32_t> &accountDataDone, std::u16string_view chosen,
                       std::u16string_view currentAccount, bool refuseCurrent, const ViewAccountRequests &requests) {
    switch (ChooseViewAccountStep(accountDataDone.load(), chosen, currentAccount, refuseCurrent)) {
    case ViewAccountStep::RefuseLoading:
        requests.message(IDS_MARGINCHECK_LOADING);
        return;
    case ViewAccountStep::RefuseAlreadyViewed:
        requests.message(IDS_MARGINCHECK_ALREADY_VIEWED);
        return;
    case ViewAccountStep::Send:
        break;
    }
    if (!requests.viewUserAccount(std::u16string(chosen)))
        return;
    accountDataDone.store(0);
    requests.marginCheckUsers();
}

// Case is ignored, so "Anna" viewing "anna" has nothing to release.
bool ReleaseNeeded(std::u16string_view ownUserId, std::u16string_view currentAccount) {
    return !platform::equalsNoCase(ownUserId, currentAccount);
}

unsigned MarginCheckThreadProc(const MarginCheckSteps &steps, const MarginCheckGeneration &generation, uint64_t mine,
                               std::atomic<uint32_t> &ready) {
    // The requests go out in this order. The array holds pointers into steps, which must outlive
    // the call.
    const std::function<void()> *order[] = {&steps.marginCheckSelf, &steps.marginCheckUsers, &steps.adminUserInfo,
                                            &steps.adminUserOnlineInfo};
    for (const std::function<void()> *step : order) {
        // Tested before each step, so a step already running still completes: a group begun during
        // the second step stops this loader before the third.
        if (!generation.Current(mine))
            return 0; // a newer group's loader took over
        // An empty step is skipped and the rest still run.
        if (*step)
            (*step)();
    }
    // Finish compares the generation again under its lock, which covers a group begun during the
    // last step. The result is 0 either way, so only the flag tells whether the load counted.
    generation.Finish(mine, ready);
    return 0;
}
