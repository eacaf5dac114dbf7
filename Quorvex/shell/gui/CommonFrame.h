// The method names every frame of the program shares, so the window manager and the desktop
// code reach any frame (trading windows, charts) without casts. A frame implements what it uses;
// the rest keep their do-nothing defaults.
#pragma once

#include <cstdint>

#include "platform/ui/GuiBridge.h"

class CTagValueStore;

class ICommonFrame : public platform::ui::IMessageTarget {
public:
    ~ICommonFrame() override = default;

    // The window type of the window manager's table.
    virtual int GetWindowType() const = 0;

    // The frame's layout and view state as tagged entries, and back.
    virtual void SaveWindowState(CTagValueStore &store) { (void)store; }
    virtual void LoadWindowState(const CTagValueStore &store) { (void)store; }

    // The product broadcast; windows locked to their product ignore it.
    virtual void SetProductCode(const char16_t *code) { (void)code; }
    virtual bool IsProductLocked() const { return false; }

    // Brings the title up to date (window name from the message table).
    virtual void UpdateTitle() {}
    // The grid fonts and display colours changed.
    virtual void ApplyDisplaySettings() {}

    // A caption button was clicked: its number and its new pressed state (0 or 1).
    virtual intptr_t OnHitCaptionButton(uint32_t button, uint32_t pressed) {
        (void)button;
        (void)pressed;
        return 0;
    }
    // The posted "WM_REG_SETTITLE".
    virtual void OnRegSetTitle() { UpdateTitle(); }

    // The grid notifications a frame's view receives.
    virtual void OnGridHit() {}
    virtual void OnGridDblHit() {}
    virtual void OnGridHitCaption() {}
    virtual void OnGridDblHitCaption() {}
    virtual void OnGridRButtonUp() {}

    // The named messages land on the methods above.
    intptr_t onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t wParam, intptr_t lParam) override {
        using platform::ui::RegisteredMessage;
        switch (message) {
        case RegisteredMessage::HitCaptionButton:
            return OnHitCaptionButton(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
        case RegisteredMessage::SetTitle:
            OnRegSetTitle();
            return 0;
        case RegisteredMessage::GridHit:
            OnGridHit();
            return 0;
        case RegisteredMessage::GridDblHit:
            OnGridDblHit();
            return 0;
        case RegisteredMessage::GridHitCaption:
            OnGridHitCaption();
            return 0;
        case RegisteredMessage::GridDblHitCaption:
            OnGridDblHitCaption();
            return 0;
        case RegisteredMessage::GridRButtonUp:
            OnGridRButtonUp();
            return 0;
        default:
            return 0;
        }
    }
};
