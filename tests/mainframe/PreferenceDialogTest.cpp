// The general-settings dialog on the English module: OK's checks in order through recording
// message boxes, a value that does not convert writing nothing, the click buttons' stored values,
// the band's colours and font with Cancel, every field written back, and command 32790.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstring>
#include <functional>

#include "Quorvex/shell/gui/ColorBtn.h"
#include "Quorvex/shell/core/DialogChecks.h"
#include "Quorvex/shell/gui/MainFrameDialogHost.h"
#include "Quorvex/shell/gui/MainFramePushHost.h"
#include "Quorvex/shell/gui/PreferenceDlg.h"
#include "platform/core/Paths.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace mainframe_test {
namespace {

using D = CPreferenceDlg;
using S = tagGENERALSETTINGS;

class PreferenceDialogTest : public EnglishDialogTest {
protected:
    void SetUp() override {
        EnglishDialogTest::SetUp();
        // The tests change this block where they need to and then open the dialog on it. OK writes
        // into it, and Cancel or a failed check must leave it alone.
        block_ = DefaultGeneralSettings();
    }

    std::unique_ptr<D> open(D::Services services = {}) {
        // The dialog works on block_ itself, so tests can read the result there after OK. Without
        // an argument the services are empty, which suits tests that press no colour, font or help
        // button.
        auto dialog = std::make_unique<D>(block_, std::move(services));
        dialog->show();
        return dialog;
    }
    template <class T> static T *control(D &dialog, uint32_t id) {
        // Gives null when the id is absent or belongs to another kind of control. type() and
        // pressOk() use the result directly, so their ids must be right.
        return dynamic_cast<T *>(platform::ui::findControl(&dialog, id));
    }
    static void type(D &dialog, uint32_t id, const QString &text) { control<QLineEdit>(dialog, id)->setText(text); }
    static void pressOk(D &dialog) { control<QPushButton>(dialog, platform::ui::IDOK)->click(); }
    bool blockIs(const tagGENERALSETTINGS &expected) const {
        // Compares raw bytes, padding included, so a changed byte in any field is noticed. The
        // expected block should be a changed copy of block_, because a block filled in field by
        // field could differ in its padding.
        return std::memcmp(&block_, &expected, sizeof block_) == 0;
    }

    tagGENERALSETTINGS block_{};
};

struct CheckRow {
    const char *name;
    std::vector<std::pair<uint32_t, const char *>> typed;
    bool idleLock;
    uint32_t refusal; // 0: accepted
};

TEST_F(PreferenceDialogTest, OkChecksInOrderAndWritesOnlyWhenAllPass) {
    // The second row has two bad values and expects the message for the idle minutes, which shows
    // that the checks stop at the first failure. Equal depth levels pass (5, 50, 50), while a
    // second level below the first does not (50, 5, 60). An idle time of 0 is refused even with
    // the idle lock off.
    const CheckRow rows[] = {
        {"idle 0 with the idle lock off", {{D::IDC_IDLE_MINUTES, "0"}}, false, IDS_IDLE_MINUTES},
        {"idle 0 before a bad deviation",
         {{D::IDC_IDLE_MINUTES, "0"}, {D::IDC_PRICE_DEVIATION, "-1"}},
         false,
         IDS_IDLE_MINUTES},
        {"deviation 0 passes", {{D::IDC_PRICE_DEVIATION, "0"}}, false, 0},
        {"negative deviation", {{D::IDC_PRICE_DEVIATION, "-0.5"}}, false, IDS_PRICE_DEVIATION},
        {"negative maximum quantity", {{D::IDC_MAX_QUANTITY, "-1"}}, false, IDS_MAX_QUANTITY},
        {"negative default quantity", {{D::IDC_DEFAULT_QUANTITY, "-1"}}, false, IDS_DEFAULT_QUANTITY},
        {"negative amount", {{D::IDC_MAX_AMOUNT, "-1"}}, false, IDS_MAX_AMOUNT},
        {"depths 5, 50, 50 pass",
         {{D::IDC_DEPTH_FIRST, "5"}, {D::IDC_DEPTH_SECOND, "50"}, {D::IDC_DEPTH_MAX, "50"}},
         false,
         0},
        {"depths 50, 5, 60",
         {{D::IDC_DEPTH_FIRST, "50"}, {D::IDC_DEPTH_SECOND, "5"}, {D::IDC_DEPTH_MAX, "60"}},
         false,
         IDS_DEPTH_LEVELS},
        {"negative depth", {{D::IDC_DEPTH_FIRST, "-1"}}, false, IDS_DEPTH_LEVELS},
        {"negative speed", {{D::IDC_SCROLL_SPEED, "-5"}}, false, IDS_SCROLL_SPEED},
        {"speed 0 stands the band still", {{D::IDC_SCROLL_SPEED, "0"}}, true, 0},
    };
    for (const CheckRow &row : rows) {
        SCOPED_TRACE(row.name);
        // An accepted row writes to the block, so each row starts again from the defaults. The
        // dialog is opened after this, and boxes that the row does not name keep their default
        // values.
        block_ = DefaultGeneralSettings();
        const tagGENERALSETTINGS before = block_;
        boxes_.shown.clear();
        auto dialog = open();
        control<QCheckBox>(*dialog, D::IDC_IDLE_LOCK)->setChecked(row.idleLock);
        for (const auto &[id, text] : row.typed)
            type(*dialog, id, QString::fromLatin1(text));
        pressOk(*dialog);
        if (row.refusal == 0) {
            EXPECT_TRUE(boxes_.shown.empty());
            EXPECT_FALSE(dialog->isVisible());
            // The check box reaches the block as 1 or 0. The last row is the one that ticks it, so
            // both values are covered.
            EXPECT_EQ(block_.idleLock, row.idleLock ? 1 : 0);
            continue;
        }
        // Exactly one box: after a refusal no later check adds its own message. It is an assertion
        // because the next line reads the first entry.
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].text, resourceText(row.refusal));
        EXPECT_TRUE(dialog->isVisible()) << "a failed check keeps the dialog open";
        EXPECT_TRUE(blockIs(before)) << "a failed check writes nothing";
    }
}

