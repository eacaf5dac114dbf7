// The order entry form under the offscreen platform with a store of its own and a recording
// session: the checks in their order, the hot keys, the product and price hand-over, the spins, a
// loaded order's modification.
#include <gtest/gtest.h>

#include <cstring>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "Quorvex/session/StoreWire.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/orders/AddOrderConfirmDlg.h"
#include "Quorvex/windows/orders/OrderView.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Sounds.h"

using namespace platform::ui;

namespace {

// The form receives raw pointers to store_ and settings_, and its callbacks capture this. view_ is
// declared last, so it is destroyed first, while everything it refers to still exists. Keep it
// last when adding members.
class OrderViewTest : public testing::Test {
public:
    // Runs before each test and leaves a form on which a plain order of CU2505 goes out without a
    // question. Confirmation and limits are switched off, and a test turns on just the ones it is
    // about.
    void SetUp() override {
        // The recorder is installed before the form exists, so a message box is noted and answered
        // from boxes_.answer.
        setMessageBoxes(&boxes_);
        store_.orderRights = std::make_unique<tagRIGHTNAME[]>(1);
        platform::copyField(store_.orderRights[0].name, u"Order Access");
        store_.orderRightCount = 1;
        const char16_t *conditionRights[] = {u"Enhanced Stop", u"Order OCO", u"Bull Bear", u"Time to Send"};
        store_.adminRights = std::make_unique<tagRIGHTNAME[]>(4);
        for (int i = 0; i < 4; ++i)
            platform::copyField(store_.adminRights[i].name, conditionRights[i]);
        // The count is kept apart from the array, so it must match the four names copied above.
        store_.adminRightCount = 4;
        // The third decimal is there to make rounding visible: 68500.289 has to appear as
        // 68500.29.
        store_.AddProduct(u"CU2505")->last = 68500.289;
        store_.SetProductState(u"CU2505", 3);
        store_.AddProduct(u"AL2505")->last = 20000;
        // AL2505 is the product that is known but refused: state 1 stops an order, while state 3
        // on CU2505 lets it through.
        store_.SetProductState(u"AL2505", 1);
        settings_ = DefaultGeneralSettings();
        settings_.confirmText = 0;
        settings_.confirmSound = 0;
        settings_.maxPriceDeviation = 0;
        settings_.maxQuantity = 0;
        settings_.maxAmount = 0;
        settings_.defaultQuantity = 0;
        settings_.resetAfterSend = 0;
        settings_.tradeHotKeys = 1;
        // Comes last because the form is filled from the store and settings prepared above.
        openView();
    }
    // boxes_ dies with the fixture, so the global pointer to it is cleared first.
    void TearDown() override { setMessageBoxes(nullptr); }

    // A new form on CU2505.
    void openView() {
        // Can be called again within a test. The old form is then destroyed, so control pointers
        // taken from it must be looked up again, while sent_, cancels_ and closes_ carry on.
        COrderView::Services services;
        services.store = &store_;
        services.settings = &settings_;
        // The request is copied into sent_, which lets a test look at its fields after the click
        // has returned. The result 1 stands for a successful send.
        services.sendOrder = [this](const tagORDERREQUEST &r) {
            sent_.push_back(r);
            return 1;
        };
        services.cancelOrder = [this](const tagORDERRECORD &) { return ++cancels_; };
        // The close request is merely counted. The form stays alive, so a test can go on using it
        // afterwards.
        services.closeWindow = [this] { ++closes_; };
        view_ = std::make_unique<COrderView>(services);
        view_->OnInitialUpdate();
        // The form has to be really shown, since the hot keys and the spin checks depend on
        // isVisible-style state, which is false for children of a hidden window.
        view_->show();
        view_->SetProductCode(u"CU2505");
    }

