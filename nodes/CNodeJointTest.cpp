// Tests of the joint and transform node: stored attributes, channel connections, and the frame it
// builds: matrices, keys, flag and the parent it hangs under.
#include <gtest/gtest.h>

#include <string>

#include "nodes/CNodeAnimCurve.h"
#include "nodes/CNodeJoint.h"
#include "nodes/CNodePhong.h"
#include "scene/StatementReader.h"
#include "skeleton/FrameNameIndex.h"
#include "skeleton/TestFrames.h"

namespace {

constexpr float kQuarterTurn = 90 * 0.017453292f;

struct Nodes {
    explicit Nodes(const std::string& text) { ReadStatements(text.data(), text.size(), list); }
    ~Nodes() {
        for (CNode* node : list) delete node;
    }
    CNodeJoint* Joint(int i) { return dynamic_cast<CNodeJoint*>(list[i]); }
    GrowableArray<CNode*> list;
};

TEST(CNodeJoint, StoresAttributesInRadians) {
    Nodes nodes(
        "createNode joint -n \"j\";\n"
        "  setAttr \".t\" -type \"double3\" 1 2 3;\n"
        "  setAttr \".r\" -type \"double3\" 90 90 90;\n"
        "  setAttr \".jo\" -type \"double3\" 0 180 -90;\n"
        "  setAttr \".s\" -type \"double3\" 1 2 4;\n"
        "  setAttr \".s\" -type \"double3\" 2 2 2;\n");
    CNodeJoint* joint = nodes.Joint(0);
    ASSERT_NE(joint, nullptr);
    EXPECT_TRUE(joint->joint);
    EXPECT_EQ(joint->translation.z, 3.0f);
    EXPECT_EQ(joint->rotation.x, 90 * 0.017453292f);
    EXPECT_FLOAT_EQ(joint->rotation.y, 1.5707963f);
    EXPECT_EQ(joint->jointOrientation.y, 180 * 0.017453292f);
    EXPECT_EQ(joint->jointOrientation.z, -90 * 0.017453292f);
    EXPECT_EQ(joint->scale.y, 2.0f);  // the last statement wins
    EXPECT_TRUE(MatrixNear(joint->bindPose, Identity(), 0));  // no ".bps"
}

TEST(CNodeJoint, ChannelsTakeTheCurvesThatDriveThem) {
    Nodes nodes(
        "createNode transform -n \"t\";\n"
        "createNode animCurveTL -n \"c1\";\n"
        "createNode animCurveTA -n \"c2\";\n"
        "createNode phong -n \"p\";\n"
        "createNode joint -n \"j\";\n"
        "createNode joint -n \"k\";\n"
        "connectAttr \"c1.o\" \"t.tx\";\n"
        "connectAttr \"c2.o\" \"t.ry\";\n"
        "connectAttr \"c1.o\" \"t.rz\";\n"
        "connectAttr \"p.oc\" \"t.rz\";\n"        // not a curve: the channel plays nothing
        "connectAttr \"c2.o\" \"t.scaleX\";\n"    // long names are the short ones
        "connectAttr \"c1.o\" \"j.ry\";\n"
        // j's own channel as the source of another connection leaves it as it is, and the
        // channel it drives plays what j's plays.
        "connectAttr \"j.ry\" \"k.ry\";\n"
        "connectAttr \"k.ry\" \"j.ry\";\n");  // a loop ends
    CNodeJoint* t = nodes.Joint(0);
    ASSERT_NE(t, nullptr);
    const GrowableArray<AnimKey>* c1 = nodes.list[1]->GetKeys();
    const GrowableArray<AnimKey>* c2 = nodes.list[2]->GetKeys();
    EXPECT_FALSE(t->joint);
    EXPECT_EQ(t->ChannelKeys(CNodeJoint::kTX), c1);
    EXPECT_EQ(t->ChannelKeys(CNodeJoint::kRY), c2);
    EXPECT_EQ(t->ChannelKeys(CNodeJoint::kRZ), nullptr);
    EXPECT_EQ(t->ChannelKeys(CNodeJoint::kSX), c2);
    for (int c : {CNodeJoint::kTY, CNodeJoint::kTZ, CNodeJoint::kRX}) EXPECT_EQ(t->ChannelKeys(c), nullptr);
    auto* j = dynamic_cast<CNodeJoint*>(nodes.list[4]);
    auto* k = dynamic_cast<CNodeJoint*>(nodes.list[5]);
    ASSERT_NE(j, nullptr);
    ASSERT_NE(k, nullptr);
    // j.ry is now driven by k.ry, which is driven by j.ry: no curve at the end of the loop.
    EXPECT_EQ(j->ChannelKeys(CNodeJoint::kRY), nullptr);
}

TEST(CNodeJoint, AChannelThatDrivesAnotherKeepsItsCurve) {
    Nodes nodes(
        "createNode joint -n \"joint1\";\n"
        "createNode joint -n \"joint2\" -p \"joint1\";\n"
        "createNode animCurveTA -n \"joint1_rotateY\";\n"
        "connectAttr \"joint1_rotateY.o\" \"joint1.ry\";\n"
        "connectAttr \"joint1.ry\" \"joint2.ry\";\n");
    const GrowableArray<AnimKey>* curve = nodes.list[2]->GetKeys();
    EXPECT_EQ(nodes.Joint(0)->ChannelKeys(CNodeJoint::kRY), curve);
    EXPECT_EQ(nodes.Joint(1)->ChannelKeys(CNodeJoint::kRY), curve);
}

TEST(CNodeJoint, FrameMatricesKeysAndFlag) {
    Nodes nodes(
        "createNode joint -n \"j\";\n"
        "  setAttr \".t\" -type \"double3\" 1 2 3;\n"
        "  setAttr \".r\" -type \"double3\" 0 0 90;\n"
        "  setAttr \".jo\" -type \"double3\" 90 0 0;\n"
        "  setAttr \".s\" -type \"double3\" 2 1 1;\n"
        "  setAttr \".bps\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1;\n"
        "createNode animCurveTA -n \"c\";\n"
        "  setAttr -s 2 \".ktv[0:1]\" 0 10 12 20;\n"
        "connectAttr \"c.o\" \"j.rx\";\n"
        "connectAttr \"c.o\" \"j.ty\";\n"
        "createNode transform -n \"plain\";\n"
        "  setAttr \".t\" -type \"double3\" 1 2 3;\n");
    SceneFrame* root = MakeRoot();
    for (CNode* node : nodes.list) node->CreateFrame(root);

    SceneFrame* j = root->FirstChild();
    ASSERT_NE(j, nullptr);
    EXPECT_STREQ(j->Name, "j");
    EXPECT_TRUE(j->joint);
    EXPECT_EQ(j->restRotation.z, kQuarterTurn);
    EXPECT_EQ(j->restScale.x, 2.0f);
    D3DXMATRIX orient;
    EXPECT_TRUE(MatrixNear(j->jointOrientation, *D3DXMatrixRotationX(&orient, kQuarterTurn)));
    // (1, 0, 0) scaled to (2, 0, 0), turned about Z to (0, 2, 0), about X by the orientation to (0, 0, 2),
    // then moved by the translation.
    D3DXVECTOR3 p(1, 0, 0), out;
    D3DXVec3TransformCoord(&out, &p, &j->TransformationMatrix);
    EXPECT_NEAR(out.x, 1, 1e-5);
    EXPECT_NEAR(out.y, 2, 1e-5);
    EXPECT_NEAR(out.z, 5, 1e-5);
    EXPECT_EQ(j->TransformationMatrix._44, 1.0f);
    EXPECT_TRUE(MatrixNear(j->combined, Translation(5, 6, 7), 0));  // the bind pose
    ASSERT_EQ(j->keys[kChannelRX].GetSize(), 2);
    EXPECT_EQ(j->keys[kChannelRX][1].time, 12u);
    EXPECT_EQ(j->keys[kChannelRX][1].value, 20.0f);
    ASSERT_EQ(j->keys[kChannelTY].GetSize(), 2);  // a copy of its own
    EXPECT_NE(j->keys[kChannelTY].GetData(), j->keys[kChannelRX].GetData());
    EXPECT_NE(j->keys[kChannelRX].GetData(), nodes.list[1]->GetKeys()->GetData());
    for (FrameChannel c : {kChannelRY, kChannelRZ, kChannelTX, kChannelTZ}) EXPECT_EQ(j->keys[c].GetSize(), 0);

    SceneFrame* plain = j->Sibling();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->joint);
    EXPECT_TRUE(MatrixNear(plain->TransformationMatrix, Translation(1, 2, 3), 0));
    EXPECT_TRUE(MatrixNear(plain->combined, Identity(), 0));  // no ".bps": bound at the origin
    DestroyFrameTree(root);
}

