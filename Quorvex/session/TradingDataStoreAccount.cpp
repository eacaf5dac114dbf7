// The account block: user and accounting information, cash figures, product parameters, the
// two rights lists, banks and bank transfers, the recalculation of profit, margin and fees, and
// an administrator's switch to another account with the worker that reloads its data.
#include "Quorvex/session/TradingDataStore.h"

#include "platform/core/ByteReader.h"
#include "platform/core/Gbk.h"
#include "platform/core/Utf16.h"

#include <cmath>

using platform::copyField;
using platform::fieldView;
using platform::gbkFieldText;

namespace {

constexpr uint32_t IDS_ACCOUNT_LOADING = 703; // an account's data is still loading
// Stride of one name in the rights block in bytes: 50 units of 2 bytes each. readRights uses it
// both to check the size and to step through the names.
constexpr size_t kRightNameEntry = 100;       // 50 UTF-16 units
constexpr size_t kScrollMessageMax = 2048;    // units of a scrolling message

// Callers pair this with isOwnAccountLocked, so level 2 or 3 ends the session only when it
// concerns the user's own account and not one being viewed.
bool forcesLogout(uint32_t usageLevel) {
    return usageLevel == 2 || usageLevel == 3;
}

// Help pages are opened under this address only when it is a web address; anything else could
// name a local file or program, so the program's own help folder is used instead (empty).
std::u16string helpAddress(const std::u16string &text) {
    for (std::u16string_view scheme : {u"http://", u"https://"})
        if (text.size() > scheme.size() &&
            platform::equalsNoCase(std::u16string_view(text).substr(0, scheme.size()), scheme))
            return text;
    return {};
}

// Decodes count fixed-width names into a new block. The size test is done in 64 bits so a huge
// count cannot wrap and pass, and out is assigned only after every name was read, so a failure
// leaves the caller's block as it was. A count of zero succeeds with a null block, even when names
// is null.
bool readRights(const void *names, size_t size, uint32_t count, std::unique_ptr<tagRIGHTNAME[]> &out) {
    if (count != 0 && (!names || static_cast<uint64_t>(count) * kRightNameEntry > size))
        return false;
    auto block = count ? std::make_unique<tagRIGHTNAME[]>(count) : nullptr;
    platform::ByteReader r(names, size);
    for (uint32_t i = 0; i < count; ++i)
        if (!r.text16(block[i].name, kRightNameEntry / 2))
            return false;
    out = std::move(block);
    return true;
}

// Compares the whole name exactly, including case. A null list is fine as long as count is zero,
// because the loop then never touches it.
bool listHolds(const tagRIGHTNAME *list, uint32_t count, std::u16string_view name) {
    for (uint32_t i = 0; i < count; ++i)
        if (fieldView(list[i].name) == name)
            return true;
    return false;
}

// Both values are in price times quantity. total covers the open remainder at market price as well
// as the day's trades, while closed covers only what was bought and sold against each other.
struct Figures {
    double total = 0;
    double closed = 0;
};

// Profit of one position record, before the multiplier.
Figures positionFigures(const tagPOSITIONRECORD &r) {
    // The quantities are used as magnitudes, because the direction comes from r.side and the
    // formulas below apply the signs themselves.
    const double B = std::fabs(static_cast<double>(r.dayBuyQty));
    const double S = std::fabs(static_cast<double>(r.daySellQty));
    const double P = std::fabs(static_cast<double>(r.prevQty));
    const double pb = r.dayBuyPrice, ps = r.daySellPrice, pp = r.prevPrice, pm = r.marketPrice;
    Figures f;
    if (r.side == 1) {
        // Held side is bought. R is what remains open, and sales are matched against the day's
        // purchases first, then against the previous quantity. With P=4 at 9, B=1 at 10, S=3 at 12
        // and market 11, R is 2, closed is 2*(12-9)+1*(12-10)=8 and total is 22+36-36-10=12, the
        // extra 4 being the open 2*(11-9).
        const double R = B - S + P;
        f.total = R * pm + S * ps - P * pp - B * pb;
        f.closed = S <= B ? S * (ps - pb) : (S - B) * (ps - pp) + B * (ps - pb);
    } else {
        // Mirror case, where purchases close what was sold. With P=4 at 10, S=1 at 11, B=3 at 8
        // and market 9, R is 2, closed is 2*(10-8)+1*(11-8)=7 and total is 40+11-24-18=9, the
        // extra 2 being the open 2*(10-9).
        const double R = S - B + P;
        f.total = P * pp + S * ps - B * pb - R * pm;
        f.closed = B <= S ? B * (ps - pb) : (B - S) * (pp - pb) + S * (ps - pb);
    }
    return f;
}

} // namespace

