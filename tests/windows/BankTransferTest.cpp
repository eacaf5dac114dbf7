// The bank transfer's checks and key order as tables, and the dialog and its keyboard under
// offscreen: refusals, the signed amount, the field limits and wiping, and keys typing only into
// the field that had the focus last.
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <set>

#include "Quorvex/windows/account/BankTransferDlg.h"
#include "Quorvex/windows/account/BankTransferRules.h"
#include "Quorvex/windows/account/SoftkeyBoardDlg.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/mainframe/MainFrameFixture.h"
#include "tests/support/SecretEditText.h"

namespace {

using mainframe_test::EnglishDialogTest;

// Checks a bank transfer from its plain rules up to the dialog that applies them. Tables of forms
// go through CheckBankTransfer, which answers with a refusal or a signed amount, and the key
// shuffle runs on a repeatable number source. The dialog tests then hand CBankTransferDlg a set of
// services that record each send and each keyboard target instead of acting on them. Controls are
// reached by their numeric ids, and message boxes are read back from the fixture's list, which has
// to be cleared before a second refusal is compared.
tagUSERBANK bank(const char *code, const char16_t *name) {
    tagUSERBANK entry{};
    // Copying at most one byte less than the array leaves the last byte zero from the
    // value-initialised entry, so a code that is too long is cut but still terminated.
    std::strncpy(entry.bankCode, code, sizeof entry.bankCode - 1);
    // The length excludes the terminator, which comes from the zeroed entry. Nothing bounds this
    // copy, so a name must be shorter than bankName.
    std::char_traits<char16_t>::copy(entry.bankName, name, std::char_traits<char16_t>::length(name));
    return entry;
}

// Every kind of wrong amount gets a refusal of its own, checked before the bank and the
// passwords; nothing passes that the request would carry wrongly.
TEST(BankTransferRules, AmountsAreDecimalsOfTwoPlacesWithinTheLimit) {
    const struct {
        const char16_t *amount;
        uint32_t refusal;
        double sent;
    } cases[] = {
        {u"500", 0, 500},
        {u"500.5", 0, 500.5},
        {u"500.25", 0, 500.25},
        {u"500.", 0, 500},
        {u"10000000000", 0, 1e10}, // the limit itself
        {u"10000000000.00", 0, 1e10},
        {u"abc", IDS_TRANSFER_AMOUNT_NOT_NUMBER, 0},
        {u"1e3", IDS_TRANSFER_AMOUNT_NOT_NUMBER, 0},
        {u"", IDS_TRANSFER_AMOUNT_NOT_NUMBER, 0},
        {u".5", IDS_TRANSFER_AMOUNT_NOT_NUMBER, 0},
        {u"5 00", IDS_TRANSFER_AMOUNT_NOT_NUMBER, 0},
        {u"1.2.3", IDS_TRANSFER_AMOUNT_NOT_NUMBER, 0},
        {u"+5", IDS_TRANSFER_AMOUNT_NOT_NUMBER, 0},
        {u"５００", IDS_TRANSFER_AMOUNT_NOT_NUMBER, 0}, // full-width digits
        {u"12.345", IDS_TRANSFER_AMOUNT_DECIMALS, 0},
        {u"0.001", IDS_TRANSFER_AMOUNT_DECIMALS, 0},
        {u"10000000000.01", IDS_TRANSFER_AMOUNT_ABOVE, 0},
        {u"99999999999999999999", IDS_TRANSFER_AMOUNT_ABOVE, 0},
        {u"0", IDS_TRANSFER_AMOUNT_NOT_POSITIVE, 0},
        {u"0.00", IDS_TRANSFER_AMOUNT_NOT_POSITIVE, 0},
        {u"-5", IDS_TRANSFER_AMOUNT_NOT_POSITIVE, 0},
    };
    for (const auto &c : cases) {
        // The bank index is valid for a count of one and both passwords count as typed, so a
        // refusal can only come from the amount.
        BankTransferForm form{0, 0, 1, c.amount, true, true};
        const BankTransferOrder order = CheckBankTransfer(form);
        EXPECT_EQ(order.refusal, c.refusal) << QString::fromUtf16(c.amount).toStdString();
        // Exact comparison of doubles works here because 500.5, 500.25 and 1e10 are exact in
        // binary. Refused rows must also leave the amount at 0.
        EXPECT_EQ(order.amount, c.sent) << QString::fromUtf16(c.amount).toStdString();
    }
    // A figure of 400 digits is above the limit, not a number out of range.
    const std::u16string huge(400, u'9');
    // The largest double is about 1.8e308, so 400 nines cannot be converted to a finite value. The
    // answer must still be the limit refusal.
    EXPECT_EQ(CheckBankTransfer({0, 0, 1, huge, true, true}).refusal, IDS_TRANSFER_AMOUNT_ABOVE);
}

TEST(BankTransferRules, TheBankAndBothPasswordsAreNeededAndTheDirectionSigns) {
    // A form lists direction, bank index, bank count, amount and whether each password was typed.
    // Rows with several things wrong pin the order of the checks: amount, bank, fund password,
    // bank password. An index equal to the count, as in 2 of 2, is already no bank. Direction 1
    // turns 500 into -500.
    const struct {
        BankTransferForm form;
        uint32_t refusal;
        double sent;
    } cases[] = {
        {{0, -1, 0, u"500", true, true}, IDS_TRANSFER_NO_BANK, 0}, // no bank
        {{0, 0, 0, u"500", true, true}, IDS_TRANSFER_NO_BANK, 0},
        {{0, 2, 2, u"500", true, true}, IDS_TRANSFER_NO_BANK, 0},
        {{0, -1, 0, u"-3", true, true}, IDS_TRANSFER_AMOUNT_NOT_POSITIVE, 0}, // the amount is checked first
        {{0, 0, 1, u"500", false, true}, IDS_TRANSFER_NO_FUND_PASSWORD, 0},
        {{0, 0, 1, u"500", true, false}, IDS_TRANSFER_NO_BANK_PASSWORD, 0},
        {{0, 0, 1, u"500", false, false}, IDS_TRANSFER_NO_FUND_PASSWORD, 0},
        {{0, -1, 0, u"500", false, false}, IDS_TRANSFER_NO_BANK, 0}, // the bank before the passwords
        {{0, 0, 1, u"500", true, true}, 0, 500},
        {{1, 1, 2, u"500", true, true}, 0, -500},
    };
    for (const auto &c : cases) {
        const BankTransferOrder order = CheckBankTransfer(c.form);
        EXPECT_EQ(order.refusal, c.refusal) << c.form.bankIndex << " " << c.form.fundPasswordTyped;
        EXPECT_EQ(order.amount, c.sent);
    }
    EXPECT_EQ(BankEntryText(bank("B01", u"North Bank")), u"B01-North Bank");
    EXPECT_EQ(BankCodeText(bank("B01", u"North Bank")), u"B01");
}

TEST(BankTransferRules, TheShuffleIsAPermutationAndTwoOpeningsDiffer) {
    std::vector<int> keys(26);
    std::iota(keys.begin(), keys.end(), 0);
    // A seeded source stands in for the system's; two openings draw different numbers even in
    // the same second.
    uint32_t state = 12345;
    // The state is captured by reference, so the second shuffle continues the sequence instead of
    // repeating it. The shift drops the low bits, which repeat after short periods in a generator
    // that wraps at a power of two; without it, small bounds would draw poorly mixed values.
    const RandomBelow seeded = [&state](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    std::vector<int> first = keys;
    ShuffleKeyCaptions(std::span<int>(first), seeded);
    // Both shuffles start from the same ordered keys, so a difference between them comes from the
    // numbers drawn and not from the starting order.
    std::vector<int> second = keys;
    ShuffleKeyCaptions(std::span<int>(second), seeded);
    EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), keys.begin()));
    EXPECT_TRUE(std::is_permutation(second.begin(), second.end(), keys.begin()));
    EXPECT_NE(first, second);
    // The system source stays below its bound and reaches every value of a small one.
    std::set<uint32_t> seen;
    // With even draws, the chance that one of the three values is missing after 400 tries is
    // around 1 in 10^70, so the size check below does not fail by bad luck.
    for (int i = 0; i < 400; ++i) {
        const uint32_t value = SystemRandomBelow(3);
        ASSERT_LT(value, 3u);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(SystemRandomBelow(1), 0u);
}

