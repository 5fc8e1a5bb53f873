// Tests of the animation curve node: keys kept as given and in file order, handed out by GetKeys,
// and the curve's other operations keeping the base behaviour.
#include <gtest/gtest.h>

#include <string>

#include "nodes/CNodeAnimCurve.h"
#include "scene/StatementReader.h"

namespace {

TEST(CNodeAnimCurve, KeepsKeysInFileOrder) {
    CNodeAnimCurve curve;
    ASSERT_NE(curve.GetKeys(), nullptr);
    EXPECT_EQ(curve.GetKeys()->GetSize(), 0);  // a curve without keys
    const AnimKey keys[] = {{0, 0.0f}, {10, 90.0f}, {20, -45.5f}, {20, 7.0f}, {5, 1.0f}};
    for (const AnimKey& k : keys) curve.AddKey(k.time, k.value);
    const GrowableArray<AnimKey>* got = curve.GetKeys();
    ASSERT_EQ(got->GetSize(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ((*got)[i].time, keys[i].time) << i;
        EXPECT_EQ((*got)[i].value, keys[i].value) << i;
    }
    // Nothing else of a curve does anything.
    EXPECT_EQ(curve.GetInfluenceCount(), 0);
    EXPECT_EQ(curve.CreateMaterial(), nullptr);
    curve.Connect(&curve, u"o");
    EXPECT_EQ(curve.GetKeys()->GetSize(), 5);
}

TEST(CNodeAnimCurve, ReceivesTheKeysOfItsStatement) {
    const std::string text =
        "createNode animCurveTL -n \"c\";\n"
        "\tsetAttr -s 3 \".ktv[0:2]\"  0 1.5 12.5 -2 12 3;\n"
        "createNode animCurveTA -n \"empty\";\n";
    GrowableArray<CNode*> nodes;
    ReadStatements(text.data(), text.size(), nodes);
    ASSERT_EQ(nodes.GetSize(), 2);
    const GrowableArray<AnimKey>* keys = nodes[0]->GetKeys();
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->GetSize(), 3);
    EXPECT_EQ((*keys)[1].time, 13u);
    EXPECT_EQ((*keys)[1].value, -2.0f);
    EXPECT_EQ((*keys)[2].time, 12u);
    ASSERT_NE(nodes[1]->GetKeys(), nullptr);
    EXPECT_EQ(nodes[1]->GetKeys()->GetSize(), 0);
    for (CNode* n : nodes) delete n;
}

}  // namespace