void CTradingDataStore::RecalculateAccount() {
    withLock([&](store::Outbox &out) {
        markFiguresDirtyLocked(); // the caller may have changed figures itself
        recalculateAccountLocked();
        out.refresh(store::Outbox::BALANCE);
    });
}

// Returns a copy made under the lock, because a view into currentAccount could change under the
// caller when a switch overwrites the field.
std::u16string CTradingDataStore::CurrentAccountId() const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return std::u16string(fieldView(currentAccount));
}

tagACCOUNTBLOCK CTradingDataStore::CopyAccount() const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return account;
}

void CTradingDataStore::RightsAnswered() {
    changes_.Publish(store::Change(store::Topic::Rights));
}

void CTradingDataStore::MarginCheckDirectoryAnswered() {
    changes_.Publish(store::Change(store::Topic::AdminDirectory));
}

// Pairs each position with its parameters and product once, so that a recalculation needs no
// lookups by code. The entries are raw pointers into records owned elsewhere, so
// positionCalcDirty_ must be set whenever positions, parameters or products are added, removed or
// replaced. A code without parameters still gets an entry, with a null param that the
// recalculation skips.
void CTradingDataStore::refreshPositionCalcLocked() {
    if (!positionCalcDirty_)
        return;
    positionCalc_.clear();
    for (const auto &r : positions) {
        const std::u16string_view code = fieldView(r->code);
        positionCalc_.push_back({r.get(), findParamLocked(code), findProductLocked(code)});
    }
    positionCalcDirty_ = false;
}

// Margin and fee of the open orders depend on the orders and the parameters but not on market
// prices, so the two sums are kept until orderFiguresDirty_ is set and price changes reuse them.
void CTradingDataStore::refreshOrderFiguresLocked() {
    if (!orderFiguresDirty_)
        return;
    orderMargin_ = orderFee_ = 0;
    for (const auto &o : orders) {
        if (o->openFlag != 1)
            continue;
        const tagPRODUCTPARAM *m = findParamLocked(fieldView(o->code));
        if (!m)
            continue;
        // Margin takes one side of the order, the buy side if it has anything outstanding, while
        // the fee below counts both sides. Mode 0 treats the rate as a share of the value and
        // other modes as an amount per lot: 2 lots at price 100 with multiplier 10 need
        // 2*100*0.1*10=200 at rate 0.1 in mode 0, or 2*50*10=1000 at rate 50 otherwise.
        const double q = o->buyOutstanding != 0 ? o->buyOutstanding : o->sellOutstanding;
        orderMargin_ += (m->marginMode == 0 ? q * o->price * m->marginRate : q * m->marginRate) * m->multiplier;
        const double both = static_cast<double>(o->buyOutstanding) + o->sellOutstanding;
        orderFee_ += (m->feeMode == 0 ? both * o->price : both) * m->feeRate * m->multiplier;
    }
    orderFiguresDirty_ = false;
}

