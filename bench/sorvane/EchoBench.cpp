// Loopback echo throughput of the socket engine's server and client roles, side by side with an
// echo server and client on standalone Asio. Both speak the engine's framing (32-bit length, then
// the body); each connection keeps a window of messages circulating, and a run counts round trips.
// The engine's pair echoes the received buffer itself (no copy); the Asio pair reads each message
// into a buffer of its own and writes that buffer back.
#define ASIO_STANDALONE
#include <asio.hpp>

#include "Sorvane/NetIoInterface.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWindow = 8;             // messages circulating per connection
constexpr int64_t kRoundTrips = 20000; // per benchmark iteration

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

void *makeFrame(uint32_t total) {
    auto *frame = static_cast<uint8_t *>(std::malloc(total));
    uint32_t length = total - 4;
    std::memcpy(frame, &length, 4);
    std::memset(frame + 4, 0x5a, length);
    return frame;
}

// Counts one batch of round trips and tells the benchmark thread when it is done.
struct Batch {
    std::atomic<int64_t> sent{0};
    std::atomic<int64_t> received{0};
    int64_t target = 0;
    std::mutex mutex;
    std::condition_variable done;

    void start(int64_t n) {
        sent = 0;
        received = 0;
        target = n;
    }
    // True when the caller should send one more.
    bool claimSend() { return sent.fetch_add(1) < target; }
    void onReceived() {
        if (received.fetch_add(1) + 1 == target) {
            std::lock_guard<std::mutex> guard(mutex);
            done.notify_all();
        }
    }
    void wait() {
        std::unique_lock<std::mutex> guard(mutex);
        done.wait(guard, [&] { return received.load() >= target; });
    }
};

// ---- the engine's pair ----

constexpr uint32_t kServerSide = 1;
constexpr uint32_t kClientSide = 2;

struct SorvanePair {
    NetIoInterface *table = nullptr;
    std::vector<NetHandle> clients;
    Batch batch;
};
SorvanePair *gPair = nullptr;

