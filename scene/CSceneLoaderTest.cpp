// Tests of the scene loader on small scene files written to a temporary folder: the loaded frames and
// materials, texture search, sharing and release, the working directory, and failures.
#include "scene/CSceneLoader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <OpenImageIO/imageio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/MediaSearch.h"
#include "gfx/Device.h"
#include "gfx/Mesh.h"
#include "gfx/Texture.h"
#include "nodes/Material.h"
#include "nodes/SkinnedVertex.h"
#include "scene/SceneFileTest.h"
#include "skeleton/Palette.h"
#include "skeleton/SceneFrame.h"
#include "skeleton/TestFrames.h"
#include "system/CurrentDirectory.h"
#include "system/TextConversion.h"

namespace fs = std::filesystem;

namespace {

class Loader : public SceneFileTest {
protected:
    void SetUp() override { GetCurrentDirectoryW(&startDirectory); }
    void TearDown() override {
        SceneFileTest::TearDown();
        SetCurrentDirectoryW(startDirectory);
    }
    // An image whose width tells where it was found.
    void WriteImage(const std::string& relative, int width) {
        fs::path path = folder / relative;
        fs::create_directories(path.parent_path());
        std::vector<unsigned char> pixels(width * 2 * 3, 128);
        auto out = OIIO::ImageOutput::create(path.string());
        ASSERT_TRUE(out);
        OIIO::ImageSpec spec(width, 2, 3, OIIO::TypeDesc::UINT8);
        ASSERT_TRUE(out->open(path.string(), spec) && out->write_image(OIIO::TypeDesc::UINT8, pixels.data()) && out->close());
    }
    static std::u16string Wide(const fs::path& path) { return BytesToWide(path.string()); }
    std::u16string CurrentDirectory() {
        std::u16string d;
        GetCurrentDirectoryW(&d);
        return d;
    }
    // One material per texture name, each with its own file statement right after it.
    static std::string MaterialsWithTextures(const std::vector<std::string>& names) {
        std::string text;
        for (size_t i = 0; i < names.size(); ++i) {
            text += "createNode phong -n \"m" + std::to_string(i) + "\";\n";
            if (!names[i].empty()) {
                text += "createNode file -n \"f" + std::to_string(i) + "\";\n  setAttr \".ftn\" -type \"string\" \"" +
                        names[i] + "\";\n";
            }
        }
        return text;
    }
    void ExpectEmpty() {
        EXPECT_EQ(loader.rootFrame, nullptr);
        EXPECT_EQ(loader.materials.GetSize(), 0);
        EXPECT_EQ(loader.meshes.GetSize(), 0);
        EXPECT_EQ(loader.meshFrames.GetSize(), 0);
        EXPECT_EQ(loader.boneFrames.GetSize(), 0);
        EXPECT_EQ(loader.boneMatrices, nullptr);
    }

