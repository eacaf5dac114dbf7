// The shape every trading window shares, on a small test frame registered for each row of the
// frame table: default sizes, fixed frames, the posted title and the desktop menu, the help page
// of caption button 1, the saved state and the layout-only record.
#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/windows/FrameTable.h"
#include "Quorvex/windows/TradingWindows.h"
#include "Quorvex/windows/WindowTitle.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace {

using mainframe_test::MainFrameTest;

constexpr int kSuggestedWidth = 510;
constexpr int kSuggestedHeight = 310;

// A frame with a plain view that titles itself with its code and may keep tag 6 of its own.
class TestFrame : public CMDIChildFrame {
public:
    TestFrame(CWindowManager &manager, uint32_t type) : CMDIChildFrame(manager, type) {
        setWidget(new QWidget);
        resize(kSuggestedWidth, kSuggestedHeight);
    }
    void UpdateTitle() override { UpdateWindowTitle(*this, code); }

    std::u16string code;
    bool keepsLock = false;
    int32_t lock = 0;

protected:
    void SaveOwnState(CTagValueStore &store) const override {
        if (keepsLock)
            store.Add(WST_PRODUCT_LOCK, &lock, sizeof lock);
    }
    bool ReadOwnState(const CTagValueStore &store) override {
        return !keepsLock || FindExact(store, WST_PRODUCT_LOCK, m_pendingLock);
    }
    void ApplyOwnState() override {
        if (keepsLock)
            lock = m_pendingLock;
    }

private:
    int32_t m_pendingLock = 0;
};

class FrameShapeTest : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        for (const tagFRAMESHAPE &shape : FrameShapes())
            RegisterTradingFrame(windows(), shape.type,
                                 [type = shape.type](CWindowManager &m) { return new TestFrame(m, type); });
    }
    TestFrame *openFrame(uint32_t type) { return dynamic_cast<TestFrame *>(windows().OpenWindowByType(type)); }
    static CTagValueStore reread(const CTagValueStore &written) {
        CTagValueStore store;
        store.SetReadBlob(written.WriteBlob(), written.WriteSize());
        return store;
    }
    // The frame learns what lies under the mouse from its moves, as with a real pointer.
    static void doubleClickCaption(CMDIChildFrame *frame) {
        const QPoint point(40, frame->TitleBarHeight() / 2);
        QTest::mouseMove(frame, point);
        QMouseEvent event(QEvent::MouseButtonDblClick, point, frame->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(frame, &event);
    }
    static QStringList windowMenuTexts(QMenu *menu) {
        QStringList texts;
        for (QAction *action : menu->actions())
            if (action->property("windowEntry").toBool() && !action->isSeparator())
                texts << action->text();
        return texts;
    }
};

TEST_F(FrameShapeTest, FramesOpenAtTheDefaultSizeOfTheirType) {
    for (const tagFRAMESHAPE &shape : FrameShapes()) {
        TestFrame *frame = openFrame(shape.type);
        ASSERT_NE(frame, nullptr) << shape.type;
        EXPECT_EQ(frame->width(), shape.width > 0 ? shape.width : kSuggestedWidth) << shape.type;
        EXPECT_EQ(frame->height(), shape.height > 0 ? shape.height : kSuggestedHeight) << shape.type;
    }
    // Trade statistics: the suggested width, 200 high.
    TestFrame *statistics = openFrame(WT_TRADESTATISTICS);
    EXPECT_EQ(statistics->size(), QSize(kSuggestedWidth, 200));
}

TEST_F(FrameShapeTest, FixedFramesCannotBeResizedOrMaximised) {
    for (uint32_t type : {WT_ORDER, WT_QUICKORDER}) {
        TestFrame *frame = openFrame(type);
        const QSize size = frame->size();
        EXPECT_EQ(frame->minimumSize(), size) << type;
        EXPECT_EQ(frame->maximumSize(), size) << type;
        EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint) << type;
        EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint) << type;
        for (QAction *action : frame->systemMenu()->actions())
            if (action->text().contains("ximize")) {
                EXPECT_FALSE(action->isVisible() && action->isEnabled()) << type;
            }
        frame->resize(size + QSize(100, 100));
        EXPECT_EQ(frame->size(), size) << type;
        doubleClickCaption(frame);
        EXPECT_FALSE(frame->isMaximized()) << type;
        EXPECT_EQ(frame->size(), size) << type;
    }
    // The same double click maximises a sizeable frame.
    TestFrame *clock = openFrame(WT_CLOCK);
    doubleClickCaption(clock);
    EXPECT_TRUE(clock->isMaximized());
}

