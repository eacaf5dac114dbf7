// The chart profile: colour schemes with the one in use, the indicator panes and price-pane
// overlays on show, one object of every indicator with its parameters, and a few numeric
// settings. One instance per process (GetStProfile); the schemes and settings live in the file
// "zarovAro.dat" in the per-user data folder, the lists and parameters only in memory.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "Quorvex/series/ColorClassContainer.h"
#include "Quorvex/series/SPDWordArray.h"
#include "Quorvex/series/TechniqueParamSet.h"

namespace stprofile {
constexpr char kFileName[] = "zarovAro.dat";
constexpr char16_t kMagic[] = u"MGCDPF";
constexpr uint32_t kVersion = 0x20050630;
constexpr uint32_t kVersionWithSetting10 = 0x20040710;
constexpr uint32_t kVersionWithSetting11 = 0x20040803;
constexpr uint64_t kMaxFileBytes = 524288;
constexpr int32_t kSetting11AfterLoad = 60;
} // namespace stprofile

class CStProfile {
public:
    CStProfile();
    CStProfile(const CStProfile &) = delete;
    CStProfile &operator=(const CStProfile &) = delete;
    virtual ~CStProfile() = default;

    // The file's bytes as Store writes them.
    virtual void Serialize(platform::ByteWriter &out) const;

    // Built-in schemes, then the file "zarovAro.dat" of `folder` over them. A missing, empty,
    // oversized or damaged file leaves the profile as the reset made it.
    void Load(const std::filesystem::path &folder);
    // The same from the file's bytes (the file reader and the fuzz target use it).
    void LoadFromBytes(const uint8_t *data, size_t size);
    // Writes the file in the work directory through a temporary file beside it. 1 when written.
    int Store();
    // The per-user data folder, computed on first need.
    std::filesystem::path GetWorkDirectory();
    // The file in `folder`; Load and Store both build the path with it.
    static std::filesystem::path ProfilePath(const std::filesystem::path &folder);

    // The lists after their clean-up (defaults on the first call: panes VOLUME and MACD, overlay MA).
    CSPDWordArray &GetSubChartTechs();
    CSPDWordArray &GetMainChartTechs();
    int IsTechShown(uint32_t id);
    // Shows a hidden indicator or hides a shown one.
    void ToggleTech(uint32_t id);
    // Makes the indicator the current (last) one of its list.
    void SwitchTech(uint32_t id);

    std::filesystem::path workDirectory;
    uint32_t fileVersion = 0;
    CColorClassContainer colorClasses;
    std::array<int32_t, 7> settings{-1, -1, -1, -1, -1, -1, -1}; // settings 1 to 7
    CSPDWordArray subChartTechs;
    CSPDWordArray mainChartTechs;
    CSPDWordArray allTechs;
    int32_t setting8 = 1;
    int32_t setting9 = 1;
    CTechniqueParamSet paramSet;
    int32_t setting10 = 1;
    int32_t setting11 = 60;

private:
    bool m_subDefaultsGiven = false;
    bool m_mainDefaultsGiven = false;
};

// The one profile of the process, built on first use and destroyed at exit.
CStProfile &GetStProfile();
// The role's colour in the profile's scheme in use.
COLORREF GetSchemeColor(int role);

namespace stprofile {
std::vector<uint32_t> listValues(const CSPDWordArray &list);
void setList(CSPDWordArray &list, const std::vector<uint32_t> &values);
} // namespace stprofile
