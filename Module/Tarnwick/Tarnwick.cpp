#include "Module/Tarnwick/Tarnwick.h"

#include "Module/Tarnwick/SettingsFileIo.h"
#include "Module/Tarnwick/XmlItems.h"
#include "platform/core/DebugTrace.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/SystemError.h"
#include "platform/core/Utf16.h"

#include <cerrno>
#include <new>
#include <string>

using namespace tarnwick;

namespace {

std::string utf8(const char16_t *text) {
    return text ? platform::toUtf8(text) : std::string();
}

// The window operations work on sections 0 and 1, the option operations on 2 and 3.
const SectionNames *windowSection(XmlSettingsSection section) {
    return section == SECTION_MAIN || section == SECTION_OTHER ? sectionNames(section) : nullptr;
}

const SectionNames *optionSection(XmlSettingsSection section) {
    return section == SECTION_OPTION1 || section == SECTION_OPTION2 ? sectionNames(section) : nullptr;
}

// The number of children an item needs before a set may rewrite it in place.
size_t childrenToRewrite(bool window) {
    return window ? 3 : 2;
}

class StringWriter : public pugi::xml_writer {
public:
    void write(const void *data, size_t size) override { bytes.append(static_cast<const char *>(data), size); }
    std::string bytes;
};

// What the file holds after a save: UTF-16LE with a byte order mark, tab-indented.
std::string serialize(const pugi::xml_document &document) {
    StringWriter writer;
    document.save(writer, "\t", pugi::format_default | pugi::format_write_bom, pugi::encoding_utf16_le);
    return std::move(writer.bytes);
}

// Character data and the five predefined entities only: no document type, no entity expansion.
constexpr unsigned kParseOptions = pugi::parse_default;

} // namespace

CTarnwick::CTarnwick() : open_(0), path_{} {}

CTarnwick::~CTarnwick() {
    releaseDocument();
}

void CTarnwick::releaseDocument() {
    document_.reset();
    open_ = 0;
    readOnly_ = false;
    changed_ = false;
}

std::filesystem::path CTarnwick::filePath() const {
    return std::filesystem::path(platform::toUtf8(path_));
}

int CTarnwick::showFailure(int code) {
    std::u16string text = platform::fromUtf8(platform::systemErrorText(code));
    if (messageBoxSink_)
        messageBoxSink_->ShowMessageBox(text, u"");
    else
        DebugTrace("Tarnwick: %s", platform::systemErrorText(code).c_str());
    return 0;
}

template <class Body> int CTarnwick::guarded(Body &&body) {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return showFailure(ENOMEM);
    }
}

namespace {

// Gives 0 with `code` in errno, the caller's way to learn why an open or a save failed.
int failWith(int code) {
    errno = code;
    return 0;
}

} // namespace

int CTarnwick::Open(const char16_t *path, int, int) {
    if (open_)
        return failWith(EBUSY);
    try {
        return openFile(path);
    } catch (const std::bad_alloc &) {
        releaseDocument();
        return failWith(ENOMEM);
    }
}

// A path that does not fit the path field is refused whole: cutting it would open another file.
int CTarnwick::openFile(const char16_t *path) {
    if (!path)
        return failWith(EINVAL);
    size_t length = 0;
    while (length < kPathUnits && path[length])
        ++length;
    if (length == 0 || length == kPathUnits)
        return failWith(length == 0 ? ENOENT : ENAMETOOLONG);
    // An unpaired surrogate has no file-system spelling; replacing it would name another file.
    const std::u16string_view text(path, length);
    if (platform::fromUtf8(platform::toUtf8(text)) != text)
        return failWith(EILSEQ);
    std::copy(path, path + length, path_);
    path_[length] = 0;

    SettingsFileContent content;
    if (!readSettingsFile(filePath(), newFileBytes(), content))
        return failWith(errno != 0 ? errno : EIO);
    document_ = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result loaded =
        document_->load_buffer(content.bytes.data(), content.bytes.size(), kParseOptions, pugi::encoding_auto);
    if (loaded && !isWellEncoded(*document_)) {
        loaded.status = pugi::status_bad_pcdata;
        loaded.offset = 0;
    }
    if (!loaded) {
        DebugTrace("Tarnwick: %s does not load: %s at %td", filePath().c_str(), loaded.description(), loaded.offset);
        releaseDocument();
        return failWith(EILSEQ);
    }
    open_ = 1;
    readOnly_ = content.access == FileAccess::ReadOnly;
    changed_ = false;
    return 1;
}