TEST_F(PreferenceDialogTest, LettersInANumberBoxWriteNothing) {
    const tagGENERALSETTINGS before = block_;
    auto dialog = open();
    control<QCheckBox>(*dialog, D::IDC_CONFIRM_TEXT)->setChecked(false); // read before the bad box
    // A valid change next to the bad one: 15 converts, but it must not be kept when another box
    // fails.
    type(*dialog, D::IDC_IDLE_MINUTES, QStringLiteral("15"));
    type(*dialog, D::IDC_MAX_QUANTITY, QStringLiteral("12abc"));
    pressOk(*dialog);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("Please enter an integer."));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(blockIs(before));
    // The dialog's own copy has to keep the old minutes too. Otherwise a later OK could build on
    // values from an attempt that failed.
    EXPECT_EQ(dialog->Copy().idleMinutes, before.idleMinutes);
}

struct ClickRow {
    int32_t single, dbl;
    bool singleChecked, doubleChecked;
};

TEST_F(PreferenceDialogTest, ClickButtonsShowZeroAsCheckedAndStoreZeroOrMinusOne) {
    // 0 shows as checked and any other value as unchecked, and OK stores 0 or -1. The first row
    // therefore changes: {1, 0} opens with only the double click checked and is stored as {-1, 0}.
    const ClickRow rows[] = {
        {1, 0, false, true},   // the defaults: a double click acts
        {0, -1, true, false},  // as the dialog stores a single click
        {-1, -1, false, false} // neither
    };
    for (const ClickRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.single << "," << row.dbl);
        block_.singleClickChoice = row.single;
        block_.doubleClickChoice = row.dbl;
        auto dialog = open();
        EXPECT_EQ(control<QRadioButton>(*dialog, D::IDC_SINGLE_CLICK)->isChecked(), row.singleChecked);
        EXPECT_EQ(control<QRadioButton>(*dialog, D::IDC_DOUBLE_CLICK)->isChecked(), row.doubleChecked);
        pressOk(*dialog);
        EXPECT_EQ(block_.singleClickChoice, ClickChoiceValue(row.singleChecked));
        EXPECT_EQ(block_.doubleClickChoice, ClickChoiceValue(row.doubleChecked));
    }
    // A click checks one and unchecks the other, a second click keeps it checked.
    auto dialog = open();
    // The last row stored {-1, -1}, so this dialog opens with neither button checked and the first
    // click makes the first choice.
    auto *single = control<QRadioButton>(*dialog, D::IDC_SINGLE_CLICK);
    auto *dbl = control<QRadioButton>(*dialog, D::IDC_DOUBLE_CLICK);
    single->click();
    single->click();
    EXPECT_TRUE(single->isChecked());
    EXPECT_FALSE(dbl->isChecked());
    dbl->click();
    EXPECT_FALSE(single->isChecked());
    EXPECT_TRUE(dbl->isChecked());
    pressOk(*dialog);
    EXPECT_EQ(block_.singleClickChoice, -1);
    EXPECT_EQ(block_.doubleClickChoice, 0);
}

