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
            return true;
        }
    }
    if (count_ >= kCapacity)
        return false;
    tagQUOTESUBSCRIPTION &entry = table_[count_];
    entry.id = id;
    entry.kind = kind;
    platform::copyField(entry.code, code);
    ++count_;
    return true;
}

std::optional<std::u16string> QuoteSubscriptionTable::find(uint32_t id) const {
    std::lock_guard lock(mutex_);
    for (uint32_t i = 0; i < count_; ++i) {
        const tagQUOTESUBSCRIPTION &entry = table_[i];
        if (entry.id == id && entry.kind != 0)
            return std::u16string(platform::fieldView(entry.code));
    }
    return std::nullopt;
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
}

} // namespace session
