// The margin-check window's rules without widgets: a client's cells, the red rows, the use
// button's refusals and its pending switch, and the group loader's generations.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "Quorvex/windows/admin/MarginCheckRules.h"
#include "platform/core/Utf16.h"

namespace {

tagADMINUSER client() {
    tagADMINUSER u{};
    platform::copyField(u.userId, u"C1");
    // This flag drives the first cell: 1 gives "*", and the copy with 0 further down gives a
    // blank.
    u.isKind2 = 1;
    // Three decimals on a seven-digit figure test grouping and rounding together: 1234567.891 must
    // come out as "1,234,567.89".
    u.marginLevel = 1234567.891;
    u.cash = -5.5;
    u.count1 = 3;
    u.positionCount = 2;
    u.online = 1;
    platform::copyField(u.address, u"10.0.0.7");
    return u;
}

TEST(MarginCheckRules, CellsWhileLoadingAndAfter) {
    const auto loading = MarginCheckRowTexts(client(), true, u"on", u"off");
    EXPECT_EQ(loading[0], u"*");
    EXPECT_EQ(loading[1], u"C1");
    // From column 2 on, a loading row holds a single space, not an empty string; only the mark and
    // the id are known yet.
    for (int col = 2; col < kMarginCheckColumns; ++col)
        EXPECT_EQ(loading[col], u" ") << col;
    const auto shown = MarginCheckRowTexts(client(), false, u"on", u"off");
    EXPECT_EQ(shown[2], u"1,234,567.89");
    EXPECT_EQ(shown[3], u"-");
    EXPECT_EQ(shown[9], u"-5.50");
    EXPECT_EQ(shown[13], u"0.00");
    EXPECT_EQ(shown[19], u"3");
    EXPECT_EQ(shown[20], u"2");
    EXPECT_EQ(shown[21], u"-");
    EXPECT_EQ(shown[22], u"on");
    EXPECT_EQ(shown[23], u"10.0.0.7");
    tagADMINUSER plain = client();
    plain.isKind2 = 0;
    plain.online = 0;
    const auto offline = MarginCheckRowTexts(plain, false, u"on", u"off");
    EXPECT_EQ(offline[0], u" ");
    EXPECT_EQ(offline[22], u"off");
}

TEST(MarginCheckRules, RedByTheFlagOrTheRiskTestNeverWithoutMargin) {
    tagADMINUSER u{};
    // The margin is still 0 here, so negative cash alone must not turn the row red.
    u.cash = -100; // would be at risk with a margin
    EXPECT_FALSE(MarginCheckRowAtRisk(u));
    u.marginCallFlag = 1;
    EXPECT_TRUE(MarginCheckRowAtRisk(u));
    u.marginCallFlag = 0;
    // With the flag cleared again, the margin of 10 against cash of -100 is what makes the row
    // red.
    u.initialMargin = 10;
    EXPECT_TRUE(MarginCheckRowAtRisk(u));
}

struct Sent {
    std::vector<std::u16string> views;
    int userLists = 0;
    std::vector<uint32_t> messages;
};

ViewAccountRequests requests(Sent &sent, bool sendWorks) {
    // The callbacks hold a reference to the Sent, so it must outlive them. The id is recorded
    // before the result is returned, so a failed send still counts as a view.
    return ViewAccountRequests{[&sent, sendWorks](const std::u16string &id) {
                                   sent.views.push_back(id);
                                   return sendWorks;
                               },
                               [&sent] { ++sent.userLists; }, [&sent](uint32_t id) { sent.messages.push_back(id); }};
}

TEST(MarginCheckRules, ViewAccountRefusesAndMarksThePendingSwitchOnlyWhenSent) {
    struct Case {
        uint32_t done;
        std::u16string chosen;
        bool refuseCurrent, sendWorks;
        uint32_t message;   // 0: none
        uint32_t doneAfter; // accountDataDone afterwards
        size_t views;
    } cases[] = {
        {0, u"C1", true, true, IDS_MARGINCHECK_LOADING, 0, 0},
        {1, u"admin", true, true, IDS_MARGINCHECK_ALREADY_VIEWED, 1, 0},
        {1, u"admin", false, true, 0, 0, 1}, // a double click sends even for the current account
        {1, u"C1", true, false, 0, 1, 1},    // not sent: the button stays usable
        {1, u"C1", true, true, 0, 0, 1},
    };
    for (const Case &c : cases) {
        Sent sent;
        std::atomic<uint32_t> done{c.done};
        // The current account is "ADMIN", so the chosen "admin" shows that the comparison ignores
        // case.
        ViewClientAccount(done, c.chosen, u"ADMIN", c.refuseCurrent, requests(sent, c.sendWorks));
        EXPECT_EQ(done.load(), c.doneAfter);
        EXPECT_EQ(sent.views.size(), c.views);
        // The list is asked for only after a send that worked: the refused first case also ends at
        // 0 but has no view, and the failed send ends at 1.
        EXPECT_EQ(sent.userLists, c.doneAfter == 0 && c.views ? 1 : 0);
        EXPECT_EQ(sent.messages, c.message ? std::vector<uint32_t>{c.message} : std::vector<uint32_t>{});
    }
    EXPECT_FALSE(ReleaseNeeded(u"ADMIN", u"admin"));
    EXPECT_TRUE(ReleaseNeeded(u"ADMIN", u"C1"));
}

TEST(MarginCheckRules, AnOlderLoaderStopsBetweenRequestsAndLeavesTheReadyFlag) {
    MarginCheckGeneration generation;
    std::atomic<uint32_t> ready{1};
    const uint64_t first = generation.Begin(ready);
    EXPECT_EQ(ready.load(), 0u);
    // The two promises fix the interleaving: one reports that the older loader is inside its first
    // step, the other keeps it there until the test lets go.
    std::promise<void> inFirstStep, mayGoOn;
    std::shared_future<void> goOn = mayGoOn.get_future().share();
    std::vector<std::string> log;
    MarginCheckSteps steps;
    steps.marginCheckSelf = [&] {
        log.push_back("self");
        inFirstStep.set_value();
        goOn.wait();
    };
    steps.marginCheckUsers = [&] { log.push_back("users"); };
    std::thread older([&] { MarginCheckThreadProc(steps, generation, first, ready); });
    inFirstStep.get_future().wait();
    // This must come while the older loader is held, otherwise it could run all its steps as the
    // current generation.
    const uint64_t second = generation.Begin(ready); // the window shows another group
    mayGoOn.set_value();
    // The log is a plain vector written by the loader thread, so it is read only after the join.
    older.join();
    EXPECT_EQ(log, std::vector<std::string>{"self"});
    EXPECT_EQ(ready.load(), 0u);

    MarginCheckSteps quick;
    int calls = 0;
    quick.marginCheckSelf = quick.marginCheckUsers = quick.adminUserInfo = quick.adminUserOnlineInfo = [&] { ++calls; };
    // Run on the test's own thread with the current generation: one call for each of the four
    // steps, then the ready flag goes to 1.
    MarginCheckThreadProc(quick, generation, second, ready);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(ready.load(), 1u);
}

} // namespace
