// The engine test harness: recorder with its frame ledger, the table holder and the loopback
// peers. Every wait has a limit far above what a passing run needs.
#include "tests/sorvane/EngineHarness.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace sorvanetest {

namespace {

// Returns a positive number when the socket is ready, 0 when the time is up and a negative number
// on failure. Callers treat the last two alike, so a silent peer fails a test and does not hang
// it.
int pollFor(int fd, short events) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, static_cast<int>(kPatience.count()));
}

} // namespace

// A callback already running works on its own copy, so the old hook may still be executing for a
// moment after this returns.
void Recorder::setHook(Hook hook) {
    std::lock_guard<std::mutex> guard(hookLock_);
    hook_ = std::move(hook);
}

// Runs on whichever thread the engine notifies from and finds its recorder through the context
// pointer. It copies the event, runs the hook, settles who owns the buffer and records last.
void Recorder::callback(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer, void *context) {
    auto *self = static_cast<Recorder *>(context);
    if (!self)
        return;
    Event event;
    event.handle = handle;
    event.code = code;
    event.thread = std::this_thread::get_id();
    if (result) {
        event.ok = result->ok;
        event.errorCode = result->error ? result->error->code : 0;
    }
    if (buffer) {
        event.data = buffer->data;
        event.size = buffer->size;
        // Copied before the hook runs, because the hook may free the buffer or send it away.
        if (buffer->data)
            event.bytes.assign(static_cast<uint8_t *>(buffer->data),
                               static_cast<uint8_t *>(buffer->data) + buffer->size);
    }
    Hook hook;
    {
        std::lock_guard<std::mutex> guard(self->hookLock_);
        // The hook is copied and then called without the lock, so it may call the engine or
        // setHook without deadlocking.
        hook = self->hook_;
    }
    bool taken = hook && hook(event, buffer);
    if (code == NM_RECV && buffer && buffer->data && !taken)
        std::free(buffer->data); // what FreeBuffer does
    // Both codes give a frame back to its owner, whether it was sent, failed or was never written.
    if ((code == NM_SEND || code == NM_FREE) && buffer)
        self->frameBack(buffer->data);
    // Recorded last on purpose: when a waiting test sees the event, the hook has finished and the
    // ledger is already up to date.
    self->record(std::move(event));
}

void *Recorder::makeFrame(uint32_t bodyLength, uint8_t seed) {
    std::vector<uint8_t> bytes = wireMessage(bodyLength, seed);
    // Allocated with malloc because frameBack releases it with free.
    void *frame = std::malloc(bytes.size());
    std::memcpy(frame, bytes.data(), bytes.size());
    return frame;
}

int Recorder::send(NetHandle handle, void *frame, NetErrorInfo *error) {
    uint32_t length = 0;
    // The size to send comes from the frame's own header, which does not count itself: a length of
    // 100 is sent as 104 bytes. The copy avoids reading through a misaligned pointer.
    std::memcpy(&length, frame, 4);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Entered before Send, because the engine's thread may hand the frame back before Send has
        // returned, and it would then count as a stray.
        ++outstanding_[frame];
    }
    int ok = table->Send(table, handle, frame, length + 4, error);
    // A refused frame was never taken, so the entry is undone and the caller still owns the
    // memory.
    if (!ok) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (--outstanding_[frame] == 0)
            outstanding_.erase(frame);
    }
    return ok;
}

// Sends a received buffer back without copying it. A hook that does this must return true on
// success, or callback would free memory the engine still holds.
int Recorder::sendReceived(NetHandle handle, NetBuffer *buffer) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        ++outstanding_[buffer->data];
    }
    int ok = table->Send(table, handle, buffer->data, buffer->size, nullptr);
    if (!ok) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (--outstanding_[buffer->data] == 0)
            outstanding_.erase(buffer->data);
    }
    return ok;
}

void Recorder::frameBack(void *data) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = outstanding_.find(data);
        // Either a frame returned twice or one the recorder never sent. It is counted for
        // strayReturns and left unfreed, so the test fails on the count and not with a crash.
        if (it == outstanding_.end()) {
            ++strays_;
            return; // never free what the ledger does not hold
        }
        if (--it->second == 0)
            outstanding_.erase(it);
    }
    // The entry is removed before the memory is freed. Otherwise a new frame could get the same
    // address while the old entry was still in the ledger.
    std::free(data);
}

void Recorder::record(Event event) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        events_.push_back(std::move(event));
    }
    changed_.notify_all();
}

bool Recorder::waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        // Conditions call count, countOk and similar methods, which take this same mutex, so
        // holding it here would deadlock.
        guard.unlock();
        bool met = condition();
        guard.lock();
        if (met)
            return true;
        // An event recorded between the check and this wait would not wake it, so the sleep is cut
        // into slices of at most 20 ms and the condition is tried again. Only a timeout at or past
        // the deadline gives up.
        if (changed_.wait_until(guard,
                                std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20))) ==
                std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

std::vector<Event> Recorder::events() const {
    std::lock_guard<std::mutex> guard(mutex_);
    // Returns a copy, since the engine's thread may append while the caller is still reading.
    return events_;
}