class BankTransferDlgTest : public EnglishDialogTest {
protected:
    // The callbacks capture the fixture, so a dialog built from these services must not outlive
    // the test.
    CBankTransferDlg::Services services(std::vector<tagUSERBANK> banks) {
        CBankTransferDlg::Services s;
        s.banks = std::move(banks);
        s.transfer = [this](std::u16string_view code, std::u16string_view fund, std::u16string_view bankPassword,
                            double amount) {
            // The views do not own their characters, so they are copied into strings that can
            // still be compared after the dialog has wiped its fields.
            sent.push_back({std::u16string(code), std::u16string(fund), std::u16string(bankPassword), amount});
            return sendResult;
        };
        // Recording the target instead of opening a keyboard lets OnKeyboard return at once, and
        // the list keeps the order of the requests.
        s.openKeyboard = [this](QLineEdit *target, QWidget *) { keyboardTargets.push_back(target); };
        return s;
    }
    static QLineEdit *edit(QWidget *dialog, uint32_t id) { return platform::ui::control<QLineEdit>(dialog, id); }

    struct Sent {
        std::u16string code, fund, bank;
        double amount;
    };
    std::vector<Sent> sent;
    int sendResult = 1;
    std::vector<QLineEdit *> keyboardTargets;
};

TEST_F(BankTransferDlgTest, OkRefusesWithoutABankOrAmountAndSendsTheSignedAmount) {
    {
        CBankTransferDlg dialog(services({}));
        edit(&dialog, 1049)->setText(QStringLiteral("500"));
        dialog.accept();
        EXPECT_EQ(shownTexts(), std::vector<QString>{resourceText(615)});
        // A QDialog starts with result 0, which is also Rejected, so this shows only that the
        // dialog was not accepted.
        EXPECT_EQ(dialog.result(), 0);
    }
    // The whole list of shown texts is compared each time, so the message from the first dialog
    // would make the next comparison fail.
    boxes_.shown.clear();
    CBankTransferDlg dialog(services({bank("B01", u"North"), bank("B02", u"South")}));
    auto *banks = platform::ui::control<QComboBox>(&dialog, 1045);
    ASSERT_EQ(banks->count(), 2);
    EXPECT_EQ(banks->itemText(1), QStringLiteral("B02-South"));
    auto *direction = platform::ui::control<QComboBox>(&dialog, 1214);
    EXPECT_EQ(direction->itemText(0), resourceText(616));
    EXPECT_EQ(direction->itemText(1), resourceText(617));
    edit(&dialog, 1049)->setText(QStringLiteral("0"));
    dialog.accept();
    EXPECT_EQ(shownTexts(), std::vector<QString>{resourceText(614)});
    direction->setCurrentIndex(1);
    banks->setCurrentIndex(1);
    edit(&dialog, 1216)->setText(QStringLiteral("fund1"));
    edit(&dialog, 1048)->setText(QStringLiteral("bank22"));
    edit(&dialog, 1049)->setText(QStringLiteral("500"));
    sendResult = 0; // not sent: the dialog stays, the fields keep what was typed
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(test_support::secretText(edit(&dialog, 1216)), QStringLiteral("fund1"));
    sendResult = 1;
    dialog.accept();
    // Only the failed attempt and the successful one reached the service; the amount of 0 was
    // refused before it. The entry at index 1 is therefore the send that closed the dialog.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].code, u"B02");
    EXPECT_EQ(sent[1].fund, u"fund1");
    EXPECT_EQ(sent[1].bank, u"bank22");
    EXPECT_EQ(sent[1].amount, -500);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Sent: the passwords are gone from the fields.
    EXPECT_TRUE(edit(&dialog, 1216)->text().isEmpty());
    EXPECT_TRUE(edit(&dialog, 1048)->text().isEmpty());
}