TEST_F(FrameShapeTest, TitleComesWithThePostedMessageAndShowsInTheDesktopMenu) {
    logIn(u"U1", u"U1");
    windows().RebuildMainMenu();
    TestFrame *order = openFrame(WT_ORDER);
    order->code = u"HSIZ6";
    EXPECT_TRUE(order->windowTitle().isEmpty()); // posted, not yet handled
    QCoreApplication::processEvents();
    EXPECT_EQ(order->windowTitle(), QString::fromUtf8("输入交易指示 - HSIZ6"));
    EXPECT_EQ(windowMenuTexts(frame_->GetWindowMenuPopup()), QStringList{QString::fromUtf8("&1 输入交易指示 - HSIZ6")});

    // English keeps the names' own spellings; a code-less ticker shows the bare name.
    app_.LoadResourceDll(LANG_ENGLISH);
    TestFrame *check = openFrame(WT_CHECKBANKTRANSFER);
    TestFrame *ticker = openFrame(WT_TICKER);
    order->OnUpdateFrameTitle();
    QCoreApplication::processEvents();
    EXPECT_EQ(order->windowTitle(), "Enter Order - HSIZ6");
    EXPECT_EQ(check->windowTitle(), "Check Bank Transform");
    EXPECT_EQ(ticker->windowTitle(), "Ticker");
    EXPECT_EQ(windowMenuTexts(frame_->GetWindowMenuPopup()),
              (QStringList{"&1 Enter Order - HSIZ6", "&2 Check Bank Transform", "&3 Ticker"}));

    // A name that cannot be loaded leaves the title as it was.
    TestFrame *margin = openFrame(WT_MARGINCHECK);
    margin->setWindowTitle("kept");
    QCoreApplication::processEvents();
    EXPECT_EQ(margin->windowTitle(), "kept");
}

TEST_F(FrameShapeTest, CaptionButtonOneOpensTheHelpPageOfTheWindow) {
    std::vector<QUrl> browsed;
    recordBrowsing(browsed, u"https://help.example/q");
    TestFrame *ticker = openFrame(WT_TICKER);
    ASSERT_NE(ticker->CaptionButton(1), nullptr);
    ASSERT_NE(ticker->CaptionButton(2), nullptr);
    EXPECT_EQ(ticker->CaptionButton(3), nullptr);
    QTest::mouseClick(ticker, Qt::LeftButton, {}, ticker->CaptionButtonRect(1).center());
    ASSERT_EQ(browsed.size(), 1u);
    EXPECT_EQ(browsed[0].fileName(), "Ticker Window.htm");
    // Other numbers are the window's own; the common shape does nothing with them.
    QTest::mouseClick(ticker, Qt::LeftButton, {}, ticker->CaptionButtonRect(2).center());
    EXPECT_EQ(browsed.size(), 1u);
    EXPECT_EQ(ticker->CaptionButton(2)->m_pressed, 1);

    // Toggle buttons draw from their pressed state; the clock has no buttons at all.
    EXPECT_EQ(openFrame(WT_MARKETPRICE)->CaptionButton(2)->m_toggleStyle, 1);
    EXPECT_EQ(openFrame(WT_PRICEDEPTH)->CaptionButton(3)->m_toggleStyle, 0);
    EXPECT_EQ(openFrame(WT_CLOCK)->CaptionButton(1), nullptr);

    // A destroyed frame takes its buttons out of the registry and itself out of the table.
    const size_t registered = caption::registry().size();
    const uint32_t open = windows().OpenWindowCount();
    delete ticker;
    EXPECT_EQ(caption::registry().size(), registered - 2);
    EXPECT_EQ(windows().OpenWindowCount(), open - 1);
}

