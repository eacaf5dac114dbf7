// The probe's GUI interface: texts by id from the English language module, printed.
#include "tools/probe/ProbeGui.h"

#include <dlfcn.h>

#include <cstdio>
#include <variant>

#ifdef PROBE_PROGRAM_TEXTS
#include "Quorvex/res/ProgramResources.h"
#endif
#include "platform/core/Paths.h"
#include "platform/core/Utf16.h"

namespace probe {

namespace {

// Linear scan in which the first entry with a matching id and a non-null text wins. A null table,
// an unknown id and a stored empty text all give an empty string, so callers can't tell them
// apart.
std::u16string findString(const QxResourceTable *table, uint32_t id) {
    if (!table)
        return {};
    for (uint32_t i = 0; i < table->stringCount; ++i)
        if (table->strings[i].id == id && table->strings[i].text)
            return table->strings[i].text;
    return {};
}

} // namespace

ProbeGui::ProbeGui() {
    const std::string path = platform::programFile("libQuorvexRes1033.so").string();
    // RTLD_NOW makes unresolved functions fail here rather than at a later call; RTLD_LOCAL keeps
    // the module's symbols out of other libraries' lookups.
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) {
        std::fprintf(stderr, "quorvex-probe: no language module at %s; showing text numbers\n", path.c_str());
        return;
    }
    auto entry = reinterpret_cast<QxResourceEntry>(dlsym(module_, kQxResourceEntry));
    // Without the entry symbol texts_ stays null, and languageString falls back to numbers as if
    // no module had loaded.
    texts_ = entry ? entry() : nullptr;
}

ProbeGui::~ProbeGui() {
    close(); // no message may arrive once the module is gone
    // The table came from the module's entry function, so the pointer is dropped before dlclose.
    texts_ = nullptr;
    if (module_)
        dlclose(module_);
}

std::u16string ProbeGui::languageString(uint32_t id) const {
    std::u16string text = findString(texts_, id);
    // For example, id 57 without a text becomes "[57] %s".
    if (text.empty())
        text = u"[" + platform::fromUtf8(std::to_string(id)) + u"] %s";
    return text;
}

void ProbeGui::sendProgressText(std::u16string_view text) {
    PlainSessionGui::sendProgressText(text);
    std::printf("  %s\n", platform::toUtf8(text).c_str());
    // Piped output is block-buffered, so without the flush progress would show up late.
    std::fflush(stdout);
}

bool ProbeGui::sendMessageBox(uint32_t id, std::u16string_view text, bool okCancel) {
    std::u16string shown(text);
#ifdef PROBE_PROGRAM_TEXTS
    // The id is looked up only when the caller passed no text.
    if (shown.empty())
        shown = findString(ProgramResourceTable(), id);
#endif
    std::printf("  [message %u] %s%s\n", id, platform::toUtf8(shown).c_str(), okCancel ? " (answered Cancel)" : "");
    std::fflush(stdout);
    // Returned for plain messages too, not only for OK/Cancel questions.
    return false;
}

void ProbeGui::sendPushes(const session::PushBatch &batch) {
    // Counts items, not batches: two quotes and a broadcast in one batch add 3.
    for (const session::PushBatch::Item &item : batch.items())
        if (std::holds_alternative<session::push::Quote>(item.record) ||
            std::holds_alternative<session::push::DepthBook>(item.record) ||
            std::holds_alternative<session::push::LongDepth>(item.record) ||
            std::holds_alternative<session::push::MinuteData>(item.record) ||
            std::holds_alternative<session::push::Broadcast>(item.record))
            ++bookData_;
    PlainSessionGui::sendPushes(batch);
}

} // namespace probe
