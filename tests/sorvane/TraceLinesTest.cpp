// The engine's debugger-output lines: what each event writes, with handles as the full pointer
// in hexadecimal. Tracing is switched on for this program before anything reads the switch.
#include "tests/sorvane/EngineHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace sorvanetest;

namespace {

// Runs one connection between the two roles of a single engine while standard error goes to a
// file, then looks for the expected lines in that file. The variable is set by a static
// initializer, ahead of main(), and the test first asserts the 0 that setenv returns on success.
// The handles are kept outside the capturing block because the expected lines are formatted from
// them after the engine is gone.
const int kTraceOn = ::setenv("QUORVEX_TRACE", "1", 1);

// Lowercase digits without padding, so the text matches only a handle printed in full; a null
// pointer gives "0x0".
std::string hex(const void *p) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

// Sends standard error to a file while it lives, and hands back what was written.
class StderrCapture {
public:
    // Of this process: another run of the suite may capture at the same time.
    StderrCapture()
        : path_(std::string(::testing::TempDir()) + "sorvane-trace-" + std::to_string(::getpid()) + ".txt") {
        // Text buffered before the switch must still go to the real standard error and not into
        // the file.
        std::fflush(stderr);
        saved_ = ::dup(2);
        FILE *file = std::fopen(path_.c_str(), "w");
        ::dup2(::fileno(file), 2);
        // Closes only the descriptor that fopen made; descriptor 2 is a duplicate and keeps the
        // file open.
        std::fclose(file);
    }
    // Also covers a test that leaves early on a failed assertion: standard error is put back
    // before the file goes.
    ~StderrCapture() {
        restore();
        std::remove(path_.c_str());
    }
    std::string take() {
        // Restoring flushes first, so the file is complete when it is read.
        restore();
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    // Runs from both take() and the destructor; saved_ at -1 makes the second call do nothing.
    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

} // namespace

TEST(TraceLines, EventsOfBothRolesAreWrittenWithFullPointerHandles) {
    ASSERT_EQ(kTraceOn, 0);
    std::string trace;
    NetHandle client = nullptr;
    NetHandle server = nullptr;
    void *frame = nullptr;
    {
        // Declared first, hence destroyed last: if an assertion fails midway, the engine's
        // teardown output still lands in the file.
        StderrCapture capture;
        Recorder recorder;
        Engine engine(recorder);
        uint16_t port = freePort("127.0.0.1");
        NetEndpoint list[] = {endpoint(u"127.0.0.1", port), NetEndpoint{}};
        ASSERT_EQ(engine->StartServer(engine.get(), list, nullptr), 1);
        ASSERT_EQ(engine->StartClient(engine.get(), nullptr), 1);
        client = engine->Connect(engine.get(), &list[0], nullptr);
        ASSERT_NE(client, nullptr);
        ASSERT_TRUE(recorder.waitFor([&] { return recorder.countOk(NM_ACCEPT, 1) == 1; }));
        for (const Event &e : recorder.events())
            if (e.code == NM_ACCEPT)
                server = e.handle;
        frame = Recorder::makeFrame(10, 1);
        ASSERT_EQ(recorder.send(client, frame), 1);
        ASSERT_TRUE(recorder.waitFor([&] { return recorder.count(NM_RECV, server) == 1; }));
        // The order of the closes matters. The client goes first so that the server sees
        // NM_GRACEFULCLOSE, and the server closes only after that event.
        engine->CloseConnection(engine.get(), client);
        ASSERT_TRUE(recorder.waitFor([&] { return recorder.count(NM_GRACEFULCLOSE, server) == 1; }));
        engine->CloseConnection(engine.get(), server);
        ASSERT_TRUE(recorder.waitFor([&] { return recorder.count(NM_CLOSE) == 2; }));
        engine->StopClient(engine.get());
        engine->CloseServer(engine.get());
        // Taken after CloseServer, which has a line of its own in the list below.
        trace = capture.take();
    }
    // Each entry is searched for on its own, so their relative order is not checked. The WSASend
    // entry stops at "0x" and leaves the rest of that line open.
    const std::string expected[] = {
        "--[Server]NM_ACCEPT, Handle: " + hex(server) + "\n",
        "WSASend: " + hex(client) + ", 0x",
        "--[Client]NM_SEND, Handle: " + hex(client) + "\n",
        "--[Server]NM_RECV, Handle: " + hex(server) + "\n",
        "////[Client]CloseSocket, ClientThread.\n",
        "/////[Client]NM_CLOSE, Handle: " + hex(client) + "\n",
        "--[Server]NM_GRACEFULCLOSE, Handle: " + hex(server) + "\n",
        "////[Server]CloseSocket, ServerThread.\n",
        "/////[Server]NM_CLOSE, Handle: " + hex(server) + ", 0x0, 0x0\n",
        "////[Server]CloseSocket, CloseServer.\n",
    };
    for (const std::string &line : expected)
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\nin:\n" << trace;
    EXPECT_EQ(trace.find("**"), std::string::npos) << trace; // no failure on this path
}
