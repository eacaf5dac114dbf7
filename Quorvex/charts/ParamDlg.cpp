/*
 * Carries indicator parameters between a page's controls and the indicator object. A load runs
 * LoadMembers and then DoDataExchange, so values pass from the object through the page's members
 * to the controls. A store runs the exchange first, then MembersAccepted, and reaches StoreMembers
 * only when both have passed. OnInitDialog and OnDefaultParams end in a load, OnOK makes a store.
 */
#include "Quorvex/charts/ParamDlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <charconv>

#include "Quorvex/charts/ChartDialogIds.h"
#include "Quorvex/series/Technique.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ResourceModule.h"

using platform::ui::control;

int IsNumberText(const QString &text) {
    if (text.isEmpty())
        return 0;
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.') && !c.isSpace())
            return 0;
    return 1;
}

double LeadingDecimal(const QString &text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    double value = 0;
    // from_chars skips no leading white space, hence the trimming above, and the fixed format
    // stops at an exponent: "1e3" reads as 1.
    const auto result =
        std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value, std::chars_format::fixed);
    return result.ec == std::errc() ? value : 0;
}

CParamDlg::CParamDlg(CTechnique &technique, int techniqueId, uint32_t templateId, QWidget *parent)
    : QWidget(parent), m_technique(technique), m_techniqueId(techniqueId), m_templateId(templateId) {
    setObjectName(platform::ui::idName(templateId));
    if (const QxResDialog *layout = platform::ui::resources().dialog(templateId))
        platform::ui::buildControls(this, *layout);
    // The button is created by buildControls, so this lookup has to come after it.
    if (auto *defaults = control<QPushButton>(this, IDC_PARAM_DEFAULTS))
        connect(defaults, &QPushButton::clicked, this, [this] { OnDefaultParams(); });
}

QString CParamDlg::RefusalText() const {
    return QStringLiteral("error: days 1 - %1").arg(technique::kMaxDays);
}

int CParamDlg::ExchangeParams(int store) {
    // Applies to a store as well: an object already out of range gets its defaults even when the
    // controls are then refused.
    if (!m_technique.ParamsInRange())
        m_technique.LoadDefaultParams();
    platform::ui::DataExchange dx(this, store != 0);
    if (!store) {
        if (auto *name = control<QLabel>(this, IDC_PARAM_NAME))
            name->setText(QString::fromStdU16String(TechniqueFullName(m_techniqueId)));
        LoadMembers();
        DoDataExchange(dx);
        return 1;
    }
    DoDataExchange(dx);
    if (dx.failed() || !MembersAccepted())
        return 0;
    StoreMembers();
    return 1;
}

void CParamDlg::OnDefaultParams() {
    m_technique.LoadDefaultParams();
    ExchangeParams(0);
}

int CParamDlg::OnInitDialog() {
    ExchangeParams(0);
    return 1;
}

void CParamDlg::OnOK() {
    if (!ExchangeParams(1))
        m_technique.LoadDefaultParams();
}

void CParamDlg::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        // Qt does not pass an accepted key event on to the parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