// The parent lookups agree whether they walk the tree or ask the index that builds it.
class Parents : public ::testing::TestWithParam<bool> {};

TEST_P(Parents, ParentByNameElseRoot) {
    Nodes nodes(
        "createNode joint -n \"early\" -p \"later\";\n"  // its parent comes after it: under the root
        "createNode transform -n \"later\";\n"
        "createNode joint -n \"a\" -p \"later\";\n"
        "createNode joint -p \"a\";\n"                   // no name of its own
        "createNode joint -n \"orphan\" -p \"nowhere\";\n"
        "createNode joint -n \"b\" -p \"a\";\n"
        "createNode mesh -n \"m\" -p \"a\";\n");         // not a frame: nothing
    SceneFrame* root = MakeRoot();
    FrameNameIndex index;
    index.Reset(root);
    for (CNode* node : nodes.list) node->CreateFrame(root, GetParam() ? &index : nullptr);

    SceneFrame* early = FindFrame(root, u"early");
    SceneFrame* later = FindFrame(root, u"later");
    SceneFrame* a = FindFrame(root, u"a");
    SceneFrame* unnamed = FindFrame(root, u"<no_name>");
    SceneFrame* orphan = FindFrame(root, u"orphan");
    SceneFrame* b = FindFrame(root, u"b");
    ASSERT_TRUE(early && later && a && unnamed && orphan && b);
    EXPECT_EQ(root->FirstChild(), early);
    EXPECT_EQ(early->Sibling(), later);
    EXPECT_EQ(later->Sibling(), orphan);
    EXPECT_EQ(later->FirstChild(), a);
    EXPECT_EQ(a->FirstChild(), unnamed);
    EXPECT_EQ(unnamed->Sibling(), b);
    EXPECT_EQ(b->Sibling(), nullptr);
    if (GetParam()) {
        EXPECT_EQ(index.Find("b"), b);
    }
    DestroyFrameTree(root);
}

INSTANTIATE_TEST_SUITE_P(WalkAndIndex, Parents, ::testing::Bool());

TEST(CNodeJoint, OtherOperationsKeepTheBase) {
    CNodeJoint joint(false);
    EXPECT_EQ(joint.GetInfluenceCount(), 0);
    EXPECT_EQ(joint.CreateMaterial(), nullptr);
    EXPECT_EQ(joint.GetMaterialIndex(), 0);
    EXPECT_EQ(joint.GetKeys(), nullptr);
    joint.SetTextureFile(u"a.png");
    joint.CreateFrame(nullptr);  // no tree: nothing to hang a frame in
}

}  // namespace
