// The probe's stand-in for the login dialog and the main frame: progress texts and message boxes
// go to standard output in English (the texts of libQuorvexRes1033.so and the program's own
// string table); questions are answered with Cancel; book data is counted.
#pragma once

#include <atomic>
#include <string>

#include "Quorvex/session/PlainSessionGui.h"
#include "platform/ui/ResourceFormat.h"

namespace probe {

class ProbeGui : public session::PlainSessionGui {
public:
    ProbeGui();
    ~ProbeGui() override;

    std::u16string languageString(uint32_t id) const override;
    void sendProgressText(std::u16string_view text) override;
    bool sendMessageBox(uint32_t id, std::u16string_view text, bool okCancel) override;
    void sendPushes(const session::PushBatch &batch) override;

    uint32_t bookDataCount() const { return bookData_.load(); }

private:
    void *module_ = nullptr;
    const QxResourceTable *texts_ = nullptr;
    std::atomic<uint32_t> bookData_{0};
};

} // namespace probe
