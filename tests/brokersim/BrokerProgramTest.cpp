// The brokersim program as a child process on its own loopback address with the demo scenario:
// it prints where it listens, writes its public key where the client reads it, serves a login and
// a quote stream, takes a fault by the control request, and stops cleanly on SIGTERM.
#include "tests/brokersim/MiniClient.h"

#include "Quorvex/session/RequestRecords.h"
#include "platform/core/Utf16.h"
#include "tests/support/LoopbackAddress.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

namespace brokersim_test {
namespace {

namespace fs = std::filesystem;

// Runs one child at a time. A positive child is a process still to be reaped, output is the read
// end of its pipe, and printed gathers what it wrote.
class BrokerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root = fs::temp_directory_path() /
               ("brokersim-program-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        fs::create_directories(root / "Quorvex");
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    }
    // The child is stopped first so that it no longer uses the folder being removed. The
    // error_code overload keeps a failed removal from throwing.
    void TearDown() override {
        stop();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Starts the program on a free loopback address and reads its output up to the line naming
    // its addresses.
    bool start() {
        // launch may run more than once, with a different host, and its result tells an address in
        // use from another failure.
        address = test_support::listenOnFreeLoopback([this](const std::string &host) { return launch(host); });
        return !address.empty();
    }
    test_support::ListenResult launch(const std::string &host) {
        using test_support::ListenResult;
        if (child > 0)
            stop();
        // Cleared after stop(), which may still append the old child's output; a leftover
        // directory line would make the new child seem to listen.
        printed.clear();
        int out[2];
        if (::pipe(out) != 0)
            return ListenResult::Failed;
        // The strings are built before the fork, leaving the child little to do but redirect its
        // output and exec. A failed exec exits with 127.
        std::string program = (binFolder() / "brokersim").string();
        std::string keys = (root / "Quorvex").string();
        child = ::fork();
        if (child == 0) {
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            ::close(out[0]);
            ::execl(program.c_str(), program.c_str(), "--address", host.c_str(), "--key-folder", keys.c_str(), "--rate",
                    "200", "--control-port", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // With the parent's write end closed, the child's exit ends the stream. A child that dies
        // early is thus noticed at once instead of after the 20 second poll.
        output = out[0];
        if (readUntil("brokersim: directory"))
            return ListenResult::Listening;
        // The child is not reaped here; the next launch or TearDown does that through stop().
        return test_support::reportsAddressInUse(printed) ? ListenResult::AddressInUse : ListenResult::Failed;
    }
    // Searches all the text gathered so far, so a phrase split over two reads is found, and one
    // already read returns true without waiting.
    bool readUntil(const std::string &text) {
        while (printed.find(text) == std::string::npos) {
            pollfd p{output, POLLIN, 0};
            // The 20 seconds limit each silence, not the whole wait.
            if (::poll(&p, 1, 20000) <= 0)
                return false;
            char buffer[512];
            ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            printed.append(buffer, size_t(n));
        }
        return true;
    }
    // Gives the exit code, or 128 plus the signal number: a child killed by SIGTERM (15) gives
    // 143. Without a child it gives -1.
    int stop() {
        if (child <= 0)
            return -1;
        ::kill(child, SIGTERM);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Makes a second call harmless: TearDown's stop() after the test's own returns at once.
        child = -1;
        // What the child wrote before it ended is still in the pipe, so it can be read after
        // waitpid; closing first would lose it.
        readUntil("stopping");
        ::close(output);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    fs::path root;
    std::string address;
    pid_t child = -1;
    int output = -1;
    std::string printed;
};

TEST_F(BrokerProgram, ServesTheDemoAndStopsOnSigterm) {
    ASSERT_TRUE(start()) << printed;
    EXPECT_NE(printed.find(address + ":9913"), std::string::npos);
    const std::u16string host = platform::fromUtf8(address);
    EXPECT_TRUE(fs::exists(root / "Quorvex" / "Kelvara.pem"));

    {
        EngineTransport transport;
        MiniClient client(transport);
        LoginResult r = client.login(host, u"trader", u"demo1234");
        ASSERT_TRUE(r.ok) << r.failedAt;
        EXPECT_EQ(r.productCount, 34u);
        EXPECT_EQ(r.markets.size(), 4u);
        tagSUBSCRIBEBODY sub{};
        setText(sub.code, "CU2503");
        sub.kind = SUBSCRIBE_QUOTE;
        ASSERT_TRUE(client.waitReply(client.request(PRICE, REQ_SUBSCRIBE, sub, FRAME_PLAIN)));
        EXPECT_TRUE(client.waitPush(PRICE, PUSH_BOOKDATA, 0));
    }
    {
        // A fault by the control request: the next login fails at the bank step.
        EngineTransport transport;
        MiniClient client(transport);
        ASSERT_TRUE(transport.connect(DIRECTORY, host, 9916));
        // The array's size includes the terminating zero, which is sent along.
        const char text[] = "fail-step=GetUserBank";
        auto reply = client.waitReply(client.request(DIRECTORY, brokersim::kControlRequest, text, sizeof text, 0));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->u32(0), 0u);
        LoginResult r = client.login(host, u"trader", u"demo1234");
        EXPECT_EQ(r.failedAt, "GetUserBank");
    }
    // 0 means the program handled the signal and returned; dying from it would give 143.
    EXPECT_EQ(stop(), 0);
    EXPECT_NE(printed.find("stopping"), std::string::npos);
}

} // namespace
} // namespace brokersim_test
