// The chart settings dialog on the chart profile: OK makes the edited scheme the one in use with
// the buttons' colours, an automatic choice stores the default colour, Cancel changes nothing, and
// the owner is asked to redraw.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <filesystem>

#include "Quorvex/charts/ChartDialogIds.h"
#include "Quorvex/charts/ColorButton.h"
#include "Quorvex/charts/SetParamStockGraph.h"
#include "Quorvex/series/StProfile.h"
#include "platform/ui/DialogBuilder.h"

using namespace platform::ui;

namespace {

// Drives a CSetParamStockGraph through direct calls: the fixture gives it an owner and fills it
// from the profile, a test sets buttons or the period box, then calls accept or reject. Results
// are read back from the profile, from m_customPeriod and from the owner's redraw count. The
// profile outlives a single test, so SetUp restores the default schemes first. kEdited is the name
// of the scheme that OK puts in use.
const std::u16string kEdited = u"传统式配色方案";

class RedrawRecorder : public QObject {
public:
    bool event(QEvent *event) override {
        if (event->type() == kChartRedrawEvent)
            ++redraws;
        return QObject::event(event);
    }
    int redraws = 0;
};

class SetParamStockGraphTest : public testing::Test {
protected:
    void SetUp() override {
        CStProfile &profile = GetStProfile();
        // Must come before OnInitDialog, which fills the buttons from the schemes as they stand at
        // that moment.
        profile.colorClasses.SetDefaultColorClasses();
        dialog_.m_owner = &owner_;
        dialog_.OnInitDialog();
    }
    static std::u16string schemeInUse() {
        const auto &schemes = GetStProfile().colorClasses;
        return schemes[schemes.selected].name;
    }
    // Gives -1 for a role without a button, so callers pass roles that are listed in kRoleButtons.
    static int indexOfRole(int role) {
        for (int i = 0; i < CSetParamStockGraph::kButtonCount; ++i)
            if (CSetParamStockGraph::kRoleButtons[static_cast<size_t>(i)].role == role)
                return i;
        return -1;
    }

    // Declared before dialog_ so that it is destroyed after it: the dialog keeps a pointer to it
    // in m_owner.
    RedrawRecorder owner_;
    CSetParamStockGraph dialog_;
};

} // namespace

TEST_F(SetParamStockGraphTest, OkMakesTheEditedSchemeTheOneInUse) {
    ASSERT_NE(schemeInUse(), kEdited);
    const auto file = CStProfile::ProfilePath(GetStProfile().GetWorkDirectory());
    // A file left from an earlier run would satisfy the exists check below.
    std::filesystem::remove(file);
    dialog_.accept();
    EXPECT_EQ(schemeInUse(), kEdited);
    EXPECT_TRUE(std::filesystem::exists(file));
    // The redraw request is a posted event and no event loop runs here, so it is delivered by hand
    // before counting.
    QCoreApplication::sendPostedEvents(&owner_);
    EXPECT_EQ(owner_.redraws, 1);
}

TEST_F(SetParamStockGraphTest, ChosenAndAutomaticColoursReachTheScheme) {
    dialog_.Button(indexOfRole(COLOR_ROLE_CURVE_FIRST))->SetColour(0x00123456);
    CColorButton *axis = dialog_.Button(indexOfRole(COLOR_ROLE_AXIS_TEXT));
    const COLORREF axisDefault = axis->GetDefaultColour();
    // This value stands for the automatic choice, so accept has to store the button's default in
    // its place.
    axis->SetColour(0xFF000000);
    dialog_.accept();
    EXPECT_EQ(GetSchemeColor(COLOR_ROLE_CURVE_FIRST), 0x00123456u);
    EXPECT_EQ(GetSchemeColor(COLOR_ROLE_AXIS_TEXT), axisDefault) << "the automatic choice is the default colour";
}

TEST_F(SetParamStockGraphTest, MiddleBollingerLineIsCarriedThrough) {
    CColorClass edited(kEdited);
    edited.SetDefaultColors();
    edited.colors[COLOR_ROLE_BOLL_MIDDLE] = 0x00445566;
    GetStProfile().colorClasses.AddOrReplace(edited);
    // SetUp filled the dialog before the scheme was replaced; filling it again picks up
    // 0x00445566.
    dialog_.OnInitDialog();
    EXPECT_EQ(dialog_.Button(indexOfRole(COLOR_ROLE_BOLL_MIDDLE))->isVisible(), false);
    dialog_.accept();
    EXPECT_EQ(GetSchemeColor(COLOR_ROLE_BOLL_MIDDLE), 0x00445566u);
}

TEST_F(SetParamStockGraphTest, CancelChangesNothing) {
    const auto selected = GetStProfile().colorClasses.selected;
    const COLORREF background = GetSchemeColor(COLOR_ROLE_BACKGROUND);
    control<QLineEdit>(&dialog_, IDC_CUSTOM_PERIOD)->setText("5");
    dialog_.Button(0)->SetColour(0x00010203);
    dialog_.reject();
    EXPECT_EQ(dialog_.m_customPeriod, 2);
    EXPECT_EQ(GetStProfile().colorClasses.selected, selected);
    EXPECT_EQ(GetSchemeColor(COLOR_ROLE_BACKGROUND), background);
    // Delivers anything still queued; without this the count would be 0 even if reject had posted
    // a redraw.
    QCoreApplication::sendPostedEvents(&owner_);
    EXPECT_EQ(owner_.redraws, 0);
}

TEST_F(SetParamStockGraphTest, OkTakesThePeriod) {
    EXPECT_EQ(control<QLineEdit>(&dialog_, IDC_CUSTOM_PERIOD)->text(), "2");
    control<QLineEdit>(&dialog_, IDC_CUSTOM_PERIOD)->setText("5");
    dialog_.accept();
    EXPECT_EQ(dialog_.m_customPeriod, 5);
    EXPECT_EQ(dialog_.Button(0)->objectName(), "20053") << "the buttons take the places of the template";
}
