// Loopback echo of the socket engine against two echoes on standalone Asio, built alike and run
// alike. Every pair speaks the engine's framing (32-bit length, then the body); each connection
// keeps a window of messages circulating, and a round counts round trips a second.
//
// Fairness: each server runs in a process of its own (forked before any thread of this one
// exists), the client in this one. Both Asio servers have four threads with one io_context each
// (as the engine has four workers), their clients one thread (as the engine's client role).
// Sockets are TCP_NODELAY on every side. The rounds of one case alternate between the sides in
// one time window, and each side's figure is the median of its rounds.
//   sorvane       the engine's server and client roles; the server sends back the buffer it
//                 received, the client sends its received buffer again
//   asio-frames   the engine's own strategy: large reads cut into whole messages, each copied
//                 into a buffer of its own, and the messages of a read written in one gathered
//                 write once the read is cut (as the engine's loop does)
//   asio-batched  large reads, each message echoed straight out of the read buffer into one
//                 output buffer, written once a read: no buffer per message at all
// The ping-pong case (one connection, one message in flight) gives the round-trip latency; its
// rate is one over the mean round trip, so it lies below one over the median.
//
// Run: build/release/bin/bench_sorvane [rounds]   (default 7 rounds per side and case)
#define ASIO_STANDALONE
#include <asio.hpp>

#include "Sorvane/NetIoInterface.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;

constexpr int kServerThreads = 4;
constexpr size_t kReadSize = 65536;
constexpr size_t kMaxGather = 64; // frames in one gathered write, as the engine

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

uint16_t freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

// One round's round trips, counted on the client thread; the main thread waits for the end.
struct Round {
    std::atomic<int64_t> claimed{0};
    std::atomic<int64_t> received{0};
    int64_t target = 0;
    bool timed = false; // ping-pong: each round trip's time is kept
    std::vector<int64_t> sentAt, rtts;
    std::mutex mutex;
    std::condition_variable done;

    void start(int64_t n, bool keepTimes) {
        claimed = 0;
        received = 0;
        target = n;
        timed = keepTimes;
        sentAt.clear();
        rtts.clear();
    }
    // True when the caller should send one more.
    bool claimSend() {
        if (claimed.fetch_add(1) >= target)
            return false;
        if (timed)
            sentAt.push_back(nowNs());
        return true;
    }
    // A round trip came back; true when the caller should send one more. The next send is
    // claimed before the count can end the round: claimed after it, the main thread could
    // already have started the next round, which would then keep one message more in flight
    // than its window (ping-pong measured two at a time, twice the rate at the same latency).
    bool replied() {
        if (timed)
            rtts.push_back(nowNs() - sentAt[rtts.size()]);
        const bool more = claimSend();
        if (received.fetch_add(1) + 1 == target) {
            std::lock_guard guard(mutex);
            done.notify_all();
        }
        return more;
    }
    void wait() {
        std::unique_lock guard(mutex);
        done.wait(guard, [&] { return received.load() >= target; });
    }
};

std::vector<uint8_t> makeFrame(uint32_t total) {
    std::vector<uint8_t> frame(total);
    const uint32_t length = total - 4;
    std::memcpy(frame.data(), &length, 4);
    std::memset(frame.data() + 4, 0x5a, length);
    return frame;
}

// ---- Asio: one connection of either strategy, for the server's echo and the client ----

enum class Strategy { Frames, Batched };

class AsioConnection : public std::enable_shared_from_this<AsioConnection> {
public:
    // A whole message (length word included) that arrived; `frame` holds it in Frames mode.
    using OnMessage = std::function<void(AsioConnection &, const uint8_t *, size_t, std::vector<uint8_t> &&frame)>;

    AsioConnection(tcp::socket socket, Strategy strategy, OnMessage onMessage)
        : socket_(std::move(socket)), strategy_(strategy), onMessage_(std::move(onMessage)) {
        socket_.set_option(tcp::no_delay(true));
        in_.resize(kReadSize);
    }
    void start() { read(); }
    tcp::socket &socket() { return socket_; }

