/*
 * Judges an order against account rights, trading state, number formats, limits and the held
 * position, and puts the outcome to the user. Refusal rules return a string id or 0 and show
 * nothing themselves; PassesCheck turns that id into a box and a yes or no, so a caller can stop
 * at the first refusal. Limits work differently: they raise questions that the user may answer
 * with OK and go on.
 */
#include "Quorvex/windows/orders/OrderChecks.h"

#include <cstdlib>
#include <limits>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/TextFormat.h"
#include "Quorvex/windows/account/MoneyAmount.h"
#include "Quorvex/windows/orders/AddOrderConfirmDlg.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Sounds.h"

bool IsDecimalText(std::u16string_view text) {
    int points = 0;
    int decimals = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'.') {
            if (i == 0 || ++points > 1)
                return false;
        } else if (c >= u'0' && c <= u'9') {
            // Digits count as decimals only once a point was seen: 12.34 passes and 12.345 fails
            // at its last digit.
            if (points > 0 && ++decimals > 2)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

uint32_t OrderRightRefusal(const CTradingDataStore &store) {
    if (!store.HasOrderAccess())
        return IDS_NO_ORDER_ACCESS;
    const uint32_t level = store.CopyAccount().usageLevel;
    // Relies on the three ids being consecutive: level 2 gives 644 + 2 - 1 = 645. Level 0 and
    // levels above 3 refuse nothing.
    return level >= 1 && level <= 3 ? uint32_t{IDS_USAGE_STOP_TRADE} + level - 1 : 0u;
}

uint32_t TradingStateRefusal(uint32_t tradingState) {
    return tradingState >= 2 && tradingState <= 4 ? 0u : uint32_t{IDS_NOT_TRADING};
}

std::vector<uint32_t> OrderLimitQuestions(const tagGENERALSETTINGS &settings, uint32_t quantity, double price,
                                          double last) {
    std::vector<uint32_t> questions;
    // A maximum of 0 switches its question off, here and for the two limits below.
    if (settings.maxQuantity != 0 && quantity > static_cast<uint32_t>(settings.maxQuantity))
        questions.push_back(IDS_OVER_MAX_QUANTITY);
    const double d = settings.maxPriceDeviation;
    // With a deviation of 0.05 and a last price of 20000, prices from 19000 to 21000 raise no
    // question. The negated test also raises it when a value is NaN.
    if (d != 0 && !(price >= last * (1 - d) && price <= last * (1 + d)))
        questions.push_back(IDS_OVER_MAX_DEVIATION);
    // Multiplied as doubles, since 100000 lots at 50000 make 5000000000, more than 32 bits hold.
    if (settings.maxAmount != 0 && static_cast<double>(quantity) * price > static_cast<double>(settings.maxAmount))
        questions.push_back(IDS_OVER_MAX_AMOUNT);
    return questions;
}

bool QuantityInRange(uint64_t quantity) {
    return quantity >= 1 && quantity <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
}

uint32_t HeldToClose(const CTradingDataStore &store, std::u16string_view code, int side) {
    const uint32_t closedSide = side == 1 ? 0u : 1u; // a buy closes the short record
    // The first record matching side and code gives the answer. Its net quantity may be negative
    // and is widened before abs, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    for (const tagPOSITIONRECORD &position : store.CopyPositions())
        if (position.side == closedSide && std::u16string_view(position.code) == code)
            return position.netQty == 0 ? 0u : static_cast<uint32_t>(std::abs(int64_t{position.netQty}));
    return 0;
}

bool PassesCheck(QWidget *parent, uint32_t stringId) {
    if (stringId == 0)
        return true;
    platform::ui::messageBoxById(parent, stringId, platform::ui::MB_OK);
    return false;
}

bool PassesMoneyCheck(QWidget *parent, uint32_t stringId) {
    // Only this id has a text that needs the limit filled in; others, 0 included, take the
    // ordinary path.
    if (stringId != IDS_MONEY_AMOUNT_ABOVE)
        return PassesCheck(parent, stringId);
    platform::ui::messageBox(parent, QString::fromStdU16String(MoneyLimitText(LoadResString(stringId))));
    return false;
}

bool RunLimitQuestions(QWidget *parent, const tagGENERALSETTINGS &settings, uint32_t quantity, double price,
                       double last) {
    // The questions are worked out before the first box opens, so with no limit exceeded the user
    // sees nothing and the result is true.
    for (uint32_t question : OrderLimitQuestions(settings, quantity, price, last))
        if (platform::ui::messageBoxById(parent, question, platform::ui::MB_OKCANCEL) != platform::ui::IDOK)
            return false;
    return true;
}

bool RunOrderConfirmation(QWidget *parent, const tagGENERALSETTINGS &settings, int side, std::u16string_view account,
                          std::u16string_view code, double price, uint32_t quantity) {
    // Sound and dialog are separate settings: the sound plays even when no dialog follows, and
    // without the dialog the order counts as confirmed.
    if (settings.confirmSound)
        platform::ui::soundPlayer().play("Confirm.WAV");
    if (!settings.confirmText)
        return true;
    const bool buy = side == 1;
    CAddOrderConfirmDlg dialog(parent);
    dialog.SetColour(buy ? kBuyColour : kSellColour);
    dialog.SetText(shelltext::FormatText(LoadResString(buy ? IDS_CONFIRM_BUY : IDS_CONFIRM_SELL),
                                         {account, code, price, quantity}));
    return dialog.DoModal() == platform::ui::IDOK;
}
