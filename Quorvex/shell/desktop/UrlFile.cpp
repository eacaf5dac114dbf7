// The FAQ address: section 2, item 0 of "URL.xml", opened for reading and never saved.
#include "Quorvex/shell/desktop/UrlFile.h"

#include "Quorvex/shell/desktop/DataFilePaths.h"
#include "Quorvex/shell/desktop/SettingsFileAccess.h"
#include "Quorvex/shell/desktop/SettingsItems.h"

namespace desktop {

int LoadUrlSettingFrom(const std::filesystem::path &path, std::u16string &address) {
    SettingsFileAccess file;
    if (!file.OpenExisting(path))
        return 0;
    return ReadOptionText(file.Driver(), SECTION_OPTION1, 0, kUrlSettingBytes, address) ? 1 : 0;
}

} // namespace desktop

int LoadUrlSetting(std::u16string &address) {
    return desktop::LoadUrlSettingFrom(ResolveDataFilePath(kUrlFileName), address);
}
