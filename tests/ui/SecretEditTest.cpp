// The password edit: what is typed, erased, replaced, pasted or set by code comes back whole
// from secure memory, while the line edit's own text is stand-ins only.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "platform/ui/SecretEdit.h"

namespace {

using platform::ui::SecretEdit;

// Each way of changing a password edit is run on a fresh SecretEdit, then the secret is read back
// and compared with the expected text. The table pairs an action with its result, and one loop
// checks the secret, the length and characters of the visible text, and the echo mode.
std::u16string secretOf(const SecretEdit &edit) {
    platform::SecretText secret;
    edit.readSecret(secret);
    return std::u16string(secret.view());
}

bool onlyStandIns(const QString &text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0xE000 && c.unicode() < 0xF900; });
}

TEST(SecretEdit, EditsComeBackWholeWhileTheLineEditHoldsStandInsOnly) {
    struct Case {
        const char *what;
        std::function<void(SecretEdit &)> edit;
        std::u16string secret;
    };
    const Case cases[] = {
        {"typed", [](SecretEdit &e) { QTest::keyClicks(&e, QStringLiteral("pass word")); }, u"pass word"},
        {"typed, then one erased",
         [](SecretEdit &e) {
             QTest::keyClicks(&e, QStringLiteral("abcd"));
             // The cursor moves from the end to between c and d, so Backspace takes out c and
             // leaves "abd".
             QTest::keyClick(&e, Qt::Key_Left);
             QTest::keyClick(&e, Qt::Key_Backspace);
         },
         u"abd"},
        {"typed over a selection",
         [](SecretEdit &e) {
             QTest::keyClicks(&e, QStringLiteral("abcd"));
             // Two characters from position 1 are selected, "bc". X replaces them and Y follows
             // it, giving "aXYd".
             e.setSelection(1, 2);
             QTest::keyClicks(&e, QStringLiteral("XY"));
         },
         u"aXYd"},
        {"set by code, then typed",
         [](SecretEdit &e) {
             e.setText(QStringLiteral("from code"));
             QTest::keyClicks(&e, QStringLiteral("!"));
         },
         u"from code!"},
        {"inserted (the on-screen keyboard)",
         [](SecretEdit &e) {
             QTest::keyClicks(&e, QStringLiteral("ab"));
             e.setCursorPosition(1);
             e.insert(QStringLiteral("7"));
         },
         u"a7b"},
        {"set as a secret, cut to the length", [](SecretEdit &e) { e.setSecret(u"0123456789ABCDEF"); },
         u"0123456789AB"},
        {"cleared",
         [](SecretEdit &e) {
             QTest::keyClicks(&e, QStringLiteral("gone"));
             e.clearSecret();
         },
         u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SecretEdit edit;
        // The limit is set before the edit runs: the 16 characters given to setSecret come back as
        // the first 12, and the other cases stay below it.
        edit.setMaxLength(12);
        c.edit(edit);
        EXPECT_EQ(secretOf(edit), c.secret);
        EXPECT_EQ(edit.text().size(), qsizetype(c.secret.size()));
        EXPECT_TRUE(onlyStandIns(edit.text())) << edit.text().toStdString();
        EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    }
}

} // namespace
