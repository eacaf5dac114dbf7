// Chart profile: the file, the shown-indicator lists and the process-wide instance.
#include "Quorvex/series/StProfile.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/core/Paths.h"
#include "platform/core/ReplaceFile.h"

namespace stprofile {

// Gives a copy in list order. Callers search and edit the copy, and the list itself stays as it
// was until setList writes the result back.
std::vector<uint32_t> listValues(const CSPDWordArray &list) {
    std::vector<uint32_t> values;
    for (int k = 0; k < list.GetSize(); ++k)
        values.push_back(list.GetAt(k));
    return values;
}

void setList(CSPDWordArray &list, const std::vector<uint32_t> &values) {
    // The list takes its new size first, so that every index written below exists.
    list.SetSize(static_cast<int>(values.size()));
    for (size_t k = 0; k < values.size(); ++k)
        list.SetAt(static_cast<int>(k), values[k]);
}

namespace {

constexpr uint32_t kFirstId = 1;
constexpr uint32_t kLastPriceId = 7;
constexpr uint32_t kLastId = 53;
constexpr uint32_t kDefaultPanes[] = {11, 8}; // VOLUME, MACD
constexpr uint32_t kDefaultOverlay = 1;       // MA

// This range alone decides which of the two lists an id belongs to: 7 is still a price-pane
// overlay, 8 already an indicator pane.
bool isPriceId(uint32_t id) {
    return id >= kFirstId && id <= kLastPriceId;
}

// Drops, from the last entry to the first, entries that do not belong and later duplicates.
void cleanUp(CSPDWordArray &list, bool keepPriceIds) {
    std::vector<uint32_t> values = listValues(list);
    // Walking backwards keeps the indexes still to be visited valid after an erase. Since k is
    // unsigned, it is tested before it is decremented, so the loop also ends properly on an empty
    // list.
    for (size_t k = values.size(); k-- > 0;) {
        const bool belongs = isPriceId(values[k]) == keepPriceIds;
        // Only the entries before k are searched, so the first of several equal ids stays. With
        // keepPriceIds false, {3, 11, 8, 11} loses the second 11 as a duplicate and 3 as a price
        // id, which leaves {11, 8}.
        const bool earlier = std::find(values.begin(), values.begin() + static_cast<long>(k), values[k]) !=
                             values.begin() + static_cast<long>(k);
        if (!belongs || earlier)
            values.erase(values.begin() + static_cast<long>(k));
    }
    setList(list, values);
}

// What a whole file holds, parsed before anything of the profile changes.
struct FileContent {
    uint32_t version = 0;
    CColorClassContainer schemes;
    std::array<int32_t, 7> settings{};
    int32_t setting8 = 0, setting9 = 0;
    // Set only when the file's version carries the field, so that LoadFromBytes can tell an absent
    // setting from a stored 0.
    bool hasSetting10 = false, hasSetting11 = false;
    int32_t setting10 = 0, setting11 = 0;
};

// VersionOnly means that nothing after the version was read; LoadFromBytes then takes over the
// version number and no more.
enum class ParseResult { Invalid, VersionOnly, Whole };

// Reads the fields in the order Serialize writes them, so a change to one needs the same change in
// the other. After Invalid, `out` may be partly filled and must be dropped.
ParseResult parse(platform::ByteReader &in, FileContent &out) {
    for (size_t k = 0; k < 6; ++k) {
        uint16_t c = 0;
        if (!in.u16(c) || c != static_cast<uint16_t>(kMagic[k]))
            return ParseResult::Invalid;
    }
    if (!in.u32(out.version))
        return ParseResult::Invalid;
    if (out.version > kVersion)
        return ParseResult::VersionOnly; // a newer program's file: keep our schemes
    if (!CColorClassContainer::Read(in, out.schemes))
        return ParseResult::Invalid;
    for (int32_t &s : out.settings)
        if (!in.i32(s))
            return ParseResult::Invalid;
    if (!in.i32(out.setting8) || !in.i32(out.setting9))
        return ParseResult::Invalid;
    // Versions compare as plain numbers. A file of version 0x20040710 has setting 10 but ends
    // before setting 11, because 0x20040710 is below 0x20040803.
    if (out.version >= kVersionWithSetting10) {
        if (!in.i32(out.setting10))
            return ParseResult::Invalid;
        out.hasSetting10 = true;
    }
    if (out.version >= kVersionWithSetting11) {
        if (!in.i32(out.setting11))
            return ParseResult::Invalid;
        out.hasSetting11 = true;
    }
    return ParseResult::Whole;
}

} // namespace
} // namespace stprofile

CStProfile::CStProfile() = default;

std::filesystem::path CStProfile::ProfilePath(const std::filesystem::path &folder) {
    return folder / stprofile::kFileName;
}

std::filesystem::path CStProfile::GetWorkDirectory() {
    // The folder is looked up only while the member is empty, so a path put there beforehand is
    // the one Store writes to.
    if (workDirectory.empty())
        workDirectory = platform::userDataFolder();
    return workDirectory;
}

void CStProfile::Serialize(platform::ByteWriter &out) const {
    for (size_t k = 0; k < 6; ++k)
        out.u16(static_cast<uint16_t>(stprofile::kMagic[k]));
    // This version lies above both thresholds parse tests, so settings 10 and 11 must both be
    // written below.
    out.u32(stprofile::kVersion);
    colorClasses.Write(out);
    for (int32_t s : settings)
        out.i32(s);
    out.i32(setting8);
    out.i32(setting9);
    out.i32(setting10);
    out.i32(setting11);
}

