// Layers run one way: no source of a layer includes a header of a layer above it (the order of
// the layer table in docs/ARCHITECTURE.md), and the companion programs include nothing of the rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
    std::string folder;
    int rank; // a layer may include its own rank and below; folders of one rank may meet
};

// Bottom up, as the table lists them. The companions share nothing, so each is a rank of its own
// that nothing else may reach and that reaches nothing else.
const std::vector<Layer> kLayers = {
    {"platform/core", 0},   {"platform/Pellmar", 1},  {"platform/Kelvara", 1}, {"Sorvane", 1},
    {"Module/Tarnwick", 1}, {"Quorvex/chartfeed", 2}, {"Quorvex/session", 3},  {"Quorvex/series", 4},
    {"platform/ui", 5},     {"Quorvex/res", 6},       {"Quorvex/shell", 6},    {"Quorvex/windows", 6},
    {"Quorvex/charts", 6},  {"tools/brokersim", 7},
};
const std::vector<std::string> kCompanions = {"Tindrel", "Ostinel"};

bool under(const std::string &path, const std::string &folder) {
    return path.rfind(folder + "/", 0) == 0;
}

std::optional<Layer> layerOf(const std::string &path) {
    for (const Layer &layer : kLayers)
        if (under(path, layer.folder))
            return layer;
    return std::nullopt;
}

std::optional<std::string> companionOf(const std::string &path) {
    for (const std::string &companion : kCompanions)
        if (under(path, companion))
            return companion;
    return std::nullopt;
}

// "file:line: includes header" for every include that reaches up or out.
std::vector<std::string> wrongIncludes() {
    const fs::path root = QUORVEX_SOURCE_DIR;
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> wrong;
    std::vector<std::string> folders;
    for (const Layer &layer : kLayers)
        folders.push_back(layer.folder);
    folders.insert(folders.end(), kCompanions.begin(), kCompanions.end());
    for (const std::string &folder : folders) {
        if (!fs::exists(root / folder))
            continue;
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            const std::string path = fs::relative(entry.path(), root).generic_string();
            const std::optional<Layer> own = layerOf(path);
            const std::optional<std::string> ownCompanion = companionOf(path);
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch match;
                if (!std::regex_search(line, match, include))
                    continue;
                const std::string header = match[1];
                const std::optional<Layer> target = layerOf(header);
                const std::optional<std::string> targetCompanion = companionOf(header);
                const bool up = own && target && target->rank > own->rank;
                const bool intoCompanion = targetCompanion && targetCompanion != ownCompanion;
                const bool outOfCompanion = ownCompanion && target;
                if (up || intoCompanion || outOfCompanion)
                    wrong.push_back(path + ":" + std::to_string(number) + ": includes " + header);
            }
        }
    }
    return wrong;
}

TEST(IncludeLayers, NoLayerIncludesALayerAboveItOrACompanion) {
    EXPECT_EQ(wrongIncludes(), std::vector<std::string>{});
}

} // namespace
