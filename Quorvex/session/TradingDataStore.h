// The in-memory model of everything the client knows about the broker's side: products and
// their quotes, books and series, groups, price lists, orders, trades, positions and the
// account. One object for the whole process; every list is guarded by the one store lock.
//
// Threads: the dispatcher applies replies, the loading worker applies the order list, the GUI
// thread applies pushes and reads; chart pumps fetch series. Views subscribe to the changes
// they show (Changes(), GUI thread) and read through the accessors; where they still read the
// members they hold StoreLock(). Appliers gather their calls to views, notices and the session
// and make them after unlocking, so never call an applier while holding the lock yourself.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Quorvex/chartfeed/DbFetch.h"
#include "Quorvex/session/StoreChanges.h"
#include "Quorvex/session/StoreInterfaces.h"
#include "Quorvex/session/StoreOutbox.h"
#include "Quorvex/session/StoreRecords.h"
#include "platform/Pellmar/Pellmar.h"

namespace store {

// Hash and equality that look up u16string keys by a string view without building a string.
struct CodeHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};
struct CodeEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
};
template <class T> using CodeMap = std::unordered_map<std::u16string, T, CodeHash, CodeEqual>;

// The same for 8-bit keys (order ids).
struct IdHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct IdEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};
template <class T> using IdMap = std::unordered_map<std::string, T, IdHash, IdEqual>;

} // namespace store

class CTradingDataStore {
public:
    CTradingDataStore();
    ~CTradingDataStore();
    CTradingDataStore(const CTradingDataStore &) = delete;
    CTradingDataStore &operator=(const CTradingDataStore &) = delete;

    // Wiring, done once at start-up before any thread uses the store.
    void Attach(const store::StoreServices &services) {
        services_ = services;
        services_.changes = &changes_;
    }
    // Who is told of the store's changes (GUI thread only).
    store::ChangeHub &Changes() { return changes_; }
    [[nodiscard]] store::Subscription Subscribe(store::Topic topic, std::u16string_view code,
                                                store::ChangeHub::Handler handler) {
        return changes_.Subscribe(topic, code, std::move(handler));
    }
    // The decompressor of minute data (zlib's uncompress contract); null drops minute data.
    void SetUncompress(DoUncompressProc proc) { uncompress_.store(proc); }

    // The one store lock: windows hold it while they read the members.
    std::recursive_mutex &StoreLock() const { return mutex_; }

    // Life cycle and the market-price columns.
    void Clear();
    void LoadColumnTitles();
    void SetPriceListsAndColumns(const tagPRICELIST (&lists)[kPriceListCount],
                                 const tagCOLUMNINFO (&cols)[kColumnCount]);
    // The column table alone (the column editor's OK).
    void SetColumns(const tagCOLUMNINFO (&cols)[kColumnCount]);

    // Products, groups and price lists.
    int ApplyValidProducts(const void *entries, size_t size, uint32_t count);
    tagPRODUCTRECORD *AddProduct(std::u16string_view code);
    int FindProduct(std::u16string_view code) const;
    std::u16string GetProductName(std::u16string_view code) const;
    double GetLastPrice(std::u16string_view code) const;
    // The step the product's prices move by, from its first parameter record; 1.0 (whole price
    // units) when the broker gives none.
    double GetPriceStep(std::u16string_view code) const;
    uint32_t GetProductState(std::u16string_view code) const;
    void SetProductState(std::u16string_view code, uint32_t state);
    int FindValidProduct(std::u16string_view code, uint32_t &classA, uint32_t &classB, std::u16string &classText) const;
    int FindValidProductInfo(std::u16string_view code, std::u16string &market) const;
    int ApplyProductGroups(std::u16string_view market, uint32_t count, const void *names, size_t size);
    int ApplyGroupProducts(std::u16string_view group, uint32_t count, const void *codes, size_t size);
    uint32_t CountGroupsOfMarket(std::u16string_view market) const;
    int GetGroupOfMarket(std::u16string_view market, uint32_t n, std::u16string &name) const;
    uint32_t CountProductsOfGroup(std::u16string_view group) const;
    int GetProductOfGroup(std::u16string_view group, uint32_t n, std::u16string &code) const;
    // A copy of the market names, in the order they came.
    std::vector<std::u16string> MarketNames() const;