TEST_F(PreferenceDialogTest, CancelAfterChangingBothColoursAndTheFontLeavesTheBandAsItWas) {
    const tagGENERALSETTINGS before = block_;
    D::Services services;
    // Both choosers return true, as if the user had accepted. One function serves both colour
    // buttons, so both end up with the same colour.
    services.chooseColour = [](COLORREF &colour) {
        colour = RGBColour(10, 20, 30);
        return true;
    };
    services.chooseFont = [](LOGFONTW &font) {
        platform::copyField(font.lfFaceName, u"WenQuanYi Zen Hei");
        return true;
    };
    auto dialog = open(std::move(services));
    auto *back = control<CColorBtn>(*dialog, D::IDC_BACK_COLOUR);
    auto *text = control<CColorBtn>(*dialog, D::IDC_TEXT_COLOUR);
    auto *font = control<QPushButton>(*dialog, D::IDC_FONT);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(text, nullptr);
    // The buttons first show what the block holds, which makes the change after the clicks visible
    // as a change. The font button carries the face name as its text.
    EXPECT_EQ(back->FaceColour(), before.scrollBackColour);
    EXPECT_EQ(text->FaceColour(), before.scrollTextColour);
    EXPECT_EQ(font->text(), QStringLiteral("SimSun"));
    back->click();
    text->click();
    font->click();
    EXPECT_EQ(back->FaceColour(), RGBColour(10, 20, 30));
    EXPECT_EQ(text->FaceColour(), RGBColour(10, 20, 30));
    EXPECT_EQ(font->text(), QStringLiteral("WenQuanYi Zen Hei"));
    // The new colours and font have reached the buttons but must not have reached the block. The
    // byte comparison below covers the whole font record, not just its name.
    control<QPushButton>(*dialog, platform::ui::IDCANCEL)->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(blockIs(before));
}

TEST_F(PreferenceDialogTest, OkWritesEveryFieldBackWholeAndKeepsThePadding) {
    // Marks the padding with recognisable values. expected is copied afterwards and holds them
    // too, so the final comparison fails if OK writes a block with cleared or random padding.
    block_.padding1 = 0x11111111;
    block_.padding2 = 0x22222222;
    tagGENERALSETTINGS expected = block_;
    D::Services services;
    // The counter lives in the lambda and gives each call its own colour: 1, 2, 3 for the first,
    // 4, 5, 6 for the second. The background button is clicked first, so swapped fields would show
    // up.
    services.chooseColour = [n = 0](COLORREF &colour) mutable {
        colour = ++n == 1 ? RGBColour(1, 2, 3) : RGBColour(4, 5, 6);
        return true;
    };
    services.chooseFont = [](LOGFONTW &font) {
        font.lfHeight = -30;
        platform::copyField(font.lfFaceName, u"KaiTi");
        return true;
    };
    auto dialog = open(std::move(services));
    // Every check box flips, every number changes.
    for (uint32_t id :
         {D::IDC_IDLE_LOCK, D::IDC_CONFIRM_TEXT, D::IDC_CONFIRM_SOUND, D::IDC_ACCEPTED_TEXT, D::IDC_ACCEPTED_SOUND,
          D::IDC_ERROR_TEXT, D::IDC_ERROR_SOUND, D::IDC_TRADE_TEXT, D::IDC_TRADE_SOUND, D::IDC_CLOCK_ALERT,
          D::IDC_RESET_AFTER_SEND, D::IDC_DEPTH_AUTO, D::IDC_TRADE_HOT_KEYS, D::IDC_HIDE_USER_INFO})
        control<QCheckBox>(*dialog, id)->click();
    // The values must also pass OK's checks: the depths rise from 2 through 4 to 8 and nothing is
    // negative. 0.25 is exact in binary, so the converted text equals the constant below bit for
    // bit.
    const std::pair<uint32_t, const char *> typed[] = {{D::IDC_IDLE_MINUTES, "7"},     {D::IDC_PRICE_DEVIATION, "0.25"},
                                                       {D::IDC_MAX_QUANTITY, "100"},   {D::IDC_DEFAULT_QUANTITY, "3"},
                                                       {D::IDC_MAX_AMOUNT, "900000"},  {D::IDC_DEPTH_FIRST, "2"},
                                                       {D::IDC_DEPTH_SECOND, "4"},     {D::IDC_DEPTH_MAX, "8"},
                                                       {D::IDC_RELOGIN_SECONDS, "15"}, {D::IDC_SCROLL_SPEED, "35"}};
    for (const auto &[id, text] : typed)
        type(*dialog, id, QString::fromLatin1(text));
    control<QRadioButton>(*dialog, D::IDC_SINGLE_CLICK)->click();
    control<CColorBtn>(*dialog, D::IDC_BACK_COLOUR)->click();
    control<CColorBtn>(*dialog, D::IDC_TEXT_COLOUR)->click();
    control<QPushButton>(*dialog, D::IDC_FONT)->click();
    control<QPushButton>(*dialog, D::IDC_MORE)->click(); // does nothing
    EXPECT_TRUE(dialog->isVisible());
    pressOk(*dialog);
    // No message means that OK accepted the values, so a difference found below comes from the
    // writing and not from a refusal.
    EXPECT_TRUE(boxes_.shown.empty());

    // The list names the fields behind the check boxes clicked above. Flipping each from its
    // starting value avoids repeating the defaults here: non-zero becomes 0 and 0 becomes 1.
    for (int32_t S::*flag : {&S::idleLock, &S::confirmText, &S::confirmSound, &S::acceptedText, &S::acceptedSound,
                             &S::errorText, &S::errorSound, &S::tradeText, &S::tradeSound, &S::clockChangeAlert,
                             &S::resetAfterSend, &S::depthAuto, &S::tradeHotKeys, &S::hideUserInfoAtLogin})
        expected.*flag = expected.*flag ? 0 : 1;
    expected.idleMinutes = 7;
    expected.maxPriceDeviation = 0.25;
    expected.maxQuantity = 100;
    expected.defaultQuantity = 3;
    expected.maxAmount = 900000;
    expected.depthFirstLevel = 2;
    expected.depthSecondLevel = 4;
    expected.depthMaxLevel = 8;
    expected.reloginSeconds = 15;
    expected.scrollSpeed = 35;
    // The single click button was clicked last, so it is stored as checked, 0, and the other as
    // unchecked, -1.
    expected.singleClickChoice = 0;
    expected.doubleClickChoice = -1;
    expected.scrollBackColour = RGBColour(1, 2, 3);
    expected.scrollTextColour = RGBColour(4, 5, 6);
    expected.scrollFont.lfHeight = -30;
    // Written with the same helper as in the font chooser, so the name field is filled in the same
    // way for the byte comparison.
    platform::copyField(expected.scrollFont.lfFaceName, u"KaiTi");
    EXPECT_TRUE(blockIs(expected));
}

