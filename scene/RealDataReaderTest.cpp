// Tests of the statement reader on real Maya scenes: every scene beside the project reads to its
// end and yields nodes, and damaged copies of one (cut short, bytes changed) read without fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "nodes/CNode.h"
#include "scene/StatementReader.h"
#include "tests/support/RealData.h"

namespace {

namespace fs = std::filesystem;

// Reads text with the node type table and answers how many nodes it made.
int ReadAndCount(const std::string& text) {
    GrowableArray<CNode*> nodes;
    ReadStatements(text.data(), text.size(), nodes);
    const int count = nodes.GetSize();
    for (CNode* n : nodes) delete n;
    return count;
}

TEST(RealDataReader, EveryRealSceneReadsToNodes) {
    const std::vector<fs::path> scenes = realdata::Scenes();
    if (scenes.empty()) GTEST_SKIP() << "no real scenes under " << realdata::Dir();
    for (const fs::path& path : scenes) {
        const std::string text = ReadWholeFile(path);
        ASSERT_FALSE(text.empty()) << path;
        EXPECT_GT(ReadAndCount(text), 0) << path;
    }
}

TEST(RealDataReader, DamagedCopiesReadWithoutFault) {
    const std::vector<fs::path> scenes = realdata::Scenes();
    if (scenes.empty()) GTEST_SKIP() << "no real scenes under " << realdata::Dir();
    // The smallest scene with a mesh, so that the many damaged copies stay quick under the sanitizers.
    std::string text;
    for (const fs::path& path : scenes) {
        std::string t = ReadWholeFile(path);
        if (t.find("createNode mesh") != std::string::npos && (text.empty() || t.size() < text.size())) text = t;
    }
    ASSERT_FALSE(text.empty());
    std::mt19937 rng(12345);
    // Cut short at many places: each prefix is a buffer of its own, so reading past it is caught.
    for (int i = 0; i < 200; ++i) {
        const size_t cut = std::uniform_int_distribution<size_t>(0, text.size())(rng);
        std::vector<char> prefix(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut));
        GrowableArray<CNode*> nodes;
        ReadStatements(prefix.data(), prefix.size(), nodes);
        for (CNode* n : nodes) delete n;
    }
    // Bytes changed to values that matter to the reader, in many places at once.
    const char kBytes[] = {'"', ';', '.', '[', ']', ':', '-', '\n', ' ', '\0', '\x80', '\xff', 'e', 'f', '9'};
    for (int i = 0; i < 100; ++i) {
        std::vector<char> copy(text.begin(), text.end());
        const int flips = std::uniform_int_distribution<int>(1, 64)(rng);
        for (int k = 0; k < flips; ++k) {
            copy[std::uniform_int_distribution<size_t>(0, copy.size() - 1)(rng)] =
                kBytes[std::uniform_int_distribution<size_t>(0, sizeof kBytes - 1)(rng)];
        }
        GrowableArray<CNode*> nodes;
        ReadStatements(copy.data(), copy.size(), nodes);
        for (CNode* n : nodes) delete n;
    }
}

}  // namespace
