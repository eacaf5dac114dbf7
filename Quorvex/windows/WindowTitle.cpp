// Window titles from the message table.
#include "Quorvex/windows/WindowTitle.h"

#include <QString>

#include "Quorvex/res/MessageTable.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/shell/core/ProgramText.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/windows/WindowTitles.h"
#include "platform/ui/ResourceModule.h"

namespace {

// The language of the loaded resource module; English while none is loaded, as the
// application object has it.
uint32_t currentLanguage() {
    const QxResourceTable *module = platform::ui::resources().language();
    return module ? module->language : LANG_ENGLISH;
}

} // namespace

// The number is an offset from kMessageIdBase, and only a positive result of the table lookup
// counts as success.
bool LoadCurrentMessageText(uint32_t number, std::u16string &text) {
    return LoadMessageTableString(currentLanguage(), kMessageIdBase + number, text) > 0;
}

// The success flag is dropped here; a caller that must notice a failed lookup uses
// LoadCurrentMessageText.
QString CurrentMessageText(uint32_t number) {
    std::u16string text;
    LoadCurrentMessageText(number, text);
    return QString::fromStdU16String(text);
}

bool LoadWindowName(uint32_t type, std::u16string &name) {
    const tagWINDOWTITLE *row = FindWindowTitle(type);
    return row && LoadCurrentMessageText(row->nameId, name);
}

void SetFrameTitle(CMDIChildFrame &frame, std::u16string_view title) {
    // A string view need not end in a null character, so its length is passed explicitly.
    frame.setWindowTitle(QString::fromUtf16(title.data(), static_cast<qsizetype>(title.size())));
    // Comes after the title is set, so the refresh can see the new one.
    frame.Manager().RefreshWindowMenu();
}

bool UpdateWindowTitle(CMDIChildFrame &frame, std::u16string_view detail) {
    const uint32_t type = static_cast<uint32_t>(frame.GetWindowType());
    std::u16string name;
    if (!LoadWindowName(type, name))
        return false;
    // The row cannot be null here: LoadWindowName succeeds only when FindWindowTitle has a row for
    // this type. On failure the old title stays.
    SetFrameTitle(frame, ComposeWindowTitle(FindWindowTitle(type)->form, name, detail));
    return true;
}