TEST_F(PreferenceDialogTest, HelpButtonOpensTheSettingsPage) {
    std::vector<std::u16string> pages;
    D::Services services;
    services.openHelpPage = [&](std::u16string_view page) { pages.emplace_back(page); };
    auto dialog = open(std::move(services));
    // The caption button's message is handed straight to the dialog, so the test needs no window
    // system to draw or click the button.
    dialog->onRegisteredMessage(platform::ui::RegisteredMessage::HitCaptionButton, 1, 1);
    EXPECT_EQ(pages, std::vector<std::u16string>{u"General Preference.htm"});
    EXPECT_EQ(caption::buttonsOf(dialog.get()).size(), 1u);
}

// Command 32790 from the main frame runs the dialog on the application's block.
TEST_F(MainFrameTest, GeneralSettingsCommandEditsTheApplicationsBlock) {
    // The push host is installed first because the dialog host takes a reference to it. The hosts
    // give the frame the dialogs that its commands open.
    CMainFrameDialogHost::Install(*frame_, app_, *CMainFramePushHost::Install(*frame_, app_));
    logIn(u"TRADER", u"TRADER");
    bool ran = false;
    // Queued before the command, because the dialog is modal and OnCommand does not return while
    // it is open. Inside its event loop the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Comparing the object name with the template's id shows that this command opened the
        // settings dialog and not another one. If the lambda does not run, ran stays false and the
        // test fails.
        ran = dialog->objectName() == platform::ui::idName(CPreferenceDlg::kTemplate);
        platform::ui::control<QLineEdit>(dialog, CPreferenceDlg::IDC_MAX_QUANTITY)->setText(QStringLiteral("42"));
        // OK closes the dialog and lets the command return. The 42 must then be in the
        // application's own settings, not only in a copy held by the dialog.
        platform::ui::control<QPushButton>(dialog, platform::ui::IDOK)->click();
    });
    EXPECT_TRUE(frame_->OnCommand(ID_GENERAL_SETTINGS));
    EXPECT_TRUE(ran);
    EXPECT_EQ(app_.m_generalSettings.maxQuantity, 42);
}

} // namespace
} // namespace mainframe_test
