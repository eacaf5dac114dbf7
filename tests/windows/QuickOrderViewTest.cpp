// The quick order window under the offscreen platform: captions from quotes and a chosen book
// level, the four buttons and their checks, the level chooser, the function keys, the caption
// buttons and the saved state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "Quorvex/shell/gui/ColorBtn.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/FrameTable.h"
#include "Quorvex/windows/orders/OrderChecks.h"
#include "Quorvex/windows/market/ProductPickers.h"
#include "Quorvex/windows/orders/QuickOrderFrm.h"
#include "Quorvex/windows/TradingWindows.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/windows/PickerStore.h"

using platform::ui::control;

namespace {

constexpr char16_t kCode[] = u"CU2503";

// Records whether a key press reached the widget it was sent to.
class KeySeen : public QObject {
public:
    // Counts the presses that got as far as this filter; one stopped earlier leaves the number
    // unchanged.
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        // Returning false lets the event go on to the widget, so watching does not change what the
        // key does.
        return false;
    }
};

// Opens one quick order window on a small store of two products. The window's orders land in sent_
// and its message boxes in boxes_, so a test acts through the controls and then reads those two
// lists.
class QuickOrderTest : public testing::Test {
protected:
    // Products, rights, a quote and the MDI area are all in place before the window is opened.
    // Each test therefore starts on CU2503 with bid 68500 and ask 68510, while CU2505 has neither
    // quote nor book.
    void SetUp() override {
        // The recorder answers boxes itself, so a refusal or a question cannot stop the test
        // waiting for a user.
        platform::ui::setMessageBoxes(&boxes_);
        picker_test::fillStore(store_, {{u"Metals", u"Metals-CU", kCode, PRODUCT_FUTURE, 0, ""},
                                        {u"Metals", u"Metals-CU", u"CU2505", PRODUCT_FUTURE, 0, ""}});
        setRights({u"Order Access"}, {});
        setQuote(kCode, 68500, 68510, 68505);
        manager_.SetMdiArea(&area_);
        RegisterTradingFrame(manager_, WT_QUICKORDER, [this](CWindowManager &m) {
            // Tests change store_ and settings_ after this point and expect the open window to
            // notice, so the context has to refer to the fixture's own objects and not to copies.
            return new CQuickOrderFrm(m, QuickOrderContext{store_, settings_,
                                                           [this](const tagORDERREQUEST &r) {
                                                               // Stands in for the session: the request is kept for
                                                               // inspection and 1 is returned to the window.
                                                               sent_.push_back(r);
                                                               return 1;
                                                           },
                                                           [] { return COLORREF{0xE0E0E0}; }});
        });
        area_.resize(900, 700);
        area_.show();
        frame_ = dynamic_cast<CQuickOrderFrm *>(manager_.OpenWindowByType(WT_QUICKORDER));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use frame_
        // and view_ without checking them.
        ASSERT_NE(frame_, nullptr);
        view_ = frame_->View();
        view_->SetQuickProduct(kCode);
    }
    // The windows close while the store and the recorder still exist. The recorder is detached
    // afterwards, before boxes_ is destroyed and the global pointer would dangle.
    void TearDown() override {
        manager_.CloseAllWindows();
        platform::ui::setMessageBoxes(nullptr);
    }