void sorvaneNotify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer) {
    NetIoInterface *t = gPair->table;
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
        gPair->batch.onReceived();
        if (!gPair->batch.claimSend() || !t->Send(t, handle, buffer->data, buffer->size, nullptr))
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

void BM_SorvaneEcho(benchmark::State &state) {
    const auto messageSize = static_cast<uint32_t>(state.range(0));
    const auto connections = static_cast<int>(state.range(1));
    SorvanePair pair;
    gPair = &pair;
    NetErrorRecord error;
    NetInterfaceParams params{sorvaneNotify, &error.info};
    pair.table = QueryInterface(NETIO_INTERFACE_ID, &params);
    NetIoInterface *t = pair.table;
    uint16_t port = freePort();
    NetEndpoint list[] = {{u"127.0.0.1", 6, port, 2, 1}, {nullptr, 0, 0, 0, 0}};
    t->StartServer(t, list, nullptr);
    t->StartClient(t, nullptr);
    for (int i = 0; i < connections; ++i) {
        NetHandle h = t->Connect(t, &list[0], nullptr);
        t->SetUserData(t, h, kClientSide);
        pair.clients.push_back(h);
    }
    for (auto _ : state) {
        pair.batch.start(kRoundTrips);
        for (NetHandle h : pair.clients)
            for (int w = 0; w < kWindow && pair.batch.claimSend(); ++w)
                t->Send(t, h, makeFrame(messageSize), messageSize, nullptr);
        pair.batch.wait();
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
    state.SetBytesProcessed(state.iterations() * kRoundTrips * messageSize * 2);
    t->StopClient(t);
    t->CloseServer(t);
    ReleaseInterface(NETIO_INTERFACE_ID, t);
    gPair = nullptr;
}

// ---- the Asio pair ----

using asio::ip::tcp;

// One connection: reads messages one after another, each into a buffer of its own, and keeps
// one write at a time going from a queue.
class AsioSession : public std::enable_shared_from_this<AsioSession> {
public:
    using OnMessage = std::function<void(const std::shared_ptr<AsioSession> &, std::vector<uint8_t> &&)>;
    AsioSession(tcp::socket socket, OnMessage onMessage)
        : socket_(std::move(socket)), onMessage_(std::move(onMessage)) {}

    void start() { readHeader(); }
    void write(std::vector<uint8_t> &&message) {
        queue_.push_back(std::move(message));
        if (queue_.size() == 1)
            writeNext();
    }
    tcp::socket &socket() { return socket_; }

private:
    void readHeader() {
        auto self = shared_from_this();
        asio::async_read(socket_, asio::buffer(header_, 4), [self](std::error_code ec, size_t) {
            if (ec)
                return;
            uint32_t length = 0;
            std::memcpy(&length, self->header_, 4);
            self->readBody(length);
        });
    }
    void readBody(uint32_t length) {
        auto message = std::make_shared<std::vector<uint8_t>>(length + 4);
        std::memcpy(message->data(), header_, 4);
        auto self = shared_from_this();
        asio::async_read(socket_, asio::buffer(message->data() + 4, length),
                         [self, message](std::error_code ec, size_t) {
                             if (ec)
                                 return;
                             self->onMessage_(self, std::move(*message));
                             self->readHeader();
                         });
    }
    void writeNext() {
        auto self = shared_from_this();
        asio::async_write(socket_, asio::buffer(queue_.front()), [self](std::error_code ec, size_t) {
            if (ec)
                return;
            self->queue_.pop_front();
            if (!self->queue_.empty())
                self->writeNext();
        });
    }

    tcp::socket socket_;
    OnMessage onMessage_;
    uint8_t header_[4] = {};
    std::deque<std::vector<uint8_t>> queue_;
};

// A server whose four threads run the sessions, each session on a strand; a client on one thread.
struct AsioPair {
    asio::io_context serverIo;
    asio::io_context clientIo;
    tcp::acceptor acceptor{serverIo};
    std::vector<std::shared_ptr<AsioSession>> clients;
    std::vector<std::shared_ptr<AsioSession>> servers;
    std::mutex serversLock;
    std::vector<std::thread> threads;
    std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> serverWork, clientWork;
    Batch batch;

    void accept() {
        acceptor.async_accept(asio::make_strand(serverIo), [this](std::error_code ec, tcp::socket socket) {
            if (ec)
                return;
            auto session = std::make_shared<AsioSession>(
                std::move(socket),
                [](const std::shared_ptr<AsioSession> &s, std::vector<uint8_t> &&m) { s->write(std::move(m)); });
            {
                std::lock_guard<std::mutex> guard(serversLock);
                servers.push_back(session);
            }
            session->start();
            accept();
        });
    }
};

void BM_AsioEcho(benchmark::State &state) {
    const auto messageSize = static_cast<uint32_t>(state.range(0));
    const auto connections = static_cast<int>(state.range(1));
    AsioPair pair;
    tcp::endpoint where(asio::ip::make_address("127.0.0.1"), freePort());
    pair.acceptor.open(where.protocol());
    pair.acceptor.set_option(tcp::acceptor::reuse_address(true));
    pair.acceptor.bind(where);
    pair.acceptor.listen(200);
    pair.accept();
    pair.serverWork =
        std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(pair.serverIo.get_executor());
    pair.clientWork =
        std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(pair.clientIo.get_executor());
    for (int i = 0; i < 4; ++i)
        pair.threads.emplace_back([&] { pair.serverIo.run(); });
    pair.threads.emplace_back([&] { pair.clientIo.run(); });
    for (int i = 0; i < connections; ++i) {
        tcp::socket socket(pair.clientIo);
        socket.connect(where);
        auto session = std::make_shared<AsioSession>(
            std::move(socket), [&pair](const std::shared_ptr<AsioSession> &s, std::vector<uint8_t> &&m) {
                pair.batch.onReceived();
                if (pair.batch.claimSend())
                    s->write(std::move(m));
            });
        pair.clients.push_back(session);
        asio::post(pair.clientIo, [session] { session->start(); });
    }
    for (auto _ : state) {
        pair.batch.start(kRoundTrips);
        asio::post(pair.clientIo, [&pair, messageSize] {
            for (auto &session : pair.clients)
                for (int w = 0; w < kWindow && pair.batch.claimSend(); ++w) {
                    std::vector<uint8_t> frame(messageSize, 0x5a);
                    uint32_t length = messageSize - 4;
                    std::memcpy(frame.data(), &length, 4);
                    session->write(std::move(frame));
                }
        });
        pair.batch.wait();
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
    state.SetBytesProcessed(state.iterations() * kRoundTrips * messageSize * 2);
    asio::post(pair.clientIo, [&pair] {
        for (auto &s : pair.clients)
            s->socket().close();
    });
    pair.clientWork.reset();
    pair.serverWork.reset();
    pair.clientIo.stop();
    pair.serverIo.stop();
    for (auto &thread : pair.threads)
        thread.join();
}

void arguments(benchmark::internal::Benchmark *b) {
    for (int size : {64, 4096})
        for (int connections : {1, 16})
            b->Args({size, connections});
    b->ArgNames({"bytes", "connections"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SorvaneEcho)->Apply(arguments);
BENCHMARK(BM_AsioEcho)->Apply(arguments);

} // namespace

BENCHMARK_MAIN();
