// Tests of the forms Maya writes beyond the plain statements, through whole loads of small scenes in
// Maya's syntax: compact weights, vertex tweaks, rotate order, DAG paths for frames, meshes and
// bones, lambert and the default material, and binary files; each beside the scene without the form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "gfx/Mesh.h"
#include "nodes/GroupMaterial.h"
#include "nodes/Material.h"
#include "nodes/SkinnedVertex.h"
#include "scene/CSceneLoader.h"
#include "scene/SceneFileTest.h"
#include "skeleton/FrameTree.h"
#include "skeleton/SceneFrame.h"
#include "system/TextConversion.h"

namespace {

// A triangle under transform "t", its edges hard, its face written with "-ch" as Maya does.
const std::string kTriangle =
    "createNode transform -n \"t\";\n"
    "createNode mesh -n \"tShape\" -p \"t\";\n"
    "\tsetAttr -s 3 \".vt[0:2]\"  0 0 0 1 0 0 0 1 0;\n"
    "\tsetAttr -s 3 \".ed[0:2]\"  0 1 0 1 2 0 2 0 0;\n"
    "\tsetAttr -s 1 -ch 3 \".fc[0]\" -type \"polyFaces\" \n\t\tf 3 0 1 2;\n";

class MayaFormsLoad : public SceneFileTest {
protected:
    HRESULT Load(const std::string& text) { return LoadText(text); }
    std::vector<SkinnedVertex> Vertices(int mesh) const {
        const std::vector<BYTE>& bytes = loader.meshes[mesh]->Vertices();
        std::vector<SkinnedVertex> out(bytes.size() / sizeof(SkinnedVertex));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(SkinnedVertex));
        return out;
    }
    // The mesh's distinct vertex positions, sorted.
    std::vector<std::vector<float>> Positions(int mesh) const {
        std::vector<std::vector<float>> out;
        for (const SkinnedVertex& v : Vertices(mesh)) out.push_back({v.position[0], v.position[1], v.position[2]});
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    std::vector<DWORD> Subsets(int mesh) const {
        std::vector<DWORD> out;
        for (const D3DXATTRIBUTERANGE& r : loader.meshes[mesh]->AttributeTable()) out.push_back(r.AttribId);
        return out;
    }
    SceneFrame* Frame(const char* name) const { return FindFrame(loader.rootFrame, BytesToWide(name)); }
};

TEST_F(MayaFormsLoad, CompactWeightsGiveTheSameSkinAsThePerVertexForm) {
    const std::string skin =
        kTriangle +
        "createNode joint -n \"j0\";\ncreateNode joint -n \"j1\" -p \"j0\";\n"
        "createNode skinCluster -n \"skinCluster1\";\n\tsetAttr -s 3 \".wl\";\n";
    const std::string connections = "connectAttr \"j0.wm\" \"skinCluster1.ma[0]\";\n"
                                    "connectAttr \"j1.wm\" \"skinCluster1.ma[1]\";\n"
                                    "connectAttr \"skinCluster1.og[0]\" \"tShape.i\";\n";
    const std::string compact = "\tsetAttr \".wl[0:2].w\"\n\t\t1 0 1\n\t\t2 0 0.25 1 0.75\n\t\t1 1 1;\n";
    const std::string perVertex = "\tsetAttr \".wl[0].w[0]\" 1;\n\tsetAttr -s 2 \".wl[1].w[0:1]\" 0.25 0.75;\n"
                                  "\tsetAttr \".wl[2].w[1]\" 1;\n";
    ASSERT_EQ(Load(skin + compact + connections), S_OK);
    ASSERT_EQ(loader.meshes.GetSize(), 1);
    const std::vector<SkinnedVertex> fromCompact = Vertices(0);
    ASSERT_EQ(fromCompact.size(), 3u);
    for (const SkinnedVertex& v : fromCompact) EXPECT_GT(v.blendWeights[0] + v.blendWeights[1], 0.99f);
    ASSERT_EQ(Load(skin + perVertex + connections), S_OK);
    const std::vector<SkinnedVertex> fromPerVertex = Vertices(0);
    ASSERT_EQ(fromPerVertex.size(), fromCompact.size());
    EXPECT_EQ(std::memcmp(fromPerVertex.data(), fromCompact.data(), fromCompact.size() * sizeof(SkinnedVertex)), 0);
    EXPECT_EQ(loader.boneFrames.GetSize(), 2);
}

TEST_F(MayaFormsLoad, VertexTweaksMoveTheirVertices) {
    ASSERT_EQ(Load(kTriangle), S_OK);
    EXPECT_EQ(Positions(0), (std::vector<std::vector<float>>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}));
    // Tweaks may come before the vertices (Maya 7 writes them so); a tweak set twice keeps the last
    // value; a tweak of a vertex that does not exist is dropped.
    ASSERT_EQ(Load("createNode transform -n \"t\";\ncreateNode mesh -n \"tShape\" -p \"t\";\n"
                   "\tsetAttr -s 2 \".pt\";\n\tsetAttr \".pt[1]\" -type \"float3\" 5 5 5 ;\n"
                   "\tsetAttr \".pt[1:2]\" -type \"float3\" 0.5 0 0  0 0 2;\n"
                   "\tsetAttr \".pt[7]\" -type \"float3\" 9 9 9 ;\n" +
                   kTriangle.substr(kTriangle.find("\tsetAttr -s 3 \".vt"))),
              S_OK);
    EXPECT_EQ(Positions(0), (std::vector<std::vector<float>>{{0, 0, 0}, {0, 1, 2}, {1.5f, 0, 0}}));
}

