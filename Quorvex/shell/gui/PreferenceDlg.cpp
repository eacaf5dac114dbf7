// The general-settings dialog: data exchange by a table of the block's fields, the two click
// buttons, the band's colours and font, and OK's checks.
#include "Quorvex/shell/gui/PreferenceDlg.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

#include "Quorvex/shell/gui/ColorBtn.h"
#include "Quorvex/shell/core/DialogChecks.h"
#include "Quorvex/shell/gui/QtLogFont.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {

using S = tagGENERALSETTINGS;

// How a control holds its field.
enum class FieldKind { Check, Whole, Real, Click };

// Ties one control to the settings field it shows, through a pointer to member. Check, Whole and
// Click rows fill `whole`, Real rows fill `real`, and the other pointer is null. Exchange picks
// the pointer by `kind` without testing it, so a new row's kind must match the pointer it sets.
struct Field {
    uint32_t id;
    FieldKind kind;
    int32_t S::*whole;
    double S::*real;
};

// Every control the exchange moves, in the order of the block, so the first value that does not
// convert is the first one the user meets.
constexpr Field kFields[] = {
    {CPreferenceDlg::IDC_IDLE_LOCK, FieldKind::Check, &S::idleLock, nullptr},
    {CPreferenceDlg::IDC_IDLE_MINUTES, FieldKind::Whole, &S::idleMinutes, nullptr},
    {CPreferenceDlg::IDC_CONFIRM_TEXT, FieldKind::Check, &S::confirmText, nullptr},
    {CPreferenceDlg::IDC_CONFIRM_SOUND, FieldKind::Check, &S::confirmSound, nullptr},
    {CPreferenceDlg::IDC_ACCEPTED_TEXT, FieldKind::Check, &S::acceptedText, nullptr},
    {CPreferenceDlg::IDC_ACCEPTED_SOUND, FieldKind::Check, &S::acceptedSound, nullptr},
    {CPreferenceDlg::IDC_ERROR_TEXT, FieldKind::Check, &S::errorText, nullptr},
    {CPreferenceDlg::IDC_ERROR_SOUND, FieldKind::Check, &S::errorSound, nullptr},
    {CPreferenceDlg::IDC_TRADE_TEXT, FieldKind::Check, &S::tradeText, nullptr},
    {CPreferenceDlg::IDC_TRADE_SOUND, FieldKind::Check, &S::tradeSound, nullptr},
    {CPreferenceDlg::IDC_CLOCK_ALERT, FieldKind::Check, &S::clockChangeAlert, nullptr},
    {CPreferenceDlg::IDC_PRICE_DEVIATION, FieldKind::Real, nullptr, &S::maxPriceDeviation},
    {CPreferenceDlg::IDC_MAX_QUANTITY, FieldKind::Whole, &S::maxQuantity, nullptr},
    {CPreferenceDlg::IDC_DEFAULT_QUANTITY, FieldKind::Whole, &S::defaultQuantity, nullptr},
    {CPreferenceDlg::IDC_MAX_AMOUNT, FieldKind::Whole, &S::maxAmount, nullptr},
    {CPreferenceDlg::IDC_RESET_AFTER_SEND, FieldKind::Check, &S::resetAfterSend, nullptr},
    {CPreferenceDlg::IDC_DEPTH_AUTO, FieldKind::Check, &S::depthAuto, nullptr},
    {CPreferenceDlg::IDC_DEPTH_FIRST, FieldKind::Whole, &S::depthFirstLevel, nullptr},
    {CPreferenceDlg::IDC_DEPTH_SECOND, FieldKind::Whole, &S::depthSecondLevel, nullptr},
    {CPreferenceDlg::IDC_DEPTH_MAX, FieldKind::Whole, &S::depthMaxLevel, nullptr},
    {CPreferenceDlg::IDC_TRADE_HOT_KEYS, FieldKind::Check, &S::tradeHotKeys, nullptr},
    {CPreferenceDlg::IDC_RELOGIN_SECONDS, FieldKind::Whole, &S::reloginSeconds, nullptr},
    {CPreferenceDlg::IDC_SINGLE_CLICK, FieldKind::Click, &S::singleClickChoice, nullptr},
    {CPreferenceDlg::IDC_DOUBLE_CLICK, FieldKind::Click, &S::doubleClickChoice, nullptr},
    {CPreferenceDlg::IDC_HIDE_USER_INFO, FieldKind::Check, &S::hideUserInfoAtLogin, nullptr},
    {CPreferenceDlg::IDC_SCROLL_SPEED, FieldKind::Whole, &S::scrollSpeed, nullptr},
};

