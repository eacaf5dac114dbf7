// Feeds the order list and the order pushes of the data store with outside bytes: the first
// byte picks the applier (order list, pushes 3, 4, 21, 13 to 16, a held push and its replay,
// or an account reply), the rest is the body.
#include "Quorvex/session/TradingDataStore.h"

#include <cstdint>

namespace {

CTradingDataStore &fuzzStore() {
    static CTradingDataStore *s = new CTradingDataStore;
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    CTradingDataStore &s = fuzzStore();
    const uint8_t selector = data[0];
    const uint8_t *body = data + 1;
    const size_t n = size - 1;
    switch (selector % 12) {
    case 0:
        s.BeginOrderLoad();
        s.ApplyOrderParts(body, n); // replays at once: there is no GUI thread here
        break;
    case 1:
        s.ApplyOrderReceived(body, n);
        break;
    case 2:
        s.ApplyTrade(body, n);
        break;
    case 3:
        s.ApplyOrderStatus(body, n);
        break;
    case 4:
        s.SetOrderState(selector >> 4 & 3, body, n);
        s.RefreshOrderRows(body, n);
        break;
    case 5:
        s.UpdateOrderFromPush(body, n);
        break;
    case 6:
        s.BufferOrderPush((selector >> 4) % 2 ? 4 : 3, body, n);
        break;
    case 7:
        s.ApplyReqexParams(body, n);
        break;
    case 8:
        s.ApplyUserInfo(body, n);
        s.ApplyAccountRefresh(body, n);
        s.ApplyAccountControl(body, n);
        break;
    case 9:
        s.ApplyAccountingInfo(body, n);
        s.ApplyBankTransferQuery(body, n);
        break;
    case 10:
        s.ApplyRightsA(body, n, selector >> 4);
        s.ApplyUserBanks(body, n, selector >> 4);
        break;
    default:
        s.SortOrders(selector >> 4, selector & 0x10);
        s.SortTrades(selector >> 5, 0);
        s.SortPositionSummary(selector >> 5, 1);
        break;
    }
    s.RecalculateAccount();
    s.CountPositionRows();
    // Keep the long-lived store bounded.
    if (s.orders.size() + s.trades.size() + s.unmatchedTrades.size() + s.heldPushes.size() > 1000)
        s.Clear();
    return 0;
}
