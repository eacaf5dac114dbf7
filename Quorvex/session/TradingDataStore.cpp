// The data store's life cycle: construction, Clear for a new login, the market-price column
// table and the user's price lists.
#include "Quorvex/session/TradingDataStore.h"

#include "Quorvex/session/StatementText.h"
#include "platform/core/Utf16.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr char16_t kStatementTitle[] = u"结算单";

} // namespace

CTradingDataStore::CTradingDataStore() {
    // No message table exists yet: the titles stay empty until the shell loads them at start-up.
    Clear();
}

CTradingDataStore::~CTradingDataStore() {
    if (loaderThread.joinable())
        loaderThread.join();
    Clear();
}

void CTradingDataStore::Clear() {
    withLock([&](store::Outbox &) { clearLocked(); });
}

void CTradingDataStore::clearLocked() {
    productGroups.clear();
    groupProducts.clear();
    marketNames.clear();
    validProducts.reset();
    validProductCount = 0;
    validIndex_.clear();
    for (auto &list : priceLists)
        list.products.clear(); // they point into `products`
    productIndex_.clear();
    while (!products.empty())
        products.pop_back(); // last to first
    for (auto &entry : depthSubscriptions)
        entry = {};
    depthSubscriptionCount = 0;
    // A relogin subscribes long depth again, so its table starts empty too.
    for (auto &entry : longDepthSubscriptions)
        entry = {};
    longDepthSubscriptionCount = 0;
    clearAccountPartLocked();
    tickerSeries.clear();
    tickerIndex_.clear();
    chartSeries.clear();
    chartIndex_.clear();
    broadcastMessages.clear();
    heldPushes.clear();
    unmatchedTrades.clear();
    depthBooks.clear();
    depthBookIndex_.clear();
    productParams.clear();
    paramIndex_.clear();
    markFiguresDirtyLocked();
    positionSummary.reset();
    positionSummaryCount = 0;
    positionSummaryCapacity_ = 0;
    summaryBuilt_.clear();
    orderRights.reset();
    orderRightCount = 0;
    adminRights.reset();
    adminRightCount = 0;
    banks.reset();
    bankCount = 0;
    ordersLoaded.store(1);
    loggedIn = 0;
    platform::copyField(currentAccount, u"");
    // The next user must not see the previous user's transfers or margin-check group.
    bankTransferRows.reset();
    bankTransferRowCount = 0;
    platform::copyField(marginCheckGroup, u"");
    clearAdminLocked();
    resetColumnsLocked();
    resetPriceListsLocked();
    statementText = kStatementTitle;
}

void CTradingDataStore::resetColumnsLocked() {
    if (services_.texts) {
        for (uint32_t i = 0; i < kColumnCount; ++i)
            platform::copyField(columns[i].title, services_.texts->LoadMessageTableString(kColumnTitleBase + i));
    }
    for (uint32_t i = 0; i < kColumnCount; ++i)
        columns[i].position = static_cast<int32_t>(i);
}

void CTradingDataStore::resetPriceListsLocked() {
    for (size_t i = 0; i < kPriceListCount; ++i) {
        const std::string name = std::to_string(i + 1);
        platform::copyField(priceLists[i].name, std::u16string(name.begin(), name.end()));
        priceLists[i].products.clear();
    }
}

void CTradingDataStore::LoadColumnTitles() {
    withLock([&](store::Outbox &) { resetColumnsLocked(); });
}

void CTradingDataStore::SetPriceListsAndColumns(const tagPRICELIST (&lists)[kPriceListCount],
                                                const tagCOLUMNINFO (&cols)[kColumnCount]) {
    withLock([&](store::Outbox &) {
        for (size_t i = 0; i < kPriceListCount; ++i) {
            platform::copyField(priceLists[i].name, platform::fieldView(lists[i].name));
            priceLists[i].products = lists[i].products;
        }
        setColumnsLocked(cols);
    });
}

void CTradingDataStore::SetColumns(const tagCOLUMNINFO (&cols)[kColumnCount]) {
    withLock([&](store::Outbox &) { setColumnsLocked(cols); });
}

void CTradingDataStore::setColumnsLocked(const tagCOLUMNINFO (&cols)[kColumnCount]) {
    for (size_t i = 0; i < kColumnCount; ++i) {
        platform::copyField(columns[i].title, platform::fieldView(cols[i].title));
        columns[i].position = cols[i].position;
    }
}

void CTradingDataStore::reservePositionSummaryLocked(uint32_t rows) {
    if (rows <= positionSummaryCapacity_)
        return;
    // Grows by half again at least, so a login's many group replies do not copy it each time.
    const uint64_t grown = positionSummaryCapacity_ + positionSummaryCapacity_ / 2ull;
    const uint32_t capacity = grown > rows ? static_cast<uint32_t>(std::min<uint64_t>(grown, UINT32_MAX)) : rows;
    auto block = std::make_unique<tagPOSITIONSUMMARYROW[]>(capacity);
    for (uint32_t i = 0; i < positionSummaryCount; ++i)
        block[i] = positionSummary[i];
    positionSummary = std::move(block);
    positionSummaryCapacity_ = capacity;
}

// The part of the store that belongs to the account being viewed.
void CTradingDataStore::clearAccountPartLocked() {
    account = {};
    positions.clear();
    positionIndex_.clear();
    orders.clear();
    orderIndex_.clear();
    trades.clear();
    bookedFills_.clear();
    tradesByTime_.clear();
    tradesByTimeDirty_ = true;
    summaryDirty_ = true;
    markFiguresDirtyLocked();
}

int CTradingDataStore::ApplyStatementText(const void *record, size_t size) {
    StatementRecord statement;
    if (!ReadStatementRecord(static_cast<const uint8_t *>(record), size, statement))
        return 0;
    std::u16string text = BuildStatementText(statement);
    withLock([&](store::Outbox &) { statementText = std::move(text); });
    return 1;
}
