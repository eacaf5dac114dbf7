// The parameter pages on indicator objects of their own: what a load shows, what a store writes,
// and that a refused store writes nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "Quorvex/charts/ChartDialogIds.h"
#include "Quorvex/charts/ParamPages.h"
#include "Quorvex/series/StProfile.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"

using namespace platform::ui;

namespace {

// Tests the parameter pages as widgets of their own, each working on an indicator object local to
// the test. OnInitDialog() fills the controls from the indicator; a test then changes controls and
// calls ExchangeParams(), where 1 stores into the indicator and 0 loads from it. A store returns 1
// when accepted and 0 when refused, and a refused one must leave the indicator unchanged. Message
// boxes are recorded instead of shown. The final test covers the number text helpers without a
// page.
std::vector<uint32_t> listOf(const CSPDWordArray &list) {
    return stprofile::listValues(list);
}

class ParamPagesTest : public testing::Test {
protected:
    void SetUp() override { setMessageBoxes(&boxes_); }
    // The recorder is a member of the fixture, so the global pointer to it must not outlive the
    // test.
    void TearDown() override { setMessageBoxes(nullptr); }

    // The page has host_ as its parent and also a unique_ptr. That does not delete it twice: the
    // pointer is local to the test, so the page goes first and takes itself off the host's list of
    // children.
    template <class Page, class T> std::unique_ptr<Page> page(T &technique) {
        auto result = std::make_unique<Page>(technique, &host_);
        result->OnInitDialog();
        return result;
    }
    QString text(QWidget *page, uint32_t id) { return control<QLineEdit>(page, id)->text(); }
    void type(QWidget *page, uint32_t id, const QString &text) { control<QLineEdit>(page, id)->setText(text); }
    // QAbstractButton is the common base of check boxes and radio buttons, so this and check()
    // serve both.
    bool checked(QWidget *page, uint32_t id) { return control<QAbstractButton>(page, id)->isChecked(); }
    void check(QWidget *page, uint32_t id, bool on) { control<QAbstractButton>(page, id)->setChecked(on); }

    QWidget host_;
    RecordingMessageBoxes boxes_;
};

} // namespace

TEST_F(ParamPagesTest, MaShowsFourRowsAndStoresTheCheckedOnes) {
    CMA ma;
    stprofile::setList(ma.daysList, {5, 10, 20, 30, 60, 120});
    auto p = page<CMADlg>(ma);
    EXPECT_EQ(control<QLabel>(p.get(), IDC_PARAM_NAME)->text(), QString::fromStdU16String(TechniqueFullName(TECH_MA)));
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_TRUE(checked(p.get(), IDC_ROW_CHECK_1 + k));
    EXPECT_EQ(text(p.get(), IDC_ROW_EDIT_1 + 3), "30");
    EXPECT_TRUE(checked(p.get(), IDC_MA_SIMPLE));

    check(p.get(), IDC_ROW_CHECK_1 + 1, false);
    check(p.get(), IDC_MA_EXPONENTIAL, true);
    ASSERT_EQ(p->ExchangeParams(1), 1);
    // Row 2, the 10, was unchecked. The 60 and 120 had no row on the page, so a store drops them
    // as well.
    EXPECT_EQ(listOf(ma.daysList), (std::vector<uint32_t>{5, 20, 30}));
    EXPECT_EQ(ma.maType, MA_EXPONENTIAL);
}