    // Quotes, books, the ticker, minute data and broadcast texts.
    void ApplyQuote(const tagPRODUCTRECORD &quote);
    void AddTickerEntry(const tagPRODUCTRECORD &product);
    void UpdateDepthSubscription(int add, std::u16string_view code);
    void UpdateLongDepthSubscription(std::u16string_view code);
    void ApplyDepthBook(std::u16string_view code, const void *data, size_t size);
    void ApplyMinuteData(std::u16string_view code, const void *data, size_t size, uint32_t n);
    void AddBroadcastMessage(const void *data, size_t size);
    // A copy of the broadcast texts received so far, oldest first.
    std::vector<std::u16string> BroadcastMessages() const;
    // Reads a product's ticker series (exact code; null when there is none) under the store
    // lock: `read` gets the series, gives what it needs of it and keeps nothing.
    template <class Read> auto ReadTickerSeries(std::u16string_view code, Read &&read) const {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        return read(findTickerSeriesLocked(code));
    }
    // Copies of a product's record and of its price book (exact code), taken under the lock;
    // false, leaving `out` as it is, when there is none.
    bool CopyProduct(std::u16string_view code, tagPRODUCTRECORD &out) const;
    bool CopyDepthBook(std::u16string_view code, tagDEPTHBOOK &out) const;
    // Copies of the position records, in the store's order.
    std::vector<tagPOSITIONRECORD> CopyPositions() const;
    // A pushed long-depth record of a product: the store keeps none, it tells the record's
    // subscribers (GUI thread).
    void ApplyLongDepthRecord(std::u16string_view code, const void *data, size_t size);

    // Working orders and trades (GUI thread, except ApplyOrderParts: the thread that waited for
    // the list). Bodies are the 632-byte order pushes; a body that is short is dropped (0).
    void BeginOrderLoad();
    int BufferOrderPush(uint32_t kind, const void *body, size_t size);
    int ApplyOrderReceived(const void *body, size_t size);
    int ApplyTrade(const void *body, size_t size);
    int AddTradeFromPush(tagORDERPUSH &push);
    int ApplyOrderStatus(const void *body, size_t size);
    int SetOrderState(uint32_t state, const void *body, size_t size);
    int UpdateOrderFromPush(const void *body, size_t size);
    int RefreshOrderRows(const void *body, size_t size);
    int ApplyOrderParts(const void *list, size_t size);
    // Replays the pushes held during the load; runs on the GUI thread (posted by ApplyOrderParts).
    void ReplayHeldPushes();
    // How many working orders and trades are held.
    std::pair<size_t, size_t> OrderAndTradeCounts() const;
    int HasOrder(std::string_view orderId) const;
    uint32_t SumOrderQuantity(std::u16string_view code, uint32_t side) const;
    void SortOrders(uint32_t column, uint32_t flag);
    void SortTrades(uint32_t column, uint32_t flag);

    // Positions and the position summary.
    void UpdatePosition(uint32_t openFlag, const tagTRADERECORD &trade, uint32_t buyQty, uint32_t sellQty,
                        double price);
    void RebuildOpenCost(std::u16string_view code);
    uint32_t CountPositionRows() const;
    // The record itself: read it while holding the store lock.
    const tagPOSITIONRECORD *GetPositionRow(uint32_t n) const;
    double SumOrderAmount(std::u16string_view code, uint32_t side) const;
    void BuildPositionSummary();
    void SortPositionSummary(uint32_t column, uint32_t flag);

