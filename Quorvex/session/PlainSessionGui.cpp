// The plain GUI interface: the deferred close runs on its own thread while the dispatcher waits,
// as the main frame's handler would run it on the GUI thread.
#include "Quorvex/session/PlainSessionGui.h"

#include "Quorvex/session/TradeSession.h"

namespace session {

PlainSessionGui::PlainSessionGui() : thread_([this] { run(); }) {}

PlainSessionGui::~PlainSessionGui() {
    close();
}

void PlainSessionGui::attach(CTradeSession *session) {
    std::lock_guard lock(mutex_);
    session_ = session;
}

void PlainSessionGui::close() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool PlainSessionGui::hasMainFrame() const {
    std::lock_guard lock(mutex_);
    return !stopping_;
}

void PlainSessionGui::sendPushes(const PushBatch &batch) {
    for (const PushBatch::Item &item : batch.items())
        if (std::holds_alternative<push::CloseSession>(item.record))
            carryOutClose();
}

void PlainSessionGui::carryOutClose() {
    std::unique_lock lock(mutex_);
    if (stopping_)
        return;
    closeWanted_ = true;
    closeDone_ = false;
    wake_.notify_all();
    // Like a send to the main frame: the dispatcher waits until the handler has run.
    wake_.wait(lock, [this] { return closeDone_ || stopping_; });
}

void PlainSessionGui::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return closeWanted_ || stopping_; });
        if (closeWanted_) {
            closeWanted_ = false;
            CTradeSession *session = session_;
            lock.unlock();
            if (session) {
                session->CloseSessionNow();
                session->ClearCloseRequest();
            }
            lock.lock();
            closeDone_ = true;
            wake_.notify_all();
        }
        if (stopping_)
            return;
    }
}

std::u16string PlainSessionGui::lastProgressText() const {
    std::lock_guard lock(mutex_);
    return lastProgress_;
}

void PlainSessionGui::sendProgressText(std::u16string_view text) {
    std::lock_guard lock(mutex_);
    lastProgress_ = text;
}

} // namespace session
