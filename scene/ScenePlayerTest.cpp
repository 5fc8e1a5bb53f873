// ScenePlayer against the loader's playback of its frame tree: the same matrices, visibility,
// palette and bone lines, step after step, with curves and with held keys, on a fixture and on a
// real skinned scene; a scene's vertices skinned by the player's palette, however many slots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "samples/WideSkinScene.h"
#include "scene/CSceneLoader.h"
#include "skeleton/FrameTree.h"
#include "skeleton/MeshSkin.h"
#include "skeleton/Palette.h"
#include "skeleton/ScenePlayer.h"
#include "system/TextConversion.h"
#include "tests/support/RealData.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The loader's frames in the scene's order (the order in which the scene was assembled).
std::vector<const SceneFrame*> TreeFrames(const CSceneLoader& loader) {
    std::vector<const SceneFrame*> order;
    std::vector<const SceneFrame*> pending;
    if (loader.rootFrame != nullptr) pending.push_back(loader.rootFrame);
    while (!pending.empty()) {
        const SceneFrame* frame = pending.back();
        pending.pop_back();
        order.push_back(frame);
        if (frame->FirstChild()) pending.push_back(frame->FirstChild());
        if (frame->Sibling()) pending.push_back(frame->Sibling());
    }
    return order;
}

// The player and the frame tree compute by the same products in the same order: their matrices are
// the same bits.
void ExpectSameMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b, const fs::path& file, const char* what, size_t at) {
    for (int k = 0; k < 16; ++k) {
        const float x = a.m[k / 4][k % 4], y = b.m[k / 4][k % 4];
        ASSERT_EQ(x, y) << file << " " << what << " " << at << " element " << k;
    }
}

void ExpectSamePlayback(const fs::path& file, bool stepped) {
    IDirect3DDevice9 device;
    CSceneLoader loader;
    loader.steppedKeys = stepped;
    if (FAILED(loader.Load(&device, BytesToWide(file.string()).c_str()))) return;  // nothing to play
    const Scene& scene = loader.GetScene();
    ScenePlayer player(&scene);
    player.steppedKeys = stepped;
    const std::vector<const SceneFrame*> frames = TreeFrames(loader);
    ASSERT_EQ(frames.size(), scene.frames.size());
    for (float step : {0.0f, 0.1f, 0.25f, 0.3f, 0.7f, 1.1f, 0.05f}) {
        loader.UpdateAnimation(step);
        player.Advance(step);
        ASSERT_FLOAT_EQ(player.time, loader.animationTime) << file << " step " << step;
        EXPECT_EQ(player.ended, loader.animationEnded);
        for (size_t i = 0; i < frames.size(); ++i) {
            for (int k = 0; k < 16; ++k) {
                ASSERT_EQ(player.Combined()[i].m[k / 4][k % 4], frames[i]->combined.m[k / 4][k % 4])
                    << file << (stepped ? " held" : " curves") << " step " << step << " frame " << frames[i]->Name << " element " << k;
            }
            ASSERT_EQ(player.Visible()[i] != 0, frames[i]->visible) << frames[i]->Name;
        }
        // The palettes by both paths: the bone list's and each skinned mesh's own, the one it is drawn with.
        std::vector<D3DXMATRIX> palette(scene.bones.size() + 1);
        ASSERT_EQ(player.Palette(palette.data(), palette.size()), scene.bones.size());
        const D3DXMATRIX* loaded = UpdatePalette(&loader);
        for (size_t b = 0; b < scene.bones.size(); ++b) ExpectSameMatrix(palette[b], loaded[b], file, "bone", b);
        ASSERT_EQ(scene.meshes.size(), loader.meshInfos.size());
        for (size_t m = 0; m < scene.meshes.size(); ++m) {
            MeshSkin& skin = loader.meshInfos[m].skin;
            std::vector<D3DXMATRIX> own(skin.bones.size());
            ASSERT_EQ(player.MeshPalette(scene.meshes[m], own.data(), own.size()), skin.bones.size());
            const D3DXMATRIX* drawn = UpdateMeshPalette(skin, loader.boneFrames);
            for (size_t s = 0; s < own.size(); ++s) ExpectSameMatrix(own[s], drawn[s], file, "mesh slot", s);
        }
    }
}