    // The account block, parameters, rights, banks and the account switch.
    int ApplyUserInfo(const void *info, size_t size);
    int ApplyAccountingInfo(const void *info, size_t size);
    int ApplyAccountRefresh(const void *body, size_t size);
    int ApplyAccountControl(const void *body, size_t size);
    int ApplyReqexParams(const void *body, size_t size);
    int ApplyRightsA(const void *names, size_t size, uint32_t count);
    int ApplyRightsB(const void *names, size_t size, uint32_t count);
    int HasOrderAccess() const;
    int HasAccountControl() const;
    int HasRight(std::u16string_view name) const;
    int ApplyUserBanks(const void *entries, size_t size, uint32_t count);
    int ApplyBankTransferQuery(const void *body, size_t size);
    // A query that failed: no rows, and the check window is refreshed.
    void ClearBankTransferRows();
    void SetScrollMessage(std::u16string_view text);
    // What the desktop's band shows: whether a user is logged in, and the scrolling message.
    struct ScrollBand {
        bool loggedIn = false;
        std::u16string message;
    };
    ScrollBand CurrentScrollBand() const;
    // The account's figures again, told to the balance's subscribers.
    void RecalculateAccount();
    // The account the program views (`currentAccount`).
    std::u16string CurrentAccountId() const;
    // A copy of the account block, taken under the lock.
    tagACCOUNTBLOCK CopyAccount() const;
    // Answers that windows act on whatever they brought (GUI thread): the rights reply and the
    // margin-check directory's replies, successful or not.
    void RightsAnswered();
    void MarginCheckDirectoryAnswered();
    // Both start the account data loader; 0 (and string 703 shown) while a loader still runs.
    // A switch asked for (accountDataDone set to 0 once the request was sent) may start.
    int SwitchToAccount(std::u16string_view accountId);
    int SwitchToOwnAccount();
    // The broker refused a switch asked for: accountDataDone is 1 again unless a loader runs.
    void AccountSwitchFailed();
    static unsigned LoginDataThreadProc(CTradingDataStore *store);

    // The joined settlement statement becomes `statementText`; 0, keeping the previous text,
    // when the record does not fit.
    int ApplyStatementText(const void *record, size_t size);

    // The administrator's directory and figures (Admin.cpp). Ids and group names compare
    // without regard to case; stored texts keep theirs. Directory and figures are applied on
    // the dispatcher thread, the pushes and the online reply on the GUI thread.
    int ApplyAdminDirectory(std::u16string_view group, uint32_t count, const void *entries, size_t size);
    void ApplyAdminGroups(std::u16string_view name, std::u16string_view description);
    uint32_t GetAdminGroupFlag(std::u16string_view name) const;
    uint32_t CountChildGroups(std::u16string_view parent) const;
    // The records themselves: read them while holding the store lock (null past the end).
    const tagADMINGROUP *GetChildGroup(std::u16string_view parent, uint32_t n) const;
    std::u16string GetChildGroupName(std::u16string_view parent, uint32_t n) const;
    // The users listed in a group, the own user left out.
    uint32_t CountUsersOfGroup(std::u16string_view group) const;
    const tagADMINUSER *GetUserOfGroup(std::u16string_view group, uint32_t n) const;
    int ApplyAdminUserInfo(const void *body, size_t size);
    void RecomputeAdminFigures();
    int ApplyUserOnlineInfo(const void *body, size_t size);
    int UpdateUserFromPush(const void *body, size_t size);
    void SetAdminUserValue(std::u16string_view userId, uint32_t value);
    void SetAdminGroupValue(std::u16string_view group, uint32_t value);
    void SortAdminUsers(uint32_t column, uint32_t flag);
    void ClearAdminData();
    // The predefined administrator messages of "UserDefMsg.ini": read from the per-user data
    // folder, else the program folder; written to the per-user folder. The file overloads are
    // the same with a given file. 0 when the file cannot be read or written (a missing file
    // reads as no messages).
    int LoadUserDefinedMessages();
    int LoadUserDefinedMessages(const std::filesystem::path &file);
    int SaveUserDefinedMessages();
    int SaveUserDefinedMessages(const std::filesystem::path &file);
    // A given list (the message dialog edits a copy of its own) to the per-user file, or to a
    // given file; the store's list is left as it is.
    int SaveUserDefinedMessages(const std::vector<std::u16string> &messages);
    static int WriteUserDefinedMessages(const std::vector<std::u16string> &messages, const std::filesystem::path &file);

