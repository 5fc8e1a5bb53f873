// Joints that a rig's own nodes drive (blendColors, unitConversion, constraints) rest at their bind
// pose; channels the loader plays (curves, other joints' channels) and joints without ".bps" keep
// what they have.
#include "scene/DrivenJointPose.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/SceneFileTest.h"
#include "skeleton/FrameTree.h"
#include "skeleton/FrameWalk.h"
#include "skeleton/SceneFrame.h"

namespace {

constexpr float kDegree = 3.14159265358979f / 180.0f;

void ExpectNearMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b, float tolerance, const std::string& what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

class DrivenJoints : public SceneFileTest {
protected:
    SceneFrame* Frame(const std::string& name) {
        return WalkFrames(loader.rootFrame, [&](SceneFrame* f, SceneFrame*) { return f->Name != nullptr && name == f->Name; });
    }
};

// A bind pose matrix: rotations about x, then y, then z (degrees), then a translation.
std::string BindPose(float rx, float ry, float rz, float x, float y, float z, D3DXMATRIX* m) {
    D3DXMATRIX identity, step;
    D3DXMatrixIdentity(&identity);
    ComposeLocalMatrix(m, D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(rx * kDegree, ry * kDegree, rz * kDegree), identity, 0);
    D3DXMatrixMultiply(m, m, D3DXMatrixTranslation(&step, x, y, z));
    std::string text = "-type \"matrix\"";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) text += " " + std::to_string(m->m[r][c]);
    return text;
}

TEST_F(DrivenJoints, AJointTheRigDrivesRestsAtItsBindPose) {
    D3DXMATRIX hipBind, kneeBind, footBind, toeBind;
    const std::string text =
        "createNode transform -n \"rig\";\n"
        "\tsetAttr \".t\" -type \"double3\" 0 0 1;\n"
        "createNode joint -n \"pelvis\" -p \"rig\";\n"
        "\tsetAttr \".t\" -type \"double3\" 0 10 0;\n"
        "\tsetAttr \".bps\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 10 1 1;\n"
        // Driven whole: translate by a blend of an IK and an FK chain, rotate through a unit
        // conversion; its own rotate order and joint orientation.
        "createNode joint -n \"hip\" -p \"pelvis\";\n"
        "\tsetAttr \".ro\" 3;\n"
        "\tsetAttr \".jo\" -type \"double3\" 0 0 -90;\n"
        "\tsetAttr \".bps\" " + BindPose(10, 20, -100, 2, 9, 1.5f, &hipBind) + ";\n"
        // Not driven: its own values place it under the hip's new place.
        "createNode joint -n \"knee\" -p \"hip\";\n"
        "\tsetAttr \".t\" -type \"double3\" 4 0 0;\n"
        "\tsetAttr \".bps\" " + BindPose(0, 0, 0, 0, 0, 0, &kneeBind) + ";\n"
        // Rotate driven by a constraint, translate x keyed (0 at time 0): the keys play, the rotation
        // comes from the bind pose, the translate that nothing drives stays as the file has it.
        "createNode joint -n \"foot\" -p \"knee\";\n"
        "\tsetAttr \".bps\" " + BindPose(0, 30, 0, 5, 1, 2, &footBind) + ";\n"
        // Rotate x keyed, rotate z and translate driven: the rotation is left as it is, the translate
        // comes from the bind pose.
        "createNode joint -n \"toe\" -p \"foot\";\n"
        "\tsetAttr \".bps\" " + BindPose(0, 0, 0, 6, 0, 3, &toeBind) + ";\n"
        // Driven, but the file gives no bind pose: it keeps its values.
        "createNode joint -n \"loose\";\n"
        "\tsetAttr \".t\" -type \"double3\" 7 0 0;\n"
        "createNode blendColors -n \"hipBlend\";\n"
        "createNode unitConversion -n \"hipRotate\";\n"
        "createNode orientConstraint -n \"footConstraint\";\n"
        "createNode animCurveTL -n \"foot_translateX\";\n"
        "\tsetAttr -s 2 \".ktv[0:1]\" 0 0 10 8;\n"
        "createNode animCurveTA -n \"toe_rotateX\";\n"
        "\tsetAttr -s 2 \".ktv[0:1]\" 0 0 10 45;\n"
        "createNode pointConstraint -n \"looseConstraint\";\n"
        "connectAttr \"hipBlend.op\" \"hip.t\";\n"
        "connectAttr \"hipRotate.o\" \"hip.r\";\n"
        "connectAttr \"footConstraint.cr\" \"foot.r\";\n"
        "connectAttr \"foot_translateX.o\" \"foot.tx\";\n"
        "connectAttr \"toe_rotateX.o\" \"toe.rx\";\n"
        "connectAttr \"footConstraint.crz\" \"toe.rz\";\n"
        "connectAttr \"footConstraint.ct\" \"toe.t\";\n"
        "connectAttr \"looseConstraint.ct\" \"loose.t\";\n";
    ASSERT_EQ(LoadText(text), S_OK);
    loader.UpdateAnimation(0);
    SceneFrame* hip = Frame("hip");
    SceneFrame* knee = Frame("knee");
    SceneFrame* foot = Frame("foot");
    SceneFrame* toe = Frame("toe");
    SceneFrame* loose = Frame("loose");
    ASSERT_TRUE(hip && knee && foot && toe && loose);
    ExpectNearMatrix(hip->combined, hipBind, 1e-4f, "hip");
    D3DXMATRIX kneeWorld, step;
    D3DXMatrixMultiply(&kneeWorld, D3DXMatrixTranslation(&step, 4, 0, 0), &hipBind);
    ExpectNearMatrix(knee->combined, kneeWorld, 1e-4f, "knee");
    // The foot: the bind pose's rotation under the knee, its own translate.
    D3DXMATRIX footLocal, inverseKnee;
    D3DXMatrixInverse(&inverseKnee, nullptr, &kneeWorld);
    D3DXMatrixMultiply(&footLocal, &footBind, &inverseKnee);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(foot->TransformationMatrix.m[r][c], footLocal.m[r][c], 1e-4f);
    EXPECT_EQ(foot->TransformationMatrix._41, 0.0f);
    EXPECT_EQ(foot->TransformationMatrix._42, 0.0f);
    EXPECT_EQ(foot->TransformationMatrix._43, 0.0f);
    EXPECT_EQ(foot->keys[kChannelTX].GetSize(), 2);
    // The toe keeps its keyed rotation (none at time 0) and is placed at its bind pose's point.
    EXPECT_NEAR(toe->combined._41, 6.0f, 1e-4f);
    EXPECT_NEAR(toe->combined._42, 0.0f, 1e-4f);
    EXPECT_NEAR(toe->combined._43, 3.0f, 1e-4f);
    EXPECT_EQ(toe->keys[kChannelRX].GetSize(), 2);
    // No bind pose to go by.
    EXPECT_FLOAT_EQ(loose->combined._41, 7.0f);
}

}  // namespace
