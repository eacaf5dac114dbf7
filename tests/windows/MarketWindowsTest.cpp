// The price depth, long price depth, ticker and trade statistics windows under the offscreen
// platform, each made by its factory in a window manager with a data store of the test's own:
// what the grids show, what clicks hand to an order window, the caption buttons' dialogs, the
// titles, the fan-outs and the saved states.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <mutex>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/shell/gui/FrameCommands.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/windows/TradingWindows.h"
#include "Quorvex/windows/WindowTitle.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/grid/GridModel.h"
#include "Quorvex/windows/market/LongPriceDepthFrm.h"
#include "Quorvex/windows/market/LongPriceDepthView.h"
#include "Quorvex/windows/market/PriceDepthFrm.h"
#include "Quorvex/windows/market/PriceDepthView.h"
#include "Quorvex/windows/market/ProductPickers.h"
#include "Quorvex/windows/market/SelTimeDlg.h"
#include "Quorvex/windows/market/TickerFrm.h"
#include "Quorvex/windows/market/TickerView.h"
#include "Quorvex/windows/market/TradeStatisticsFrm.h"
#include "Quorvex/windows/market/TradeStatisticsView.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/windows/LongDepthBytes.h"

using platform::ui::control;

namespace {

constexpr char16_t kCode[] = u"CU2503";
// Counted in 100-nanosecond ticks, as trade() takes 10'000'000 off for a second. A fixed now makes
// the age of a trade exact, so 61 seconds falls outside a one-minute window on any run.
constexpr uint64_t kNow = 133'000'000'000'000'000;

// An order window that records what the depth windows pass to it.
class RecordingOrderFrame : public CMDIChildFrame, public IOrderEntryFrame {
public:
    explicit RecordingOrderFrame(CWindowManager &manager) : CMDIChildFrame(manager, WT_ORDER) {}
    void SetProductAndPrice(const std::u16string &code, uint32_t quantity, double price) override {
        passed.push_back({code, quantity, price});
    }
    void LoadOrder(const tagORDERRECORD &) override {}
    struct Passed {
        std::u16string code;
        uint32_t quantity;
        double price;
    };
    std::vector<Passed> passed;
};

// Answers the modal dialog in front once it is open.
template <class Dialog> void answerModal(std::function<void(Dialog *)> answer) {
    // Has to be called before the code that opens the dialog: that call blocks in the dialog's own
    // event loop, and the zero timer fires there. The answer must close the dialog, or the blocked
    // call does not return.
    QTimer::singleShot(0, [answer] {
        auto *dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(dialog);
    });
}

class MarketWindowsTest : public testing::Test {
protected:
    void SetUp() override {
        platform::ui::setMessageBoxes(&boxes_);
        manager_.SetMdiArea(&area_);
        const auto services = [this] {
            return MarketWindowServices{store_,
                                        settings_,
                                        [](bool) {
                                            GridStyle style{};
                                            platform::copyField(style.font.lfFaceName, u"SimSun");
                                            style.font.lfHeight = -12;
                                            style.dataText = 0;
                                            style.tableBase = 0xFFFFFF;
                                            style.tableSecond = 0xEEEEEE;
                                            return style;
                                        },
                                        [] { return COLORREF{0x0000FF}; },
                                        [] { return COLORREF{0x008000}; },
                                        [this] { return now_; }};
        };
        RegisterTradingFrame(manager_, WT_PRICEDEPTH,
                             [services](CWindowManager &m) { return new CPriceDepthFrm(m, services()); });
        RegisterTradingFrame(manager_, WT_LONGPRICEDEPTH,
                             [services](CWindowManager &m) { return new CLongPriceDepthFrm(m, services()); });
        RegisterTradingFrame(manager_, WT_TICKER,
                             [services](CWindowManager &m) { return new CTickerFrm(m, services()); });
        RegisterTradingFrame(manager_, WT_TRADESTATISTICS,
                             [services](CWindowManager &m) { return new CTradeStatisticsFrm(m, services()); });
        manager_.RegisterFrameFactory(WT_ORDER, [](CWindowManager &m) { return new RecordingOrderFrame(m); });
        area_.resize(1400, 900);
        area_.show();
    }
    void TearDown() override {
        // Windows close first, while the recorder is still in place for a box raised on closing.
        // The reset must follow, as boxes_ dies with the fixture and the global pointer would
        // outlive it.
        manager_.CloseAllWindows();
        platform::ui::setMessageBoxes(nullptr);
    }