    // What the chart pumps fetch. Both take the store lock for the whole copy; the sources are
    // the same bound to this store, as the pumps take them.
    int FetchMinuteBarsFrom(uint32_t have, tagDBFETCHREQUEST *request) const;
    int FetchTicksFrom(uint32_t have, tagDBFETCHREQUEST *request) const;
    DbFetchCallback MinuteBarSource() const;
    DbFetchCallback TickSource() const;

    // --- Members, read by the windows under the store lock. ---
    uint32_t loggedIn = 0;
    char16_t currentAccount[kAccountWidth] = {};
    char16_t ownUserId[kAccountWidth] = {};
    char loginNotice[24] = {};
    std::u16string statementText;
    std::vector<std::unique_ptr<tagPRODUCTGROUP>> productGroups;
    std::vector<std::unique_ptr<tagGROUPPRODUCT>> groupProducts;
    std::vector<std::unique_ptr<tagPRODUCTPARAM>> productParams;
    std::vector<std::u16string> marketNames;
    std::unique_ptr<tagVALIDPRODUCT[]> validProducts;
    uint32_t validProductCount = 0;
    std::vector<std::unique_ptr<tagPRODUCTRECORD>> products;
    tagPRICELIST priceLists[kPriceListCount] = {};
    tagCOLUMNINFO columns[kColumnCount] = {};
    std::vector<std::unique_ptr<tagCHARTSERIES>> chartSeries;
    tagDEPTHSUBSCRIPTION depthSubscriptions[kDepthSubscriptionMax] = {};
    uint32_t depthSubscriptionCount = 0;
    std::vector<std::unique_ptr<tagDEPTHBOOK>> depthBooks;
    tagDEPTHSUBSCRIPTION longDepthSubscriptions[kDepthSubscriptionMax] = {};
    uint32_t longDepthSubscriptionCount = 0;
    std::vector<std::u16string> broadcastMessages;
    tagACCOUNTBLOCK account = {};
    uint32_t bankCount = 0;
    std::unique_ptr<tagUSERBANK[]> banks;
    std::vector<std::unique_ptr<tagPOSITIONRECORD>> positions;
    std::unique_ptr<tagPOSITIONSUMMARYROW[]> positionSummary;
    uint32_t positionSummaryCount = 0;
    std::vector<std::unique_ptr<tagORDERRECORD>> orders;
    std::vector<std::unique_ptr<tagTRADERECORD>> trades;
    std::vector<std::unique_ptr<tagTICKERSERIES>> tickerSeries;
    std::vector<std::unique_ptr<tagORDERPUSH>> unmatchedTrades;
    std::vector<std::unique_ptr<tagHELDPUSH>> heldPushes;
    std::atomic<uint32_t> ordersLoaded{1};
    uint32_t orderRightCount = 0;
    std::unique_ptr<tagRIGHTNAME[]> orderRights;
    uint32_t adminRightCount = 0;
    std::unique_ptr<tagRIGHTNAME[]> adminRights;
    char16_t marginCheckGroup[50] = {};
    std::atomic<uint32_t> accountDataOk{1};
    std::atomic<uint32_t> accountDataDone{1};
    std::atomic<uint32_t> marginCheckReady{0};
    std::vector<std::unique_ptr<tagADMINGROUP>> adminGroups;
    std::vector<std::unique_ptr<tagADMINUSER>> adminUsers;
    std::vector<std::u16string> userMessages;
    std::thread loaderThread;
    std::unique_ptr<tagBANKTRANSFERROW[]> bankTransferRows;
    uint32_t bankTransferRowCount = 0;

private:
    // Runs `work` under the store lock with an outbox, then makes the gathered calls unlocked.
    template <class F> auto withLock(F &&work) -> std::invoke_result_t<F, store::Outbox &> {
        using R = std::invoke_result_t<F, store::Outbox &>;
        store::Outbox out(services_.changes);
        if constexpr (std::is_void_v<R>) {
            {
                std::lock_guard<std::recursive_mutex> guard(mutex_);
                work(out);
            }
            out.run(services_);
        } else {
            R result;
            {
                std::lock_guard<std::recursive_mutex> guard(mutex_);
                result = work(out);
            }
            out.run(services_);
            return result;
        }
    }

