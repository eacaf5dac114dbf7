// The price server's reconnection after brokersim drops the price connection: every stored
// subscription is sent again in table order and takes its new id, quotes flow again, and the
// chart series holds the day once although the server answers with the whole day again. A
// failed reconnection clears only the price connection; orders still go out on the trade one.
#include "tests/login/LoginTestSupport.h"

#include <cstring>

#include "platform/core/Utf16.h"

namespace login_test {
namespace {

const char16_t kChartCode[] = u"CU2503";

class PriceReconnection : public ::testing::Test {
protected:
    static void SetUpTestSuite() { broker = new BrokerProcess(writeScenario("reconnect.ini", scenarioText()), 400); }
    static void TearDownTestSuite() {
        delete broker;
        broker = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(broker->started()) << broker->output();
        ASSERT_EQ(rig.login(broker->host()), 1);
        ASSERT_TRUE(eventually([&] { return rig.session.QuoteSubscriptions().count() >= 32; }));
    }

    std::vector<tagSTORETICK> chartTicks() {
        std::lock_guard<std::recursive_mutex> guard(rig.store.StoreLock());
        for (const auto &series : rig.store.chartSeries)
            if (platform::fieldView(series->code) == kChartCode)
                return {series->ticks.get(), series->ticks.get() + series->tickCount};
        return {};
    }
    void dropPriceConnection() {
        ASSERT_TRUE(broker->setFault("drop-after-pushes", "price:1"));
        EXPECT_TRUE(eventually([&] { return !rig.session.GetConnection(session::Connection::Price); }));
        ASSERT_TRUE(broker->setFault("drop-after-pushes", ""));
    }

    static BrokerProcess *broker;
    LoginRig rig;
};
BrokerProcess *PriceReconnection::broker = nullptr;

bool sameTick(const tagSTORETICK &a, const tagSTORETICK &b) {
    return a.date == b.date && a.time == b.time && a.price == b.price && a.volume == b.volume;
}

TEST_F(PriceReconnection, SendsEverySubscriptionAgainInTableOrderAndTheChartHoldsTheDayOnce) {
    ASSERT_EQ(rig.session.SubscribeMinuteData(kChartCode), 1);
    ASSERT_TRUE(eventually([&] { return !chartTicks().empty(); }));
    const std::vector<tagQUOTESUBSCRIPTION> before = rig.session.QuoteSubscriptions().entries();
    const tagSTORETICK firstTick = chartTicks().front();

    dropPriceConnection();
    ASSERT_EQ(rig.session.ReconnectPriceServer(), 1);
    EXPECT_TRUE(rig.session.GetConnection(session::Connection::Price));

    // Each entry answered with a new id; the server numbers them in the order they arrived,
    // so rising ids along the table show they were sent in table order.
    ASSERT_TRUE(eventually([&] {
        const auto after = rig.session.QuoteSubscriptions().entries();
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i].id == before[i].id)
                return false;
        return after.size() == before.size();
    }));
    const std::vector<tagQUOTESUBSCRIPTION> after = rig.session.QuoteSubscriptions().entries();
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].kind, before[i].kind);
        EXPECT_EQ(platform::fieldView(after[i].code), platform::fieldView(before[i].code));
        if (i > 0) {
            EXPECT_GT(after[i].id, after[i - 1].id);
        }
    }

    const uint32_t quotes = rig.gui.quotesReceived.load();
    EXPECT_TRUE(eventually([&] { return rig.gui.quotesReceived.load() > quotes + 10; }));

    // The day came again in full: its first tick is there once, and time never runs back.
    ASSERT_TRUE(eventually([&] {
        const auto ticks = chartTicks();
        return !ticks.empty() && sameTick(ticks.front(), firstTick);
    }));
    const std::vector<tagSTORETICK> ticks = chartTicks();
    EXPECT_EQ(std::count_if(ticks.begin(), ticks.end(), [&](const tagSTORETICK &t) { return sameTick(t, firstTick); }),
              1);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_LE(uint64_t{ticks[i - 1].date} * 1000000 + ticks[i - 1].time,
                  uint64_t{ticks[i].date} * 1000000 + ticks[i].time);
}

TEST_F(PriceReconnection, AFailedReconnectionLeavesTheTradeConnectionUsable) {
    const NetHandle trade = rig.session.GetConnection(session::Connection::Trade);
    dropPriceConnection();
    ASSERT_TRUE(broker->setFault("fail-step", "ConnectPriceUSS"));
    EXPECT_EQ(rig.session.ReconnectPriceServer(), 0);
    ASSERT_TRUE(broker->setFault("fail-step", ""));
    EXPECT_FALSE(rig.session.GetConnection(session::Connection::Price));
    EXPECT_EQ(rig.session.GetConnection(session::Connection::Trade), trade);
    EXPECT_TRUE(rig.session.Established());

    // An order still goes out on the trade connection and its answer comes back.
    const tagORDERREQUEST order = limitBuyOrder(u"CU2503", 60000);
    const uint32_t casts = rig.gui.castsReceived.load();
    ASSERT_EQ(rig.session.SendNewOrder(order), 1);
    EXPECT_TRUE(eventually([&] { return rig.gui.castsReceived.load() > casts; }));

    // A later reconnection works again.
    EXPECT_EQ(rig.session.ReconnectPriceServer(), 1);
}

} // namespace
} // namespace login_test
