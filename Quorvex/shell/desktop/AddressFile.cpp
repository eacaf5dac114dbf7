// The address file: section 2 item 0 the address, section 3 item 1 the user name.
#include "Quorvex/shell/desktop/AddressFile.h"

#include <cerrno>
#include <system_error>

#include "Quorvex/shell/desktop/DataFilePaths.h"
#include "Quorvex/shell/desktop/DesktopFile.h"
#include "Quorvex/shell/desktop/SettingsFileAccess.h"
#include "Quorvex/shell/desktop/SettingsItems.h"
#include "platform/core/DebugTrace.h"
#include "platform/core/SystemError.h"

namespace desktop {

namespace {
constexpr int32_t kAddressIndex = 0;
constexpr int32_t kUserNameIndex = 1;
} // namespace

// The file is written anew (no items of an older file survive) into a work file beside it,
// which replaces it only when saved whole, so a failed save keeps the last address.
int SaveAddressDataTo(const std::filesystem::path &path, std::u16string_view address, std::u16string_view userName,
                      int *error) {
    std::filesystem::path work = path;
    work += ".work";
    std::error_code ec;
    // Clears a work file left by an interrupted save, so its items cannot end up in the new one.
    // The error code is not looked at; a file that is not there is the usual case.
    std::filesystem::remove(work, ec);
    int reason = 0;
    {
        // The block ends the file object's life before the work file is moved over the real one.
        SettingsFileAccess file;
        if (file.Open(work)) {
            // The views need not end in a zero, so copies supply the terminated text that c_str()
            // hands on.
            const std::u16string addressText(address);
            const std::u16string userText(userName);
            // The user name is not tried once the address has failed. The outcome is only noted
            // here, because the file must be closed either way.
            const bool written = file->SetOptionItem(SECTION_OPTION1, kAddressIndex, addressText.c_str(), 0) == 1 &&
                                 file->SetOptionItem(SECTION_OPTION2, kUserNameIndex, userText.c_str(), 0) == 1;
            // A failed close is reported first, with the file's own error. If only an item was
            // refused, EIO stands in, so the reason is still nonzero.
            if (file.Close() != 1)
                reason = file.Error();
            else if (!written)
                reason = EIO;
        } else {
            reason = file.Error();
        }
    }
    // Runs only after a whole save. The reason comes from errno, with EIO in place of 0, since a
    // zero reason would be taken below as success.
    if (reason == 0 && !ReplaceWithWorkFile(work, path))
        reason = errno != 0 ? errno : EIO;
    // Written on success too, where it is 0; callers that don't need the reason pass null.
    if (error)
        *error = reason;
    if (reason == 0)
        return 1;
    platform::DebugTrace("address file: %s not saved: %s", path.c_str(), platform::systemErrorText(reason).c_str());
    // Reached only on failure: the half-made work file goes, and the file at `path` is not
    // touched.
    std::filesystem::remove(work, ec);
    return 0;
}

int LoadAddressDataFrom(const std::filesystem::path &path, std::u16string &address, std::u16string &userName) {
    SettingsFileAccess file;
    if (!file.OpenExisting(path))
        return 0;
    // Both texts are read into locals, so if the user name fails after the address was read, the
    // caller's strings stay as they were.
    std::u16string addressText;
    std::u16string userText;
    if (!ReadOptionText(file.Driver(), SECTION_OPTION1, kAddressIndex, kAddressDataAddressBytes, addressText) ||
        !ReadOptionText(file.Driver(), SECTION_OPTION2, kUserNameIndex, kAddressDataUserNameBytes, userText))
        return 0;
    address = std::move(addressText);
    userName = std::move(userText);
    return 1;
}

} // namespace desktop

int SaveAddressData(std::u16string_view address, std::u16string_view userName, int *error) {
    return desktop::SaveAddressDataTo(AddressFilePath(), address, userName, error);
}

std::filesystem::path AddressFilePath() {
    return GetUserDataFilePath(kAddressFileName);
}

// The name goes through ResolveDataFilePath here, while saving uses AddressFilePath, so don't
// assume that both give the same path.
int LoadAddressData(std::u16string &address, std::u16string &userName) {
    return desktop::LoadAddressDataFrom(ResolveDataFilePath(kAddressFileName), address, userName);
}