    // The first list replaces the order rights and the second the administrative rights. An empty
    // list takes all rights of that kind away.
    void setRights(std::initializer_list<std::u16string_view> a, std::initializer_list<std::u16string_view> b) {
        const auto fill = [](std::unique_ptr<tagRIGHTNAME[]> &list, uint32_t &count,
                             std::initializer_list<std::u16string_view> names) {
            // One spare entry keeps the array non-empty when no names are given. make_unique
            // value-initializes the elements, so the spare one is zeroed.
            list = std::make_unique<tagRIGHTNAME[]>(names.size() + 1);
            count = 0;
            for (std::u16string_view name : names)
                platform::copyField(list[count++].name, name);
        };
        fill(store_.orderRights, store_.orderRightCount, a);
        fill(store_.adminRights, store_.adminRightCount, b);
    }
    // Changes the store without telling the window. A test that expects new captions has to
    // publish a Quote change as well, and a code not in the store changes nothing.
    void setQuote(std::u16string_view code, double bid, double ask, double last) {
        std::lock_guard<std::recursive_mutex> lock(store_.StoreLock());
        for (auto &p : store_.products)
            if (platform::fieldView(p->code) == code) {
                p->bid = bid;
                p->ask = ask;
                p->last = last;
                // State 2 passes the trading check, so a product given a quote here can also be
                // ordered.
                p->tradingState = 2;
            }
    }
    // A book of `levels` levels: bids 68500, 68490, ..., asks 68510, 68520, ...
    tagDEPTHBOOK &setBook(uint32_t levels) {
        std::lock_guard<std::recursive_mutex> lock(store_.StoreLock());
        // The new book replaces all others, so the reference returned by an earlier call is dead
        // after this line.
        store_.depthBooks.clear();
        auto book = std::make_unique<tagDEPTHBOOK>();
        *book = {};
        platform::copyField(book->code, kCode);
        for (uint32_t i = 0; i < levels; ++i) {
            book->bidPrice[i] = 68500 - 10.0 * i;
            book->askPrice[i] = 68510 + 10.0 * i;
        }
        book->bidCount = book->askCount = levels;
        store_.depthBooks.push_back(std::move(book));
        return *store_.depthBooks.back();
    }
    QString caption(uint32_t id) { return control<QPushButton>(view_, id)->text(); }
    QLineEdit *edit(uint32_t id) { return control<QLineEdit>(view_, id); }
    void setHotKeys(bool on) {
        // The box is clicked, and only when its state differs, so that the window's click handling
        // runs as it does for a user and a repeated call does not switch it back.
        auto *box = control<QCheckBox>(view_, 1048);
        if (box->isChecked() != on)
            box->click();
    }
    // Answers the level chooser that the click opens.
    void chooseLevel(uint32_t levelButton, uint32_t radio, int answer = QDialog::Accepted) {
        // The answer is queued before the click because the click runs the modal dialog and
        // returns only when it is closed. The timer then fires inside the dialog's own event loop.
        QTimer::singleShot(0, [radio, answer] {
            auto *dialog = dynamic_cast<CHitJoinSelectDlg *>(QApplication::activeModalWidget());
            // ASSERT_NE returns from this lambda alone, which is enough to avoid using a null
            // dialog.
            ASSERT_NE(dialog, nullptr);
            control<QRadioButton>(dialog, radio)->click();
            answer == QDialog::Accepted ? dialog->accept() : dialog->reject();
        });
        control<QPushButton>(view_, levelButton)->click();
    }
    // Returns the box texts in the order they were shown, so a comparison with an exact list also
    // proves that no further box appeared.
    std::vector<QString> shownTexts() const {
        std::vector<QString> texts;
        for (const auto &box : boxes_.shown)
            texts.push_back(box.text);
        return texts;
    }
    // Expected texts come from the string resources, so these checks do not depend on the wording.
    static QString text(uint32_t id) { return QString::fromStdU16String(LoadResString(id)); }

    // Declared first so that it is destroyed last; manager_ is built on it.
    CTradingDataStore store_;
    // Zeroed limits ask no questions, so orders pass silently unless a test sets a limit.
    tagGENERALSETTINGS settings_{};
    platform::ui::RecordingMessageBoxes boxes_;
    std::vector<tagORDERREQUEST> sent_;
    CWindowManager manager_{store_};
    QMdiArea area_;
    // Plain pointers to a window the manager opened; they must not be used after CloseAllWindows.
    CQuickOrderFrm *frame_ = nullptr;
    CQuickOrderView *view_ = nullptr;
};

} // namespace