// A null handle counts the code on every connection. NM_FREE carries no handle, so it can only be
// counted that way.
size_t Recorder::count(NetNotifyCode code, NetHandle handle) const {
    std::lock_guard<std::mutex> guard(mutex_);
    size_t n = 0;
    for (const Event &e : events_)
        if (e.code == code && (!handle || e.handle == handle))
            ++n;
    return n;
}

size_t Recorder::countOk(NetNotifyCode code, int ok) const {
    std::lock_guard<std::mutex> guard(mutex_);
    size_t n = 0;
    for (const Event &e : events_)
        if (e.code == code && e.ok == ok)
            ++n;
    return n;
}

size_t Recorder::outstandingFrames() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return outstanding_.size();
}

size_t Recorder::strayReturns() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return strays_;
}

Engine::Engine(Recorder &recorder) {
    NetErrorRecord error;
    NetInterfaceParams params{Recorder::callback, &error.info, &recorder};
    table_ = QueryInterface(NETIO_INTERFACE_ID, &params);
    // Recorder::send and sendReceived go through this pointer, so they may be used only after the
    // engine has been built.
    recorder.table = table_;
}

Engine::~Engine() {
    if (table_) {
        // Both roles are stopped before the table is released. Their last callbacks still reach
        // the recorder, which must therefore outlive this object.
        table_->StopClient(table_);
        table_->CloseServer(table_);
        ReleaseInterface(NETIO_INTERFACE_ID, table_);
    }
}

RawSocket::~RawSocket() {
    close();
}

RawSocket &RawSocket::operator=(RawSocket &&other) noexcept {
    if (this != &other) {
        // Closes the descriptor held so far, then takes the other's and leaves -1 behind, so that
        // each descriptor has one owner and is closed once.
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

// The host must be a numeric IPv4 address, because inet_pton does no name lookup.
RawSocket RawSocket::connectTo(const char *host, uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host, &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return RawSocket();
    }
    return RawSocket(fd);
}

bool RawSocket::writeAll(const void *data, size_t size) {
    const auto *p = static_cast<const uint8_t *>(data);
    while (size > 0) {
        // send may take only part of the data, so the loop goes on from where it stopped. Without
        // MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and end the whole test
        // program.
        ssize_t n = ::send(fd_, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Collects exactly the given size over as many arrivals as it takes. The time limit starts anew
// for each arrival, and an end of stream before the last byte counts as failure.
bool RawSocket::readExact(void *data, size_t size) {
    auto *p = static_cast<uint8_t *>(data);
    while (size > 0) {
        if (pollFor(fd_, POLLIN) <= 0)
            return false;
        ssize_t n = ::recv(fd_, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads and discards whatever is still in flight until the connection ends. A reset counts as
// closed too, since a side that closes with unsent or unread data may cause one.
bool RawSocket::waitClosed() {
    std::vector<uint8_t> sink(1 << 20);
    for (;;) {
        if (pollFor(fd_, POLLIN) <= 0)
            return false;
        ssize_t n = ::recv(fd_, sink.data(), sink.size(), 0);
        if (n == 0)
            return true;
        if (n < 0)
            return errno == ECONNRESET;
    }
}

void RawSocket::close() {
    if (fd_ >= 0)
        ::close(fd_);
    // Makes a second close harmless, such as the destructor running after a test has already
    // closed the socket.
    fd_ = -1;
}

RawListener::RawListener(const char *host, int backlog) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, host, &address.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(fd_, backlog);
    // The port was left at 0, so the kernel picked a free one at bind, and only getsockname can
    // tell which.
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
}

RawListener::~RawListener() {
    if (fd_ >= 0)
        ::close(fd_);
}

RawSocket RawListener::accept() {
    // Polls first, so a connection that never comes gives an empty socket and not a blocked test.
    if (pollFor(fd_, POLLIN) <= 0)
        return RawSocket();
    return RawSocket(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
}

// Builds a little-endian length that counts only the body, followed by a pattern that depends on
// the seed. Length 5 with seed 1 gives 9 bytes: 05 00 00 00, then 1 + 4 * 7 = 29, 36, 43, 50 and
// 57.
std::vector<uint8_t> wireMessage(uint32_t length, uint8_t seed) {
    std::vector<uint8_t> bytes(4 + static_cast<size_t>(length));
    bytes[0] = static_cast<uint8_t>(length);
    bytes[1] = static_cast<uint8_t>(length >> 8);
    bytes[2] = static_cast<uint8_t>(length >> 16);
    bytes[3] = static_cast<uint8_t>(length >> 24);
    for (size_t i = 4; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// The probe listener closes on return, so the port has no listener when the caller uses it.
uint16_t freePort(const char *host) {
    RawListener probe(host);
    return probe.port();
}

// Linux lists one entry per thread in this directory. The dot entries are skipped, and 0 means it
// could not be opened.
size_t threadCount() {
    size_t n = 0;
    if (DIR *dir = ::opendir("/proc/self/task")) {
        while (dirent *entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                ++n;
        ::closedir(dir);
    }
    return n;
}

// Starts and joins a thread first, so whatever the process sets up along with its first thread is
// already part of the number.
size_t threadCountBaseline() {
    std::thread([] {}).join();
    return threadCount();
}

NetEndpoint endpoint(const char16_t *host, uint16_t port) {
    return NetEndpoint{host, 6, port, 2, 1};
}

} // namespace sorvanetest
