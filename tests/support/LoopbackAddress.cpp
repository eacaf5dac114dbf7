// Random loopback addresses, retried while in use.
#include "tests/support/LoopbackAddress.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <random>

namespace test_support {

namespace {

// Bounds both search loops, so they end with an empty string instead of running on when no address
// fits.
constexpr int kAttempts = 32;
constexpr uint16_t kDirectoryPort = 9912;

// One generator for the whole process, seeded on first use. It has no lock of its own;
// randomLoopbackAddress draws from it while holding its mutex.
std::mt19937 &generator() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

// Connecting to a port nobody listens on is refused at once on loopback.
bool somethingListens(const std::string &address, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    // Only a completed connection counts as listening; any error counts as nobody there.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&where), sizeof where) == 0;
    ::close(fd);
    return connected;
}

} // namespace

std::string randomLoopbackAddress() {
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::uniform_int_distribution<int> second(1, 254), third(0, 255), fourth(1, 254);
    return "127." + std::to_string(second(generator())) + "." + std::to_string(third(generator())) + "." +
           std::to_string(fourth(generator()));
}

bool reportsAddressInUse(const std::string &errorText) {
    // The closing parenthesis is part of the search, so with the value 98 a text holding "(error
    // 981)" does not match.
    return errorText.find("(error " + std::to_string(EADDRINUSE) + ")") != std::string::npos;
}

std::string listenOnFreeLoopback(const std::function<ListenResult(const std::string &address)> &listen) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string address = randomLoopbackAddress();
        switch (listen(address)) {
        case ListenResult::Listening:
            return address;
        case ListenResult::AddressInUse:
            // Goes on with the for loop, not the switch, and so draws a new address.
            continue;
        case ListenResult::Failed:
            return {};
        }
    }
    // Running out of attempts gives the same empty string as a failure, so callers cannot tell the
    // two apart.
    return {};
}

std::string unusedLoopbackAddress() {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string address = randomLoopbackAddress();
        // The address is only probed and not reserved.
        if (!somethingListens(address, kDirectoryPort))
            return address;
    }
    return {};
}

} // namespace test_support
