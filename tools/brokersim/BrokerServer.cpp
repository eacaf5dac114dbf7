// The broker on the socket engine (see BrokerServer.h).
#include "tools/brokersim/BrokerServer.h"

#include "platform/core/DebugTrace.h"
#include "platform/core/Time.h"
#include "platform/core/Utf16.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace brokersim {

BrokerServer::BrokerServer(Broker &broker, ServerLimits limits) : broker_(broker), limits_(limits) {
    log = [](const std::string &line) { std::fprintf(stderr, "brokersim: %s\n", line.c_str()); };
}

// Destroying a std::thread that is still joinable ends the process, so stop() must join both
// threads before the members go.
BrokerServer::~BrokerServer() {
    stop();
}

// The engine takes a plain function, so the object comes back through the context pointer that
// start() set to this.
void BrokerServer::notify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer, void *context) {
    static_cast<BrokerServer *>(context)->onNotify(handle, code, result, buffer);
}

// Each step that fails writes its message to `error` and calls stop(), which undoes just the steps
// already taken: a null table_ skips the engine part, a null module_ skips the unload.
bool BrokerServer::start(const std::filesystem::path &library, const std::u16string &host,
                         const std::vector<uint16_t> &ports, std::string &error) {
    module_ = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) {
        error = "cannot load " + library.string();
        stop();
        return false;
    }
    auto query = reinterpret_cast<QueryInterfaceProc>(::dlsym(module_, "QueryInterface"));
    release_ = reinterpret_cast<ReleaseInterfaceProc>(::dlsym(module_, "ReleaseInterface"));
    NetErrorRecord record;
    NetInterfaceParams params{&BrokerServer::notify, &record.info, this};
    table_ = query && release_ ? query(NETIO_INTERFACE_ID, &params) : nullptr;
    if (!table_) {
        error = "the socket engine gave no interface";
        stop();
        return false;
    }
    std::vector<NetEndpoint> endpoints;
    for (uint16_t port : ports)
        endpoints.push_back({host.c_str(), 6, port, 2, 1});
    // StartServer receives no count, so this entry with a null host marks the end of the list.
    endpoints.push_back({nullptr, 0, 0, 0, 0});
    if (!table_->StartServer(table_, endpoints.data(), &record.info)) {
        error = "cannot listen on " + platform::toUtf8(host) + " (error " + std::to_string(record.info.code) + ")";
        stop();
        return false;
    }
    // Set only once the server listens. Until then stop() releases the table without calling
    // CloseServer.
    serving_ = true;
    {
        // stop() leaves the flag set, so it has to be cleared before the watch thread starts, or
        // that thread would end at its first wait.
        std::lock_guard guard(marketLock_);
        marketStop_ = false;
    }
    watch_ = std::thread([this] { watchLoop(); });
    return true;
}

void BrokerServer::startMarket(double stepsPerSecond) {
    // The stop flag is start()'s and stop()'s, under marketLock_ (the watch thread reads it
    // already): a market asked for after stop() sees it set and ends at once.
    if (market_.joinable() || stepsPerSecond <= 0.0)
        return;
    // Assigning to a std::thread that is still joinable would end the process, hence the check
    // above: a second call while a market thread exists changes nothing.
    market_ = std::thread([this, stepsPerSecond] { marketLoop(stepsPerSecond); });
}

// The order matters. Both threads are joined first because they use table_ and the broker, then
// the server closes while table_ is still set for its notifications, then the table is released,
// and the library is unloaded last because release_ points into it. No lock is held around
// CloseServer, since the NM_CLOSE handling takes serial_, handlesLock_ and backlogLock_ itself. A
// second call finds nothing joinable and both pointers null.
void BrokerServer::stop() {
    {
        std::lock_guard guard(marketLock_);
        marketStop_ = true;
    }
    marketWake_.notify_all();
    if (market_.joinable())
        market_.join();
    if (watch_.joinable())
        watch_.join();
    if (table_) {
        if (serving_)
            table_->CloseServer(table_); // disposes every connection: NM_FREE and NM_CLOSE here
        serving_ = false;
        release_(NETIO_INTERFACE_ID, table_);
        table_ = nullptr;
    }
    if (module_) {
        ::dlclose(module_);
        module_ = nullptr;
    }
}

size_t BrokerServer::connectionCount() const {
    std::shared_lock guard(handlesLock_);
    return handles_.size();
}

// Steps due by the clock, in slices of 10 ms, so that a high rate goes out evenly.
void BrokerServer::marketLoop(double stepsPerSecond) {
    const uint64_t start = platform::monotonicMs();
    uint64_t done = 0;
    std::unique_lock lock(marketLock_);
    while (!marketStop_) {
        marketWake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return marketStop_; });
        if (marketStop_)
            break;
        // Due steps are counted from the start, not per slice, so fractions are not lost. At 250
        // steps a second, 10 ms gives 2.5, so 2 steps, and 20 ms gives 5, so 3 more.
        uint64_t due = uint64_t(double(platform::monotonicMs() - start) * stepsPerSecond / 1000.0);
        uint32_t steps = due > done ? uint32_t(std::min<uint64_t>(due - done, 1000000)) : 0;
        // Moves on to the full due count even when the slice was capped at 1000000 steps, so the
        // excess after a long stall is dropped and not made up later.
        done = std::max(done, due);
        // Released during the broker's work, so that stop() can set the flag and the watch thread
        // can wake meanwhile.
        lock.unlock();
        {
            std::lock_guard serial(serial_);
            Outputs out;
            if (steps)
                broker_.advance(steps, out);
            broker_.tick(out); // the administrators' figures, once a second
            deliver(out);
        }
        lock.lock();
    }
}

