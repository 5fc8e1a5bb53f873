// Tests of the vertex merge table against a plain map of (key, bytes) to vertex number, with keys
// of few and of very many variants, and zeros of both signs.
#include "nodes/VertexMergeTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

TEST(VertexMergeTable, MatchesAMapOfKeyAndBytes) {
    std::mt19937 rng(5);
    for (int keyCount : {1, 3, 50}) {
        VertexMergeTable table;
        ASSERT_EQ(table.Reset(keyCount, 4), S_OK);
        std::map<std::pair<int, std::string>, int> expected;
        for (int i = 0; i < 20000; ++i) {
            const int key = static_cast<int>(rng() % keyCount);
            SkinnedVertex v{};
            v.texCoord[0] = static_cast<float>(rng() % (keyCount == 1 ? 500 : 4));
            if (rng() % 2) v.texCoord[0] = -v.texCoord[0];  // -0.0 differs from 0.0
            v.blendIndices[1] = static_cast<BYTE>(rng() % 3);
            std::string bytes(reinterpret_cast<const char*>(&v), sizeof(v));
            auto [it, added] = expected.try_emplace({key, bytes}, static_cast<int>(expected.size()));
            int number = -1;
            ASSERT_EQ(table.FindOrAdd(key, v, &number), S_OK);
            ASSERT_EQ(number, it->second) << "keys " << keyCount << " step " << i;
        }
        ASSERT_EQ(table.Vertices().GetSize(), static_cast<int>(expected.size()));
        for (const auto& [entry, number] : expected)
            EXPECT_EQ(std::memcmp(&table.Vertices()[number], entry.second.data(), sizeof(SkinnedVertex)), 0);
    }
}

TEST(VertexMergeTable, KeysOutOfRangeAreRefused) {
    VertexMergeTable table;
    ASSERT_EQ(table.Reset(2, 1), S_OK);
    int number = 7;
    EXPECT_EQ(table.FindOrAdd(2, SkinnedVertex{}, &number), E_INVALIDARG);
    EXPECT_EQ(table.FindOrAdd(-1, SkinnedVertex{}, &number), E_INVALIDARG);
    EXPECT_EQ(number, 7);
}

}  // namespace