    // Looks the control up in the current form on each call, so the result is right even after
    // openView has replaced the form.
    QLineEdit *edit(uint32_t id) { return control<QLineEdit>(view_.get(), id); }
    // Gives the text of the latest message box, or an empty string when none has appeared.
    QString shown() const { return boxes_.shown.empty() ? QString() : boxes_.shown.back().text; }
    // Expected messages are loaded by their resource number, so the tests hold no copy of the
    // wording.
    static QString text(uint32_t id) { return QString::fromStdU16String(LoadResString(id)); }

    CTradingDataStore store_;
    tagGENERALSETTINGS settings_{};
    RecordingMessageBoxes boxes_;
    std::vector<tagORDERREQUEST> sent_;
    int cancels_ = 0;
    int closes_ = 0;
    std::unique_ptr<COrderView> view_;
};

} // namespace

TEST_F(OrderViewTest, ProductFillsTheLastPriceRoundedToTheCent) {
    EXPECT_EQ(edit(1066)->text(), "CU2505");
    EXPECT_EQ(edit(1067)->text(), "68500.29");
    // The form's stored stop price has to be rounded like the visible text, not keep 68500.289.
    EXPECT_EQ(view_->m_form.esStopPrice, 68500.29);
}

// Each case spoils one condition of an otherwise good order and names the message that must stop
// it. XX9999 also has no trading state, so getting 715 and not 811 shows that the product check
// runs before the state check.
TEST_F(OrderViewTest, ChecksStopTheOrderInTheirOrder) {
    struct Case {
        const char *name;
        std::function<void(OrderViewTest &)> arrange;
        uint32_t refusal;
    };
    const Case cases[] = {
        {"no order access", [](OrderViewTest &t) { t.store_.orderRightCount = 0; }, 643},
        {"login and trading stopped", [](OrderViewTest &t) { t.store_.account.usageLevel = 2; }, 645},
        {"three decimals", [](OrderViewTest &t) { t.edit(1067)->setText("68500.123"); }, 712},
        {"unknown product before its state", [](OrderViewTest &t) { t.edit(1066)->setText("XX9999"); }, 715},
        {"product not trading", [](OrderViewTest &t) { t.edit(1066)->setText("AL2505"); }, 811},
        {"quantity 0", [](OrderViewTest &t) { t.edit(1068)->setText("0"); }, 714},
        {"negative quantity", [](OrderViewTest &t) { t.edit(1068)->setText("-4"); }, 714},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous case spoiled. SetProductCode puts back the code and also the
        // price, which the three-decimals case had overwritten.
        store_.orderRightCount = 1;
        store_.account.usageLevel = 0;
        view_->SetProductCode(u"CU2505");
        edit(1068)->setText("1");
        c.arrange(*this);
        view_->OnBuyClicked();
        EXPECT_EQ(shown(), text(c.refusal));
        // sent_ is not cleared between cases, so one order that slips through fails its own case
        // and those after it.
        EXPECT_TRUE(sent_.empty());
    }
}

// A quantity over the limit leads to a question, not a refusal: 6 against a maximum of 5 is
// dropped on Cancel and sent unchanged on OK.
TEST_F(OrderViewTest, LimitQuestionsAnsweredBothWays) {
    settings_.maxQuantity = 5;
    edit(1068)->setText("6");
    boxes_.answer = IDCANCEL;
    view_->OnSellClicked();
    EXPECT_EQ(shown(), text(740));
    EXPECT_TRUE(sent_.empty());
    boxes_.answer = IDOK;
    view_->OnSellClicked();
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].quantity, 6u) << "a quantity above the maximum goes out once confirmed";
    // Side 0 is a sell and side 1 a buy. The condition "L" is what an order without a special
    // condition carries.
    EXPECT_EQ(sent_[0].side, 0u);
    EXPECT_STREQ(sent_[0].condition, "L");
}