constexpr const char16_t *kHelpPage = u"General Preference.htm";

QString faceName(const LOGFONTW &font) {
    const std::u16string_view face = platform::fieldView(font.lfFaceName);
    return QString::fromUtf16(face.data(), static_cast<qsizetype>(face.size()));
}

} // namespace

// Editing happens on m_copy, and m_target is assigned only when accept succeeds, so cancelling
// leaves it untouched. The base class is initialised before the members, so openHelpPage is read
// before `services` is moved from. The controls have to be built before OnInitDialog looks them
// up.
CPreferenceDlg::CPreferenceDlg(tagGENERALSETTINGS &settings, Services services, QWidget *parent)
    : CHelpCaptionDialog(kHelpPage, services.openHelpPage, parent), m_target(settings), m_copy(settings),
      m_services(std::move(services)) {
    setObjectName(platform::ui::idName(kTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    setFixedSize(size());
    OnInitDialog();
    AddHelpButton();
}

QRadioButton *CPreferenceDlg::ClickButton(uint32_t id) const {
    return platform::ui::control<QRadioButton>(this, id);
}

// The colours and the font have no row in kFields, so their buttons are set from m_copy by hand
// here; the remaining fields come through Exchange at the end. Buttons are tested for null before
// use, so a layout without one of them still opens.
void CPreferenceDlg::OnInitDialog() {
    m_backColour = platform::ui::fillPlaceholder(this, IDC_BACK_COLOUR, new CColorBtn(this));
    m_textColour = platform::ui::fillPlaceholder(this, IDC_TEXT_COLOUR, new CColorBtn(this));
    m_fontButton = platform::ui::control<QPushButton>(this, IDC_FONT);
    const std::pair<CColorBtn *, uint32_t> colourButtons[] = {{m_backColour, IDC_BACK_COLOUR},
                                                              {m_textColour, IDC_TEXT_COLOUR}};
    // Each lambda keeps its own copy of the id, because the array it comes from ends with this
    // method.
    for (const auto &[button, id] : colourButtons)
        if (button)
            connect(button, &QPushButton::clicked, this, [this, id = id] { OnColourButton(id); });
    if (m_backColour)
        m_backColour->SetFaceColour(m_copy.scrollBackColour);
    if (m_textColour)
        m_textColour->SetFaceColour(m_copy.scrollTextColour);
    if (m_fontButton) {
        m_fontButton->setText(faceName(m_copy.scrollFont));
        connect(m_fontButton, &QPushButton::clicked, this, [this] { OnFontButton(); });
    }
    // Each click button is a checkable button of its own: out of any group, so a click can
    // check one and uncheck the other, and both may show unchecked.
    for (uint32_t id : {uint32_t{IDC_SINGLE_CLICK}, uint32_t{IDC_DOUBLE_CLICK}})
        if (QRadioButton *button = ClickButton(id)) {
            if (QButtonGroup *group = button->group())
                group->removeButton(button);
            // Leaving the group is not enough: Qt makes radio buttons with the same parent
            // exclusive by default, even without a group.
            button->setAutoExclusive(false);
            // Qt emits clicked for a user's click but not for setChecked, so neither loading the
            // values nor OnClickButton's own changes call the handler again.
            connect(button, &QRadioButton::clicked, this, [this, id] { OnClickButton(id); });
        }
    // Passing false moves values from the settings to the controls; accept passes true for the way
    // back.
    platform::ui::DataExchange dx(this, false);
    Exchange(dx, m_copy);
}

// One walk over kFields serves both directions, so a field added to the table is both loaded and
// saved. When saving fails part of the way, `settings` may hold a mix of new and old values, which
// is why accept passes a scratch copy.
void CPreferenceDlg::Exchange(platform::ui::DataExchange &dx, tagGENERALSETTINGS &settings) {
    for (const Field &field : kFields) {
        switch (field.kind) {
        case FieldKind::Check:
            dx.check(field.id, settings.*field.whole);
            break;
        case FieldKind::Whole:
            dx.text(field.id, settings.*field.whole);
            break;
        case FieldKind::Real:
            dx.text(field.id, settings.*field.real);
            break;
        case FieldKind::Click:
            // Once an earlier row has failed to convert, the click choices are left alone.
            if (QRadioButton *button = ClickButton(field.id); button && !dx.failed()) {
                if (dx.saving())
                    settings.*field.whole = ClickChoiceValue(button->isChecked());
                else
                    button->setChecked(ClickChoiceChecked(settings.*field.whole));
            }
            break;
        }
    }
}

// After any click exactly one of the two is checked. Both can show unchecked only as loaded,
// before the first click.
void CPreferenceDlg::OnClickButton(uint32_t id) {
    const uint32_t other = id == IDC_SINGLE_CLICK ? IDC_DOUBLE_CLICK : IDC_SINGLE_CLICK;
    // Without exclusivity, clicking a checked radio button unchecks it. If single click is already
    // checked and is clicked again, Qt turns it off and this line turns it back on.
    if (QRadioButton *button = ClickButton(id))
        button->setChecked(true);
    if (QRadioButton *button = ClickButton(other))
        button->setChecked(false);
}

void CPreferenceDlg::OnFontButton() {
    // The chooser works on a local font, so a cancelled choice leaves m_copy as it was.
    LOGFONTW font = m_copy.scrollFont;
    const bool ok = m_services.chooseFont ? m_services.chooseFont(font) : shell::chooseFontDialog(this, font);
    if (!ok)
        return;
    m_copy.scrollFont = font;
    if (m_fontButton)
        m_fontButton->setText(faceName(m_copy.scrollFont));
}

void CPreferenceDlg::OnColourButton(uint32_t id) {
    // Any id other than IDC_TEXT_COLOUR is handled as the background colour.
    const bool text = id == IDC_TEXT_COLOUR;
    COLORREF colour = text ? m_copy.scrollTextColour : m_copy.scrollBackColour;
    // A chooser supplied in the services takes the place of the standard colour dialog; the font
    // button follows the same rule.
    const bool ok = m_services.chooseColour ? m_services.chooseColour(colour) : shell::chooseColourDialog(this, colour);
    if (!ok)
        return;
    (text ? m_copy.scrollTextColour : m_copy.scrollBackColour) = colour;
    if (CColorBtn *button = text ? m_textColour : m_backColour)
        button->SetFaceColour(colour);
}

// Values pass two gates, conversion and then the settings checks. Failing either returns before
// QDialog::accept, so the dialog stays open with the user's input, and m_copy and m_target are
// unchanged.
void CPreferenceDlg::accept() {
    // Starting from m_copy keeps the font and colours already chosen in this dialog, which
    // Exchange does not touch.
    tagGENERALSETTINGS candidate = m_copy;
    platform::ui::DataExchange dx(this, true);
    Exchange(dx, candidate);
    if (dx.failed())
        return;
    // Zero means that all checks passed; any other value is the id of the message to show.
    if (const uint32_t failed = FirstFailedSettingsCheck(candidate)) {
        platform::ui::messageBoxById(this, failed, platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
        return;
    }
    m_copy = candidate;
    // The settings are written before QDialog::accept, which emits accepted and finished, so
    // whoever reacts to those signals already reads the new values.
    m_target = m_copy;
    QDialog::accept();
}