// Follows the hit and join captions through a quote, a chosen level, a newer book and a product
// without prices. The first line of a caption carries the base, the second the order price after
// the points.
TEST_F(QuickOrderTest, CaptionsFollowTheQuoteAndAChosenBookLevel) {
    EXPECT_EQ(caption(1128), "追价买入 68500.00\n(追价至 68500.00)");
    EXPECT_EQ(caption(1107), "跟价卖出 68500.00\n(跟价至 68500.00)");
    // The title is set by a posted event, so it is still empty here and appears once the posted
    // events are delivered.
    EXPECT_EQ(frame_->windowTitle(), QString());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(frame_->windowTitle(), "快速交易指示 - CU2503");

    setQuote(kCode, 68490, 68520, 68500);
    // setQuote only wrote to the store; this notice makes the window take the new ask of 68520.
    store_.Changes().Publish(store::Change(store::Topic::Quote, kCode));
    EXPECT_EQ(caption(1109), "追价卖出 68520.00\n(追价至 68520.00)");

    // A3 for the hit group: both hit buttons start from the third ask, the points go back to 0.
    setBook(5);
    // Points other than 0 make the reset visible: if they survived, hit buy would show 68530 + 4 =
    // 68534 on its second line.
    edit(1124)->setText("4");
    chooseLevel(1192, 1105);
    EXPECT_EQ(control<QPushButton>(view_, 1192)->text(), "A3");
    EXPECT_EQ(edit(1124)->text(), "0");
    // The third ask of the book is 68510 + 2 * 10 = 68530.
    EXPECT_EQ(caption(1128), "追价买入 68530.00\n(追价至 68530.00)");
    EXPECT_EQ(caption(1109), "追价卖出 68530.00\n(追价至 68530.00)");
    // A new book moves them; the join group stays on the quote.
    tagDEPTHBOOK moved = setBook(5);
    // `moved` is a copy, so the store's book keeps its third ask at 68530. The 68600 in the
    // caption can only come from the book carried by the change.
    moved.askPrice[2] = 68600;
    store_.Changes().Publish(store::Change::Book(kCode, moved));
    EXPECT_EQ(caption(1128), "追价买入 68600.00\n(追价至 68600.00)");
    // Join buy starts from the quote's ask, which the earlier setQuote moved to 68520.
    EXPECT_EQ(caption(1108), "跟价买入 68520.00\n(跟价至 68520.00)");

    // A product without quote or book: names alone.
    view_->SetQuickProduct(u"CU2505");
    // The caption breaks into two lines only when it has prices, so a missing line break means
    // that the name stands alone.
    for (uint32_t id : {1128u, 1109u, 1108u, 1107u})
        EXPECT_EQ(control<QPushButton>(view_, id)->text().contains('\n'), false) << id;
    EXPECT_EQ(caption(1128), "追价买入");
}

// Checks the path from a button click to the finished request: side, price, lots, open flag,
// product code and condition.
TEST_F(QuickOrderTest, ButtonsSendAtTheirPriceAndNothingWithoutABase) {
    edit(1121)->setText("2");
    edit(1124)->setText("-3");
    control<QPushButton>(view_, 1128)->click(); // hit buy: bid - 3
    control<QPushButton>(view_, 1107)->click(); // join sell: bid + 0
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0].side, 1u);
    // Hit buy starts from the bid and adds its points: 68500 - 3 = 68497. Join sell has its own
    // points, still 0, and so goes out at 68500.
    EXPECT_EQ(sent_[0].price, 68497.0);
    EXPECT_EQ(sent_[0].quantity, 2u);
    // The open box has not been touched, so 1 is the window's initial choice.
    EXPECT_EQ(sent_[0].openClose, 1u);
    EXPECT_STREQ(sent_[0].code, "CU2503");
    EXPECT_STREQ(sent_[0].condition, "L");
    EXPECT_EQ(sent_[1].side, 0u);
    EXPECT_EQ(sent_[1].price, 68500.0);

    // No quote: the points alone make no price.
    view_->SetQuickProduct(u"CU2505");
    edit(1124)->setText("5");
    control<QPushButton>(view_, 1128)->click();
    // The count still stands at the two earlier orders, and the single box shows that the click
    // was refused and not ignored.
    EXPECT_EQ(sent_.size(), 2u);
    EXPECT_EQ(shownTexts(), std::vector<QString>{text(IDS_BAD_PRICE)});
}

// The same click is refused for a different reason each time, as the obstacles are taken away one
// by one in the order in which they are checked.
TEST_F(QuickOrderTest, RightsAreCheckedBeforeAnyQuestion) {
    // Five lots against a limit of 1 would raise the quantity question, and confirmText is
    // switched on too. Both stay silent as long as the rights fail.
    settings_.maxQuantity = 1;
    settings_.confirmText = 1;
    edit(1121)->setText("5");
    setRights({}, {});
    control<QPushButton>(view_, 1128)->click();
    EXPECT_EQ(shownTexts(), std::vector<QString>{text(IDS_NO_ORDER_ACCESS)}) << "no quantity question first";
    setRights({u"Order Access"}, {});
    // The order right is back, but this usage level blocks the account with message 646, again
    // ahead of the quantity question.
    store_.account.usageLevel = 3;
    // Cleared before each further click so that the expected list holds the boxes of that click
    // alone.
    boxes_.shown.clear();
    control<QPushButton>(view_, 1128)->click();
    EXPECT_EQ(shownTexts(), std::vector<QString>{text(646)});
    store_.account.usageLevel = 0;
    boxes_.shown.clear();
    // With the rights in order the quantity question finally appears. Cancelling it ends the
    // order, so no second box follows and nothing is sent.
    boxes_.answer = platform::ui::IDCANCEL;
    control<QPushButton>(view_, 1128)->click();
    EXPECT_EQ(shownTexts(), std::vector<QString>{text(IDS_OVER_MAX_QUANTITY)});
    EXPECT_TRUE(sent_.empty());
}