TEST_F(OrderViewTest, ConfirmationSoundAndDialogAnsweredBothWays) {
    settings_.confirmText = 1;
    settings_.confirmSound = 1;
    RecordingSoundPlayer sounds;
    setSoundPlayer(&sounds);
    // The refusal comes first, so the count in sent_ goes from 0 to 1 without being cleared.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        QString confirmation;
        // The timer must be armed before the click. OnBuyClicked does not return while the modal
        // dialog is open, and the callback runs inside the dialog's own event loop, where it reads
        // the text and closes it.
        QTimer::singleShot(0, [&] {
            auto *dialog = dynamic_cast<CAddOrderConfirmDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            confirmation = dialog->Text();
            dialog->done(yes ? QDialog::Accepted : QDialog::Rejected);
        });
        view_->OnBuyClicked();
        EXPECT_TRUE(confirmation.contains("CU2505")) << confirmation.toStdString();
        EXPECT_EQ(sent_.size(), yes ? 1u : 0u);
    }
    // The sound is played once for each question, including the one answered with no.
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Confirm.WAV", "Confirm.WAV"}));
    // sounds is a local object, so the player must be unset before it goes out of scope.
    setSoundPlayer(nullptr);
}

// Plus acts as Buy and Minus as Sell while the focus is in an edit. The count in sent_ grows 1, 2
// and then stands still once the side is locked or the keys are off.
TEST_F(OrderViewTest, HotKeysPressOnlyVisibleButtons) {
    QTest::keyClick(edit(1066), Qt::Key_Plus);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].side, 1u);
    QTest::keyClick(edit(1067), Qt::Key_Minus);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1].side, 0u);
    EXPECT_EQ(edit(1067)->text(), "68500.29") << "the key never reaches the edit";

    view_->OnPanelSide(COND_ENHANCED_STOP, PanelSide::Sell);
    auto *list = control<QComboBox>(view_.get(), 1074);
    list->setCurrentIndex(list->findData(int(COND_ENHANCED_STOP)));
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // handler is called directly.
    view_->OnConditionChosen();
    view_->OnPanelSide(COND_ENHANCED_STOP, PanelSide::Sell);
    QTest::keyClick(edit(1066), Qt::Key_Plus);
    EXPECT_EQ(sent_.size(), 2u) << "Buy is locked away by the sell side";

    // The form reads the setting through its pointer at the moment of the key press, so the change
    // works on an open form. Minus belongs to the side still selected, so the lock on Buy does not
    // explain the silence.
    settings_.tradeHotKeys = 0;
    QTest::keyClick(edit(1066), Qt::Key_Minus);
    EXPECT_EQ(sent_.size(), 2u) << "hot keys off";
}

// Loading fills the entry fields from the order, and the modification is then checked against its
// outstanding quantity. An outstanding buy of 4 allows 3 but refuses 5.
TEST_F(OrderViewTest, LoadedOrderIgnoresHotKeysAndModifiesWithinItsOutstanding) {
    tagORDERRECORD order{};
    platform::copyField8(order.orderId, "ORDER-7");
    platform::copyField(order.code, u"CU2505");
    // The stop is 69000 and the order price 69002, so the form has to work out a chase of 69002 -
    // 69000 = 2.
    platform::copyField(order.condition, u"E(1,69000,0,N,1)");
    order.buyOutstanding = 4;
    order.price = 69002;
    view_->LoadOrder(order);
    EXPECT_EQ(edit(1148)->text(), "2") << "the chase from the price 2 above the stop";
    EXPECT_EQ(edit(1068)->text(), "4");
    EXPECT_EQ(edit(1067)->text(), "69002.00");

    QTest::keyClick(edit(1067), Qt::Key_Plus);
    EXPECT_TRUE(sent_.empty()) << "a loaded order never sends a new order by key";

    // One more than the outstanding 4: refused with a message, nothing is sent and the form does
    // not ask to be closed.
    edit(1068)->setText("5");
    view_->ModifyOrderFromEntry();
    EXPECT_EQ(shown(), text(745));
    EXPECT_TRUE(sent_.empty());

    edit(1068)->setText("3");
    view_->ModifyOrderFromEntry();
    ASSERT_EQ(sent_.size(), 1u);
    // The request names the order it replaces, and its side 1 comes from the buy quantity of the
    // loaded order, as no button was pressed.
    EXPECT_STREQ(sent_[0].modifiedOrderNo, "ORDER-7");
    EXPECT_EQ(sent_[0].side, 1u);
    EXPECT_EQ(sent_[0].quantity, 3u);
    // A count of exactly 1 also shows that the refused attempt above did not request a close.
    EXPECT_EQ(closes_, 1);

    view_->SetProductCode(u"AL2505");
    EXPECT_EQ(edit(1066)->text(), "CU2505") << "a loaded order keeps its product";
}

