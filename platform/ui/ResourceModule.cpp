// Loading language resource modules and looking their tables up.
#include "platform/ui/ResourceModule.h"

#include <dlfcn.h>

#include "platform/core/DebugTrace.h"

namespace platform::ui {

namespace {

// Scans in table order, so the first of two records with the same id wins. A null array finds
// nothing whatever its count says. The result points into the table itself, not to a copy.
template <class T> const T *findById(const T *items, uint32_t count, uint32_t id) {
    if (items == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < count; ++i)
        if (items[i].id == id)
            return &items[i];
    return nullptr;
}

} // namespace

// A record whose text is null looks the same as a missing id, so ResourceSet::string then turns to
// the program's table.
const char16_t *findString(const QxResourceTable *table, uint32_t id) {
    const QxResString *entry = table ? findById(table->strings, table->stringCount, id) : nullptr;
    return entry ? entry->text : nullptr;
}

const QxResMenu *findMenu(const QxResourceTable *table, uint32_t id) {
    return table ? findById(table->menus, table->menuCount, id) : nullptr;
}

const QxResDialog *findDialog(const QxResourceTable *table, uint32_t id) {
    return table ? findById(table->dialogs, table->dialogCount, id) : nullptr;
}

const QxResImage *findImage(const QxResourceTable *table, uint32_t id) {
    return table ? findById(table->images, table->imageCount, id) : nullptr;
}

// Closing the handle may unmap the module, and the table with it. Take the table out of the
// ResourceSet, and drop strings and records found in it, before destroying the module.
ResourceModule::~ResourceModule() {
    dlclose(handle_);
}

std::unique_ptr<ResourceModule> ResourceModule::load(const std::filesystem::path &path) {
    // Given a name without a slash, dlopen would go through its search path.
    if (!path.is_absolute())
        return nullptr;
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call. RTLD_LOCAL keeps
    // the module's symbols from resolving references in libraries loaded later.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        DebugTrace("**resource module %s: %s", path.c_str(), dlerror());
        return nullptr;
    }
    auto entry = reinterpret_cast<QxResourceEntry>(dlsym(handle, kQxResourceEntry));
    const QxResourceTable *table = entry ? entry() : nullptr;
    // No ResourceModule owns the handle yet, so this path has to close it itself.
    if (table == nullptr || table->version != kQxResourceVersion) {
        dlclose(handle);
        return nullptr;
    }
    return std::unique_ptr<ResourceModule>(new ResourceModule(handle, table));
}

// The fallback is per id: a language table lacking one string still supplies the others.
const char16_t *ResourceSet::string(uint32_t id) const {
    const char16_t *text = findString(language_, id);
    return text ? text : findString(program_, id);
}

const QxResMenu *ResourceSet::menu(uint32_t id) const {
    const QxResMenu *found = findMenu(language_, id);
    return found ? found : findMenu(program_, id);
}

const QxResDialog *ResourceSet::dialog(uint32_t id) const {
    const QxResDialog *found = findDialog(language_, id);
    return found ? found : findDialog(program_, id);
}

const QxResImage *ResourceSet::imageRecord(uint32_t id) const {
    const QxResImage *found = findImage(language_, id);
    return found ? found : findImage(program_, id);
}

QImage ResourceSet::image(uint32_t id) const {
    const QxResImage *record = imageRecord(id);
    return record ? imageFromRecord(*record) : QImage();
}

// Built at the first call with both tables null, so lookups find nothing until setProgram or
// setLanguage is called.
ResourceSet &resources() {
    static ResourceSet set;
    return set;
}

QImage imageFromRecord(const QxResImage &record) {
    if (record.xpm == nullptr || record.lines == 0)
        return QImage();
    return QImage(record.xpm);
}

} // namespace platform::ui
