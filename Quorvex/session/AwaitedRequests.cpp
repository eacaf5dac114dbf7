/*
 * Keeps the requests still waiting for an answer and builds the text keys that pair a push with
 * its request. An entry leaves once, through whichever settle call, takeExpired or clear reaches
 * it first. Entries are appended under the lock, so a search from the front finds the oldest
 * match.
 */
#include "Quorvex/session/AwaitedRequests.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace session {

void AwaitedRequests::await(uint16_t type, uint64_t sequence, std::string answerKey, Clock::time_point deadline) {
    std::lock_guard guard(lock_);
    awaited_.push_back({type, sequence, std::move(answerKey), deadline});
}

std::optional<AwaitedRequests::Awaited> AwaitedRequests::settleSequence(uint64_t sequence) {
    std::lock_guard guard(lock_);
    auto it = std::find_if(awaited_.begin(), awaited_.end(), [&](const Awaited &a) { return a.sequence == sequence; });
    if (it == awaited_.end())
        return std::nullopt;
    // Moved out first, because erase invalidates the iterator.
    Awaited settled = std::move(*it);
    awaited_.erase(it);
    return settled;
}

std::optional<AwaitedRequests::Awaited> AwaitedRequests::settleKey(std::initializer_list<uint16_t> types,
                                                                   std::string_view answerKey) {
    std::lock_guard guard(lock_);
    auto it = std::find_if(awaited_.begin(), awaited_.end(), [&](const Awaited &a) {
        // An empty key matches any entry of these types, so SettleAwaitedByPush checks that an
        // order id is not empty before passing it.
        return std::find(types.begin(), types.end(), a.type) != types.end() &&
               (answerKey.empty() || a.answerKey == answerKey);
    });
    if (it == awaited_.end())
        return std::nullopt;
    Awaited settled = std::move(*it);
    awaited_.erase(it);
    return settled;
}

std::vector<AwaitedRequests::Awaited> AwaitedRequests::takeExpired(Clock::time_point now) {
    std::vector<Awaited> expired;
    std::lock_guard guard(lock_);
    // Stable, so both halves keep sending order; a deadline equal to now counts as expired.
    auto kept =
        std::stable_partition(awaited_.begin(), awaited_.end(), [&](const Awaited &a) { return a.deadline > now; });
    std::move(kept, awaited_.end(), std::back_inserter(expired));
    awaited_.erase(kept, awaited_.end());
    return expired;
}

void AwaitedRequests::clear() {
    std::lock_guard guard(lock_);
    awaited_.clear();
}

size_t AwaitedRequests::size() const {
    std::lock_guard guard(lock_);
    return awaited_.size();
}

std::string NewOrderAnswerKey(std::string_view code, bool buy, uint32_t quantity, double price) {
    // The price by its bits: the push carries the very double the request did.
    char tail[48];
    // Code "AB", buy, 5 at 1.0 gives "AB|1|5|3ff0000000000000". Prices must match bit for bit: 0.0
    // and -0.0 give different keys.
    std::snprintf(tail, sizeof tail, "|%d|%u|%016llx", buy ? 1 : 0, quantity,
                  static_cast<unsigned long long>(std::bit_cast<uint64_t>(price)));
    return std::string(code) + tail;
}

std::string OrderIdAnswerKey(std::string_view orderId) {
    std::string key(orderId);
    // Only a to z change, whatever the locale: "3f-a" becomes "3F-A".
    for (char &c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return key;
}

} // namespace session
