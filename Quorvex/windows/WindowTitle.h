// The title helper every trading window's UpdateTitle uses: the window's name from the message
// table in the current language, in the form of the title table, set on the frame and shown in
// the desktop menu. A name that cannot be loaded leaves the title as it was.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

class CMDIChildFrame;

// A message-table text in the current language; false when it is missing.
bool LoadCurrentMessageText(uint32_t number, std::u16string &text);
// The same as a widget text; empty when it is missing.
QString CurrentMessageText(uint32_t number);

// The window name of a window type in the current language; false when it cannot be loaded.
bool LoadWindowName(uint32_t type, std::u16string &name);

// Sets the frame's title and refreshes the desktop menu's list of windows.
void SetFrameTitle(CMDIChildFrame &frame, std::u16string_view title);

// The frame's title in its type's form with `detail` (a product code or list name); false
// (title unchanged) when the name is missing.
bool UpdateWindowTitle(CMDIChildFrame &frame, std::u16string_view detail = {});
