// The spin before a block: its budget grows while waits end soon after blocking, halves to nothing
// while they outlast the limit, and stays while the spin catches what it waits for.
#include "platform/core/SpinWait.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using platform::SpinBudget;

namespace {

constexpr int64_t kLimit = 200'000;
constexpr int64_t kStart = 25'000;

struct Wait {
    bool caught;
    int64_t waitedNs;
    int64_t budgetAfter;
};

struct BudgetCase {
    const char *name;
    std::vector<Wait> waits;
};

} // namespace

TEST(SpinBudget, FollowsHowWaitsEnd) {
    const BudgetCase cases[] = {
        {"a short wait after blocking grows it from nothing to the start, then doubles it up to the limit",
         {{false, 80'000, 25'000},
          {false, 80'000, 50'000},
          {false, 150'000, 100'000},
          {false, 200'000, 200'000},
          {false, 10'000, 200'000}}},
        {"a wait the spin caught leaves it as it is",
         {{false, 80'000, 25'000}, {true, 20'000, 25'000}, {true, 1'000'000, 25'000}}},
        {"a wait longer than the limit halves it, and below the start it drops to nothing",
         {{false, 1, 25'000},
          {false, 1, 50'000},
          {false, 1, 100'000},
          {false, 1, 200'000},
          {false, 200'001, 100'000},
          {false, 5'000'000, 50'000},
          {false, 5'000'000, 25'000},
          {false, 5'000'000, 0},
          {false, 5'000'000, 0}}},
        {"a quiet time from the first wait never starts a spin", {{false, 100'000'000, 0}, {false, 300'000, 0}}},
    };
    for (const BudgetCase &c : cases) {
        SpinBudget budget(kLimit, kStart);
        EXPECT_EQ(budget.ns(), 0) << c.name << ": no spin before any wait";
        for (size_t i = 0; i < c.waits.size(); ++i) {
            budget.record(c.waits[i].caught, c.waits[i].waitedNs);
            EXPECT_EQ(budget.ns(), c.waits[i].budgetAfter) << c.name << ", wait " << i;
        }
    }
}

TEST(SpinBudget, AStartAboveTheLimitIsTheLimit) {
    SpinBudget budget(10'000, 25'000);
    budget.record(false, 5'000);
    EXPECT_EQ(budget.ns(), 10'000);
}

TEST(SpinUntil, WithoutABudgetAsksOnceAndDoesNotSpin) {
    int asked = 0;
    EXPECT_FALSE(platform::spinUntil(0, [&] {
        ++asked;
        return false;
    }));
    EXPECT_EQ(asked, 1);
}

TEST(SpinUntil, EndsAsSoonAsWhatItWaitsForIsThere) {
    if (std::thread::hardware_concurrency() <= 1)
        GTEST_SKIP() << "no spin on a single processor";
    int asked = 0;
    // The budget (an hour) never runs out here: the answer comes on the third question.
    EXPECT_TRUE(platform::spinUntil(3'600'000'000'000, [&] { return ++asked == 3; }));
    EXPECT_EQ(asked, 3);
}
