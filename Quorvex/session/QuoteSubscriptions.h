// The session's table of quote subscriptions: which server id stands for which kind and product,
// so book data can be matched to its product and every subscription sent again after the price
// server is reconnected. Written by the dispatcher, read by the GUI thread and the reconnection.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct tagQUOTESUBSCRIPTION {
    uint32_t id;
    uint32_t kind;      // QuoteSubscriptionKind; 0 for a free entry
    char16_t code[256]; // product code
};
static_assert(sizeof(tagQUOTESUBSCRIPTION) == 520);

namespace session {

class QuoteSubscriptionTable {
public:
    static constexpr uint32_t kCapacity = 1024;

    // Records {kind, code, id}. An entry with the same id changes nothing; an entry with the
    // same kind and code takes the new id (the server hands out new ids after a reconnection);
    // a full table records nothing. Gives true when the table changed.
    bool add(uint32_t kind, std::u16string_view code, uint32_t id);
    // The product code of the first entry with this id and a non-zero kind.
    std::optional<std::u16string> find(uint32_t id) const;
    // A copy of the entries in use, in table order.
    std::vector<tagQUOTESUBSCRIPTION> entries() const;
    uint32_t count() const;
    // Zeroes every entry and the count.
    void clear();

private:
    void reindex();

    mutable std::mutex mutex_;
    std::array<tagQUOTESUBSCRIPTION, kCapacity> table_{};
    uint32_t count_ = 0;
    // Each id's first entry: every quote looks its product up here, a thousand entries deep.
    std::unordered_map<uint32_t, uint32_t> byId_;
};

} // namespace session
