// The computer-time alert through a recording clock: the offset moves the clock, whole seconds of
// one or less show nothing, a refusal shows its reason, Cancel and CloseAllWindows only hide, and
// the captions follow the language. The clock's own arithmetic and its reading of the time
// service's refusals.
#include <QLabel>
#include <QPushButton>

#include "Quorvex/shell/gui/ComputerClock.h"
#include "Quorvex/shell/gui/MainFrameDialogHost.h"
#include "Quorvex/shell/gui/MainFramePushHost.h"
#include "Quorvex/shell/gui/TimeAlertDlg.h"
#include "platform/core/Paths.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace mainframe_test {
namespace {

// Runs the time alert against a recording clock and checks what it displays, what it writes to the
// clock and which message boxes follow. The fixture puts its clock in place of the global one,
// each alert test calls ShowTimeDifferenceAlert with an offset and presses buttons by id, and the
// results are read from clock_.setTo and boxes_.shown. The two ComputerClock tests need no fixture
// and call plain functions. Offsets are in units of 100 nanoseconds, so one second is 10,000,000.
constexpr int64_t kSecond = 10'000'000;
constexpr int64_t kStart = 134'419'464'000'000'000; // some UTC moment in FILETIME units

class TimeAlert : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        // The expected texts below are English, so the language is fixed before the dialog is
        // fetched. The module stays in a member because a later test switches back to its table.
        module_ = platform::ui::ResourceModule::load(platform::programFile("libQuorvexRes1033.so"));
        ASSERT_NE(module_, nullptr);
        platform::ui::resources().setLanguage(module_->table());
        // The push host is installed first, since its result is an argument of the dialog host's
        // Install. After both, the window manager can supply the alert dialog.
        CMainFrameDialogHost::Install(*frame_, app_, *CMainFramePushHost::Install(*frame_, app_));
        clock_.now = kStart;
        // The old clock is remembered because the replacement is global and would otherwise
        // outlive this test's clock_ member.
        previous_ = &shell::computerClock();
        shell::setComputerClock(&clock_);
        alert_ = dynamic_cast<CTimeAlertDlg *>(windows().TimeAlertDialog());
        ASSERT_NE(alert_, nullptr);
    }
    void TearDown() override {
        // Restored before the base teardown and before clock_ is destroyed, so nothing is left
        // pointing at a dead clock.
        shell::setComputerClock(previous_);
        MainFrameTest::TearDown();
    }
    // click() runs the connected handlers before it returns, so a test can check the result on its
    // next line. The id must exist in the dialog, as the pointer is not checked.
    void press(uint32_t id) { platform::ui::control<QPushButton>(alert_, id)->click(); }

    std::unique_ptr<platform::ui::ResourceModule> module_;
    shell::RecordingClock clock_;
    shell::IComputerClock *previous_ = nullptr;
    CTimeAlertDlg *alert_ = nullptr;
};

TEST_F(TimeAlert, MinusNinetySecondsSetsTheClockNinetySecondsBack) {
    // The offset is -904,000,000 units, or -90.4 seconds. The text is cut towards zero to -90,
    // while OK moves the clock by the full offset, fraction included.
    ShowTimeDifferenceAlert(windows(), -90 * kSecond - 4'000'000);
    ASSERT_TRUE(alert_->isVisible());
    EXPECT_EQ(alert_->Text(), QStringLiteral("The computer's clock differs from the server's by -90 seconds."));
    press(platform::ui::IDOK);
    EXPECT_FALSE(alert_->isVisible());
    EXPECT_EQ(clock_.setTo, std::vector<int64_t>{kStart - 90 * kSecond - 4'000'000});
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(TimeAlert, OneWholeSecondOrLessShowsNothing) {
    // 19,999,999 units are 1.9999999 seconds, which cut to one whole second and so stay silent in
    // both directions. Adding int64_t{0} gives every element the same type, which a braced list in
    // a range-for needs.
    for (int64_t offset : {int64_t{0}, 19'999'999 + int64_t{0}, -19'999'999 + int64_t{0}, kSecond, -kSecond}) {
        ShowTimeDifferenceAlert(windows(), offset);
        EXPECT_FALSE(alert_->isVisible()) << offset;
    }
    // -2.5 seconds cut to -2, the first whole value past the limit, and the dialog still keeps the
    // uncut offset.
    ShowTimeDifferenceAlert(windows(), -25'000'000);
    EXPECT_TRUE(alert_->isVisible());
    EXPECT_EQ(alert_->Offset(), -25'000'000);
}

TEST_F(TimeAlert, ARefusalShowsItsReasonAndLeavesTheClock) {
    // The answer the clock will give, and the sentence expected after the fixed beginning of the
    // message. For Other, that sentence is the detail text of the answer itself.
    struct Row {
        shell::ClockSetResult answer;
        QString reason;
    };
    const Row rows[] = {
        {{shell::ClockFailure::NotPermitted, {}},
         QStringLiteral("This program is not allowed to set the computer's clock.")},
        {{shell::ClockFailure::NotAuthorised, {}}, QStringLiteral("Setting the computer's clock was not authorised.")},
        {{shell::ClockFailure::TimeSyncOn, {}},
         QStringLiteral("Network time synchronisation is on; turn it off first.")},
        {{shell::ClockFailure::Other, "Invalid argument"}, QStringLiteral("Invalid argument")},
    };
    for (const Row &row : rows) {
        // Emptied for each row so that the count of one below belongs to this refusal alone.
        boxes_.shown.clear();
        clock_.answer = row.answer;
        ShowTimeDifferenceAlert(windows(), 120 * kSecond);
        press(platform::ui::IDOK);
        EXPECT_FALSE(alert_->isVisible());
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("The computer's clock was not set: ") + row.reason);
    }
    // After four refusals nothing was recorded as set and the clock still reads its starting time.
    EXPECT_TRUE(clock_.setTo.empty());
    EXPECT_EQ(clock_.now, kStart);
}

