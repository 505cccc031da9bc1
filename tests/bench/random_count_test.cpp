// The random() counter that bench/compare_peer preloads into the peer simulator: calls counted
// per call site, and the values passed through unchanged.

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the two-site program, preloaded with the counter when `counted`; its standard output.
std::string runSites(bool counted, const fs::path& report) {
    std::string command;
    if (counted)
        command = "LD_PRELOAD='" RANDOM_COUNT_SHIM "' RANDOM_COUNT_FILE='" + report.string() + "' ";
    command += "'" RANDOM_SITES_EXE "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::array<char, 256> buffer{};
    std::string out;
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
        out += buffer.data();
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return out;
}

// The report's lines as site -> calls.
std::map<std::string, unsigned long long> readReport(const fs::path& report) {
    std::map<std::string, unsigned long long> sites;
    std::ifstream in(report);
    std::string site;
    unsigned long long calls = 0;
    while (in >> site >> calls)
        sites[site] += calls;
    return sites;
}

class RandomCount : public ::testing::Test {
  protected:
    void SetUp() override {
        m_report = fs::temp_directory_path() /
                   ("random_count_test_" + std::to_string(::getpid()) + ".txt");
        fs::remove(m_report);
    }
    void TearDown() override { fs::remove(m_report); }
    fs::path m_report;
};

TEST_F(RandomCount, CountsEachCallSiteApart) {
    runSites(true, m_report);
    const auto sites = readReport(m_report);
    ASSERT_EQ(sites.size(), 2u);
    std::array<unsigned long long, 2> counts{};
    std::size_t i = 0;
    for (const auto& [site, calls] : sites) {
        // "<object>+<offset>": the program's own file, so that the site is the same in every run
        // wherever it is loaded.
        EXPECT_TRUE(site.starts_with(RANDOM_SITES_EXE "+0x")) << site;
        counts[i++] = calls;
    }
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::array<unsigned long long, 2>{2, 3}));

    // A second run names the same sites.
    fs::remove(m_report);
    runSites(true, m_report);
    const auto again = readReport(m_report);
    EXPECT_EQ(again, sites);
}

TEST_F(RandomCount, PassesTheLibraryValuesThrough) {
    const std::string bare = runSites(false, m_report);
    ASSERT_FALSE(bare.empty());
    EXPECT_EQ(runSites(true, m_report), bare);
}

}  // namespace
