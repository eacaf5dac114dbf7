// The account administration and money dialogs: their checks as tables (withdrawal or deposit,
// credit limit, maximum margin, account control's start), and the dialogs under offscreen with
// recording boxes: what each shows from the account block and the request its OK sends.
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>

#include "Quorvex/windows/account/AEInfoDlg.h"
#include "Quorvex/windows/admin/AccountAdminRules.h"
#include "Quorvex/windows/admin/AccountControlDlg.h"
#include "Quorvex/windows/admin/ChangeCreditLimitDlg.h"
#include "Quorvex/windows/admin/ChangeMaxMarginDlg.h"
#include "Quorvex/windows/account/ClientWithdrawalRequestDlg.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace {

using mainframe_test::EnglishDialogTest;

// The checks are tested at two levels: tables call the plain check functions directly, and the
// dialog tests then press the same rules through real widgets. A dialog reaches the rest of the
// program only through the callbacks in AccountDialogServices, which here write into the fixture's
// `calls` and `limits` instead of sending. A dialog test fills `figures`, builds the dialog from
// services(), types or clicks, and then compares the recorded requests and the boxes shown.
// `figures` and `watchAnswers` must be set before services() runs, because it reads them at once;
// `sendResult` may change later, because the callbacks read it at each call.
TEST(AccountAdminRules, WithdrawalOrDeposit) {
    const struct {
        const char16_t *withdrawal;
        const char16_t *deposit;
        uint32_t refusal;
        // Signed from the account's side: a withdrawal of 100 gives -100, a deposit of 100 gives
        // 100. The 0 in the refused rows is a filler and is not compared.
        double amount;
    } cases[] = {
        {u"100", u"", 0, -100.0},
        {u"", u"100", 0, 100.0},
        {u"", u"-5", IDS_WITHDRAWAL_ONE_AMOUNT, 0}, // not a decimal text: so neither
        {u"100", u"100", IDS_WITHDRAWAL_ONE_AMOUNT, 0},
        {u"", u"", IDS_WITHDRAWAL_ONE_AMOUNT, 0},
        {u"0", u"", IDS_WITHDRAWAL_ONE_AMOUNT, 0},
        {u"", u"0.00", IDS_WITHDRAWAL_ONE_AMOUNT, 0},
        {u"abc", u"", IDS_WITHDRAWAL_ONE_AMOUNT, 0},
        {u"12.345", u"", IDS_WITHDRAWAL_ONE_AMOUNT, 0}, // three decimals: not a decimal text
        {u"", u"12.5", 0, 12.5},
        {u"7.", u"", 0, -7.0},
        {u"", u"10000000000", 0, 10'000'000'000.0},
        {u"10000000000", u"", 0, -10'000'000'000.0},
        {u"", u"10000000000.5", IDS_AMOUNT_ABOVE, 0},
        // The size counts: a withdrawal above the limit is refused as well.
        {u"20000000000", u"", IDS_AMOUNT_ABOVE, 0},
        {u"10000000000.01", u"", IDS_AMOUNT_ABOVE, 0},
    };
    for (const auto &c : cases) {
        const AccountLimitRequest request = CheckWithdrawal(c.withdrawal, c.deposit);
        const std::string label = platform::toUtf8(c.withdrawal) + "|" + platform::toUtf8(c.deposit);
        EXPECT_EQ(request.refusal, c.refusal) << label;
        if (c.refusal == 0) {
            EXPECT_EQ(request.amount, c.amount) << label;
        }
    }
    // The limit is appended to the text passed in, grouped in threes with two decimals. The dialog
    // tests expect the same ending after IDS_AMOUNT_ABOVE.
    EXPECT_EQ(MoneyLimitText(u"The amount may not exceed "), u"The amount may not exceed 10,000,000,000.00");
}

TEST(AccountAdminRules, CreditLimitAndMaximumMargin) {
    EXPECT_EQ(CheckCreditLimit(0).refusal, 0u); // 0 is not negative
    EXPECT_EQ(CheckCreditLimit(0).amount, 0.0);
    EXPECT_EQ(CheckCreditLimit(-1).refusal, IDS_AMOUNT_NOT_VALID);
    // The largest whole number the dialog's field takes comes through unchanged. It lies below the
    // 10,000,000,000 bound on typed amounts.
    EXPECT_EQ(CheckCreditLimit(2147483647).amount, 2147483647.0);

    // Only a leading number counts and the rest is dropped: "12.5x" gives 12.5, while "abc", "-"
    // and an empty text give 0 without a refusal. The rows for "inf", "nan" and " 5" pin down
    // where this differs from strtod, which would accept the two words and skip the blank.
    const struct {
        const char16_t *text;
        uint32_t refusal;
        double amount;
    } margins[] = {
        {u"250000", 0, 250000.0},
        {u"", 0, 0.0},
        {u"abc", 0, 0.0},
        {u"12.5x", 0, 12.5},
        {u"-3", IDS_AMOUNT_NOT_VALID, 0},
        {u".5", 0, 0.5},
        {u"-", 0, 0.0},
        {u"+7", 0, 7.0},
        {u"inf", 0, 0.0},
        {u"nan", 0, 0.0},
        {u" 5", 0, 0.0},
        // One upper bound for every money amount an administrator types.
        {u"10000000000", 0, 10'000'000'000.0},
        {u"10000000001", IDS_AMOUNT_ABOVE, 0},
        {u"99999999999999", IDS_AMOUNT_ABOVE, 0},
    };
    for (const auto &m : margins) {
        const AccountLimitRequest request = CheckMaxMargin(m.text);
        EXPECT_EQ(request.refusal, m.refusal) << platform::toUtf8(m.text);
        if (m.refusal == 0) {
            EXPECT_EQ(request.amount, m.amount) << platform::toUtf8(m.text);
        }
    }
}

TEST(AccountAdminRules, AccountControlStartsFromTheLoginAndLevel) {
    // Every non-zero `online` counts as logged in, so 1 and 7 give the same state. The level is
    // taken over independently of the login: the offline row with level 4 differs from the one
    // with level 0 only in the button to check.
    const struct {
        uint32_t online;
        uint32_t level;
        AccountControlStart start;
    } cases[] = {
        {0, 0, {IDS_OFFLINE, false, 0}},
        {1, 2, {IDS_ONLINE, true, 2}},
        {7, 3, {IDS_ONLINE, true, 3}},
        {0, 4, {IDS_OFFLINE, false, -1}}, // a level outside 0-3 checks no button
    };
    for (const auto &c : cases) {
        tagACCOUNTBLOCK account{};
        account.online = c.online;
        account.usageLevel = c.level;
        const AccountControlStart start = AccountControlStartOf(account);
        EXPECT_EQ(start.stateText, c.start.stateText) << c.online;
        EXPECT_EQ(start.kickEnabled, c.start.kickEnabled) << c.online;
        EXPECT_EQ(start.level, c.start.level) << c.level;
    }
    tagACCOUNTBLOCK account{};
    account.buyingPower = 1500.25;
    account.creditLimit = 500;
    // Buying power less the credit limit: 1500.25 - 500 = 1000.25. The text has two decimals but
    // no grouping, unlike the limit text above.
    EXPECT_EQ(RemainingCashText(account), u"1000.25");
}

class AccountDialogTest : public EnglishDialogTest {
protected:
    // Builds a fresh set of callbacks around a copy of `figures`. The callbacks capture the
    // fixture, which outlives the dialogs because they are locals of the test body.
    AccountDialogServices services() {
        AccountDialogServices s;
        s.account = u"C1003";
        s.figures = figures;
        s.kickUser = [this](std::u16string_view account) {
            // The request is recorded before the result is returned, so an attempt that reports
            // "not sent" still appears in `calls`. The view is copied into a string because the
            // record is read after the call has ended.
            calls.push_back(u"kick " + std::u16string(account));
            return sendResult;
        };
        s.setAccountControl = [this](std::u16string_view account, uint32_t level) {
            calls.push_back(u"control " + std::u16string(account) + u" " + platform::fromUtf8(std::to_string(level)));
            return sendResult;
        };
        s.setAccountLimit = [this](std::u16string_view description, std::u16string_view currency, uint32_t kind,
                                   double amount) {
            limits.push_back({std::u16string(description), std::u16string(currency), kind, amount});
            return sendResult;
        };
        // Reports 1 whatever `sendResult` says, so a test that makes sending fail affects just the
        // kick, control and limit requests.
        s.requestUserInfo = [this] {
            calls.push_back(u"userinfo");
            return 1;
        };
        // Left unset, these two callbacks give the dialog nothing to wait on, and a money dialog
        // then closes as soon as its request has gone out.
        if (watchAnswers) {
            s.watchAccountLimit = [this](std::function<void(RequestEndKind)> listener) {
                // A test must pass this same number to answers.Notify, or the listener is not
                // reached. The returned handle is what `unwatch` later gives back.
                return answers.Watch(0x8705, std::move(listener));
            };
            s.unwatch = [this](int watch) { answers.Unwatch(watch); };
        }
        return s;
    }
    template <class T> static T *item(QWidget *dialog, uint32_t id) { return platform::ui::control<T>(dialog, id); }
    static QLineEdit *edit(QWidget *dialog, uint32_t id) { return item<QLineEdit>(dialog, id); }

    struct Limit {
        std::u16string description, currency;
        uint32_t kind;
        double amount;
    };
    // Starts all zero, which means logged out, level 0 and no limits; each test sets just the
    // fields it needs.
    tagACCOUNTBLOCK figures{};
    std::vector<std::u16string> calls;
    std::vector<Limit> limits;
    // What the recorded send calls return: 0 for not sent, non-zero for sent.
    int sendResult = 1;
    bool watchAnswers = false; // the dialogs wait for the broker's answer, told through `answers`
    CRequestEndWatch answers;
};

TEST_F(AccountDialogTest, AccountControlOfALoggedOutAccountCannotKickAndChangesTheLevel) {
    figures.usageLevel = 2;
    CAccountControlDlg dialog(services());
    EXPECT_EQ(item<QLabel>(&dialog, 1179)->text(), QStringLiteral("C1003"));
    EXPECT_EQ(item<QLabel>(&dialog, 1185)->text(), resourceText(IDS_OFFLINE));
    EXPECT_FALSE(item<QPushButton>(&dialog, 1049)->isEnabled());
    // Button 1104 belongs to level 2 and 1103 to level 1, as the "control C1003 1" recorded below
    // shows.
    EXPECT_TRUE(item<QRadioButton>(&dialog, 1104)->isChecked());
    item<QRadioButton>(&dialog, 1103)->setChecked(true);
    item<QPushButton>(&dialog, 1050)->click();
    // The comparison covers the order too: the level is changed first, then the user information
    // is requested again.
    EXPECT_EQ(calls, (std::vector<std::u16string>{u"control C1003 1", u"userinfo"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(AccountDialogTest, KickOutOfAnOnlineAccountTellsAndDisablesOnlyWhenSent) {
    figures.online = 1;
    CAccountControlDlg dialog(services());
    EXPECT_EQ(item<QLabel>(&dialog, 1185)->text(), resourceText(IDS_ONLINE));
    QPushButton *kick = item<QPushButton>(&dialog, 1049);
    ASSERT_TRUE(kick->isEnabled());
    // Takes effect although the dialog is already built, because the callback reads the field
    // through the fixture.
    sendResult = 0; // not sent: nothing changes
    kick->click();
    EXPECT_TRUE(kick->isEnabled());
    EXPECT_TRUE(boxes_.shown.empty());
    sendResult = 1;
    kick->click();
    // Two kicks but one "userinfo": the attempt that was not sent asks for no refresh, the second
    // one does.
    EXPECT_EQ(calls, (std::vector<std::u16string>{u"kick C1003", u"kick C1003", u"userinfo"}));
    EXPECT_EQ(
        shownTexts(),
        std::vector<QString>{resourceText(IDS_USER_KICKED_OUT).replace(QStringLiteral("%s"), QStringLiteral("C1003"))});
    EXPECT_EQ(item<QLabel>(&dialog, 1185)->text(), resourceText(IDS_KICKED_OUT));
    EXPECT_FALSE(kick->isEnabled());
    EXPECT_EQ(dialog.result(), 0); // still open
}

TEST_F(AccountDialogTest, CreditLimitSendsAWholeLimitAndRefusesANegativeOne) {
    figures.creditLimit = 50000;
    CChangeCreditLimitDlg dialog(services());
    EXPECT_EQ(edit(&dialog, 1180)->text(), QStringLiteral("RMB"));
    EXPECT_EQ(edit(&dialog, 1181)->text(), QStringLiteral("50000"));
    // Two stages refuse here, each with its own box. "-1" is a valid whole number, so it gets as
    // far as the credit limit check; "1.5" and 2147483648 already fail when the field is read as
    // an integer.
    const struct {
        const char *typed;
        QString box;
    } refused[] = {
        {"-1", resourceText(IDS_AMOUNT_NOT_VALID)},
        {"1.5", resourceText(platform::ui::AFX_IDP_PARSE_INT)},
        {"2147483648", resourceText(platform::ui::AFX_IDP_PARSE_INT)}, // above 2^31 - 1
    };
    for (const auto &r : refused) {
        // The boxes add up over the loop, so they are cleared for each row to leave exactly one to
        // compare.
        boxes_.shown.clear();
        edit(&dialog, 1182)->setText(QString::fromLatin1(r.typed));
        dialog.accept();
        EXPECT_EQ(shownTexts(), std::vector<QString>{r.box}) << r.typed;
        EXPECT_EQ(dialog.result(), 0);
    }
    EXPECT_TRUE(limits.empty());
    // The same dialog is used again, since a refusal leaves it open. 0 is a limit like any other
    // and is sent.
    edit(&dialog, 1182)->setText(QStringLiteral("0"));
    dialog.accept();
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0].kind, LIMIT_CREDIT);
    EXPECT_EQ(limits[0].currency, u"RMB");
    EXPECT_EQ(limits[0].description, u"");
    EXPECT_EQ(limits[0].amount, 0.0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(AccountDialogTest, MaximumMarginShowsTwoDecimalsAndTakesDigits) {
    figures.maxMargin = 800000;
    sendResult = 0; // not sent: the dialog still closes
    CChangeMaxMarginDlg dialog(services());
    EXPECT_EQ(edit(&dialog, 1181)->text(), QStringLiteral("800000.00"));
    QLineEdit *fresh = edit(&dialog, 1182);
    int position = 0;
    QString typed = QStringLiteral("-5");
    // The validator stops a minus sign at the keyboard. validate() takes both arguments by
    // reference and may change them, hence the local variables.
    EXPECT_EQ(fresh->validator()->validate(typed, position), QValidator::Invalid);
    // setText() does not run the validator, so this amount is held back by the check made on OK.
    fresh->setText(QStringLiteral("99999999999999")); // above the limit every money dialog keeps
    dialog.accept();
    EXPECT_EQ(shownTexts(), std::vector<QString>{resourceText(IDS_AMOUNT_ABOVE) + QStringLiteral("10,000,000,000.00")});
    EXPECT_TRUE(limits.empty());
    EXPECT_EQ(dialog.result(), 0);
    fresh->setText(QStringLiteral("250000"));
    dialog.accept();
    // One entry although `sendResult` is 0: the fixture records the attempt, and the refused
    // amount before it added none.
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0].kind, LIMIT_MAX_MARGIN);
    EXPECT_EQ(limits[0].amount, 250000.0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(AccountDialogTest, WithdrawalSendsTheSignedAmountWithItsDescription) {
    figures.buyingPower = 1000000;
    figures.creditLimit = 200000;
    CClientWithdrawalRequestDlg dialog(services());
    auto *currency = item<QComboBox>(&dialog, 1180);
    EXPECT_EQ(currency->count(), 1);
    EXPECT_EQ(currency->currentText(), QStringLiteral("RMB"));
    EXPECT_FALSE(currency->isEnabled());
    // Remaining cash: 1,000,000 buying power less 200,000 credit limit.
    EXPECT_EQ(edit(&dialog, 1186)->text(), QStringLiteral("800000.00"));

    // A refusal says that only one amount may be filled, and keeps what was typed.
    edit(&dialog, 1189)->setText(QStringLiteral("-5"));
    dialog.accept();
    EXPECT_EQ(shownTexts(), std::vector<QString>{resourceText(IDS_WITHDRAWAL_ONE_AMOUNT)});
    EXPECT_EQ(edit(&dialog, 1189)->text(), QStringLiteral("-5"));
    boxes_.shown.clear();
    edit(&dialog, 1187)->setText(QStringLiteral("100"));
    edit(&dialog, 1189)->setText(QStringLiteral("100"));
    dialog.accept();
    EXPECT_EQ(shownTexts(), std::vector<QString>{resourceText(IDS_WITHDRAWAL_ONE_AMOUNT)});
    EXPECT_EQ(edit(&dialog, 1187)->text(), QStringLiteral("100"));
    EXPECT_EQ(edit(&dialog, 1189)->text(), QStringLiteral("100"));
    // The deposit must be emptied first; with both fields filled the one-amount refusal would come
    // up and the limit would not be tested.
    edit(&dialog, 1189)->clear();
    boxes_.shown.clear();
    edit(&dialog, 1187)->setText(QStringLiteral("20000000000"));
    dialog.accept();
    EXPECT_EQ(shownTexts(), std::vector<QString>{resourceText(IDS_AMOUNT_ABOVE) + QStringLiteral("10,000,000,000.00")});
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(limits.empty());

    edit(&dialog, 1187)->setText(QStringLiteral("100"));
    edit(&dialog, 1188)->setText(QStringLiteral("rent"));
    dialog.accept();
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0].kind, LIMIT_CASH);
    // The user types 100 without a sign; the minus comes from the field it was typed into.
    EXPECT_EQ(limits[0].amount, -100.0);
    EXPECT_EQ(limits[0].description, u"rent");
    EXPECT_EQ(limits[0].currency, u"RMB");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A money dialog waits for the broker with OK disabled: a refusal or no answer gives OK back with
// everything as typed, so the user corrects and sends again; a done answer closes it. An answer to
// a dialog closed meanwhile reaches no one.
TEST_F(AccountDialogTest, MoneyDialogsWaitForTheBrokerAndKeepWhatWasTypedOnARefusal) {
    // Has to come before services(), which hands out the watch callbacks only when this is set.
    watchAnswers = true;
    CClientWithdrawalRequestDlg dialog(services());
    auto *ok = item<QPushButton>(&dialog, 1);
    edit(&dialog, 1189)->setText(QStringLiteral("5000000"));
    edit(&dialog, 1188)->setText(QStringLiteral("rent"));
    for (RequestEndKind end : {RequestEndKind::Refused, RequestEndKind::Unanswered}) {
        ok->click();
        EXPECT_TRUE(dialog.Awaiting());
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(dialog.result(), 0);
        // Notify calls the listener before it returns, so the dialog's new state can be checked on
        // the next line.
        answers.Notify(0x8705, end);
        EXPECT_FALSE(dialog.Awaiting());
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(edit(&dialog, 1189)->text(), QStringLiteral("5000000"));
        EXPECT_EQ(edit(&dialog, 1188)->text(), QStringLiteral("rent"));
    }
    edit(&dialog, 1189)->setText(QStringLiteral("500"));
    ok->click();
    answers.Notify(0x8705, RequestEndKind::Done);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Two sends from the loop and this last one, so the corrected amount is at index 2.
    ASSERT_EQ(limits.size(), 3u);
    EXPECT_EQ(limits[2].amount, 500.0);

    // Not sent: nothing to wait for, the dialog closes as before.
    sendResult = 0;
    CChangeMaxMarginDlg margin(services());
    edit(&margin, 1182)->setText(QStringLiteral("250000"));
    margin.accept();
    EXPECT_EQ(margin.result(), QDialog::Accepted);
    EXPECT_FALSE(margin.Awaiting());

    // Closed while waiting: the late answer finds no dialog.
    sendResult = 1;
    {
        CChangeCreditLimitDlg credit(services());
        edit(&credit, 1182)->setText(QStringLiteral("1000"));
        credit.accept();
        EXPECT_TRUE(credit.Awaiting());
        credit.reject();
        EXPECT_FALSE(credit.Awaiting());
    }
    answers.Notify(0x8705, RequestEndKind::Done);
}

TEST_F(AccountDialogTest, BrokerInformationShowsTheThreeTexts) {
    // The texts go into the block before services() copies it; filled in later, they would not
    // reach the dialog.
    platform::copyField(figures.brokerText1, u"AE Wang");
    platform::copyField(figures.brokerText2, u"021-5555 0101");
    platform::copyField(figures.brokerInfo, u"Line one\nLine two");
    CAEInfoDlg dialog(services());
    EXPECT_EQ(item<QLabel>(&dialog, 1203)->text(), QStringLiteral("AE Wang"));
    EXPECT_EQ(item<QLabel>(&dialog, 1202)->text(), QStringLiteral("021-5555 0101"));
    auto *info = item<QPlainTextEdit>(&dialog, 1201);
    EXPECT_EQ(info->toPlainText(), QStringLiteral("Line one\nLine two"));
    // Disabled, so the text can be read but not edited; its line break is kept.
    EXPECT_FALSE(info->isEnabled());
}

} // namespace