TEST_F(TimeAlert, CancelAndCloseAllWindowsOnlyHide) {
    ShowTimeDifferenceAlert(windows(), 5 * kSecond);
    press(platform::ui::IDCANCEL);
    EXPECT_FALSE(alert_->isVisible());
    // Shown again after Cancel, so CloseAllWindows has a visible dialog to hide and the first
    // hiding is proved not to be final.
    ShowTimeDifferenceAlert(windows(), 5 * kSecond);
    windows().CloseAllWindows();
    EXPECT_FALSE(alert_->isVisible());
    EXPECT_EQ(windows().TimeAlertDialog(), alert_) << "made once";
    EXPECT_TRUE(clock_.setTo.empty());
}

// The dialog was fetched under the English table, so Chinese captions can appear only if they are
// read anew when the alert is shown.
TEST_F(TimeAlert, CaptionsFollowTheLanguageOfTheMoment) {
    auto chinese = platform::ui::ResourceModule::load(platform::programFile("libQuorvexRes2052.so"));
    ASSERT_NE(chinese, nullptr);
    platform::ui::resources().setLanguage(chinese->table());
    ShowTimeDifferenceAlert(windows(), 3 * kSecond);
    EXPECT_EQ(platform::ui::control<QPushButton>(alert_, platform::ui::IDOK)->text(),
              QString::fromUtf16(u"调整至伺服器时间"));
    EXPECT_EQ(alert_->windowTitle(), QString::fromUtf16(u"电脑时间"));
    // Goes back to the fixture's table, which also stops the local Chinese module from being the
    // current language when it is destroyed at the end of the test.
    platform::ui::resources().setLanguage(module_->table());
    ShowTimeDifferenceAlert(windows(), 3 * kSecond);
    EXPECT_EQ(platform::ui::control<QPushButton>(alert_, platform::ui::IDOK)->text(),
              QStringLiteral("Set to Server Time"));
}

TEST(ComputerClock, ShiftedTimeBorrowsAndCarriesNanoseconds) {
    struct Row {
        timespec now;
        int64_t offset100ns;
        timespec expected;
    };
    // Each unit is 100 nanoseconds. In the second row 100 - 200 gives -100, so one second is
    // borrowed and 999,999,900 remain; in the third 999,999,900 + 300 passes a full second and
    // leaves 200. The fourth takes off 2 seconds and 500,000,000 nanoseconds, which lands exactly
    // on zero without a borrow.
    const Row rows[] = {
        {{1000, 0}, -90 * kSecond, {910, 0}},
        {{1000, 100}, -2, {999, 999'999'900}},        // a borrow from the seconds
        {{1000, 999'999'900}, 3, {1001, 200}},        // a carry into them
        {{1000, 500'000'000}, -25'000'000, {998, 0}}, // -2.5 s
        {{1000, 0}, 12 * kSecond + 1, {1012, 100}},
    };
    for (const Row &row : rows) {
        const timespec shifted = shell::ShiftedTime(row.now, row.offset100ns);
        EXPECT_EQ(shifted.tv_sec, row.expected.tv_sec) << row.offset100ns;
        EXPECT_EQ(shifted.tv_nsec, row.expected.tv_nsec) << row.offset100ns;
    }
}

TEST(ComputerClock, TimeServiceRefusalsHaveTheirReasons) {
    using F = shell::ClockFailure;
    // The reason is chosen from the error's name; "x" stands in as a message that plays no part in
    // these checks.
    EXPECT_EQ(shell::ClockResultOfServiceError("org.freedesktop.timedate1.AutomaticTimeSyncEnabled", "x").failure,
              F::TimeSyncOn);
    EXPECT_EQ(
        shell::ClockResultOfServiceError("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", "x").failure,
        F::NotAuthorised);
    EXPECT_EQ(shell::ClockResultOfServiceError("org.freedesktop.PolicyKit1.Error.Cancelled", "x").failure,
              F::NotAuthorised);
    // An unknown name falls to Other and keeps the service's own message, the one thing left to
    // show the user.
    const shell::ClockSetResult other = shell::ClockResultOfServiceError("org.example.Odd", "Odd failure");
    EXPECT_EQ(other.failure, F::Other);
    EXPECT_EQ(other.detail, "Odd failure");
}

} // namespace
} // namespace mainframe_test
