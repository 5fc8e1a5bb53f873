// MeasureScene measures each skinned mesh where its own palette puts it, as frame rendering draws it:
// a cluster whose bind pre-matrix binds the joint elsewhere than it stands moves the mesh away from
// its bind-time points even at rest; a skin of more slots than one byte numbers moves each vertex by
// the joints the file weights it to.
#include "viewer/SceneBounds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/Device.h"
#include "samples/WideSkinScene.h"
#include "scene/CSceneLoader.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(MeasureScene, SkinnedMeshesByTheirOwnPalette) {
    const TempFolder folder{"quorlin-bounds"};
    const fs::path file = folder.File("s.ma");
    // The joint stands at y = 1; the cluster bound it at x = 5 (".pm[0]" is the inverse of that).
    std::ofstream(file, std::ios::binary)
        << "createNode joint -n \"j\";\n"
           "\tsetAttr \".t\" -type \"double3\" 0 1 0;\n"
           "\tsetAttr \".bps\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 1 0 1;\n"
           "createNode transform -n \"m\";\n"
           "createNode mesh -n \"mShape\" -p \"m\";\n"
           "createNode mesh -n \"mShapeOrig\" -p \"m\";\n"
           "\tsetAttr \".io\" yes;\n"
           "\tsetAttr -s 3 \".vt[0:2]\" 0 0 0 1 0 0 0 1 0;\n"
           "\tsetAttr -s 3 \".ed[0:2]\" 0 1 0 1 2 0 2 0 0;\n"
           "\tsetAttr -s 1 \".fc[0]\" -type \"polyFaces\" f 3 0 1 2;\n"
           "createNode skinCluster -n \"skin\";\n"
           "\tsetAttr \".wl[0:2].w\" 1 0 1 1 0 1 1 0 1;\n"
           "\tsetAttr \".pm[0]\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 -5 0 0 1;\n"
           "connectAttr \"j.wm\" \"skin.ma[0]\";\n"
           "connectAttr \"mShapeOrig.w\" \"skin.ip[0].ig\";\n"
           "connectAttr \"skin.og[0]\" \"mShape.i\";\n";
    IDirect3DDevice9 device;
    CSceneLoader loader;
    ASSERT_EQ(loader.Load(&device, file), S_OK);
    loader.UpdateAnimation(0);
    const SceneBounds bounds = MeasureScene(loader);
    ASSERT_FALSE(bounds.meshes.empty);
    // p · pm · the joint's world matrix: 5 to the left and 1 up of the bind-time points.
    EXPECT_NEAR(bounds.meshes.lo.x, -5, 1e-5);
    EXPECT_NEAR(bounds.meshes.hi.x, -4, 1e-5);
    EXPECT_NEAR(bounds.meshes.lo.y, 1, 1e-5);
    EXPECT_NEAR(bounds.meshes.hi.y, 2, 1e-5);
}

TEST(MeasureScene, SkinsOfMoreSlotsThanOneByteNumbers) {
    const TempFolder folder{"quorlin-bounds-wide"};
    for (const int joints : {200, 300, 600}) {
        const WideSkinScene wide{joints};
        const fs::path file = folder.Write("wide.ma", wide.Text());
        IDirect3DDevice9 device;
        CSceneLoader loader;
        ASSERT_EQ(loader.Load(&device, file), S_OK) << joints;
        loader.UpdateAnimation(0);
        const SceneBounds bounds = MeasureScene(loader);
        BoundingBox expected;
        for (int q = 0; q < joints; ++q)
            for (int c = 0; c < 4; ++c) {
                const WidePoint p = wide.Posed(q, c);
                expected.Add(D3DXVECTOR3(p.x, p.y, p.z));
            }
        ASSERT_FALSE(bounds.meshes.empty) << joints;
        EXPECT_NEAR(bounds.meshes.lo.x, expected.lo.x, 1e-4) << joints;
        EXPECT_NEAR(bounds.meshes.hi.x, expected.hi.x, 1e-4) << joints;
        EXPECT_NEAR(bounds.meshes.lo.y, expected.lo.y, 1e-4) << joints;
        EXPECT_NEAR(bounds.meshes.hi.y, expected.hi.y, 1e-4) << joints;  // 70: the top joints' quads raised by 30
    }
}

}  // namespace