    std::u16string startDirectory;
};

TEST_F(Loader, FramesMaterialsAndPlayback) {
    fs::path scene = Write("scenes/walk.ma",
        "//Maya ASCII 2018 scene\n"
        "requires maya \"2018\";\n"
        "createNode transform -n \"group\";\n"
        "  setAttr \".t\" -type \"double3\" 1 2 3;\n"
        "createNode joint -n \"hip\" -p \"group\";\n"
        "  setAttr \".bps\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1;\n"
        "createNode joint -n \"knee\" -p \"hip\";\n"
        "  setAttr \".t\" -type \"double3\" 0 -4 0;\n"
        "createNode phong -n \"skin\";\n"
        "  setAttr \".c\" -type \"float3\" 1 0.5 0.25;\n"
        "createNode shadingEngine -n \"skinSG\";\n"
        "createNode blinn -n \"cloth\";\n"
        "createNode animCurveTA -n \"hip_rx\";\n"
        "  setAttr -s 2 \".ktv[0:1]\" 0 0 24 90;\n"
        "connectAttr \"hip_rx.o\" \"hip.rx\";\n"
        "connectAttr \"skin.oc\" \"skinSG.ss\";\n");
    const std::u16string before = CurrentDirectory();
    ASSERT_EQ(loader.Load(&device, Wide(scene).c_str()), S_OK);
    EXPECT_EQ(CurrentDirectory(), before);
    EXPECT_EQ(std::u16string(loader.sceneDirectory), Wide(folder / "scenes"));
    EXPECT_EQ(loader.device, &device);

    ASSERT_NE(loader.rootFrame, nullptr);
    EXPECT_STREQ(loader.rootFrame->Name, " < Root Frame > ");
    SceneFrame* group = loader.rootFrame->FirstChild();
    ASSERT_NE(group, nullptr);
    SceneFrame* hip = group->FirstChild();
    ASSERT_NE(hip, nullptr);
    SceneFrame* knee = hip->FirstChild();
    ASSERT_NE(knee, nullptr);
    EXPECT_STREQ(knee->Name, "knee");
    EXPECT_TRUE(hip->joint);
    EXPECT_FALSE(group->joint);
    EXPECT_TRUE(MatrixNear(hip->inverseBind, Translation(-1, -2, -3)));
    EXPECT_TRUE(MatrixNear(knee->inverseBind, Identity()));  // bound without ".bps"
    EXPECT_EQ(hip->keys[kChannelRX].GetSize(), 2);

    ASSERT_EQ(loader.materials.GetSize(), 2);
    EXPECT_EQ(loader.materials[0]->diffuse[1], 0.5f);
    EXPECT_EQ(loader.materials[1]->diffuse[1], 0.8f);
    EXPECT_EQ(loader.meshes.GetSize(), 0);
    EXPECT_EQ(loader.boneFrames.GetSize(), 0);
    EXPECT_EQ(loader.boneMatrices, nullptr);

    loader.UpdateAnimation(0.5f);  // 24 frames: the hip turns a quarter about X
    EXPECT_EQ(loader.animationTime, 0.0f);
    EXPECT_NEAR(knee->combined._41, 1, 1e-5);
    EXPECT_NEAR(knee->combined._42, 2, 1e-5);
    EXPECT_NEAR(knee->combined._43, -1, 1e-5);
}

TEST_F(Loader, EmptyAndCommentOnlyFiles) {
    for (const char* text : {"", "// nothing here\n//Maya ASCII\n", "createNode"}) {
        fs::path scene = Write("s.ma", text);
        ASSERT_EQ(loader.Load(&device, Wide(scene).c_str()), S_OK) << text;
        ASSERT_NE(loader.rootFrame, nullptr);
        EXPECT_EQ(loader.rootFrame->FirstChild(), nullptr);
        EXPECT_EQ(loader.materials.GetSize(), 0);
    }
}

TEST_F(Loader, FailuresLeaveNothingLoaded) {
    fs::path scene = Write("s.ma", MaterialsWithTextures({""}));
    ASSERT_EQ(loader.Load(&device, Wide(scene).c_str()), S_OK);
    const std::u16string directory = loader.sceneDirectory;

    EXPECT_EQ(loader.Load(&device, Wide(folder / "missing.ma").c_str()), DXUTERR_MEDIANOTFOUND);
    ExpectEmpty();
    EXPECT_EQ(std::u16string(loader.sceneDirectory), directory);  // a file that is nowhere changes nothing
    EXPECT_LT(loader.Load(&device, Wide(folder).c_str()), 0);     // a folder is no scene
    ExpectEmpty();
    EXPECT_LT(loader.Load(&device, nullptr), 0);
    ExpectEmpty();
    if (geteuid() != 0) {
        chmod(scene.c_str(), 0);
        EXPECT_EQ(loader.Load(&device, Wide(scene).c_str()), E_FAIL);
        ExpectEmpty();
    }
    loader.Clear();
    loader.Clear();
    ExpectEmpty();
    EXPECT_EQ(loader.device, nullptr);
}

TEST_F(Loader, TexturesSharedByFileAndReleasedOnce) {
    WriteImage("scenes/a.png", 4);
    WriteImage("scenes/b.png", 5);
    fs::create_hard_link(folder / "scenes/a.png", folder / "scenes/hard.png");
    fs::create_symlink(folder / "scenes/a.png", folder / "scenes/soft.png");
    fs::path scene = Write("scenes/s.ma", MaterialsWithTextures({
        "textures/a.png",      // 0: the last part, found in the scene's folder
        "C:\\maps\\a.png",     // 1: another name for the same file: 0's object
        "textures/a.png",      // 2: the same name as 0: 0's object
        "missing.png",         // 3: nowhere
        "",                    // 4: no texture
        "A.PNG",               // 5: letter case counts
        "b.png",               // 6: another file: an object of its own
        "hard.png",            // 7: a hard link to a.png: 0's object
        "soft.png",            // 8: a symbolic link to a.png: 0's object
    }));
    ASSERT_EQ(loader.Load(&device, Wide(scene).c_str()), S_OK);
    ASSERT_EQ(loader.materials.GetSize(), 9);
    IDirect3DTexture9* t[9];
    for (int i = 0; i < 9; ++i) t[i] = loader.materials[i]->texture;
    ASSERT_NE(t[0], nullptr);
    ASSERT_NE(t[6], nullptr);
    EXPECT_EQ(t[1], t[0]);
    EXPECT_EQ(t[2], t[0]);
    EXPECT_EQ(t[7], t[0]);
    EXPECT_EQ(t[8], t[0]);
    EXPECT_NE(t[6], t[0]);
    EXPECT_EQ(t[3], nullptr);
    EXPECT_EQ(t[4], nullptr);
    EXPECT_EQ(t[5], nullptr);
    EXPECT_EQ(t[0]->Width(), 4);
    EXPECT_EQ(t[6]->Width(), 5);
    EXPECT_EQ(device.LiveObjects(), 2);
    EXPECT_EQ(t[0]->AddRef(), 2u);  // the materials share one reference
    t[0]->Release();

    loader.Clear();
    EXPECT_EQ(device.LiveObjects(), 0);
    ASSERT_EQ(loader.Load(&device, Wide(scene).c_str()), S_OK);
    EXPECT_EQ(device.LiveObjects(), 2);
    ASSERT_EQ(loader.Load(&device, Wide(scene).c_str()), S_OK);  // a load clears the one before
    EXPECT_EQ(device.LiveObjects(), 2);
}

// The budget of decoded bytes: textures are decoded in material order while they fit, the rest are
// dropped and the load succeeds. A header that claims more than its file can hold costs nothing.
TEST_F(Loader, TexturesWithinTheBudget) {
    WriteImage("a.png", 64);  // 64 x 2 x 4 = 512 bytes decoded
    WriteImage("b.png", 32);  // 256
    WriteImage("c.png", 16);  // 128
    // A whole PNG of 68 bytes whose header claims 16384 x 16384 RGBA.
    const unsigned char header[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
                                    0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9, 0xc8, 0x10, 0x84, 0x00,
                                    0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x60, 0x40, 0x05, 0x00, 0x00, 0x10,
                                    0x00, 0x01, 0xaa, 0x19, 0xf8, 0x82, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42,
                                    0x60, 0x82};
    Write("claims.png", std::string(reinterpret_cast<const char*>(header), sizeof header));
    fs::path scene = Write("s.ma", MaterialsWithTextures({"claims.png", "a.png", "b.png", "c.png", "a.png"}));
    struct Case {
        std::uint64_t budget;
        bool a, b, c;
    } cases[] = {
        {1 << 30, true, true, true}, {896, true, true, true}, {895, true, true, false},
        {700, true, false, true},    {511, false, true, true}, {0, false, false, false},
    };
    for (const Case& c : cases) {
        loader.textureBudget = c.budget;
        ASSERT_EQ(loader.Load(&device, Wide(scene).c_str()), S_OK) << c.budget;
        ASSERT_EQ(loader.materials.GetSize(), 5);
        EXPECT_EQ(loader.materials[0]->texture, nullptr);
        EXPECT_EQ(loader.materials[1]->texture != nullptr, c.a) << c.budget;
        EXPECT_EQ(loader.materials[2]->texture != nullptr, c.b) << c.budget;
        EXPECT_EQ(loader.materials[3]->texture != nullptr, c.c) << c.budget;
        EXPECT_EQ(loader.materials[4]->texture, loader.materials[1]->texture);
    }
    loader.textureBudget = CSceneLoader::kDefaultTextureBudget;
}

TEST_F(Loader, TextureSearchOrder) {
    // A Maya project: proj/scenes holds the scene, proj/sourceimages the images; more images around.
    WriteImage("proj/scenes/near.png", 2);
    WriteImage("proj/sourceimages/near.png", 3);
    WriteImage("proj/sourceimages/far.png", 3);
    WriteImage("proj/scenes/maps/deep.png", 5);
    WriteImage("abs/abs.png", 6);
    WriteImage("sourceimages/top.png", 7);
    WriteImage("proj/scenes/y/mixed.png", 8);
    Write("proj/sourceimages/notes.txt", "not an image");
    WriteImage("proj/scenes/sourceimages/head.png", 9);
    WriteImage("proj/textures/skin/arm.png", 10);
    WriteImage("proj/scenes/sourceimages/beside.png", 11);
    // A project whose workspace keeps its images in a folder of another name.
    Write("proj/workspace.mel", "//Maya 2024 Project Definition\n\nworkspace -fr \"scene\" \"scenes\";\n"
                                "workspace -fr \"sourceImages\" \"art/images\";\n");
    WriteImage("proj/art/images/chars/w.png", 12);
    ASSERT_TRUE(fs::create_directories(folder / "proj/sourceimages/dir.png"));
    WriteImage("proj/scenes/picture.png", 13);
    fs::rename(folder / "proj/scenes/picture.png", folder / "proj/scenes/picture.dat");
    ASSERT_EQ(mkfifo((folder / "proj/sourceimages/fifo.png").c_str(), 0600), 0);
    struct Case {
        std::string name;
        int width;  // 0: no texture
    } cases[] = {
        {"near.png", 2},                              // the scene's own folder first
        {"D:\\work\\far.png", 3},                     // sourceimages beside the scenes folder
        {"maps\\deep.png", 5},                        // the name as written, relative to the scene
        {(folder / "abs/abs.png").string(), 6},       // the name as written, absolute
        {"//server/share/top.png", 7},                // sourceimages beside a folder further up
        {"x\\y/mixed.png", 8},                        // cut after the last backslash only
        {"fifo.png", 0},                              // no regular file: never opened
        {"notes.txt", 0},                             // not an image
        {"picture.dat", 0},                           // no image's extension, even in the scene's folder
        {"maps/", 0},                                 // no last part
        // A path of another machine: its tail "sourceimages/head.png" lies beside the scene.
        {"C:/Program Files/Autodesk/Maya2024/examples//sourceimages/head.png", 9},
        {"C:\\old\\textures\\skin\\arm.png", 10},     // its tail below a folder above the scene
        {"E:/y/beside.png", 11},                      // sourceimages inside the scene's folder
        {"C:/p/sourceimages/chars/w.png", 12},        // the images folder that the workspace names
        {"dir.png", 0},                               // a folder, not a file
    };
    std::vector<std::string> names;
    for (const Case& c : cases) names.push_back(c.name);
    fs::path scene = Write("proj/scenes/s.ma", MaterialsWithTextures(names));
    ASSERT_EQ(loader.Load(&device, Wide(scene).c_str()), S_OK);
    ASSERT_EQ(loader.materials.GetSize(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        IDirect3DTexture9* texture = loader.materials[static_cast<int>(i)]->texture;
        if (cases[i].width == 0) {
            EXPECT_EQ(texture, nullptr) << cases[i].name;
        } else {
            ASSERT_NE(texture, nullptr) << cases[i].name;
            EXPECT_EQ(texture->Width(), cases[i].width) << cases[i].name;
        }
    }
}

TEST_F(Loader, TexturesComeFromTheScenesFolderWhateverTheCurrentDirectory) {
    // The same names beside the scene and in the current directory: only the scene's own count,
    // and the current directory is never changed, during the load or after it.
    WriteImage("scene/t.png", 3);
    WriteImage("elsewhere/t.png", 5);
    WriteImage("elsewhere/u.png", 7);
    const fs::path scene = Write("scene/s.ma", MaterialsWithTextures({"t.png", "u.png"}));
    struct Seen {
        std::vector<std::string> paths;
        int width = 0;
        bool second = false;
    };
    auto loadFrom = [&](const fs::path& current) {
        EXPECT_TRUE(SetCurrentDirectoryW(Wide(current)));
        EXPECT_EQ(loader.Load(&device, Wide(scene).c_str()), S_OK);
        EXPECT_EQ(CurrentDirectory(), Wide(current));
        Seen seen;
        for (const Scene::Texture& t : loader.GetScene().textures) seen.paths.push_back(t.path.string());
        if (loader.materials.GetSize() == 2) {
            seen.width = loader.materials[0]->texture != nullptr ? loader.materials[0]->texture->Width() : 0;
            seen.second = loader.materials[1]->texture != nullptr;
        }
        return seen;
    };
    const Seen fromElsewhere = loadFrom(folder / "elsewhere");
    const Seen fromScene = loadFrom(folder / "scene");
    EXPECT_EQ(fromElsewhere.width, 3);
    EXPECT_FALSE(fromElsewhere.second);
    EXPECT_EQ(fromElsewhere.paths, fromScene.paths);
    EXPECT_EQ(fromElsewhere.width, fromScene.width);
    EXPECT_EQ(fromElsewhere.second, fromScene.second);
}

TEST_F(Loader, RelativeSceneNamesAndLongFolders) {
    // A scene named relative to the current directory: textures are found beside it all the same.
    WriteImage("rel/t.png", 3);
    Write("rel/s.ma", MaterialsWithTextures({"t.png"}));
    ASSERT_TRUE(SetCurrentDirectoryW(Wide(folder)));
    ASSERT_EQ(loader.Load(&device, u"rel/s.ma"), S_OK);
    EXPECT_EQ(std::u16string(loader.sceneDirectory), u"rel");
    ASSERT_NE(loader.materials[0]->texture, nullptr);
    EXPECT_EQ(CurrentDirectory(), Wide(folder));
    ASSERT_TRUE(SetCurrentDirectoryW(Wide(folder / "rel")));
    ASSERT_EQ(loader.Load(&device, u"s.ma"), S_OK);
    EXPECT_EQ(std::u16string(loader.sceneDirectory), u"s.ma");  // no folder in the name: kept whole
    ASSERT_NE(loader.materials[0]->texture, nullptr);

    // A folder longer than the 258 units that sceneDirectory keeps.
    std::string deep = "long";
    while ((folder / deep).string().size() < 300) deep += "/" + std::string(40, 'd');
    WriteImage(deep + "/t.png", 4);
    fs::path scene = Write(deep + "/s.ma", MaterialsWithTextures({"t.png"}));
    ASSERT_EQ(loader.Load(&device, Wide(scene).c_str()), S_OK);
    EXPECT_LE(std::u16string(loader.sceneDirectory).size(), 258u);
    ASSERT_NE(loader.materials[0]->texture, nullptr);
    EXPECT_EQ(loader.materials[0]->texture->Width(), 4);
}

// Two triangles of one mesh: face 0 at x < 0, face 1 at x > 0, each in an object group of its own.
const char* kTwoTriangles =
    "  setAttr -s 6 \".vt[0:5]\" -1 0 0 -1 1 0 -2 0 0 1 0 0 1 1 0 2 0 0;\n"
    "  setAttr -s 6 \".ed[0:5]\" 0 1 0 1 2 0 2 0 0 3 4 0 4 5 0 5 3 0;\n"
    "  setAttr -s 2 \".fc[0:1]\" -type \"polyFaces\" f 3 0 1 2 f 3 3 4 5;\n"
    "  setAttr \".iog[0].og[0].gcl\" -type \"componentList\" 1 \"f[0]\";\n"
    "  setAttr \".iog[0].og[1].gcl\" -type \"componentList\" 1 \"f[1]\";\n";

TEST_F(Loader, MeshesTheirFramesMaterialsAndBones) {
    const std::string text = std::string(
        "createNode transform -n \"body\";\n"
        "  setAttr \".t\" -type \"double3\" 0 5 0;\n"
        "createNode joint -n \"root\";\n"
        "  setAttr \".bps\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 1 0 1;\n"
        "createNode joint -n \"tip\" -p \"root\";\n"
        "createNode phong -n \"red\";\n  setAttr \".c\" -type \"float3\" 1 0 0;\n"
        "createNode phong -n \"blue\";\n  setAttr \".c\" -type \"float3\" 0 0 1;\n"
        "createNode shadingEngine -n \"redSG\";\n"
        "createNode shadingEngine -n \"blueSG\";\n"
        "createNode shadingEngine -n \"ghost\";\n"
        "connectAttr \"red.oc\" \"redSG.ss\";\n"
        "connectAttr \"blue.oc\" \"blueSG.ss\";\n"
        "createNode mesh -n \"shape\" -p \"body\";\n") + kTwoTriangles +
        "connectAttr \"shape.iog.og[0]\" \"blueSG.dsm\" -na;\n"
        "connectAttr \"shape.iog.og[1]\" \"redSG.dsm\" -na;\n"
        "createNode mesh -n \"loose\";\n" + kTwoTriangles +
        // The first skin cluster: influences 0 and 2 (a gap at 1), and 3, a node that is no frame.
        "createNode skinCluster -n \"skin1\";\n"
        "  setAttr \".wl[0].w[0]\" 1;\n"
        "connectAttr \"root.wm\" \"skin1.ma[0]\";\n"
        "connectAttr \"tip.wm\" \"skin1.ma[2]\";\n"
        "connectAttr \"ghost.msg\" \"skin1.ma[3]\";\n"
        // The one whose output reaches "shape": it deforms that mesh alone; "loose" stays rigid.
        "createNode skinCluster -n \"skin2\";\n"
        "  setAttr \".wl[0].w[1]\" 1;\n  setAttr \".wl[1].w[1]\" 1;\n  setAttr \".wl[2].w[1]\" 1;\n"
        "  setAttr \".wl[3].w[1]\" 1;\n  setAttr \".wl[4].w[1]\" 1;\n  setAttr \".wl[5].w[1]\" 1;\n"
        "connectAttr \"tip.wm\" \"skin2.ma[0]\";\n"
        "connectAttr \"root.wm\" \"skin2.ma[1]\";\n"
        "connectAttr \"skin2.og[0]\" \"shape.i\";\n"
        "createNode skinCluster -n \"empty\";\n";
    fs::path scene = Write("s.ma", text);
    ASSERT_EQ(loader.Load(&device, Wide(scene).c_str()), S_OK);

    ASSERT_EQ(loader.meshes.GetSize(), 2);
    ASSERT_EQ(loader.meshFrames.GetSize(), 2);
    ASSERT_NE(loader.meshFrames[0], nullptr);
    EXPECT_STREQ(loader.meshFrames[0]->Name, "body");
    EXPECT_EQ(loader.meshFrames[1], nullptr);  // no parent name

    SceneFrame* root = FindFrame(loader.rootFrame, u"root");
    SceneFrame* tip = FindFrame(loader.rootFrame, u"tip");
    // Every joint once, however many clusters name it; the node that is no frame adds no bone.
    const SceneFrame* expectedBones[] = {root, tip};
    ASSERT_EQ(loader.boneFrames.GetSize(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(loader.boneFrames[i], expectedBones[i]) << i;
    ASSERT_NE(loader.boneMatrices, nullptr);
    D3DXMATRIX* palette = UpdatePalette(&loader);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(MatrixNear(palette[i], Identity())) << i;  // at the bind pose
    loader.UpdateAnimation(0);
    EXPECT_TRUE(MatrixNear(UpdatePalette(&loader)[0], Translation(0, -1, 0)));  // root now at the origin
    EXPECT_TRUE(MatrixNear(palette[1], Identity(), 0));
    // The mesh's palette has one slot, skin2's influence 1 (root), as the bone list's entry 0.
    ASSERT_EQ(loader.meshInfos.size(), 2u);
    ASSERT_EQ(loader.meshInfos[0].skin.bones, std::vector<int>{0});
    EXPECT_EQ(loader.meshInfos[0].cluster, "skin2");
    EXPECT_FALSE(loader.meshInfos[1].skin.Skinned());

    ASSERT_EQ(loader.materials.GetSize(), 2);
    EXPECT_EQ(loader.materials[0]->diffuse[0], 1.0f);  // red, material index 0
    EXPECT_EQ(loader.materials[1]->diffuse[2], 1.0f);  // blue, material index 1
    // Each triangle of the first mesh draws with its group's material, and every vertex is bound to
    // slot 0 of its palette (skin2's influence 1); the rigid mesh's vertices carry no weight.
    ID3DXMesh* mesh = loader.meshes[0];
    ASSERT_EQ(mesh->GetNumFaces(), 2u);
    const SkinnedVertex* vertices = reinterpret_cast<const SkinnedVertex*>(mesh->Vertices().data());
    for (DWORD t = 0; t < 2; ++t) {
        const SkinnedVertex& corner = vertices[mesh->Indices()[3 * t]];
        EXPECT_EQ(mesh->Attributes()[t], corner.position[0] < 0 ? 1u : 0u) << "triangle " << t;
    }
    for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) {
        EXPECT_EQ(vertices[v].blendIndices[0], 0) << v;
        EXPECT_EQ(vertices[v].blendWeights[0], 1.0f) << v;
    }
    const ID3DXMesh* loose = loader.meshes[1];
    const SkinnedVertex* rigid = reinterpret_cast<const SkinnedVertex*>(loose->Vertices().data());
    for (DWORD v = 0; v < loose->GetNumVertices(); ++v) EXPECT_EQ(rigid[v].blendWeights[0], 0.0f) << v;
    EXPECT_EQ(device.LiveObjects(), 2);
    loader.Clear();
    EXPECT_EQ(device.LiveObjects(), 0);
}

}  // namespace

namespace {

// Maya writes the shading group and material info between a material and its file node, and wires
// the file's colour output to the material's colour: the texture comes through that connection.
TEST_F(Loader, TextureThroughTheFileNodeConnectedToTheColour) {
    WriteImage("s/wired.png", 5);
    WriteImage("s/own.png", 6);
    fs::path scene = Write("s/s.ma",
        "createNode phong -n \"wiredMat\";\n"
        "createNode shadingEngine -n \"wiredSG\";\n"
        "createNode materialInfo -n \"materialInfo1\";\n"
        "createNode file -n \"file1\";\n  setAttr \".ftn\" -type \"string\" \"C:/maps/wired.png\";\n"
        "createNode phong -n \"ownMat\";\n"
        "createNode file -n \"file2\";\n  setAttr \".ftn\" -type \"string\" \"own.png\";\n"
        "createNode phong -n \"unwired\";\n"
        "createNode shadingEngine -n \"otherSG\";\n"
        "createNode file -n \"file3\";\n  setAttr \".ftn\" -type \"string\" \"wired.png\";\n"
        "connectAttr \"file1.oc\" \"wiredMat.c\";\n"
        "connectAttr \"file1.oc\" \"ownMat.c\";\n"       // its own file name comes first
        "connectAttr \"file3.oa\" \"unwired.it\";\n");  // not the colour: no texture
    ASSERT_EQ(loader.Load(&device, Wide(scene).c_str()), S_OK);
    ASSERT_EQ(loader.materials.GetSize(), 3);
    ASSERT_NE(loader.materials[0]->texture, nullptr);
    EXPECT_EQ(loader.materials[0]->texture->Width(), 5);
    ASSERT_NE(loader.materials[1]->texture, nullptr);
    EXPECT_EQ(loader.materials[1]->texture->Width(), 6);
    EXPECT_EQ(loader.materials[2]->texture, nullptr);
}

}  // namespace

namespace {

// Short names that repeat ("arm" under "left", under "right" and under "hand"): Maya writes the
// parents and operands that need it as DAG paths, anchored or relative, and each names one node.
TEST_F(Loader, RepeatedShortNamesResolveThroughTheirPaths) {
    const std::string triangle =
        "\tsetAttr -s 3 \".vt[0:2]\" 0 0 0 1 0 0 0 1 0;\n\tsetAttr -s 3 \".ed[0:2]\" 0 1 0 1 2 0 2 0 0;\n"
        "\tsetAttr -s 1 -ch 3 \".fc[0]\" -type \"polyFaces\" f 3 0 1 2;\n";
    const fs::path scene = Write("repeated.ma",
        "createNode joint -n \"arm\";\n\tsetAttr \".t\" -type \"double3\" 0 0 100;\n"
        "createNode transform -n \"left\";\n\tsetAttr \".t\" -type \"double3\" 10 0 0;\n"
        "createNode transform -n \"arm\" -p \"left\";\n\tsetAttr \".t\" -type \"double3\" 1 0 0;\n"
        "createNode transform -n \"right\";\n\tsetAttr \".t\" -type \"double3\" -10 0 0;\n"
        "createNode transform -n \"arm\" -p \"right\";\n\tsetAttr \".t\" -type \"double3\" -1 0 0;\n"
        "createNode mesh -n \"armShape\" -p \"|right|arm\";\n" + triangle +
        "createNode transform -n \"hand\" -p \"right|arm\";\n\tsetAttr \".t\" -type \"double3\" 0 5 0;\n"
        "createNode transform -n \"arm\" -p \"hand\";\n\tsetAttr \".t\" -type \"double3\" 0 0 7;\n"
        "createNode mesh -n \"armShape\" -p \"hand|arm\";\n" + triangle +
        "createNode mesh -n \"armShape\" -p \"|left|arm\";\n" + triangle +
        "createNode animCurveTL -n \"arm_translateY\";\n\tsetAttr -s 2 \".ktv[0:1]\" 1 3 10 3;\n"
        "connectAttr \"arm_translateY.o\" \"right|arm.ty\";\n"
        "select -ne \"|left|arm\";\n\tsetAttr \".t\" -type \"double3\" 2 0 0;\n");
    ASSERT_EQ(loader.Load(&device, Wide(scene).c_str()), S_OK);
    loader.UpdateAnimation(0.1f);
    ASSERT_EQ(loader.meshes.GetSize(), 3);
    struct Expected {
        float x, y, z;
    } expected[] = {{-11, 3, 0}, {-11, 8, 7}, {12, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        const SceneFrame* frame = loader.meshFrames[i];
        ASSERT_NE(frame, nullptr) << i;
        EXPECT_FALSE(frame->joint) << i;
        EXPECT_FLOAT_EQ(frame->combined._41, expected[i].x) << i;
        EXPECT_FLOAT_EQ(frame->combined._42, expected[i].y) << i;
        EXPECT_FLOAT_EQ(frame->combined._43, expected[i].z) << i;
    }
}

}  // namespace

namespace {

// Every way a scene name can be refused, with the result Load answers and the reason it gives.
TEST_F(Loader, StatusSaysWhyALoadEndedAsItDid) {
    using Reason = LoadStatus::Reason;
    Write("good.ma", "createNode transform -n \"a\";\n");
    Write("empty.ma", "");
    Write("comments.ma", "//Maya ASCII 2020 scene\nrequires maya \"2020\";\n");
    Write("binary.mb", std::string("FOR4\0\0\0\0Maya", 12));
    fs::create_directories(folder / "folder.ma");
    const fs::path fifo = folder / "pipe.ma";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        fs::path name;
        HRESULT result;
        Reason reason;
    };
    const Case cases[] = {
        {folder / "good.ma", S_OK, Reason::kLoaded},
        {folder / "empty.ma", S_OK, Reason::kEmpty},
        {folder / "comments.ma", S_OK, Reason::kNoStatement},
        {folder / "missing.ma", DXUTERR_MEDIANOTFOUND, Reason::kNotFound},
        {folder / "good.ma" / "x.ma", DXUTERR_MEDIANOTFOUND, Reason::kNotFound},
        {fs::path(), DXUTERR_MEDIANOTFOUND, Reason::kNotFound},
        {folder / "folder.ma", DXUTERR_MEDIANOTFOUND, Reason::kNotRegularFile},
        {fifo, DXUTERR_MEDIANOTFOUND, Reason::kNotRegularFile},
        {"/dev/null", DXUTERR_MEDIANOTFOUND, Reason::kNotRegularFile},
        {folder / "binary.mb", E_FAIL, Reason::kMayaBinary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.string());
        EXPECT_EQ(loader.Load(&device, c.name), c.result);
        EXPECT_EQ(loader.LastStatus().result, c.result);
        EXPECT_EQ(loader.LastStatus().reason, c.reason) << loader.LastStatus().Text();
        EXPECT_EQ(loader.LastStatus().file, c.name);
        EXPECT_FALSE(loader.LastStatus().Text().empty());
    }
    EXPECT_NE(loader.LastStatus().Text().find("Maya binary file"), std::string::npos);
    if (geteuid() != 0) {
        const fs::path locked = Write("locked.ma", "createNode transform;\n");
        chmod(locked.c_str(), 0);
        EXPECT_EQ(loader.Load(&device, locked), E_FAIL);
        EXPECT_EQ(loader.LastStatus().reason, Reason::kUnreadable);
        EXPECT_NE(loader.LastStatus().Text().find("(Permission denied)"), std::string::npos);
    }
}

// The scene named is opened as named, relative to the current folder: a file of that name in a
// folder above is not taken for it.
TEST_F(Loader, SceneNameIsNeverSearchedFor) {
    Write("above.ma", "createNode transform -n \"a\";\n");
    fs::create_directories(folder / "below");
    ASSERT_TRUE(SetCurrentDirectoryW(BytesToWide((folder / "below").string())));
    EXPECT_EQ(loader.Load(&device, u"above.ma"), DXUTERR_MEDIANOTFOUND);
    EXPECT_EQ(loader.LastStatus().reason, LoadStatus::Reason::kNotFound);
    EXPECT_EQ(loader.Load(&device, u"../above.ma"), S_OK);
    ASSERT_EQ(loader.GetScene().frames.size(), 2u);
    EXPECT_EQ(loader.GetScene().frames[1].name, "a");
    EXPECT_TRUE(fs::equivalent(loader.GetScene().folder, folder));
}

// The plain-data scene: every index in range, the frames in the order of the loader's tree.
TEST_F(Loader, SceneHoldsTheLoadAsPlainData) {
    WriteImage("a.png", 4);
    const fs::path scene = Write("s.ma", MaterialsWithTextures({"a.png", "b.png", "a.png"}));
    ASSERT_EQ(loader.Load(&device, scene), S_OK);
    const Scene& s = loader.GetScene();
    ASSERT_EQ(s.materials.size(), 3u);
    EXPECT_EQ(s.materials[0].textureFile, "a.png");
    ASSERT_EQ(s.textures.size(), 1u);
    EXPECT_EQ(s.materials[0].texture, 0);
    EXPECT_EQ(s.materials[1].texture, Scene::kNone);
    EXPECT_EQ(s.materials[2].texture, 0);
    EXPECT_EQ(s.textures[0].width, 4);
    EXPECT_EQ(s.file, scene);
    ASSERT_FALSE(s.frames.empty());
    EXPECT_EQ(s.frames[0].name, " < Root Frame > ");
    for (size_t i = 0; i < s.frames.size(); ++i) EXPECT_LT(s.frames[i].parent, static_cast<int>(i));
    for (const Scene::Mesh& mesh : s.meshes) {
        EXPECT_LT(mesh.frame, static_cast<int>(s.frames.size()));
        for (std::uint32_t index : mesh.indices) EXPECT_LT(index, mesh.vertices.size());
    }
    loader.Clear();
    EXPECT_TRUE(loader.GetScene().Empty());
}

}  // namespace