TEST_F(FrameShapeTest, WindowStateRoundTripsAndAppliesAllOrNothing) {
    TestFrame *saved = openFrame(WT_TICKER);
    saved->keepsLock = true;
    saved->lock = 1;
    saved->setGeometry(30, 40, 300, 150);
    CTagValueStore written;
    saved->SaveWindowState(written);

    TestFrame *restored = openFrame(WT_TICKER);
    restored->keepsLock = true;
    restored->LoadWindowState(reread(written));
    EXPECT_EQ(restored->geometry(), QRect(30, 40, 300, 150));
    EXPECT_EQ(restored->lock, 1);

    // Left and top are measured in the MDI area's viewport, where the restore moves the frame: a
    // frame on a scrolled desktop comes back where it was.
    ASSERT_EQ(saved->parentWidget(), frame_->MdiArea()->viewport());
    windows().ScrollDesktopX(-20);
    windows().ScrollDesktopY(-15);
    CTagValueStore scrolled;
    saved->SaveWindowState(scrolled);
    FramePlacement placement;
    ASSERT_TRUE(ReadFramePlacement(reread(scrolled), placement));
    EXPECT_EQ(QPoint(placement.left, placement.top), saved->geometry().topLeft());
    TestFrame *again = openFrame(WT_TICKER);
    again->keepsLock = true;
    again->LoadWindowState(reread(scrolled));
    EXPECT_EQ(again->geometry(), saved->geometry());

    // A frame that needs its own tag takes nothing from a layout-only record.
    CTagValueStore layoutOnly;
    SaveFrameLayout(*saved, layoutOnly);
    TestFrame *strict = openFrame(WT_TICKER);
    strict->keepsLock = true;
    const QRect before = strict->geometry();
    strict->LoadWindowState(reread(layoutOnly));
    EXPECT_EQ(strict->geometry(), before);
    EXPECT_EQ(strict->lock, 0);

    // Without tag 7 nothing is applied either.
    CTagValueStore noShow;
    WriteFrameGeometry(noShow, FramePlacement{5, 6, 200, 100, SW_SHOWNORMAL});
    strict->keepsLock = false;
    strict->LoadWindowState(reread(noShow));
    EXPECT_EQ(strict->geometry(), before);
}

TEST_F(FrameShapeTest, NegativeLeftAndTopComeBackAtZeroAndMaximisedStaysMaximised) {
    CTagValueStore written;
    WriteFramePlacement(written, FramePlacement{-25, -8, 320, 180, SW_SHOWNORMAL});
    TestFrame *frame = openFrame(WT_GENERALMESSAGE);
    RestoreFrameLayout(*frame, reread(written));
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 320, 180));

    CTagValueStore maximised;
    WriteFramePlacement(maximised, FramePlacement{10, 10, 320, 180, SW_SHOWMAXIMIZED});
    TestFrame *other = openFrame(WT_GENERALMESSAGE);
    RestoreFrameLayout(*other, reread(maximised));
    EXPECT_TRUE(other->isMaximized());
    CTagValueStore again;
    SaveFrameLayout(*other, again);
    FramePlacement placement;
    ASSERT_TRUE(ReadFramePlacement(reread(again), placement));
    EXPECT_EQ(placement.showCommand, SW_SHOWMAXIMIZED);
}

TEST_F(FrameShapeTest, LayoutOnlyRecordOfAFrameIsItsRectangleInTheDesktopAndItsShowCommand) {
    TestFrame *frame = openFrame(WT_TRADESTATISTICS);
    frame->setGeometry(12, 34, 350, 200);
    CTagValueStore store;
    SaveFrameLayout(*frame, store);
    const std::vector<uint8_t> expected = {
        2, 0, 0,    0, 4, 0, 0, 0, 12, 0, 0, 0, 3, 0, 0,    0, 4, 0, 0, 0, 34, 0, 0, 0, 4, 0, 0, 0, 4, 0,
        0, 0, 0x5E, 1, 0, 0, 5, 0, 0,  0, 4, 0, 0, 0, 0xC8, 0, 0, 0, 7, 0, 0,  0, 4, 0, 0, 0, 1, 0, 0, 0,
    };
    EXPECT_EQ(std::vector<uint8_t>(store.WriteBlob(), store.WriteBlob() + store.WriteSize()), expected);
    // The common SaveWindowState of a frame without own tags writes the same record.
    CTagValueStore common;
    frame->SaveWindowState(common);
    EXPECT_EQ(std::vector<uint8_t>(common.WriteBlob(), common.WriteBlob() + common.WriteSize()), expected);
}

TEST_F(FrameShapeTest, StartUpRegistersTheTradingWindowsThroughItsHook) {
    CWindowManager manager(store());
    AppStartHooks hooks = TradingWindowStartHooks();
    ASSERT_TRUE(hooks.registerWindows);
    hooks.registerWindows(manager);
    // Each trading window joins by its row in the factory table; types without a frame shape
    // (charts, dialogs) get none from it.
    EXPECT_TRUE(manager.HasFrameFactory(WT_ORDER));
    EXPECT_TRUE(manager.HasFrameFactory(WT_QUICKORDER));
    for (uint32_t type = 0; type < kWindowTypeCount; ++type)
        if (!FindFrameShape(type)) {
            EXPECT_FALSE(manager.HasFrameFactory(type)) << type;
        }
}

} // namespace
