// What the window manager's fan-outs ask of a frame beyond the common method names: one call per
// fan-out, each a no-op unless the frame's kind takes it. The window manager only calls a frame
// of the window types that the fan-out names, walking the open windows oldest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct tagDEPTHBOOK;
struct tagORDERRECORD;
class QUrl;

class IFrameRefresh {
public:
    virtual ~IFrameRefresh() = default;

    // Quotes of a product changed (market price product pane, quick order captions, bull and
    // bear prices of an order form).
    virtual void RefreshQuote(const std::u16string &code) { (void)code; }
    // A long-depth record of a product was pushed (`record` and its received length), or, with
    // no record, the product's quote said the windows should repaint what they hold.
    virtual void RefreshLongDepth(const std::u16string &code, const void *record, size_t size) {
        (void)code;
        (void)record;
        (void)size;
    }
    virtual void RefreshDepth(const std::u16string &code, const tagDEPTHBOOK &book) {
        (void)code;
        (void)book;
    }
    virtual void RefreshTicker(const std::u16string &code) { (void)code; }
    virtual void RefreshOrderPages() {}
    virtual void RefreshPositions() {}
    virtual void RefreshBalance() {}
    virtual void RefreshAccount() {}
    virtual void RefreshConnectionStatus() {}
    virtual void RefreshBankTransferCheck() {}
    virtual void RefreshMarginCheckUsers() {}
    virtual void RefreshMarginCheckDirectory() {}
    virtual void MarkMarginCheckNode(const std::u16string &group, uint32_t value) {
        (void)group;
        (void)value;
    }
    virtual void AddGeneralMessage(const std::u16string &text) { (void)text; }
    virtual void ApplyOrderColour() {}
    virtual void ApplyQuickOrderColour() {}
    virtual void SetProductAndPrice(const std::u16string &code, uint32_t quantity, double price) {
        (void)code;
        (void)quantity;
        (void)price;
    }
    virtual void LoadOrder(const tagORDERRECORD &order) { (void)order; }
    // The F10 hot key (the hot-key message's second parameter).
    virtual void OnHotKey(uint32_t value) { (void)value; }
    // The HTML window shows a page of the program's help folder (a local file).
    virtual void ShowLocalPage(const QUrl &page) { (void)page; }
};