TEST(ScenePlayer, PlaysAsTheLoadersFrameTree) {
    const TempFolder folder{"quorlin-player"};
    const fs::path file = folder.File("scene.ma");
    std::ofstream(file, std::ios::binary)
        << "currentUnit -t ntsc;\n"
           "createNode transform -n \"t\";\n"
           "\tsetAttr \".rp\" -type \"double3\" 1 0 0;\n"
           "\tsetAttr \".sp\" -type \"double3\" 0 1 0;\n"
           "createNode joint -n \"a\" -p \"t\";\n"
           "\tsetAttr \".t\" -type \"double3\" 0 2 0;\n"
           "createNode joint -n \"b\" -p \"a\";\n"
           "\tsetAttr \".t\" -type \"double3\" 0 2 0;\n"
           "createNode animCurveTA -n \"a_rotateZ\";\n"
           "\tsetAttr -s 3 \".ktv[0:2]\"  0 0 12 45 30 -10;\n\tsetAttr \".tan\" 18;\n"
           "createNode animCurveTU -n \"a_scaleY\";\n"
           "\tsetAttr -s 2 \".ktv[0:1]\"  0 1 30 2;\n"
           "createNode animCurveTU -n \"b_visibility\";\n"
           "\tsetAttr -s 2 \".ktv[0:1]\"  0 1 20 0;\n\tsetAttr \".tan\" 5;\n"
           "connectAttr \"a_rotateZ.o\" \"a.rz\";\n"
           "connectAttr \"a_scaleY.o\" \"a.sy\";\n"
           "connectAttr \"b_visibility.o\" \"b.v\";\n"
           // A mesh skinned to both joints, its cluster binding them elsewhere than they stand.
           "createNode transform -n \"m\";\n"
           "createNode mesh -n \"mShape\" -p \"m\";\n"
           "createNode mesh -n \"mShapeOrig\" -p \"m\";\n"
           "\tsetAttr \".io\" yes;\n"
           "\tsetAttr -s 3 \".vt[0:2]\" 0 0 0 1 0 0 0 1 0;\n"
           "\tsetAttr -s 3 \".ed[0:2]\" 0 1 0 1 2 0 2 0 0;\n"
           "\tsetAttr -s 1 \".fc[0]\" -type \"polyFaces\" f 3 0 1 2;\n"
           "createNode skinCluster -n \"skin\";\n"
           "\tsetAttr \".wl[0:2].w\" 2 0 1 1 0 1 0 0.5 1 0.5 1 1 1;\n"
           "\tsetAttr \".pm[1]\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 -5 0 0 1;\n"
           "connectAttr \"b.wm\" \"skin.ma[0]\";\n"
           "connectAttr \"a.wm\" \"skin.ma[1]\";\n"
           "connectAttr \"mShapeOrig.w\" \"skin.ip[0].ig\";\n"
           "connectAttr \"skin.og[0]\" \"mShape.i\";\n";
    for (bool stepped : {false, true}) ExpectSamePlayback(file, stepped);
}

TEST(ScenePlayer, PlaysRealScenesAsTheLoadersFrameTree) {
    // Animated scenes of every kind the player reads: curves of all tangent types, long names,
    // keyed scale and visibility, moved pivots.
    for (const char* name : {"maya2gltf/BlendedSkinningAnim.ma", "maya2gltf/ComplexAnim1.ma", "maya-usd/anim_connected.ma",
                             "maya-usd/UsdExportAsClipTest.ma", "mmsolver/controller_hierarchy_with_pivot_point_changed.ma"}) {
        const fs::path file = realdata::Dir() / name;
        if (!fs::exists(file)) GTEST_SKIP() << "real scenes absent";
        for (bool stepped : {false, true}) ExpectSamePlayback(file, stepped);
    }
}