// Each wrong amount and an empty password is refused with its own message and sends nothing;
// the dialog keeps what was typed.
TEST_F(BankTransferDlgTest, WrongAmountsAndEmptyPasswordsAreRefusedAndNothingIsSent) {
    CBankTransferDlg dialog(services({bank("B01", u"North")}));
    // The limit message is put together from a resource text and the formatted figure, so it is
    // built the same way here.
    const QString limit = resourceText(628) + QStringLiteral("10,000,000,000.00");
    const struct {
        const char *amount, *fund, *bankPassword;
        QString shown;
    } cases[] = {
        {"abc", "f", "b", resourceText(840)},    {"1e3", "f", "b", resourceText(840)},
        {"12.345", "f", "b", resourceText(841)}, {"99999999999999999999", "f", "b", limit},
        {"0", "f", "b", resourceText(614)},      {"500", "", "b", resourceText(842)},
        {"500", "f", "", resourceText(843)},
    };
    // One dialog serves all rows. Every row sets all three fields again, so nothing typed for an
    // earlier row decides a later one.
    for (const auto &c : cases) {
        boxes_.shown.clear();
        edit(&dialog, 1049)->setText(QString::fromUtf8(c.amount));
        edit(&dialog, 1216)->setText(QString::fromUtf8(c.fund));
        edit(&dialog, 1048)->setText(QString::fromUtf8(c.bankPassword));
        dialog.accept();
        EXPECT_EQ(shownTexts(), std::vector<QString>{c.shown}) << c.amount;
        EXPECT_EQ(edit(&dialog, 1049)->text(), QString::fromUtf8(c.amount));
        EXPECT_EQ(test_support::secretText(edit(&dialog, 1216)), QString::fromUtf8(c.fund));
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(BankTransferDlgTest, PasswordFieldsHoldWhatTheRequestHoldsAndAreWipedOnCancel) {
    CBankTransferDlg dialog(services({bank("B01", u"North")}));
    // Forty characters exceed both limits, so each field must cut the text to its own length, even
    // when it is set by code and not typed.
    edit(&dialog, 1216)->setText(QString(40, u'a'));
    edit(&dialog, 1048)->setText(QString(40, u'b'));
    EXPECT_EQ(edit(&dialog, 1216)->text().size(), kFundPasswordLength);
    EXPECT_EQ(edit(&dialog, 1048)->text().size(), kBankPasswordLength);
    // The dialog object still exists after reject, which is why its fields can be read to see that
    // they are empty.
    dialog.reject();
    EXPECT_TRUE(edit(&dialog, 1216)->text().isEmpty());
    EXPECT_TRUE(edit(&dialog, 1048)->text().isEmpty());
}

TEST_F(BankTransferDlgTest, TheKeyboardTypesOnlyIntoTheFieldThatHadTheFocusLast) {
    CBankTransferDlg dialog(services({bank("B01", u"North")}));
    dialog.show();
    QLineEdit *fund = edit(&dialog, 1216);
    QLineEdit *bankField = edit(&dialog, 1048);
    dialog.OnKeyboard(); // at the start: the fund password
    QFocusEvent focus(QEvent::FocusIn);
    // Sending the event directly runs the dialog's focus handling before the call returns, without
    // relying on the platform to activate a window.
    QCoreApplication::sendEvent(bankField, &focus);
    EXPECT_EQ(dialog.Target(), 0);
    dialog.OnKeyboard();
    ASSERT_EQ(keyboardTargets, (std::vector<QLineEdit *>{fund, bankField}));

    // A source that always draws 0 is within any positive bound and makes the key order the same
    // on every run.
    CSoftkeyBoardDlg keyboard(bankField, [](uint32_t) { return 0u; });
    keyboard.Key(1058)->click(); // whatever caption the "0" key carries now
    keyboard.Key(1059)->click();
    // The captions are read after the clicks, so the comparison holds only if clicking a key types
    // its caption and leaves the captions where they are.
    const QString typed = keyboard.Key(1058)->text() + keyboard.Key(1059)->text();
    EXPECT_EQ(test_support::secretText(bankField), typed);
    EXPECT_TRUE(fund->text().isEmpty());
    // A key that took the focus on a click would draw it away from the field being typed into.
    EXPECT_EQ(keyboard.Key(1058)->focusPolicy(), Qt::NoFocus);
}

TEST_F(EnglishDialogTest, KeyboardCapitalsTwiceRestoreLowerCaseWithoutMovingKeys) {
    QLineEdit field;
    CSoftkeyBoardDlg keyboard(&field);
    std::vector<QString> before;
    for (uint32_t id : CSoftkeyBoardDlg::kLetterKeys)
        before.push_back(keyboard.Key(id)->text());
    // No number source is passed here, so the order of the letters is not known in advance.
    // Sorting them shows that each of the 26 appears exactly once.
    QString letters;
    for (const QString &caption : before)
        letters += caption;
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(letters, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    keyboard.Key(CSoftkeyBoardDlg::IDC_CAPITALS)->click();
    EXPECT_EQ(keyboard.Key(CSoftkeyBoardDlg::kLetterKeys[0])->text(), before[0].toUpper());
    keyboard.Key(CSoftkeyBoardDlg::IDC_CAPITALS)->click();
    // Every key is compared with its own earlier caption; a new shuffle on either click would show
    // up here even though the set of letters stayed the same.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(keyboard.Key(CSoftkeyBoardDlg::kLetterKeys[i])->text(), before[i]);
}

} // namespace
