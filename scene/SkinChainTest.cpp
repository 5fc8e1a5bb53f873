// Fixtures in Maya's syntax for the deformer chain: each mesh skinned by the cluster whose output
// reaches it, from the cluster's input geometry, with the cluster's bind matrices; bones each once;
// intermediate shapes and what Maya hides not drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "gfx/Mesh.h"
#include "nodes/SkinnedVertex.h"
#include "scene/CSceneLoader.h"
#include "scene/SceneFileTest.h"
#include "skeleton/MeshSkin.h"
#include "skeleton/SceneFrame.h"
#include "system/TextConversion.h"

namespace {

// A triangle shape under parent: its three points (x, y, z each) as ".vt", or no points at all.
std::string Shape(const std::string& name, const std::string& parent, const std::string& points, bool intermediate) {
    std::string text = "createNode mesh -n \"" + name + "\" -p \"" + parent + "\";\n";
    if (intermediate) text += "\tsetAttr \".io\" yes;\n";
    if (!points.empty()) {
        text += "\tsetAttr -s 3 \".vt[0:2]\" " + points + ";\n"
                "\tsetAttr -s 3 \".ed[0:2]\" 0 1 0 1 2 0 2 0 0;\n"
                "\tsetAttr -s 1 \".fc[0]\" -type \"polyFaces\" f 3 0 1 2;\n";
    }
    return text;
}

std::string Matrix(float x, float y, float z) {
    return "-type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 " + std::to_string(x) + " " + std::to_string(y) + " " +
           std::to_string(z) + " 1";
}

std::string Joint(const std::string& name, const std::string& parent, float y, float bindY) {
    std::string text = "createNode joint -n \"" + name + "\"" + (parent.empty() ? "" : " -p \"" + parent + "\"") + ";\n";
    text += "\tsetAttr \".t\" -type \"double3\" 0 " + std::to_string(y) + " 0;\n";
    text += "\tsetAttr \".bps\" " + Matrix(0, bindY, 0) + ";\n";
    return text;
}

class SkinChain : public SceneFileTest {
protected:
    void Load(const std::string& text) {
        ASSERT_EQ(LoadText(text, "s.ma"), S_OK);
        loader.UpdateAnimation(0);
    }
    std::vector<SkinnedVertex> Vertices(int mesh) const {
        const ID3DXMesh* m = loader.meshes[mesh];
        std::vector<SkinnedVertex> out(m->Vertices().size() / sizeof(SkinnedVertex));
        std::memcpy(out.data(), m->Vertices().data(), out.size() * sizeof(SkinnedVertex));
        return out;
    }
    // Where the vertex is drawn now, in scene space: its palette's blend, then its mesh's frame.
    D3DXVECTOR3 Drawn(int mesh, const SkinnedVertex& v) {
        D3DXVECTOR3 p(v.position[0], v.position[1], v.position[2]);
        MeshSkin& skin = loader.meshInfos[mesh].skin;
        const D3DXMATRIX* palette = UpdateMeshPalette(skin, loader.boneFrames);
        float total = 0;
        D3DXVECTOR3 sum(0, 0, 0);
        for (int j = 0; j < 4 && palette != nullptr; ++j) {
            if (v.blendWeights[j] == 0 || v.blendIndices[j] >= skin.bones.size()) continue;
            D3DXVECTOR4 q;
            D3DXVec3Transform(&q, &p, &palette[v.blendIndices[j]]);
            sum = D3DXVECTOR3(sum.x + v.blendWeights[j] * q.x, sum.y + v.blendWeights[j] * q.y, sum.z + v.blendWeights[j] * q.z);
            total += v.blendWeights[j];
        }
        if (total != 0) p = D3DXVECTOR3(sum.x / total, sum.y / total, sum.z / total);
        p = D3DXVECTOR3(p.x + v.postSkinOffset[0], p.y + v.postSkinOffset[1], p.z + v.postSkinOffset[2]);
        if (const SceneFrame* frame = loader.meshFrames[mesh]) {
            D3DXVECTOR4 q;
            D3DXVec3Transform(&q, &p, &frame->combined);
            p = D3DXVECTOR3(q.x, q.y, q.z);
        }
        return p;
    }
    // The name of the bone that the vertex's strongest slot stands for.
    std::string StrongestBone(int mesh, const SkinnedVertex& v) const {
        int best = 0;
        for (int j = 1; j < 4; ++j)
            if (v.blendWeights[j] > v.blendWeights[best]) best = j;
        const MeshSkin& skin = loader.meshInfos[mesh].skin;
        if (v.blendIndices[best] >= skin.bones.size()) return "";
        const int bone = skin.bones[v.blendIndices[best]];
        return bone >= 0 ? loader.boneFrames[bone]->Name : "";
    }
};

TEST_F(SkinChain, TwoClustersShareTheirJointsAndEachDeformsItsOwnMesh) {
    const std::string text =
        Joint("j0", "", 0, 0) + Joint("j1", "j0", 2, 2) + Joint("j2", "j1", 2, 4) +
        "createNode transform -n \"a\";\n" + Shape("aShape", "a", "", false) +
        Shape("aShapeOrig", "a", "0 0 0 1 0 0 0 1 0", true) +
        "createNode transform -n \"b\";\n" + Shape("bShape", "b", "", false) +
        Shape("bShapeOrig", "b", "0 4 0 1 4 0 0 5 0", true) +
        "createNode groupParts -n \"groupParts1\";\ncreateNode tweak -n \"tweak1\";\n"
        // Cluster A: influence 0 is j0, 1 is j1; cluster B: influence 0 is j2, 1 is j1.
        "createNode skinCluster -n \"skinA\";\n"
        "\tsetAttr \".wl[0:2].w\" 1 0 1 1 1 1 2 0 0.25 1 0.75;\n"
        "createNode skinCluster -n \"skinB\";\n"
        "\tsetAttr \".wl[0:2].w\" 1 0 1 1 0 1 2 0 0.5 1 0.5;\n"
        "connectAttr \"j0.wm\" \"skinA.ma[0]\";\nconnectAttr \"j1.wm\" \"skinA.ma[1]\";\n"
        "connectAttr \"j2.wm\" \"skinB.ma[0]\";\nconnectAttr \"j1.wm\" \"skinB.ma[1]\";\n"
        "connectAttr \"aShapeOrig.w\" \"groupParts1.ig\";\nconnectAttr \"groupParts1.og\" \"skinA.ip[0].ig\";\n"
        "connectAttr \"skinA.og[0]\" \"aShape.i\";\n"
        "connectAttr \"bShapeOrig.w\" \"tweak1.ip[0].ig\";\nconnectAttr \"tweak1.og[0]\" \"skinB.ip[0].ig\";\n"
        "connectAttr \"skinB.og[0]\" \"bShape.i\";\n";
    Load(text);
    // One bone per joint, however many clusters name it.
    ASSERT_EQ(loader.boneFrames.GetSize(), 3);
    EXPECT_STREQ(loader.boneFrames[0]->Name, "j0");
    EXPECT_STREQ(loader.boneFrames[1]->Name, "j1");
    EXPECT_STREQ(loader.boneFrames[2]->Name, "j2");
    // The two visible shapes, drawn from their Orig shapes; the Orig shapes are not built.
    ASSERT_EQ(loader.meshes.GetSize(), 2);
    EXPECT_EQ(loader.meshInfos[0].name, "aShape");
    EXPECT_EQ(loader.meshInfos[0].input, "aShapeOrig");
    EXPECT_EQ(loader.meshInfos[0].cluster, "skinA");
    EXPECT_EQ(loader.meshInfos[1].cluster, "skinB");
    ASSERT_EQ(loader.unbuiltShapes.size(), 2u);
    EXPECT_EQ(loader.unbuiltShapes[0].hiddenBy, MeshHiddenBy::kIntermediate);

    // Each vertex's strongest influence is the joint its own cluster names.
    for (const SkinnedVertex& v : Vertices(0)) {
        const std::string expected = v.position[0] == 0 && v.position[1] == 0 ? "j0" : "j1";
        EXPECT_EQ(StrongestBone(0, v), expected) << v.position[0] << " " << v.position[1];
    }
    for (const SkinnedVertex& v : Vertices(1)) {
        const std::string expected = v.position[1] == 5 ? "j0" : "j2";
        if (v.position[1] != 5) {
            EXPECT_EQ(StrongestBone(1, v), expected);
        }
    }
    // At the bind pose every vertex lies on its Orig point.
    for (int m = 0; m < 2; ++m) {
        for (const SkinnedVertex& v : Vertices(m)) {
            const D3DXVECTOR3 p = Drawn(m, v);
            EXPECT_NEAR(p.x, v.position[0], 1e-5f);
            EXPECT_NEAR(p.y, v.position[1], 1e-5f);
        }
    }
    // Moving j2 moves the vertices that cluster B binds to it, and nothing of mesh a.
    loader.boneFrames[2]->combined._41 += 10;
    for (const SkinnedVertex& v : Vertices(0)) EXPECT_NEAR(Drawn(0, v).x, v.position[0], 1e-5f);
    for (const SkinnedVertex& v : Vertices(1)) {
        if (v.position[1] == 4) {
            EXPECT_NEAR(Drawn(1, v).x, v.position[0] + 10, 1e-4f);
        }
    }
}

TEST_F(SkinChain, BindPreMatrixAndGeomMatrixAsMayaUsesThem) {
    // The joint stands at y = 1 (its ".bps" too), but the cluster bound it at x = 5 (".pm[0]" is the
    // inverse of that), and the geometry was bound 2 units along z (".gm"), where its transform stands.
    const std::string text =
        Joint("j", "", 1, 1) +
        "createNode transform -n \"m\";\n\tsetAttr \".t\" -type \"double3\" 0 0 2;\n" +
        Shape("mShape", "m", "", false) + Shape("mShapeOrig", "m", "0 0 0 1 0 0 0 1 0", true) +
        "createNode transform -n \"n\";\n" + Shape("nShape", "n", "", false) +
        Shape("nShapeOrig", "n", "0 0 0 1 0 0 0 1 0", true) +
        "createNode skinCluster -n \"withPm\";\n\tsetAttr \".wl[0:2].w\" 1 0 1 1 0 1 1 0 1;\n"
        "\tsetAttr \".pm[0]\" " + Matrix(-5, 0, 0) + ";\n\tsetAttr \".gm\" " + Matrix(0, 0, 2) + ";\n" +
        "createNode skinCluster -n \"withoutPm\";\n\tsetAttr \".wl[0:2].w\" 1 0 1 1 0 1 1 0 1;\n"
        "connectAttr \"j.wm\" \"withPm.ma[0]\";\nconnectAttr \"j.wm\" \"withoutPm.ma[0]\";\n"
        "connectAttr \"mShapeOrig.w\" \"withPm.ip[0].ig\";\nconnectAttr \"withPm.og[0]\" \"mShape.i\";\n"
        "connectAttr \"nShapeOrig.w\" \"withoutPm.ip[0].ig\";\nconnectAttr \"withoutPm.og[0]\" \"nShape.i\";\n";
    Load(text);
    ASSERT_EQ(loader.meshes.GetSize(), 2);
    ASSERT_EQ(loader.boneFrames.GetSize(), 1);
    // p · gm · pm · world · gm⁻¹, placed by the frame: p + (0,0,2) + (-5,0,0) + (0,1,0) - (0,0,2) + (0,0,2).
    for (const SkinnedVertex& v : Vertices(0)) {
        const D3DXVECTOR3 p = Drawn(0, v);
        EXPECT_NEAR(p.x, v.position[0] - 5, 1e-5f);
        EXPECT_NEAR(p.y, v.position[1] + 1, 1e-5f);
        EXPECT_NEAR(p.z, v.position[2] + 2, 1e-5f);
    }
    // Without ".pm" the joint's inverse ".bps" binds it: at rest the mesh lies on its Orig points.
    for (const SkinnedVertex& v : Vertices(1)) {
        const D3DXVECTOR3 p = Drawn(1, v);
        EXPECT_NEAR(p.x, v.position[0], 1e-5f);
        EXPECT_NEAR(p.y, v.position[1], 1e-5f);
        EXPECT_NEAR(p.z, v.position[2], 1e-5f);
    }
}

TEST_F(SkinChain, TheOrigFeedsTheVisibleShapeAndUnusedIntermediatesAreNotDrawn) {
    // No cluster: the chain only tweaks; the visible shape's own points are a stale copy and its
    // ".pt" tweak moves its first point.
    const std::string text =
        "createNode transform -n \"t\";\n\tsetAttr \".t\" -type \"double3\" 10 0 0;\n" +
        Shape("tShape", "t", "7 7 7 8 7 7 7 8 7", false) + "\tsetAttr \".pt[0]\" -type \"float3\" 0 0 3;\n" +
        Shape("tShapeOrig", "t", "0 0 0 1 0 0 0 1 0", true) + Shape("tShapeOrig1", "t", "0 0 0 2 0 0 0 2 0", true) +
        "createNode tweak -n \"tweak1\";\n"
        "connectAttr \"tShapeOrig.w\" \"tweak1.ip[0].ig\";\nconnectAttr \"tweak1.og[0]\" \"tShape.i\";\n";
    Load(text);
    ASSERT_EQ(loader.meshes.GetSize(), 1);
    EXPECT_TRUE(loader.meshInfos[0].Drawn());
    EXPECT_EQ(loader.meshInfos[0].input, "tShapeOrig");
    EXPECT_FALSE(loader.meshInfos[0].skin.Skinned());
    ASSERT_EQ(loader.unbuiltShapes.size(), 2u);
    EXPECT_EQ(loader.unbuiltShapes[1].name, "tShapeOrig1");
    std::vector<std::vector<float>> points;
    for (const SkinnedVertex& v : Vertices(0)) {
        points.push_back({v.position[0], v.position[1], v.position[2]});
        EXPECT_EQ(v.blendWeights[0], 0.0f);  // rigid: its frame places it
        EXPECT_NEAR(Drawn(0, v).x, v.position[0] + 10, 1e-5f);
    }
    std::sort(points.begin(), points.end());
    const std::vector<std::vector<float>> expected = {{0, 0, 3}, {0, 1, 0}, {1, 0, 0}};
    EXPECT_EQ(points, expected);
}

TEST_F(SkinChain, TheTweakDeformerOfTheChainMovesTheInputPointsBeforeTheCluster) {
    // Maya keeps the point tweaks of a deformed shape in the chain's tweak node: ".vl[0].vt[i]"
    // moves point i of the cluster's input. Point 1's offset is written twice (the later one
    // holds); geometry index 1 belongs to another shape; an offset of a missing point is dropped.
    const std::string text =
        Joint("j", "", 0, 0) + "createNode transform -n \"m\";\n" + Shape("mShape", "m", "", false) +
        Shape("mShapeOrig", "m", "0 0 0 1 0 0 0 1 0", true) +
        "createNode tweak -n \"tweak1\";\n"
        "\tsetAttr -s 2 \".vl[0].vt[0:1]\" -type \"float3\" 0 0 -0.5 9 9 9;\n"
        "\tsetAttr \".vl[0].vt[1]\" -type \"float3\" 0 2 0;\n"
        "\tsetAttr \".vl[0].vt[7]\" -type \"float3\" 5 5 5;\n"
        "\tsetAttr \".vl[1].vt[2]\" -type \"float3\" 4 4 4;\n"
        "createNode skinCluster -n \"skin\";\n\tsetAttr \".wl[0:2].w\" 1 0 1 1 0 1 1 0 1;\n"
        "connectAttr \"j.wm\" \"skin.ma[0]\";\n"
        "connectAttr \"mShapeOrig.w\" \"tweak1.ip[0].ig\";\nconnectAttr \"tweak1.og[0]\" \"skin.ip[0].ig\";\n"
        "connectAttr \"skin.og[0]\" \"mShape.i\";\n";
    Load(text);
    ASSERT_EQ(loader.meshes.GetSize(), 1);
    std::vector<std::vector<float>> points;
    for (const SkinnedVertex& v : Vertices(0)) {
        const D3DXVECTOR3 p = Drawn(0, v);
        points.push_back({p.x, p.y, p.z});
        EXPECT_EQ(StrongestBone(0, v), "j");
    }
    std::sort(points.begin(), points.end());
    const std::vector<std::vector<float>> expected = {{0, 0, -0.5f}, {0, 1, 0}, {1, 2, 0}};
    EXPECT_EQ(points, expected);
}

TEST_F(SkinChain, ASkinnedShapesOwnTweaksComeAfterTheSkin) {
    // Maya adds a deformed shape's own ".pt" to what its chain gives: point 1 sits 3 units along z
    // after the skin whatever the joint does; the Orig's own ".pt" is part of its points, before.
    const std::string text =
        Joint("j", "", 0, 0) + "createNode transform -n \"m\";\n" + Shape("mShape", "m", "", false) +
        "\tsetAttr \".pt[1]\" -type \"float3\" 0 0 3;\n" + Shape("mShapeOrig", "m", "0 0 0 1 0 0 0 1 0", true) +
        "\tsetAttr \".pt[2]\" -type \"float3\" 0 1 0;\n"
        "createNode skinCluster -n \"skin\";\n\tsetAttr \".wl[0:2].w\" 1 0 1 1 0 1 1 0 1;\n"
        "connectAttr \"j.wm\" \"skin.ma[0]\";\n"
        "connectAttr \"mShapeOrig.w\" \"skin.ip[0].ig\";\nconnectAttr \"skin.og[0]\" \"mShape.i\";\n";
    Load(text);
    ASSERT_EQ(loader.meshes.GetSize(), 1);
    ASSERT_EQ(loader.boneFrames.GetSize(), 1);
    auto drawnPoints = [&] {
        std::vector<std::vector<float>> points;
        for (const SkinnedVertex& v : Vertices(0)) {
            const D3DXVECTOR3 p = Drawn(0, v);
            auto near = [](float f) { return std::round(f * 1e4f) / 1e4f + 0.0f; };
            points.push_back({near(p.x), near(p.y), near(p.z)});
        }
        std::sort(points.begin(), points.end());
        return points;
    };
    // At the bind pose: the Orig's points, its tweak and the shape's.
    EXPECT_EQ(drawnPoints(), (std::vector<std::vector<float>>{{0, 0, 0}, {0, 2, 0}, {1, 0, 3}}));
    // The joint turned a quarter about y (x goes to -z): the points turn, the shape's tweak does not.
    D3DXMatrixRotationY(&loader.boneFrames[0]->combined, 3.14159265f / 2);
    EXPECT_EQ(drawnPoints(), (std::vector<std::vector<float>>{{0, 0, 0}, {0, 0, 2}, {0, 2, 0}}));
}

TEST_F(SkinChain, AChainWrittenInFeetIsSkinnedInCentimetres) {
    // A scene saved in feet: the Orig's points and ".pt", the tweak node's offsets, the shape's own
    // ".pt", the joint's translation and its curve's keys are feet; the bind matrices centimetres.
    // The points must meet the joint's world in one unit, so that a joint that moves carries them
    // by its own distance (a point kept in feet under a joint in centimetres would stay at the
    // bind pose, and at any other pose move by the joint's motion 30.48 times too far against its
    // size).
    const std::string text =
        "currentUnit -l foot -a degree -t film;\n"
        "createNode joint -n \"j\";\n\tsetAttr \".t\" -type \"double3\" 0 1 0;\n"
        "\tsetAttr \".bps\" " + Matrix(0, 30.48f, 0) + ";\n"
        "createNode transform -n \"m\";\n" + Shape("mShape", "m", "", false) +
        "\tsetAttr \".pt[0]\" -type \"float3\" 0 0 0.5;\n" + Shape("mShapeOrig", "m", "0 1 0 1 1 0 0 2 0", true) +
        "\tsetAttr \".pt[2]\" -type \"float3\" 0 0 1;\n"
        "createNode tweak -n \"tweak1\";\n\tsetAttr \".vl[0].vt[1]\" -type \"float3\" 1 0 0;\n"
        "createNode skinCluster -n \"skin\";\n\tsetAttr \".wl[0:2].w\" 1 0 1 1 0 1 1 0 1;\n"
        "\tsetAttr \".pm[0]\" " + Matrix(0, -30.48f, 0) + ";\n"
        "createNode animCurveTL -n \"j_translateX\";\n\tsetAttr -s 3 \".ktv[0:2]\"  0 0 12 1 24 2;\n"
        "connectAttr \"j_translateX.o\" \"j.tx\";\n"
        "connectAttr \"j.wm\" \"skin.ma[0]\";\n"
        "connectAttr \"mShapeOrig.w\" \"tweak1.ip[0].ig\";\nconnectAttr \"tweak1.og[0]\" \"skin.ip[0].ig\";\n"
        "connectAttr \"skin.og[0]\" \"mShape.i\";\n";
    Load(text);
    ASSERT_EQ(loader.meshes.GetSize(), 1);
    auto drawnPoints = [&] {
        std::vector<std::vector<float>> points;
        for (const SkinnedVertex& v : Vertices(0)) {
            const D3DXVECTOR3 p = Drawn(0, v);
            auto near = [](float f) { return std::round(f * 1e3f) / 1e3f + 0.0f; };
            points.push_back({near(p.x), near(p.y), near(p.z)});
        }
        std::sort(points.begin(), points.end());
        return points;
    };
    // At rest (frame 0): the points in centimetres.
    EXPECT_EQ(drawnPoints(), (std::vector<std::vector<float>>{{0, 30.48f, 15.24f}, {0, 60.96f, 30.48f}, {60.96f, 30.48f, 0}}));
    // Frame 12: the joint one foot along x, and every point with it.
    loader.animationTime = 0.0f;
    loader.UpdateAnimation(0.5f);
    EXPECT_EQ(drawnPoints(),
              (std::vector<std::vector<float>>{{30.48f, 30.48f, 15.24f}, {30.48f, 60.96f, 30.48f}, {91.44f, 30.48f, 0}}));
}

TEST_F(SkinChain, HiddenNodesAndLayersAreNotDrawn) {
    const std::string text =
        "createNode transform -n \"hiddenParent\";\n\tsetAttr \".v\" no;\n"
        "createNode transform -n \"child\" -p \"hiddenParent\";\n" + Shape("childShape", "child", "0 0 0 1 0 0 0 1 0", false) +
        "createNode transform -n \"own\";\n" + Shape("ownShape", "own", "0 0 0 1 0 0 0 1 0", false) +
        "\tsetAttr \".v\" no;\n"
        "createNode transform -n \"inOff\";\n" + Shape("inOffShape", "inOff", "0 0 0 1 0 0 0 1 0", false) +
        "createNode transform -n \"inOn\";\n" + Shape("inOnShape", "inOn", "0 0 0 1 0 0 0 1 0", false) +
        "createNode transform -n \"shown\";\n\tsetAttr \".v\" yes;\n" + Shape("shownShape", "shown", "0 0 0 1 0 0 0 1 0", false) +
        "createNode displayLayer -n \"off\";\n\tsetAttr \".v\" no;\n"
        "createNode displayLayer -n \"on\";\n"
        "connectAttr \"off.di\" \"inOff.do\";\nconnectAttr \"on.di\" \"inOn.do\";\n";
    Load(text);
    ASSERT_EQ(loader.meshes.GetSize(), 5);
    const MeshHiddenBy expected[] = {MeshHiddenBy::kVisibility, MeshHiddenBy::kVisibility, MeshHiddenBy::kLayer,
                                     MeshHiddenBy::kNone, MeshHiddenBy::kNone};
    for (int m = 0; m < 5; ++m) EXPECT_EQ(loader.meshInfos[m].hiddenBy, expected[m]) << m;
}

}  // namespace