    // Locked steps (the caller holds the lock).
    const tagTICKERSERIES *findTickerSeriesLocked(std::u16string_view code) const;
    void clearLocked();
    void resetColumnsLocked();
    void setColumnsLocked(const tagCOLUMNINFO (&cols)[kColumnCount]);
    void resetPriceListsLocked();
    tagPRODUCTRECORD *findProductLocked(std::u16string_view code) const;
    const tagVALIDPRODUCT *findValidLocked(std::u16string_view code) const;
    tagPRODUCTRECORD *addProductLocked(std::u16string_view code, store::Outbox &out);
    void copyValidInfo(tagPRODUCTRECORD &product, const tagVALIDPRODUCT &entry) const;
    void addTickerEntryLocked(const tagPRODUCTRECORD &product, store::Outbox &out);
    void quoteTouchesAccountLocked(std::u16string_view code, double last, store::Outbox &out);
    void addDepthUse(tagDEPTHSUBSCRIPTION *table, uint32_t &count, std::u16string_view code, bool longDepth,
                     store::Outbox &out);
    tagCHARTSERIES *chartSeriesLocked(std::u16string_view code);
    const tagCHARTSERIES *findChartSeriesLocked(std::u16string_view code) const;
    static bool growTicks(tagCHARTSERIES &series, uint64_t needed);
    static void appendBar(tagCHARTSERIES &series, const tagSTOREBAR &bar);
    static void rebuildBars(tagCHARTSERIES &series);
    void reservePositionSummaryLocked(uint32_t rows);

    // Orders and trades.
    tagORDERRECORD *findOrderLocked(std::string_view orderId) const;
    void removeOrderLocked(const tagORDERRECORD *order);
    void appendOrderLocked(std::unique_ptr<tagORDERRECORD> order);
    void applyOrderPushLocked(uint32_t kind, tagORDERPUSH &push, store::Outbox &out);
    void applyOrderReceivedLocked(tagORDERPUSH &push, store::Outbox &out);
    void applyTradeLocked(const tagORDERPUSH &push, store::Outbox &out);
    void applyOrderStatusLocked(const tagORDERPUSH &push, store::Outbox &out);
    int addTradeFromPushLocked(tagORDERPUSH &push, store::Outbox &out);
    // A fill is known by its key (order, 177 text, quantity, price, date and time).
    bool fillBookedLocked(std::u16string_view fillKey) const;
    void bookTradeLocked(std::unique_ptr<tagTRADERECORD> trade, std::u16string_view fillKey);
    void fillOrderFromPush(tagORDERRECORD &order, const tagORDERPUSH &push) const;
    void accountTouchedLocked(store::Outbox &out);

    // Positions.
    void updatePositionLocked(uint32_t openFlag, std::u16string_view code, uint32_t buyQty, uint32_t sellQty,
                              double price);
    // What a closing trade may close on the record of `side` (1 long, 0 short): its net quantity
    // on that side; nothing when the product has no records.
    std::optional<uint32_t> closableLocked(std::u16string_view code, uint32_t side) const;
    void setPreviousDayLocked(std::u16string_view code, uint32_t quantity, double price, bool isLong);
    void appendPositionLocked(std::unique_ptr<tagPOSITIONRECORD> record);
    void rebuildOpenCostLocked(std::u16string_view code);
    void buildPositionSummaryLocked();
    void rebuildSummaryRowsLocked();
    template <class Fits> tagPOSITIONSUMMARYROW *findSummaryRowLocked(std::u16string_view code, Fits fits);
    void addSummaryRowLocked(std::u16string_view code, uint32_t side, uint32_t total, uint32_t today,
                             uint32_t previous);
    void addTradeToSummaryLocked(const tagTRADERECORD &trade);
    uint32_t previousQuantityLocked(std::u16string_view code, uint32_t side) const;
    void summaryTakesTradeLocked(const tagTRADERECORD *trade);
    static bool tradeEarlier(const tagTRADERECORD *a, const tagTRADERECORD *b);
    uint32_t sumOrderQuantityLocked(std::u16string_view code, uint32_t side) const;
    const tagPRODUCTPARAM *findParamLocked(std::u16string_view code) const;

