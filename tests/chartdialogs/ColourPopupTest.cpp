// The colour button with its popup: what the parent is told, in which order, and which colour the
// button keeps, for choices, cancels and the colour dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <utility>
#include <vector>

#include "Quorvex/charts/ColorButton.h"
#include "Quorvex/charts/ColourPopup.h"

using namespace colourpopup;

namespace {

// Clicks a real CColorButton, drives the popup it opens and checks the signals the button sends.
// The fixture connects five signals to one list, received_, which keeps their order and the colour
// each carries, and replaces the colour dialog with a scripted one. A test usually sets a colour,
// opens the popup, moves the highlight and then chooses or cancels. It calls settle() before it
// looks at the outcome, because the popup is deleted through Qt's deferred delete. The numbers
// here only label the signals in the list.
enum Message { kHighlight = 1001, kOpening = 1002, kClosed = 1003, kChosen = 1004, kCancelled = 1005 };

// Stands in for the colour dialog: it answers at once with a preset colour, or cancels when answer
// is empty, and notes how it was called.
class ScriptedColourDialog : public IColourDialog {
public:
    bool pick(QWidget *parent, COLORREF initial, COLORREF &picked) override {
        started = initial;
        // The popup has let go of the mouse and keyboard before the dialog opens.
        popupWhileOpen = QApplication::activePopupWidget();
        parentWhileOpen = parent;
        // On a cancel, picked stays untouched and only the false result tells the caller.
        if (answer)
            picked = *answer;
        return answer.has_value();
    }
    std::optional<COLORREF> answer;
    COLORREF started = 0;
    QWidget *popupWhileOpen = nullptr;
    QWidget *parentWhileOpen = nullptr;
};

class ColourButtonTest : public testing::Test {
protected:
    void SetUp() override {
        // The parent widget owns the button and deletes it, hence the plain pointer.
        button_ = new CColorButton(&parent_);
        // The button sends its object name as the number in its signals; the handler below checks
        // for the same 20053.
        button_->setObjectName(QStringLiteral("20053"));
        button_->setGeometry(10, 10, 60, 20);
        parent_.show();
        const std::pair<void (CColorButton::*)(COLORREF, int), int> kSignals[] = {
            {&CColorButton::highlightChanged, kHighlight},
            {&CColorButton::popupOpening, kOpening},
            {&CColorButton::popupClosed, kClosed},
            {&CColorButton::colourChosen, kChosen},
            {&CColorButton::choiceCancelled, kCancelled}};
        // The signals share one signature, so one loop can connect them. The lambda captures
        // message through an initialiser because C++17 does not let it capture a structured
        // binding directly.
        for (const auto &[signal, message] : kSignals)
            QObject::connect(button_, signal, [this, message = message](COLORREF colour, int id) {
                EXPECT_EQ(id, 20053);
                received_.push_back({message, colour});
            });
        setColourDialog(&dialog_);
    }
    // Takes back the pointer to dialog_, which dies with the fixture.
    void TearDown() override { setColourDialog(nullptr); }

    // The returned pointer is good only until the popup closes and deletes itself, so a test has
    // to call open() again for another round.
    CColourPopup *open() {
        button_->click();
        EXPECT_TRUE(button_->IsPopupOpen());
        return button_->Popup();
    }
    std::vector<int> messages() const {
        std::vector<int> result;
        for (const auto &r : received_)
            result.push_back(r.first);
        return result;
    }
    // Deferred deletes normally wait for an event loop, which these tests do not run; this carries
    // them out now.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QWidget parent_;
    CColorButton *button_ = nullptr;
    ScriptedColourDialog dialog_;
    std::vector<std::pair<int, COLORREF>> received_;
};

} // namespace

TEST_F(ColourButtonTest, ChoosingTheSameColourTellsNoChange) {
    button_->SetColour(0x00FF0000);
    CColourPopup *popup = open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Chosen(), 13);
    popup->ChangeHighlight(13);
    popup->EndSelection(true);
    settle();
    // The highlight is reported even though entry 13 is the current colour, but no second
    // highlight follows the choice.
    EXPECT_EQ(messages(), (std::vector<int>{kOpening, kHighlight, kClosed, kChosen}));
    EXPECT_EQ(button_->GetColour(), 0x00FF0000u);
    EXPECT_FALSE(button_->IsPopupOpen());
    EXPECT_EQ(button_->Popup(), nullptr) << "the popup deletes itself";
}

