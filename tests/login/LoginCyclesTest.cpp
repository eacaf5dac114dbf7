// Fifty logins and closes in one process: one dispatcher thread serves them all, and the
// threads and open file descriptors after the last close are those after the first.
#include "tests/login/LoginTestSupport.h"

namespace login_test {
namespace {

constexpr int kCycles = 50;

TEST(LoginCycles, FiftyLoginsAndClosesLeaveTheSameThreadsAndDescriptors) {
    BrokerProcess broker(writeScenario("cycles.ini", scenarioText()));
    ASSERT_TRUE(broker.started()) << broker.output();
    LoginRig rig;

    ASSERT_EQ(rig.login(broker.host()), 1);
    const std::thread::id dispatcher = rig.session.DispatcherThreadId();
    ASSERT_TRUE(rig.logout());
    ASSERT_TRUE(rig.fullyClosed());
    const size_t threads = threadCount();
    const size_t descriptors = openDescriptorCount();

    for (int cycle = 1; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(rig.login(broker.host()), 1);
        EXPECT_EQ(rig.store.validProductCount, 34u);
        ASSERT_TRUE(rig.logout());
        ASSERT_TRUE(rig.fullyClosed());
    }
    EXPECT_TRUE(rig.session.DispatcherRunning());
    EXPECT_EQ(rig.session.DispatcherThreadId(), dispatcher);
    EXPECT_EQ(threadCount(), threads);
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

} // namespace
} // namespace login_test
