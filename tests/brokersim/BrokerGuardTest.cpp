// The broker under a crowd of connections that never log in: idle ones and ones that trickle a
// byte a second are closed at the (shortened) login deadline while a real client still logs in,
// and one client address gets no more than its share of connections.
#include "tests/brokersim/MiniClient.h"

#include "platform/core/Utf16.h"
#include "tools/brokersim/CappedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <netinet/in.h>
#include <random>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace brokersim_test {
namespace {

using namespace brokersim;

constexpr uint16_t kMainPort = 9913;

// A broker on a loopback address of its own, picked at random and again when it is taken.
struct GuardedBroker {
    std::unique_ptr<Broker> broker;
    std::unique_ptr<BrokerServer> server;
    std::string address;
    std::mutex lock;
    std::vector<std::string> lines;

    bool start(ServerLimits limits) {
        std::random_device random;
        for (int attempt = 0; attempt < 20; ++attempt) {
            address = "127." + std::to_string(64 + random() % 64) + "." + std::to_string(random() % 256) + "." +
                      std::to_string(1 + random() % 254);
            BrokerOptions options;
            options.address = platform::fromUtf8(address);
            broker = std::make_unique<Broker>(testScenario(), brokerKey(), options);
            server = std::make_unique<BrokerServer>(*broker, limits);
            server->log = [this](const std::string &line) {
                std::lock_guard guard(lock);
                lines.push_back(line);
            };
            std::string error;
            if (server->start(binFolder() / "libSorvane.so", options.address, {9912, 9913, 9914, 9915}, error))
                return true;
        }
        return false;
    }
    std::string allLines() {
        std::lock_guard guard(lock);
        std::string all;
        for (const std::string &line : lines)
            all += line + "\n";
        return all;
    }
    bool logged(const std::string &text) {
        std::lock_guard guard(lock);
        for (const std::string &line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// A plain connection from `source` that sends nothing unless told to.
int connectFrom(const std::string &source, const std::string &target) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    ::inet_pton(AF_INET, target.c_str(), &to.sin_addr);
    to.sin_port = htons(kMainPort);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// The peer has closed the connection (the next read gives its end, or a reset).
bool closedByPeer(int fd) {
    char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

bool eventually(const std::function<bool()> &condition, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void raiseDescriptorLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

TEST(BrokerGuard, OneAddressGetsNoMoreThanItsShare) {
    GuardedBroker b;
    ASSERT_TRUE(b.start({std::chrono::milliseconds(60000), 3}));
    std::vector<int> fds;
    for (int i = 0; i < 4; ++i)
        fds.push_back(connectFrom("127.201.0.1", b.address));
    ASSERT_TRUE(std::all_of(fds.begin(), fds.end(), [](int fd) { return fd >= 0; }));
    // The workers announce accepted connections concurrently, so any one of the four may be the
    // one refused.
    auto refused = fds.end();
    EXPECT_TRUE(eventually([&] {
        refused = std::find_if(fds.begin(), fds.end(), closedByPeer);
        return refused != fds.end();
    }));
    ASSERT_NE(refused, fds.end()) << b.allLines();
    ::close(*refused);
    fds.erase(refused);
    EXPECT_TRUE(b.logged("refused a connection from 127.201.0.1: it already has 3 connections"));
    EXPECT_EQ(std::count_if(fds.begin(), fds.end(), closedByPeer), 0);
    EXPECT_FALSE(b.logged("did not log in")) << b.allLines(); // the admitted ones are well within their time
    const int other = connectFrom("127.201.0.2", b.address);  // another address is not affected
    ASSERT_GE(other, 0);
    EXPECT_TRUE(eventually([&] { return b.server->connectionCount() == 4; }, std::chrono::seconds(10)))
        << b.server->connectionCount();
    // A freed place is taken again.
    ::close(fds[0]);
    EXPECT_TRUE(eventually([&] { return b.server->connectionCount() == 3; }, std::chrono::seconds(10)));
    const int again = connectFrom("127.201.0.1", b.address);
    EXPECT_TRUE(eventually([&] { return b.server->connectionCount() == 4; }, std::chrono::seconds(10)))
        << b.server->connectionCount();
    EXPECT_FALSE(closedByPeer(again));
    for (int fd : {fds[1], fds[2], other, again})
        ::close(fd);
    b.server->stop();
}

TEST(BrokerGuard, IdleAndTricklingConnectionsAreClosedAtTheLoginDeadlineWhileAClientLogsIn) {
    constexpr int kIdle = 5000;
    constexpr int kTricklers = 300;
    constexpr int kPerSource = 50; // below the per-address share: many "clients"
    raiseDescriptorLimit();
    struct rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 2 * (kIdle + kTricklers) + 200)
        GTEST_SKIP() << "needs " << 2 * (kIdle + kTricklers) + 200 << " descriptors";

    GuardedBroker b;
    ASSERT_TRUE(b.start({std::chrono::milliseconds(3000), 64}));
    std::vector<int> crowd;
    for (int i = 0; i < kIdle + kTricklers; ++i) {
        const std::string source =
            "127.200." + std::to_string(i / kPerSource) + "." + std::to_string(1 + i % kPerSource);
        const int fd = connectFrom(source, b.address);
        ASSERT_GE(fd, 0) << "connection " << i;
        crowd.push_back(fd);
    }
    // The tricklers send the start of a frame, one byte a second, until they are closed.
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        while (!stop.load()) {
            for (int i = kIdle; i < kIdle + kTricklers; ++i)
                ::send(crowd[static_cast<size_t>(i)], "\x40", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int wait = 0; wait < 50 && !stop.load(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    EngineTransport transport;
    ASSERT_TRUE(transport.ready());
    MiniClient client(transport);
    const LoginResult r = client.login(platform::fromUtf8(b.address), u"trader", u"secret1");
    EXPECT_TRUE(r.ok) << r.failedAt;

    EXPECT_TRUE(eventually([&] {
        for (int fd : crowd)
            if (!closedByPeer(fd))
                return false;
        return true;
    }));
    stop = true;
    trickle.join();
    for (int fd : crowd)
        ::close(fd);
    EXPECT_TRUE(b.logged("connections that did not log in within 3000 ms"));
    // The logged-in client keeps its main, trade and price connections past the deadline.
    EXPECT_TRUE(eventually([&] { return b.server->connectionCount() == 3; }, std::chrono::seconds(10)));
    EXPECT_FALSE(client.closed(MAIN));
    b.server->stop();
}

// The log keeps at most the limit per file (plus one read of the pipe) and one older file.
TEST(BrokerGuard, TheLogIsCappedWithOneOlderFile) {
    std::string pattern = (std::filesystem::temp_directory_path() / "brokersim-log-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const std::filesystem::path file = folder / "brokersim.log";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // Standard output and error are taken over: only in a child process of its own.
        CappedLog log;
        std::string error;
        if (!log.start(file, 4096, error))
            ::_exit(1);
        for (int i = 0; i < 2000; ++i) {
            std::printf("line %04d of a flood\n", i);
            std::fflush(stdout);
        }
        log.stop();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::filesystem::path older = file;
    older += ".1";
    EXPECT_LE(std::filesystem::file_size(file), 4096u + 65536u);
    EXPECT_LE(std::filesystem::file_size(older), 4096u + 65536u);
    EXPECT_GE(std::filesystem::file_size(older), 4096u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
    auto text = [](const std::filesystem::path &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE((text(older) + text(file)).ends_with("line 1999 of a flood\n")); // the newest lines are kept
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace brokersim_test
