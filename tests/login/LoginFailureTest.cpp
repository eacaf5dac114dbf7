// A failure at each login step, injected by brokersim (steps 3 and 4 by taking the engine or the
// decompressor away): the login gives 0 with text 520 and the step's text, and afterwards no
// engine, key, connection, request or library is left and sequence numbers start from 1 again.
#include "tests/login/LoginTestSupport.h"

#include <functional>
#include <thread>

#include "Quorvex/session/LoginStrings.h"
#include "platform/core/Utf16.h"

namespace login_test {
namespace {

// Replies that come are waited for generously (a busy machine); a stalled step ends sooner.
constexpr uint32_t kReplyTimeoutMs = 5000;
constexpr uint32_t kStallTimeoutMs = 500;
// Longer than the test's own time limit: a request that ends under it was ended by something else.
constexpr uint32_t kNeverMs = 3'600'000;

class LoginFailure : public ::testing::Test {
protected:
    static void SetUpTestSuite() { broker = new BrokerProcess(writeScenario("failure.ini", scenarioText())); }
    static void TearDownTestSuite() {
        delete broker;
        broker = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(broker->started()) << broker->output(); }
    // The failed login left nothing behind, and the next one works from sequence number 1.
    void expectCleanAndLoginAgain() {
        EXPECT_TRUE(rig.fullyClosed());
        EXPECT_EQ(rig.store.validProductCount, 0u);
        EXPECT_EQ(rig.store.ordersLoaded.load(), 1u);
        rig.gui.clearProgress();
        rig.session.SetRequestTimeout(kReplyTimeoutMs);
        ASSERT_EQ(rig.login(broker->host()), 1) << platform::toUtf8(rig.gui.lastProgressText());
        EXPECT_EQ(rig.store.validProductCount, 34u);
    }

