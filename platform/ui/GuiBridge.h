// The one way worker threads reach widgets: `send` runs a call on the GUI thread and waits for
// it (a direct call when already there), `post` queues it. The bridge keeps its own queue and
// wakes the GUI thread with a queued call; `close()` at shutdown lets every waiting worker go,
// so no worker hangs in a send while the GUI thread waits to join it. The named messages of the
// program become calls through it to the main frame, which are no-ops while none exists.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

class QThread;

namespace platform::ui {

// The program's named window messages.
enum class RegisteredMessage : uint32_t {
    Cast,              // "WM_REG_CAST"
    RecvBookData,      // "WM_REG_RECVBOOKDATA"
    ErrorCast,         // "WM_REG_ERRORCAST"
    Relogin,           // "WM_REG_RELOGIN"
    SetTitle,          // "WM_REG_SETTITLE"
    HitCaptionButton,  // "WMU_HITCAPBUTTON--{46CB2AA1-EB38-48ab-A4EC-D7C1D5D15648}"
    GridHit,           // "WDG_HIT"
    GridDblHit,        // "WDG_DBLHIT"
    GridHitCaption,    // "WDG_HITCAPTION"
    GridDblHitCaption, // "WDG_DBLHITCAPTION"
    GridRButtonUp,     // "WDG_RBUTTONUP"
};

// The name a message is registered under.
const char *registeredMessageName(RegisteredMessage message);

// A window that takes named messages (the main frame, the frames, dialogs with grids).
class IMessageTarget {
public:
    virtual ~IMessageTarget() = default;
    virtual intptr_t onRegisteredMessage(RegisteredMessage message, uintptr_t wParam, intptr_t lParam) = 0;
};

// One named message for the main frame.
struct FrameMessage {
    RegisteredMessage message;
    uintptr_t wParam;
    intptr_t lParam;
};

class GuiBridge : public QObject {
    Q_OBJECT
public:
    // The bridge serves the thread that creates it (the GUI thread).
    explicit GuiBridge(QObject *parent = nullptr);
    ~GuiBridge() override;

    // The program's bridge; set by the application object at start-up.
    static GuiBridge *instance();
    static void setInstance(GuiBridge *bridge);

    bool isGuiThread() const;

    // Runs `call` on the GUI thread and waits for it. False (call not run) once closed.
    bool send(std::function<void()> call);
    // Queues `call` for the GUI thread. False (dropped) once closed.
    bool post(std::function<void()> call);
    // As post; `tag` marks the call for extendQueued.
    bool post(std::function<void()> call, const void *tag);
    // Runs `extend` under the queue's lock when the newest queued call is the one posted with
    // `tag` and has not started: whatever `extend` adds to it runs with it, in its place, and no
    // other call comes between. False (nothing run) otherwise.
    bool extendQueued(const void *tag, const std::function<void()> &extend);
    // Refuses further calls and releases every waiting sender; queued calls are dropped.
    void close();
    bool isClosed() const { return closed_.load(); }

    // The main frame as the named messages reach it (GUI thread; the frame clears it when it is
    // destroyed).
    void setMainFrame(IMessageTarget *frame, QObject *frameObject);
    void clearMainFrame();
    bool hasMainFrame() const;

    // The named messages to the main frame: sent (waits, gives the handler's result) or posted.
    // Without a main frame they do nothing and a send gives 0.
    intptr_t sendToMainFrame(RegisteredMessage message, uintptr_t wParam, intptr_t lParam);
    void postToMainFrame(RegisteredMessage message, uintptr_t wParam, intptr_t lParam);
    // Several named messages to the main frame in one send, handled in order on the GUI thread
    // (the rest are skipped once the frame is gone); `around(true)` runs before them and
    // `around(false)` after, when given.
    void sendAllToMainFrame(std::span<const FrameMessage> messages, const std::function<void(bool)> &around = {});
    // Posts to any window; skipped when the window is gone by the time the call runs.
    void postTo(QObject *window, IMessageTarget *target, RegisteredMessage message, uintptr_t wParam, intptr_t lParam);

private:
    struct Call;
    // Run by the wake-up (a queued call by name, see enqueue).
    Q_INVOKABLE void drain();
    bool enqueue(std::shared_ptr<Call> call);
    intptr_t deliverToMainFrame(RegisteredMessage message, uintptr_t wParam, intptr_t lParam);

    QThread *thread_;
    std::atomic<bool> closed_{false};
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<Call>> queue_;
    IMessageTarget *mainFrame_ = nullptr;
    QPointer<QObject> mainFrameObject_;
};

// Posts a named message to a window: through the program's bridge, or as a queued call on the
// window's own thread where no bridge exists. Skipped when the window is gone by then.
void postMessageTo(QObject *window, IMessageTarget *target, RegisteredMessage message, uintptr_t wParam = 0,
                   intptr_t lParam = 0);

} // namespace platform::ui
