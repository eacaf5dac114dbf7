// Products, the valid-product table, markets, product groups with their codes, and lookups by
// product code. Codes and names compare exactly (case-sensitive).
#include "Quorvex/session/TradingDataStore.h"

#include "platform/core/ByteReader.h"
#include "platform/core/Gbk.h"
#include "platform/core/Utf16.h"

#include <algorithm>
#include <cmath>

using platform::copyField;
using platform::fieldView;

namespace {

constexpr size_t kGroupNameEntry = 100; // group names and group codes: 50 UTF-16 units each

// Reads `count` fixed 50-unit texts of 100 bytes each; false when the buffer is short.
bool readTextEntries(const void *data, size_t size, uint32_t count, std::vector<std::u16string> &out) {
    // The product is taken in 64 bits so that a huge count cannot wrap round and pass: 42,949,673
    // entries need 4,294,967,300 bytes, which 32 bits would hold as 4. Null data fails even for a
    // count of zero, while bytes left over after the last entry are accepted.
    if (!data || static_cast<uint64_t>(count) * kGroupNameEntry > size)
        return false;
    platform::ByteReader reader(data, size);
    // Reserving comes after the size check, so the memory asked for is bounded by the data really
    // received and not by the count alone.
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::u16string text;
        // The reader is given a length in UTF-16 units, hence half of the 100 bytes.
        if (!reader.text16(text, kGroupNameEntry / 2))
            return false;
        out.push_back(std::move(text));
    }
    return true;
}

} // namespace

// Replaces the whole valid-product table, then lists its products and subscribes markets not met
// before. The result is 1 also when there is nothing to apply, and 0 when the data is too short or
// a record cannot be read.
int CTradingDataStore::ApplyValidProducts(const void *entries, size_t size, uint32_t count) {
    if (!entries || count == 0)
        return 1; // nothing to apply
    if (static_cast<uint64_t>(count) * sizeof(tagVALIDPRODUCT) > size)
        return 0; // a table that does not fit its reply is dropped whole
    // Records are read into a local table before the lock is taken, so a failure halfway leaves
    // the current table and its index as they were.
    auto table = std::make_unique<tagVALIDPRODUCT[]>(count);
    platform::ByteReader reader(entries, size);
    for (uint32_t i = 0; i < count; ++i)
        if (!reader.record(table[i]))
            return 0;
    withLock([&](store::Outbox &out) {
        // Table, count and index change together under the lock, because validIndex_ holds
        // positions in validProducts and old positions mean nothing in the new table.
        validProducts = std::move(table);
        validProductCount = count;
        validIndex_.clear();
        for (uint32_t i = 0; i < count; ++i)
            validIndex_.emplace(std::u16string(fieldView(validProducts[i].code)), i);
        // This needs a loop of its own after the index is complete: addProductLocked looks each
        // code up there to fill in a new product.
        for (uint32_t i = 0; i < count; ++i) {
            const tagVALIDPRODUCT &entry = validProducts[i];
            addProductLocked(fieldView(entry.code), out);
            std::u16string market(fieldView(entry.market));
            if (std::find(marketNames.begin(), marketNames.end(), market) != marketNames.end())
                continue;
            // The call gets its own copy of the market name, made before the move below empties
            // the local string.
            out.call([market](const store::StoreServices &s) {
                if (s.session)
                    s.session->SubscribeQuoteOnMain(market);
            });
            marketNames.push_back(std::move(market));
        }
    });
    return 1;
}

// The caller gets a borrowed pointer; the record stays owned by the products list.
tagPRODUCTRECORD *CTradingDataStore::AddProduct(std::u16string_view code) {
    return withLock([&](store::Outbox &out) { return addProductLocked(code, out); });
}

