// Tests of the skin cluster node: influences by bracketed number, weights by vertex, and input
// whose numbers are negative or far beyond what arrived.
#include "nodes/CNodeSkinCluster.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {


TEST(CNodeSkinCluster, InfluencesGoToTheirBracketedNumber) {
    CNode a, b, c;
    a.name = "a";
    b.name = "b";
    c.name = "c";
    CNodeSkinCluster skin;
    EXPECT_EQ(skin.GetInfluenceCount(), 0);
    skin.Connect(&a, u"ma[0]");
    skin.Connect(&b, u"ma[2]");
    EXPECT_EQ(skin.GetInfluenceCount(), 3);
    EXPECT_EQ(*skin.GetInfluenceName(0), "a");
    EXPECT_EQ(skin.GetInfluenceName(1), nullptr);  // a gap
    EXPECT_EQ(*skin.GetInfluenceName(2), "b");
    EXPECT_EQ(skin.GetInfluenceName(3), nullptr);
    EXPECT_EQ(skin.GetInfluenceName(-1), nullptr);
    skin.Connect(&c, u"ma[2]");  // a later node replaces
    EXPECT_EQ(*skin.GetInfluenceName(2), "c");
    // Only the influence matrices name influences: the cluster's output to its mesh, its input
    // geometry and its lock plugs do not.
    for (std::u16string_view other : {u"og[0]", u"ip[0].ig", u"lw[1]", u"pm[1]"}) skin.Connect(&a, other);
    EXPECT_EQ(skin.GetInfluenceName(1), nullptr);
    EXPECT_EQ(*skin.GetInfluenceName(0), "a");
}

TEST(CNodeSkinCluster, ConnectionsWithoutAUsableNumberAreDropped) {
    struct Case {
        std::u16string attribute;
        int count;  // influence count afterwards; the node lands at count - 1
    };
    const Case cases[] = {
        {u"ma[0x10]", 17},  {u"ma[010]", 9},     {u"ip[0].ig", 0},     {u"ma[4", 5},
        {u"bp", 0},         {u"msg", 0},         {u"ma[-1]", 0},       {u"ma[65535]", 65536},
        {u"ma[65536]", 0},  {u"ma[2000000000]", 0},
    };
    for (const Case& c : cases) {
        CNode joint;
        joint.name = "joint";
        CNodeSkinCluster skin;
        skin.Connect(&joint, c.attribute);
        EXPECT_EQ(skin.GetInfluenceCount(), c.count) << std::string(c.attribute.begin(), c.attribute.end());
        if (c.count > 0) {
            EXPECT_NE(skin.GetInfluenceName(c.count - 1), nullptr);
        }
    }
}

TEST(CNodeSkinCluster, FarInfluenceNumbersCountWithoutGrowingTheList) {
    CNode a, b, c, d;
    a.name = "a";
    b.name = "b";
    c.name = "c";
    d.name = "d";
    CNodeSkinCluster skin;
    skin.Connect(&a, u"ma[60000]");
    EXPECT_EQ(skin.GetInfluenceCount(), 60001);
    EXPECT_LT(skin.influences.GetSize(), 60001);  // memory follows the connections
    EXPECT_EQ(*skin.GetInfluenceName(60000), "a");
    EXPECT_EQ(skin.GetInfluenceName(59999), nullptr);
    skin.Connect(&b, u"ma[3]");
    skin.Connect(&c, u"ma[60000]");  // replaces, kept aside as well
    EXPECT_EQ(skin.GetInfluenceCount(), 60001);
    EXPECT_EQ(*skin.GetInfluenceName(3), "b");
    EXPECT_EQ(*skin.GetInfluenceName(60000), "c");
    // Once enough connections arrived, the list grows to a number that was kept aside; the latest
    // connection there wins.
    for (int i = 0; i < 40000; ++i) skin.Connect(&b, u"ma[1]");
    skin.Connect(&d, u"ma[60000]");
    EXPECT_EQ(skin.influences.GetSize(), 60001);
    EXPECT_EQ(skin.GetInfluenceCount(), 60001);
    EXPECT_EQ(*skin.GetInfluenceName(60000), "d");
}

TEST(CNodeSkinCluster, UnnamedInfluenceHasNoName) {
    CNode unnamed;
    CNodeSkinCluster skin;
    skin.Connect(&unnamed, u"ma[0]");
    EXPECT_EQ(skin.GetInfluenceCount(), 1);
    EXPECT_EQ(skin.GetInfluenceName(0), nullptr);
}

