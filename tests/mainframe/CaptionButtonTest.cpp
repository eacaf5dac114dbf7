// Caption buttons: hooked once per window, clicks toggling (k, 1) then (k, 0), the border
// colours of each look, right clicks on the caption swallowed, the frame's own close button at
// the first click, the buttons of a maximised window in the menu bar, and the dialogs' strip.
#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QtTest/QTest>

#include "Quorvex/shell/gui/CaptionButton.h"
#include "Quorvex/shell/gui/MaximisedCaption.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace mainframe_test {
namespace {

class ButtonFrame : public StubFrame {
public:
    explicit ButtonFrame(CWindowManager &manager) : StubFrame(manager, WT_PRICEDEPTH) {
        const uint32_t images[] = {141, 143};
        for (int k = 0; k < 2; ++k) {
            buttons[k].SetOwner(this);
            hooked[k] = buttons[k].HookFrame();
            buttons[k].Register();
            buttons[k].m_index = k + 1;
            buttons[k].m_bitmapNormal = buttons[k].m_bitmapPressed = images[k];
        }
        setWindowTitle(QStringLiteral("Price depth"));
    }
    CCaptionButton buttons[2];
    int hooked[2] = {};
};

void send(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void click(QWidget *widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    send(widget, QEvent::MouseButtonPress, pos, button);
    send(widget, QEvent::MouseButtonRelease, pos, button);
}

class CaptionButtonTest : public MainFrameTest {
protected:
    ButtonFrame *openButtonFrame() {
        auto *f = new ButtonFrame(windows());
        frame_->MdiArea()->addSubWindow(f);
        f->setGeometry(20, 40, 320, 160);
        f->show();
        frame_->MdiArea()->setActiveSubWindow(f);
        return f;
    }
};

TEST_F(CaptionButtonTest, AWindowWithTwoButtonsIsHookedOnceAndUnhookedWithIt) {
    const size_t before = caption::hookedCount();
    ButtonFrame *f = openButtonFrame();
    EXPECT_EQ(f->hooked[0], 1);
    EXPECT_EQ(f->hooked[1], 1);
    EXPECT_EQ(caption::hookedCount(), before + 1);
    EXPECT_EQ(caption::buttonsOf(f).size(), 2u);
    delete f;
    EXPECT_EQ(caption::hookedCount(), before);
    EXPECT_TRUE(caption::buttonsOf(f).empty());
}

TEST_F(CaptionButtonTest, ClicksToggleThePressedStateAndTellTheWindow) {
    ButtonFrame *f = openButtonFrame();
    const QRect first = f->CaptionButtonRect(1);
    const QRect second = f->CaptionButtonRect(2);
    ASSERT_TRUE(first.isValid());
    EXPECT_LT(second.right(), first.left());
    EXPECT_LT(first.bottom(), f->TitleBarHeight());
    click(f, first.center());
    click(f, first.center());
    click(f, second.center());
    // A double click on a button is one more click, not a maximise.
    send(f, QEvent::MouseButtonDblClick, second.center(), Qt::LeftButton);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{1, 1}, {1, 0}, {2, 1}, {2, 0}};
    EXPECT_EQ(f->hits, expected);
    EXPECT_FALSE(f->isMaximized());
    // The caption text stops short of the buttons.
    const QStyleOptionTitleBar options = f->TitleBarOptions();
    const QRect label = f->style()->subControlRect(QStyle::CC_TitleBar, &options, QStyle::SC_TitleBarLabel, f);
    EXPECT_LT(label.right(), second.left());
}

TEST_F(CaptionButtonTest, BorderColoursFollowHotPressedAndToggleStyle) {
    ButtonFrame *f = openButtonFrame();
    CCaptionButton &b = f->buttons[0];
    using Pair = std::pair<COLORREF, COLORREF>;
    EXPECT_EQ(b.BorderColours(), (Pair{RGBColour(235, 235, 235), 0}));
    send(f, QEvent::MouseMove, f->CaptionButtonRect(1).center(), Qt::NoButton);
    EXPECT_EQ(b.m_hot, 1);
    EXPECT_EQ(b.BorderColours(), (Pair{RGBColour(255, 255, 255), RGBColour(155, 155, 150)}));
    b.m_pressed = 1;
    EXPECT_EQ(b.BorderColours(), (Pair{RGBColour(230, 230, 230), RGBColour(233, 233, 233)}));
    b.m_pressed = 0;
    // Moving along the caption off the button: the normal look again.
    send(f, QEvent::MouseMove, QPoint(10, f->CaptionButtonRect(1).center().y()), Qt::NoButton);
    EXPECT_EQ(b.m_hot, 0);
    EXPECT_EQ(b.BorderColours(), (Pair{RGBColour(235, 235, 235), 0}));

    b.m_toggleStyle = 1;
    b.m_hot = 1;
    EXPECT_EQ(b.BorderColours(), (Pair{RGBColour(235, 235, 235), 0}));
    b.m_pressed = 1;
    EXPECT_EQ(b.BorderColours(), (Pair{0, RGBColour(255, 255, 255)}));
    // The frame paints without trouble with the buttons in every state.
    EXPECT_FALSE(f->grab().isNull());
}

TEST_F(CaptionButtonTest, RightClickOnTheCaptionOpensNoSystemMenu) {
    ButtonFrame *f = openButtonFrame();
    bool popupShown = false;
    QTimer::singleShot(100, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popupShown = true;
            popup->close();
        }
    });
    const QPoint caption(30, f->TitleBarHeight() / 2);
    click(f, caption, Qt::RightButton);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, caption, f->mapToGlobal(caption));
    QCoreApplication::sendEvent(f, &menuEvent);
    QTest::qWait(150);
    EXPECT_FALSE(popupShown);
    EXPECT_TRUE(f->hits.empty());
}