int CTarnwick::Close() {
    if (!open_)
        return failWith(EBADF);
    const int saved = changed_ ? SaveFile() : 1;
    const int reason = errno;
    releaseDocument();
    return saved == 1 ? 1 : failWith(reason);
}

int CTarnwick::SaveFile() {
    if (!document_ || readOnly_)
        return failWith(document_ ? EROFS : EBADF);
    try {
        int error = 0;
        if (!platform::replaceFile(filePath(), serialize(*document_), &error))
            return failWith(error);
    } catch (const std::bad_alloc &) {
        return failWith(ENOMEM);
    }
    changed_ = false;
    return 1;
}

int CTarnwick::GetOptionItem(XmlSettingsSection section, int32_t index, char16_t *value, uint32_t *valueSize) {
    return guarded([&] { return getOptionItem(section, index, value, valueSize); });
}

int CTarnwick::getOptionItem(XmlSettingsSection section, int32_t index, char16_t *value, uint32_t *valueSize) {
    const SectionNames *names = sectionNames(section);
    if (!valueSize || !names)
        return 0;
    if (!document_)
        return showFailure(EBADF);
    if (!findFirstElement(*document_, names->section))
        return 0;
    pugi::xml_node item = findItem(*document_, names->item, index, 2);
    if (!item)
        return 0;
    return putText(platform::fromUtf8(nodeText(childAt(item, 1))), value, valueSize) ? 1 : 0;
}

int CTarnwick::GetAttributeValue(const char16_t *elementName, char16_t *value, uint32_t *valueSize,
                                 const char16_t *attributeName) {
    return guarded([&] { return getAttributeValue(elementName, value, valueSize, attributeName); });
}

// Every element of the name that carries the attribute writes it; the last one wins. Each one
// is measured against the caller's buffer size, not against the size the previous one stored.
int CTarnwick::getAttributeValue(const char16_t *elementName, char16_t *value, uint32_t *valueSize,
                                 const char16_t *attributeName) {
    if (!elementName || !attributeName || !valueSize)
        return 0;
    if (!document_)
        return showFailure(EBADF);
    const std::string attribute = utf8(attributeName);
    const uint32_t capacity = *valueSize;
    bool fits = true;
    forEachElement(*document_, utf8(elementName), [&](pugi::xml_node element) {
        pugi::xml_attribute found = element.attribute(attribute.c_str());
        if (found) {
            uint32_t size = capacity;
            fits = putText(platform::fromUtf8(found.value()), value, &size);
            if (fits)
                *valueSize = size;
        }
        return fits;
    });
    return fits ? 1 : 0;
}

int CTarnwick::GetWindowItem(XmlSettingsSection section, int32_t index, char16_t *type, uint32_t *typeSize,
                             char16_t *value, uint32_t *valueSize) {
    return guarded([&] { return getWindowItem(section, index, type, typeSize, value, valueSize); });
}

// The type is handed over first, so a value buffer that is too small fails after the type
// was copied; an item without a value leaves the value size as it was.
int CTarnwick::getWindowItem(XmlSettingsSection section, int32_t index, char16_t *type, uint32_t *typeSize,
                             char16_t *value, uint32_t *valueSize) {
    const SectionNames *names = sectionNames(section);
    if (!typeSize || !valueSize || !names)
        return 0;
    if (!document_)
        return showFailure(EBADF);
    if (!findFirstElement(*document_, names->section))
        return 0;
    pugi::xml_node item = findItem(*document_, names->item, index, 2);
    if (!item)
        return 0;
    if (!putText(platform::fromUtf8(nodeText(childAt(item, 1))), type, typeSize))
        return 0;
    pugi::xml_node valueNode = childAt(item, 2);
    if (valueNode && !putText(platform::fromUtf8(nodeText(valueNode)), value, valueSize))
        return 0;
    return 1;
}