// Rebuilds the account totals from scratch instead of adjusting them, so repeated calls do not
// accumulate. It writes profit back into each position record and the sums into account, and
// queues no refresh, which is left to the caller. Must be called with the lock held.
void CTradingDataStore::recalculateAccountLocked() {
    buildPositionSummaryLocked();
    refreshPositionCalcLocked();
    refreshOrderFiguresLocked();
    double commodityPL = 0, closedPL = 0, initialMargin = 0, fee = 0;
    for (const PositionCalc &calc : positionCalc_) {
        tagPOSITIONRECORD &r = *calc.record;
        const tagPRODUCTPARAM *m = calc.param;
        if (!m)
            continue; // keeps its values and counts for nothing
        const tagPRODUCTRECORD *product = calc.product;
        const Figures f = positionFigures(r);
        // Without a market price the formula would value the open quantity at zero and show a
        // false gain or loss. In that case, and when the product is unknown or its tradingState is
        // 0, only the closed part counts.
        const bool priced = r.marketPrice != 0.0 && product && product->tradingState != 0;
        r.profitLoss = (priced ? f.total : f.closed) * m->multiplier;
        r.closedProfit = f.closed * m->multiplier;
        r.profitLossBase = r.profitLoss;
        commodityPL += r.profitLoss;
        closedPL += r.closedProfit;
        // A position that nets to zero needs no margin. Otherwise mode 0 applies the rate to the
        // position's openCost, and other modes charge it per lot of the net quantity.
        if (r.netQty != 0) {
            const double lots = std::fabs(static_cast<double>(r.netQty));
            initialMargin += (m->marginMode == 0 ? r.openCost * m->marginRate : lots * m->marginRate) * m->multiplier;
        }
        // Fees are charged on the day's purchases and sales only; the quantity carried over from
        // before adds nothing.
        const double B = std::fabs(static_cast<double>(r.dayBuyQty));
        const double S = std::fabs(static_cast<double>(r.daySellQty));
        fee += (m->feeMode == 0 ? B * r.dayBuyPrice + S * r.daySellPrice : B + S) * m->feeRate * m->multiplier;
    }
    // Open orders are added before the account figures are derived, so they raise the maintenance
    // margin in mode 0 and lower buying power just as positions do.
    initialMargin += orderMargin_;
    fee += orderFee_;
    account.commodityPL = commodityPL;
    account.closedPL = closedPL;
    account.initialMargin = initialMargin;
    account.fee = fee;
    // In mode 0 maintenanceValue is a fraction of the initial margin, so 0.8 of 500 gives 400. In
    // other modes it is the amount itself, whatever the positions are.
    account.maintenanceMargin =
        account.maintenanceMode == 0 ? account.maintenanceValue * initialMargin : account.maintenanceValue;
    // Credit and margin affect buying power but not net asset value. With cash 5000, credit 1000,
    // profit 200, margin 800 and fee 10, net asset value is 5190 and buying power is 5390.
    account.netAssetValue = account.totalCash + commodityPL - fee;
    account.buyingPower = account.creditLimit + account.totalCash + commodityPL - initialMargin - fee;
}

// A quote prices that code's positions and the account follows.
void CTradingDataStore::quoteTouchesAccountLocked(std::u16string_view code, double last, store::Outbox &out) {
    // Quotes for codes without a position stop here, which spares the account work for them. One
    // code can have several records, and each of them gets the new price.
    auto it = positionIndex_.find(code);
    if (it == positionIndex_.end() || it->second.empty())
        return;
    for (tagPOSITIONRECORD *r : it->second)
        r->marketPrice = last;
    accountTouchedLocked(out);
}

// Returns null for an unknown code. The record still belongs to productParams, so the pointer is
// to be used under the lock and not kept by callers outside it.
const tagPRODUCTPARAM *CTradingDataStore::findParamLocked(std::u16string_view code) const {
    auto it = paramIndex_.find(code);
    return it == paramIndex_.end() ? nullptr : it->second;
}

