// What a trade notice or an error popup shows and plays, decided without any window: the
// popup's colour, string and arguments and the sound, from the push body, the notice mode,
// the logged-in user and the general settings. The popups themselves are in Popups.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/shell/gui/TextFormat.h"

namespace notices {

// Notice modes (the store's TradeNoticeMode).
enum : int { MODE_ACCEPTED = 1, MODE_ERROR = 2, MODE_TRADE = 3 };

// Popup backgrounds (0x00BBGGRR).
enum : uint32_t { COLOUR_BUY = 0xFFC890, COLOUR_SELL = 0xD098FF };

struct NoticeDecision {
    bool popup = false;
    uint32_t colour = 0;
    uint32_t stringId = 0;
    std::vector<shelltext::TextArg> args;
    std::string sound; // bare file name in the program folder; empty for none

    bool operator==(const NoticeDecision &) const = default;
};

// An order-push body of the notices: the error code, quantity, price, user id, two texts and
// the side flag. A body too short to hold the side flag shows nothing.
NoticeDecision DecideTradeNotice(std::span<const uint8_t> body, int mode, std::u16string_view ownUserId,
                                 const tagGENERALSETTINGS &settings);

// An error push (kind 27): error code at 0, a text at 32. Always a popup, never a sound.
NoticeDecision DecideErrorPopup(std::span<const uint8_t> body);

} // namespace notices
