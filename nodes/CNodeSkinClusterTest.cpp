// Tests of the skin cluster node: influences by bracketed number, weights by vertex, and input
// whose numbers are negative or far beyond what arrived.
#include "nodes/CNodeSkinCluster.h"

#include <gtest/gtest.h>

namespace {


TEST(CNodeSkinCluster, InfluencesGoToTheirBracketedNumber) {
    CNode a, b, c;
    a.name = u"a";
    b.name = u"b";
    c.name = u"c";
    CNodeSkinCluster skin;
    EXPECT_EQ(skin.GetInfluenceCount(), 0);
    skin.Connect(&a, u"ma[0]");
    skin.Connect(&b, u"ma[2]");
    EXPECT_EQ(skin.GetInfluenceCount(), 3);
    EXPECT_EQ(*skin.GetInfluenceName(0), u"a");
    EXPECT_EQ(skin.GetInfluenceName(1), nullptr);  // a gap
    EXPECT_EQ(*skin.GetInfluenceName(2), u"b");
    EXPECT_EQ(skin.GetInfluenceName(3), nullptr);
    EXPECT_EQ(skin.GetInfluenceName(-1), nullptr);
    skin.Connect(&c, u"lw[2]");  // the attribute name is not looked at; a later node replaces
    EXPECT_EQ(*skin.GetInfluenceName(2), u"c");
}

TEST(CNodeSkinCluster, ConnectionsWithoutAUsableNumberAreDropped) {
    struct Case {
        std::u16string attribute;
        int count;  // influence count afterwards; the node lands at count - 1
    };
    const Case cases[] = {
        {u"ma[0x10]", 17},  {u"ma[010]", 9},     {u"ip[0].ig", 1},     {u"ma[4", 5},
        {u"bp", 0},         {u"msg", 0},         {u"ma[-1]", 0},       {u"ma[65535]", 65536},
        {u"ma[65536]", 0},  {u"ma[2000000000]", 0},
    };
    for (const Case& c : cases) {
        CNode joint;
        joint.name = u"joint";
        CNodeSkinCluster skin;
        skin.Connect(&joint, c.attribute);
        EXPECT_EQ(skin.GetInfluenceCount(), c.count) << std::string(c.attribute.begin(), c.attribute.end());
        if (c.count > 0) {
            EXPECT_NE(skin.GetInfluenceName(c.count - 1), nullptr);
        }
    }
}

TEST(CNodeSkinCluster, UnnamedInfluenceHasNoName) {
    CNode unnamed;
    CNodeSkinCluster skin;
    skin.Connect(&unnamed, u"ma[0]");
    EXPECT_EQ(skin.GetInfluenceCount(), 1);
    EXPECT_EQ(skin.GetInfluenceName(0), nullptr);
}

TEST(CNodeSkinCluster, WeightsAreKeptPerVertexInArrivalOrder) {
    CNodeSkinCluster skin;
    skin.AddWeight(3, 1, 0.5f);
    ASSERT_EQ(skin.weights.GetSize(), 4);
    for (int v = 0; v < 3; ++v) EXPECT_EQ(skin.weights[v].GetSize(), 0);
    skin.AddWeight(0, 2, 0.25f);
    skin.AddWeight(0, 0, 0.75f);
    skin.AddWeight(0, 2, 0.25f);  // a repeated influence stays
    skin.AddWeight(-1, 0, 1.0f);  // ignored
    const GrowableArray<SkinWeight>* first = skin.WeightsOf(0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetSize(), 3);
    EXPECT_EQ((*first)[0].influence, 2);
    EXPECT_EQ((*first)[0].weight, 0.25f);
    EXPECT_EQ((*first)[1].influence, 0);
    EXPECT_EQ((*first)[2].influence, 2);
    EXPECT_EQ(skin.WeightsOf(3)->GetSize(), 1);
    EXPECT_EQ(skin.WeightsOf(4), nullptr);
    EXPECT_EQ(skin.WeightsOf(-1), nullptr);
    EXPECT_EQ(skin.GetInfluenceCount(), 0);  // weights connect nothing
}

// A vertex number far beyond what arrived is kept aside, not reached by growing the list, and
// joins the list in order once the list reaches it.
TEST(CNodeSkinCluster, FarVertexNumbersDoNotGrowTheList) {
    CNodeSkinCluster skin;
    skin.AddWeight(2000000000, 7, 0.5f);
    skin.AddWeight(2000000000, 8, 0.5f);
    EXPECT_LT(skin.weights.GetSize(), 10000);
    ASSERT_NE(skin.WeightsOf(2000000000), nullptr);
    EXPECT_EQ(skin.WeightsOf(2000000000)->GetSize(), 2);
    EXPECT_EQ((*skin.WeightsOf(2000000000))[1].influence, 8);

    skin.AddWeight(20000, 1, 0.25f);  // far at first
    for (int v = 0; v <= 20001; ++v) skin.AddWeight(v, 2, 1.0f);
    EXPECT_EQ(skin.weights.GetSize(), 20002);
    const GrowableArray<SkinWeight>* joined = skin.WeightsOf(20000);
    ASSERT_NE(joined, nullptr);
    ASSERT_EQ(joined->GetSize(), 2);
    EXPECT_EQ((*joined)[0].influence, 1);
    EXPECT_EQ((*joined)[1].influence, 2);
    EXPECT_EQ(skin.WeightsOf(2000000000)->GetSize(), 2);
}

}  // namespace