// Callers hold serial_ from the broker call through this one. The shared lock keeps each looked-up
// handle registered until its call is done, because forget() needs the lock exclusively.
void BrokerServer::deliver(Outputs &out) {
    std::shared_lock guard(handlesLock_);
    if (!table_)
        return;
    for (Output &o : out) {
        // The connection may have closed since the broker made this output, in which case the
        // output is dropped.
        auto it = handles_.find(o.connection);
        if (it == handles_.end())
            continue;
        if (o.kind == Output::Close) {
            table_->CloseConnection(table_, it->second);
            continue;
        }
        // Counted before Send, so that the NM_SEND giving the bytes back cannot come ahead of the
        // count. Each failure below must therefore undo the reservation.
        if (!reserveQueue(it->second, o.connection, o.frame.size())) {
            table_->CloseConnection(table_, it->second);
            continue;
        }
        // The engine keeps the frame until NM_SEND or NM_FREE gives it back; it is freed there.
        void *frame = std::malloc(o.frame.size());
        if (!frame) {
            releaseQueue(it->second, o.frame.size());
            continue;
        }
        std::memcpy(frame, o.frame.data(), o.frame.size());
        NetErrorRecord record;
        if (table_->Send(table_, it->second, frame, uint32_t(o.frame.size()), &record.info)) {
            framesSent_.fetch_add(1, std::memory_order_relaxed);
        } else {
            // A frame that Send did not accept still belongs to this function, so both the count
            // and the memory are given back here.
            releaseQueue(it->second, o.frame.size());
            std::free(frame);
        }
    }
}

bool BrokerServer::reserveQueue(NetHandle handle, ConnectionId id, size_t bytes) {
    std::lock_guard guard(backlogLock_);
    // Creates the entry on a connection's first frame; NM_CLOSE removes it.
    Backlog &backlog = backlog_[handle];
    if (backlog.cut)
        return false;
    const size_t limit = queueLimit_.load();
    // Reaching the limit exactly is allowed. With the default of 8388608 bytes, 8380000 waiting
    // plus a frame of 10000 makes 8390000 and cuts the connection. The flag then refuses later
    // frames without a second log line.
    if (backlog.bytes + bytes > limit) {
        backlog.cut = true;
        slowDropped_.fetch_add(1);
        std::fprintf(stderr,
                     "brokersim: connection %llu reads too slowly (%zu bytes waiting, limit %zu), disconnected\n",
                     static_cast<unsigned long long>(id), backlog.bytes, limit);
        return false;
    }
    backlog.bytes += bytes;
    return true;
}

void BrokerServer::releaseQueue(NetHandle handle, size_t bytes) {
    std::lock_guard guard(backlogLock_);
    auto it = backlog_.find(handle);
    // The minimum keeps the unsigned count from wrapping below zero.
    if (it != backlog_.end())
        it->second.bytes -= std::min(bytes, it->second.bytes);
}

void BrokerServer::onNotify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer) {
    // A missing result counts as a failure.
    const bool ok = result && result->ok;
    switch (code) {
    case NM_ACCEPT: {
        if (!ok || !handle)
            return;
        ConnectionId id = 0;
        if (admit(handle, id)) {
            NetErrorRecord record;
            const char16_t *peer = table_ ? table_->GetPeerName(table_, handle, &record.info) : nullptr;
            broker_.connected(id, peer ? std::u16string(peer) : std::u16string());
        }
        return;
    }
    case NM_RECV: {
        // Ids start at 1, so 0 means that the handle is not registered.
        ConnectionId id = 0;
        {
            std::shared_lock guard(handlesLock_);
            auto it = ids_.find(handle);
            if (it != ids_.end())
                id = it->second;
        }
        if (!ok) {
            if (table_ && handle)
                table_->CloseConnection(table_, handle);
            return;
        }
        {
            // Held through deliver(), so the market thread cannot slip its own frames between this
            // answer's making and its sending.
            std::lock_guard serial(serial_);
            Outputs out;
            if (id && buffer && buffer->data)
                broker_.received(id, static_cast<const uint8_t *>(buffer->data), buffer->size, out);
            deliver(out);
        }
        // Received data belongs to the engine and goes back through FreeBuffer, unlike sent
        // frames, which come from malloc here.
        if (buffer && buffer->data && table_)
            table_->FreeBuffer(table_, buffer->data);
        return;
    }
    case NM_SEND:
    case NM_FREE:
        // NM_FREE names no connection: its backlog goes with the NM_CLOSE that follows.
        if (code == NM_SEND && buffer)
            releaseQueue(handle, buffer->size);
        if (buffer)
            std::free(buffer->data);
        if (code == NM_SEND && !ok && table_ && handle)
            table_->CloseConnection(table_, handle);
        return;
    case NM_GRACEFULCLOSE:
    case NM_EXCEPT:
        // Only asks for the close; the tables are cleaned up when NM_CLOSE arrives.
        if (table_ && handle)
            table_->CloseConnection(table_, handle);
        return;
    case NM_CLOSE: {
        ConnectionId id = 0;
        // Comes before the backlog is erased: once the handle is unregistered, deliver() can no
        // longer find it and create the entry anew.
        forget(handle, id);
        {
            std::lock_guard guard(backlogLock_);
            backlog_.erase(handle);
        }
        // A connection that admit() refused was never registered, and the broker was never told of
        // it, so there is nothing to report.
        if (!id)
            return;
        std::lock_guard serial(serial_);
        Outputs out;
        broker_.closed(id, out);
        deliver(out);
        return;
    }
    default:
        return;
    }
}

