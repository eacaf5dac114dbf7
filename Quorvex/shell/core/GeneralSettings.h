// The general settings block: the user's confirmations, sounds, order limits, depth levels,
// grid clicks, relogin count-down and scrolling band. 216 bytes, stored raw in the desktop file,
// so the layout below is fixed and checked field by field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Quorvex/shell/core/LogFont.h"

struct tagGENERALSETTINGS {
    int32_t idleLock;
    int32_t idleMinutes;
    int32_t confirmText;
    int32_t confirmSound;
    int32_t acceptedText;
    int32_t acceptedSound;
    int32_t errorText;
    int32_t errorSound;
    int32_t tradeText;
    int32_t tradeSound;
    int32_t clockChangeAlert;
    int32_t padding1;
    double maxPriceDeviation;
    int32_t maxQuantity; // 0 = no limit
    int32_t defaultQuantity;
    int32_t maxAmount; // 0 = no limit
    int32_t resetAfterSend;
    int32_t depthAuto;
    int32_t depthFirstLevel;
    int32_t depthSecondLevel;
    int32_t depthMaxLevel;
    int32_t tradeHotKeys;
    int32_t reloginSeconds;
    int32_t singleClickChoice; // 0 when a single click on a grid row acts
    int32_t doubleClickChoice; // 0 when a double click acts
    int32_t hideUserInfoAtLogin;
    int32_t scrollSpeed;
    COLORREF scrollBackColour;
    COLORREF scrollTextColour;
    LOGFONTW scrollFont;
    int32_t padding2;
};

static_assert(sizeof(tagGENERALSETTINGS) == 216);
static_assert(offsetof(tagGENERALSETTINGS, idleMinutes) == 4);
static_assert(offsetof(tagGENERALSETTINGS, confirmText) == 8);
static_assert(offsetof(tagGENERALSETTINGS, confirmSound) == 12);
static_assert(offsetof(tagGENERALSETTINGS, acceptedText) == 16);
static_assert(offsetof(tagGENERALSETTINGS, acceptedSound) == 20);
static_assert(offsetof(tagGENERALSETTINGS, errorText) == 24);
static_assert(offsetof(tagGENERALSETTINGS, errorSound) == 28);
static_assert(offsetof(tagGENERALSETTINGS, tradeText) == 32);
static_assert(offsetof(tagGENERALSETTINGS, tradeSound) == 36);
static_assert(offsetof(tagGENERALSETTINGS, clockChangeAlert) == 40);
static_assert(offsetof(tagGENERALSETTINGS, padding1) == 44);
static_assert(offsetof(tagGENERALSETTINGS, maxPriceDeviation) == 48);
static_assert(offsetof(tagGENERALSETTINGS, maxQuantity) == 56);
static_assert(offsetof(tagGENERALSETTINGS, defaultQuantity) == 60);
static_assert(offsetof(tagGENERALSETTINGS, maxAmount) == 64);
static_assert(offsetof(tagGENERALSETTINGS, resetAfterSend) == 68);
static_assert(offsetof(tagGENERALSETTINGS, depthAuto) == 72);
static_assert(offsetof(tagGENERALSETTINGS, depthFirstLevel) == 76);
static_assert(offsetof(tagGENERALSETTINGS, depthSecondLevel) == 80);
static_assert(offsetof(tagGENERALSETTINGS, depthMaxLevel) == 84);
static_assert(offsetof(tagGENERALSETTINGS, tradeHotKeys) == 88);
static_assert(offsetof(tagGENERALSETTINGS, reloginSeconds) == 92);
static_assert(offsetof(tagGENERALSETTINGS, singleClickChoice) == 96);
static_assert(offsetof(tagGENERALSETTINGS, doubleClickChoice) == 100);
static_assert(offsetof(tagGENERALSETTINGS, hideUserInfoAtLogin) == 104);
static_assert(offsetof(tagGENERALSETTINGS, scrollSpeed) == 108);
static_assert(offsetof(tagGENERALSETTINGS, scrollBackColour) == 112);
static_assert(offsetof(tagGENERALSETTINGS, scrollTextColour) == 116);
static_assert(offsetof(tagGENERALSETTINGS, scrollFont) == 120);
static_assert(offsetof(tagGENERALSETTINGS, padding2) == 212);

// The defaults copied into the application's block at start-up.
tagGENERALSETTINGS DefaultGeneralSettings();