int CTarnwick::SetOptionItem(XmlSettingsSection section, int32_t index, const char16_t *value, int) {
    if (!optionSection(section))
        return 0;
    return guarded([&] { return setItem(section, index, nullptr, value); });
}

int CTarnwick::SetWindowItem(XmlSettingsSection section, int32_t index, const char16_t *type, const char16_t *value) {
    if (!windowSection(section))
        return 0;
    return guarded([&] { return setItem(section, index, type ? type : u"", value); });
}

// A window item (type given) keeps Index, Type and Value; an option item Index and Value. An
// existing item is rewritten in place; otherwise a new one is appended to the section.
int CTarnwick::setItem(XmlSettingsSection section, int32_t index, const char16_t *type, const char16_t *value) {
    if (!document_)
        return showFailure(EBADF);
    pugi::xml_node root = document_->document_element();
    if (!root)
        return showFailure(EINVAL);
    const SectionNames &names = *sectionNames(section);
    const bool window = type != nullptr;
    changed_ = true;
    pugi::xml_node sectionElement = findFirstElement(*document_, names.section);
    if (!sectionElement && !(sectionElement = root.append_child(names.section)))
        return showFailure(ENOMEM);

    if (pugi::xml_node item = findItem(*document_, names.item, index, childrenToRewrite(window))) {
        bool ok = setNodeText(childAt(item, 1), window ? utf8(type) : utf8(value));
        ok = ok && (!window || setNodeText(childAt(item, 2), utf8(value)));
        return ok ? 1 : showFailure(ENOMEM);
    }
    pugi::xml_node item = sectionElement.append_child(names.item);
    bool ok = item && setNodeText(item.append_child("Index"), std::to_string(index));
    ok = ok && (!window || setNodeText(item.append_child("Type"), utf8(type)));
    ok = ok && setNodeText(item.append_child("Value"), utf8(value));
    return ok ? 1 : showFailure(ENOMEM);
}

int CTarnwick::DeleteOptionItem(XmlSettingsSection section, int32_t index) {
    try {
        return deleteOptionItem(section, index);
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

// Only an item that sits in the section can be removed from it.
int CTarnwick::deleteOptionItem(XmlSettingsSection section, int32_t index) {
    const SectionNames *names = optionSection(section);
    if (!names || !document_)
        return 0;
    pugi::xml_node sectionElement = findFirstElement(*document_, names->section);
    if (!sectionElement)
        return 0;
    pugi::xml_node item = findItem(*document_, names->item, index, 1);
    if (!item || item.parent() != sectionElement || !sectionElement.remove_child(item))
        return 0;
    changed_ = true;
    return 1;
}

int CTarnwick::ClearOptionItems(XmlSettingsSection section) {
    try {
        return clearOptionItems(section);
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

// Every item of the section goes, not every second one: the next item is taken before the
// current one is removed.
int CTarnwick::clearOptionItems(XmlSettingsSection section) {
    const SectionNames *names = optionSection(section);
    if (!names || !document_)
        return 0;
    pugi::xml_node sectionElement = findFirstElement(*document_, names->section);
    if (!sectionElement)
        return 0;
    for (pugi::xml_node item = sectionElement.child(names->item); item;) {
        pugi::xml_node next = item.next_sibling(names->item);
        if (!sectionElement.remove_child(item))
            return 0;
        changed_ = true;
        item = next;
    }
    return 1;
}

int CTarnwick::ReservedA(int, int) {
    return 1;
}

int CTarnwick::ReservedB() {
    return 0;
}
