// Every test of this program runs with its own empty per-user data folder, so storing the chart
// profile never touches the real one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class TestDataHome : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "indicator-tests-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
        setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new TestDataHome);

} // namespace