    static BrokerProcess *broker;
    LoginRig rig;
};
BrokerProcess *LoginFailure::broker = nullptr;

struct FaultCase {
    const char *key;
    const char *value;
    uint32_t failedText; // the step's progress text
};

// Every step from the server list to the bank data, each by an error reply, most also by a
// reply that never comes, a dropped connection or a malformed frame.
const FaultCase kFaults[] = {
    {"fail-step", "GetUss", IDS_LOGIN_SERVER_LIST},
    {"no-main-server", "1", IDS_LOGIN_SERVER_LIST},
    {"stall-step", "GetUss", IDS_LOGIN_SERVER_LIST},
    {"malformed-step", "GetUss", IDS_LOGIN_SERVER_LIST},
    {"bad-versions", "1", IDS_LOGIN_CHECK_VERSION},
    {"unreachable-server", "main", IDS_LOGIN_CONNECT_MAIN},
    {"fail-step", "PreLogin", IDS_LOGIN_PRELOGIN},
    {"wrong-proof", "1", IDS_LOGIN_PRELOGIN},
    {"drop-step", "PreLogin", IDS_LOGIN_PRELOGIN},
    {"fail-step", "Login", IDS_LOGIN_LOGIN},
    {"stall-step", "Login", IDS_LOGIN_LOGIN},
    {"fail-step", "SharedKey", IDS_LOGIN_SHARED_KEY},
    {"malformed-step", "SharedKey", IDS_LOGIN_SHARED_KEY},
    {"fail-step", "GetRights", IDS_LOGIN_RIGHTS},
    {"fail-step", "GetUserInfo", IDS_LOGIN_USER_INFO},
    {"fail-step", "ConnectPriceUSS", IDS_LOGIN_CONNECT_PRICE},
    {"stall-step", "ConnectPriceUSS", IDS_LOGIN_CONNECT_PRICE},
    {"unreachable-server", "price", IDS_LOGIN_CONNECT_PRICE},
    {"fail-step", "ConnectTradeUSS", IDS_LOGIN_CONNECT_TRADE},
    {"drop-step", "ConnectTradeUSS", IDS_LOGIN_CONNECT_TRADE},
    {"unreachable-server", "trade", IDS_LOGIN_CONNECT_TRADE},
    {"fail-step", "GetUserAccountingInfo", IDS_LOGIN_ACCOUNTING},
    {"fail-step", "GetAllValidProduct", IDS_LOGIN_PRODUCTS},
    {"malformed-step", "GetAllValidProduct", IDS_LOGIN_PRODUCTS},
    {"fail-step", "GetProductGroup", IDS_LOGIN_GROUPS},
    {"fail-step", "GetProductCode", IDS_LOGIN_CODES},
    {"fail-step", "GetReqexParams", IDS_LOGIN_PARAMETERS},
    {"fail-step", "GetOrders", IDS_LOGIN_ORDERS},
    {"stall-step", "GetOrders", IDS_LOGIN_ORDERS},
    {"fail-step", "GetUserBank", IDS_LOGIN_BANKS},
    {"drop-step", "GetUserBank", IDS_LOGIN_BANKS},
};

TEST_F(LoginFailure, EachStepFailsTheLoginWithItsTextAndLeavesNothingOpen) {
    for (const FaultCase &c : kFaults) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        ASSERT_TRUE(broker->setFault(c.key, c.value));
        rig.gui.clearProgress();
        // A stalled step and one whose answer cannot be read end by the time-out; one whose
        // connection drops ends with the connection, long before any time-out.
        const std::string_view key = c.key;
        const bool unanswered = key == "stall-step" || key == "malformed-step";
        rig.session.SetRequestTimeout(key == "drop-step" ? kNeverMs : unanswered ? kStallTimeoutMs : kReplyTimeoutMs);
        EXPECT_EQ(rig.login(broker->host()), 0);
        ASSERT_TRUE(broker->setFault(c.key, ""));
        const std::vector<std::u16string> progress = rig.gui.progress();
        ASSERT_GE(progress.size(), 2u);
        // A server error is added to the step's text in the dialog (the error routing).
        EXPECT_TRUE(progress[progress.size() - 2].starts_with(platform::fromUtf8(std::to_string(c.failedText))));
        EXPECT_TRUE(progress.back().starts_with(failureText(c.failedText))) << platform::toUtf8(progress.back());
        EXPECT_EQ(rig.gui.loginsSucceeded.load(), 0u);
        EXPECT_TRUE(rig.fullyClosed());
        EXPECT_EQ(rig.store.validProductCount, 0u);
    }
    expectCleanAndLoginAgain();
}

// Requests waiting on a connection the broker drops end with 0 at once: one matched by its reply
// (the user information) and one gathered from parts (the statement).
TEST_F(LoginFailure, RequestsWaitingOnADroppedConnectionFailAtOnce) {
    struct Case {
        const char *step;
        std::function<int(CTradeSession &)> request;
    };
    const Case cases[] = {
        {"GetUserInfo", [](CTradeSession &s) { return s.GetUserInfo(); }},
        {"Statement", [](CTradeSession &s) { return s.RequestStatement(u"trader", 20240101, 20240131); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        rig.session.SetRequestTimeout(kReplyTimeoutMs);
        ASSERT_EQ(rig.login(broker->host()), 1);
        ASSERT_TRUE(broker->setFault("drop-step", c.step));
        rig.session.SetRequestTimeout(kNeverMs);
        EXPECT_EQ(c.request(rig.session), 0);
        ASSERT_TRUE(broker->setFault("drop-step", ""));
        EXPECT_EQ(rig.session.PendingCount(), 0u);
        rig.logout();
    }
}

TEST_F(LoginFailure, AWrongPasswordFailsAtTheLoginStep) {
    EXPECT_EQ(rig.login(broker->host(), u"trader", u"wrong"), 0);
    EXPECT_TRUE(rig.gui.lastProgressText().starts_with(failureText(IDS_LOGIN_LOGIN)));
    expectCleanAndLoginAgain();
}

TEST_F(LoginFailure, AnUnknownServerFailsAtTheServerList) {
    const std::string nowhere = test_support::unusedLoopbackAddress();
    ASSERT_FALSE(nowhere.empty());
    EXPECT_EQ(rig.login(platform::fromUtf8(nowhere)), 0);
    EXPECT_EQ(rig.gui.lastProgressText(), failureText(IDS_LOGIN_SERVER_LIST));
    expectCleanAndLoginAgain();
}

TEST_F(LoginFailure, ProofForAnotherUserFailsAlthoughTheReplyIsSuccessful) {
    ASSERT_TRUE(broker->setFault("wrong-proof", "1"));
    EXPECT_EQ(rig.login(broker->host()), 0);
    ASSERT_TRUE(broker->setFault("wrong-proof", ""));
    EXPECT_EQ(rig.gui.lastProgressText(), failureText(IDS_LOGIN_PRELOGIN));
    expectCleanAndLoginAgain();
}

TEST_F(LoginFailure, WithoutTheEngineTheLoginFailsAtOnceAtItsFirstStep) {
    const fs::path empty = dataFolder() / "no-modules";
    fs::create_directories(empty);
    rig.session.SetModuleFolder(empty);
    EXPECT_EQ(rig.login(broker->host()), 0);
    EXPECT_EQ(rig.gui.progress(), (std::vector<std::u16string>{u"500", failureText(IDS_LOGIN_START_ENGINE)}));
    EXPECT_FALSE(rig.session.CloseRequested()); // closed on the worker, not deferred
    rig.session.SetModuleFolder({});
    expectCleanAndLoginAgain();
}

TEST_F(LoginFailure, WithoutTheDecompressorTheLoginFailsAtItsStep) {
    const fs::path engineOnly = dataFolder() / "engine-only";
    fs::create_directories(engineOnly);
    std::error_code ec;
    fs::create_symlink(fs::path(LOGIN_BIN_DIR) / "libSorvane.so", engineOnly / "libSorvane.so", ec);
    rig.session.SetModuleFolder(engineOnly);
    EXPECT_EQ(rig.login(broker->host()), 0);
    EXPECT_EQ(rig.gui.progress(),
              (std::vector<std::u16string>{u"500", u"501", failureText(IDS_LOGIN_LOAD_DECOMPRESSOR)}));
    rig.session.SetModuleFolder({});
    expectCleanAndLoginAgain();
}

TEST_F(LoginFailure, OrderPushesAreHeldFromBeforeTheOrderListIsAsked) {
    ASSERT_TRUE(broker->setFault("stall-step", "GetOrders"));
    rig.session.SetRequestTimeout(kStallTimeoutMs);
    std::thread login([&] { rig.login(broker->host()); });
    EXPECT_TRUE(eventually([&] { return rig.gui.lastProgressText() == u"517"; }));
    // While the list is awaited, the store holds order pushes back.
    EXPECT_TRUE(eventually([&] { return rig.store.ordersLoaded.load() == 0; }));
    login.join();
    ASSERT_TRUE(broker->setFault("stall-step", ""));
    EXPECT_EQ(rig.gui.lastProgressText(), failureText(IDS_LOGIN_ORDERS));
    expectCleanAndLoginAgain();
    EXPECT_EQ(rig.store.ordersLoaded.load(), 1u);
}

} // namespace
} // namespace login_test