TEST_F(OrderViewTest, LockedFormKeepsItsProduct) {
    // Checking this button locks the form to CU2505. Another product is then ignored, whether it
    // comes alone or with a price and quantity.
    control<QAbstractButton>(view_.get(), 1059)->setChecked(true);
    view_->SetProductCode(u"AL2505");
    EXPECT_EQ(edit(1066)->text(), "CU2505");
    // A price that differs from the last one, so that the refresh by the next call can be seen.
    edit(1067)->setText("1");
    view_->SetProductCode(u"CU2505");
    EXPECT_EQ(edit(1067)->text(), "68500.29") << "its own product refreshes the price";
    view_->SetProductAndPrice(u"AL2505", 3, 20001);
    EXPECT_EQ(edit(1066)->text(), "CU2505");
}

TEST_F(OrderViewTest, PriceHandOverRoundsAndCapsTheQuantity) {
    settings_.depthAuto = 1;
    settings_.maxQuantity = 10;
    // Both values are adjusted on the way in: the price 0.289 becomes 0.29, and the quantity 25 is
    // cut to the maximum of 10.
    view_->SetProductAndPrice(u"CU2505", 25, 0.289);
    EXPECT_EQ(edit(1067)->text(), "0.29");
    EXPECT_EQ(edit(1068)->text(), "10");
    view_->SetProductAndPrice(u"CU2505", 3, 0);
    EXPECT_EQ(edit(1067)->text(), "0.29") << "a price of 0 changes nothing";
}

// The order price follows from stop and chase by side: a buy gives 68000 + 5 = 68005 and a sell
// 68000 - 5 = 67995. Changing from one side to the other needs no Escape in between.
TEST_F(OrderViewTest, EnhancedStopSideSetsThePrice) {
    auto *list = control<QComboBox>(view_.get(), 1074);
    list->setCurrentIndex(list->findData(int(COND_ENHANCED_STOP)));
    view_->OnConditionChosen();
    edit(1147)->setText("68000");
    edit(1148)->setText("5");
    view_->OnPanelSide(COND_ENHANCED_STOP, PanelSide::Buy);
    EXPECT_EQ(edit(1067)->text(), "68005");
    view_->OnPanelSide(COND_ENHANCED_STOP, PanelSide::Sell);
    EXPECT_EQ(edit(1067)->text(), "67995");
    QTest::keyClick(edit(1066), Qt::Key_Escape);
    EXPECT_FALSE(control<QRadioButton>(view_.get(), 1143)->isChecked()) << "Escape gives both buttons back";
    EXPECT_TRUE(platform::ui::findControl(view_.get(), 1042)->isVisible());
}

// Time to Send starts at the present moment; a moment already past is refused with a message.
TEST_F(OrderViewTest, TimeToSendStartsNowAndRefusesThePast) {
    auto *list = control<QComboBox>(view_.get(), 1074);
    list->setCurrentIndex(list->findData(int(COND_TIME_TO_SEND)));
    view_->OnConditionChosen();
    auto *date = control<QDateTimeEdit>(view_.get(), 1135);
    auto *time = control<QDateTimeEdit>(view_.get(), 1136);
    ASSERT_TRUE(date && time);
    EXPECT_EQ(date->date(), QDate::currentDate());
    // A minute of tolerance, because the clock runs on between opening the panel and this check.
    EXPECT_LE(std::abs(time->time().secsTo(QTime::currentTime())), 60);
    // The date moves by whole days, so yesterday is past and tomorrow is ahead at whatever time of
    // day the test runs.
    date->setDate(QDate::currentDate().addDays(-1));
    edit(1068)->setText("1");
    view_->OnBuyClicked();
    EXPECT_EQ(shown(), CurrentMessageText(kSendTimePassedText));
    EXPECT_TRUE(sent_.empty());
    date->setDate(QDate::currentDate().addDays(1));
    view_->OnBuyClicked();
    EXPECT_EQ(sent_.size(), 1u);
}

