// A data store filled the way the login fills it: markets, their groups, the groups' products and
// the valid-product list with each product's kind, option type and underlying.
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Quorvex/session/StoreWire.h"
#include "Quorvex/session/TradingDataStore.h"
#include "platform/core/Utf16.h"

namespace picker_test {

// One row becomes two things in the store: a record in the valid-product table and a product in
// its group. The tests pass an empty underlying for products that are not options.
struct ValidEntry {
    const char16_t *market;
    const char16_t *group;
    const char16_t *code;
    uint32_t kind;
    uint32_t optionType;
    const char *underlying;
};

// Of the lists written here only the market names are cleared first. Groups already in the store
// are reused, and the rows' products are appended after those it holds. Markets and groups end up
// in order of first appearance.
inline void fillStore(CTradingDataStore &store, const std::vector<ValidEntry> &entries) {
    std::vector<tagVALIDPRODUCT> table(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        tagVALIDPRODUCT &v = table[i];
        v = {};
        platform::copyField(v.code, entries[i].code);
        platform::copyField(v.market, entries[i].market);
        v.tradingState = 2;
        v.classA = entries[i].kind;
        v.classB = entries[i].optionType;
        platform::copyField8(v.classText, entries[i].underlying);
    }
    // The table size goes in as bytes, the last argument as records. The store lock is taken only
    // after this call and then held to the end, because the lists below are changed directly.
    store.ApplyValidProducts(table.data(), table.size() * sizeof(tagVALIDPRODUCT), static_cast<uint32_t>(table.size()));
    std::lock_guard<std::recursive_mutex> lock(store.StoreLock());
    store.marketNames.clear();
    for (const ValidEntry &e : entries) {
        if (std::find(store.marketNames.begin(), store.marketNames.end(), e.market) == store.marketNames.end())
            store.marketNames.emplace_back(e.market);
        // A group is recognised by its name alone, so its market is that of the first row naming
        // it. Three rows of one group give one group and three products.
        const bool known = std::any_of(store.productGroups.begin(), store.productGroups.end(),
                                       [&](const auto &g) { return platform::fieldView(g->group) == e.group; });
        if (!known) {
            auto group = std::make_unique<tagPRODUCTGROUP>();
            platform::copyField(group->market, e.market);
            platform::copyField(group->group, e.group);
            store.productGroups.push_back(std::move(group));
        }
        auto item = std::make_unique<tagGROUPPRODUCT>();
        platform::copyField(item->code, e.code);
        platform::copyField(item->group, e.group);
        store.groupProducts.push_back(std::move(item));
    }
}

} // namespace picker_test
