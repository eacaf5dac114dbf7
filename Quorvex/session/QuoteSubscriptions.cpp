// The quote-subscription table. One small lock: an entry's id can change after it became
// visible (a re-subscription after a reconnection), so readers cannot rely on the count alone.
#include "Quorvex/session/QuoteSubscriptions.h"

#include "platform/core/Utf16.h"

namespace session {

bool QuoteSubscriptionTable::add(uint32_t kind, std::u16string_view code, uint32_t id) {
    std::lock_guard lock(mutex_);
    for (uint32_t i = 0; i < count_; ++i) {
        tagQUOTESUBSCRIPTION &entry = table_[i];
        if (entry.id == id)
            return false;
        if (entry.kind == kind && platform::fieldView(entry.code) == code) {
            entry.id = id;
            reindex(); // rare: the ids handed out again after a reconnection
            return true;
        }
    }
    if (count_ >= kCapacity)
        return false;
    tagQUOTESUBSCRIPTION &entry = table_[count_];
    entry.id = id;
    entry.kind = kind;
    platform::copyField(entry.code, code);
    if (kind != 0)
        byId_.try_emplace(id, count_);
    ++count_;
    return true;
}

void QuoteSubscriptionTable::reindex() {
    byId_.clear();
    for (uint32_t i = 0; i < count_; ++i)
        if (table_[i].kind != 0)
            byId_.try_emplace(table_[i].id, i);
}

std::optional<std::u16string> QuoteSubscriptionTable::find(uint32_t id) const {
    std::lock_guard lock(mutex_);
    const auto it = byId_.find(id);
    if (it == byId_.end())
        return std::nullopt;
    return std::u16string(platform::fieldView(table_[it->second].code));
}

std::vector<tagQUOTESUBSCRIPTION> QuoteSubscriptionTable::entries() const {
    std::lock_guard lock(mutex_);
    return {table_.begin(), table_.begin() + count_};
}

uint32_t QuoteSubscriptionTable::count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

void QuoteSubscriptionTable::clear() {
    std::lock_guard lock(mutex_);
    table_ = {};
    count_ = 0;
    byId_.clear();
}

} // namespace session
