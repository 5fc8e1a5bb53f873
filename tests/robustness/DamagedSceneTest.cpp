// Damaged copies of every real scene and of the bundled sample, through the whole loader: cut short,
// bytes flipped and inserted, numbers and indices made hostile, paths swapped, statements doubled
// and dropped. None may crash, hang, trip a sanitizer or load an inconsistent scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "nodes/Material.h"
#include "scene/CSceneLoader.h"
#include "tests/robustness/LoadCheck.h"
#include "tests/robustness/SceneDamage.h"
#include "tests/support/RealData.h"

namespace fs = std::filesystem;

namespace {

fs::path SampleScene() { return fs::path(QUORLIN_BINARY_DIR) / "samples" / "sample.ma"; }

std::vector<fs::path> Sources() {
    std::vector<fs::path> scenes;
    std::error_code ec;
    if (fs::is_regular_file(SampleScene(), ec)) scenes.push_back(SampleScene());
    const std::vector<fs::path> real = realdata::Scenes();
    scenes.insert(scenes.end(), real.begin(), real.end());
    return scenes;
}

std::uint64_t HashName(const std::string& name) {
    std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ULL;
    return h;
}

// QUORLIN_DAMAGE_SCALE multiplies the number of cases (a deeper search by hand); 1 by default.
double DamageScale() {
    const char* env = std::getenv("QUORLIN_DAMAGE_SCALE");
    const double scale = env && *env ? std::atof(env) : 1.0;
    return scale > 0 ? scale : 1.0;
}

// Texts above this size are damaged mostly in a prefix of about this size, cut at a statement's end,
// so that a big scene costs about as much as a small one; a few cases take the whole text.
constexpr size_t kPrefixBytes = 128 * 1024;

std::string PrefixAtStatementEnd(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t cut = text.find(";\n", bytes);
    return cut == std::string::npos ? text : text.substr(0, cut + 2);
}

// Cases of each kind for one text: per kind, count cases with seeds of their own; cuts spread evenly.
std::vector<DamageCase> MakeCases(std::uint64_t seed, int perKind) {
    static constexpr DamageKind kKinds[] = {
        DamageKind::kTruncate,      DamageKind::kTruncateNumber, DamageKind::kTruncateQuoted,
        DamageKind::kTruncateBracket, DamageKind::kFlipBytes,    DamageKind::kInsertBytes,
        DamageKind::kHostileNumber, DamageKind::kHostileIndex,   DamageKind::kIndexPastEnd,
        DamageKind::kBracketNumber,
        DamageKind::kSwapPath,      DamageKind::kDuplicateStatement, DamageKind::kDeleteStatement,
    };
    std::vector<DamageCase> cases;
    DamageRandom random(seed);
    for (DamageKind kind : kKinds) {
        // Index mutations find most faults: twice as many of them.
        const bool index = kind == DamageKind::kHostileIndex || kind == DamageKind::kIndexPastEnd ||
                           kind == DamageKind::kBracketNumber;
        const int count = index ? 2 * perKind : perKind;
        for (int i = 0; i < count; ++i) {
            const double jitter = static_cast<double>(random.Below(1000)) / 1000.0;
            cases.push_back({kind, random.Next(), (i + jitter) / count});
        }
    }
    return cases;
}

// Damages one scene in every way and runs each damaged copy through the loader.
void DamageAndLoad(const fs::path& source, LoadCheck& check) {
    const std::string original = ReadWholeFile(source);
    ASSERT_FALSE(original.empty()) << source;
    const std::string name = source.filename().string();
    const std::uint64_t seed = HashName(name);
    const double scale = DamageScale();

    const bool big = original.size() > kPrefixBytes;
    const SceneText prefix(PrefixAtStatementEnd(original, kPrefixBytes));
    // The undamaged text first: the checks hold for sound input too.
    const bool sample = source == SampleScene();
    EXPECT_TRUE(check.Run(prefix.Text(), name + (big ? " prefix" : "") + " undamaged", [sample](CSceneLoader& loader, HRESULT) {
        // The sample's texture is found beside it, so that the damaged copies load it too.
        if (sample) {
            EXPECT_TRUE(loader.materials.GetSize() > 0 && loader.materials[0]->texture != nullptr);
        }
    }));

    const int perKind = std::max(1, static_cast<int>(4 * scale));
    int failures = 0;
    for (const DamageCase& c : MakeCases(seed, perKind)) {
        std::string account;
        const std::string damaged = prefix.Damage(c, &account);
        const ::testing::AssertionResult result = check.Run(damaged, name + (big ? " prefix " : " ") + account);
        EXPECT_TRUE(result);
        if (!result && ++failures >= 10) break;
    }
    if (big) {
        // The whole big text, a few times: a cut late in the file and indices damaged far into it.
        const SceneText whole(original);
        const int wholeCases = std::max(1, static_cast<int>(scale));
        DamageRandom random(seed ^ 0x5bd1e995);
        for (DamageKind kind : {DamageKind::kTruncateNumber, DamageKind::kHostileIndex}) {
            for (int i = 0; i < wholeCases; ++i) {
                std::string account;
                const std::string damaged = whole.Damage({kind, random.Next(), 0.5 + 0.5 * (i + 0.5) / wholeCases}, &account);
                EXPECT_TRUE(check.Run(damaged, name + " whole " + account));
            }
        }
    }
}

// The scenes are dealt to a few shards of about equal size, so that the shards run side by side
// without each paying for a process of its own per scene.
constexpr int kShards = 4;

class DamagedScenes : public ::testing::TestWithParam<int> {};

TEST_P(DamagedScenes, LoadSoundlyAfterDamage) {
    std::vector<std::pair<std::uintmax_t, fs::path>> bySize;
    for (const fs::path& source : Sources()) {
        std::error_code ec;
        bySize.emplace_back(fs::file_size(source, ec), source);
    }
    std::sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    LoadCheck check;
    // The sample's small texture lies beside the damaged copies, so that they load and share it.
    check.PutBeside(SampleScene().parent_path() / "sample.png");
    for (size_t i = static_cast<size_t>(GetParam()); i < bySize.size(); i += kShards) {
        SCOPED_TRACE(bySize[i].second.string());
        DamageAndLoad(bySize[i].second, check);
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, DamagedScenes, ::testing::Range(0, kShards));

TEST(DamagedRealScenes, Present) {
    std::error_code ec;
    if (!fs::is_directory(realdata::Dir(), ec)) GTEST_SKIP() << "no real scenes in " << realdata::Dir();
    EXPECT_GT(Sources().size(), 1u);
}

}  // namespace
