// Requests sent without waiting whose end the user must still see (orders, cancellations,
// activations, the administrator's changes, bank transfers). Each has a deadline; its answer
// settles it, either a reply matched by sequence number or a push matched by the request's
// answer key. At the deadline it is reported as unanswered and forgotten, so an answer that comes
// later is applied once by its own path and reported no more. Plain object, thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace session {

// How an awaited request ended, as the user is told of it.
enum class RequestEnd : uint8_t {
    Refused,    // the broker answered with an error code
    Unanswered, // no answer within the request time-out
};

struct RequestOutcome {
    uint16_t type = 0; // the request type (REQ_...)
    uint64_t sequence = 0;
    RequestEnd end = RequestEnd::Unanswered;
    uint32_t code = 0; // the broker's error code (Refused)
};

class AwaitedRequests {
public:
    using Clock = std::chrono::steady_clock;

    struct Awaited {
        uint16_t type = 0;
        uint64_t sequence = 0;
        std::string answerKey; // what the answering push carries; empty: answered by a reply
        Clock::time_point deadline;
    };

    void await(uint16_t type, uint64_t sequence, std::string answerKey, Clock::time_point deadline);
    // The reply to the request with this sequence number: the request, when it was awaited.
    std::optional<Awaited> settleSequence(uint64_t sequence);
    // A push answering the oldest awaited request of one of these types with this answer key (an
    // empty key answers the oldest of those types whatever its key).
    std::optional<Awaited> settleKey(std::initializer_list<uint16_t> types, std::string_view answerKey);
    // The requests whose deadline has passed, oldest first; they are awaited no more.
    std::vector<Awaited> takeExpired(Clock::time_point now);
    void clear();
    size_t size() const;

private:
    mutable std::mutex lock_;
    std::vector<Awaited> awaited_; // in sending order
};

// The answer key of a new order: product code, side, quantity and price, as both the request and
// the order-received push carry them.
std::string NewOrderAnswerKey(std::string_view code, bool buy, uint32_t quantity, double price);
// The answer key of a cancellation or an activation: the order's id (a GUID text, upper-cased as
// the broker may write it in either case).
std::string OrderIdAnswerKey(std::string_view orderId);

} // namespace session
