// Tests of the surface shaders' materials: one small scene per shader type, loaded as the viewer
// loads it, and the Material record that each shader gives.
#include "scene/SurfaceShaderMaterial.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/Device.h"
#include "nodes/Material.h"
#include "scene/CSceneLoader.h"
#include "system/TextConversion.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* what;
    std::string text;  // the shader's statements (and any nodes connected to it)
    float diffuse[3];
    float specular[3];
    int specularPower;
    float opacity;
    const char* texture;
};

std::u16string TextureOf(const Material& m) { return std::u16string(m.textureFile); }

TEST(SurfaceShaderMaterial, EachShaderTypeGivesItsMaterial) {
    const Case cases[] = {
        {"standardSurface: base colour x base, specular x weight, roughness 0.5 -> 30, opacity x (1 - transmission)",
         "createNode standardSurface -n \"m\";\n\tsetAttr \".b\" 0.5;\n\tsetAttr \".bc\" -type \"float3\" 1 0.5 0 ;\n"
         "\tsetAttr \".s\" 0.5;\n\tsetAttr \".sc\" -type \"float3\" 1 1 0 ;\n\tsetAttr \".sr\" 0.5;\n"
         "\tsetAttr \".o\" -type \"float3\" 0.5 0.5 0.5 ;\n\tsetAttr \".t\" 0.5;\n",
         {0.5f, 0.25f, 0}, {0.5f, 0.5f, 0}, 30, 0.25f, ""},
        {"standardSurface with Maya's defaults",
         "createNode standardSurface -n \"m\";\n", {0.8f, 0.8f, 0.8f}, {1, 1, 1}, 256, 1, ""},
        {"aiStandardSurface: Arnold's names and defaults (base 0.8 x white)",
         "createNode aiStandardSurface -n \"m\";\n\tsetAttr \".specular\" 0;\n\tsetAttr \".opacity\" -type \"float3\" 1 0 1 ;\n",
         {0.8f, 0.8f, 0.8f}, {0, 0, 0}, 0, 2.0f / 3.0f, ""},
        {"aiStandardSurface: a file texture on base_color replaces the colour",
         "createNode aiStandardSurface -n \"m\";\n\tsetAttr \".base_color\" -type \"float3\" 0 0 1 ;\n"
         "\tsetAttr \".specular_roughness\" 1;\n"
         "createNode file -n \"f\";\n\tsetAttr \".ftn\" -type \"string\" \"C:/tex/wood.png\";\n"
         "connectAttr \"f.oc\" \"m.base_color\";\n",
         {0.8f, 0.8f, 0.8f}, {1, 1, 1}, 2, 1, "C:/tex/wood.png"},
        {"openPBRSurface: weight, colour, geometry opacity",
         "createNode openPBRSurface -n \"m\";\n\tsetAttr \".b\" 0.5;\n\tsetAttr \".bc\" -type \"float3\" 1 1 0 ;\n"
         "\tsetAttr \".s\" 0;\n\tsetAttr \".geop\" 0.5;\n",
         {0.5f, 0.5f, 0}, {0, 0, 0}, 0, 0.5f, ""},
        {"openPBRSurface: a texture through a colour-correct node",
         "createNode openPBRSurface -n \"m\";\n\tsetAttr \".sr\" 0;\n"
         "createNode file -n \"f\";\n\tsetAttr \".ftn\" -type \"string\" \"textures/grid.png\";\n"
         "createNode colorCorrect -n \"cc\";\nconnectAttr \"f.oc\" \"cc.ic\";\nconnectAttr \"cc.oc\" \"m.bc\";\n",
         {1, 1, 1}, {1, 1, 1}, 256, 1, "textures/grid.png"},
        {"surfaceShader: outColor and outTransparency, no highlight",
         "createNode surfaceShader -n \"m\";\n\tsetAttr \".oc\" -type \"float3\" 0 1 0 ;\n"
         "\tsetAttr \".ot\" -type \"float3\" 0.25 0.25 0.25 ;\n",
         {0, 1, 0}, {0, 0, 0}, 0, 0.75f, ""},
        {"surfaceShader with Maya's default: black",
         "createNode surfaceShader -n \"m\";\n", {0, 0, 0}, {0, 0, 0}, 0, 1, ""},
        {"usdPreviewSurface: diffuseColor, specularColor, roughness, opacity (long names)",
         "createNode usdPreviewSurface -n \"m\";\n\tsetAttr \".diffuseColor\" -type \"float3\" 0.2 0.4 0.6 ;\n"
         "\tsetAttr \".specularColor\" -type \"float3\" 1 1 1 ;\n\tsetAttr \".roughness\" 0.5;\n\tsetAttr \".opacity\" 0.5;\n",
         {0.2f, 0.4f, 0.6f}, {1, 1, 1}, 30, 0.5f, ""},
    };
    const TempFolder temp{"quorlin-shader"};
    const fs::path file = temp.File("shader.ma");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary) << "//Maya ASCII 2025 scene\n" << c.text
                                              << "createNode shadingEngine -n \"mSG\";\nconnectAttr \"m.oc\" \"mSG.ss\";\n";
        IDirect3DDevice9 device;
        CSceneLoader loader;
        ASSERT_EQ(loader.Load(&device, BytesToWide(file.string()).c_str()), S_OK);
        ASSERT_EQ(loader.materials.GetSize(), 1);
        const Material& m = *loader.materials[0];
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m.diffuse[i], c.diffuse[i], 1e-6) << "diffuse " << i;
            EXPECT_NEAR(m.specular[i], c.specular[i], 1e-6) << "specular " << i;
            EXPECT_FLOAT_EQ(m.ambient[i], 0.2f);
        }
        EXPECT_EQ(m.specularPower, c.specularPower);
        EXPECT_NEAR(m.opacity, c.opacity, 1e-6);
        EXPECT_EQ(TextureOf(m), BytesToWide(c.texture));
    }
}

// The shaders keep their places among lambert, phong and blinn: a shading group's faces draw with
// the material of the shader connected to it.
TEST(SurfaceShaderMaterial, ShadersAreNumberedWithTheOtherMaterials) {
    EXPECT_TRUE(IsSurfaceShaderType("standardSurface"));
    EXPECT_TRUE(IsSurfaceShaderType("usdPreviewSurface"));
    EXPECT_FALSE(IsSurfaceShaderType("phong"));
    EXPECT_FALSE(IsSurfaceShaderType("StandardSurface"));
    const TempFolder temp{"quorlin-shader-order"};
    const fs::path file = temp.File("shaders.ma");
    std::ofstream(file, std::ios::binary)
        << "createNode phong -n \"p\";\n\tsetAttr \".c\" -type \"float3\" 1 0 0;\n"
           "createNode standardSurface -n \"s\";\n\tsetAttr \".bc\" -type \"float3\" 0 1 0 ;\n"
           "createNode blinn -n \"b\";\n\tsetAttr \".c\" -type \"float3\" 0 0 1;\n";
    IDirect3DDevice9 device;
    CSceneLoader loader;
    ASSERT_EQ(loader.Load(&device, BytesToWide(file.string()).c_str()), S_OK);
    ASSERT_EQ(loader.materials.GetSize(), 3);
    EXPECT_EQ(loader.materials[0]->diffuse[0], 1.0f);
    EXPECT_EQ(loader.materials[1]->diffuse[1], 1.0f);
    EXPECT_EQ(loader.materials[2]->diffuse[2], 1.0f);
    EXPECT_EQ(loader.materials[0]->specularPower, 0);  // phong keeps its fixed values
}

}  // namespace