// The close button takes the first click of a pointer that has not moved since the window
// appeared under it: the press itself is all the frame sees.
TEST_F(CaptionButtonTest, TheCloseButtonTakesTheFirstClickOfAStillPointer) {
    QPointer<ButtonFrame> f = openButtonFrame();
    const QStyleOptionTitleBar options = f->TitleBarOptions();
    const QRect close = f->style()->subControlRect(QStyle::CC_TitleBar, &options, QStyle::SC_TitleBarCloseButton, f);
    ASSERT_TRUE(close.isValid());
    click(f, close.center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull()) << "the first click on the close button closes the window";
}

// Two windows, one maximised: the maximised one's minimise, restore and close buttons are the
// toolkit's in the menu bar's right corner, its own caption buttons are the menu bar's last
// items beside them, and a window opened meanwhile comes in its own size on top.
TEST_F(CaptionButtonTest, AMaximisedWindowKeepsEveryButtonInTheMenuBar) {
    QPointer<ButtonFrame> maximised = openButtonFrame();
    maximised->showMaximized();
    QCoreApplication::processEvents();
    QMenuBar *bar = frame_->menuBar();
    ASSERT_NE(maximised->maximizedButtonsWidget(), nullptr);
    EXPECT_EQ(bar->cornerWidget(Qt::TopRightCorner), maximised->maximizedButtonsWidget());
    EXPECT_TRUE(maximised->maximizedButtonsWidget()->isVisible());

    auto *second = new StubFrame(windows(), WT_TICKER);
    frame_->MdiArea()->addSubWindow(second);
    second->show();
    frame_->MdiArea()->setActiveSubWindow(second);
    QCoreApplication::processEvents();
    EXPECT_FALSE(second->isMaximized());
    EXPECT_EQ(second->size(), QSize(200, 120));
    EXPECT_TRUE(maximised->isMaximized());

    EXPECT_EQ(frame_->MaximisedCaption().Frame(), maximised.data());
    auto *help = bar->findChild<QAction *>(QStringLiteral("captionButton1"));
    auto *product = bar->findChild<QAction *>(QStringLiteral("captionButton2"));
    ASSERT_NE(help, nullptr);
    ASSERT_NE(product, nullptr);
    EXPECT_TRUE(bar->actions().contains(product));
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(product->isVisible());
    EXPECT_FALSE(bar->findChild<QAction *>(QStringLiteral("captionButton3"))->isVisible());
    // The items stand at the right end of the bar in the caption's order: help nearest the
    // toolkit's buttons, the product button left of it.
    const QRect productItem = bar->actionGeometry(product);
    const QRect helpItem = bar->actionGeometry(help);
    EXPECT_GT(productItem.left(), bar->width() / 2);
    EXPECT_LT(productItem.right(), helpItem.left());
    EXPECT_LE(helpItem.right(), bar->cornerWidget(Qt::TopRightCorner)->geometry().left());
    product->trigger();
    help->trigger();
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{2, 1}, {1, 1}};
    EXPECT_EQ(maximised->hits, expected);

    // Restored, it shows its buttons in its own caption again and the menu bar drops them.
    maximised->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame_->MaximisedCaption().Frame(), nullptr);
    EXPECT_FALSE(product->isVisible());
    maximised->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(product->isVisible());
    maximised->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(product->isVisible());
}

// A fixed frame (order entry, quick order) saved as maximised comes back at its own size with its
// caption.
TEST_F(CaptionButtonTest, AFixedFrameIsNeverMaximisedByARestore) {
    static const tagFRAMESHAPE kFixed = {WT_ORDER, 300, 180, 1, 0, {}, nullptr};
    auto *fixed = new StubFrame(windows(), WT_ORDER);
    fixed->SetFrameShape(&kFixed);
    frame_->MdiArea()->addSubWindow(fixed);
    fixed->Create();
    fixed->show();
    fixed->ApplyPlacement(FramePlacement{10, 20, 300, 180, SW_SHOWMAXIMIZED});
    EXPECT_FALSE(fixed->isMaximized());
    EXPECT_EQ(fixed->geometry(), QRect(10, 20, 300, 180));
}

class StripDialog : public QDialog, public platform::ui::IMessageTarget {
public:
    StripDialog() {
        resize(300, 200);
        button.SetOwner(this);
        hooked = button.HookFrame();
        button.Register();
        button.m_index = 1;
        button.m_bitmapNormal = button.m_bitmapPressed = 141;
    }
    intptr_t onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t wParam, intptr_t lParam) override {
        if (message == platform::ui::RegisteredMessage::HitCaptionButton)
            hits.push_back({uint32_t(wParam), uint32_t(lParam)});
        return 0;
    }
    CCaptionButton button;
    int hooked = 0;
    std::vector<std::pair<uint32_t, uint32_t>> hits;
};

TEST_F(CaptionButtonTest, DialogsCarryTheirButtonsInAStrip) {
    StripDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.hooked, 1);
    auto *strip = dynamic_cast<caption::CaptionStrip *>(dialog.findChild<QWidget *>(QStringLiteral("captionStrip")));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->geometry().right(), dialog.width() - 3);
    click(strip, strip->CaptionButtonRect(1).center());
    click(strip, strip->CaptionButtonRect(1).center());
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{1, 1}, {1, 0}};
    EXPECT_EQ(dialog.hits, expected);
}

TEST(CaptionButton, AButtonWithoutAWindowIsNotHooked) {
    CCaptionButton button;
    EXPECT_EQ(button.HookFrame(), 0);
    EXPECT_FALSE(button.HitTest(QPoint(1, 1), CCaptionButton::HitMode::Click));
}

} // namespace
} // namespace mainframe_test
