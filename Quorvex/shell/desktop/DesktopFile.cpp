// Writing and reading the desktop file through the settings library.
#include "Quorvex/shell/desktop/DesktopFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

#include "Quorvex/shell/core/Base64.h"
#include "Quorvex/shell/core/PageBuffer.h"
#include "Quorvex/shell/desktop/SettingsFileAccess.h"
#include "Quorvex/shell/desktop/SettingsItems.h"
#include "Quorvex/shell/core/WindowType.h"
#include "platform/core/DebugTrace.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/SystemError.h"

namespace fs = std::filesystem;

namespace {

// A type text is a short decimal number; a value is Base64 no longer than the coder's buffer.
constexpr uint32_t kMaxTypeBytes = 64;
constexpr uint32_t kMaxValueBytes = 64u * 1024 * 1024;

// Lets `Pages` release a page buffer on each return path, including the early failures in encode
// and decode.
struct ReleasePages {
    void operator()(PageBuffer *buffer) const { ReleasePageBuffer(buffer); }
};
using Pages = std::unique_ptr<PageBuffer, ReleasePages>;

// The blob as Base64 widened to UTF-16; empty when it cannot be encoded.
std::u16string encode(const std::vector<uint8_t> &blob) {
    Pages pages(CreatePageBuffer());
    // The coder takes a 32-bit length, so a larger blob is refused here; the cast below would
    // otherwise cut its size and encode only a part.
    if (!pages || blob.empty() || blob.size() > std::numeric_limits<uint32_t>::max())
        return {};
    const char *text = Base64Encode(blob.data(), pages.get(), static_cast<uint32_t>(blob.size()));
    if (!text)
        return {};
    // `written` gives the length. The text is copied out before `pages` is released on return.
    return std::u16string(text, text + pages->written);
}

// The bytes of a Base64 value; false for text outside 7-bit ASCII, a failed or empty decode.
bool decode(const std::u16string &value, std::vector<uint8_t> &out) {
    std::string text(value.size(), '\0');
    for (size_t i = 0; i < value.size(); ++i) {
        // Tested before the cast, which keeps only the low byte: U+0141 would otherwise become
        // 0x41, 'A', and pass as a Base64 character.
        if (value[i] >= 0x80)
            return false;
        text[i] = static_cast<char>(value[i]);
    }
    Pages pages(CreatePageBuffer());
    if (!pages || text.size() > std::numeric_limits<uint32_t>::max())
        return false;
    const uint8_t *bytes = Base64Decode(pages.get(), text.data(), static_cast<uint32_t>(text.size()));
    if (!bytes || pages->written == 0)
        return false;
    out.assign(bytes, bytes + pages->written);
    return true;
}

// A decimal type text of at most ten digits that fits 32 bits; false for anything else.
bool parseType(const std::u16string &text, uint32_t &type) {
    // Ten digits are enough for the largest value, 4294967295, and keep the 64-bit sum below from
    // overflowing: at most it reaches 9999999999, which the range check then refuses.
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t value = 0;
    for (char16_t unit : text) {
        if (unit < u'0' || unit > u'9')
            return false;
        value = value * 10 + (unit - u'0');
    }
    if (value > std::numeric_limits<uint32_t>::max())
        return false;
    type = static_cast<uint32_t>(value);
    return true;
}

std::u16string typeText(uint32_t type) {
    const std::string digits = std::to_string(type);
    return std::u16string(digits.begin(), digits.end());
}

// Writes item 0 and the kept windows; the number of items, or 0 when an item could not be
// written (the file is then not to be used).
uint32_t writeItems(CTarnwickDriver &driver, const std::vector<uint8_t> &settingsBlob,
                    const std::vector<DesktopWindowState> &windows) {
    // The settings must come first and must encode. Returning 0 here makes WriteDesktopFile fail
    // with EIO and keep the old target, so a desktop file without item 0 is not put in place.
    const std::u16string settings = encode(settingsBlob);
    if (settings.empty() ||
        driver.SetWindowItem(SECTION_MAIN, 0, typeText(WT_GLOBALSETTINGS).c_str(), settings.c_str()) != 1)
        return 0;
    // The index moves on only after a write, so skipped windows leave no gap, at which
    // ReadDesktopFile would stop. With non-empty blobs of types 3, 15 and 18, type 3 becomes item
    // 1, 15 is left out, 18 becomes item 2, and the result is 3, item 0 included.
    int32_t index = 1;
    for (const DesktopWindowState &window : windows) {
        if (!IsDesktopWindowType(window.type))
            continue;
        const std::u16string value = encode(window.blob);
        if (value.empty())
            continue;
        if (driver.SetWindowItem(SECTION_MAIN, index, typeText(window.type).c_str(), value.c_str()) != 1)
            return 0;
        ++index;
    }
    return static_cast<uint32_t>(index);
}

// Hands one decoded item on by its type; unknown types and a margin check the user may not
// see are passed over.
void restoreItem(IDesktopRestorer &restorer, uint32_t type, const std::vector<uint8_t> &blob) {
    // Has to be tested first: type 21 is not a kept window type, so the check below would drop it.
    if (type == WT_GLOBALSETTINGS) {
        restorer.RestoreGlobalSettings(blob.data(), blob.size());
        return;
    }
    if (!IsDesktopWindowType(type) || (type == WT_MARGINCHECK && !restorer.HasAccountControl()))
        return;
    // Lives only for this call, so a restorer must take what it needs from the state before it
    // returns.
    CTagValueStore state;
    state.SetReadBlob(blob.data(), blob.size());
    restorer.RestoreWindow(type, state);
}

// Copies `from` into a new temporary file made for `target`, so that the rename which follows
// stays on one file system. `copy` receives the new file's name; after a failed copy that file is
// already deleted.
bool copyBeside(const fs::path &from, const fs::path &target, fs::path &copy) {
    std::string pattern;
    int out = platform::createTemporaryFile(target, pattern);
    if (out < 0)
        return false;
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = in >= 0;
    char buffer[65536];
    while (ok) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A count of 0 is the end of the file and the only good way out of the loop; a
            // negative one is a read error.
            ok = n == 0;
            break;
        }
        // A write may take fewer bytes than asked. If 40000 of 65536 are taken, the next turn
        // writes the remaining 25536 from buffer + 40000.
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += ok ? w : 0;
        }
    }
    if (in >= 0)
        ::close(in);
    // Flushed before the caller renames the copy, so that the target's name does not come to stand
    // for data not yet on disk. `ok` comes last in both lines so that fsync and close run even
    // after a failed copy.
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    if (!ok) {
        // Kept aside because unlink may change errno, which the caller reports.
        const int reason = errno;
        ::unlink(pattern.c_str());
        errno = reason;
    }
    copy = pattern;
    return ok;
}

} // namespace

