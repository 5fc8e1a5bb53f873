// Tests of frame rendering against a recording effect: the order and values of the parameter writes,
// the subsets drawn per mesh and material, the mesh matrices and the palette.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "gfx/Mesh.h"
#include "nodes/Material.h"
#include "skeleton/FrameTree.h"
#include "system/TextConversion.h"
#include "tests/support/TempFolder.h"
#include "viewer/RecordingEffect.h"
#include "viewer/SceneMirror.h"
#include "viewer/TechniqueChoice.h"
#include "viewer/ViewerApp.h"

namespace {

ID3DXMesh* MakeMesh(IDirect3DDevice9* device) {
    const D3DVERTEXELEMENT9 declaration[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXCreateMesh(1, 3, D3DXMESH_32BIT | D3DXMESH_MANAGED, declaration, device, &mesh), S_OK);
    return mesh;
}

Material* MakeMaterial(float level) {
    auto* material = new Material{};
    for (int c = 0; c < 3; ++c) {
        material->ambient[c] = level;
        material->diffuse[c] = level + 0.1f;
        material->specular[c] = level + 0.2f;
    }
    material->specularPower = 20;
    material->opacity = 1.0f - level;
    return material;
}

struct FrameRender : ::testing::Test {
    IDirect3DDevice9 device;
    RecordingEffect effect;
    ViewerApp app;

