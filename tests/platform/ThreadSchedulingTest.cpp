// Short slices: the request keeps the thread's nice value and policy (the attributes it passes
// carry both), and a thread under another policy is left as it is.
#include "platform/core/ThreadScheduling.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>

namespace {

// Runs `body` on a thread of its own, whose scheduling the test may change freely.
template <class Body> void onOwnThread(Body body) {
    std::thread thread(body);
    thread.join();
}

} // namespace

TEST(ShortSlices, KeepTheThreadsNiceValueAndPolicy) {
    onOwnThread([] {
        // A lower priority than the process's: a request that passed nice 0 would raise it again,
        // or be refused without the privilege to.
        const int before = ::getpriority(PRIO_PROCESS, 0);
        const int lowered = before < 19 ? before + 3 : before;
        ASSERT_EQ(::setpriority(PRIO_PROCESS, 0, lowered), 0);
        EXPECT_TRUE(platform::requestShortSlices());
        EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), lowered);
        EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
    });
}

TEST(ShortSlices, LeaveAThreadUnderAnotherPolicyAsItIs) {
    onOwnThread([] {
        sched_param param{};
        ASSERT_EQ(::sched_setscheduler(0, SCHED_IDLE, &param), 0);
        EXPECT_FALSE(platform::requestShortSlices());
        EXPECT_EQ(::sched_getscheduler(0), SCHED_IDLE);
    });
}
