// Settings file accesses and the replaceable source of settings objects.
#include "Quorvex/shell/desktop/SettingsFileAccess.h"

#include <cerrno>
#include <system_error>

#include "platform/core/Utf16.h"

namespace desktop {

namespace {

class LibraryProvider final : public SettingsProvider {};

LibraryProvider g_library;
// Not null at any time, since SetSettingsProvider puts the library's provider in place of null;
// the constructor relies on it.
SettingsProvider *g_provider = &g_library;
tarnwick::MessageBoxSink *g_sink = nullptr;

} // namespace

CTarnwickDriver *SettingsProvider::Get() {
    return GetTarnwickInterface();
}

void SettingsProvider::Release(CTarnwickDriver *driver) {
    ReleaseTarnwickInterface(driver);
}

SettingsProvider *SetSettingsProvider(SettingsProvider *provider) {
    SettingsProvider *previous = g_provider;
    g_provider = provider ? provider : &g_library;
    return previous;
}

void SetSettingsMessageBoxSink(tarnwick::MessageBoxSink *sink) {
    g_sink = sink;
}

// The provider is remembered so that the object goes back to the one that gave it, even if another
// is set meanwhile. The sink is taken once, here; a later change does not reach this access.
SettingsFileAccess::SettingsFileAccess() : m_provider(g_provider), m_driver(g_provider->Get()) {
    if (m_driver)
        m_driver->SetMessageBoxSink(g_sink);
}

SettingsFileAccess::~SettingsFileAccess() {
    if (!m_driver)
        return;
    // Does no harm after an explicit Close, but a failed save goes unnoticed here, so writers must
    // call Close themselves and check it.
    Close();
    m_provider->Release(m_driver);
}

namespace {
// errno after a failed library call, or a general input/output error when it left none.
int failureReason() {
    return errno != 0 ? errno : EIO;
}
} // namespace

bool SettingsFileAccess::Open(const std::filesystem::path &path) {
    if (!m_driver || m_open) {
        m_error = m_driver ? EBUSY : ENOMEM;
        return false;
    }
    const std::u16string text = platform::fromUtf8(path.string());
    // Cleared first so that a value left by some earlier call is not taken for this one's reason.
    errno = 0;
    m_open = m_driver->Open(text.c_str(), 0, 0) == 1;
    m_error = m_open ? 0 : failureReason();
    return m_open;
}

bool SettingsFileAccess::OpenExisting(const std::filesystem::path &path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && Open(path);
}

int SettingsFileAccess::Close() {
    if (!m_open) {
        m_error = EBADF;
        return 0;
    }
    // Reset before the library is called, so the destructor does not close a second time after a
    // failure.
    m_open = false;
    errno = 0;
    if (m_driver->Close() == 1)
        return 1;
    m_error = failureReason();
    return 0;
}

} // namespace desktop
