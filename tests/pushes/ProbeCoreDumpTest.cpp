// No password in a core dump of the probe: it reads the password from standard input (a pipe of
// the test's) and logs in against brokersim; what a core dump would hold while it watches the
// quotes has no copy of the password in ASCII, UTF-16LE or UTF-16BE, and still has the address.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/login/LoginTestSupport.h"
#include "tests/pushes/CoreDumpSupport.h"

namespace {

using namespace core_dump_test;

TEST(ProbeCoreDump, TheProbeKeepsThePasswordOutOfItsCore) {
    PasswordUnderTest secret;
    ASSERT_TRUE(secret.ready());
    const fs::path scenario = writeScenarioWith(secret.password);
    ASSERT_FALSE(scenario.empty());
    login_test::BrokerProcess broker(scenario);
    ASSERT_TRUE(broker.started()) << broker.output();

    int input[2], output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const std::string address = broker.address();
    std::fflush(nullptr);
    const pid_t probe = ::fork();
    if (probe == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::execl(PROBE_PROGRAM, PROBE_PROGRAM, "--address", address.c_str(), "--user", "trader", "--watch", "60000",
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    const bool sent =
        ::write(input[1], secret.password.data(), secret.password.size()) == ssize_t(secret.password.size()) &&
        ::write(input[1], "\n", 1) == 1;
    // The probe prints "Loaded:" once it is logged in, then watches the quotes for a minute.
    std::string printed;
    bool loaded = false;
    for (char chunk[4096]; sent && !loaded;) {
        pollfd ready{output[0], POLLIN, 0};
        if (::poll(&ready, 1, 30000) <= 0)
            break;
        const ssize_t n = ::read(output[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        printed.append(chunk, size_t(n));
        loaded = printed.find("Loaded:") != std::string::npos;
    }
    // Stopped while searched, so nothing moves meanwhile. The address as the probe keeps it (an
    // ASCII text of its options), in ordinary memory.
    if (loaded) {
        ::kill(probe, SIGSTOP);
        secret.expectAbsentFrom(probe, SecureVector<char>(address.begin(), address.end()));
    }
    ::kill(probe, SIGKILL);
    ::waitpid(probe, nullptr, 0);
    ::close(input[1]);
    ::close(output[0]);
    ASSERT_TRUE(loaded) << printed;
}

} // namespace
