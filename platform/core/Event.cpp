/*
 * Blocks threads on a flag guarded by a mutex, and keeps a locked table that pairs sequence
 * numbers with such events. A requester adds its waiter and waits on it; shared ownership keeps
 * the waiter alive after it leaves the table.
 */
#include "platform/core/Event.h"

#include <chrono>

namespace platform {

void Event::set() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    cv_.notify_all();
}

void Event::reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool Event::isSet() const {
    std::lock_guard lock(mutex_);
    return signalled_;
}

bool Event::wait(uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    auto ready = [this] { return signalled_; };
    bool ok = timeoutMs == kInfinite ? (cv_.wait(lock, ready), true)
                                     : cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    // An auto-reset event is consumed under the same lock, so of several threads woken by one
    // set() only one returns true.
    if (ok && !manualReset_)
        signalled_ = false;
    return ok;
}

std::shared_ptr<RequestWaiter> WaiterTable::add(uint64_t sequence) {
    auto waiter = std::make_shared<RequestWaiter>(sequence);
    std::lock_guard lock(mutex_);
    // A sequence number still pending would have its waiter replaced here, so numbers must be
    // unique among pending requests.
    waiters_[sequence] = waiter;
    return waiter;
}

std::shared_ptr<RequestWaiter> WaiterTable::find(uint64_t sequence) const {
    std::lock_guard lock(mutex_);
    auto it = waiters_.find(sequence);
    return it == waiters_.end() ? nullptr : it->second;
}

std::shared_ptr<RequestWaiter> WaiterTable::take(uint64_t sequence) {
    std::lock_guard lock(mutex_);
    auto it = waiters_.find(sequence);
    if (it == waiters_.end())
        return nullptr;
    auto waiter = std::move(it->second);
    waiters_.erase(it);
    return waiter;
}

void WaiterTable::remove(uint64_t sequence) {
    std::lock_guard lock(mutex_);
    waiters_.erase(sequence);
}

void WaiterTable::cancelAll() {
    std::map<uint64_t, std::shared_ptr<RequestWaiter>> pending;
    {
        // The table is emptied under the lock but signalled outside it, so woken threads can use
        // the table at once.
        std::lock_guard lock(mutex_);
        pending.swap(waiters_);
    }
    for (auto& [seq, waiter] : pending) {
        waiter->status = 0;
        waiter->done.set();
    }
}

size_t WaiterTable::size() const {
    std::lock_guard lock(mutex_);
    return waiters_.size();
}

} // namespace platform
