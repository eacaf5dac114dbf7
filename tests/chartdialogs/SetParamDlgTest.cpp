// The parameter dialog on the chart profile: the first selection, a refused page keeping its
// indicator selected, all defaults, what Cancel keeps and OK writing the profile file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "Quorvex/charts/ChartDialogIds.h"
#include "Quorvex/charts/ParamDlg.h"
#include "Quorvex/charts/SetParamDlg.h"
#include "Quorvex/series/StProfile.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"

using namespace platform::ui;

namespace {

// Drives the parameter dialog, a tree of indicators with the selected one's page beside it, on the
// program's shared chart profile. open() sets the wanted indicator before OnInitDialog(), since
// that is where the first selection is made. Tests then type into the page and move in the tree,
// accept or reject, and read the profile to see what was stored. Moving to another indicator and
// OK both store the page on show first, and a refusal stops either of them. Message boxes are
// recorded, not shown.
class SetParamDlgTest : public testing::Test {
protected:
    void SetUp() override {
        setMessageBoxes(&boxes_);
        // The profile is shared by the whole process, so values left by an earlier test are reset
        // here.
        GetStProfile().paramSet.LoadAllDefaults();
    }
    void TearDown() override { setMessageBoxes(nullptr); }

    std::unique_ptr<CSetParamDlg> open(int techniqueId) {
        auto dialog = std::make_unique<CSetParamDlg>();
        dialog->m_selectTechniqueId = techniqueId;
        dialog->OnInitDialog();
        dialog->show();
        return dialog;
    }
    // Finds an item by the indicator id kept in its user data, not by its text or position; null
    // if the tree has no such item.
    static QTreeWidgetItem *itemOf(CSetParamDlg &dialog, int techniqueId) {
        QTreeWidget *tree = dialog.Tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, Qt::UserRole).toInt() == techniqueId)
                return tree->topLevelItem(i);
        return nullptr;
    }
    static void type(QWidget *page, uint32_t id, const QString &text) { control<QLineEdit>(page, id)->setText(text); }

    RecordingMessageBoxes boxes_;
};

} // namespace

TEST_F(SetParamDlgTest, IndicatorWithoutAPageSelectsNothing) {
    auto dialog = open(TECH_CR);
    ASSERT_EQ(dialog->Tree()->topLevelItemCount(), 11);
    EXPECT_EQ(dialog->Tree()->topLevelItem(0)->text(0), QString::fromStdU16String(TechniqueFullName(TECH_VOLUME)));
    // A Qt item view that gains focus without a current item may pick one by itself. Focus is
    // given and its events are run to show that this does not happen here.
    dialog->Tree()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialog->Tree()->currentItem(), nullptr);
    EXPECT_EQ(dialog->CurrentPage(), nullptr);
}

TEST_F(SetParamDlgTest, IndicatorWithAPageShowsItBesideTheTree) {
    auto dialog = open(TECH_VOLUME);
    ASSERT_NE(dialog->CurrentPage(), nullptr);
    EXPECT_EQ(dialog->CurrentPage()->TemplateId(), uint32_t(IDD_PARAM_VOLUME));
    EXPECT_EQ(dialog->CurrentPage()->pos(), QPoint(kParamPageX, kParamPageY));
    EXPECT_TRUE(dialog->CurrentPage()->isVisible());
    EXPECT_LE(dialog->Tree()->geometry().right(), kParamPageX) << "the tree leaves room for the page";
}

TEST_F(SetParamDlgTest, RefusedPageKeepsItsIndicatorSelected) {
    auto dialog = open(TECH_MA);
    CParamDlg *maPage = dialog->CurrentPage();
    // With all four rows off the days list would be empty, which the page refuses.
    for (uint32_t k = 0; k < 4; ++k)
        control<QAbstractButton>(maPage, IDC_ROW_CHECK_1 + k)->setChecked(false);
    dialog->Tree()->setCurrentItem(itemOf(*dialog, TECH_RSI));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "error: days 1 - 1024");
    EXPECT_EQ(boxes_.shown[0].type, uint32_t(MB_ICONINFORMATION));
    // The move is undone: MA is current again and its page is the same object, so what the user
    // typed is still there.
    EXPECT_EQ(dialog->Tree()->currentItem(), itemOf(*dialog, TECH_MA));
    EXPECT_EQ(dialog->CurrentPage(), maPage);
    EXPECT_FALSE(stprofile::listValues(GetStProfile().paramSet.ma.daysList).empty());
}

TEST_F(SetParamDlgTest, AllDefaultsResetsEveryIndicator) {
    GetStProfile().paramSet.macd.shortDays = 5;
    // KDJ is not the page on show, so its reset proves that the button reaches beyond the visible
    // page.
    GetStProfile().paramSet.kdj.days = 20;
    auto dialog = open(TECH_MACD);
    QTest::mouseClick(control<QPushButton>(dialog.get(), IDC_PARAM_ALL_DEFAULTS), Qt::LeftButton);
    EXPECT_EQ(control<QLineEdit>(dialog->CurrentPage(), IDC_MACD_SHORT)->text(), "12");
    EXPECT_EQ(control<QLineEdit>(dialog->CurrentPage(), IDC_MACD_LONG)->text(), "26");
    EXPECT_EQ(control<QLineEdit>(dialog->CurrentPage(), IDC_MACD_DEA)->text(), "9");
    EXPECT_EQ(GetStProfile().paramSet.kdj.days, 9);
}

TEST_F(SetParamDlgTest, CancelKeepsWhatAMoveStored) {
    const auto rsiBefore = stprofile::listValues(GetStProfile().paramSet.rsi.daysList);
    auto dialog = open(TECH_KDJ);
    type(dialog->CurrentPage(), IDC_KDJ_DAYS, "14");
    // Leaving the KDJ page stores its 14 in the profile straight away, so the later Cancel does
    // not take it back.
    dialog->Tree()->setCurrentItem(itemOf(*dialog, TECH_RSI));
    EXPECT_EQ(dialog->CurrentPage()->TemplateId(), uint32_t(IDD_PARAM_RSI));
    // This 31 is still only in the edit field when the dialog is rejected, so RSI keeps its old
    // list.
    type(dialog->CurrentPage(), IDC_ROW_EDIT_1, "31");
    dialog->reject();
    EXPECT_EQ(GetStProfile().paramSet.kdj.days, 14);
    EXPECT_EQ(stprofile::listValues(GetStProfile().paramSet.rsi.daysList), rsiBefore)
        << "the page on show is discarded";
}

TEST_F(SetParamDlgTest, OkStoresThePageAndWritesTheProfile) {
    CStProfile &profile = GetStProfile();
    const auto file = CStProfile::ProfilePath(profile.GetWorkDirectory());
    // Any file left from an earlier run is removed, so finding one afterwards proves that OK wrote
    // it.
    std::filesystem::remove(file);
    auto dialog = open(TECH_OSC);
    type(dialog->CurrentPage(), IDC_MA_DAYS, "8");
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(profile.paramSet.osc.maDays, 8);
    EXPECT_TRUE(std::filesystem::exists(file));
    // Closing with OK also lets go of the page, so a page pointer taken earlier must not be used
    // after it.
    EXPECT_EQ(dialog->CurrentPage(), nullptr);
}

TEST_F(SetParamDlgTest, OkWithARefusedPageStaysOpen) {
    auto dialog = open(TECH_DMI);
    // Days start at 1, so the page refuses 0. OK then shows one message, keeps the dialog open and
    // leaves the 7 in the profile.
    type(dialog->CurrentPage(), IDC_DAYS, "0");
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(GetStProfile().paramSet.dmi.days, 7);
}
