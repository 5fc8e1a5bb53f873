// Tests of the skinning palette: identity at the bind pose, the bone's motion away from it, and
// entries that name no frame.
#include "skeleton/Palette.h"

#include <gtest/gtest.h>

#include "scene/CSceneLoader.h"
#include "skeleton/TestFrames.h"

namespace {

TEST(UpdatePalette, BindPoseMotionAndMissingFrames) {
    CSceneLoader loader;
    loader.rootFrame = MakeRoot();
    SceneFrame* bone = AddChild(loader.rootFrame, MakeFrame(u"bone", 1, 2, 3, true));
    bone->combined = Translation(1, 2, 3);  // bound where it stands
    ComputeInverseBind(bone);
    loader.boneFrames.Add(bone);
    loader.boneFrames.Add(nullptr);
    loader.boneMatrices = new D3DXMATRIX[2];

    D3DXMATRIX* palette = UpdatePalette(&loader);
    ASSERT_EQ(palette, loader.boneMatrices);
    EXPECT_TRUE(MatrixNear(palette[0], Identity()));
    EXPECT_TRUE(MatrixNear(palette[1], Identity(), 0));

    // The bone turns a quarter about Z where it stands: a bound vertex at the origin goes round it.
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, 1.5707964f);
    turn._41 = 1;
    turn._42 = 2;
    turn._43 = 3;
    bone->combined = turn;
    UpdatePalette(&loader);
    D3DXVECTOR3 origin(0, 0, 0), moved;
    D3DXVec3TransformCoord(&moved, &origin, &palette[0]);
    EXPECT_NEAR(moved.x, 3, 1e-5);
    EXPECT_NEAR(moved.y, 1, 1e-5);
    EXPECT_NEAR(moved.z, 0, 1e-5);
}

TEST(UpdatePalette, NoBones) {
    CSceneLoader loader;
    EXPECT_EQ(UpdatePalette(&loader), nullptr);
    EXPECT_EQ(UpdatePalette(nullptr), nullptr);
}

}  // namespace
