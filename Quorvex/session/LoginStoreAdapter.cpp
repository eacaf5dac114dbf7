// The login's view of the data store, forwarded to CTradingDataStore under its lock.
#include "Quorvex/session/LoginStoreAdapter.h"

#include <mutex>

#include "platform/core/Utf16.h"

namespace store {

void LoginStoreAdapter::SetUncompress(DoUncompressProc proc) {
    store_.SetUncompress(proc);
}

std::vector<std::u16string> LoginStoreAdapter::MarketNames() {
    std::lock_guard<std::recursive_mutex> guard(store_.StoreLock());
    return store_.marketNames;
}

std::vector<std::u16string> LoginStoreAdapter::ProductGroupNames() {
    std::lock_guard<std::recursive_mutex> guard(store_.StoreLock());
    std::vector<std::u16string> names;
    names.reserve(store_.productGroups.size());
    for (const auto &group : store_.productGroups)
        names.emplace_back(platform::fieldView(group->group));
    return names;
}

void LoginStoreAdapter::BeginOrderLoad() {
    store_.BeginOrderLoad();
}

void LoginStoreAdapter::ResetChartSeries(std::u16string_view code) {
    store::ResetChartSeries(store_, code);
}

void ResetChartSeries(CTradingDataStore &store, std::u16string_view code) {
    std::lock_guard<std::recursive_mutex> guard(store.StoreLock());
    for (const auto &series : store.chartSeries) {
        if (platform::fieldView(series->code) != code)
            continue;
        series->tickCount = 0;
        series->barCount = 0;
        series->openBarStart = 0;
    }
}

} // namespace store
