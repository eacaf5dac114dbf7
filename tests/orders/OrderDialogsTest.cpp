// The order dialogs under the offscreen platform: the close-position dialog's spins, checks and
// order, the price-level chooser and the confirmation's text.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/orders/AddOrderConfirmDlg.h"
#include "Quorvex/windows/orders/ClosePositionDlg.h"
#include "Quorvex/windows/orders/HitJoinSelectDlg.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"

using namespace platform::ui;

namespace {

// Starts each test with a close that would be let through: order access granted, SR2505 in a
// trading state, four lots held long and a sell of two at 5100 in the dialog. The tests call
// OnInitDialog() and the handlers directly. The members are public because the lambdas in the
// table of checks reach them through a ClosePositionTest reference, which protected access from a
// derived test class would not allow.
class ClosePositionTest : public testing::Test {
public:
    void SetUp() override {
        setMessageBoxes(&boxes_);
        grantOrderAccess();
        store_.AddProduct(u"SR2505");
        store_.SetProductState(u"SR2505", 3);
        hold(4); // long: a sell closes it
        dialog_.m_values = {u"SR2505", 5100.0, 2, 0};
        dialog_.OnInitDialog();
    }
    void TearDown() override { setMessageBoxes(nullptr); }

    void grantOrderAccess() {
        store_.orderRights = std::make_unique<tagRIGHTNAME[]>(1);
        platform::copyField(store_.orderRights[0].name, u"Order Access");
        store_.orderRightCount = 1;
    }
    QLineEdit *edit(uint32_t id) { return control<QLineEdit>(&dialog_, id); }
    // An opening buy of SR2505 booked into the positions.
    void hold(uint32_t quantity) {
        tagTRADERECORD trade{};
        platform::copyField(trade.code, u"SR2505");
        store_.UpdatePosition(1, trade, quantity, 0, 5000.0);
    }

    CTradingDataStore store_;
    RecordingMessageBoxes boxes_;
    std::vector<tagORDERREQUEST> sent_;
    int sendResult_ = 1;
    // Declared last because it takes store_ and a lambda over sent_ and sendResult_. The lambda
    // records the request before it returns the result, so sent_ counts attempts, failed ones
    // included.
    CClosePositionDlg dialog_{store_, [this](const tagORDERREQUEST &r) {
                                  sent_.push_back(r);
                                  return sendResult_;
                              }};
};

} // namespace

TEST_F(ClosePositionTest, ShowsTheClosingSideOnly) {
    // The dialog itself is not shown, so isVisible() would be false for both buttons;
    // isVisibleTo() tells whether a button would appear along with the dialog.
    EXPECT_TRUE(control<QPushButton>(&dialog_, 1043)->isVisibleTo(&dialog_));
    EXPECT_FALSE(control<QPushButton>(&dialog_, 1042)->isVisibleTo(&dialog_));
    EXPECT_EQ(edit(1114)->text(), "SR2505");
    EXPECT_EQ(edit(1115)->text(), "5100.00");
    dialog_.m_values.closeByBuy = 1;
    dialog_.OnInitDialog();
    EXPECT_TRUE(control<QPushButton>(&dialog_, 1042)->isVisibleTo(&dialog_));
    EXPECT_FALSE(control<QPushButton>(&dialog_, 1043)->isVisibleTo(&dialog_));
}

TEST_F(ClosePositionTest, SpinsStartFromTheEditsAndStayPositive) {
    struct Case {
        const char *price;
        int direction;
        const char *expected;
    };
    // A spin starts from the text in the edit, not from the dialog's 5100, and moves it by 1. A
    // step that would end at zero or below leaves the text alone: 1.00 - 1 is 0 and 0.50 - 1 is
    // negative. A step that is taken rewrites the text with two decimals, so 12 becomes 11.00.
    const Case prices[] = {{"1.00", -1, "1.00"}, {"0.50", -1, "0.50"}, {"7.25", 1, "8.25"}, {"12", -1, "11.00"}};
    for (const auto &c : prices) {
        edit(1115)->setText(c.price);
        dialog_.OnPriceSpin(c.direction);
        EXPECT_EQ(edit(1115)->text(), c.expected) << c.price << " " << c.direction;
    }
    edit(1116)->setText("1");
    dialog_.OnQuantitySpin(-1);
    EXPECT_EQ(edit(1116)->text(), "1");
    edit(1116)->setText("5");
    dialog_.OnQuantitySpin(1);
    EXPECT_EQ(edit(1116)->text(), "6");
}

