// Waitable events and the per-request waiters that blocking requests wait on.
// An Event is manual-reset unless asked otherwise; a wait takes a time-out in milliseconds.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

class Event {
public:
    explicit Event(bool manualReset = true) : manualReset_(manualReset) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    bool isSet() const;
    // True when the event was set within the time-out (kInfinite waits for ever).
    bool wait(uint32_t timeoutMs);

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
    const bool manualReset_;
};

// What a blocking request waits for: its completion event and the result that came with it.
struct RequestWaiter {
    explicit RequestWaiter(uint64_t seq) : sequence(seq) {}
    const uint64_t sequence;
    Event done;
    int status = 0;            // 1 success, 0 failure (as the reply set it)
    uint16_t errorCode = 0;    // the reply's error code
    std::vector<uint8_t> data; // the reply's body, when the requester wants it
};

// Pending requests keyed by sequence number. A reply completes only the waiter of its own
// sequence number, so a late reply can never signal a newer request of the same kind.
class WaiterTable {
public:
    std::shared_ptr<RequestWaiter> add(uint64_t sequence);
    std::shared_ptr<RequestWaiter> find(uint64_t sequence) const;
    // Removes and returns the waiter (null when there is none).
    std::shared_ptr<RequestWaiter> take(uint64_t sequence);
    void remove(uint64_t sequence);
    // Fails every pending request (status 0) and empties the table.
    void cancelAll();
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<uint64_t, std::shared_ptr<RequestWaiter>> waiters_;
};

} // namespace platform
