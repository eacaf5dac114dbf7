// The session's GUI interface for programs without windows (tests, command-line tools): it acts
// as the main frame for the deferred close (cast 0), which it carries out on a thread of its own
// exactly as the main frame would on the GUI thread, and ignores every other message. Tests
// derive from it to record what the session sends.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Quorvex/session/SessionInterfaces.h"

class CTradeSession;

namespace session {

class PlainSessionGui : public ISessionGui {
public:
    PlainSessionGui();
    ~PlainSessionGui() override;
    PlainSessionGui(const PlainSessionGui &) = delete;
    PlainSessionGui &operator=(const PlainSessionGui &) = delete;

    // The session whose deferred close this carries out.
    void attach(CTradeSession *session);
    // Ends the close thread; afterwards there is no main frame.
    void close();

    bool hasMainFrame() const override;
    // Carries out a deferred close among the records; the others are ignored.
    void sendPushes(const PushBatch &batch) override;
    void postPush(const PushBatch::Item &) override {}
    void postRelogin() override {}
    void postMessageBox(uint32_t) override {}
    void postRefreshConnectionStatus() override {}
    bool hasLoginDialog() const override { return true; }
    std::u16string lastProgressText() const override;
    void sendProgressText(std::u16string_view text) override;

private:
    void run();
    void carryOutClose();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    CTradeSession *session_ = nullptr;
    bool closeWanted_ = false; // a cast 0 waits to be carried out
    bool closeDone_ = false;
    bool stopping_ = false;
    std::u16string lastProgress_;
    std::thread thread_;
};

} // namespace session
