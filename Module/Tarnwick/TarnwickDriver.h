// The settings library's one interface: small XML files of four sections of numbered items,
// each item with an index, an optional type text and a value text. All texts are UTF-16 and
// every size is in bytes. Objects come only from GetTarnwickInterface and go back only through
// ReleaseTarnwickInterface, since they live in the library's own heap.
#pragma once

#include "Module/Tarnwick/MessageBoxSink.h"

#include <cstdint>

// The section argument of the item operations.
enum XmlSettingsSection : int {
    SECTION_MAIN = 0,    // "Main", items "Window": Index, Type, Value
    SECTION_OTHER = 1,   // "Other", items "Option": Index, Type, Value
    SECTION_OPTION1 = 2, // "Option1", items "Subitem1": Index, Value
    SECTION_OPTION2 = 3, // "Option2", items "SubItem2": Index, Value
};

class CTarnwickDriver;

extern "C" {
// Creates a settings object; null when memory runs out.
CTarnwickDriver *GetTarnwickInterface();
// Destroys an object made by GetTarnwickInterface; nonzero, or 0 for a null pointer.
int ReleaseTarnwickInterface(CTarnwickDriver *driver);
// Developer self-test: writes and reads a file in a private temporary folder; the release result.
int Test();
}

// The virtual operations keep this order; callers reach them through the object's table.
// Results are 1 for success and 0 for failure. A get with a size of 0 stores the text's size
// and copies nothing; a size below the text's size fails and copies nothing. A failed Open,
// Close or SaveFile leaves the system's reason in errno, so a caller can tell the user why.
class CTarnwickDriver {
protected:
    // Slot 0. Only ReleaseTarnwickInterface destroys an object.
    virtual ~CTarnwickDriver() = default;
    friend int ::ReleaseTarnwickInterface(CTarnwickDriver *driver);

public:
    // Opens (creating it when missing) the file at path, at most 259 units; a file that may not
    // be written is opened for reading only. The two integers are not used.
    virtual int Open(const char16_t *path, int unused1, int unused2) = 0;
    // Saves what changed and closes; 1 when nothing needed saving or the save succeeded.
    virtual int Close() = 0;
    virtual int GetOptionItem(XmlSettingsSection section, int32_t index, char16_t *value, uint32_t *valueSize) = 0;
    virtual int GetAttributeValue(const char16_t *elementName, char16_t *value, uint32_t *valueSize,
                                  const char16_t *attributeName) = 0;
    virtual int GetWindowItem(XmlSettingsSection section, int32_t index, char16_t *type, uint32_t *typeSize,
                              char16_t *value, uint32_t *valueSize) = 0;
    virtual int SetOptionItem(XmlSettingsSection section, int32_t index, const char16_t *value, int unused) = 0;
    virtual int SetWindowItem(XmlSettingsSection section, int32_t index, const char16_t *type,
                              const char16_t *value) = 0;
    virtual int DeleteOptionItem(XmlSettingsSection section, int32_t index) = 0;
    virtual int ClearOptionItems(XmlSettingsSection section) = 0;
    virtual int SaveFile() = 0;
    virtual int ReservedA(int unused1, int unused2) = 0;
    virtual int ReservedB() = 0;

    // Where the get and set operations show their errors; without a sink they go to the trace.
    // The sink is borrowed and must outlive the object's use.
    void SetMessageBoxSink(tarnwick::MessageBoxSink *sink) { messageBoxSink_ = sink; }

protected:
    CTarnwickDriver() = default;

    tarnwick::MessageBoxSink *messageBoxSink_ = nullptr;
};
