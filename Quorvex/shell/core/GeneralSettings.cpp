// Defaults of the general settings block.
#include "Quorvex/shell/core/GeneralSettings.h"

#include <cstring>

#include "platform/core/Utf16.h"

// Fields not assigned here keep the zero from the memset: idleLock stays off, and maxQuantity and
// maxAmount mean no limit.
tagGENERALSETTINGS DefaultGeneralSettings() {
    tagGENERALSETTINGS s;
    std::memset(&s, 0, sizeof s); // padding words included: the block is stored raw
    // Set although the idle lock starts off, because the settings check refuses an interval below
    // 1 either way.
    s.idleMinutes = 60;
    s.confirmText = 1;
    s.confirmSound = 1;
    s.acceptedText = 1;
    s.acceptedSound = 1;
    s.errorText = 1;
    s.errorSound = 1;
    s.tradeText = 1;
    s.tradeSound = 1;
    s.clockChangeAlert = 1;
    s.maxPriceDeviation = 0.1;
    s.defaultQuantity = 1;
    s.depthAuto = 1;
    // The three levels must not decrease, or the settings check refuses the block: 0 <= 5 <= 50 <=
    // 50 passes.
    s.depthFirstLevel = 5;
    s.depthSecondLevel = 50;
    s.depthMaxLevel = 50;
    s.reloginSeconds = 60;
    // Only 0 makes a click act, so 1 leaves the single click off while the 0 below turns the
    // double click on.
    s.singleClickChoice = 1;
    s.doubleClickChoice = 0;
    s.scrollSpeed = 20;
    // Read as 0x00BBGGRR: blue 0x80, green 0xFF, red 0xFF, a light yellow.
    s.scrollBackColour = 0x80FFFF;
    s.scrollTextColour = 0x000000;
    // A negative LOGFONT height asks for the character height, not the taller cell height.
    s.scrollFont.lfHeight = -21;
    s.scrollFont.lfWeight = 400;
    s.scrollFont.lfCharSet = 134;
    s.scrollFont.lfOutPrecision = 3;
    s.scrollFont.lfClipPrecision = 2;
    s.scrollFont.lfQuality = 1;
    s.scrollFont.lfPitchAndFamily = 2;
    platform::copyField(s.scrollFont.lfFaceName, u"SimSun");
    return s;
}