void CStProfile::LoadFromBytes(const uint8_t *data, size_t size) {
    // Only the schemes are reset. Each early return below leaves the settings and the indicator
    // lists as they were.
    colorClasses.SetDefaultColorClasses();
    if (!data || size == 0 || size > stprofile::kMaxFileBytes)
        return;
    platform::ByteReader in(data, size);
    stprofile::FileContent content;
    const stprofile::ParseResult result = stprofile::parse(in, content);
    if (result == stprofile::ParseResult::Invalid)
        return;
    fileVersion = content.version;
    if (result == stprofile::ParseResult::VersionOnly)
        return;
    // The profile changes only after the whole content has parsed, so a file cut off halfway
    // cannot leave a mix of old and new values.
    colorClasses = content.schemes;
    settings = content.settings;
    setting8 = content.setting8;
    setting9 = content.setting9;
    if (content.hasSetting10)
        setting10 = content.setting10;
    // The number in the file is read only to get past it: a file that has the field sets 60 here,
    // whatever it holds.
    if (content.hasSetting11)
        setting11 = stprofile::kSetting11AfterLoad;
}

void CStProfile::Load(const std::filesystem::path &folder) {
    colorClasses.SetDefaultColorClasses();
    if (folder.empty())
        return;
    // With an error code, file_size reports a missing file instead of throwing. The size limit is
    // checked before the buffer is allocated, so a huge file costs no memory.
    std::error_code error;
    const std::filesystem::path path = ProfilePath(folder);
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > stprofile::kMaxFileBytes)
        return;
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // Fails when the file could not be opened or gives fewer bytes than its size promised; the
    // built-in schemes set above then stay.
    if (!file.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return;
    LoadFromBytes(bytes.data(), bytes.size());
}

int CStProfile::Store() {
    platform::ByteWriter out;
    Serialize(out);
    // The view points into the writer's buffer, so `out` must live until replaceFile has returned.
    const std::string_view bytes(reinterpret_cast<const char *>(out.buffer().data()), out.size());
    return platform::replaceFile(ProfilePath(GetWorkDirectory()), bytes) ? 1 : 0;
}

CSPDWordArray &CStProfile::GetSubChartTechs() {
    if (!m_subDefaultsGiven) {
        // The defaults are offered once only, so a list the user empties later stays empty.
        // Entries present before the first call are kept.
        m_subDefaultsGiven = true;
        if (subChartTechs.GetSize() == 0) {
            std::vector<uint32_t> all;
            for (uint32_t id = stprofile::kFirstId; id <= stprofile::kLastId; ++id)
                all.push_back(id);
            stprofile::setList(allTechs, all);
            stprofile::setList(subChartTechs,
                               {std::begin(stprofile::kDefaultPanes), std::end(stprofile::kDefaultPanes)});
        }
    }
    // Runs at every call, because callers get a reference to the list and may have put anything
    // into it since.
    stprofile::cleanUp(subChartTechs, false);
    return subChartTechs;
}

CSPDWordArray &CStProfile::GetMainChartTechs() {
    if (!m_mainDefaultsGiven) {
        m_mainDefaultsGiven = true;
        if (mainChartTechs.GetSize() == 0)
            stprofile::setList(mainChartTechs, {stprofile::kDefaultOverlay});
    }
    stprofile::cleanUp(mainChartTechs, true);
    return mainChartTechs;
}

// Goes through both getters, so a mere question may fill in the defaults and clean up the lists.
int CStProfile::IsTechShown(uint32_t id) {
    const std::vector<uint32_t> sub = stprofile::listValues(GetSubChartTechs());
    const std::vector<uint32_t> main = stprofile::listValues(GetMainChartTechs());
    return std::find(sub.begin(), sub.end(), id) != sub.end() || std::find(main.begin(), main.end(), id) != main.end()
               ? 1
               : 0;
}

void CStProfile::ToggleTech(uint32_t id) {
    const bool price = stprofile::isPriceId(id);
    CSPDWordArray &list = price ? GetMainChartTechs() : GetSubChartTechs();
    std::vector<uint32_t> values = stprofile::listValues(list);
    const size_t before = values.size();
    // Removing the id first also answers whether it was shown: an unchanged size means it was not,
    // and it is added. Toggling 20 on {11, 8} gives {11, 8, 20}; toggling 3 on the overlays {1}
    // gives {3, 1}.
    values.erase(std::remove(values.begin(), values.end(), id), values.end());
    if (values.size() == before) {
        if (price)
            values.insert(values.begin(), id);
        else
            values.push_back(id);
    }
    stprofile::setList(list, values);
}

void CStProfile::SwitchTech(uint32_t id) {
    const bool price = stprofile::isPriceId(id);
    CSPDWordArray &list = price ? GetMainChartTechs() : GetSubChartTechs();
    std::vector<uint32_t> values = stprofile::listValues(list);
    const auto last = std::find(values.rbegin(), values.rend(), id);
    if (last != values.rend()) {
        // A reverse iterator's base() points one past its element, so next() is needed to erase
        // the entry found. Switching to 11 turns {11, 8} into {8, 11}.
        values.erase(std::next(last).base());
        values.push_back(id);
    } else if (price) {
        if (values.empty())
            values.push_back(id);
        else
            values.front() = id;
    } else {
        // A hidden pane replaces the last one, so the number of panes stays: 20 turns {11, 8} into
        // {11, 20}. A single pane is kept and gets the new one below it in the list.
        if (values.size() >= 2)
            values.back() = id;
        else
            values.push_back(id);
    }
    stprofile::setList(list, values);
}

CStProfile &GetStProfile() {
    // The language makes this first construction thread-safe, but later access takes no lock here.
    // The profile starts with its member defaults; reading the file takes a call to Load.
    static CStProfile profile;
    return profile;
}

COLORREF GetSchemeColor(int role) {
    return GetStProfile().colorClasses.GetSchemeColor(role);
}
