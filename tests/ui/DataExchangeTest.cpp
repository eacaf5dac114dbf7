// Data exchange: values move both ways, and a text that is not a number is reported the way the
// class library does, in the current language, with the exchange failed and the focus moved.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/ui/LanguageModules.h"

using namespace platform::ui;

namespace {

// Each test drives DataExchange over the real controls of template 147, built from the table of
// language 2052. With false the exchange loads variables into the controls, with true it saves
// them back; the tests then compare the variables, failed() and the texts kept in boxes_. The
// language table and the message box sink are settings outside the fixture, so SetUp puts both in
// place before it creates the dialog by number, and TearDown takes both away.
class DataExchangeTest : public testing::Test {
protected:
    void SetUp() override {
        module_ = uitest::loadLanguage(2052);
        resources().setLanguage(module_->table());
        setMessageBoxes(&boxes_);
        dialog_ = createDialog(147);
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override {
        // Both settings point at objects this fixture owns, so they are cleared before its members
        // are destroyed.
        setMessageBoxes(nullptr);
        resources().setLanguage(nullptr);
    }
    void type(uint32_t id, const char *text) {
        control<QLineEdit>(dialog_.get(), id)->setText(QString::fromUtf8(text));
    }

    std::unique_ptr<ResourceModule> module_;
    RecordingMessageBoxes boxes_;
    std::unique_ptr<QDialog> dialog_;
};

} // namespace

TEST_F(DataExchangeTest, NumbersGoToTheControlsAndBack) {
    int32_t minutes = 60;
    double deviation = 0.1;
    DataExchange load(dialog_.get(), false);
    load.text(1174, minutes);
    load.text(1048, deviation);
    EXPECT_EQ(control<QLineEdit>(dialog_.get(), 1174)->text(), "60");
    EXPECT_EQ(control<QLineEdit>(dialog_.get(), 1048)->text(), "0.1");
    // Blanks around a number are accepted: this text saves as 15.
    type(1174, " 15 ");
    type(1048, "0.25");
    DataExchange save(dialog_.get(), true);
    save.text(1174, minutes);
    save.text(1048, deviation);
    EXPECT_FALSE(save.failed());
    EXPECT_EQ(minutes, 15);
    EXPECT_DOUBLE_EQ(deviation, 0.25);
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(DataExchangeTest, ABadNumberIsReportedAndStopsTheExchange) {
    struct Row {
        const char *typed;
        bool integer;
        const char *message;
    };
    // 99999999999 is all digits but exceeds 2147483647, so it gets the same message as abc; 1.5
    // fails because the target is an integer.
    const Row rows[] = {
        {"abc", true, "请输入整数。"},         {"", true, "请输入整数。"},    {"1.5", true, "请输入整数。"},
        {"99999999999", true, "请输入整数。"}, {"x1", false, "请输入数字。"},
    };
    for (const Row &row : rows) {
        boxes_.shown.clear();
        const uint32_t id = row.integer ? 1174 : 1048;
        type(id, row.typed);
        int32_t number = 7;
        double real = 7.0;
        int32_t later = 5;
        // This field holds a valid number, so later keeps its 5 only because the exchange stopped
        // at the earlier failure.
        type(1049, "3");
        DataExchange save(dialog_.get(), true);
        if (row.integer)
            save.text(id, number);
        else
            save.text(id, real);
        save.text(1049, later);
        EXPECT_TRUE(save.failed()) << row.typed;
        EXPECT_EQ(number, 7) << row.typed;
        EXPECT_EQ(real, 7.0) << row.typed;
        EXPECT_EQ(later, 5) << row.typed; // nothing after the failure moves
        ASSERT_EQ(boxes_.shown.size(), 1u) << row.typed;
        EXPECT_EQ(boxes_.shown[0].text, QString::fromUtf8(row.message));
    }
}

TEST_F(DataExchangeTest, RangeChecksNameTheirBounds) {
    DataExchange save(dialog_.get(), true);
    // The value 0 is passed in, not read from the control, and lies just below the lower bound of
    // 1.
    save.minMax(1174, 0, 1, 999);
    EXPECT_TRUE(save.failed());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, QString::fromUtf8("请输入 1 至 999 之间的整数。"));
}

TEST_F(DataExchangeTest, ChecksAndSingleRadioGroups) {
    int32_t idle = 1;
    int32_t single = 1; // the default: shows unchecked
    // 0 shows the button checked, as its index in a group of one; 1 matches no button.
    int32_t dbl = 0;
    DataExchange load(dialog_.get(), false);
    load.check(1047, idle);
    load.radio(1102, single);
    load.radio(1103, dbl);
    EXPECT_TRUE(control<QCheckBox>(dialog_.get(), 1047)->isChecked());
    EXPECT_FALSE(control<QRadioButton>(dialog_.get(), 1102)->isChecked());
    EXPECT_TRUE(control<QRadioButton>(dialog_.get(), 1103)->isChecked());
    DataExchange save(dialog_.get(), true);
    save.radio(1102, single);
    save.radio(1103, dbl);
    // An unchecked group saves as -1, so the 1 loaded above does not survive the round trip.
    EXPECT_EQ(single, -1);
    EXPECT_EQ(dbl, 0);
}