    // A message out by the connection's strategy: its own buffer queued, or its bytes appended.
    // Nothing is written before flush(), which a read calls once it has cut all its messages.
    void send(const uint8_t *message, size_t size, std::vector<uint8_t> &&frame) {
        if (strategy_ == Strategy::Frames)
            queued_.push_back(frame.empty() ? std::vector<uint8_t>(message, message + size) : std::move(frame));
        else
            pending_.insert(pending_.end(), message, message + size);
    }
    // Writes what the messages of a read (or a kick) queued in one write, as the engine's loop
    // sends what a socket's handlers asked for before it reads on: a write per message would
    // cost this side a system call the engine does not make.
    void flush() {
        if (writing_)
            return;
        if (strategy_ == Strategy::Frames && !queued_.empty())
            writeFrames();
        else if (strategy_ == Strategy::Batched && !pending_.empty())
            writeBytes();
    }

private:
    void read() {
        if (in_.size() - used_ < kReadSize / 2)
            in_.resize(std::max(in_.size() * 2, used_ + kReadSize));
        auto self = shared_from_this();
        socket_.async_read_some(asio::buffer(in_.data() + used_, in_.size() - used_),
                                [self](std::error_code ec, size_t n) {
                                    if (ec)
                                        return;
                                    self->used_ += n;
                                    self->cut();
                                    self->read();
                                });
    }
    // Whole messages out of the read buffer, in order; the rest moves to its front.
    void cut() {
        size_t at = 0;
        while (used_ - at >= 4) {
            uint32_t length = 0;
            std::memcpy(&length, in_.data() + at, 4);
            if (used_ - at < 4 + size_t{length})
                break;
            const uint8_t *message = in_.data() + at;
            std::vector<uint8_t> frame;
            if (strategy_ == Strategy::Frames)
                frame.assign(message, message + 4 + length);
            onMessage_(*this, message, 4 + length, std::move(frame));
            at += 4 + length;
        }
        std::memmove(in_.data(), in_.data() + at, used_ - at);
        used_ -= at;
        flush();
    }
    void writeFrames() {
        std::vector<asio::const_buffer> gather;
        for (size_t i = 0; i < queued_.size() && i < kMaxGather; ++i)
            gather.emplace_back(asio::buffer(queued_[i]));
        writing_ = true;
        auto self = shared_from_this();
        asio::async_write(socket_, gather, [self, count = gather.size()](std::error_code ec, size_t) {
            self->writing_ = false;
            if (ec)
                return;
            self->queued_.erase(self->queued_.begin(), self->queued_.begin() + static_cast<ptrdiff_t>(count));
            self->flush();
        });
    }
    void writeBytes() {
        sending_.swap(pending_);
        pending_.clear();
        writing_ = true;
        auto self = shared_from_this();
        asio::async_write(socket_, asio::buffer(sending_), [self](std::error_code ec, size_t) {
            self->writing_ = false;
            if (ec)
                return;
            self->flush();
        });
    }

    tcp::socket socket_;
    Strategy strategy_;
    OnMessage onMessage_;
    std::vector<uint8_t> in_;
    size_t used_ = 0;
    bool writing_ = false;
    std::deque<std::vector<uint8_t>> queued_; // Frames
    std::vector<uint8_t> pending_, sending_;  // Batched
};

void echo(AsioConnection &c, const uint8_t *message, size_t size, std::vector<uint8_t> &&frame) {
    c.send(message, size, std::move(frame));
}

