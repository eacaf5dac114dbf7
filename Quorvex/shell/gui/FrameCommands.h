// Commands the shell gives a few kinds of window that are not changes of the data store (those
// reach views through the store's subscriptions). A frame that takes a command implements its
// interface; the window manager finds the frames by it, oldest first.
#pragma once

#include <cstdint>
#include <string>

struct tagORDERRECORD;
class QUrl;

// The order entry window: a price picked in another window, and a working order to modify.
class IOrderEntryFrame {
public:
    virtual ~IOrderEntryFrame() = default;
    virtual void SetProductAndPrice(const std::u16string &code, uint32_t quantity, double price) = 0;
    virtual void LoadOrder(const tagORDERRECORD &order) = 0;
};

// The F10 hot key reaches the active window when it takes it (the hot-key message's second
// parameter).
class IHotKeyFrame {
public:
    virtual ~IHotKeyFrame() = default;
    virtual void OnHotKey(uint32_t value) = 0;
};

// The HTML window shows a page of the program's help folder (a local file).
class ILocalPageFrame {
public:
    virtual ~ILocalPageFrame() = default;
    virtual void ShowLocalPage(const QUrl &page) = 0;
};

// The session's connections changed (the connection-status window).
class IConnectionStatusFrame {
public:
    virtual ~IConnectionStatusFrame() = default;
    virtual void RefreshConnectionStatus() = 0;
};