// The box is left unticked on purpose. The first order goes out with openClose 0, and after the
// right is granted the same unticked box, now hidden, must no longer count.
TEST_F(QuickOrderTest, AutoOpenUsersSendOpenOrdersWithTheBoxHidden) {
    control<QCheckBox>(view_, 1047)->click(); // open off
    control<QPushButton>(view_, 1128)->click();
    setRights({u"Order Access"}, {u"Auto Open"});
    // The rights were changed directly in the store, so the controls have to be refreshed for the
    // box to disappear.
    view_->UpdateControls();
    // isVisibleTo asks whether the box would show if the view did, so the result does not depend
    // on the state of the outer windows.
    EXPECT_FALSE(control<QCheckBox>(view_, 1047)->isVisibleTo(view_));
    control<QPushButton>(view_, 1128)->click();
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0].openClose, 0u);
    EXPECT_EQ(sent_[1].openClose, 1u);
}

// Uses the join group: button 1193 chooses its level and edit 1130 holds its points.
TEST_F(QuickOrderTest, ChooserKeepsOrResetsThePoints) {
    setBook(5);
    edit(1130)->setText("7");
    chooseLevel(1193, 1115); // the current price keeps them
    EXPECT_EQ(edit(1130)->text(), "7");
    chooseLevel(1193, 1110, QDialog::Rejected); // cancel changes nothing
    // After a cancel the button still bears the current price's name, not B3, although the radio
    // button had been clicked.
    EXPECT_EQ(control<QPushButton>(view_, 1193)->text(), text(758));
    EXPECT_EQ(edit(1130)->text(), "7");
    chooseLevel(1193, 1110); // B3
    EXPECT_EQ(control<QPushButton>(view_, 1193)->text(), "B3");
    EXPECT_EQ(edit(1130)->text(), "0");
    // B3 is 68500 - 2 * 10 = 68480, and with the points back at 0 both lines show it.
    EXPECT_EQ(caption(1108), "跟价买入 68480.00\n(跟价至 68480.00)");
    // A level the book does not hold sends nothing.
    setBook(2);
    // setBook does not notify the window, so B3 is chosen again after the book has shrunk. Two
    // levels leave the third bid at 0, which is no base.
    chooseLevel(1193, 1110);
    control<QPushButton>(view_, 1108)->click();
    EXPECT_TRUE(sent_.empty());
}

// Covers both ways in, a key press on a control inside the window and the view's OnHotKey, with
// the hot keys off and on.
TEST_F(QuickOrderTest, FunctionKeysSendAtTheBookOnlyWithHotKeysOn) {
    setBook(5);
    QLineEdit *lots = edit(1121);
    KeySeen seen;
    // The filter sits on the control itself, so it tells whether a press reached the control or
    // was taken before.
    lots->installEventFilter(&seen);
    QTest::keyClick(lots, Qt::Key_F1);
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(seen.presses, 1) << "with the hot keys off F1 reaches the control";
    // The virtual key code travels in the high word of the argument. A result of 0 says the key
    // was not handled, here because the hot keys are off.
    EXPECT_EQ(view_->OnHotKey(0x79u << 16), 0);

    setHotKeys(true);
    EXPECT_TRUE(control<QLabel>(view_, 1126)->isVisibleTo(view_));
    QTest::keyClick(lots, Qt::Key_F1);
    EXPECT_EQ(seen.presses, 1) << "the key is swallowed";
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].side, 1u);
    EXPECT_EQ(sent_[0].price, 68500.0) << "F1 buys at the best bid";
    QTest::keyClick(lots, Qt::Key_F7);
    // F7 is the second sell key, index 1, so its price is 68510 + 10 = 68520.
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1].side, 0u);
    EXPECT_EQ(sent_[1].price, 68520.0) << "F7 sells at the second ask";
    // F10 through the main frame's hot key: one sell at the fifth ask.
    EXPECT_EQ(frame_->View()->OnHotKey(0x79u << 16), 1);
    // F10 is index 4 on the ask side, 68510 + 4 * 10 = 68550. The exact count shows that one hot
    // key makes one order.
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(sent_[2].side, 0u);
    EXPECT_EQ(sent_[2].price, 68550.0);
    // 0x41 is the letter A. It is declined even with the hot keys on, so ordinary typing is not
    // taken for an order.
    EXPECT_EQ(view_->OnHotKey(0x41u << 16), 0);

    // No such level: 712; no book: 715; nothing sent.
    setBook(3);
    // F5 wants the fifth bid of a book with three, so its price is 0 and the price check refuses
    // it.
    QTest::keyClick(lots, Qt::Key_F5);
    {
        std::lock_guard<std::recursive_mutex> lock(store_.StoreLock());
        // The lock is held only for the change and released before the next key press, which makes
        // the window read the store.
        store_.depthBooks.clear();
    }
    QTest::keyClick(lots, Qt::Key_F2);
    EXPECT_EQ(sent_.size(), 3u);
    EXPECT_EQ(shownTexts(), (std::vector<QString>{text(IDS_BAD_PRICE), text(IDS_UNKNOWN_PRODUCT)}));
}