// The Asio server: kServerThreads threads, one io_context each; connections go round in turn.
[[noreturn]] void runAsioServer(Strategy strategy, uint16_t port, int ready) {
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    for (int i = 0; i < kServerThreads; ++i)
        contexts.push_back(std::make_unique<asio::io_context>(1));
    tcp::acceptor acceptor(*contexts[0], tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    size_t next = 0;
    std::function<void()> accept = [&] {
        asio::io_context &target = *contexts[next++ % contexts.size()];
        acceptor.async_accept(target, [&, strategy](std::error_code ec, tcp::socket socket) {
            if (ec)
                return;
            std::make_shared<AsioConnection>(std::move(socket), strategy, echo)->start();
            accept();
        });
    };
    accept();
    std::vector<std::thread> threads;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    for (auto &context : contexts)
        work.push_back(asio::make_work_guard(*context));
    for (auto &context : contexts)
        threads.emplace_back([&context] { context->run(); });
    const char ok = 1;
    (void)!::write(ready, &ok, 1);
    for (;;)
        ::pause();
}

// ---- the engine ----

constexpr uint32_t kServerSide = 1;
NetIoInterface *g_engine = nullptr;
Round *g_round = nullptr;

void engineNotify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer, void *) {
    NetIoInterface *t = g_engine;
    switch (code) {
    case NM_ACCEPT:
        if (result->ok)
            t->SetUserData(t, handle, kServerSide);
        break;
    case NM_RECV:
        if (!result->ok)
            break;
        if (t->GetUserData(t, handle) == kServerSide) {
            if (!t->Send(t, handle, buffer->data, buffer->size, nullptr))
                t->FreeBuffer(t, buffer->data);
            break;
        }
        if (!g_round->replied() || !t->Send(t, handle, buffer->data, buffer->size, nullptr))
            t->FreeBuffer(t, buffer->data);
        break;
    case NM_SEND:
    case NM_FREE:
        std::free(buffer->data);
        break;
    default:
        break;
    }
}

NetIoInterface *openEngine() {
    static NetErrorRecord error;
    NetInterfaceParams params{engineNotify, &error.info};
    g_engine = QueryInterface(NETIO_INTERFACE_ID, &params);
    return g_engine;
}

[[noreturn]] void runEngineServer(uint16_t port, int ready) {
    NetIoInterface *t = openEngine();
    const NetEndpoint list[] = {{u"127.0.0.1", 6, port, 2, 1}, {nullptr, 0, 0, 0, 0}};
    t->StartServer(t, list, nullptr);
    const char ok = 1;
    (void)!::write(ready, &ok, 1);
    for (;;)
        ::pause();
}

// ---- the servers' processes ----

enum class Side { Sorvane, AsioFrames, AsioBatched };
constexpr const char *kSideNames[] = {"sorvane", "asio-frames", "asio-batched"};
constexpr Side kSides[] = {Side::Sorvane, Side::AsioFrames, Side::AsioBatched};

struct ServerProcess {
    pid_t pid = -1;
    uint16_t port = 0;

