// A whole login against brokersim's demo broker: the progress texts in order, and the data
// store afterwards holding the products, groups, codes, parameters, order list, account figures
// and banks the scenario defines; then the close, and a second login from sequence number 1.
#include "tests/login/LoginTestSupport.h"

#include <thread>

#include "Quorvex/session/LoginStrings.h"
#include "platform/core/Utf16.h"

namespace login_test {
namespace {

class LoginEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { broker = new BrokerProcess(writeScenario("e2e.ini", scenarioText())); }
    static void TearDownTestSuite() {
        delete broker;
        broker = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(broker->started()) << broker->output(); }

    static BrokerProcess *broker;
    LoginRig rig;
};
BrokerProcess *LoginEndToEnd::broker = nullptr;

std::vector<std::u16string> ids(std::initializer_list<uint32_t> list) {
    std::vector<std::u16string> out;
    for (uint32_t id : list)
        out.push_back(platform::fromUtf8(std::to_string(id)));
    return out;
}

TEST_F(LoginEndToEnd, ShowsEveryStepInOrderAndEndsLoggedIn) {
    ASSERT_EQ(rig.login(broker->host()), 1) << platform::toUtf8(rig.gui.lastProgressText());
    // The statement flag of the demo is 0: no statement request, but its text still shows.
    EXPECT_EQ(rig.gui.progress(), ids({500, 501, 502, 503, 504, 505, 506, 507, 521, 508, 509,
                                       510, 511, 512, 513, 514, 515, 516, 517, 518, 519}));
    EXPECT_TRUE(rig.session.Established());
    EXPECT_EQ(rig.gui.loginsSucceeded.load(), 1u);
    EXPECT_TRUE(rig.gui.messageBoxes().empty());
    EXPECT_FALSE(rig.session.SessionToken().empty());
    EXPECT_TRUE(rig.session.Uncompress() != nullptr);
    using session::Connection;
    EXPECT_TRUE(rig.session.GetConnection(Connection::Main));
    EXPECT_TRUE(rig.session.GetConnection(Connection::Trade));
    EXPECT_TRUE(rig.session.GetConnection(Connection::Price));
    EXPECT_FALSE(rig.session.GetConnection(Connection::Directory));
}

TEST_F(LoginEndToEnd, LoadsTheScenarioIntoTheStore) {
    ASSERT_EQ(rig.login(broker->host()), 1);
    std::lock_guard<std::recursive_mutex> guard(rig.store.StoreLock());
    const CTradingDataStore &s = rig.store;
    // 34 products over four markets, in the scenario's order.
    EXPECT_EQ(s.validProductCount, 34u);
    EXPECT_EQ(s.marketNames, (std::vector<std::u16string>{u"Metals", u"Energy", u"Agriculture", u"Index"}));
    EXPECT_EQ(s.FindProduct(u"CU2503") >= 0, true);
    EXPECT_EQ(s.GetProductName(u"CU2503").empty(), false);
    // Every group of every market, and every product code under its group.
    ASSERT_FALSE(s.productGroups.empty());
    EXPECT_EQ(platform::fieldView(s.productGroups.front()->market), u"Metals");
    EXPECT_EQ(platform::fieldView(s.productGroups.front()->group), u"Metals-CU");
    EXPECT_EQ(s.CountProductsOfGroup(u"Metals-CU"), 2u);
    EXPECT_EQ(s.groupProducts.size(), 34u);
    // The parameters of each product.
    EXPECT_EQ(s.productParams.size(), 34u);
    // The order list: no working order, the two previous-day positions of the trader.
    EXPECT_EQ(s.ordersLoaded.load(), 1u);
    EXPECT_TRUE(s.orders.empty());
    EXPECT_EQ(s.CountPositionRows(), 2u);
    // Account figures, rights and banks.
    EXPECT_EQ(std::string(s.account.accountCode), "10009001");
    EXPECT_DOUBLE_EQ(s.account.totalCash, 1000000.0);
    EXPECT_DOUBLE_EQ(s.account.maxMargin, 800000.0);
    EXPECT_EQ(s.HasOrderAccess(), 1);
    ASSERT_EQ(s.bankCount, 1u);
    EXPECT_EQ(std::string(s.banks[0].bankCode), "ICBX");
    EXPECT_EQ(platform::fieldView(s.banks[0].bankName), u"演示银行");
    EXPECT_EQ(std::string(s.loginNotice).empty(), false);
}

TEST_F(LoginEndToEnd, SubscribesTheQuotesOfTheProductsItAdds) {
    ASSERT_EQ(rig.login(broker->host()), 1);
    EXPECT_TRUE(eventually([&] { return rig.session.QuoteSubscriptions().count() >= 32; }));
    EXPECT_TRUE(eventually([&] { return rig.gui.quotesReceived.load() > 32; }));
}

TEST_F(LoginEndToEnd, CloseLeavesNothingAndTheNextLoginStartsFromSequenceOne) {
    ASSERT_EQ(rig.login(broker->host()), 1);
    EXPECT_GT(rig.session.SequenceCounter(), 20u);
    ASSERT_TRUE(rig.logout());
    EXPECT_TRUE(rig.fullyClosed());
    EXPECT_EQ(rig.store.validProductCount, 0u);

    rig.gui.clearProgress();
    ASSERT_EQ(rig.login(broker->host()), 1);
    EXPECT_EQ(rig.store.validProductCount, 34u);
}

TEST_F(LoginEndToEnd, ASecondLoginWhileOneRunsIsRefused) {
    rig.session.SetRequestTimeout(800);
    ASSERT_TRUE(broker->setFault("stall-step", "GetUserBank"));
    std::thread first([&] { rig.session.LoginSequence(broker->host(), u"trader", u"demo1234"); });
    ASSERT_TRUE(eventually([&] { return rig.gui.lastProgressText() == u"518"; }));
    EXPECT_EQ(rig.session.LoginSequence(broker->host(), u"trader", u"demo1234"), 0);
    EXPECT_TRUE(rig.session.LoginRunning());
    first.join();
    ASSERT_TRUE(broker->setFault("stall-step", ""));
    EXPECT_EQ(rig.gui.lastProgressText(), failureText(518));
    EXPECT_TRUE(rig.session.WaitForDeferredClose(5000));
    EXPECT_TRUE(rig.fullyClosed());
}

TEST_F(LoginEndToEnd, ARetryWaitsForThePreviousSessionsDeferredClose) {
    ASSERT_EQ(rig.login(broker->host()), 1);
    // The relogin starts while the established session's close still waits for the main frame:
    // the new login must not be torn down by it. The close is held until the login runs.
    rig.gui.holdClose(true);
    rig.session.CloseSession();
    EXPECT_TRUE(rig.session.CloseRequested());
    int result = 0;
    std::thread retry([&] { result = rig.session.LoginSequence(broker->host(), u"trader", u"demo1234"); });
    EXPECT_TRUE(eventually([&] { return rig.session.LoginRunning(); }));
    rig.gui.holdClose(false);
    retry.join();
    ASSERT_EQ(result, 1);
    EXPECT_FALSE(rig.session.CloseRequested());
    EXPECT_TRUE(rig.session.Established());
    EXPECT_EQ(rig.store.validProductCount, 34u);
}

} // namespace
} // namespace login_test
