// The general-settings dialog (template 147). It edits a copy of the application's general
// settings block taken when it is made; OK reads every control, checks the values and only then
// writes the copy back whole, so a value that does not convert or a failed check leaves the
// block as it was. Cancel writes nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/shell/gui/HelpCaptionDialog.h"
#include "Quorvex/shell/core/LogFont.h"

class CColorBtn;
class QPushButton;
class QRadioButton;

namespace platform::ui {
class DataExchange;
}

class CPreferenceDlg : public CHelpCaptionDialog {
public:
    struct Services {
        OpenHelpPage openHelpPage;
        // The platform's colour and font dialogs (tests answer them); unset: Qt's.
        std::function<bool(COLORREF &colour)> chooseColour;
        std::function<bool(LOGFONTW &font)> chooseFont;
    };

    enum : uint32_t {
        IDC_IDLE_LOCK = 1047,
        IDC_IDLE_MINUTES = 1174,
        IDC_CONFIRM_TEXT = 1050,
        IDC_CONFIRM_SOUND = 1051,
        IDC_ACCEPTED_TEXT = 1052,
        IDC_ACCEPTED_SOUND = 1053,
        IDC_ERROR_TEXT = 1054,
        IDC_ERROR_SOUND = 1055,
        IDC_TRADE_TEXT = 1056,
        IDC_TRADE_SOUND = 1057,
        IDC_CLOCK_ALERT = 1058,
        IDC_PRICE_DEVIATION = 1048,
        IDC_MAX_QUANTITY = 1049,
        IDC_DEFAULT_QUANTITY = 1059,
        IDC_MAX_AMOUNT = 1060,
        IDC_RESET_AFTER_SEND = 1105,
        IDC_DEPTH_AUTO = 1107,
        IDC_DEPTH_FIRST = 1108,
        IDC_DEPTH_SECOND = 1109,
        IDC_DEPTH_MAX = 1110,
        IDC_TRADE_HOT_KEYS = 1104,
        IDC_RELOGIN_SECONDS = 1175,
        IDC_SINGLE_CLICK = 1102,
        IDC_DOUBLE_CLICK = 1103,
        IDC_HIDE_USER_INFO = 1061,
        IDC_SCROLL_SPEED = 1219,
        IDC_BACK_COLOUR = 1194,
        IDC_TEXT_COLOUR = 1193,
        IDC_FONT = 1192,
        IDC_MORE = 1106,
    };
    static constexpr uint32_t kTemplate = 147;

    // `settings` is the application's block; it changes only on a successful OK.
    CPreferenceDlg(tagGENERALSETTINGS &settings, Services services, QWidget *parent = nullptr);

    // The dialog's copy (the colours and the font follow their buttons at once).
    const tagGENERALSETTINGS &Copy() const { return m_copy; }

    // OK: read, check, write back whole, close.
    void accept() override;

private:
    void OnInitDialog();
    void Exchange(platform::ui::DataExchange &dx, tagGENERALSETTINGS &settings);
    void OnClickButton(uint32_t id);
    void OnFontButton();
    void OnColourButton(uint32_t id);
    QRadioButton *ClickButton(uint32_t id) const;

    tagGENERALSETTINGS &m_target;
    tagGENERALSETTINGS m_copy;
    Services m_services;
    CColorBtn *m_textColour = nullptr;
    CColorBtn *m_backColour = nullptr;
    QPushButton *m_fontButton = nullptr;
};
