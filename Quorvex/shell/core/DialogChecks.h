// The checks the general-settings and password dialogs make on OK, and how the two grid-click
// buttons map to their stored values. Plain functions over plain data, so they are tested
// without a display.
#pragma once

#include <cstdint>
#include <string_view>

#include "Quorvex/shell/core/GeneralSettings.h"

// Strings the general-settings and password dialogs show.
enum DialogCheckString : uint32_t {
    IDS_PASSWORD_EMPTY = 620,
    IDS_PASSWORD_UNCHANGED = 621,
    IDS_PASSWORD_MISMATCH = 622,
    IDS_PASSWORD_CHANGED = 623,
    IDS_PASSWORD_NOT_CHANGED = 624,
    IDS_IDLE_MINUTES = 747,
    IDS_PRICE_DEVIATION = 748,
    IDS_MAX_QUANTITY = 749,
    IDS_DEFAULT_QUANTITY = 750,
    IDS_MAX_AMOUNT = 751,
    IDS_DEPTH_LEVELS = 752,
    IDS_SCROLL_SPEED = 3301, // a negative band speed would run the message backwards
};

// 0 when the block may be written, else the string of the first check that fails, in the
// dialog's order: idle interval, price deviation, quantities, amount, depth levels, band speed.
uint32_t FirstFailedSettingsCheck(const tagGENERALSETTINGS &settings);

// A grid-click field holds 0 while its button is checked and -1 while it is not; any other
// value shows the button unchecked.
inline bool ClickChoiceChecked(int32_t stored) {
    return stored == 0;
}
inline int32_t ClickChoiceValue(bool checked) {
    return checked ? 0 : -1;
}

// The password edits take at most this many characters: the request's fields hold 20 units
// with the terminator.
inline constexpr int kPasswordMaxChars = 19;

// 0 when the change may be sent, else the string to show (620 to 622), in the dialog's order.
uint32_t FirstFailedPasswordCheck(std::u16string_view oldPassword, std::u16string_view newPassword,
                                  std::u16string_view confirmation);

// Whether the idle lock is due: the setting on, its interval at least a minute and reached.
// `minuteMs` is a minute in milliseconds (tests shorten it).
bool IdleLockDue(const tagGENERALSETTINGS &settings, int64_t idleMs, int64_t minuteMs);