TEST_F(MayaFormsLoad, RotateOrderOrdersTheRestRotationAndPlayback) {
    const std::string joint = "createNode joint -n \"j\";\n\tsetAttr \".r\" -type \"double3\" 90 0 90 ;\n";
    const std::string curve = "createNode animCurveTA -n \"j_rotateY\";\n\tsetAttr -s 1 \".ktv[0]\" 0 90;\n"
                              "connectAttr \"j_rotateY.o\" \"j.ry\";\n";
    const D3DXVECTOR3 one(1, 1, 1), rest(1.5707963f, 0, 1.5707963f), keyed(1.5707963f, 1.5707963f, 1.5707963f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (int order = 0; order < 6; ++order) {
        SCOPED_TRACE(order);
        ASSERT_EQ(Load(joint + "\tsetAttr \".ro\" " + std::to_string(order) + ";\n" + curve), S_OK);
        SceneFrame* j = Frame("j");
        ASSERT_NE(j, nullptr);
        D3DXMATRIX expected;
        ComposeLocalMatrix(&expected, one, rest, identity, order);
        for (int e = 0; e < 16; ++e) EXPECT_NEAR(j->TransformationMatrix.m[e / 4][e % 4], expected.m[e / 4][e % 4], 1e-6);
        loader.UpdateAnimation(0.1f);
        ComposeLocalMatrix(&expected, one, keyed, identity, order);
        for (int e = 0; e < 16; ++e) EXPECT_NEAR(j->TransformationMatrix.m[e / 4][e % 4], expected.m[e / 4][e % 4], 1e-6);
    }
    // Without ".ro", and with a value that is no rotate order, the order is xyz.
    for (const char* value : {"", "\tsetAttr \".ro\" yes;\n", "\tsetAttr \".ro\" 7;\n"}) {
        ASSERT_EQ(Load(joint + value), S_OK);
        EXPECT_EQ(Frame("j")->rotateOrder, 0) << value;
    }
}

TEST(RotateOrder, EachOrderAppliesItsRotationsInTurn) {
    // Order k names the axes in the order they turn a point: xyz, yzx, zxy, xzy, yxz, zyx.
    const char* names[6] = {"xyz", "yzx", "zxy", "xzy", "yxz", "zyx"};
    const D3DXVECTOR3 angles(0.3f, -0.7f, 1.1f), one(1, 1, 1);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (int order = 0; order < 6; ++order) {
        D3DXMATRIX m, step;
        ComposeLocalMatrix(&m, one, angles, identity, order);
        D3DXVECTOR3 p(0.2f, 0.5f, -0.9f), q;
        D3DXVec3TransformCoord(&q, &p, &m);
        for (const char* axis = names[order]; *axis; ++axis) {
            if (*axis == 'x') D3DXMatrixRotationX(&step, angles.x);
            if (*axis == 'y') D3DXMatrixRotationY(&step, angles.y);
            if (*axis == 'z') D3DXMatrixRotationZ(&step, angles.z);
            D3DXVec3TransformCoord(&p, &p, &step);
        }
        EXPECT_NEAR(q.x, p.x, 1e-5) << names[order];
        EXPECT_NEAR(q.y, p.y, 1e-5) << names[order];
        EXPECT_NEAR(q.z, p.z, 1e-5) << names[order];
    }
}

TEST_F(MayaFormsLoad, DagPathsPlaceFramesMeshesAndBones) {
    // Two rigs with the same joint and mesh names: Maya names them by paths.
    const std::string rig =
        "createNode transform -n \"r1\";\n"
        "createNode joint -n \"hip\" -p \"r1\";\n"
        "createNode joint -n \"knee\" -p \"|r1|hip\";\n"
        "createNode transform -n \"r2\";\n\tsetAttr \".t\" -type \"double3\" 10 0 0 ;\n"
        "createNode joint -n \"hip\" -p \"r2\";\n"
        "createNode joint -n \"knee\" -p \"|r2|hip\";\n"
        "createNode transform -n \"body\" -p \"|r2|hip|knee\";\n"
        "createNode mesh -n \"bodyShape\" -p \"r2|hip|knee|body\";\n"
        "\tsetAttr -s 3 \".vt[0:2]\"  0 0 0 1 0 0 0 1 0;\n"
        "\tsetAttr -s 3 \".ed[0:2]\"  0 1 0 1 2 0 2 0 0;\n"
        "\tsetAttr -s 1 -ch 3 \".fc[0]\" -type \"polyFaces\" f 3 0 1 2;\n"
        "createNode skinCluster -n \"skinCluster1\";\n"
        "connectAttr \"|r1|hip|knee.wm\" \"skinCluster1.ma[0]\";\n"
        "connectAttr \"|r1|hip.wm\" \"skinCluster1.ma[1]\";\n";
    ASSERT_EQ(Load(rig), S_OK);
    SceneFrame* r2 = Frame("r2");
    ASSERT_NE(r2, nullptr);
    SceneFrame* hip2 = r2->FirstChild();
    ASSERT_NE(hip2, nullptr);
    SceneFrame* knee2 = hip2->FirstChild();
    ASSERT_NE(knee2, nullptr);
    EXPECT_STREQ(knee2->Name, "knee");
    ASSERT_NE(knee2->FirstChild(), nullptr);
    EXPECT_STREQ(knee2->FirstChild()->Name, "body");
    ASSERT_EQ(loader.meshFrames.GetSize(), 1);
    EXPECT_EQ(loader.meshFrames[0], knee2->FirstChild());
    // The bones are the frames of the connected joints (r1's), not the frames that a search for their
    // names meets first (r2's).
    SceneFrame* hip1 = Frame("r1")->FirstChild();
    ASSERT_NE(hip1, nullptr);
    ASSERT_EQ(loader.boneFrames.GetSize(), 2);
    EXPECT_EQ(loader.boneFrames[0], hip1->FirstChild());
    EXPECT_EQ(loader.boneFrames[1], hip1);
    EXPECT_EQ(Frame("hip"), hip2);
    EXPECT_EQ(Frame("knee"), knee2);

    // Without paths, a parent name finds the frame of that name that the search from the root meets
    // first (r2's hip: a later sibling's subtree comes before an earlier frame's children), as always.
    ASSERT_EQ(Load("createNode transform -n \"r1\";\ncreateNode joint -n \"hip\" -p \"r1\";\n"
                   "createNode transform -n \"r2\";\ncreateNode joint -n \"hip\" -p \"r2\";\n"
                   "createNode joint -n \"knee\" -p \"hip\";\n"),
              S_OK);
    ASSERT_NE(Frame("knee"), nullptr);
    EXPECT_EQ(Frame("r2")->FirstChild()->FirstChild(), Frame("knee"));
    EXPECT_EQ(Frame("r1")->FirstChild()->FirstChild(), nullptr);
}

TEST_F(MayaFormsLoad, LambertIsAMaterialAndSubsetsWithoutOneDrawWithTheDefault) {
    const std::string materials =
        "createNode phong -n \"p\";\n"
        "createNode lambert -n \"lambert2\";\n\tsetAttr \".c\" -type \"float3\" 0.1 0.2 0.3 ;\n"
        "createNode blinn -n \"b\";\n"
        "createNode shadingEngine -n \"lambert2SG\";\n"
        "connectAttr \"lambert2.oc\" \"lambert2SG.ss\";\n";
    ASSERT_EQ(Load(kTriangle + materials + "connectAttr \"tShape.iog\" \"lambert2SG.dsm\" -na;\n"), S_OK);
    ASSERT_EQ(loader.materials.GetSize(), 3);
    EXPECT_EQ(loader.materials[1]->diffuse[0], 0.1f);
    EXPECT_EQ(loader.materials[1]->diffuse[2], 0.3f);
    EXPECT_EQ(Subsets(0), (std::vector<DWORD>{1}));
    EXPECT_EQ(loader.DefaultMaterialFor(1), nullptr);

    // A shading group without material: its faces draw with the default material.
    ASSERT_EQ(Load(kTriangle + "createNode shadingEngine -n \"sg\";\nconnectAttr \"tShape.iog\" \"sg.dsm\" -na;\n"),
              S_OK);
    EXPECT_EQ(Subsets(0), (std::vector<DWORD>{kDefaultMaterialAttribute}));
    const Material* fallback = loader.DefaultMaterialFor(kDefaultMaterialAttribute);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback, &loader.defaultMaterial);
    EXPECT_EQ(std::vector<float>(fallback->diffuse, fallback->diffuse + 3), (std::vector<float>{0.4f, 0.4f, 0.4f}));
    EXPECT_EQ(fallback->texture, nullptr);
    EXPECT_EQ(fallback->opacity, 1.0f);

    // Maya's default shading group is never declared, yet it is lambert1's group: a shape on it
    // draws with the default material, also where the file has materials of its own (which it
    // would take by its group number, 0, were it unconnected), with or without the root
    // namespace's ":", and whether the group is named as the connection's source or destination.
    for (const std::string& extra : {std::string(), materials}) {
        for (const char* connection : {"connectAttr \"tShape.iog\" \":initialShadingGroup.dsm\" -na;\n",
                                       "connectAttr \"tShape.iog\" \"initialShadingGroup.dsm\" -na;\n",
                                       "connectAttr \":initialShadingGroup.msg\" \"tShape.iog\" -na;\n"}) {
            ASSERT_EQ(Load(kTriangle + extra + connection), S_OK) << connection;
            EXPECT_EQ(Subsets(0), (std::vector<DWORD>{kDefaultMaterialAttribute})) << extra << connection;
            EXPECT_EQ(loader.DefaultMaterialFor(kDefaultMaterialAttribute), &loader.defaultMaterial);
        }
    }
    // Faces of one object group on it, the others on a material's group.
    ASSERT_EQ(Load(kTriangle + materials +
                   "connectAttr \"tShape.iog.og[0]\" \":initialShadingGroup.dsm\" -na;\n"
                   "connectAttr \"tShape.iog.og[1]\" \"lambert2SG.dsm\" -na;\n"),
              S_OK);
    EXPECT_EQ(Subsets(0), (std::vector<DWORD>{kDefaultMaterialAttribute}));
    // An unconnected group still draws as the material of its number: with no material 0 in the
    // scene, the default material; with one, that one.
    ASSERT_EQ(Load(kTriangle), S_OK);
    EXPECT_EQ(Subsets(0), (std::vector<DWORD>{0}));
    EXPECT_EQ(loader.DefaultMaterialFor(0), &loader.defaultMaterial);
    ASSERT_EQ(Load(kTriangle + materials), S_OK);
    EXPECT_EQ(loader.DefaultMaterialFor(0), nullptr);
    EXPECT_EQ(loader.DefaultMaterialFor(2), nullptr);
    EXPECT_EQ(loader.DefaultMaterialFor(3), &loader.defaultMaterial);

    // Only a load that succeeded draws with it.
    loader.Clear();
    EXPECT_EQ(loader.DefaultMaterialFor(kDefaultMaterialAttribute), nullptr);
    EXPECT_EQ(loader.Load(&device, u"/nonexistent/quorlin/none.ma") < 0, true);
    EXPECT_EQ(loader.DefaultMaterialFor(kDefaultMaterialAttribute), nullptr);
}

TEST_F(MayaFormsLoad, MayaBinaryFilesAreRefusedUnread) {
    for (const char* header : {"FOR4", "FOR8"}) {
        // A text that would load were it not for its first four bytes.
        EXPECT_EQ(Load(std::string(header) + "\n" + kTriangle), E_FAIL) << header;
        EXPECT_EQ(loader.rootFrame, nullptr);
        EXPECT_EQ(loader.meshes.GetSize(), 0);
    }
    // Four other letters are just a word that the reader drops.
    ASSERT_EQ(Load("FORM\n" + kTriangle), S_OK);
    EXPECT_EQ(loader.meshes.GetSize(), 1);
}

}  // namespace
