// The settings object behind CTarnwickDriver: one XML document loaded from one file, its
// items read and changed in memory and written back on Close or SaveFile when they changed.
#pragma once

#include "Module/Tarnwick/SettingsLayout.h"
#include "Module/Tarnwick/TarnwickDriver.h"

#include <filesystem>
#include <memory>
#include <pugixml.hpp>

class CTarnwick final : public CTarnwickDriver {
public:
    CTarnwick();
    ~CTarnwick() override;
    CTarnwick(const CTarnwick &) = delete;
    CTarnwick &operator=(const CTarnwick &) = delete;

    int Open(const char16_t *path, int unused1, int unused2) override;
    int Close() override;
    int GetOptionItem(XmlSettingsSection section, int32_t index, char16_t *value, uint32_t *valueSize) override;
    int GetAttributeValue(const char16_t *elementName, char16_t *value, uint32_t *valueSize,
                          const char16_t *attributeName) override;
    int GetWindowItem(XmlSettingsSection section, int32_t index, char16_t *type, uint32_t *typeSize, char16_t *value,
                      uint32_t *valueSize) override;
    int SetOptionItem(XmlSettingsSection section, int32_t index, const char16_t *value, int unused) override;
    int SetWindowItem(XmlSettingsSection section, int32_t index, const char16_t *type, const char16_t *value) override;
    int DeleteOptionItem(XmlSettingsSection section, int32_t index) override;
    int ClearOptionItems(XmlSettingsSection section) override;
    int SaveFile() override;
    int ReservedA(int unused1, int unused2) override;
    int ReservedB() override;

private:
    // Shows the system's text for the failure in a message box and gives the result 0.
    int showFailure(int code);
    // Runs a get or set body; running out of memory is shown like any other failure.
    template <class Body> int guarded(Body &&body);

    int getOptionItem(XmlSettingsSection section, int32_t index, char16_t *value, uint32_t *valueSize);
    int getAttributeValue(const char16_t *elementName, char16_t *value, uint32_t *valueSize,
                          const char16_t *attributeName);
    int getWindowItem(XmlSettingsSection section, int32_t index, char16_t *type, uint32_t *typeSize, char16_t *value,
                      uint32_t *valueSize);
    int setItem(XmlSettingsSection section, int32_t index, const char16_t *type, const char16_t *value);
    int deleteOptionItem(XmlSettingsSection section, int32_t index);
    int clearOptionItems(XmlSettingsSection section);
    int openFile(const char16_t *path);
    void releaseDocument();

    std::filesystem::path filePath() const;

    std::unique_ptr<pugi::xml_document> document_; // null while no file is open
    int open_;
    char16_t path_[tarnwick::kPathUnits];
    bool readOnly_ = false; // the file may not be written: nothing is ever saved to it
    bool changed_ = false;  // something changed since the load or the last save
};