// Lots stop at 1 going down, since an order needs at least one; points may cross zero because a
// negative distance is meaningful.
TEST_F(QuickOrderTest, SpinsKeepLotsAboveZeroAndPointsFree) {
    edit(1121)->setText("1");
    view_->OnLotsSpin(-1);
    EXPECT_EQ(edit(1121)->text(), "1");
    view_->OnLotsSpin(1);
    EXPECT_EQ(edit(1121)->text(), "2");
    edit(1124)->setText("0");
    // The first argument selects the hit group, the second is the step.
    view_->OnPointsSpin(true, -1);
    EXPECT_EQ(edit(1124)->text(), "-1");
    // The spin updates the caption at once: the base stays 68500 and the order price becomes 68500
    // - 1 = 68499.
    EXPECT_EQ(caption(1128), "追价买入 68500.00\n(追价至 68499.00)");
}

// Caption button 3 switches between heights 250 and 400, and its second argument of 1 expands.
// Button 2 opens the product dialog.
TEST_F(QuickOrderTest, CaptionButtonsCollapseAndPickAProductEvenWhenLocked) {
    EXPECT_EQ(frame_->size(), QSize(320, 250));
    frame_->OnHitCaptionButton(3, 1);
    EXPECT_EQ(frame_->size(), QSize(320, 400));
    EXPECT_EQ(frame_->m_collapsed, 0);
    frame_->OnHitCaptionButton(3, 0);
    EXPECT_EQ(frame_->size(), QSize(320, 250));

    // The lock disables the code field in the window, which leaves the caption button's dialog as
    // the way to another product.
    control<QCheckBox>(view_, 1119)->click();
    EXPECT_TRUE(frame_->IsProductLocked());
    EXPECT_FALSE(edit(1118)->isEnabled());
    // Queued first, because OnHitCaptionButton below does not return until the dialog has closed.
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<CInputProductDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Control ids are local to a dialog: 1047 here shows the lock, whereas in the quick order
        // window the same id is the open box.
        EXPECT_TRUE(control<QCheckBox>(dialog, 1047)->isChecked());
        // Typed in lower case to show that the code is matched to CU2505 regardless of case.
        control<QLineEdit>(dialog, 1112)->setText("cu2505");
        control<QPushButton>(dialog, 1)->click();
    });
    frame_->OnHitCaptionButton(2, 1);
    EXPECT_EQ(frame_->GetProductCode(), u"CU2505");
    EXPECT_TRUE(frame_->IsProductLocked());
}

// Takes the state through its binary form and into a second window, so saving, the blob and
// loading are tested together.
TEST_F(QuickOrderTest, StateKeepsLockCodeAndTheExpandedHeight) {
    // Expanded and locked both differ from the initial state, so the second window cannot match by
    // its defaults.
    frame_->OnHitCaptionButton(3, 1);
    control<QCheckBox>(view_, 1119)->click();
    CTagValueStore written;
    frame_->SaveWindowState(written);
    CTagValueStore read;
    // The blob is read back through a separate store, so the values found there have been through
    // the written bytes.
    read.SetReadBlob(written.WriteBlob(), written.WriteSize());
    int32_t lock = 0;
    ASSERT_TRUE(FindExact(read, WST_PRODUCT_LOCK, lock));
    EXPECT_EQ(lock, 1);

    // This window is given no product, lock or height by the test; what it shows afterwards comes
    // from LoadWindowState.
    auto *other = dynamic_cast<CQuickOrderFrm *>(manager_.OpenWindowByType(WT_QUICKORDER));
    other->LoadWindowState(read);
    EXPECT_EQ(other->GetProductCode(), u"CU2503");
    EXPECT_TRUE(other->IsProductLocked());
    EXPECT_EQ(other->size(), QSize(320, 400));
    EXPECT_EQ(other->m_collapsed, 0);
}