    // A second call for the same type opens another window, which the restore tests rely on. A
    // wrong or missing frame only records a failure and returns null.
    template <class Frame> Frame *open(uint32_t type) {
        auto *frame = dynamic_cast<Frame *>(manager_.OpenWindowByType(type));
        EXPECT_NE(frame, nullptr);
        return frame;
    }
    // 3 bids from 100 down with 10, 20, 30 lots; 5 asks from 101 up with 11 to 15 lots.
    static tagDEPTHBOOK book(std::u16string_view code = kCode, uint32_t bids = 3, uint32_t asks = 5) {
        auto b = std::make_unique<tagDEPTHBOOK>();
        std::memset(b.get(), 0, sizeof(tagDEPTHBOOK));
        platform::copyField(b->code, code);
        for (uint32_t i = 0; i < bids; ++i) {
            b->bidPrice[i] = 100.0 - i;
            b->bidQty[i] = 10 * (i + 1);
        }
        for (uint32_t i = 0; i < asks; ++i) {
            b->askPrice[i] = 101.0 + i;
            b->askQty[i] = 11 + i;
        }
        b->bidCount = bids;
        b->askCount = asks;
        return *b;
    }
    // A trade of the product `secondsAgo` before now, through the store as a quote brings it.
    void trade(double price, uint32_t quantity, uint64_t secondsAgo = 0) {
        tagPRODUCTRECORD quote{};
        platform::copyField(quote.code, kCode);
        quote.last = price;
        quote.lastQty = quantity;
        platform::copyField(quote.tradeTimeText, u"10:31:05");
        store_.AddTickerEntry(quote);
        // The store is given the trade first and its receive time is set back afterwards: 61
        // seconds gives kNow - 610'000'000. Anything computed from the age during the add sees the
        // earlier stamp, so a test that needs ages publishes another change once the trades are
        // in.
        for (auto &series : store_.tickerSeries)
            if (platform::fieldView(series->code) == kCode)
                series->entries.back().received = kNow - secondsAgo * 10'000'000;
    }
    static QString cell(CGridCtrl *grid, int row, int col) { return grid->GetItemText(row, col); }
    static QString text(uint32_t id) { return QString::fromUtf16(platform::ui::resources().string(id)); }
    // Double-clicks a cell: the grid moves its focus there and posts WDG_DBLHIT to the frame.
    static void doubleClick(CGridCtrl *grid, int row, int col) {
        grid->SetFocusCell(row, col);
        grid->OnDoubleClick();
        // Delivers the posted hit now, so the order window has its call when this returns and
        // tests can check it on the next line.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    RecordingOrderFrame *orderWindow() { return open<RecordingOrderFrame>(WT_ORDER); }
    // The frame's saved state, read back as a desktop file's blob is.
    static std::unique_ptr<CTagValueStore> savedState(CMDIChildFrame *frame) {
        CTagValueStore saved;
        frame->SaveWindowState(saved);
        auto read = std::make_unique<CTagValueStore>();
        // Goes through the written bytes, so a field that is saved but cannot be read back fails
        // the test that restores it.
        read->SetReadBlob(saved.WriteBlob(), saved.WriteSize());
        return read;
    }

    CTradingDataStore store_;
    tagGENERALSETTINGS settings_{};
    uint64_t now_ = kNow;
    platform::ui::RecordingMessageBoxes boxes_;
    // Built from store_, so it stands after it: members are made in this order and destroyed in
    // reverse, and the store outlives the manager.
    CWindowManager manager_{store_};
    QMdiArea area_;
};

TEST_F(MarketWindowsTest, DepthShowsThreeBidsFiveAsksAndClicksOnlyHeldLevels) {
    auto *depth = open<CPriceDepthFrm>(WT_PRICEDEPTH);
    EXPECT_EQ(depth->size(), QSize(900, 100));
    depth->SetProductCode(kCode);
    store_.Changes().Publish(store::Change::Book(kCode, book()));
    CPriceDepthView *view = depth->View();
    CGridCtrl *a = view->WideGrid();
    // One caption column, five bids, buy, sell and five asks: 1 + 5 + 2 + 5.
    ASSERT_EQ(a->GetColumnCount(), 13);
    // Row 0: "", B5 ... B1, buy, sell, A1 ... A5.
    EXPECT_EQ(cell(a, 0, 1), "B5");
    EXPECT_EQ(cell(a, 0, 5), "B1");
    EXPECT_EQ(cell(a, 0, 6), text(756));
    EXPECT_EQ(cell(a, 0, 8), "A1");
    // Row 1 holds prices and row 2 quantities, with the best levels next to the middle. Bid n is
    // in column 6 - n and ask n in column 7 + n: the third bid, 98 with 30 lots, is column 3, and
    // the fifth ask, 105, is column 12.
    EXPECT_EQ(cell(a, 1, 5), "100.00");
    EXPECT_EQ(cell(a, 2, 3), "30");
    EXPECT_EQ(cell(a, 1, 2), "") << "the fourth bid is not held";
    EXPECT_EQ(cell(a, 2, 1), "") << "nor the fifth";
    EXPECT_EQ(cell(a, 1, 12), "105.00");
    EXPECT_EQ(a->Model().Cell(1, 5).fgColour, COLORREF{0x0000FF}) << "bids in the buy colour";
    EXPECT_EQ(a->Model().Cell(1, 8).fgColour, COLORREF{0x008000}) << "asks in the sell colour";
    EXPECT_EQ(a->Model().Cell(1, 4).bkColour, COLORREF{0xC0C0C0}) << "behind the best level";

    settings_.depthAuto = 1;
    RecordingOrderFrame *order = orderWindow();
    doubleClick(a, 2, 2); // the empty fourth bid quantity
    doubleClick(a, 1, 1);
    EXPECT_TRUE(order->passed.empty());
    doubleClick(a, 2, 3); // third bid quantity: the first three summed
    doubleClick(a, 1, 3); // third bid price: no quantity
    ASSERT_EQ(order->passed.size(), 2u);
    EXPECT_EQ(order->passed[0].code, kCode);
    // 10 + 20 + 30 lots: what can be sold down to the price of the clicked level. The price cell
    // passes the same level with quantity 0.
    EXPECT_EQ(order->passed[0].quantity, 60u);
    EXPECT_EQ(order->passed[0].price, 98.0);
    EXPECT_EQ(order->passed[1].quantity, 0u);

    // Tall: the same levels a row each.
    depth->OnHitCaptionButton(CPriceDepthFrm::CAPTION_LAYOUT, 1);
    ASSERT_TRUE(view->Vertical());
    EXPECT_TRUE(view->TallGrid()->isVisible());
    EXPECT_GE(depth->width(), 400);
    EXPECT_GE(depth->height(), 200);
    // Two rows stand above the levels here, so level n is row n + 1: the third bid is row 4, the
    // missing fourth row 5, and the fifth ask row 6. Bid quantities are in column 0 and ask prices
    // in column 2.
    CGridCtrl *b = view->TallGrid();
    EXPECT_EQ(cell(b, 0, 0), CurrentMessageText(10100));
    EXPECT_EQ(cell(b, 4, 0), "30");
    EXPECT_EQ(cell(b, 5, 0), "");
    EXPECT_EQ(cell(b, 6, 2), "105.00");
    doubleClick(b, 4, 0);
    ASSERT_EQ(order->passed.size(), 3u);
    EXPECT_EQ(order->passed[2].quantity, 60u);
}

TEST_F(MarketWindowsTest, ShiftHomeSwitchesBetweenFiveAndTenLevels) {
    auto *depth = open<CPriceDepthFrm>(WT_PRICEDEPTH);
    CGridCtrl *a = depth->View()->WideGrid();
    QTest::keyClick(a, Qt::Key_Home, Qt::ShiftModifier);
    // 1 + 10 + 2 + 10 columns in the wide grid, and 2 + 10 rows in the tall one, which follows
    // although the key went to the wide grid and the tall layout is not in use.
    EXPECT_EQ(a->GetColumnCount(), 23);
    EXPECT_EQ(depth->View()->TallGrid()->GetRowCount(), 12);
    EXPECT_EQ(cell(a, 0, 1), "B10");
    QTest::keyClick(a, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(a->GetColumnCount(), 13);
}

TEST_F(MarketWindowsTest, APushIntoADepthWindowKeepsItsLayoutAndAResizeLaysItOutAgain) {
    auto *depth = open<CPriceDepthFrm>(WT_PRICEDEPTH);
    depth->SetProductCode(kCode);
    CPriceDepthView *view = depth->View();
    CGridCtrl *a = view->WideGrid();
    // The grids' viewports take their sizes from the event loop, a push or two after the window
    // shows; each push until then lays the grids out again.
    for (int settle = 0; settle < 3; ++settle) {
        view->SetBook(book());
        QCoreApplication::processEvents();
    }
    const auto widths = [&] {
        std::vector<int> w;
        for (int col = 0; col < a->GetColumnCount(); ++col)
            w.push_back(a->GetColumnWidth(col));
        return w;
    };
    const std::vector<int> laidOut = widths();
    int resized = 0;
    QObject::connect(static_cast<QHeaderView *>(a->CaptionRow()), &QHeaderView::sectionResized,
                     [&](int, int, int) { ++resized; });

    tagDEPTHBOOK next = book();
    for (uint32_t quantity : {11u, 12u, 13u}) {
        // One level's quantity changes and nothing else, as in an ordinary push. The check for 13
        // below proves the pushes were drawn, so zero resizes does not come from books being
        // dropped.
        next.bidQty[0] = quantity;
        view->SetBook(next);
    }
    EXPECT_EQ(resized, 0) << "a push resizes no column (each resize repaints the whole grid)";
    EXPECT_EQ(widths(), laidOut);
    EXPECT_EQ(cell(a, 2, 5), "13");

    // A column the user dragged takes the window's layout back at the next push, as it always did.
    a->SetColumnWidth(3, laidOut[3] + 40);
    view->SetBook(book());
    EXPECT_EQ(widths(), laidOut);

    depth->resize(depth->width() + 130, depth->height());
    QCoreApplication::processEvents();
    view->SetBook(book());
    EXPECT_NE(widths(), laidOut) << "a wider window lays its columns out again";
}

TEST_F(MarketWindowsTest, ANewProductDropsTheOldBookAndMovesTheSubscription) {
    auto *depth = open<CPriceDepthFrm>(WT_PRICEDEPTH);
    depth->SetProductCode(kCode);
    store_.Changes().Publish(store::Change::Book(kCode, book()));
    // This book has one bid. Had the window taken it, the third bid's cell would be empty instead
    // of 30.
    store_.Changes().Publish(store::Change::Book(u"AL2503", book(u"AL2503", 1, 1)));
    CGridCtrl *a = depth->View()->WideGrid();
    EXPECT_EQ(cell(a, 2, 3), "30") << "another product's book is not taken";

    RecordingOrderFrame *order = orderWindow();
    // The book has to go at the same moment as the code. Left until the next push, a double click
    // in between would pass a CU2503 price with the code AL2503.
    depth->SetProductCode(u"AL2503");
    EXPECT_FALSE(depth->View()->HasBook());
    EXPECT_EQ(cell(a, 1, 5), "");
    doubleClick(a, 1, 5);
    EXPECT_TRUE(order->passed.empty()) << "no price of the old product under the new code";
    {
        // The block ends the lock before the window is closed, and the recursive mutex guards the
        // direct reads of the store. One entry, not two: the use of CU2503 is given up when AL2503
        // is taken.
        std::lock_guard<std::recursive_mutex> lock(store_.StoreLock());
        ASSERT_EQ(store_.depthSubscriptionCount, 1u);
        EXPECT_EQ(platform::fieldView(store_.depthSubscriptions[0].code), u"AL2503");
    }
    depth->close();
    // The release is checked once the frame is gone: close() leaves a deferred delete, which this
    // delivers by hand, so the count is read after the frame's destruction.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::lock_guard<std::recursive_mutex> lock(store_.StoreLock());
    EXPECT_EQ(store_.depthSubscriptionCount, 0u) << "closing releases the window's use";
}

TEST_F(MarketWindowsTest, SharesAndTheIntervalDialog) {
    auto *depth = open<CPriceDepthFrm>(WT_PRICEDEPTH);
    depth->SetProductCode(kCode);
    CGridCtrl *a = depth->View()->WideGrid();
    // With no trade in the interval both shares read 100.00% and the quantities 0, rather than the
    // result of dividing by a total of 0.
    EXPECT_EQ(cell(a, 1, 6), "100.00%");
    EXPECT_EQ(cell(a, 1, 7), "100.00%");
    EXPECT_EQ(cell(a, 2, 6), "0");
    trade(100, 5000, 61); // outside the minute
    // The side comes from the price before: 101 after 100 is bought, 100 after 101 sold, 102 after
    // 100 bought. The trade 61 seconds old still sets the price to compare with, though its lots
    // do not count.
    trade(101, 400, 50);  // up: bought
    trade(100, 300, 30);  // down: sold
    trade(102, 300, 1);   // up
    store_.Changes().Publish(store::Change::Book(kCode, book()));
    // Bought 400 + 300 = 700, sold 300, together 1000: 70% and 30%.
    EXPECT_EQ(cell(a, 1, 6), "70.00%");
    EXPECT_EQ(cell(a, 1, 7), "30.00%");
    EXPECT_EQ(cell(a, 2, 6), "700");
    EXPECT_EQ(cell(a, 2, 7), "300");
    EXPECT_EQ(a->Model().Cell(1, 6).bkColour, COLORREF{0xFFC890});
    EXPECT_EQ(a->Model().Cell(1, 7).bkColour, COLORREF{0xCD98FF});

    // Two minutes: the older trade counts too.
    answerModal<CSelTimeDlg>([](CSelTimeDlg *dialog) {
        EXPECT_TRUE(control<QRadioButton>(dialog, CSelTimeDlg::IDC_ONE_MINUTE)->isChecked());
        control<QRadioButton>(dialog, CSelTimeDlg::IDC_TWO_MINUTES)->click();
        control<QPushButton>(dialog, 1)->click();
    });
    depth->OnHitCaptionButton(CPriceDepthFrm::CAPTION_INTERVAL, 1);
    EXPECT_EQ(depth->View()->IntervalSeconds(), 120);
    // 700 + 5000: the first trade had no price before it and counts as bought.
    EXPECT_EQ(cell(a, 2, 6), "5700");
    // The title is set by a posted event, so that has to be delivered before the title is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(depth->windowTitle(), "价格深度 - CU2503 (2分钟)");
}

TEST_F(MarketWindowsTest, IntervalDialogOpensOnItsSeconds) {
    struct Case {
        int seconds;
        uint32_t checked; // 0: none
    };
    for (const Case c :
         {Case{60, CSelTimeDlg::IDC_ONE_MINUTE}, Case{120, CSelTimeDlg::IDC_TWO_MINUTES},
          Case{300, CSelTimeDlg::IDC_FIVE_MINUTES}, Case{90, CSelTimeDlg::IDC_ONE_MINUTE}, Case{45, 0}}) {
        CSelTimeDlg dialog;
        // Set before OnInitDialog, which picks the button from it; the dialog is never shown here.
        dialog.m_seconds = c.seconds;
        dialog.OnInitDialog();
        // Checks all three, so a case also proves that the other buttons are off. 90 seconds stays
        // with the one-minute button and 45, below the shortest choice, selects none; its 0
        // matches no id, so all three must be off.
        for (uint32_t id : {CSelTimeDlg::IDC_ONE_MINUTE, CSelTimeDlg::IDC_TWO_MINUTES, CSelTimeDlg::IDC_FIVE_MINUTES})
            EXPECT_EQ(control<QRadioButton>(&dialog, id)->isChecked(), id == c.checked) << c.seconds << " " << id;
    }
    CSelTimeDlg dialog;
    dialog.m_seconds = 120;
    dialog.OnInitDialog();
    EXPECT_EQ(control<QRadioButton>(&dialog, CSelTimeDlg::IDC_TWO_MINUTES)->text(), "2分钟");
}

TEST_F(MarketWindowsTest, DepthTitleForms) {
    auto *depth = open<CPriceDepthFrm>(WT_PRICEDEPTH);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(depth->windowTitle(), "价格深度 (1分钟)");
    depth->SetProductCode(kCode);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(depth->windowTitle(), "价格深度 - CU2503 (1分钟)");
}

TEST_F(MarketWindowsTest, DepthProductButtonTrimsAndSetsTheLock) {
    auto *depth = open<CPriceDepthFrm>(WT_PRICEDEPTH);
    depth->SetProductCode(kCode);
    answerModal<CInputProductDlg>([](CInputProductDlg *box) {
        control<QLineEdit>(box, 1112)->setText("   ");
        control<QPushButton>(box, 1)->click();
    });
    depth->OnHitCaptionButton(CPriceDepthFrm::CAPTION_PRODUCT, 1);
    EXPECT_EQ(depth->View()->ProductCode(), kCode) << "a blank code changes nothing";
    answerModal<CInputProductDlg>([](CInputProductDlg *box) {
        control<QLineEdit>(box, 1112)->setText("  al2503 ");
        control<QPushButton>(box, 1)->click();
    });
    depth->OnHitCaptionButton(CPriceDepthFrm::CAPTION_PRODUCT, 1);
    EXPECT_EQ(depth->View()->ProductCode(), u"AL2503");
}

TEST_F(MarketWindowsTest, SavingATallDepthWindowKeepsItTallAndRestoresIt) {
    auto *depth = open<CPriceDepthFrm>(WT_PRICEDEPTH);
    depth->SetProductCode(kCode);
    depth->move(30, 40);
    depth->resize(1000, 120);
    // Moved and sized while wide, then made tall, so the saved numbers can be told apart: 1000 by
    // 120 is the wide frame and at least 200 high is the tall one.
    depth->SwitchLayout();
    const QSize tall = depth->size();
    const std::unique_ptr<CTagValueStore> saved = savedState(depth);
    const CTagValueStore &read = *saved;
    EXPECT_TRUE(depth->View()->Vertical()) << "the window stays tall after a save";
    FramePlacement placement;
    ASSERT_TRUE(ReadFramePlacement(read, placement));
    // The state holds the wide size plus a tall flag, not the size on screen, so a load has to
    // apply both to bring the window back.
    EXPECT_GE(placement.width, 900) << "measured in the wide layout";
    EXPECT_LT(placement.height, tall.height());
    PriceDepthState state;
    ASSERT_TRUE(ReadPriceDepthState(read, state));
    EXPECT_EQ(state.tall, 1);

    auto *restored = open<CPriceDepthFrm>(WT_PRICEDEPTH);
    restored->LoadWindowState(read);
    EXPECT_TRUE(restored->View()->Vertical());
    EXPECT_EQ(restored->View()->ProductCode(), kCode);
    EXPECT_EQ(restored->pos(), QPoint(30, 40));
}

using market_test::longDepthRecord;

TEST_F(MarketWindowsTest, LongDepthRowsFromTheFanOutAndClicks) {
    auto *first = open<CLongPriceDepthFrm>(WT_LONGPRICEDEPTH);
    auto *second = open<CLongPriceDepthFrm>(WT_LONGPRICEDEPTH);
    first->SetProductCode(kCode);
    second->SetProductCode(kCode);
    {
        std::lock_guard<std::recursive_mutex> lock(store_.StoreLock());
        // Two windows on one product share one entry that counts its uses, so the product is
        // subscribed once.
        ASSERT_EQ(store_.longDepthSubscriptionCount, 1u);
        EXPECT_EQ(store_.longDepthSubscriptions[0].uses, 2u);
    }
    const std::vector<uint8_t> record = longDepthRecord(7, 4);
    store_.ApplyLongDepthRecord(kCode, record.data(), record.size());
    for (auto *frame : {first, second}) {
        CGridCtrl *grid = frame->View()->Grid();
        // Caption row plus the longer side: 1 + max(7, 4) = 8. From row 5 on the ask cells are
        // empty, since the fourth ask, 53 lots in row 4, is the last.
        ASSERT_EQ(grid->GetRowCount(), 8);
        EXPECT_EQ(cell(grid, 0, 3), CurrentMessageText(10403));
        EXPECT_EQ(cell(grid, 1, 0), "10");
        EXPECT_EQ(cell(grid, 4, 3), "53");
        EXPECT_EQ(cell(grid, 5, 2), "");
        EXPECT_EQ(cell(grid, 7, 3), "");
        EXPECT_EQ(grid->Model().Cell(2, 0).bkColour, COLORREF{0xEEEEEE});
    }
    // A record whose counts do not fit its length keeps the one shown.
    std::vector<uint8_t> cut = longDepthRecord(9, 9);
    // One byte short of what 9 and 9 levels need. The size passed is the shortened one, so the
    // record is refused as a whole and the 7 bids stay; taken, it would give 10 rows.
    cut.resize(cut.size() - 1);
    store_.ApplyLongDepthRecord(kCode, cut.data(), cut.size());
    EXPECT_EQ(first->View()->Grid()->GetRowCount(), 8);
    // The store's repaint after a bid- and ask-less quote reads no record.
    store_.Changes().Publish(store::Change(store::Topic::LongDepth, kCode));
    EXPECT_EQ(first->View()->Grid()->GetRowCount(), 8);

    RecordingOrderFrame *order = orderWindow();
    doubleClick(first->View()->Grid(), 2, 3);
    ASSERT_EQ(order->passed.size(), 1u);
    EXPECT_EQ(order->passed[0].price, 102.0);
    // Only the clicked row's quantity, 51 for the second ask at 102, where the price depth window
    // sums from the best level to the clicked one.
    EXPECT_EQ(order->passed[0].quantity, 51u);

    // Another product: the caption row until its record comes; closing one window unsubscribes nothing.
    second->SetProductCode(u"AL2503");
    EXPECT_EQ(second->View()->Grid()->GetRowCount(), 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(second->windowTitle(), "详细价格深度 - AL2503");
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::lock_guard<std::recursive_mutex> lock(store_.StoreLock());
    // The first window was the last one on CU2503, yet that entry stays beside the one for AL2503.
    // The price depth test above expects the opposite, a count of 0 after the close.
    EXPECT_EQ(store_.longDepthSubscriptionCount, 2u);
}

TEST_F(MarketWindowsTest, LongDepthRecordOfABatchOutlivesThePushBuffer) {
    auto *frame = open<CLongPriceDepthFrm>(WT_LONGPRICEDEPTH);
    frame->SetProductCode(kCode);
    store_.Changes().BeginBatch();
    {
        // Gone before the batch ends, so what the batch holds must be a copy of the record, not a
        // pointer into this buffer.
        const std::vector<uint8_t> pushed = longDepthRecord(2, 3);
        store_.ApplyLongDepthRecord(kCode, pushed.data(), pushed.size());
        // Carries no record. If it replaced the earlier change of the same topic and product
        // within the batch, the window would get nothing to show.
        store_.Changes().Publish(
            store::Change(store::Topic::LongDepth, kCode)); // a bid- and ask-less quote of the same batch
    }
    EXPECT_EQ(frame->View()->Grid()->GetRowCount(), 1) << "nothing before the batch ends";
    store_.Changes().EndBatch();
    EXPECT_EQ(frame->View()->Grid()->GetRowCount(), 4);
    EXPECT_EQ(cell(frame->View()->Grid(), 3, 2), "103.00");
}

TEST_F(MarketWindowsTest, LongDepthStateRoundTrips) {
    auto *frame = open<CLongPriceDepthFrm>(WT_LONGPRICEDEPTH);
    frame->SetProductCode(kCode);
    frame->View()->m_locked = 1;
    const std::unique_ptr<CTagValueStore> saved = savedState(frame);
    const CTagValueStore &read = *saved;
    auto *restored = open<CLongPriceDepthFrm>(WT_LONGPRICEDEPTH);
    restored->LoadWindowState(read);
    EXPECT_EQ(restored->View()->ProductCode(), kCode);
    EXPECT_TRUE(restored->IsProductLocked());
}

TEST_F(MarketWindowsTest, TickerRowsNewestFirst) {
    auto *ticker = open<CTickerFrm>(WT_TICKER);
    CGridCtrl *grid = ticker->View()->Grid();
    ticker->SetProductCode(kCode);
    EXPECT_EQ(grid->GetRowCount(), 1) << "no trade yet";
    trade(100.0, 3);
    store_.Changes().Publish(store::Change(store::Topic::Ticker, kCode));
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(cell(grid, 1, 1), "CU2503");
    EXPECT_EQ(cell(grid, 1, 2), "3");
    EXPECT_EQ(cell(grid, 1, 3), "100.00");
    EXPECT_EQ(cell(grid, 1, 4), "10:31:05");
    EXPECT_EQ(cell(grid, 1, 5), text(756));
    for (int n = 1; n < 250; ++n)
        trade(100.0 + n % 7, static_cast<uint32_t>(n + 3));
    store_.Changes().Publish(store::Change(store::Topic::Ticker, kCode));
    // 250 trades were made but 100 are shown below the caption. Quantities run from 3 to 252, so
    // row r shows 253 - r: 252 in row 1 and 153 in row 100.
    ASSERT_EQ(grid->GetRowCount(), 101);
    EXPECT_EQ(cell(grid, 1, 2), "252") << "the newest first";
    EXPECT_EQ(cell(grid, 100, 2), "153");

    ticker->SetProductCode(u"AL2503");
    EXPECT_EQ(grid->GetRowCount(), 1) << "a product without trades";
}

TEST_F(MarketWindowsTest, TickerShowsTheSameRowsOnceItsSeriesLetsOldTradesGo) {
    auto *ticker = open<CTickerFrm>(WT_TICKER);
    CGridCtrl *grid = ticker->View()->Grid();
    ticker->SetProductCode(kCode);
    for (int n = 1; n <= 5000; ++n)
        trade(100.0 + n % 7, static_cast<uint32_t>(n), 3600);
    store_.Changes().Publish(store::Change(store::Topic::Ticker, kCode));
    // All 5000 trades are an hour old, so age alone would let them all go. The trimming has to
    // keep at least the 100 rows a ticker shows.
    EXPECT_LT(store_.ReadTickerSeries(kCode, [](const tagTICKERSERIES *series) { return series->entries.size(); }),
              1000u)
        << "an hour-old day is not kept whole";
    ASSERT_EQ(grid->GetRowCount(), 101);
    for (int row = 1; row <= 100; ++row) {
        // Quantity equals the trade's number, so row 1 is trade 5000 at 100 + 5000 % 7 = 102.00
        // and row 100 is trade 4901.
        ASSERT_EQ(cell(grid, row, 2), QString::number(5001 - row)) << row;
        ASSERT_EQ(cell(grid, row, 3), QString::asprintf("%0.2f", 100.0 + (5001 - row) % 7)) << row;
    }
}

TEST_F(MarketWindowsTest, TickerSameCodeAgainNeitherRefillsNorRetitles) {
    auto *ticker = open<CTickerFrm>(WT_TICKER);
    ticker->SetProductCode(kCode);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ticker->windowTitle(), "市场成交记录 - CU2503");
    store_.Changes().BeginBatch(); // the trade's own refill waits for the batch's end
    trade(100.0, 3);
    // A marker: a retitle would overwrite it once the posted events are delivered below, so its
    // survival shows that none was posted.
    ticker->setWindowTitle("marked");
    ticker->SetProductCode(kCode);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ticker->windowTitle(), "marked");
    EXPECT_EQ(ticker->View()->Grid()->GetRowCount(), 1) << "not refilled";
    store_.Changes().EndBatch();
    EXPECT_EQ(ticker->View()->Grid()->GetRowCount(), 2) << "the trade's change shows it";
}

TEST_F(MarketWindowsTest, LockedTickerKeepsItsProductButItsOwnDialogChangesIt) {
    auto *ticker = open<CTickerFrm>(WT_TICKER);
    ticker->SetProductCode(kCode);
    ticker->View()->m_locked = 1;
    // The lock stops a product broadcast to the windows, but the user's own choice in this
    // window's dialog still goes through and leaves the lock set.
    manager_.BroadcastProduct(u"AL2503");
    EXPECT_EQ(ticker->View()->ProductCode(), kCode);
    answerModal<CInputProductDlg>([](CInputProductDlg *box) {
        control<QLineEdit>(box, 1112)->setText("AL2503");
        control<QPushButton>(box, 1)->click();
    });
    ticker->OnHitCaptionButton(2, 1);
    EXPECT_EQ(ticker->View()->ProductCode(), u"AL2503");
    EXPECT_TRUE(ticker->IsProductLocked());

    // A restored ticker shows its saved product, locked or not.
    const std::unique_ptr<CTagValueStore> saved = savedState(ticker);
    const CTagValueStore &read = *saved;
    auto *restored = open<CTickerFrm>(WT_TICKER);
    // The saved product must come in although the saved lock is on; a load that went through the
    // same check as a broadcast could leave the window empty.
    restored->LoadWindowState(read);
    EXPECT_EQ(restored->View()->ProductCode(), u"AL2503");
    EXPECT_TRUE(restored->IsProductLocked());
}

TEST_F(MarketWindowsTest, TradeStatisticsRowsAndLink) {
    {
        std::lock_guard<std::recursive_mutex> lock(store_.StoreLock());
        for (const char16_t *code : {u"IF2503", u"CU2503"}) {
            auto p = std::make_unique<tagPOSITIONRECORD>();
            *p = {};
            platform::copyField(p->code, code);
            store_.positions.push_back(std::move(p));
        }
        store_.positions[1]->daySellQty = -2;
        store_.positions[1]->daySellPrice = 68500;
    }
    auto *stats = open<CTradeStatisticsFrm>(WT_TRADESTATISTICS);
    EXPECT_EQ(stats->height(), 200);
    store_.Changes().Publish(store::Change(store::Topic::Positions));
    CGridCtrl *grid = stats->View()->Grid();
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetColumnCount(), 10);
    EXPECT_EQ(cell(grid, 0, 4), CurrentMessageText(10904));
    EXPECT_EQ(cell(grid, 1, 0), "IF2503");
    EXPECT_EQ(cell(grid, 1, 1), "") << "a flat record keeps its row, empty";
    // Quantity, @ and price with two decimals, the sign kept: daySellQty -2 and daySellPrice
    // 68500.
    EXPECT_EQ(cell(grid, 2, 4), "-2@68500.00");

    // Opened without a product and not locked, so the code it shows after the double click can
    // only have come from the statistics row. The statistics window's own title takes no product.
    auto *ticker = open<CTickerFrm>(WT_TICKER);
    doubleClick(grid, 2, 0);
    EXPECT_EQ(ticker->View()->ProductCode(), kCode);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(stats->windowTitle(), "成交统计");
}

} // namespace
