/*
 * Loads one named colour scheme into a row of colour buttons and writes it back on OK. The role
 * table ties the two directions together: entry i names the control and colour role of button i,
 * both when OnInitDialog fills the buttons and when accept collects their colours. DoModal runs
 * OnInitDialog first, so the name, period and owner must be set before it. Until accept, edits
 * live in the controls alone; it then replaces the scheme in the profile, selects it, stores the
 * profile and posts a redraw to the owner.
 */
#include "Quorvex/charts/SetParamStockGraph.h"

#include <QCoreApplication>

#include "Quorvex/charts/ChartDialogIds.h"
#include "Quorvex/charts/ColorButton.h"
#include "Quorvex/series/StProfile.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {

// The one scheme the dialog edits.
const std::u16string kEditedScheme = u"传统式配色方案";

} // namespace

const std::array<CSetParamStockGraph::RoleButton, CSetParamStockGraph::kButtonCount> CSetParamStockGraph::kRoleButtons =
    {{
        {20053, COLOR_ROLE_BACKGROUND},
        {20058, COLOR_ROLE_RISING},
        {20054, COLOR_ROLE_FALLING},
        {20055, COLOR_ROLE_FALLING_SOLID},
        {0, COLOR_ROLE_BOLL_MIDDLE},
        {20057, COLOR_ROLE_TITLE},
        {40106, COLOR_ROLE_AXIS_TEXT},
        {40109, COLOR_ROLE_GRID},
        {40113, COLOR_ROLE_CURVE_FIRST},
        {40114, COLOR_ROLE_CURVE_FIRST + 1},
        {40115, COLOR_ROLE_CURVE_FIRST + 2},
        {40116, COLOR_ROLE_CURVE_FIRST + 3},
        {40117, COLOR_ROLE_CURVE_FIRST + 4},
    }};

CSetParamStockGraph::CSetParamStockGraph(QWidget *parent)
    : QDialog(parent), m_schemeName(QString::fromStdU16String(kEditedScheme)) {
    setObjectName(platform::ui::idName(IDD_CHART_SETTINGS));
    if (const QxResDialog *layout = platform::ui::resources().dialog(IDD_CHART_SETTINGS))
        platform::ui::buildControls(this, *layout);
    for (size_t i = 0; i < kRoleButtons.size(); ++i) {
        // Children of the dialog, which deletes them; m_buttons holds plain pointers.
        auto *button = new CColorButton(this);
        if (kRoleButtons[i].controlId != 0)
            platform::ui::fillPlaceholder(this, kRoleButtons[i].controlId, button);
        else
            button->hide(); // the middle Bollinger line is carried through without a control
        m_buttons[i] = button;
    }
}

int CSetParamStockGraph::OnInitDialog() {
    platform::ui::DataExchange dx(this, false);
    dx.text(IDC_CUSTOM_PERIOD, m_customPeriod);

    CColorClass scheme;
    // The defaults go in first, so the buttons have colours to show even when no scheme name is
    // set and the lookup is skipped.
    scheme.SetDefaultColors();
    if (!m_schemeName.isEmpty()) {
        scheme.name = m_schemeName.toStdU16String();
        GetStProfile().colorClasses.FindByName(scheme.name, &scheme);
    }
    for (size_t i = 0; i < kRoleButtons.size(); ++i) {
        const int role = kRoleButtons[i].role;
        // A scheme may hold fewer colours than the role number asks for; such a button starts
        // white, and accept skips the role by the same test if the new scheme is too short as
        // well.
        const COLORREF colour = role < scheme.colors.GetSize() ? scheme.colors[role] : colorscheme::kWhite;
        m_buttons[i]->SetColour(colour);
        // The opening colour doubles as the default, so a button set to automatic gives back the
        // colour the dialog opened with.
        m_buttons[i]->SetDefaultColour(colour);
    }
    return 1;
}

int CSetParamStockGraph::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::ui::IDOK : platform::ui::IDCANCEL;
}

// Only OK takes anything from the controls: the period, and the colours into the generic scheme
// under the edited name, the automatic choice as the button's default colour.
void CSetParamStockGraph::accept() {
    // Read into a local, so that text that doesn't convert leaves m_customPeriod unchanged and the
    // dialog open.
    int32_t period = m_customPeriod;
    platform::ui::DataExchange dx(this, true);
    dx.text(IDC_CUSTOM_PERIOD, period);
    if (dx.failed())
        return;
    m_customPeriod = period;

    // Built anew from the defaults instead of from the stored scheme: roles without an entry in
    // the table take their default colours.
    CColorClass scheme(m_schemeName.toStdU16String());
    scheme.SetDefaultColors();
    for (size_t i = 0; i < kRoleButtons.size(); ++i) {
        const int role = kRoleButtons[i].role;
        if (role < scheme.colors.GetSize())
            scheme.colors[role] = m_buttons[i]->ShownColour();
    }
    CStProfile &profile = GetStProfile();
    profile.colorClasses.AddOrReplace(scheme);
    profile.colorClasses.SelectByName(scheme.name);
    QDialog::accept();
    profile.Store();
    // Posted, not sent: the view handles it when the event loop next runs, by which time the new
    // scheme is selected and stored. Qt takes over the event object.
    if (m_owner)
        QCoreApplication::postEvent(m_owner, new QEvent(kChartRedrawEvent));
}