TEST_F(ClosePositionTest, ChecksBeforeTheOrderLeaves) {
    struct Case {
        const char *name;
        std::function<void(ClosePositionTest &)> arrange;
        uint32_t refusal;
    };
    const Case cases[] = {
        {"no order access", [](ClosePositionTest &t) { t.store_.orderRightCount = 0; }, 643},
        {"account stopped", [](ClosePositionTest &t) { t.store_.account.usageLevel = 1; }, 644},
        {"product not trading", [](ClosePositionTest &t) { t.store_.SetProductState(u"SR2505", 1); }, 811},
        {"three decimals", [](ClosePositionTest &t) { t.edit(1115)->setText("5100.125"); }, 712},
        {"letters in the price", [](ClosePositionTest &t) { t.edit(1115)->setText("51x"); }, 712},
        {"quantity 0", [](ClosePositionTest &t) { t.edit(1116)->setText("0"); }, 714},
    };
    // Each row first gets the valid state back, since the row before has spoiled it;
    // OnInitDialog() refills the edits from m_values. arrange() must come after that, or the text
    // it types would be overwritten.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.shown.clear();
        grantOrderAccess();
        store_.account.usageLevel = 0;
        store_.SetProductState(u"SR2505", 3);
        dialog_.OnInitDialog();
        c.arrange(*this);
        dialog_.OnSide(0);
        // One box means that the first failed check ends the attempt. The ASSERT also keeps
        // shown[0] from being read when the list is empty.
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].text, QString::fromStdU16String(LoadResString(c.refusal)));
        EXPECT_TRUE(sent_.empty());
    }
}

TEST_F(ClosePositionTest, SendsTheTypedOrderAndEnds) {
    edit(1115)->setText("5099.5");
    edit(1116)->setText("4");
    // The first attempt fails in the sender but is still recorded, which is why the second one
    // brings the size to 2. Both use the same typed text, so a failed send must leave the edits as
    // they are.
    sendResult_ = 0;
    dialog_.OnSide(0);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(dialog_.result(), 0) << "a request that could not be sent keeps the dialog";
    sendResult_ = 1;
    dialog_.OnSide(0);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1].price, 5099.5);
    EXPECT_EQ(sent_[1].quantity, 4u);
    EXPECT_EQ(sent_[1].side, 0u);
    EXPECT_EQ(sent_[1].openClose, 0u);
    EXPECT_STREQ(sent_[1].condition, "L");
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
}

// A close never exceeds the position it closes: the refusal names the quantity held, and a
// buy, which would close a short position, finds none.
TEST_F(ClosePositionTest, ClosesNoMoreThanIsHeld) {
    struct Case {
        int side;
        const char *quantity;
        const char *held; // empty: sent
    };
    const Case cases[] = {{0, "5", "4"}, {0, "4", ""}, {1, "1", "0"}};
    // Four lots are held long. Selling 5 is refused and names 4, selling exactly 4 is sent, and
    // buying even 1 is refused with 0. The fixture's sender books no trade, so sending does not
    // use up the position.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " on side " + std::to_string(c.side));
        boxes_.shown.clear();
        sent_.clear();
        dialog_.m_values.closeByBuy = c.side;
        dialog_.OnInitDialog();
        edit(1116)->setText(c.quantity);
        dialog_.OnSide(c.side);
        if (*c.held == 0) {
            EXPECT_EQ(sent_.size(), 1u);
            EXPECT_TRUE(boxes_.shown.empty());
        } else {
            EXPECT_TRUE(sent_.empty());
            ASSERT_EQ(boxes_.shown.size(), 1u);
            EXPECT_EQ(boxes_.shown[0].text, CurrentMessageText(kOverCloseText) + " " + c.held);
        }
    }
}

// In the ids tried here, levels 1 to 10 follow the rule 1102 plus the level, as 7 gives 1109 and
// 10 gives 1112. Level 0 sits apart at 1115, and an id that is no level button gives -1. A click
// changes m_level at once, with no further confirmation.
TEST(HitJoinSelect, ShowsTheLevelAndTakesAClick) {
    CHitJoinSelectDlg dialog;
    dialog.Setup(7, "Hit Buy", "Level");
    dialog.OnInitDialog();
    EXPECT_TRUE(control<QRadioButton>(&dialog, 1109)->isChecked()) << "level 7 is B2";
    EXPECT_EQ(dialog.windowTitle(), "Level");
    EXPECT_EQ(dialog.m_level, 7);
    control<QRadioButton>(&dialog, 1105)->click();
    EXPECT_EQ(dialog.m_level, 3);
    control<QRadioButton>(&dialog, 1115)->click();
    EXPECT_EQ(dialog.m_level, 0);
    EXPECT_EQ(HitJoinLevelButton(0), 1115u);
    EXPECT_EQ(HitJoinLevelButton(10), 1112u);
    EXPECT_EQ(HitJoinButtonLevel(1103), 1);
    EXPECT_EQ(HitJoinButtonLevel(1000), -1);
}

TEST(AddOrderConfirm, TextKeepsItsLinesOnTheSideColour) {
    CAddOrderConfirmDlg dialog;
    // The colour has red in its lowest byte: 0xFFC890 is red 0x90, green 0xC8 and blue 0xFF, the
    // order in which QColor takes them below.
    dialog.SetColour(0xFFC890);
    dialog.SetText(u"Confirm buy?\r\nAccount: A1");
    EXPECT_EQ(dialog.Text(), "Confirm buy?\nAccount: A1");
    dialog.resize(300, 150);
    const QImage image = dialog.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0x90, 0xC8, 0xFF));
}