// Bull & Bear's three figures are prices on the product's step (10 for this CU2505), shown whole
// inside the window.
TEST_F(OrderViewTest, BullAndBearFiguresLieOnThePriceStepAndFit) {
    // The message is built by hand: 8 bytes of header with the entry count at offset 4, then the
    // entries from offset 8.
    std::vector<uint8_t> body(8 + sizeof(store::ReqexParamEntry), 0);
    body[4] = 1; // one entry
    store::ReqexParamEntry entry{};
    std::strcpy(entry.code, "CU2505");
    entry.multiplier = 5;
    entry.priceStep = 10;
    // Copied bytewise, since the entry is placed at an offset inside a plain byte vector.
    std::memcpy(body.data() + 8, &entry, sizeof entry);
    ASSERT_EQ(store_.ApplyReqexParams(body.data(), body.size()), 1);
    auto *list = control<QComboBox>(view_.get(), 1074);
    list->setCurrentIndex(list->findData(int(COND_BULL_BEAR)));
    view_->OnConditionChosen();
    edit(1168)->setText("2");
    // The side has to be chosen after the edit is filled and before the prices are updated, or the
    // chase of 2 would not be in the figures.
    view_->OnPanelSide(COND_BULL_BEAR, PanelSide::Buy); // reads the form
    view_->UpdateBullBearPrices(68860);
    // From 68860 with a step of 10: one step up for the take profit gives 68870, one step down for
    // the stop loss 68850, and the chase of two steps below that 68830.
    const std::pair<uint32_t, const char *> figures[] = {{1191, "68870.00"}, {1192, "68850.00"}, {1193, "68830.00"}};
    for (const auto &[id, text] : figures) {
        auto *label = control<QLabel>(view_.get(), id);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), text);
        // sizeHint is the width the text needs, so a label narrower than that would cut it off.
        EXPECT_LE(label->sizeHint().width(), label->width()) << id << " shows its whole text";
        EXPECT_LE(label->geometry().right(), view_->width()) << id << " stays inside the window";
    }
    edit(1068)->setText("1");
    view_->OnBuyClicked();
    ASSERT_EQ(sent_.size(), 1u);
    // The condition carries distances in price, not in steps: 1 and 1 become 10 and 10, and the
    // chase of 2 becomes 20.
    EXPECT_STREQ(sent_[0].condition, "B(1,10,10,20,Y)");
}