    void SetUp() override {
        app.device = &device;
        app.effect = &effect;
        TakeEffectHandles(&effect, &app.handles);
        app.camera.SetProjParams(0.7853982f, 640.0f / 480.0f, 0.1f, 10000.0f);
        app.camera.SetWindow(640, 480, 0.9f);
        app.camera.Reset();
        const D3DXVECTOR3 eye(0, 0, 400), at(0, 0, 0);
        app.camera.SetViewParams(&eye, &at);
        app.camera.FrameMove(0.0f);
    }
    void TearDown() override {
        app.Scene().Clear();
        app.effect = nullptr;
    }
    void Render() {
        effect.calls.clear();
        OnFrameRender(&device, 12.5, 0.02f, &app);
    }
    std::vector<std::string> Ops() const {
        std::vector<std::string> ops;
        for (const auto& c : effect.calls) ops.push_back(c.name.empty() ? c.op : c.op + " " + c.name);
        return ops;
    }
};

const std::vector<std::string> kPerFrame = {"SetMatrix VIEWPROJECTION"};
const std::vector<std::string> kPerMesh = {"SetMatrix WorldView", "SetMatrix WorldViewProjection"};

std::vector<std::string> SubsetOps(const std::string& technique) {
    return {"SetValue Ambient", "SetValue Diffuse", "SetValue Specular", "SetTexture Texture", "SetFloat Opacity",
            "SetInt SpecularPower", "SetMatrixArray amPalette", "SetTechnique " + technique, "Begin",
            "BeginPass", "EndPass", "End"};
}

void ExpectMatrix(const std::vector<float>& values, const D3DXMATRIX& m) {
    ASSERT_EQ(values.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(values[i], (&m.m[0][0])[i]) << "element " << i;
}

TEST_F(FrameRender, WithoutASceneOnlyThePerFrameParametersAreWritten) {
    Render();
    EXPECT_EQ(Ops(), kPerFrame);
    D3DXMATRIX viewProj;
    D3DXMatrixMultiply(&viewProj, app.camera.GetViewMatrix(), app.camera.GetProjMatrix());
    ExpectMatrix(effect.calls[0].values, viewProj);
}

TEST_F(FrameRender, EverySubsetOfEveryMeshIsDrawnWithItsMaterialInListOrder) {
    CSceneLoader& scene = app.Scene();
    // Mesh 0 placed by a frame, mesh 1 missing, mesh 2 without a frame entry.
    SceneFrame* frame = CreateSceneFrame(u"placed");
    scene.rootFrame = frame;
    D3DXMatrixTranslation(&frame->combined, 5, 6, 7);
    scene.meshes.Add(MakeMesh(&device));
    scene.meshes.Add(nullptr);
    scene.meshes.Add(MakeMesh(&device));
    scene.meshFrames.Add(frame);
    scene.meshFrames.Add(nullptr);
    for (float level : {0.1f, 0.2f, 0.3f}) scene.materials.Add(MakeMaterial(level));
    ChooseTechniques(scene, &effect);
    effect.passCount = 2;

    Render();
    std::vector<std::string> expected = kPerFrame;
    for (int mesh = 0; mesh < 3; ++mesh) {
        expected.insert(expected.end(), kPerMesh.begin(), kPerMesh.end());
        if (mesh == 1) continue;
        for (int material = 0; material < 3; ++material) {
            std::vector<std::string> subset = SubsetOps("NoSpecular");
            subset.insert(subset.begin() + 11, {"BeginPass", "EndPass"});  // two passes
            expected.insert(expected.end(), subset.begin(), subset.end());
        }
    }
    EXPECT_EQ(Ops(), expected);

    // Per mesh WorldView and WorldViewProjection, each with the mesh's frame in front when it has
    // one. With the camera neither turned nor moved since the load, the world matrix is the mirror
    // alone: x scaled by -1, so that the right-handed scene shows as Maya's front view does.
    const auto matrices = effect.CallsOf("SetMatrix");
    ASSERT_EQ(matrices.size(), 1u + 3u * 2u);
    D3DXMATRIX world;
    D3DXMatrixScaling(&world, -1.0f, 1.0f, 1.0f);
    D3DXMATRIX worldView, wvp;
    D3DXMatrixMultiply(&worldView, &world, app.camera.GetViewMatrix());
    D3DXMatrixMultiply(&wvp, &worldView, app.camera.GetProjMatrix());
    for (int mesh = 0; mesh < 3; ++mesh) {
        const D3DXMATRIX* unplaced[] = {&worldView, &wvp};
        for (int k = 0; k < 2; ++k) {
            D3DXMATRIX expectedMatrix = *unplaced[k];
            if (mesh == 0) D3DXMatrixMultiply(&expectedMatrix, &frame->combined, unplaced[k]);
            SCOPED_TRACE("mesh " + std::to_string(mesh) + " matrix " + kPerMesh[k]);
            ExpectMatrix(matrices[1 + 2 * mesh + k].values, expectedMatrix);
        }
    }

    // Each subset block writes its own material's values; a scene without bones a palette of none.
    const auto ambient = effect.CallsOf("SetValue");
    EXPECT_FLOAT_EQ(ambient[0].values[0], 0.1f);
    EXPECT_FLOAT_EQ(ambient[3 * 2].values[0], 0.3f);
    const auto opacity = effect.CallsOf("SetFloat");
    EXPECT_FLOAT_EQ(opacity[1].values[0], 0.8f);
    for (const auto& palette : effect.CallsOf("SetMatrixArray")) {
        EXPECT_EQ(palette.count, 0u);
        EXPECT_EQ(palette.pointer, nullptr);
    }
    const auto passes = effect.CallsOf("BeginPass");
    ASSERT_EQ(passes.size(), 12u);
    EXPECT_EQ(passes[0].count, 0u);
    EXPECT_EQ(passes[1].count, 1u);
}

TEST_F(FrameRender, EachMeshWritesItsOwnPaletteAndHiddenMeshesAreNotDrawn) {
    CSceneLoader& scene = app.Scene();
    SceneFrame* root = CreateSceneFrame(u"bone");
    scene.rootFrame = root;
    D3DXMatrixIdentity(&root->inverseBind);
    D3DXMatrixTranslation(&root->combined, 1, 2, 3);
    for (int m = 0; m < 3; ++m) {
        scene.meshes.Add(MakeMesh(&device));
        scene.meshFrames.Add(nullptr);
    }
    scene.materials.Add(MakeMaterial(0.5f));
    scene.materials.Add(MakeMaterial(0.6f));
    scene.boneFrames.Add(root);
    scene.boneMatrices = new D3DXMATRIX[1];
    // Mesh 0: two slots on the one bone, the second bound 10 units along x with the geometry bound
    // at y = 1 (geomMatrix); mesh 1: rigid; mesh 2: hidden.
    scene.meshInfos.resize(3);
    MeshSkin& skin = scene.meshInfos[0].skin;
    skin.bones = {0, 0};
    skin.bind.resize(2);
    D3DXMATRIX geom, pre;
    D3DXMatrixTranslation(&geom, 0, 1, 0);
    D3DXMatrixIdentity(&skin.bind[0]);
    D3DXMatrixTranslation(&pre, -10, 0, 0);
    D3DXMatrixMultiply(&skin.bind[1], &geom, &pre);
    D3DXMatrixTranslation(&skin.unbind, 0, -1, 0);
    scene.meshInfos[2].hiddenBy = MeshHiddenBy::kLayer;
    ChooseTechniques(scene, &effect);

    Render();
    const auto palettes = effect.CallsOf("SetMatrixArray");
    ASSERT_EQ(palettes.size(), 4u);  // two subsets of each drawn mesh; none for the hidden one
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(palettes[k].count, 2u);
        EXPECT_EQ(palettes[k].pointer, skin.palette.data());
        EXPECT_EQ(palettes[2 + k].count, 0u);
    }
    ASSERT_EQ(skin.palette.size(), 2u);
    // bind · combined · unbind: (0, 1, 0) + (-10, 0, 0) + (1, 2, 3) + (0, -1, 0).
    EXPECT_FLOAT_EQ(skin.palette[1]._41, -9.0f);
    EXPECT_FLOAT_EQ(skin.palette[1]._42, 2.0f);
    EXPECT_FLOAT_EQ(skin.palette[1]._43, 3.0f);
    EXPECT_FLOAT_EQ(skin.palette[0]._42, 1.0f);
    for (const auto& technique : effect.CallsOf("SetTechnique")) EXPECT_EQ(technique.name, "SmoothSkin");
}

// The mirror turns windings over: while the scene is drawn the cull mode culls the faces it would
// cull unmirrored, and the device has its own cull mode again afterwards.
TEST_F(FrameRender, TheMirroredSceneIsCulledLikeTheUnmirroredOne) {
    struct Case {
        DWORD cull, mirrored;
    } cases[] = {{D3DCULL_NONE, D3DCULL_NONE}, {D3DCULL_CW, D3DCULL_CCW}, {D3DCULL_CCW, D3DCULL_CW}};
    for (const Case& c : cases) EXPECT_EQ(MirroredCullMode(c.cull), c.mirrored) << c.cull;
    app.Scene().meshes.Add(MakeMesh(&device));
    app.Scene().meshFrames.Add(nullptr);
    app.Scene().materials.Add(MakeMaterial(0.5f));
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Render();
    EXPECT_EQ(device.GetRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
}

TEST(TechniqueChoice, FollowsBonesThenTexture) {
    struct Case {
        bool bones, texture;
        const char* name;
    };
    for (const Case& c : {Case{true, true, "SmoothSkin"}, Case{true, false, "SmoothSkin"},
                          Case{false, true, "TexturedNoSpecular"}, Case{false, false, "NoSpecular"}})
        EXPECT_STREQ(TechniqueName(c.bones, c.texture), c.name) << c.bones << c.texture;
}

TEST(TechniqueChoice, WithoutBonesOnlyTexturedMaterialsUseTheTexturedTechnique) {
    IDirect3DDevice9 device;
    RecordingEffect effect;
    CSceneLoader scene;
    for (float level : {0.1f, 0.2f, 0.3f}) scene.materials.Add(MakeMaterial(level));
    const std::u16string texture = BytesToWide(QUORLIN_BINARY_DIR "/samples/sample.png");
    ASSERT_EQ(D3DXCreateTextureFromFileW(&device, texture.c_str(), &scene.materials[1]->texture), S_OK);
    ChooseTechniques(scene, &effect);
    EXPECT_EQ(effect.NameOf(scene.materials[0]->technique), "NoSpecular");
    EXPECT_EQ(effect.NameOf(scene.materials[1]->technique), "TexturedNoSpecular");
    EXPECT_EQ(effect.NameOf(scene.materials[2]->technique), "NoSpecular");
    SceneFrame* bone = CreateSceneFrame(u"bone");
    scene.rootFrame = bone;
    scene.boneFrames.Add(bone);
    ChooseTechniques(scene, &effect);
    for (Material* material : scene.materials) EXPECT_EQ(effect.NameOf(material->technique), "SmoothSkin");
}

TEST(TechniqueChoice, AMissingTechniqueGivesANullHandle) {
    RecordingEffect effect({"SmoothSkin"});
    CSceneLoader scene;
    scene.materials.Add(MakeMaterial(0.1f));
    scene.materials[0]->technique = &effect;  // anything: it is rewritten
    ChooseTechniques(scene, &effect);
    EXPECT_EQ(scene.materials[0]->technique, nullptr);
    ChooseTechniques(scene, nullptr);
    EXPECT_EQ(scene.materials[0]->technique, nullptr);
}

// A loaded scene whose triangle's shading group has no material: after the subsets of the scene's
// materials, that subset is drawn with the default material and its technique.
TEST_F(FrameRender, SubsetsWithoutAMaterialDrawWithTheDefaultMaterial) {
    const TempFolder temp{"quorlin-default-material"};
    const std::filesystem::path file = temp.File("scene.ma");
    std::ofstream(file, std::ios::binary)
        << "createNode transform -n \"t\";\ncreateNode mesh -n \"tShape\" -p \"t\";\n"
           "\tsetAttr -s 4 \".vt[0:3]\" 0 0 0 1 0 0 1 1 0 0 1 0;\n"
           "\tsetAttr -s 5 \".ed[0:4]\" 0 1 0 1 2 0 2 0 0 2 3 0 3 0 0;\n"
           "\tsetAttr -s 2 -ch 6 \".fc[0:1]\" -type \"polyFaces\" f 3 0 1 2 f 3 -3 3 4;\n"
           "\tsetAttr \".iog[0].og[1].gcl\" -type \"componentList\" 1 \"f[1]\";\n"
           "createNode phong -n \"p\";\n\tsetAttr \".c\" -type \"float3\" 1 0 0;\n"
           "createNode shadingEngine -n \"pSG\";\ncreateNode shadingEngine -n \"emptySG\";\n"
           "connectAttr \"p.oc\" \"pSG.ss\";\nconnectAttr \"tShape.iog.og[0]\" \"pSG.dsm\" -na;\n"
           "connectAttr \"tShape.iog.og[1]\" \"emptySG.dsm\" -na;\n";
    ASSERT_EQ(app.Scene().Load(&device, BytesToWide(file.string()).c_str()), S_OK);
    ASSERT_EQ(app.Scene().meshes.GetSize(), 1);
    ChooseTechniques(app.Scene(), &effect);
    Render();
    std::vector<std::string> expected = kPerFrame;
    expected.insert(expected.end(), kPerMesh.begin(), kPerMesh.end());
    for (int subset = 0; subset < 2; ++subset) {
        const std::vector<std::string> ops = SubsetOps("NoSpecular");
        expected.insert(expected.end(), ops.begin(), ops.end());
    }
    EXPECT_EQ(Ops(), expected);
    const auto diffuse = effect.CallsOf("SetValue");
    ASSERT_EQ(diffuse.size(), 2u * 3u);
    EXPECT_EQ(diffuse[1].values, (std::vector<float>{1, 0, 0}));        // the phong
    EXPECT_EQ(diffuse[4].values, (std::vector<float>{0.4f, 0.4f, 0.4f}));  // the default material
}

}  // namespace
