// The automatic order generator: its rules as tables, the bytes of its orders, and the dialog
// under the offscreen platform with a store of its own, a recording session and a clock the test
// moves (the timers' ticks are called directly, so no test waits for time to pass).
#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <cstring>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/orders/AutoEnterOrderDlg.h"
#include "Quorvex/windows/orders/AutoOrderRules.h"
#include "Quorvex/windows/orders/OrderChecks.h"
#include "Quorvex/windows/orders/OrderRequest.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"

using namespace platform::ui;

namespace {

// Each row hands CheckAutoOrderFields one set of fields and expects either the string id of a
// refusal or 0 together with the mode to run in. The default fields already describe a valid timed
// run, so a row spoils one thing and its refusal has one cause.
TEST(AutoOrderRules, FieldChecksInTheirOrder) {
    AutoOrderFields timed;
    AutoOrderFields counted;
    counted.seconds = 0;
    counted.count = 5;
    const auto with = [](AutoOrderFields f, auto change) {
        change(f);
        return f;
    };
    const struct {
        AutoOrderFields fields;
        bool known;
        uint32_t refusal;
        AutoOrderMode mode;
    } cases[] = {
        {timed, true, 0, AutoOrderMode::Timed},
        {counted, true, 0, AutoOrderMode::Count},
        {timed, false, IDS_AUTO_UNKNOWN_PRODUCT, {}},
        {with(timed, [](auto &f) { f.seconds = 0; }), true, IDS_AUTO_NO_TIME_OR_COUNT, {}},
        {with(timed, [](auto &f) { f.count = 3; }), true, IDS_AUTO_TIME_AND_COUNT, {}},
        {with(timed, [](auto &f) { f.rate = 0; }), true, IDS_AUTO_RATE_NOT_POSITIVE, {}},
        {with(counted, [](auto &f) { f.rate = 0; }), true, 0, AutoOrderMode::Count}, // the rate is not used
        {with(timed, [](auto &f) { f.fillRate = 1.01; }), true, IDS_AUTO_BAD_FILL_RATE, {}},
        {with(timed, [](auto &f) { f.fillRate = -0.1; }), true, IDS_AUTO_BAD_FILL_RATE, {}},
        {with(timed, [](auto &f) { f.high = 0; }), true, IDS_AUTO_ZERO_PRICE, {}},
        {with(timed, [](auto &f) { f.low = 0; }), true, IDS_AUTO_ZERO_PRICE, {}},
    };
    for (const auto &c : cases) {
        const AutoOrderCheck check = CheckAutoOrderFields(c.fields, c.known);
        EXPECT_EQ(check.refusal, c.refusal);
        if (c.refusal == 0) {
            EXPECT_EQ(check.mode, c.mode);
        }
    }
}

// A rate of one or more drops its fraction and sends that many orders each second, so 2.7 gives 2
// per 1000 ms. A lower rate keeps one order per tick and stretches the interval instead: 1000 /
// 0.05 is 20000 ms.
TEST(AutoOrderRules, PaceSidesAndPrices) {
    EXPECT_EQ(PaceOf(2.7).perTick, 2u);
    EXPECT_EQ(PaceOf(2.7).intervalMs, 1000u);
    EXPECT_EQ(PaceOf(0.05).perTick, 1u);
    EXPECT_EQ(PaceOf(0.05).intervalMs, 20000u);
    EXPECT_EQ(PaceOf(1).perTick, 1u);
    for (uint32_t n : {0u, 1u, 2u, 3u, 4u})
        EXPECT_EQ(SideOfOrder(n), n % 2) << n; // sell, buy, sell, buy, sell
    AutoOrderFields fields;
    fields.low = 1;
    fields.high = 2;
    const struct {
        double fill;
        int lowShare; // how many of each ten take the low-price field
    } shares[] = {{0.35, 4}, {0.3, 3}, {1.0, 10}, {0, 0}, {0.7, 7}};
    // The share applies to each run of ten orders, the low-price ones first, and part of an order
    // counts as a whole one: 0.35 of ten is 3.5, so orders 0 to 3 take the low field and 4 to 9
    // the high one. 0.3 and 0.7 have no exact binary form, yet must give 3 and 7, not 4 and 8.
    for (const auto &s : shares) {
        fields.fillRate = s.fill;
        for (uint32_t n = 0; n < 20; ++n)
            EXPECT_EQ(PriceOfOrder(n, fields), static_cast<int>(n % 10) < s.lowShare ? 1 : 2) << s.fill << " " << n;
    }
}

// The current time comes first, the scheduled one second. They are compared as whole times of day:
// 11:00:00 is after 10:59:59 although its minutes and seconds are smaller. An equal time is not
// yet due, so a schedule for 10:00:00 is first due at 10:00:01.
TEST(AutoOrderRules, ScheduleIsDueOnlyStrictlyAfterItsTime) {
    EXPECT_TRUE(ScheduleDue(10, 0, 1, 10, 0, 0));
    EXPECT_TRUE(ScheduleDue(11, 0, 0, 10, 59, 59));
    EXPECT_FALSE(ScheduleDue(10, 0, 0, 10, 0, 0));
    EXPECT_FALSE(ScheduleDue(9, 59, 59, 10, 0, 0));
}

// The first two orders of the defaults: one lot, open, active, condition "L", a sell and then a
// buy, both at the low-price field.
TEST(AutoOrderRules, RequestBytesOfTheFirstTwoOrders) {
    const OrderIdentity identity{u"ACC1", u"TRADER", "AC01"};
    const AutoOrderFields fields;
    for (uint32_t n : {0u, 1u}) {
        const tagORDERREQUEST request = AutoOrderRequest(identity, fields, n);
        // Starts as zeros, so the comparison also requires zeros in the bytes not written below:
        // text terminators, gaps between fields and fields the generator leaves unset.
        std::vector<uint8_t> expected(sizeof(tagORDERREQUEST), 0);
        const auto put16 = [&](size_t at, std::u16string_view text) {
            for (size_t i = 0; i < text.size(); ++i) {
                expected[at + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
                expected[at + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
            }
        };
        const auto put8 = [&](size_t at, std::string_view text) {
            std::memcpy(&expected[at], text.data(), text.size());
        };
        const auto put32 = [&](size_t at, uint32_t value) {
            for (int i = 0; i < 4; ++i)
                expected[at + i] = static_cast<uint8_t>(value >> (8 * i));
        };
        put16(0, u"ACC1");
        put16(40, u"TRADER");
        put8(120, "IF0803");
        put8(170, "AC01");
        put32(252, 1); // quantity
        put32(260, 1); // open
        // 5820.0 as a little-endian double
        const uint8_t price[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0xBC, 0xB6, 0x40};
        // 5820 is 1.4208984375 times 2^12: the stored exponent is 1023 + 12 = 0x40B and the
        // fraction begins with 6BC, which makes 0x40B6BC0000000000.
        std::memcpy(&expected[264], price, 8);
        put32(292, 1); // active
        put32(296, n); // sell, then buy
        put8(300, "L");
        std::vector<uint8_t> actual(sizeof request);
        std::memcpy(actual.data(), &request, sizeof request);
        EXPECT_EQ(actual, expected) << n;
    }
}

// A fixture in which an order may leave at once: the right is granted, IF0803 is in a trading
// state and the three limits are 0, which turns their questions off. The dialog gets pointers to
// store_ and settings_ and calls back into the fixture to send and to read both clocks, so a test
// can change any of them after SetUp.
class AutoOrderDlgTest : public testing::Test {
public:
    void SetUp() override {
        setMessageBoxes(&boxes_);
        store_.orderRights = std::make_unique<tagRIGHTNAME[]>(1);
        platform::copyField(store_.orderRights[0].name, u"Order Access");
        store_.orderRightCount = 1;
        store_.AddProduct(u"IF0803")->last = 5800;
        store_.SetProductState(u"IF0803", 3);
        settings_ = DefaultGeneralSettings();
        settings_.maxPriceDeviation = 0;
        settings_.maxQuantity = 0;
        settings_.maxAmount = 0;
        CAutoEnterOrderDlg::Services services;
        services.store = &store_;
        services.settings = &settings_;
        // Returns 0 for a failed send and 1 for a successful one; only the latter is recorded, so
        // sent_ holds the orders that left.
        services.sendOrder = [this](const tagORDERREQUEST &r) {
            if (!sendWorks_)
                return 0;
            sent_.push_back(r);
            return 1;
        };
        services.monotonicMs = [this] { return nowMs_; };
        services.timeOfDay = [this] { return timeOfDay_; };
        dialog_ = std::make_unique<CAutoEnterOrderDlg>(services);
    }
    // The message box handler outlives the fixture, so it must not keep pointing at boxes_ after
    // the test.
    void TearDown() override { setMessageBoxes(nullptr); }

    void set(uint32_t id, const QString &text) { control<QLineEdit>(dialog_.get(), id)->setText(text); }
    QString label(uint32_t id) { return control<QLabel>(dialog_.get(), id)->text(); }
    QString shown() const { return boxes_.shown.empty() ? QString() : boxes_.shown.back().text; }
    static QString text(uint32_t id) { return QString::fromUtf16(resources().string(id)); }
    // One tick of the sending timer after its interval.
    void tick() {
        // The clock has to move before the handler runs, because a timed run ends by elapsed time;
        // without this step the loops that tick while Running() holds would not finish.
        nowMs_ += dialog_->SendingTimer().interval();
        dialog_->OnSendingTimer();
    }

    CTradingDataStore store_;
    tagGENERALSETTINGS settings_{};
    RecordingMessageBoxes boxes_;
    std::vector<tagORDERREQUEST> sent_;
    bool sendWorks_ = true;
    int64_t nowMs_ = 1'000'000;
    QTime timeOfDay_{9, 30, 0};
    // Declared last, so it is destroyed first, while the store, the settings and the lists it
    // refers to still exist.
    std::unique_ptr<CAutoEnterOrderDlg> dialog_;
};

TEST_F(AutoOrderDlgTest, TheDefaultsSendThirtyOneOrdersAllAtTheLowField) {
    // The caption counts the store's working orders and trades.
    EXPECT_TRUE(dialog_->windowTitle().contains(QStringLiteral("0, ")));
    EXPECT_FALSE(dialog_->windowTitle().contains(u'%'));
    dialog_->accept();
    ASSERT_TRUE(dialog_->Running()) << shown().toStdString();
    EXPECT_EQ(dialog_->SendingTimer().interval(), 20000);
    EXPECT_FALSE(control<QLineEdit>(dialog_.get(), 1205)->isEnabled());
    EXPECT_EQ(label(1208), QStringLiteral("09:30:00"));
    while (dialog_->Running())
        tick();
    EXPECT_EQ(sent_.size(), 31u);
    for (const tagORDERREQUEST &r : sent_)
        EXPECT_EQ(r.price, 5820.0);
    EXPECT_EQ(label(1211), QStringLiteral("31"));
    // tick() moves only the monotonic clock, so the time shown at the end is the same 09:30:00 as
    // at the start.
    EXPECT_EQ(label(1183), QStringLiteral("09:30:00"));
    EXPECT_TRUE(control<QLineEdit>(dialog_.get(), 1205)->isEnabled());
}

TEST_F(AutoOrderDlgTest, ARateOfTwoPointSevenSendsTwoEachSecond) {
    set(1206, QStringLiteral("2.7"));
    set(1048, QStringLiteral("3"));
    dialog_->accept();
    ASSERT_TRUE(dialog_->Running());
    EXPECT_EQ(dialog_->SendingTimer().interval(), 1000);
    tick();
    EXPECT_EQ(sent_.size(), 2u);
    // With a length of 3 s, the tick at exactly 3 s does not end the run; the one at 4 s does and
    // still sends its two orders, hence 4 x 2 = 8.
    while (dialog_->Running())
        tick();
    EXPECT_EQ(sent_.size(), 8u); // ticks at 1, 2, 3 and 4 s
}

TEST_F(AutoOrderDlgTest, CountModeSendsSellBuySellBuySellAtOnce) {
    set(1207, QStringLiteral("5"));
    set(1048, QStringLiteral("0"));
    // Count mode sends the whole batch inside accept(), without waiting for a tick, so Running()
    // is already false when it returns.
    dialog_->accept();
    EXPECT_FALSE(dialog_->Running());
    ASSERT_EQ(sent_.size(), 5u);
    for (uint32_t n = 0; n < 5; ++n)
        EXPECT_EQ(sent_[n].side, n % 2);
    EXPECT_EQ(label(1211), QStringLiteral("5"));
}

// Control 1048 holds the seconds and 1207 the count, and exactly one of them may be above zero.
// After a refusal the dialog can be corrected and accepted again.
TEST_F(AutoOrderDlgTest, BothOrNeitherOfTimeAndCountAreRefused) {
    set(1048, QStringLiteral("0"));
    dialog_->accept();
    EXPECT_EQ(shown(), text(IDS_AUTO_NO_TIME_OR_COUNT));
    set(1048, QStringLiteral("10"));
    set(1207, QStringLiteral("5"));
    dialog_->accept();
    EXPECT_EQ(shown(), text(IDS_AUTO_TIME_AND_COUNT));
    EXPECT_TRUE(sent_.empty());
}

TEST_F(AutoOrderDlgTest, LimitsAndTheOrderWindowsChecksComeBeforeAnythingLeaves) {
    set(1206, QStringLiteral("51"));
    dialog_->accept();
    EXPECT_FALSE(dialog_->Running());
    set(1206, QStringLiteral("1"));
    set(1048, QStringLiteral("86401"));
    dialog_->accept();
    EXPECT_FALSE(dialog_->Running());
    set(1048, QStringLiteral("0"));
    set(1207, QStringLiteral("1001"));
    dialog_->accept();
    EXPECT_EQ(boxes_.shown.size(), 3u); // the range texts
    set(1207, QStringLiteral("5"));
    store_.SetProductState(u"IF0803", 1);
    dialog_->accept();
    EXPECT_EQ(shown(), text(IDS_NOT_TRADING));
    store_.SetProductState(u"IF0803", 3);
    store_.orderRightCount = 0;
    dialog_->accept();
    EXPECT_EQ(shown(), text(IDS_NO_ORDER_ACCESS));
    store_.orderRightCount = 1;
    // One lot at the low field's 5820 comes to 5820, above the limit of 5810. Despite its name,
    // that field holds the higher of the two default prices, so it is the one that raises the
    // question.
    settings_.maxAmount = 5810; // the low price asks, the high one does not
    boxes_.answer = IDCANCEL;
    dialog_->accept();
    EXPECT_EQ(shown(), text(IDS_OVER_MAX_AMOUNT));
    EXPECT_TRUE(sent_.empty());
    boxes_.answer = IDOK;
    boxes_.shown.clear();
    dialog_->accept();
    EXPECT_EQ(boxes_.shown.size(), 1u); // asked once per run, not per order
    EXPECT_EQ(sent_.size(), 5u);
}

TEST_F(AutoOrderDlgTest, AFailedSendIsNotCounted) {
    set(1207, QStringLiteral("3"));
    set(1048, QStringLiteral("0"));
    // sendOrder now returns 0. The count and its label must stay at 0 whether the run stops at the
    // first failure or tries all three.
    sendWorks_ = false;
    dialog_->accept();
    EXPECT_EQ(dialog_->SentCount(), 0u);
    EXPECT_EQ(label(1211), QStringLiteral("0"));
}

TEST_F(AutoOrderDlgTest, AScheduleInThePastStartsAtTheNextTick) {
    set(1207, QStringLiteral("2"));
    set(1048, QStringLiteral("0"));
    // 9:00 is before the fixture's 9:30, so the schedule is due as soon as it is looked at.
    // Setting it only starts the timer and disables 1213; the look at the clock and the two orders
    // come with OnScheduleTimer(), which also stops the timer.
    control<QDateTimeEdit>(dialog_.get(), 1212)->setTime(QTime(9, 0, 0));
    dialog_->OnSetSchedule();
    EXPECT_TRUE(dialog_->ScheduleTimer().isActive());
    EXPECT_FALSE(findControl(dialog_.get(), 1213)->isEnabled());
    EXPECT_TRUE(findControl(dialog_.get(), 4)->isEnabled());
    dialog_->OnScheduleTimer();
    EXPECT_FALSE(dialog_->ScheduleTimer().isActive());
    EXPECT_EQ(sent_.size(), 2u);
}

TEST_F(AutoOrderDlgTest, AScheduleLaterTodayWaitsAndCanBeCancelled) {
    control<QDateTimeEdit>(dialog_.get(), 1212)->setTime(QTime(10, 0, 0));
    dialog_->OnSetSchedule();
    // At 9:30 a schedule for 10:00 is not due, so this tick must leave the timer running and send
    // nothing.
    dialog_->OnScheduleTimer();
    EXPECT_TRUE(dialog_->ScheduleTimer().isActive());
    dialog_->OnCancelSchedule();
    EXPECT_FALSE(dialog_->ScheduleTimer().isActive());
    EXPECT_TRUE(findControl(dialog_.get(), 1213)->isEnabled());
    EXPECT_TRUE(sent_.empty());
}

} // namespace