// False while an administrator is viewing another account, which keeps that account's usage level
// from logging the administrator out.
bool CTradingDataStore::isOwnAccountLocked() const {
    return fieldView(currentAccount) == fieldView(ownUserId);
}

// Returns 0 with nothing changed when the record cannot be read. Otherwise the limits and state
// are overwritten together under one lock, and a usage level that forces logout queues that
// request as well.
int CTradingDataStore::ApplyUserInfo(const void *info, size_t size) {
    store::UserInfoBody i;
    if (!store::readRecordAt(info, size, 0, i))
        return 0;
    withLock([&](store::Outbox &out) {
        account.creditLimit = i.creditLimit;
        account.maxMargin = i.maxMargin;
        account.usageLevel = i.usageLevel;
        copyField(account.userText, fieldView(i.userText));
        copyField(account.brokerName, fieldView(i.brokerName));
        account.online = i.online;
        account.riskLimit = i.riskLimit;
        out.refresh(store::Outbox::BALANCE);
        if (forcesLogout(i.usageLevel) && isOwnAccountLocked())
            out.refresh(store::Outbox::FORCED_LOGOUT);
    });
    return 1;
}

int CTradingDataStore::ApplyAccountingInfo(const void *info, size_t size) {
    store::AccountingInfoBody a;
    if (!store::readRecordAt(info, size, 0, a))
        return 0;
    // The broker texts are optional and sit at their own offset. They are read before the lock is
    // taken, so a message that fails changes no field, and a message without them leaves the texts
    // already held in place.
    store::AccountingBrokerTexts texts;
    const bool withTexts = a.brokerTextFlag != 0;
    if (withTexts && !store::readRecordAt(info, size, store::kAccountingBrokerTextsOffset, texts))
        return 0; // says it carries broker texts but does not
    withLock([&](store::Outbox &) {
        copyField(account.name, fieldView(a.name));
        platform::copyField8(account.accountCode, platform::fieldView8(a.accountCode));
        copyField(account.country, fieldView(a.country));
        copyField(account.province, fieldView(a.province));
        copyField(account.region, fieldView(a.region));
        copyField(account.organisation, fieldView(a.organisation));
        copyField(account.email, fieldView(a.email));
        // The address comes from the server, so it passes through helpAddress first; whatever is
        // not a web address is stored as empty.
        copyField(account.helpBase, helpAddress(gbkFieldText(a.helpBase)));
        copyField(account.brokerInfo, fieldView(a.brokerInfo));
        copyField(account.scrollMessage, fieldView(a.scrollMessage).substr(0, kScrollMessageMax));
        if (withTexts) {
            copyField(account.brokerText1, gbkFieldText(texts.brokerText1));
            copyField(account.brokerText2, fieldView(texts.brokerText2));
        }
    });
    return 1;
}

int CTradingDataStore::ApplyAccountRefresh(const void *body, size_t size) {
    store::AccountRefreshBody b;
    if (!store::readRecordAt(body, size, 0, b))
        return 0;
    const std::u16string id = gbkFieldText(b.accountId);
    withLock([&](store::Outbox &out) {
        // A refresh for an account other than the current one is dropped, yet the method still
        // returns 1, since 0 is kept for a body that cannot be read.
        if (id != fieldView(currentAccount))
            return;
        account.totalCash = b.totalCash;
        account.creditLimit = b.creditLimit;
        // Cash and credit feed net asset value and buying power, so both must be stored before
        // this call.
        recalculateAccountLocked();
        out.refresh(store::Outbox::BALANCE);
    });
    return 1;
}

