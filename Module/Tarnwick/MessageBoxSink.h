// How the settings library shows an error to the user without knowing about any GUI toolkit:
// the shell hands each settings object a sink that puts up a message box; tests record instead.
#pragma once

#include <string_view>

namespace tarnwick {

class MessageBoxSink {
public:
    // A modal message box with no owner window and an OK button.
    virtual void ShowMessageBox(std::u16string_view text, std::u16string_view caption) = 0;

protected:
    ~MessageBoxSink() = default;
};

} // namespace tarnwick