// The open and close buttons act as one radio group, by mouse and by Space, in the normal and the
// Enhanced Stop modes: the order carries the flag of the button last clicked.
TEST_F(OrderViewTest, OpenAndCloseButtonsSetTheOrdersOpenFlag) {
    auto *open = control<QRadioButton>(view_.get(), 1222);
    auto *close = control<QRadioButton>(view_.get(), 1223);
    struct Click {
        QRadioButton *button;
        bool bySpace;
        uint32_t openFlag;
    };
    // The list changes sides by both mouse and Space, and it also clicks close twice in a row,
    // which must leave it chosen and not switch it off.
    const Click clicks[] = {{close, false, 0}, {open, false, 1}, {close, true, 0}, {close, false, 0}, {open, true, 1}};
    for (const bool enhancedStop : {false, true}) {
        SCOPED_TRACE(enhancedStop ? "Enhanced Stop" : "normal");
        if (enhancedStop) {
            auto *list = control<QComboBox>(view_.get(), 1074);
            list->setCurrentIndex(list->findData(int(COND_ENHANCED_STOP)));
            view_->OnConditionChosen();
            edit(1147)->setText("68000");
            edit(1148)->setText("5");
            // Choosing the sell side locks Buy, which is why the orders below are sent with Sell
            // in both modes.
            view_->OnPanelSide(COND_ENHANCED_STOP, PanelSide::Sell);
        }
        for (const Click &click : clicks) {
            if (click.bySpace) {
                click.button->setFocus();
                QTest::keyClick(click.button, Qt::Key_Space);
            } else {
                QTest::mouseClick(click.button, Qt::LeftButton);
            }
            EXPECT_EQ(open->isChecked(), click.openFlag == 1);
            EXPECT_EQ(close->isChecked(), click.openFlag == 0);
            // Cleared for each click, so the single order found below is the one sent after that
            // click.
            sent_.clear();
            edit(1068)->setText("1");
            view_->OnSellClicked();
            ASSERT_EQ(sent_.size(), 1u);
            EXPECT_EQ(sent_[0].openClose, click.openFlag);
        }
    }
}