// The pairs of a vertex as (influence, weight) values.
std::vector<std::pair<int, float>> PairsOf(CNodeSkinCluster& skin, int vertex) {
    int count = -1;
    const SkinWeight* pairs = skin.WeightsOf(vertex, &count);
    std::vector<std::pair<int, float>> list;
    for (int i = 0; i < count; ++i) list.push_back({pairs[i].influence, pairs[i].weight});
    return list;
}

using Pairs = std::vector<std::pair<int, float>>;

TEST(CNodeSkinCluster, WeightsAreKeptPerVertexInArrivalOrder) {
    CNodeSkinCluster skin;
    skin.AddWeight(3, 1, 0.5f);
    for (int v = 0; v < 3; ++v) EXPECT_EQ(PairsOf(skin, v), Pairs{});
    EXPECT_EQ(PairsOf(skin, 3), (Pairs{{1, 0.5f}}));
    skin.AddWeight(0, 2, 0.25f);  // after a lookup: later pairs still count
    skin.AddWeight(0, 0, 0.75f);
    skin.AddWeight(0, 2, 0.25f);  // a repeated influence stays
    skin.AddWeight(-1, 0, 1.0f);  // ignored
    skin.AddWeight(2, 300, 1.5f);  // stored as it is
    EXPECT_EQ(PairsOf(skin, 0), (Pairs{{2, 0.25f}, {0, 0.75f}, {2, 0.25f}}));
    EXPECT_EQ(PairsOf(skin, 2), (Pairs{{300, 1.5f}}));
    EXPECT_EQ(PairsOf(skin, 3), (Pairs{{1, 0.5f}}));
    EXPECT_EQ(PairsOf(skin, 4), Pairs{});
    EXPECT_EQ(PairsOf(skin, -1), Pairs{});
    EXPECT_EQ(skin.GetInfluenceCount(), 0);  // weights connect nothing
}

// Vertex numbers far beyond what arrived are answered without any list growing to reach them.
TEST(CNodeSkinCluster, FarVertexNumbersDoNotGrowAList) {
    CNodeSkinCluster skin;
    skin.AddWeight(2000000000, 7, 0.5f);
    skin.AddWeight(20000, 1, 0.25f);
    skin.AddWeight(2000000000, 8, 0.5f);
    skin.AddWeight(0x7fffffff, 9, 1.0f);
    EXPECT_EQ(PairsOf(skin, 2000000000), (Pairs{{7, 0.5f}, {8, 0.5f}}));
    EXPECT_EQ(PairsOf(skin, 0x7fffffff), (Pairs{{9, 1.0f}}));
    EXPECT_EQ(PairsOf(skin, 20000), (Pairs{{1, 0.25f}}));
    EXPECT_EQ(PairsOf(skin, 1999999999), Pairs{});
    for (int v = 0; v <= 20001; ++v) skin.AddWeight(v, 2, 1.0f);
    EXPECT_EQ(PairsOf(skin, 20000), (Pairs{{1, 0.25f}, {2, 1.0f}}));
    EXPECT_EQ(PairsOf(skin, 20001), (Pairs{{2, 1.0f}}));
    EXPECT_EQ(PairsOf(skin, 2000000000), (Pairs{{7, 0.5f}, {8, 0.5f}}));
}

// Pairs that arrive vertex by vertex (as files write them) are answered the same way.
TEST(CNodeSkinCluster, PairsInVertexOrderWithFarVertices) {
    CNodeSkinCluster skin;
    skin.AddWeight(0, 1, 0.5f);
    skin.AddWeight(0, 2, 0.5f);
    skin.AddWeight(2, 3, 1.0f);
    skin.AddWeight(100000, 4, 1.0f);
    skin.AddWeight(2000000000, 5, 0.25f);
    skin.AddWeight(2000000000, 6, 0.75f);
    EXPECT_EQ(PairsOf(skin, 0), (Pairs{{1, 0.5f}, {2, 0.5f}}));
    EXPECT_EQ(PairsOf(skin, 1), Pairs{});
    EXPECT_EQ(PairsOf(skin, 2), (Pairs{{3, 1.0f}}));
    EXPECT_EQ(PairsOf(skin, 3), Pairs{});
    EXPECT_EQ(PairsOf(skin, 100000), (Pairs{{4, 1.0f}}));
    EXPECT_EQ(PairsOf(skin, 2000000000), (Pairs{{5, 0.25f}, {6, 0.75f}}));
    EXPECT_EQ(PairsOf(skin, 2000000001), Pairs{});
}

}  // namespace