    // Account.
    void recalculateAccountLocked();
    void markFiguresDirtyLocked() { positionCalcDirty_ = orderFiguresDirty_ = true; }
    void refreshPositionCalcLocked();
    void refreshOrderFiguresLocked();
    void clearAccountPartLocked();
    int startSwitch(std::u16string_view accountId);
    bool isOwnAccountLocked() const;
    void replayHeldPushes(uint64_t load);

    // Administrator data.
    void clearAdminLocked();
    void recomputeAdminFiguresLocked();
    tagADMINGROUP *findAdminGroupLocked(std::u16string_view name) const;
    tagADMINUSER *findAdminUserLocked(std::u16string_view userId) const;
    bool isOwnUserLocked(std::u16string_view userId) const;

    mutable std::recursive_mutex mutex_;
    store::ChangeHub changes_; // before services_, which points at it
    store::StoreServices services_{.changes = &changes_};
    std::atomic<DoUncompressProc> uncompress_{nullptr};

    // Code-to-record maps kept beside the lists (the lists keep the documented order).
    store::CodeMap<tagPRODUCTRECORD *> productIndex_;
    store::CodeMap<uint32_t> validIndex_;
    store::CodeMap<tagTICKERSERIES *> tickerIndex_;
    store::CodeMap<tagCHARTSERIES *> chartIndex_;
    store::CodeMap<tagDEPTHBOOK *> depthBookIndex_;
    uint32_t positionSummaryCapacity_ = 0;
    store::CodeMap<std::vector<tagPOSITIONRECORD *>> positionIndex_;
    store::CodeMap<tagPRODUCTPARAM *> paramIndex_;
    store::CodeMap<char> bookedFills_; // keys of the fills already booked
    // The summary depends on positions and trades only; it is rebuilt when they change.
    bool summaryDirty_ = true;
    std::vector<tagPOSITIONSUMMARYROW> summaryBuilt_;
    bool summaryShuffled_ = false;
    store::CodeMap<std::vector<size_t>> summaryRowsOfCode_;
    std::vector<const tagTRADERECORD *> tradesByTime_; // stable, by time text
    bool tradesByTimeDirty_ = true;
    store::IdMap<tagORDERRECORD *> orderIndex_; // working orders by id (ids are unique)
    uint64_t loadGeneration_ = 0;               // one more at every account switch
    std::atomic<bool> loaderRunning_{false};    // from a switch's start to its loader's end
    // What the recalculation needs per position record, found once rather than per quote.
    struct PositionCalc {
        tagPOSITIONRECORD *record;
        const tagPRODUCTPARAM *param;
        const tagPRODUCTRECORD *product;
    };
    std::vector<PositionCalc> positionCalc_;
    bool positionCalcDirty_ = true;
    // The working orders' margin and fees do not depend on prices: kept until the orders change.
    bool orderFiguresDirty_ = true;
    double orderMargin_ = 0;
    double orderFee_ = 0;
};

namespace store {
// The quote data of a quote push as a product record of that code (its names, market and
// contract fields are left for the valid-product table); false when the data is short.
bool readQuoteData(std::u16string_view code, const void *data, size_t size, tagPRODUCTRECORD &out);

// Whether a group name pushed in a 24-byte 8-bit field (push 25, the margin-check directory
// reply) names the stored group: equal ignoring case, either whole or as the stored name's GBK
// form cut to 23 bytes without splitting a character.
bool AdminGroupMatches(std::u16string_view stored, std::u16string_view pushed);

// "UserDefMsg.ini" as text: the messages of section "USEDEFMSG" and the text that saves them.
// At most kUserMessagesMax messages of kUserMessageMaxChars characters are read; a line break
// or backslash in a message is written as "\n", "\r" or "\\" so every message stays one line.
inline constexpr uint32_t kUserMessagesMax = 1000;
inline constexpr size_t kUserMessageMaxChars = 102400;
bool ReadUserMessages(std::string_view text, std::vector<std::u16string> &messages);
std::string WriteUserMessages(const std::vector<std::u16string> &messages);
} // namespace store
