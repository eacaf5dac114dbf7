// The GUI bridge: a mutex-guarded queue of calls drained on the GUI thread.
#include "platform/ui/GuiBridge.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QThread>
#include <array>

#include "platform/core/ThreadScheduling.h"

namespace platform::ui {

struct GuiBridge::Call {
    std::function<void()> work;
    const void *tag = nullptr; // given by the poster, for extendQueued
    bool waited = false;       // a sender waits for it
    bool started = false;      // taken off the queue by the GUI thread
    bool finished = false;
};

namespace {

std::atomic<GuiBridge *> g_instance{nullptr};

constexpr std::array<const char *, 11> kNames = {
    "WM_REG_CAST",       "WM_REG_RECVBOOKDATA", "WM_REG_ERRORCAST",
    "WM_REG_RELOGIN",    "WM_REG_SETTITLE",     "WMU_HITCAPBUTTON--{46CB2AA1-EB38-48ab-A4EC-D7C1D5D15648}",
    "WDG_HIT",           "WDG_DBLHIT",          "WDG_HITCAPTION",
    "WDG_DBLHITCAPTION", "WDG_RBUTTONUP",
};

} // namespace

const char *registeredMessageName(RegisteredMessage message) {
    const auto index = static_cast<size_t>(message);
    return index < kNames.size() ? kNames[index] : "";
}

// The GUI thread is woken for every call it serves (each batch of pushes among them).
GuiBridge::GuiBridge(QObject *parent) : QObject(parent), thread_(QThread::currentThread()) {
    platform::requestShortSlices();
}

GuiBridge::~GuiBridge() {
    close();
    GuiBridge *self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

GuiBridge *GuiBridge::instance() {
    return g_instance.load();
}
void GuiBridge::setInstance(GuiBridge *bridge) {
    g_instance.store(bridge);
}

bool GuiBridge::isGuiThread() const {
    return QThread::currentThread() == thread_;
}

// Each call queues its own wake-up, so a modal loop opened by one call still serves the next.
// The wake-up is queued through the meta-object (not a member pointer), so Qt makes, delivers and
// deletes it wholly inside its own library: nothing of ours crosses threads through Qt's event
// queue, whose lock the thread checker cannot see; the call itself passes through `mutex_`.
bool GuiBridge::enqueue(std::shared_ptr<Call> call) {
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        queue_.push_back(std::move(call));
    }
    static const QMetaMethod wake = staticMetaObject.method(staticMetaObject.indexOfMethod("drain()"));
    wake.invoke(this, Qt::QueuedConnection);
    return true;
}

bool GuiBridge::send(std::function<void()> work) {
    if (closed_)
        return false;
    // A queued call from the GUI thread to itself would wait forever.
    if (isGuiThread()) {
        work();
        return true;
    }
    auto call = std::make_shared<Call>();
    call->work = std::move(work);
    call->waited = true;
    if (!enqueue(call))
        return false;
    std::unique_lock lock(mutex_);
    // A call already running finishes first: it may use the sender's stack.
    done_.wait(lock, [&] { return call->finished || (closed_ && !call->started); });
    return call->finished;
}

bool GuiBridge::post(std::function<void()> work) {
    return post(std::move(work), nullptr);
}

bool GuiBridge::post(std::function<void()> work, const void *tag) {
    auto call = std::make_shared<Call>();
    call->work = std::move(work);
    call->tag = tag;
    return enqueue(std::move(call));
}

bool GuiBridge::extendQueued(const void *tag, const std::function<void()> &extend) {
    std::lock_guard lock(mutex_);
    if (tag == nullptr || closed_ || queue_.empty() || queue_.back()->tag != tag)
        return false;
    extend();
    return true;
}

void GuiBridge::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        queue_.clear();
    }
    done_.notify_all();
}

// A wake-up runs one call, the oldest: calls queued later wait behind the events posted before
// them (paints, input, timers), so a flood of calls never holds those off.
void GuiBridge::drain() {
    std::shared_ptr<Call> call;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty() || closed_)
            return;
        call = std::move(queue_.front());
        queue_.pop_front();
        call->started = true;
    }
    call->work();
    if (call->waited) {
        {
            std::lock_guard lock(mutex_);
            call->finished = true;
        }
        done_.notify_all();
    }
}

void GuiBridge::setMainFrame(IMessageTarget *frame, QObject *frameObject) {
    mainFrameObject_ = frameObject; // GUI thread only
    std::lock_guard lock(mutex_);
    mainFrame_ = frame;
}

void GuiBridge::clearMainFrame() {
    setMainFrame(nullptr, nullptr);
}

bool GuiBridge::hasMainFrame() const {
    std::lock_guard lock(mutex_);
    return mainFrame_ != nullptr;
}

// Runs on the GUI thread (the only one that reads the guard): the frame may have gone since the
// call was queued.
intptr_t GuiBridge::deliverToMainFrame(RegisteredMessage message, uintptr_t wParam, intptr_t lParam) {
    IMessageTarget *frame = nullptr;
    {
        std::lock_guard lock(mutex_);
        frame = mainFrame_;
    }
    if (frame == nullptr || mainFrameObject_.isNull())
        return 0;
    return frame->onRegisteredMessage(message, wParam, lParam);
}

intptr_t GuiBridge::sendToMainFrame(RegisteredMessage message, uintptr_t wParam, intptr_t lParam) {
    if (!hasMainFrame())
        return 0;
    intptr_t result = 0;
    send([&] { result = deliverToMainFrame(message, wParam, lParam); });
    return result;
}

void GuiBridge::sendAllToMainFrame(std::span<const FrameMessage> messages, const std::function<void(bool)> &around) {
    if (!hasMainFrame() || messages.empty())
        return;
    send([&] {
        if (around)
            around(true);
        for (const FrameMessage &m : messages)
            deliverToMainFrame(m.message, m.wParam, m.lParam);
        if (around)
            around(false);
    });
}

void GuiBridge::postToMainFrame(RegisteredMessage message, uintptr_t wParam, intptr_t lParam) {
    if (!hasMainFrame())
        return;
    post([this, message, wParam, lParam] { deliverToMainFrame(message, wParam, lParam); });
}

void GuiBridge::postTo(QObject *window, IMessageTarget *target, RegisteredMessage message, uintptr_t wParam,
                       intptr_t lParam) {
    QPointer<QObject> guard(window);
    post([guard, target, message, wParam, lParam] {
        if (!guard.isNull())
            target->onRegisteredMessage(message, wParam, lParam);
    });
}

void postMessageTo(QObject *window, IMessageTarget *target, RegisteredMessage message, uintptr_t wParam,
                   intptr_t lParam) {
    if (!window || !target)
        return;
    if (GuiBridge *bridge = GuiBridge::instance()) {
        bridge->postTo(window, target, message, wParam, lParam); // dropped once closed
        return;
    }
    QMetaObject::invokeMethod(
        window, [target, message, wParam, lParam] { target->onRegisteredMessage(message, wParam, lParam); },
        Qt::QueuedConnection);
}

} // namespace platform::ui
