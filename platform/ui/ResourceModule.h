// Language resource modules: loaded by full path, looked up by id. A ResourceSet asks the
// current language module first and the program's own tables second, as every lookup of
// strings, menus, dialogs and images does.
#pragma once

#include <QImage>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/ResourceFormat.h"

namespace platform::ui {

// Lookups in one table; a null table finds nothing.
const char16_t *findString(const QxResourceTable *table, uint32_t id);
const QxResMenu *findMenu(const QxResourceTable *table, uint32_t id);
const QxResDialog *findDialog(const QxResourceTable *table, uint32_t id);
const QxResImage *findImage(const QxResourceTable *table, uint32_t id);

class ResourceModule {
public:
    ~ResourceModule();
    ResourceModule(const ResourceModule &) = delete;
    ResourceModule &operator=(const ResourceModule &) = delete;

    // Loads the module at exactly this path (never a search path). Null when the file is
    // missing, does not load, lacks the entry point or carries a table of another version.
    static std::unique_ptr<ResourceModule> load(const std::filesystem::path &path);

    const QxResourceTable *table() const { return table_; }
    uint32_t language() const { return table_->language; }

private:
    ResourceModule(void *handle, const QxResourceTable *table) : handle_(handle), table_(table) {}
    void *handle_;
    const QxResourceTable *table_;
};

// The current language module first, then the program's own tables.
class ResourceSet {
public:
    void setProgram(const QxResourceTable *program) { program_ = program; }
    void setLanguage(const QxResourceTable *language) { language_ = language; }
    const QxResourceTable *language() const { return language_; }

    // Null when neither has the id.
    const char16_t *string(uint32_t id) const;
    const QxResMenu *menu(uint32_t id) const;
    const QxResDialog *dialog(uint32_t id) const;
    const QxResImage *imageRecord(uint32_t id) const;
    // A null image when missing or malformed.
    QImage image(uint32_t id) const;

private:
    const QxResourceTable *language_ = nullptr;
    const QxResourceTable *program_ = nullptr;
};

// The program-wide set that dialogs, menus and message boxes use (GUI thread only).
ResourceSet &resources();

// Turns an image record into a QImage (null when the lines do not make an image).
QImage imageFromRecord(const QxResImage &record);

} // namespace platform::ui
