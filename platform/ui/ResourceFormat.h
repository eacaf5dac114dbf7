// The tables a language resource module hands out: strings, menus, dialog templates and images
// by id. Plain C records (no Qt) so the modules are small shared libraries that link nothing;
// the program reads them through platform::ui::ResourceModule.
#pragma once

#include <cstdint>

extern "C" {

inline constexpr uint32_t kQxResourceVersion = 1;
inline constexpr const char *kQxResourceEntry = "QuorvexResourceTable";

struct QxResString {
    uint32_t id;
    const char16_t *text;
};

// Menu items in order; `depth` nests them (0 = a top-level entry of the menu).
enum QxMenuFlags : uint32_t {
    QX_MENU_POPUP = 1,     // opens the items of depth + 1 that follow it
    QX_MENU_SEPARATOR = 2, // a bar
};
struct QxResMenuItem {
    uint16_t depth;
    uint32_t flags;
    uint32_t command;
    const char16_t *text;
};
struct QxResMenu {
    uint32_t id;
    const QxResMenuItem *items;
    uint32_t count;
};

// Control kinds of a dialog template.
enum QxControlKind : uint32_t {
    QX_STATIC = 1,
    QX_BUTTON = 2,
    QX_DEFBUTTON = 3,
    QX_CHECKBOX = 4,
    QX_RADIO = 5,
    QX_GROUPBOX = 6,
    QX_EDIT = 7,
    QX_COMBO = 8, // drop-down list
    QX_LISTBOX = 9,
    QX_TAB = 10,
    QX_TREE = 11,
    QX_DATETIME = 12,
    QX_SPIN = 13,
    QX_PROGRESS = 14,
    QX_CUSTOM = 15,   // a place-holder the dialog's code fills (grids, colour buttons)
    QX_PICTURE = 16,  // an image by id (text = the image id in decimal)
    QX_COMBOEDIT = 17 // editable combo box
};

// Styles of a control (a subset of the platform's meanings, as our builders use them).
enum QxControlStyle : uint32_t {
    QX_STYLE_DISABLED = 0x1,
    QX_STYLE_HIDDEN = 0x2,
    QX_STYLE_PASSWORD = 0x4,
    QX_STYLE_READONLY = 0x8,
    QX_STYLE_MULTILINE = 0x10,
    QX_STYLE_NUMBER = 0x20,
    QX_STYLE_RIGHT = 0x40,
    QX_STYLE_CENTER = 0x80,
    QX_STYLE_GROUP = 0x100, // starts a new radio group
    QX_STYLE_SORT = 0x200,
};

struct QxResControl {
    uint32_t id; // 0xFFFF for statics nobody addresses
    uint32_t kind;
    const char16_t *text;
    int16_t x, y, cx, cy; // dialog units
    uint32_t style;
};

enum QxDialogStyle : uint32_t {
    QX_DLG_CHILD = 0x1, // a form view's page, no caption of its own
    QX_DLG_SYSMENU = 0x2,
};

struct QxResDialog {
    uint32_t id;
    const char16_t *caption;
    const char16_t *fontFace;
    uint16_t pointSize;
    int16_t cx, cy; // dialog units
    uint32_t style;
    const QxResControl *controls;
    uint32_t count;
};

enum QxImageKind : uint32_t {
    QX_IMAGE_BITMAP = 1,
    QX_IMAGE_ICON = 2,
    QX_IMAGE_CURSOR = 3,
};

// An image in XPM form (lines of text), so the module holds no binary data.
struct QxResImage {
    uint32_t id;
    uint32_t kind;
    int32_t hotX, hotY; // cursors only
    const char *const *xpm;
    uint32_t lines;
};

struct QxResourceTable {
    uint32_t version; // kQxResourceVersion
    uint32_t language;
    const QxResString *strings;
    uint32_t stringCount;
    const QxResMenu *menus;
    uint32_t menuCount;
    const QxResDialog *dialogs;
    uint32_t dialogCount;
    const QxResImage *images;
    uint32_t imageCount;
};

// The one export of a language resource module.
typedef const QxResourceTable *(*QxResourceEntry)(void);
}