// Returns the listed product or creates it, so a repeated code adds no second record and sends no
// second subscription. The caller must hold the lock.
tagPRODUCTRECORD *CTradingDataStore::addProductLocked(std::u16string_view code, store::Outbox &out) {
    if (tagPRODUCTRECORD *existing = findProductLocked(code))
        return existing;
    auto record = std::make_unique<tagPRODUCTRECORD>();
    copyField(record->code, code);
    // The key is read back from the record, so the index agrees with what the field really holds
    // and not with the argument.
    const std::u16string key(fieldView(record->code));
    if (const tagVALIDPRODUCT *entry = findValidLocked(key))
        copyValidInfo(*record, *entry);
    // The plain pointer is taken before the move, which leaves the owner null. It stays good while
    // the list grows, since the record itself lives on the heap.
    tagPRODUCTRECORD *product = record.get();
    products.push_back(std::move(record));
    positionCalcDirty_ = true;
    productIndex_.emplace(key, product);
    out.call([key](const store::StoreServices &s) {
        if (s.session) {
            s.session->SubscribeQuote(key);
            s.session->SubscribeDepth(key);
        }
    });
    return product;
}

// Copies the descriptive fields and leaves code and prices alone. It also overwrites the trading
// state, which SetProductState has to allow for.
void CTradingDataStore::copyValidInfo(tagPRODUCTRECORD &product, const tagVALIDPRODUCT &entry) const {
    copyField(product.nameSimplified, fieldView(entry.nameSimplified));
    copyField(product.nameTraditional, fieldView(entry.nameTraditional));
    copyField(product.nameEnglish, fieldView(entry.nameEnglish));
    copyField(product.market, fieldView(entry.market));
    product.lotSize = entry.lotSize;
    product.contractValue = entry.contractValue;
    product.strike = entry.strike;
    product.optionType = entry.optionType;
    copyField(product.expiry, fieldView(entry.expiry));
    product.tradingState = entry.tradingState;
}

tagPRODUCTRECORD *CTradingDataStore::findProductLocked(std::u16string_view code) const {
    auto it = productIndex_.find(code);
    return it == productIndex_.end() ? nullptr : it->second;
}

// The pointer leads into the current table, so it must not be kept past the lock:
// ApplyValidProducts frees that table when it installs the next one.
const tagVALIDPRODUCT *CTradingDataStore::findValidLocked(std::u16string_view code) const {
    auto it = validIndex_.find(code);
    return it == validIndex_.end() ? nullptr : &validProducts[it->second];
}

int CTradingDataStore::FindProduct(std::u16string_view code) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return findProductLocked(code) ? 1 : 0;
}

// 1028 selects the traditional name, 1033 the English one, and any other value the simplified one.
// An unknown code gives an empty text.
std::u16string CTradingDataStore::GetProductName(std::u16string_view code) const {
    // The language is asked for before locking, so the text service is not called while this
    // method holds the mutex.
    const uint32_t language = services_.texts ? services_.texts->CurrentLanguage() : 2052;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const tagPRODUCTRECORD *p = findProductLocked(code);
    if (!p)
        return {};
    if (language == 1028)
        return std::u16string(fieldView(p->nameTraditional));
    if (language == 1033)
        return std::u16string(fieldView(p->nameEnglish));
    return std::u16string(fieldView(p->nameSimplified));
}

// An unknown product gives 0.0, which a caller cannot tell from a product whose last price is
// zero.
double CTradingDataStore::GetLastPrice(std::u16string_view code) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const tagPRODUCTRECORD *p = findProductLocked(code);
    return p ? p->last : 0.0;
}

// The result is above zero and finite in every case, so callers may divide by it. A missing
// parameter record, zero, a negative value, infinity or NaN (which fails the comparison) all give
// 1.0.
double CTradingDataStore::GetPriceStep(std::u16string_view code) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const tagPRODUCTPARAM *m = findParamLocked(code);
    return m && m->priceStep > 0.0 && std::isfinite(m->priceStep) ? m->priceStep : 1.0;
}

uint32_t CTradingDataStore::GetProductState(std::u16string_view code) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const tagPRODUCTRECORD *p = findProductLocked(code); // codes are unique in the list
    return p ? p->tradingState : 0;
}

// An unknown code is ignored and nothing is published.
void CTradingDataStore::SetProductState(std::u16string_view code, uint32_t state) {
    withLock([&](store::Outbox &out) {
        tagPRODUCTRECORD *p = findProductLocked(code);
        if (!p)
            return;
        p->tradingState = state;
        if (const tagVALIDPRODUCT *entry = findValidLocked(code)) {
            copyValidInfo(*p, *entry);
            // Set again because copyValidInfo has just put the table's old state back: going from
            // 1 to 3, the product would otherwise end at 1.
            p->tradingState = state;
            // The table takes the new state too, so a later copyValidInfo does not bring back the
            // old one. The find cannot miss here, as findValidLocked found the same code under the
            // same lock.
            validProducts[validIndex_.find(code)->second].tradingState = state;
        }
        out.publish(store::Topic::Quote, code);
    });
}