    explicit ServerProcess(Side side) {
        port = freePort();
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(pipeEnds[0]);
            if (side == Side::Sorvane)
                runEngineServer(port, pipeEnds[1]);
            runAsioServer(side == Side::AsioFrames ? Strategy::Frames : Strategy::Batched, port, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        char ok = 0;
        if (::read(pipeEnds[0], &ok, 1) != 1)
            pid = -1;
        ::close(pipeEnds[0]);
    }
    ~ServerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// ---- the clients ----

class Client {
public:
    virtual ~Client() = default;
    // Sends the first window on every connection; the rest follows from the replies.
    virtual void kick(int window, uint32_t size) = 0;
};

class EngineClient final : public Client {
public:
    EngineClient(uint16_t port, int connections, Round &round) {
        g_round = &round;
        t_ = openEngine();
        t_->StartClient(t_, nullptr);
        const NetEndpoint endpoint{u"127.0.0.1", 6, port, 2, 1};
        for (int i = 0; i < connections; ++i)
            handles_.push_back(t_->Connect(t_, &endpoint, nullptr));
    }
    ~EngineClient() override {
        t_->StopClient(t_);
        ReleaseInterface(NETIO_INTERFACE_ID, t_);
        g_engine = nullptr;
    }
    void kick(int window, uint32_t size) override {
        for (NetHandle h : handles_)
            for (int w = 0; w < window && g_round->claimSend(); ++w) {
                auto *frame = static_cast<uint8_t *>(std::malloc(size));
                const std::vector<uint8_t> bytes = makeFrame(size);
                std::memcpy(frame, bytes.data(), size);
                t_->Send(t_, h, frame, size, nullptr);
            }
    }

private:
    NetIoInterface *t_ = nullptr;
    std::vector<NetHandle> handles_;
};

class AsioClient final : public Client {
public:
    AsioClient(Strategy strategy, uint16_t port, int connections, Round &round) : round_(round) {
        const tcp::endpoint where(asio::ip::make_address("127.0.0.1"), port);
        for (int i = 0; i < connections; ++i) {
            tcp::socket socket(io_);
            socket.connect(where);
            auto c = std::make_shared<AsioConnection>(
                std::move(socket), strategy,
                [this](AsioConnection &conn, const uint8_t *message, size_t size, std::vector<uint8_t> &&frame) {
                    if (round_.replied())
                        echo(conn, message, size, std::move(frame));
                });
            connections_.push_back(c);
            c->start();
        }
        thread_ = std::thread([this] { io_.run(); });
    }
    ~AsioClient() override {
        asio::post(io_, [this] {
            for (auto &c : connections_)
                c->socket().close();
        });
        work_.reset();
        io_.stop();
        thread_.join();
    }
    void kick(int window, uint32_t size) override {
        asio::post(io_, [this, window, size] {
            for (auto &c : connections_)
                for (int w = 0; w < window && round_.claimSend(); ++w) {
                    const std::vector<uint8_t> frame = makeFrame(size);
                    c->send(frame.data(), frame.size(), {});
                }
            for (auto &c : connections_)
                c->flush();
        });
    }

private:
    Round &round_;
    asio::io_context io_{1};
    asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
    std::vector<std::shared_ptr<AsioConnection>> connections_;
    std::thread thread_;
};

// ---- the cases ----

struct Case {
    uint32_t size;
    int connections;
    int window;
    int64_t roundTrips;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct SideResult {
    std::vector<double> rates;
    std::vector<int64_t> rtts;
};

void runCase(const Case &c, int rounds) {
    SideResult results[3];
    Round round;
    for (int r = 0; r < rounds; ++r)
        for (Side side : kSides) {
            // A fresh server and client each round; the servers take turns, so the load of the
            // machine at any moment falls on every side alike.
            if (std::getenv("ECHO_TRACE"))
                std::fprintf(stderr, "round %d %s\n", r, kSideNames[int(side)]);
            ServerProcess server(side);
            if (server.pid <= 0) {
                std::fprintf(stderr, "the %s server did not start\n", kSideNames[int(side)]);
                return;
            }
            std::unique_ptr<Client> client;
            if (side == Side::Sorvane)
                client = std::make_unique<EngineClient>(server.port, c.connections, round);
            else
                client = std::make_unique<AsioClient>(side == Side::AsioFrames ? Strategy::Frames : Strategy::Batched,
                                                      server.port, c.connections, round);
            const bool timed = c.window == 1 && c.connections == 1;
            round.start(c.roundTrips / 10, false); // warm-up
            client->kick(c.window, c.size);
            round.wait();
            round.start(c.roundTrips, timed);
            const int64_t begin = nowNs();
            client->kick(c.window, c.size);
            round.wait();
            const double seconds = double(nowNs() - begin) / 1e9;
            SideResult &result = results[int(side)];
            result.rates.push_back(double(c.roundTrips) / seconds);
            result.rtts.insert(result.rtts.end(), round.rtts.begin(), round.rtts.end());
        }
    const double engine = median(results[0].rates);
    for (Side side : kSides) {
        SideResult &result = results[int(side)];
        const double rate = median(result.rates);
        std::printf("%6u B %3d conn window %d  %-13s %10.0f round trips/s  engine/this %.2f", c.size, c.connections,
                    c.window, kSideNames[int(side)], rate, engine / rate);
        if (!result.rtts.empty()) {
            std::sort(result.rtts.begin(), result.rtts.end());
            std::printf("  rtt median %.1f us p99 %.1f us", result.rtts[result.rtts.size() / 2] / 1e3,
                        result.rtts[result.rtts.size() * 99 / 100] / 1e3);
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at start: %.2f %.2f %.2f; %d rounds per side and case\n", load[0], load[1], load[2],
                    rounds);
    const Case cases[] = {
        {64, 1, 8, 200000},    {64, 16, 8, 400000}, {4096, 1, 8, 100000},
        {4096, 16, 8, 200000}, {64, 1, 1, 20000}, // ping-pong
    };
    for (const Case &c : cases)
        runCase(c, rounds);
    return 0;
}
