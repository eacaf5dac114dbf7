// Logins against brokers whose scenario differs from the demo: the version range 2.1.0.5 to
// 2.1.0.5 with the program's own version and others, the update address the question offers,
// a broker that asks for the settlement statement at login, and one with thousands of products.
#include "tests/login/LoginTestSupport.h"

#include "Quorvex/session/LoginStrings.h"
#include "platform/core/Utf16.h"

namespace login_test {
namespace {

const char16_t kUpdateAddress[] = u"https://updates.example.invalid/quorvex";

class NarrowVersionRange : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string text = scenarioText({{"lowest-version", "2.1.0.5"},
                                               {"highest-version", "2.1.0.5"},
                                               {"update-address", "https://updates.example.invalid/quorvex"},
                                               {"statement-at-login", "1"}});
        broker = new BrokerProcess(writeScenario("narrow.ini", text));
    }
    static void TearDownTestSuite() {
        delete broker;
        broker = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(broker->started()) << broker->output(); }

    static BrokerProcess *broker;
    LoginRig rig;
};
BrokerProcess *NarrowVersionRange::broker = nullptr;

TEST_F(NarrowVersionRange, TheProgramsOwnVersionPassesAndTheStatementIsLoaded) {
    ASSERT_EQ(rig.session.OwnVersion(), u"2.1.0.5");
    ASSERT_EQ(rig.login(broker->host()), 1) << platform::toUtf8(rig.gui.lastProgressText());
    EXPECT_TRUE(rig.gui.messageBoxes().empty());
    EXPECT_EQ(rig.session.StatementAtLogin(), 1u);
    EXPECT_FALSE(rig.adapter.statement().empty());
    std::lock_guard<std::recursive_mutex> guard(rig.store.StoreLock());
    EXPECT_TRUE(rig.store.statementText.starts_with(std::u16string(43, u' ') + u"客 户 结 算 单\r\n客户号:"));
}

TEST_F(NarrowVersionRange, AFailedStatementFailsTheLogin) {
    ASSERT_TRUE(broker->setFault("fail-step", "Statement"));
    EXPECT_EQ(rig.login(broker->host()), 0);
    ASSERT_TRUE(broker->setFault("fail-step", ""));
    EXPECT_TRUE(rig.gui.lastProgressText().starts_with(failureText(IDS_LOGIN_STATEMENT)));
    EXPECT_TRUE(rig.fullyClosed());
}

TEST_F(NarrowVersionRange, ANewerProgramIsAskedToUpdateAndOpensTheAddressOnOk) {
    rig.session.SetOwnVersion(u"2.1.0.6");
    rig.gui.answerOk = true;
    EXPECT_EQ(rig.login(broker->host()), 0);
    EXPECT_EQ(rig.gui.lastProgressText(), failureText(IDS_LOGIN_CHECK_VERSION));
    const auto boxes = rig.gui.messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].id, IDS_VERSION_NOT_SUPPORTED);
    EXPECT_TRUE(boxes[0].okCancel);
    EXPECT_EQ(boxes[0].text, std::u16string(u"640:2.1.0.5|2.1.0.5|2.1.0.6|") + kUpdateAddress);
    EXPECT_EQ(rig.gui.openedAddresses(), std::vector<std::u16string>{kUpdateAddress});
    EXPECT_TRUE(rig.fullyClosed());
}

TEST_F(NarrowVersionRange, CancelOpensNothing) {
    rig.session.SetOwnVersion(u"2.1.0.4");
    EXPECT_EQ(rig.login(broker->host()), 0);
    ASSERT_EQ(rig.gui.messageBoxes().size(), 1u);
    EXPECT_TRUE(rig.gui.openedAddresses().empty());
}

TEST_F(NarrowVersionRange, AVersionOfThreeNumbersFailsWith106) {
    rig.session.SetOwnVersion(u"2.1.0");
    EXPECT_EQ(rig.login(broker->host()), 0);
    EXPECT_EQ(rig.gui.lastProgressText(), failureText(IDS_LOGIN_CHECK_VERSION));
    const auto boxes = rig.gui.messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].id, IDS_UPDATE_INFO_ERROR_TEXT);
    EXPECT_FALSE(boxes[0].okCancel);
    EXPECT_TRUE(rig.gui.openedAddresses().empty());
}

// The update address comes from the network: only an http or https address is offered.
TEST(UnsafeUpdateAddress, IsNeitherOfferedNorOpened) {
    const std::string text = scenarioText(
        {{"lowest-version", "2.1.0.6"}, {"highest-version", "2.1.0.9"}, {"update-address", "file:///usr/bin/xterm"}});
    BrokerProcess broker(writeScenario("unsafe.ini", text));
    ASSERT_TRUE(broker.started()) << broker.output();
    LoginRig rig;
    rig.gui.answerOk = true;
    EXPECT_EQ(rig.login(broker.host()), 0);
    const auto boxes = rig.gui.messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].id, IDS_UPDATE_INFO_ERROR_TEXT);
    EXPECT_TRUE(rig.gui.openedAddresses().empty());
    EXPECT_TRUE(rig.fullyClosed());
}

// A product list far beyond 64 KiB comes in one reply and is loaded whole.
TEST(ThousandsOfProducts, AreListedInOneReplyAndLoadedWhole) {
    BrokerProcess broker(writeScenario("thousands.ini", scenarioText({{"generated-products", "3000"}})));
    ASSERT_TRUE(broker.started()) << broker.output();
    LoginRig rig;
    // Encrypting, sending and loading thousands of products takes seconds in a sanitized build on a
    // busy machine; the rig's short time-out is for the tests that wait for one.
    rig.session.SetRequestTimeout(60000);
    ASSERT_EQ(rig.login(broker.host()), 1) << platform::toUtf8(rig.gui.lastProgressText());
    std::lock_guard<std::recursive_mutex> guard(rig.store.StoreLock());
    ASSERT_GE(rig.store.validProductCount, 3000u);
    std::u16string market;
    EXPECT_EQ(rig.store.FindValidProductInfo(u"GEN0001", market), 1);
    EXPECT_EQ(rig.store.FindValidProductInfo(u"GEN3000", market), 1);
    EXPECT_EQ(market, u"GEN");
}

} // namespace
} // namespace login_test
