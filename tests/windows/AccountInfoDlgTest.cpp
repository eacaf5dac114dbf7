// The account-information dialog under offscreen: the seven texts of the account viewed, the
// "don't show again" box cleared at each showing and stored by button 3, which hides the dialog.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "Quorvex/windows/account/AccountInfoDlg.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace {

using mainframe_test::MainFrameTest;
using platform::ui::control;

// One dialog object is taken through two showings, with its data and its storage supplied by
// callbacks into the fixture. The account block is filled first, ShowAccountInfo() puts it on
// screen, and button 3 hands the state of the box to `stored`. The dialog is hidden rather than
// destroyed in between, so the second showing tests what is reset.
class AccountInfoDlgTest : public MainFrameTest {
protected:
    CAccountInfoDlg::Services services() {
        CAccountInfoDlg::Services s;
        s.account = [this] { return account; };
        // Supplies the part before the "@" in label 1194; the organisation from the account block
        // follows it, giving "C1001@Westlake Futures".
        s.currentAccount = [] { return std::u16string(u"C1001"); };
        s.storeHideFlag = [this](int hide) { stored.push_back(hide); };
        return s;
    }
    tagACCOUNTBLOCK account{};
    std::vector<int> stored;
};

TEST_F(AccountInfoDlgTest, ShowsTheParticularsAndStoresTheBox) {
    platform::copyField(account.name, u"Lin Wei");
    platform::copyField(account.country, u"CN");
    platform::copyField(account.province, u"Zhejiang");
    platform::copyField(account.region, u"Hangzhou");
    platform::copyField(account.organisation, u"Westlake Futures");
    platform::copyField(account.email, u"lin@example.com");
    CAccountInfoDlg dialog(services());
    dialog.ShowAccountInfo();
    EXPECT_TRUE(dialog.isVisible());
    // Not modal, so ShowAccountInfo() returns at once and the test can go on to work the controls.
    EXPECT_FALSE(dialog.isModal());
    const std::pair<uint32_t, const char *> texts[] = {{1194, "C1001@Westlake Futures"},
                                                       {1195, "Lin Wei"},
                                                       {1196, "CN"},
                                                       {1197, "Zhejiang"},
                                                       {1198, "Hangzhou"},
                                                       {1199, "Westlake Futures"},
                                                       {1200, "lin@example.com"}};
    for (const auto &[id, text] : texts)
        EXPECT_EQ(control<QLabel>(&dialog, id)->text(), QString::fromUtf8(text)) << id;
    EXPECT_EQ(control<QLabel>(&dialog, 1194)->font().pointSize(), 14);
    control<QCheckBox>(&dialog, 1047)->setChecked(true);
    control<QPushButton>(&dialog, 3)->click();
    EXPECT_FALSE(dialog.isVisible());
    // The box starts cleared at the next showing; leaving it so stores 0.
    dialog.ShowAccountInfo();
    EXPECT_FALSE(control<QCheckBox>(&dialog, 1047)->isChecked());
    control<QPushButton>(&dialog, 3)->click();
    // One entry for each press of button 3, in order: 1 with the box ticked, then 0 from the
    // second showing.
    EXPECT_EQ(stored, (std::vector<int>{1, 0}));
}

} // namespace