// Applies a control message to the current account, or, when it names someone else, only its risk
// limit to that user's directory entry. A user who is not in the directory is ignored and the
// result is still 1.
int CTradingDataStore::ApplyAccountControl(const void *body, size_t size) {
    store::AccountControlBody b;
    if (!store::readRecordAt(body, size, 0, b))
        return 0;
    const std::u16string id = gbkFieldText(b.accountId);
    withLock([&](store::Outbox &out) {
        if (!platform::equalsNoCase(id, fieldView(currentAccount))) {
            // Another user's risk limit belongs to the administrator's directory.
            if (tagADMINUSER *u = findAdminUserLocked(id)) {
                u->riskLimit = b.riskLimit;
                out.refresh(store::Outbox::ADMIN_USERS);
            }
            return;
        }
        account.creditLimit = b.creditLimit;
        account.maxMargin = b.maxMargin;
        account.usageLevel = b.usageLevel;
        copyField(account.userText, fieldView(b.userText));
        account.online = b.online;
        account.totalCash = b.totalCash;
        account.riskLimit = b.riskLimit;
        out.refresh(store::Outbox::BALANCE);
        if (forcesLogout(b.usageLevel) && isOwnAccountLocked())
            out.refresh(store::Outbox::FORCED_LOGOUT);
    });
    return 1;
}

int CTradingDataStore::ApplyReqexParams(const void *body, size_t size) {
    uint32_t count = 0;
    if (!platform::readAt(body, size, store::kReqexCountOffset, count) || !body)
        return 0;
    if (static_cast<uint64_t>(count) * sizeof(store::ReqexParamEntry) > size - store::kReqexEntriesOffset)
        return 0;
    // All entries are decoded before the lock is taken, so one unreadable entry rejects the whole
    // message and no parameter is half updated.
    std::vector<store::ReqexParamEntry> entries(count);
    for (uint32_t i = 0; i < count; ++i)
        if (!store::readRecordAt(body, size, store::kReqexEntriesOffset + i * sizeof(store::ReqexParamEntry),
                                 entries[i]))
            return 0;
    withLock([&](store::Outbox &) {
        // Margin and fee rates are about to change, so the kept order sums and position pairs no
        // longer hold. This method does not recalculate by itself.
        markFiguresDirtyLocked();
        for (const auto &e : entries) {
            const std::u16string code = gbkFieldText(e.code);
            // An existing record is overwritten in place, which keeps pointers to it valid, and a
            // new one is held by unique_ptr so that growth of the vector does not move it. If a
            // code appears twice in a message, the later entry wins.
            tagPRODUCTPARAM *m = findParamLocked(code) ? paramIndex_.find(code)->second : nullptr;
            if (!m) {
                // A product's parameters are replaced, never stacked.
                productParams.push_back(std::make_unique<tagPRODUCTPARAM>());
                m = productParams.back().get();
                paramIndex_.emplace(code, m);
            }
            *m = {};
            copyField(m->code, code);
            m->marginMode = e.marginMode;
            m->marginRate = e.marginRate;
            std::copy(std::begin(e.keptRates), std::end(e.keptRates), std::begin(m->keptRates));
            m->feeMode = e.feeMode;
            m->feeRate = e.feeRate;
            std::copy(std::begin(e.kept1), std::end(e.kept1), std::begin(m->kept1));
            copyField(m->keptText, gbkFieldText(e.keptText));
            std::copy(std::begin(e.kept2), std::end(e.kept2), std::begin(m->kept2));
            m->priceStep = e.priceStep;
            m->kept4 = e.kept4;
            m->kept5 = e.kept5;
            m->multiplier = e.multiplier;
            std::copy(std::begin(e.kept6), std::end(e.kept6), std::begin(m->kept6));
        }
    });
    return 1;
}

int CTradingDataStore::ApplyRightsA(const void *names, size_t size, uint32_t count) {
    std::unique_ptr<tagRIGHTNAME[]> block;
    if (!readRights(names, size, count, block))
        return 0;
    withLock([&](store::Outbox &out) {
        orderRights = std::move(block);
        orderRightCount = count;
        // An empty list still replaces the old one, and so withdraws its rights, but no refresh is
        // queued for it.
        if (count)
            out.refresh(store::Outbox::RIGHTS);
    });
    return 1;
}

