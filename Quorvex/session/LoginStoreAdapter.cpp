// The login's view of the data store, forwarded to CTradingDataStore under its lock.
#include "Quorvex/session/LoginStoreAdapter.h"

#include <mutex>

#include "platform/core/Utf16.h"

namespace store {

void LoginStoreAdapter::SetUncompress(DoUncompressProc proc) {
    store_.SetUncompress(proc);
}

std::vector<std::u16string> LoginStoreAdapter::MarketNames() {
    // The returned vector is copied while the guard is still held, so the caller can walk it
    // without the lock.
    std::lock_guard<std::recursive_mutex> guard(store_.StoreLock());
    return store_.marketNames;
}

std::vector<std::u16string> LoginStoreAdapter::ProductGroupNames() {
    std::lock_guard<std::recursive_mutex> guard(store_.StoreLock());
    std::vector<std::u16string> names;
    names.reserve(store_.productGroups.size());
    // Each name is copied into a string of its own, because a view into the group's field would
    // not be protected once the lock is released.
    for (const auto &group : store_.productGroups)
        names.emplace_back(platform::fieldView(group->group));
    return names;
}

void LoginStoreAdapter::BeginOrderLoad() {
    store_.BeginOrderLoad();
}

} // namespace store
