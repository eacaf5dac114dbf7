// The decisions of the trade notices and the error popup.
#include "Quorvex/shell/gui/TradeNotice.h"

#include <algorithm>

#include "Quorvex/session/ErrorTable.h"
#include "platform/core/ByteReader.h"
#include "platform/core/Gbk.h"
#include "platform/core/Utf16.h"

namespace notices {
namespace {

// Where the notices read an order push.
constexpr size_t kErrorCodeAt = 0;
// A four-byte number at bytes 44 to 47, directly followed by the price, a double at bytes 48 to
// 55.
constexpr size_t kQuantityAt = 44;
constexpr size_t kPriceAt = 48;
constexpr size_t kUserIdAt = 100;
// Counted in units, not bytes: 20 units fill 40 bytes, so the field runs from 100 to 139.
constexpr size_t kUserIdWidth = 20; // UTF-16 units
constexpr size_t kFirstTextAt = 200;
constexpr size_t kFirstTextWidth = 120; // up to the product code
constexpr size_t kCodeAt = 320;
constexpr size_t kCodeWidth = 66;
constexpr size_t kSideAt = 496;
// The side flag is the last field read, so a body of at least 496 + 4 = 500 bytes holds all the
// others too.
constexpr size_t kMinimumBody = kSideAt + 4;

// Error pushes.
constexpr size_t kErrorPushTextAt = 32;
constexpr size_t kErrorPushTextWidth = 64;
constexpr uint32_t kErrorPopupString = 629;

// Server codes that are no error at all.
constexpr uint32_t kNoErrorCodes[] = {0x3000, 0x3200};

// Pointers to members let one routine test the popup and sound settings of whichever mode it is
// given.
struct ModeRow {
    int32_t tagGENERALSETTINGS::*popupField;
    int32_t tagGENERALSETTINGS::*soundField;
    uint32_t firstString; // side non-zero; the second string follows it
    const char *sound;
};

// Indexed by mode - 1, so the rows must stay in the order accepted, error, trade.
const ModeRow kModes[] = {
    {&tagGENERALSETTINGS::acceptedText, &tagGENERALSETTINGS::acceptedSound, 632, "Accepted.wav"},
    {&tagGENERALSETTINGS::errorText, &tagGENERALSETTINGS::errorSound, 634, "Error.wav"},
    {&tagGENERALSETTINGS::tradeText, &tagGENERALSETTINGS::tradeSound, 636, "trade.wav"},
};

// Cuts the field to what the body still holds: an error push of 50 bytes, with its text at 32,
// gives 18 bytes instead of 64. An offset at or past the end gives an empty text.
std::u16string text8At(std::span<const uint8_t> body, size_t offset, size_t width) {
    if (offset >= body.size())
        return {};
    width = std::min(width, body.size() - offset);
    return platform::gbkFieldText(reinterpret_cast<const char *>(body.data() + offset), width);
}

// A code that is not in the table gives an empty text; the callers pass the number as an argument
// of its own as well.
std::u16string errorText(uint32_t code) {
    const char16_t *text = FindErrorText(ERRORKIND_STATUS, code);
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

NoticeDecision DecideTradeNotice(std::span<const uint8_t> body, int mode, std::u16string_view ownUserId,
                                 const tagGENERALSETTINGS &settings) {
    // The size test covers the fixed offsets read below, whose results are therefore not checked
    // one by one, and the mode test keeps the index into kModes within its three rows.
    if (body.size() < kMinimumBody || mode < MODE_ACCEPTED || mode > MODE_TRADE)
        return {};
    platform::ByteReader reader(body.data(), body.size());
    std::u16string user;
    uint32_t code = 0, quantity = 0, side = 0;
    double price = 0;
    platform::readAt(body.data(), body.size(), kErrorCodeAt, code);
    platform::readAt(body.data(), body.size(), kQuantityAt, quantity);
    platform::readAt(body.data(), body.size(), kPriceAt, price);
    platform::readAt(body.data(), body.size(), kSideAt, side);
    if (!reader.seek(kUserIdAt) || !reader.text16(user, kUserIdWidth))
        return {};
    // A push for another user shows and plays nothing; the ids are compared without regard to
    // case.
    if (!platform::equalsNoCase(user, ownUserId))
        return {};
    // Only the error mode is silenced by these codes; an accepted or trade notice that carries one
    // goes on.
    if (mode == MODE_ERROR &&
        std::find(std::begin(kNoErrorCodes), std::end(kNoErrorCodes), code) != std::end(kNoErrorCodes))
        return {};

    const ModeRow &row = kModes[mode - 1];
    NoticeDecision decision;
    // Popup and sound are decided separately, so a notice may have either one, both or neither.
    if (settings.*row.popupField) {
        decision.popup = true;
        decision.colour = side ? COLOUR_BUY : COLOUR_SELL;
        // In trade mode a non-zero side gives 636 and a zero side 636 + 1 = 637.
        decision.stringId = row.firstString + (side ? 0 : 1);
        const std::u16string first = text8At(body, kFirstTextAt, kFirstTextWidth);
        const std::u16string product = text8At(body, kCodeAt, kCodeWidth);
        // The strings pick their arguments by position and type, so this order is a contract with
        // the language module: the error strings start with the reason and its code, which moves
        // the other four along by two.
        if (mode == MODE_ERROR)
            decision.args = {errorText(code), code, first, product, price, quantity};
        else
            decision.args = {first, product, price, quantity};
    }
    if (settings.*row.soundField)
        decision.sound = row.sound;
    return decision;
}

NoticeDecision DecideErrorPopup(std::span<const uint8_t> body) {
    uint32_t code = 0;
    // A body too short for the code gives the empty decision, which shows nothing; a missing text
    // merely leaves its argument empty.
    if (!platform::readAt(body.data(), body.size(), 0, code))
        return {};
    NoticeDecision decision;
    decision.popup = true;
    decision.colour = COLOUR_BUY;
    decision.stringId = kErrorPopupString;
    decision.args = {errorText(code), code, text8At(body, kErrorPushTextAt, kErrorPushTextWidth)};
    return decision;
}

} // namespace notices