int CTradingDataStore::ApplyRightsB(const void *names, size_t size, uint32_t count) {
    std::unique_ptr<tagRIGHTNAME[]> block;
    if (!readRights(names, size, count, block))
        return 0;
    // Only the list is swapped here, with nothing queued. RightsAnswered is the separate call that
    // publishes the Rights topic.
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    adminRights = std::move(block);
    adminRightCount = count;
    return 1;
}

// Either list may carry it; every caller asked both lists.
int CTradingDataStore::HasOrderAccess() const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return listHolds(orderRights.get(), orderRightCount, u"Order Access") ||
           listHolds(adminRights.get(), adminRightCount, u"Order Access");
}

int CTradingDataStore::HasAccountControl() const {
    return HasRight(u"Account Control");
}

// Looks in the administrator list alone, unlike HasOrderAccess, which accepts a match in either
// list.
int CTradingDataStore::HasRight(std::u16string_view name) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return listHolds(adminRights.get(), adminRightCount, name) ? 1 : 0;
}

// Entries are read straight into tagUSERBANK, so the layout of that struct is also the layout of
// the message and must not be changed on its own. The new block replaces the old one only after
// every entry was read.
int CTradingDataStore::ApplyUserBanks(const void *entries, size_t size, uint32_t count) {
    if (count != 0 && (!entries || static_cast<uint64_t>(count) * sizeof(tagUSERBANK) > size))
        return 0;
    auto block = count ? std::make_unique<tagUSERBANK[]>(count) : nullptr;
    platform::ByteReader r(entries, size);
    for (uint32_t i = 0; i < count; ++i)
        if (!r.record(block[i]))
            return 0;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    banks = std::move(block);
    bankCount = count;
    return 1;
}

int CTradingDataStore::ApplyBankTransferQuery(const void *body, size_t size) {
    uint32_t count = 0;
    if (!body || !platform::readAt(body, size, store::kBankRowsCountOffset, count))
        return 0;
    // The 4 is the size of the count field just read. That read succeeded, so size is at least
    // this large and the subtraction cannot wrap.
    if (static_cast<uint64_t>(count) * sizeof(store::BankTransferWireRow) > size - store::kBankRowsCountOffset - 4)
        return 0;
    // The rows are built outside the lock and then swapped in whole, so a failed answer leaves the
    // previous rows on display and a good one replaces them instead of adding to them.
    auto rows = count ? std::make_unique<tagBANKTRANSFERROW[]>(count) : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        store::BankTransferWireRow w;
        if (!store::readRecordAt(body, size, store::kBankRowsOffset + i * sizeof w, w))
            return 0;
        tagBANKTRANSFERROW &row = rows[i];
        row = {};
        copyField(row.bankCode, gbkFieldText(w.bankCode));
        copyField(row.bankName, fieldView(w.bankName));
        copyField(row.currency, fieldView(w.currency));
        row.direction = w.direction;
        copyField(row.serialNo, gbkFieldText(w.serialNo));
        row.amount = w.amount;
        copyField(row.date, gbkFieldText(w.date));
        copyField(row.time, gbkFieldText(w.time));
        copyField(row.remark, fieldView(w.remark));
    }
    withLock([&](store::Outbox &out) {
        bankTransferRows = std::move(rows);
        bankTransferRowCount = count;
        out.refresh(store::Outbox::BANK_TRANSFER);
    });
    return 1;
}

void CTradingDataStore::ClearBankTransferRows() {
    withLock([&](store::Outbox &out) {
        bankTransferRows.reset();
        bankTransferRowCount = 0;
        out.refresh(store::Outbox::BANK_TRANSFER);
    });
}

void CTradingDataStore::SetScrollMessage(std::u16string_view text) {
    withLock([&](store::Outbox &out) {
        out.publish(store::Topic::ScrollMessage, {});
        copyField(account.scrollMessage, text.substr(0, kScrollMessageMax));
    });
}