// Both writeItems and restoreItem ask this, so a change here affects what is saved and also which
// stored windows are reopened.
bool IsDesktopWindowType(uint32_t type) {
    return type <= WT_ACCOUNTINFO || type == WT_MARGINCHECK;
}

namespace desktop {

bool ReplaceWithWorkFile(const fs::path &workFile, const fs::path &target) {
    if (::rename(workFile.c_str(), target.c_str()) == 0)
        return true;
    // Only a move between file systems is worth a second try by copying; for other errors errno is
    // left for the caller.
    if (errno != EXDEV)
        return false;
    fs::path copy;
    if (!copyBeside(workFile, target, copy))
        return false;
    // The work file is deleted only after this rename succeeds, so until then the new content
    // still exists under its own name.
    if (::rename(copy.c_str(), target.c_str()) != 0) {
        const int reason = errno;
        ::unlink(copy.c_str());
        errno = reason;
        return false;
    }
    ::unlink(workFile.c_str());
    return true;
}

} // namespace desktop

int WriteDesktopFile(const fs::path &target, const fs::path &workFile, const std::vector<uint8_t> &settingsBlob,
                     const std::vector<DesktopWindowState> &windows, int *error) {
    std::error_code ec;
    // Opening reads what a file already holds, so a leftover work file could add its old items
    // behind the new ones.
    fs::remove(workFile, ec);
    uint32_t items = 0;
    int reason = 0;
    {
        // The block ends the access, and so releases the library's object, before the work file is
        // moved or deleted.
        desktop::SettingsFileAccess file;
        if (file.Open(workFile)) {
            items = writeItems(file.Driver(), settingsBlob, windows);
            // Closing is what saves the file, so its result is checked even when the items failed.
            // A close that succeeds with no items is still turned into a failure.
            if (file.Close() != 1)
                reason = file.Error();
            else if (items == 0)
                reason = EIO;
        } else {
            reason = file.Error();
        }
    }
    // A failure must leave a nonzero reason, since 0 means success from here on; EIO stands in
    // when errno was not set.
    if (reason == 0 && !desktop::ReplaceWithWorkFile(workFile, target))
        reason = errno != 0 ? errno : EIO;
    if (error)
        *error = reason;
    if (reason == 0)
        return 1;
    DebugTrace("desktop: %s not saved (%u items): %s", target.c_str(), items,
               platform::systemErrorText(reason).c_str());
    fs::remove(workFile, ec);
    return 0;
}

DesktopLoadResult ReadDesktopFile(const fs::path &path, IDesktopRestorer &restorer) {
    DesktopLoadResult result;
    desktop::SettingsFileAccess file;
    if (!file.OpenExisting(path))
        return result;
    result.opened = true;
    // The bound only keeps the index from overflowing; a load normally ends at the first item that
    // cannot be read.
    for (int32_t index = 0; index < std::numeric_limits<int32_t>::max(); ++index) {
        std::u16string type;
        std::u16string value;
        if (!desktop::ReadWindowItem(file.Driver(), SECTION_MAIN, index, kMaxTypeBytes, kMaxValueBytes, type, value))
            break;
        std::vector<uint8_t> blob;
        if (!decode(value, blob)) {
            result.stoppedAtBad = true;
            break;
        }
        // Counted before the type is looked at: an item with the type text "abc" still counts, is
        // passed over, and the load goes on with the next one.
        ++result.itemsRead;
        uint32_t number = 0;
        if (parseType(type, number))
            restoreItem(restorer, number, blob);
    }
    return result;
}