TEST_F(ParamPagesTest, RefusedStoresLeaveTheIndicatorAsItWas) {
    CMA ma;
    const auto before = listOf(ma.daysList);
    auto maPage = page<CMADlg>(ma);
    for (uint32_t k = 0; k < 4; ++k)
        check(maPage.get(), IDC_ROW_CHECK_1 + k, false);
    // A valid change beside the invalid one: if the page wrote as it went along, the type would
    // change despite the refusal.
    check(maPage.get(), IDC_MA_EXPONENTIAL, true);
    EXPECT_EQ(maPage->ExchangeParams(1), 0) << "an empty days list";
    EXPECT_EQ(listOf(ma.daysList), before);
    EXPECT_EQ(ma.maType, MA_SIMPLE);

    CMACD macd;
    auto macdPage = page<CMACDDlg>(macd);
    // The short days are valid and the long days are not, so a 6 in the indicator would show a
    // half-finished store.
    type(macdPage.get(), IDC_MACD_SHORT, "6");
    type(macdPage.get(), IDC_MACD_LONG, "0");
    EXPECT_EQ(macdPage->ExchangeParams(1), 0);
    EXPECT_EQ(macd.shortDays, 12) << "nothing of a refused store is written";
    EXPECT_EQ(macd.longDays, 26);
    // A value out of range is refused silently by the page; text that is not an integer does bring
    // up a box, as the next test shows.
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(ParamPagesTest, TextThatIsNotAnIntegerIsRefused) {
    CDMI dmi;
    auto p = page<CDMIDlg>(dmi);
    type(p.get(), IDC_DAYS, "1x");
    EXPECT_EQ(p->ExchangeParams(1), 0);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(dmi.days, 7);
}

TEST_F(ParamPagesTest, RsiStoresOnlyDaysAboveZero) {
    CRSI rsi;
    auto p = page<CRSIDlg>(rsi);
    // Here a 0 is no error: the row is left out of the list and the store succeeds.
    type(p.get(), IDC_ROW_EDIT_1 + 1, "0");
    ASSERT_EQ(p->ExchangeParams(1), 1);
    EXPECT_EQ(listOf(rsi.daysList).size(), 1u);

    stprofile::setList(rsi.daysList, {9});
    p->ExchangeParams(0);
    EXPECT_EQ(text(p.get(), IDC_ROW_EDIT_1 + 1), "0") << "a shorter list shows 0";
}

TEST_F(ParamPagesTest, BollMultipliersAreDecimalTexts) {
    struct Case {
        const char *text;
        int result;
        double stored;
    };
    // The limits 0.01 and 10 are themselves accepted. "1.2.3" passes as its leading part, 1.2,
    // while "2,5" is refused because of the comma. Refused texts leave the 2.0 in place.
    const Case cases[] = {{"2.5", 1, 2.5},   {"2,5", 0, 2.0},   {"", 0, 2.0},
                          {"1.2.3", 1, 1.2}, {"0", 0, 2.0},     {"0.01", 1, 0.01},
                          {"10", 1, 10.0},   {"10.01", 0, 2.0}, {"99999999999999999999999999999", 0, 2.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A new indicator for each case, so a refused text is compared with the default and not
        // with the previous case's value.
        CBOLL boll;
        auto p = page<CBOLLDlg>(boll);
        EXPECT_EQ(text(p.get(), IDC_BOLL_UPPER), "2.00");
        type(p.get(), IDC_BOLL_UPPER, QString::fromUtf8(c.text));
        EXPECT_EQ(p->ExchangeParams(1), c.result);
        EXPECT_DOUBLE_EQ(boll.upperMultiplier, c.stored);
        EXPECT_DOUBLE_EQ(boll.lowerMultiplier, 2.0);
    }
}

// A refusal names the ranges a page takes.
TEST_F(ParamPagesTest, TheRefusalNamesThePagesRanges) {
    CBOLL boll;
    EXPECT_EQ(page<CBOLLDlg>(boll)->RefusalText(), QStringLiteral("error: days 1 - 1024, multipliers 0.01 - 10"));
    CMACD macd;
    EXPECT_EQ(page<CMACDDlg>(macd)->RefusalText(), QStringLiteral("error: days 1 - 1024"));
}

TEST_F(ParamPagesTest, KdjShowsAnyOtherModeAsTheFirst) {
    CKDJ kdj;
    // 3 is neither of the two modes the page offers. Loading selects the first, so storing without
    // touching anything turns the 3 into 1.
    kdj.jMode = 3;
    auto p = page<CKDJDlg>(kdj);
    EXPECT_TRUE(checked(p.get(), IDC_KDJ_J_FROM_K));
    ASSERT_EQ(p->ExchangeParams(1), 1);
    EXPECT_EQ(kdj.jMode, 1);

    check(p.get(), IDC_KDJ_J_FROM_D, true);
    type(p.get(), IDC_KDJ_K_DAYS, "4");
    ASSERT_EQ(p->ExchangeParams(1), 1);
    EXPECT_EQ(kdj.jMode, 2);
    EXPECT_EQ(kdj.kDays, 4);
}

TEST_F(ParamPagesTest, DefaultsButtonShowsTheDefaultsAtOnce) {
    CMACD macd;
    macd.shortDays = 5;
    macd.longDays = 40;
    auto p = page<CMACDDlg>(macd);
    QTest::mouseClick(control<QPushButton>(p.get(), IDC_PARAM_DEFAULTS), Qt::LeftButton);
    EXPECT_EQ(text(p.get(), IDC_MACD_SHORT), "12");
    EXPECT_EQ(text(p.get(), IDC_MACD_LONG), "26");
    EXPECT_EQ(text(p.get(), IDC_MACD_DEA), "9");
    // The button also resets the indicator itself, with no ExchangeParams(1) needed.
    EXPECT_EQ(macd.shortDays, 12);
}

TEST_F(ParamPagesTest, ObvPageOnlyNamesItsIndicator) {
    COBV obv;
    auto p = page<COBVDlg>(obv);
    EXPECT_FALSE(control<QLabel>(p.get(), IDC_PARAM_NAME)->text().isEmpty());
    EXPECT_EQ(p->ExchangeParams(1), 1);
}

TEST_F(ParamPagesTest, EscapeInsideAPageKeepsTheDialogOpen) {
    QDialog dialog;
    CR r;
    // Declared after the dialog, the page is destroyed before it; otherwise the dialog would try
    // to delete a child that lives on the stack.
    CRDlg p(r, &dialog);
    p.OnInitDialog();
    dialog.show();
    // A QDialog closes on an Escape that reaches it, so the key must stop at the page.
    QTest::keyClick(control<QLineEdit>(&p, IDC_DAYS), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(ParamText, NumberTextsAndTheirLeadingDecimal) {
    struct Case {
        const char *text;
        int isNumber;
        double leading;
    };
    // The two helpers judge separately. IsNumberText accepts digits, dots and white space, even "
    // " or "." alone, but not an empty text, a sign or an exponent. LeadingDecimal reads as far as
    // it can: "2,5" gives 2, "1e3" gives 1, "-1" gives -1 and "abc" gives 0.
    const Case cases[] = {
        {"", 0, 0},    {"12", 1, 12}, {"1.5", 1, 1.5},   {" 2.5 ", 1, 2.5}, {"\t3", 1, 3}, {"2,5", 0, 2},
        {"-1", 0, -1}, {"1e3", 0, 1}, {"1.2.3", 1, 1.2}, {".", 1, 0},       {"abc", 0, 0}, {"  ", 1, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsNumberText(QString::fromUtf8(c.text)), c.isNumber) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(LeadingDecimal(QString::fromUtf8(c.text)), c.leading) << '"' << c.text << '"';
    }
}