TEST(ScenePlayer, BoneLinesJoinJointsOnly) {
    Scene scene;
    auto add = [&](const char* name, int parent, bool joint, float y) {
        Scene::Frame& f = scene.frames.emplace_back();
        f.name = name;
        f.parent = parent;
        f.joint = joint;
        D3DXMatrixIdentity(&f.local);
        D3DXMatrixIdentity(&f.combined);
        D3DXMatrixIdentity(&f.jointOrientation);
        f.restScale = D3DXVECTOR3(1, 1, 1);
        f.restTranslation = D3DXVECTOR3(0, y, 0);
    };
    add(" < Root Frame > ", Scene::kNone, false, 0);
    add("t", 0, false, 1);   // a transform
    add("a", 1, true, 1);    // a joint under it: no line from t
    add("b", 2, true, 1);    // a -> b
    add("c", 0, true, 5);    // a joint under the root: no line
    ScenePlayer player(&scene);
    player.Advance(0.0f);
    std::vector<D3DXVECTOR3> points;
    player.BoneLines(&points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[0].y, 2.0f);
    EXPECT_FLOAT_EQ(points[1].y, 3.0f);
}

// A skin of 300 slots, played as plain data: every vertex of the scene's mesh, skinned on the CPU by
// its blend indices into the player's palette for the mesh, lands where the joints' rest pose puts
// it, and the skin cluster numbers as many slots as the mesh has joints.
TEST(ScenePlayer, SkinsEveryVertexByItsOwnSlotsPastOneByte) {
    const TempFolder folder{"quorlin-player-wide"};
    const WideSkinScene wide{300};
    const fs::path file = folder.Write("wide.ma", wide.Text());
    IDirect3DDevice9 device;
    CSceneLoader loader;
    ASSERT_EQ(loader.Load(&device, BytesToWide(file.string()).c_str()), S_OK);
    const Scene& scene = loader.GetScene();
    ASSERT_EQ(scene.meshes.size(), 1u);
    const Scene::Mesh& mesh = scene.meshes[0];
    ASSERT_EQ(mesh.skinBones.size(), 300u);
    ScenePlayer player(&scene);
    player.Advance(0);
    std::vector<D3DXMATRIX> palette(mesh.skinBones.size());
    ASSERT_EQ(player.MeshPalette(mesh, palette.data(), palette.size()), palette.size());
    auto jointOf = [&](int slot) {
        const Scene::Bone& bone = scene.bones.at(static_cast<size_t>(mesh.skinBones.at(static_cast<size_t>(slot))));
        return std::stoi(scene.frames.at(static_cast<size_t>(bone.frame)).name.substr(1));
    };
    ASSERT_EQ(mesh.vertices.size(), 1200u);
    for (const SkinnedVertex& v : mesh.vertices) {
        const int weak = v.blendWeights[0] < v.blendWeights[1] ? 0 : 1;
        const int q = jointOf(v.blendIndices[weak]);
        ASSERT_EQ(jointOf(v.blendIndices[1 - weak]), wide.StrongJoint(q)) << "quad " << q;
        D3DXVECTOR3 skinned(0, 0, 0);
        const D3DXVECTOR3 p(v.position[0], v.position[1], v.position[2]);
        for (int j = 0; j < 4; ++j) {
            if (v.blendWeights[j] == 0) continue;
            D3DXVECTOR3 moved;
            D3DXVec3TransformCoord(&moved, &p, &palette.at(v.blendIndices[j]));
            skinned.x += v.blendWeights[j] * moved.x;
            skinned.y += v.blendWeights[j] * moved.y;
            skinned.z += v.blendWeights[j] * moved.z;
        }
        const bool right = p.x == q + 1;
        ASSERT_TRUE(right || p.x == q) << "quad " << q << " at x " << p.x;
        const WidePoint expected = wide.Posed(q, p.y == 0 ? (right ? 1 : 0) : (right ? 2 : 3));
        EXPECT_NEAR(skinned.x, expected.x, 1e-4) << "quad " << q;
        EXPECT_NEAR(skinned.y, expected.y, 1e-4) << "quad " << q;
        EXPECT_NEAR(skinned.z, expected.z, 1e-4) << "quad " << q;
    }
}

}  // namespace
