// The soak: the viewer (under the sanitizers in the sanitizer build) opens many scenes in a row, by
// drop and through the dialog, with random input between, and must end by itself with exit code 0
// (the device's references all released), no sanitizer report, every round loading what the first
// did, and a heap that does not grow round after round over the second half of the rounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RealData.h"
#include "tests/viewer/ViewerHarness.h"

namespace {

namespace fs = std::filesystem;

// The scenes of one round: the sample, the fuzzer's seeds and a few small real scenes.
std::vector<std::string> RoundOfScenes() {
    std::vector<std::string> scenes = {QUORLIN_SAMPLE_SCENE};
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(QUORLIN_SOURCE_DIR) / "tests/fuzz/seeds"))
        if (e.path().extension() == ".ma") scenes.push_back(e.path().string());
    std::vector<fs::path> real = realdata::Scenes();
    std::error_code error;
    std::erase_if(real, [&](const fs::path& p) { return fs::file_size(p, error) > 200 * 1024; });
    std::sort(real.begin(), real.end(),
              [&](const fs::path& a, const fs::path& b) { return fs::file_size(a, error) < fs::file_size(b, error); });
    for (size_t i = 0; i < real.size() && i < 6; ++i) scenes.push_back(real[i].string());
    return scenes;
}

long long Number(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return -1;
    return std::stoll(m[1].str());
}

TEST(Soak, ManyLoadsWithInputEndCleanlyWithFlatMemory) {
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
    XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    const std::vector<std::string> scenes = RoundOfScenes();
    const int rounds = 10;
    std::vector<std::string> args = {VIEWER_SOAK, "--rounds", std::to_string(rounds), "--frames-per-scene", "6"};
    args.insert(args.end(), scenes.begin(), scenes.end());
    args.insert(args.end(), {"--", "-noerrormsgboxes"});
    TempFolder folder;
    const ProcessResult run = RunProcess(args, EnvironmentWithDisplay(server.Display()), folder.Path(), 100);
    ASSERT_FALSE(run.timedOut) << "the soak did not end within 100 s:\n" << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        EXPECT_EQ(run.output.find(report), std::string::npos) << run.output;

    const long long loads = static_cast<long long>(rounds * scenes.size());
    EXPECT_EQ(Number(run.output, R"(soak: (\d+) loads)"), loads) << run.output;
    EXPECT_EQ(Number(run.output, R"((\d+) through the dialog)"), Number(run.output, R"((\d+) dialog answers)"))
        << run.output;
    EXPECT_GT(Number(run.output, R"((\d+) through the dialog)"), 0) << run.output;
    EXPECT_EQ(Number(run.output, R"((\d+) loads that differed)"), 0) << run.output;
    const long long growth = Number(run.output, R"(largest growth (-?\d+) bytes)");
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's count is exact. A leak grows the heap in every round by what the round's loads
    // lose; a cache filled once (a glyph that the random input shows for the first time, GTK's
    // records of the folders its dialog listed) raises it once and stays. So the rounds of the
    // second half may each grow the mean heap before a load by little (the median of their steps:
    // 256 KB a round is some 20 KB a load), and the heap by no more than a few such steps.
    std::vector<long long> means;
    {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(run.output, m, std::regex(R"(mean heap before a load, by round:((?: -?\d+)+))")))
            << run.output;
        std::istringstream in(m[1].str());
        for (long long v; in >> v;) means.push_back(v);
    }
    ASSERT_EQ(means.size(), static_cast<size_t>(rounds)) << run.output;
    std::vector<long long> steps;
    for (int r = rounds / 2; r < rounds; ++r) steps.push_back(means[static_cast<size_t>(r)] - means[static_cast<size_t>(r - 1)]);
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
    EXPECT_LT(steps[steps.size() / 2], 256 << 10) << "the heap grew round after round:\n" << run.output;
    const long long allowed = 4 << 20;
#else
    // glibc's count (without the sanitizers) sees only the main arena, and the GL driver's threads
    // allocate in arenas of their own, so it wanders by a megabyte or so.
    const long long allowed = 4 << 20;
#endif
    EXPECT_LT(growth, allowed) << "the heap grew over the second half of the rounds:\n" << run.output;
    std::printf("%s", run.output.substr(run.output.find("soak:")).c_str());
}

}  // namespace