// Each spin steps its own edit as the user sees it, stays within its bound and, for the Enhanced
// Stop and OCO panels, moves the price that stop ± chase gives.
TEST_F(OrderViewTest, SpinsStepTheirEditsWithinTheirBounds) {
    // One row is one step of one spin: before is typed into the edit, the spin is stepped up or
    // down, and after is the text expected.
    struct Case {
        const char *name;
        int32_t condition;
        std::function<void(OrderViewTest &)> arrange;
        uint32_t spin, edit;
        const char *before;
        bool up;
        const char *after;
        uint32_t alsoId = 0; // another control the step changes (or must leave)
        // Null skips the second check, whereas an empty string is a real expectation: the label
        // must still be blank.
        const char *also = nullptr;
    };
    auto none = [](OrderViewTest &) {};
    // These helpers click the button that opens the spin to the user; the visible-and-enabled
    // check below fails for a spin that is still shut.
    auto trigger = [](OrderViewTest &t) { control<QAbstractButton>(t.view_.get(), 1169)->click(); };
    auto trailing = [](OrderViewTest &t) { control<QAbstractButton>(t.view_.get(), 1149)->click(); };
    // Starts from 100 + 5 = 105, so one step on either the stop or the chase gives 106.
    auto esBuy = [](OrderViewTest &t) {
        t.edit(1147)->setText("100");
        t.edit(1148)->setText("5");
        t.view_->OnPanelSide(COND_ENHANCED_STOP, PanelSide::Buy);
    };
    // For a sell the chase is subtracted, so the two spins move the limit in opposite ways: 101 -
    // 2 = 99, but 100 - 3 = 97.
    auto ocoSell = [](OrderViewTest &t) {
        t.edit(1158)->setText("100");
        t.edit(1050)->setText("2");
        t.view_->OnPanelSide(COND_OCO, PanelSide::Sell);
    };
    auto bull = [](OrderViewTest &t) { t.view_->OnPanelSide(COND_BULL_BEAR, PanelSide::Buy); };
    auto maxTen = [](OrderViewTest &t) { t.settings_.maxQuantity = 10; };
    // A result under the lower bound is set to the bound: 1.1 - 0.2 = 0.9 becomes 1, and 0.5
    // stepped up gives 1, not 0.7. The Bull & Bear rows expect blank figures because no price
    // update has reached the new form.
    const Case cases[] = {
        {"price up 0.2", COND_NORMAL, none, 1069, 1067, "68500.29", true, "68500.49"},
        {"price down stops at 1", COND_NORMAL, none, 1069, 1067, "1.1", false, "1"},
        {"price below 1 becomes 1", COND_NORMAL, none, 1069, 1067, "0.5", true, "1"},
        {"quantity up", COND_NORMAL, none, 1070, 1068, "5", true, "6"},
        {"quantity never below 1", COND_NORMAL, none, 1070, 1068, "1", false, "1"},
        {"quantity 0 becomes 1", COND_NORMAL, none, 1070, 1068, "0", false, "1"},
        {"quantity held at the maximum", COND_NORMAL, maxTen, 1070, 1068, "10", true, "10"},
        {"trigger price up from 0", COND_NORMAL, trigger, 1071, 1076, "0", true, "1"},
        {"trigger price down 0.2", COND_NORMAL, trigger, 1071, 1076, "3", false, "2.8"},
        {"stop up 1 moves the price", COND_ENHANCED_STOP, esBuy, 1053, 1147, "100", true, "101", 1067, "106"},
        {"stop down stops at 1", COND_ENHANCED_STOP, none, 1053, 1147, "1.5", false, "1"},
        {"chase up moves the price", COND_ENHANCED_STOP, esBuy, 1152, 1148, "5", true, "6", 1067, "106"},
        {"chase never below 0", COND_ENHANCED_STOP, none, 1152, 1148, "0", false, "0"},
        {"step up", COND_ENHANCED_STOP, trailing, 1153, 1151, "1", true, "2"},
        {"step never below 1", COND_ENHANCED_STOP, trailing, 1153, 1151, "1", false, "1"},
        {"OCO stop up moves the limit", COND_OCO, ocoSell, 1055, 1158, "100", true, "101", 1194, "99.00"},
        {"OCO chase up moves the limit", COND_OCO, ocoSell, 1054, 1050, "2", true, "3", 1194, "97.00"},
        {"OCO chase never below 0", COND_OCO, none, 1054, 1050, "0", false, "0"},
        {"take profit never below 1", COND_BULL_BEAR, bull, 1139, 1166, "1", false, "1", 1191, ""},
        {"stop loss up", COND_BULL_BEAR, bull, 1140, 1167, "1", true, "2", 1192, ""},
        {"stop chase never below 0", COND_BULL_BEAR, bull, 1141, 1168, "0", false, "0", 1193, ""},
        {"stop chase up", COND_BULL_BEAR, bull, 1141, 1168, "0", true, "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the maximum of 10 set by one of the rows. The new form then drops the panel, side
        // and texts of the row before.
        settings_.maxQuantity = 0;
        openView();
        auto *list = control<QComboBox>(view_.get(), 1074);
        list->setCurrentIndex(list->findData(int(c.condition)));
        view_->OnConditionChosen();
        c.arrange(*this);
        auto *spin = control<QSpinBox>(view_.get(), c.spin);
        ASSERT_NE(spin, nullptr);
        // stepUp and stepDown work from code even on a hidden or disabled spin, so this must be
        // checked separately.
        ASSERT_TRUE(spin->isVisible() && spin->isEnabled()) << "the user can reach the spin";
        edit(c.edit)->setText(c.before);
        c.up ? spin->stepUp() : spin->stepDown();
        EXPECT_EQ(edit(c.edit)->text(), c.after);
        if (c.also) {
            // Reading the property by name works for edits and labels alike, as both have a text
            // property in Qt.
            EXPECT_EQ(control<QWidget>(view_.get(), c.alsoId)->property("text").toString(), c.also);
        }
    }
}

// The price and quantity spins are 5 pixels wider and taller than the template places them, at
// the template's place.
TEST_F(OrderViewTest, PriceAndQuantitySpinsAreEnlarged) {
    // This form never gets OnInitialUpdate, so its controls still have the template's geometry and
    // serve as the measure for the opened form.
    COrderView bare(COrderView::Services{});
    for (uint32_t id : {1069u, 1070u}) {
        const QRect placed = findControl(&bare, id)->geometry();
        const QRect shown = findControl(view_.get(), id)->geometry();
        EXPECT_EQ(shown.topLeft(), placed.topLeft()) << id;
        EXPECT_EQ(shown.size(), placed.size() + QSize(5, 5)) << id;
    }
}