TEST_F(ColourButtonTest, ChoosingAnotherColourTellsTheChangeLast) {
    button_->SetColour(0x00FF0000);
    CColourPopup *popup = open();
    popup->ChangeHighlight(16); // "Red"
    QTest::keyClick(popup, Qt::Key_Return);
    settle();
    // The new colour differs from the old one, so one more highlight message comes after the
    // choice and carries red.
    EXPECT_EQ(messages(), (std::vector<int>{kOpening, kHighlight, kClosed, kChosen, kHighlight}));
    EXPECT_EQ(received_.back().second, 0x000000FFu);
    EXPECT_EQ(button_->GetColour(), 0x000000FFu);
}

TEST_F(ColourButtonTest, EscapeAndAClickOutsideCancel) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "click outside");
        // Both rounds use the same button, so the messages of the first must not count in the
        // second.
        received_.clear();
        button_->SetColour(0x00FF0000);
        CColourPopup *popup = open();
        popup->ChangeHighlight(20);
        // A release at (-5, -5) is left of and above the popup's own corner, so it counts as
        // outside.
        if (escape)
            QTest::keyClick(popup, Qt::Key_Escape);
        else
            QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(-5, -5));
        settle();
        EXPECT_EQ(messages(), (std::vector<int>{kOpening, kHighlight, kClosed, kCancelled}));
        // The last message, the cancel, carries the colour the button had before, not that of
        // highlighted entry 20.
        EXPECT_EQ(received_.back().second, 0x00FF0000u);
        EXPECT_EQ(button_->GetColour(), 0x00FF0000u);
    }
}

TEST_F(ColourButtonTest, CustomBoxRunsTheColourDialog) {
    button_->SetColour(0x00123456);
    CColourPopup *popup = open();
    EXPECT_EQ(popup->Chosen(), kCustomBox) << "a colour of none of the cells";
    dialog_.answer = 0x00ABCDEF;
    popup->ChangeHighlight(kCustomBox);
    popup->EndSelection(true);
    settle();
    // The dialog starts from the button's current colour, although the highlight has moved to the
    // custom box.
    EXPECT_EQ(dialog_.started, 0x00123456u);
    EXPECT_EQ(dialog_.popupWhileOpen, nullptr) << "the popup still held the grab";
    EXPECT_EQ(dialog_.parentWhileOpen, button_);
    EXPECT_EQ(messages(), (std::vector<int>{kOpening, kHighlight, kClosed, kChosen, kHighlight}));
    EXPECT_EQ(button_->GetColour(), 0x00ABCDEFu);

    received_.clear();
    // With no answer the scripted dialog cancels; the button then keeps the colour picked in the
    // first round.
    dialog_.answer.reset();
    popup = open();
    popup->ChangeHighlight(kCustomBox);
    popup->EndSelection(true);
    settle();
    EXPECT_EQ(messages(), (std::vector<int>{kOpening, kHighlight, kClosed, kCancelled}))
        << "a cancelled colour dialog cancels the choice";
    EXPECT_EQ(button_->GetColour(), 0x00ABCDEFu);
}

TEST_F(ColourButtonTest, AutomaticColourShowsTheDefault) {
    button_->SetDefaultColour(0x00112233);
    button_->SetColour(kAutomatic);
    EXPECT_EQ(button_->ShownColour(), 0x00112233u);
    CColourPopup *popup = open();
    EXPECT_EQ(popup->Chosen(), kDefaultBox);
    popup->ChangeHighlight(kDefaultBox);
    // The message carries the automatic value itself, not the default colour shown for it.
    EXPECT_EQ(received_.back(), std::make_pair(int(kHighlight), kAutomatic));
    popup->EndSelection(true);
    settle();
    EXPECT_EQ(button_->GetColour(), kAutomatic);
    EXPECT_EQ(button_->ShownColour(), 0x00112233u);
}

TEST_F(ColourButtonTest, MouseAndKeysMoveTheHighlight) {
    CColourPopup *popup = open();
    const QRect cell9 = popup->GetLayout().cells[9];
    QTest::mouseMove(popup, cell9.center());
    EXPECT_EQ(popup->Highlighted(), 9);
    QTest::keyClick(popup, Qt::Key_Down);
    // One row down from 9 is 9 + 8 = 17; Left then gives 16.
    EXPECT_EQ(popup->Highlighted(), 17);
    QTest::keyClick(popup, Qt::Key_Left);
    EXPECT_EQ(popup->Highlighted(), 16);
    EXPECT_EQ(popup->EntryAt(popup->GetLayout().defaultBox.center()), kDefaultBox);
    EXPECT_EQ(popup->EntryAt(popup->GetLayout().customBox.center()), kCustomBox);
    // The release is over cell 9 while the keys have moved the highlight to 16, and 16 wins: the
    // position only decides between inside and outside.
    QTest::mouseRelease(popup, Qt::LeftButton, {}, cell9.center());
    settle();
    EXPECT_EQ(button_->GetColour(), kColours[16].colour) << "a release inside chooses the highlighted colour";
}