// On 0 the output arguments are left untouched. The class text is stored as GBK and converted,
// unlike the UTF-16 market and names.
int CTradingDataStore::FindValidProduct(std::u16string_view code, uint32_t &classA, uint32_t &classB,
                                        std::u16string &classText) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const tagVALIDPRODUCT *entry = findValidLocked(code);
    if (!entry)
        return 0;
    classA = entry->classA;
    classB = entry->classB;
    classText = platform::gbkFieldText(entry->classText);
    return 1;
}

int CTradingDataStore::FindValidProductInfo(std::u16string_view code, std::u16string &market) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const tagVALIDPRODUCT *entry = findValidLocked(code);
    if (!entry)
        return 0;
    market = std::u16string(fieldView(entry->market));
    return 1;
}

// All names are read before the first is stored, so short data adds nothing. Groups are appended
// in the order received, which is the order GetGroupOfMarket numbers them in.
int CTradingDataStore::ApplyProductGroups(std::u16string_view market, uint32_t count, const void *names, size_t size) {
    std::vector<std::u16string> groups;
    if (!readTextEntries(names, size, count, groups))
        return 0;
    withLock([&](store::Outbox &) {
        for (const auto &name : groups) {
            auto group = std::make_unique<tagPRODUCTGROUP>();
            copyField(group->market, market);
            copyField(group->group, name);
            productGroups.push_back(std::move(group));
        }
    });
    return 1;
}

int CTradingDataStore::ApplyGroupProducts(std::u16string_view group, uint32_t count, const void *codes, size_t size) {
    std::vector<std::u16string> entries;
    if (!readTextEntries(codes, size, count, entries))
        return 0;
    withLock([&](store::Outbox &) {
        for (const auto &code : entries) {
            auto item = std::make_unique<tagGROUPPRODUCT>();
            copyField(item->code, code);
            copyField(item->group, group);
            groupProducts.push_back(std::move(item));
        }
        // The figure covers the products of all groups held so far, not just this reply: 150
        // entries in the list ask for 300.
        reservePositionSummaryLocked(static_cast<uint32_t>(groupProducts.size()) * 2);
    });
    return 1;
}

uint32_t CTradingDataStore::CountGroupsOfMarket(std::u16string_view market) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return static_cast<uint32_t>(std::count_if(productGroups.begin(), productGroups.end(),
                                               [&](const auto &g) { return fieldView(g->market) == market; }));
}

// Valid positions run from 0 to CountGroupsOfMarket minus 1; beyond that the result is 0 and the
// name is untouched.
int CTradingDataStore::GetGroupOfMarket(std::u16string_view market, uint32_t n, std::u16string &name) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (const auto &g : productGroups) {
        if (fieldView(g->market) != market)
            continue;
        // n counts down on matching groups only. With markets A, B, A and n = 1 for A, the first A
        // lowers n to 0, B is skipped and the second A is returned.
        if (n-- == 0) {
            name = std::u16string(fieldView(g->group));
            return 1;
        }
    }
    return 0;
}

uint32_t CTradingDataStore::CountProductsOfGroup(std::u16string_view group) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return static_cast<uint32_t>(std::count_if(groupProducts.begin(), groupProducts.end(),
                                               [&](const auto &g) { return fieldView(g->group) == group; }));
}

int CTradingDataStore::GetProductOfGroup(std::u16string_view group, uint32_t n, std::u16string &code) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (const auto &g : groupProducts) {
        if (fieldView(g->group) != group)
            continue;
        if (n-- == 0) {
            code = std::u16string(fieldView(g->code));
            return 1;
        }
    }
    return 0;
}

// Returns a copy made under the lock, so the caller can walk it while new markets are being added.
std::vector<std::u16string> CTradingDataStore::MarketNames() const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return marketNames;
}