// Registers an accepted connection, or closes it when its address already has its share.
bool BrokerServer::admit(NetHandle handle, ConnectionId &id) {
    NetErrorRecord record;
    const char16_t *peer = table_ ? table_->GetPeerName(table_, handle, &record.info) : nullptr;
    const std::u16string address = peer ? peer : u"";
    uint64_t refused = 0;
    {
        std::unique_lock guard(handlesLock_);
        size_t &count = perAddress_[address];
        // With a limit of 64, the 64th connection finds a count of 63 and enters, while the 65th
        // finds 64 and is refused.
        if (count >= limits_.connectionsPerAddress) {
            // Incremented first, so a refusal is never 0 and the local value doubles as the mark
            // for refused.
            refused = ++refused_;
        } else {
            ++count;
            id = nextId_++;
            ids_[handle] = id;
            handles_[id] = handle;
            acceptedAt_[id] = platform::monotonicMs();
            addressOf_[id] = address;
        }
    }
    if (!refused)
        return true;
    table_->CloseConnection(table_, handle);
    // One line for the first refusal and then one per thousand, so a flood cannot fill the log.
    if (refused % 1000 == 1)
        log("refused a connection from " + platform::toUtf8(address) + ": it already has " +
            std::to_string(limits_.connectionsPerAddress) + " connections (" + std::to_string(refused) +
            " refused so far)");
    return false;
}

// Leaves `id` untouched for an unknown handle, so callers pass in 0. Otherwise it clears every
// table admit() filled and gives the address its place back.
void BrokerServer::forget(NetHandle handle, ConnectionId &id) {
    std::unique_lock guard(handlesLock_);
    auto it = ids_.find(handle);
    if (it == ids_.end())
        return;
    id = it->second;
    ids_.erase(it);
    handles_.erase(id);
    acceptedAt_.erase(id);
    auto address = addressOf_.find(id);
    if (address != addressOf_.end()) {
        auto count = perAddress_.find(address->second);
        // An address without connections loses its entry, so the map does not grow with every
        // address ever seen.
        if (count != perAddress_.end() && --count->second == 0)
            perAddress_.erase(count);
        addressOf_.erase(address);
    }
}

// Looks at the connections still without a login a few times per deadline.
void BrokerServer::watchLoop() {
    // A deadline of 30000 ms gives 7500, clamped to 1000 ms; one of 200 ms gives 50 ms.
    const auto tick =
        std::clamp(limits_.loginDeadline / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
    std::unique_lock lock(marketLock_);
    while (!marketWake_.wait_for(lock, tick, [this] { return marketStop_; })) {
        lock.unlock();
        closeLateLogins();
        lock.lock();
    }
}

void BrokerServer::closeLateLogins() {
    const uint64_t now = platform::monotonicMs();
    const uint64_t deadline = static_cast<uint64_t>(limits_.loginDeadline.count());
    std::vector<ConnectionId> done;
    size_t closed = 0;
    {
        // Shared, as in deliver: a handle stays valid while its connection is in the table.
        std::shared_lock guard(handlesLock_);
        for (const auto &[id, accepted] : acceptedAt_) {
            // The first test also protects the unsigned subtraction, which would wrap to a huge
            // age. With a deadline of 30000, a connection accepted at 5000 is left alone at 34999
            // and examined at 35000.
            if (accepted > now || now - accepted < deadline)
                continue; // accepted after `now` was read, or still within its time
            if (!broker_.established(id)) {
                table_->CloseConnection(table_, handles_.at(id));
                ++closed;
            }
            done.push_back(id); // logged in, or on its way out: no longer watched
        }
    }
    {
        // Erasing needs the exclusive lock, hence a second pass. An id that forget() removed in
        // between is simply not found.
        std::unique_lock guard(handlesLock_);
        for (ConnectionId id : done)
            acceptedAt_.erase(id);
    }
    if (closed)
        log("closed " + std::to_string(closed) + " connections that did not log in within " + std::to_string(deadline) +
            " ms");
}

} // namespace brokersim
