// The general-settings and password dialogs' checks as tables walked in order.
#include "Quorvex/shell/core/DialogChecks.h"

#include <iterator>

namespace {

struct SettingsCheck {
    bool (*passes)(const tagGENERALSETTINGS &s);
    uint32_t stringId;
};

// The first check refuses 0 even while the idle lock is off: the interval is kept for later.
// `!(x >= 0)` also refuses a deviation that is not a number.
constexpr SettingsCheck kSettingsChecks[] = {
    {[](const tagGENERALSETTINGS &s) { return s.idleMinutes >= 1; }, IDS_IDLE_MINUTES},
    {[](const tagGENERALSETTINGS &s) { return s.maxPriceDeviation >= 0.0; }, IDS_PRICE_DEVIATION},
    {[](const tagGENERALSETTINGS &s) { return s.maxQuantity >= 0; }, IDS_MAX_QUANTITY},
    {[](const tagGENERALSETTINGS &s) { return s.defaultQuantity >= 0; }, IDS_DEFAULT_QUANTITY},
    {[](const tagGENERALSETTINGS &s) { return s.maxAmount >= 0; }, IDS_MAX_AMOUNT},
    {[](const tagGENERALSETTINGS &s) {
         return s.depthFirstLevel >= 0 && s.depthFirstLevel <= s.depthSecondLevel &&
                s.depthSecondLevel <= s.depthMaxLevel;
     },
     IDS_DEPTH_LEVELS},
    {[](const tagGENERALSETTINGS &s) { return s.scrollSpeed >= 0; }, IDS_SCROLL_SPEED},
};

} // namespace

uint32_t FirstFailedSettingsCheck(const tagGENERALSETTINGS &settings) {
    for (const SettingsCheck &check : kSettingsChecks)
        if (!check.passes(settings))
            return check.stringId;
    return 0;
}

uint32_t FirstFailedPasswordCheck(std::u16string_view oldPassword, std::u16string_view newPassword,
                                  std::u16string_view confirmation) {
    if (oldPassword.empty() || newPassword.empty() || confirmation.empty())
        return IDS_PASSWORD_EMPTY;
    if (newPassword == oldPassword)
        return IDS_PASSWORD_UNCHANGED;
    if (confirmation != newPassword)
        return IDS_PASSWORD_MISMATCH;
    return 0;
}

bool IdleLockDue(const tagGENERALSETTINGS &settings, int64_t idleMs, int64_t minuteMs) {
    return settings.idleLock != 0 && settings.idleMinutes >= 1 &&
           idleMs >= static_cast<int64_t>(settings.idleMinutes) * minuteMs;
}