// The login state and the text are taken under one lock, so the caller gets a pair that belongs
// together.
CTradingDataStore::ScrollBand CTradingDataStore::CurrentScrollBand() const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return {loggedIn != 0, std::u16string(fieldView(account.scrollMessage))};
}

int CTradingDataStore::SwitchToAccount(std::u16string_view accountId) {
    return startSwitch(accountId);
}

int CTradingDataStore::SwitchToOwnAccount() {
    std::u16string own;
    {
        // The id is copied out so that the view passed to startSwitch refers to a local string and
        // not to a field that may change once the lock is released.
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        own = fieldView(ownUserId);
    }
    return startSwitch(own);
}

// GUI thread. One switch at a time: the flags are set here, before the loader starts, so a
// second switch is refused until the loader has finished, and its thread is always joined.
int CTradingDataStore::startSwitch(std::u16string_view accountId) {
    if (loaderRunning_.load()) {
        if (services_.mainFrame)
            services_.mainFrame->ShowStringMessage(IDS_ACCOUNT_LOADING);
        return 0;
    }
    // A loader that has finished is still joinable, and assigning a new thread over a joinable one
    // would terminate the program.
    if (loaderThread.joinable())
        loaderThread.join();
    std::u16string account;
    // Clearing the old data, changing the id and resetting the flags happen under one lock, so no
    // reader holding it can see the new id together with the old account's figures.
    withLock([&](store::Outbox &out) {
        clearAccountPartLocked();
        heldPushes.clear(); // they belong to the account being left
        ++loadGeneration_;
        copyField(currentAccount, accountId);
        account = fieldView(currentAccount);
        ordersLoaded.store(0); // pushes from now on wait for the new order list
        accountDataOk.store(0);
        accountDataDone.store(0);
        loaderRunning_.store(true);
        // The lambda holds its own copy of the id, so it does not depend on this function's local
        // variable.
        out.call([account](const store::StoreServices &s) {
            if (s.session)
                s.session->SetAccount(account);
        });
        out.refresh(store::Outbox::ACCOUNT_WINDOWS);
    });
    // Started only after the lock is released and currentAccount is set, because the loader takes
    // the lock first and reads the id from there. The store must outlive the thread, which works
    // on its raw pointer.
    loaderThread = std::thread(&CTradingDataStore::LoginDataThreadProc, this);
    return 1;
}

// Runs on the loader thread. The ids are copied under the lock, which is then released so that the
// requests do not block other users of the store. Orders are asked for with the user's own id,
// accounting data and rights with the account switched to.
unsigned CTradingDataStore::LoginDataThreadProc(CTradingDataStore *store) {
    store::IStoreSession *session = store->services_.session;
    std::u16string account, own;
    {
        std::lock_guard<std::recursive_mutex> guard(store->mutex_);
        account = fieldView(store->currentAccount);
        own = fieldView(store->ownUserId);
    }
    // The requests run in this order and stop at the first failure, so a single failed request, or
    // a missing session, marks the whole load as failed.
    const bool ok = session && session->GetUserInfo() && session->GetUserAccountingInfo(account) &&
                    session->GetReqexParams() && session->GetOrders(own) && session->RequestRights(account);
    // The result is stored before the done flag, so whoever sees done also reads the matching
    // result. loaderRunning_ is cleared last, so a new switch is accepted only once both are in
    // place.
    store->accountDataOk.store(ok ? 1 : 0);
    store->accountDataDone.store(1);
    store->loaderRunning_.store(false);
    return 0;
}

// While a loader runs, raising the done flag is left to that thread; setting it here would
// announce completion before the result is known. accountDataOk is not touched.
void CTradingDataStore::AccountSwitchFailed() {
    if (!loaderRunning_.load())
        accountDataDone.store(1);
}
