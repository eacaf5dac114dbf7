// One access to a settings file of the XML settings library: a fresh object from the library,
// opened, read or written, closed and released, in that order, whatever happens in between.
// Where the objects come from and where their message boxes go can be replaced (tests do).
#pragma once

#include <filesystem>

#include "Module/Tarnwick/TarnwickDriver.h"

namespace desktop {

// Hands out settings objects; the default one uses the library's two exports.
class SettingsProvider {
public:
    virtual CTarnwickDriver *Get();
    virtual void Release(CTarnwickDriver *driver);

protected:
    ~SettingsProvider() = default;
};

// The provider every access uses from now on (null restores the library's own); the previous one.
SettingsProvider *SetSettingsProvider(SettingsProvider *provider);
// Where the library's get and set operations show their errors (null: the trace). Borrowed.
void SetSettingsMessageBoxSink(tarnwick::MessageBoxSink *sink);

class SettingsFileAccess {
public:
    SettingsFileAccess();
    ~SettingsFileAccess();
    SettingsFileAccess(const SettingsFileAccess &) = delete;
    SettingsFileAccess &operator=(const SettingsFileAccess &) = delete;

    // False when the library gave no object or the file did not open.
    bool Open(const std::filesystem::path &path);
    // Opens only a file that exists: reading must never leave an empty file behind.
    bool OpenExisting(const std::filesystem::path &path);
    // 1 when the file was saved or nothing needed saving; 0 otherwise (also when not open).
    int Close();
    // The system's reason for the last failed Open or Close (an errno value), 0 when none failed.
    int Error() const { return m_error; }

    CTarnwickDriver *operator->() const { return m_driver; }
    CTarnwickDriver &Driver() const { return *m_driver; }

private:
    SettingsProvider *m_provider;
    CTarnwickDriver *m_driver;
    bool m_open = false;
    int m_error = 0;
};

} // namespace desktop
