// Drawing tests on a real GL 4.5 core context (a private Xvfb and llvmpipe): the effect file
// compiles and its parameters are the uniforms its stages read, meshes draw where they should with
// D3D's conventions, skinning, and bone lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "gfx/Effect.h"
#include "gfx/GLTestContext.h"
#include "gfx/Line.h"
#include "gfx/Mesh.h"
#include "gfx/Texture.h"
#include "system/TextConversion.h"

namespace {

constexpr int N = GLTestContext::kSize;
constexpr std::uint32_t kClear = 0x8D99BF;

struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    float weights[4];
    std::int16_t indices[4];
};
static_assert(sizeof(Vertex) == 56);

const D3DVERTEXELEMENT9 kDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 48, D3DDECLTYPE_SHORT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
    D3DDECL_END(),
};

// A screen rectangle in pixels (origin top left, right and bottom exclusive), drawn at depth z.
struct Quad {
    int left, top, right, bottom;
    float z = 0.5f;
    DWORD attribute = 0;
    float weights[4] = {0, 0, 0, 0};
    std::int16_t indices[4] = {0, 0, 0, 0};
    bool clockwise = true;  // D3D's front-face winding
    float uv[4] = {0, 0, 1, 1};  // u left, v bottom, u right, v top (Maya's v runs upward)
};

// With the identity as WorldViewProjection, clip coordinates are the positions themselves.
float ClipX(int px) { return px * 2.0f / N - 1.0f; }
float ClipY(int py) { return 1.0f - py * 2.0f / N; }

ID3DXMesh* MakeMesh(IDirect3DDevice9* device, std::initializer_list<Quad> quads) {
    ID3DXMesh* mesh = nullptr;
    const DWORD count = static_cast<DWORD>(quads.size());
    EXPECT_EQ(D3DXCreateMesh(count * 2, count * 4, D3DXMESH_32BIT | D3DXMESH_MANAGED, kDeclaration, device, &mesh),
              S_OK);
    if (!mesh) return nullptr;
    Vertex* v = nullptr;
    DWORD* index = nullptr;
    DWORD* attribute = nullptr;
    EXPECT_EQ(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)), S_OK);
    EXPECT_EQ(mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&index)), S_OK);
    EXPECT_EQ(mesh->LockAttributeBuffer(0, &attribute), S_OK);
    DWORD base = 0;
    for (const Quad& q : quads) {
        // Top left, top right, bottom right, bottom left.
        const float xs[4] = {ClipX(q.left), ClipX(q.right), ClipX(q.right), ClipX(q.left)};
        const float ys[4] = {ClipY(q.top), ClipY(q.top), ClipY(q.bottom), ClipY(q.bottom)};
        const float us[4] = {q.uv[0], q.uv[2], q.uv[2], q.uv[0]};
        const float vs[4] = {q.uv[3], q.uv[3], q.uv[1], q.uv[1]};
        for (int c = 0; c < 4; ++c) {
            Vertex& w = v[base + c];
            w = Vertex{{xs[c], ys[c], q.z}, {0, 0, -1}, {us[c], vs[c]}, {}, {}};
            std::memcpy(w.weights, q.weights, sizeof w.weights);
            std::memcpy(w.indices, q.indices, sizeof w.indices);
        }
        const DWORD cw[6] = {0, 1, 2, 0, 2, 3}, ccw[6] = {0, 2, 1, 0, 3, 2};
        for (int i = 0; i < 6; ++i) *index++ = base + (q.clockwise ? cw : ccw)[i];
        *attribute++ = q.attribute;
        *attribute++ = q.attribute;
        base += 4;
    }
    mesh->UnlockAttributeBuffer();
    mesh->UnlockIndexBuffer();
    mesh->UnlockVertexBuffer();
    return mesh;
}

D3DXMATRIX Identity() { return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }
D3DXMATRIX Translation(float x, float y, float z) {
    return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}

class GLRender : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        gl_ = GLTestContext::Get(&whyNot);
        if (!gl_) {
            if (whyNot == "Xvfb is not installed") GTEST_SKIP() << whyNot;
            FAIL() << whyNot;
        }
        device_.AttachContext(true);
        device_.SetBackBufferSize(N, N);
        gl_->BindTarget();
        ASSERT_EQ(device_.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x008D99BF, 1.0f, 0), S_OK);
    }
    void TearDown() override {
        if (gl_) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        EXPECT_EQ(device_.LiveObjects(), 0);
    }

    ID3DXEffect* LoadQuorlin() {
        ID3DXEffect* effect = nullptr;
        std::string errors;
        const std::u16string path = BytesToWide(std::string(QUORLIN_SOURCE_DIR) + "/media/Quorlin.fx");
        EXPECT_EQ(D3DXCreateEffectFromFileW(&device_, path.c_str(), nullptr, nullptr, D3DXFX_NOT_CLONEABLE, nullptr,
                                            &effect, &errors),
                  S_OK)
            << errors;
        if (effect) {
            const D3DXMATRIX identity = Identity();
            effect->SetMatrix(effect->GetParameterBySemantic(nullptr, "WorldViewProjection"), &identity);
            const float black[3] = {0, 0, 0};
            effect->SetValue(effect->GetParameterBySemantic(nullptr, "Ambient"), black, 12);
        }
        return effect;
    }

    void SetDiffuse(ID3DXEffect* effect, float r, float g, float b) {
        const float rgb[3] = {r, g, b};
        EXPECT_EQ(effect->SetValue(effect->GetParameterBySemantic(nullptr, "Diffuse"), rgb, 12), S_OK);
    }

    // Draws one subset with the named technique, as the viewer does.
    void Draw(ID3DXEffect* effect, const char* technique, ID3DXMesh* mesh, DWORD subset) {
        EXPECT_EQ(effect->SetTechnique(effect->GetTechniqueByName(technique)), S_OK);
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
        for (UINT p = 0; p < passes; ++p) {
            EXPECT_EQ(effect->BeginPass(p), S_OK);
            EXPECT_EQ(mesh->DrawSubset(subset), S_OK);
            EXPECT_EQ(effect->EndPass(), S_OK);
        }
        EXPECT_EQ(effect->End(), S_OK);
    }

    // Pixels of the rectangle that are not the clear colour.
    static int Covered(const std::vector<std::uint32_t>& pixels, int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += pixels[y * N + x] != kClear;
        return n;
    }

    GLTestContext* gl_ = nullptr;
    IDirect3DDevice9 device_;
};

TEST_F(GLRender, QuorlinCompilesAndABrokenStageFailsCreation) {
    ID3DXEffect* effect = LoadQuorlin();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(device_.LiveObjects(), 1);
    effect->Release();

    // The second technique's fragment stage does not compile: creation fails and says where.
    const char broken[] =
        "@shared\n"
        "uniform vec3 Diffuse = vec3(1.0);\n"
        "@vertex V\n"
        "void main() { gl_Position = vec4(0.0); }\n"
        "@fragment Good\n"
        "out vec4 c;\n"
        "void main() { c = vec4(Diffuse, 1.0); }\n"
        "@fragment Bad\n"
        "out vec4 c;\n"
        "void main() { c = vec4(Diffuse, 1.0) }\n"
        "@technique A V Good\n"
        "@technique B V Bad\n";
    std::string errors;
    effect = reinterpret_cast<ID3DXEffect*>(&device_);
    EXPECT_EQ(D3DXCreateEffect(&device_, broken, sizeof broken - 1, nullptr, nullptr, 0, nullptr, &effect, &errors),
              E_FAIL);
    EXPECT_EQ(effect, nullptr);
    EXPECT_NE(errors.find("fragment stage \"Bad\""), std::string::npos) << errors;
    EXPECT_NE(errors.find(":10("), std::string::npos) << errors;  // the file's line of the fault
    EXPECT_EQ(errors.find("\"Good\""), std::string::npos) << errors;
    EXPECT_EQ(device_.LiveObjects(), 0);
}

// The parameters are the uniforms the programs read, found by name or, letter case aside, by
// semantic: those of the viewer's interface and no more (World, Time and CameraPosition are read by
// no stage, so the file declares none of them).
TEST_F(GLRender, QuorlinDeclaresTheViewersInterface) {
    ID3DXEffect* effect = LoadQuorlin();
    ASSERT_NE(effect, nullptr);
    for (const char* semantic : {"Ambient", "Diffuse", "Specular", "SpecularPower", "Opacity", "Texture",
                                 "VIEWPROJECTION", "WorldView", "WorldViewProjection"})
        EXPECT_NE(effect->GetParameterBySemantic(nullptr, semantic), nullptr) << semantic;
    for (const char* semantic : {"World", "Time", "CameraPosition"})
        EXPECT_EQ(effect->GetParameterBySemantic(nullptr, semantic), nullptr) << semantic;
    D3DXHANDLE palette = effect->GetParameterByName(nullptr, "amPalette");
    ASSERT_NE(palette, nullptr);
    // As many matrices as a skin has slots, past what one byte numbers.
    std::vector<D3DXMATRIX> many(3000, Identity());
    EXPECT_EQ(effect->SetMatrixArray(palette, many.data(), 3000), S_OK);
    for (const char* t : {"SmoothSkin", "TexturedNoSpecular", "NoSpecular"})
        EXPECT_NE(effect->GetTechniqueByName(t), nullptr) << t;
    effect->Release();
}

// What the handles accept: names compare exactly, semantics without regard to case; writes through
// null, foreign or mistyped handles fail; a uniform that no stage reads is no parameter; a value
// written in part keeps the rest of the file's initial value.
TEST_F(GLRender, HandlesAndValues) {
    const char text[] =
        "@shared\n"
        "uniform vec4 Tint = vec4(0.0, 0.0, 1.0, 1.0);\n"
        "uniform float Unread;\n"
        "uniform int Count = 3;\n"
        "uniform bool Flag;\n"
        "uniform float Weights[2];\n"
        "uniform mat4 Move = mat4(1.0);\n"
        "uniform sampler2D Image;\n"
        "@vertex V\n"
        "layout(location = 0) in vec3 aPosition;\n"
        "void main() { gl_Position = vec4(aPosition, 1.0) * Move; }\n"
        "@fragment F\n"
        "out vec4 c;\n"
        "void main() { c = Tint * texture(Image, vec2(0.5)) * (Flag ? 1.0 : 0.5) * float(Count) / 3.0 +\n"
        "                  vec4(Weights[0] + Weights[1]); }\n"
        "@technique T V F\n";
    ID3DXEffect* effect = nullptr;
    std::string errors;
    ASSERT_EQ(D3DXCreateEffect(&device_, text, sizeof text - 1, nullptr, nullptr, 0, nullptr, &effect, &errors), S_OK)
        << errors;
    D3DXHANDLE tint = effect->GetParameterByName(nullptr, "Tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "TINT"), tint);
    EXPECT_EQ(effect->GetParameterByName(nullptr, "tint"), nullptr);
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "Tin"), nullptr);
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, nullptr), nullptr);
    EXPECT_EQ(effect->GetParameterByName(tint, "Tint"), nullptr);  // no members
    EXPECT_EQ(effect->GetParameterByName(nullptr, "Unread"), nullptr);
    ASSERT_NE(effect->GetParameterByName(nullptr, "Weights"), nullptr);

    const D3DXMATRIX identity = Identity();
    const float rgb[3] = {1, 0, 0};
    int foreign = 0;
    EXPECT_LT(effect->SetValue(nullptr, rgb, 12), 0);
    EXPECT_LT(effect->SetValue(&foreign, rgb, 12), 0);
    EXPECT_LT(effect->SetValue(static_cast<const char*>(tint) + 1, rgb, 12), 0);
    EXPECT_LT(effect->SetFloat(tint, 1), 0);
    EXPECT_LT(effect->SetInt(nullptr, 1), 0);
    EXPECT_LT(effect->SetMatrix(nullptr, &identity), 0);
    EXPECT_LT(effect->SetMatrix(tint, &identity), 0);
    EXPECT_LT(effect->SetMatrixArray(tint, &identity, 1), 0);
    EXPECT_LT(effect->SetTexture(tint, nullptr), 0);
    EXPECT_LT(effect->SetValue(effect->GetParameterByName(nullptr, "Image"), rgb, 12), 0);
    EXPECT_EQ(effect->SetTexture(effect->GetParameterByName(nullptr, "Image"), nullptr), S_OK);
    EXPECT_EQ(effect->SetInt(effect->GetParameterByName(nullptr, "Count"), 3), S_OK);
    EXPECT_EQ(effect->SetFloat(effect->GetParameterByName(nullptr, "Flag"), 2.0f), S_OK);
    EXPECT_EQ(effect->SetMatrix(effect->GetParameterBySemantic(nullptr, "move"), &identity), S_OK);

    // Red and green over the file's blue, alpha kept: (1, 1, 1, 1) times the white of no texture.
    const float rg[2] = {1, 1};
    EXPECT_EQ(effect->SetValue(tint, rg, 8), S_OK);
    ID3DXMesh* mesh = MakeMesh(&device_, {Quad{8, 8, 24, 24}});
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(device_.BeginScene(), S_OK);
    Draw(effect, "T", mesh, 0);
    device_.EndScene();
    EXPECT_EQ(gl_->Pixels()[16 * N + 16], 0xFFFFFFu);
    mesh->Release();
    effect->Release();
}

// Uniforms the effect cannot hold fail creation and say which.
TEST_F(GLRender, UniformsTheEffectCannotHoldFailCreation) {
    const std::string stages =
        "@vertex V\nvoid main() { gl_Position = vec4(Value()); }\n"
        "@fragment F\nout vec4 c;\nvoid main() { c = vec4(Value()); }\n@technique T V F\n";
    const struct {
        const char* shared;
        const char* message;
    } cases[] = {
        {"uniform mat3 M;\nfloat Value() { return M[0][0]; }\n", "uniform M: the effect holds"},
        {"layout(std140) uniform B { vec4 v; };\nfloat Value() { return v.x; }\n", "uniform v: a uniform block"},
        {"layout(std140, column_major) uniform B { mat4 m[2]; };\nfloat Value() { return m[1][0][0]; }\n",
         "uniform m: a uniform block"},
        {"layout(std430, row_major) buffer S { mat4 m[4]; };\nfloat Value() { return m[1][0][0]; }\n",
         "buffer variable m: a storage block"},
        {"layout(std430, column_major) buffer S { mat4 m[]; };\nfloat Value() { return m[1][0][0]; }\n",
         "buffer variable m: a storage block"},
        {"layout(std430, row_major) buffer S { vec4 v; mat4 m[]; };\nfloat Value() { return v.x + m[1][0][0]; }\n",
         "a storage block"},
    };
    for (const auto& c : cases) {
        const std::string text = "@shared\n" + std::string(c.shared) + stages;
        ID3DXEffect* effect = nullptr;
        std::string errors;
        EXPECT_EQ(D3DXCreateEffect(&device_, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, nullptr,
                                   &effect, &errors),
                  E_FAIL)
            << c.shared;
        EXPECT_EQ(effect, nullptr);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    EXPECT_EQ(device_.LiveObjects(), 0);
}

// Subsets drawn from runs of equal attributes, and from the attribute table that the
// optimisation leaves; the faces of subset 1 come first in the mesh.
TEST_F(GLRender, NoSpecularCoversItsSubsetAndClearIsExact) {
    ID3DXEffect* effect = LoadQuorlin();
    ASSERT_NE(effect, nullptr);
    Quad a{8, 8, 24, 24}, b{36, 36, 56, 52}, nearPlane{0, 40, 20, 60, -0.25f};
    b.attribute = 1;
    nearPlane.attribute = 2;  // in front of D3D's near plane (depth below 0): clipped
    for (bool optimised : {false, true}) {
        device_.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x008D99BF, 1.0f, 0);
        ID3DXMesh* mesh = MakeMesh(&device_, {b, a, nearPlane});
        ASSERT_NE(mesh, nullptr);
        if (optimised) {
            ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, nullptr, nullptr, nullptr,
                                            nullptr),
                      S_OK);
            ASSERT_EQ(mesh->AttributeTable().size(), 3u);
        }
        ASSERT_EQ(device_.BeginScene(), S_OK);
        SetDiffuse(effect, 1, 0, 0);
        Draw(effect, "NoSpecular", mesh, 0);
        std::vector<std::uint32_t> after0 = gl_->Pixels();
        // Values set before BeginPass take effect in that pass.
        SetDiffuse(effect, 0, 0, 1);
        Draw(effect, "NoSpecular", mesh, 1);
        Draw(effect, "NoSpecular", mesh, 2);
        Draw(effect, "NoSpecular", mesh, 7);  // no triangles of attribute 7: nothing
        EXPECT_EQ(device_.EndScene(), S_OK);
        std::vector<std::uint32_t> pixels = gl_->Pixels();

        EXPECT_EQ(pixels[0], kClear) << optimised;
        EXPECT_EQ(pixels[N * N - 1], kClear) << optimised;
        EXPECT_EQ(Covered(after0, 0, 0, N, N), 16 * 16) << optimised;  // subset 0 alone, exactly its rectangle
        EXPECT_EQ(Covered(pixels, 8, 8, 24, 24), 16 * 16) << optimised;
        EXPECT_EQ(Covered(pixels, 36, 36, 56, 52), 20 * 16) << optimised;
        EXPECT_EQ(Covered(pixels, 0, 0, N, N), 16 * 16 + 20 * 16) << optimised;
        const std::uint32_t red = pixels[16 * N + 16], blue = pixels[44 * N + 44];
        // Lit from the viewer's side: well above the ambient (black here), in the diffuse colour only.
        EXPECT_GT(red >> 16, 120u) << optimised;
        EXPECT_EQ(red & 0xFFFF, 0u) << optimised;
        EXPECT_GT(blue & 0xFF, 120u) << optimised;
        EXPECT_EQ(blue & 0xFFFF00, 0u) << optimised;
        mesh->Release();
    }
    effect->Release();
}

// A lock marks the CPU copy for upload before the next draw; a triangle with an index past the
// last vertex is dropped, the others still drawn.
TEST_F(GLRender, LockedChangesReachTheNextDrawAndBadIndicesAreDropped) {
    ID3DXEffect* effect = LoadQuorlin();
    ASSERT_NE(effect, nullptr);
    ID3DXMesh* mesh = MakeMesh(&device_, {Quad{8, 8, 24, 24}, Quad{40, 40, 56, 56}});
    ASSERT_NE(mesh, nullptr);
    SetDiffuse(effect, 1, 1, 1);
    ASSERT_EQ(device_.BeginScene(), S_OK);
    Draw(effect, "NoSpecular", mesh, 0);
    device_.EndScene();
    EXPECT_EQ(Covered(gl_->Pixels(), 0, 0, N, N), 2 * 256);

    Vertex* v = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)), S_OK);
    for (int i = 0; i < 4; ++i) v[i].position[0] += 16.0f * 2 / N;  // first quad 16 pixels right
    mesh->UnlockVertexBuffer();
    DWORD* index = nullptr;
    ASSERT_EQ(mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&index)), S_OK);
    index[10] = 1000;  // second quad's second triangle (top left, bottom right, bottom left)
    mesh->UnlockIndexBuffer();
    device_.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x008D99BF, 1.0f, 0);
    ASSERT_EQ(device_.BeginScene(), S_OK);
    Draw(effect, "NoSpecular", mesh, 0);
    device_.EndScene();
    std::vector<std::uint32_t> pixels = gl_->Pixels();
    EXPECT_EQ(Covered(pixels, 8, 8, 24, 24), 0);
    EXPECT_EQ(Covered(pixels, 24, 8, 40, 24), 256);
    // The remaining triangle of the second quad is its upper right half (diagonal included).
    EXPECT_EQ(Covered(pixels, 40, 40, 56, 56), 136);
    EXPECT_EQ(pixels[54 * N + 42], kClear);
    mesh->Release();
    effect->Release();
}

TEST_F(GLRender, D3DWindingAndCullModes) {
    ID3DXEffect* effect = LoadQuorlin();
    ASSERT_NE(effect, nullptr);
    Quad front{4, 4, 20, 20}, back{40, 40, 56, 56};
    back.clockwise = false;
    back.attribute = 1;
    ID3DXMesh* mesh = MakeMesh(&device_, {front, back});
    ASSERT_NE(mesh, nullptr);
    SetDiffuse(effect, 1, 1, 1);
    const struct {
        DWORD cull;
        bool frontShows, backShows;
    } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
    for (const auto& c : cases) {
        device_.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x008D99BF, 1.0f, 0);
        ASSERT_EQ(device_.SetRenderState(D3DRS_CULLMODE, c.cull), S_OK);
        ASSERT_EQ(device_.BeginScene(), S_OK);
        Draw(effect, "NoSpecular", mesh, 0);
        Draw(effect, "NoSpecular", mesh, 1);
        device_.EndScene();
        std::vector<std::uint32_t> pixels = gl_->Pixels();
        EXPECT_EQ(Covered(pixels, 4, 4, 20, 20), c.frontShows ? 256 : 0) << c.cull;
        EXPECT_EQ(Covered(pixels, 40, 40, 56, 56), c.backShows ? 256 : 0) << c.cull;
        // Both faces are lit alike: the seen side of a triangle is the lit one.
        if (c.cull == D3DCULL_NONE) {
            EXPECT_EQ(pixels[12 * N + 12], pixels[48 * N + 48]);
        }
    }
    // Wireframe leaves the inside of a quad empty.
    device_.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x008D99BF, 1.0f, 0);
    ASSERT_EQ(device_.SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME), S_OK);
    ASSERT_EQ(device_.BeginScene(), S_OK);
    Draw(effect, "NoSpecular", mesh, 0);
    device_.EndScene();
    std::vector<std::uint32_t> pixels = gl_->Pixels();
    EXPECT_EQ(Covered(pixels, 12, 6, 18, 9), 0);  // inside, off the edges and the diagonal
    EXPECT_GT(Covered(pixels, 3, 3, 21, 21), 40);
    EXPECT_LT(device_.SetRenderState(D3DRS_CULLMODE, 9), 0);
    EXPECT_EQ(device_.GetRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    mesh->Release();
    effect->Release();
}

// Blend indices past one byte (a skin of more than 256 slots): the palette entry the SHORT4
// declaration hands the shader must be that number's, not its low byte's (300 and 44 move apart).
TEST_F(GLRender, SmoothSkinMovesByThePaletteAndZeroWeightsStayPut) {
    ID3DXEffect* effect = LoadQuorlin();
    ASSERT_NE(effect, nullptr);
    Quad skinned{8, 8, 24, 24}, prop{40, 8, 56, 24};
    skinned.weights[0] = 1.0f;
    skinned.indices[0] = 300;
    prop.indices[0] = 300;  // weights all zero: not skinned at all
    ID3DXMesh* mesh = MakeMesh(&device_, {skinned, prop});
    ASSERT_NE(mesh, nullptr);

    // Every entry the identity but 300, which moves down by 24 pixels, and 44, which moves right.
    std::vector<D3DXMATRIX> palette(301, Identity());
    palette[300] = Translation(0, -24.0f * 2 / N, 0);
    palette[44] = Translation(24.0f * 2 / N, 0, 0);
    D3DXHANDLE amPalette = effect->GetParameterByName(nullptr, "amPalette");
    ASSERT_NE(amPalette, nullptr);
    ASSERT_EQ(effect->SetMatrixArray(amPalette, palette.data(), static_cast<UINT>(palette.size())), S_OK);
    SetDiffuse(effect, 1, 1, 1);
    ASSERT_EQ(device_.BeginScene(), S_OK);
    Draw(effect, "SmoothSkin", mesh, 0);
    device_.EndScene();
    std::vector<std::uint32_t> pixels = gl_->Pixels();
    EXPECT_EQ(Covered(pixels, 8, 8, 24, 24), 0);
    EXPECT_EQ(Covered(pixels, 8, 32, 24, 48), 256);
    EXPECT_EQ(Covered(pixels, 40, 8, 56, 24), 256);
    EXPECT_EQ(Covered(pixels, 0, 0, N, N), 512);
    // Untextured SmoothSkin samples white: the surface keeps its diffuse colour.
    EXPECT_GT((pixels[40 * N + 16] >> 8) & 0xFF, 120u);

    // A later, shorter palette is the whole palette: index 300 is past it and moves the quad by none.
    const D3DXMATRIX right = Translation(16.0f * 2 / N, 0, 0);
    std::vector<D3DXMATRIX> shorter(1, right);
    ASSERT_EQ(effect->SetMatrixArray(amPalette, shorter.data(), 1), S_OK);
    device_.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x008D99BF, 1.0f, 0);
    ASSERT_EQ(device_.BeginScene(), S_OK);
    Draw(effect, "SmoothSkin", mesh, 0);
    device_.EndScene();
    pixels = gl_->Pixels();
    EXPECT_EQ(Covered(pixels, 8, 8, 24, 24), 256);
    EXPECT_EQ(Covered(pixels, 8, 32, 24, 48), 0);

    // The longer palette again: its entries are all back; an empty write (a rigid mesh's) keeps them.
    ASSERT_EQ(effect->SetMatrixArray(amPalette, palette.data(), static_cast<UINT>(palette.size())), S_OK);
    ASSERT_EQ(effect->SetMatrixArray(amPalette, nullptr, 0), S_OK);
    device_.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x008D99BF, 1.0f, 0);
    ASSERT_EQ(device_.BeginScene(), S_OK);
    Draw(effect, "SmoothSkin", mesh, 0);
    device_.EndScene();
    EXPECT_EQ(Covered(gl_->Pixels(), 8, 32, 24, 48), 256);
    mesh->Release();
    effect->Release();
}

// An image whose top row is red and bottom row green, on a quad whose v runs upward as Maya's does
// (v = 1 at the top): the quad shows the image the right way up, as Maya shows it.
TEST_F(GLRender, TexturesShowAsInMaya) {
    const std::string path = std::string(QUORLIN_BINARY_DIR) + "/gfx_texture_orientation.ppm";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const unsigned char image[] = {'P', '6', '\n', '1', ' ', '2', '\n', '2', '5', '5', '\n', 255, 0, 0, 0, 255, 0};
        std::fwrite(image, 1, sizeof image, f);
        std::fclose(f);
    }
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileW(&device_, BytesToWide(path).c_str(), &texture), S_OK);
    std::remove(path.c_str());
    ID3DXEffect* effect = LoadQuorlin();
    ASSERT_NE(effect, nullptr);
    ID3DXMesh* mesh = MakeMesh(&device_, {Quad{16, 8, 48, 56}});
    ASSERT_NE(mesh, nullptr);
    SetDiffuse(effect, 1, 1, 1);
    ASSERT_EQ(effect->SetTexture(effect->GetParameterBySemantic(nullptr, "Texture"), texture), S_OK);
    for (const char* technique : {"TexturedNoSpecular", "SmoothSkin"}) {
        device_.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x008D99BF, 1.0f, 0);
        ASSERT_EQ(device_.BeginScene(), S_OK);
        Draw(effect, technique, mesh, 0);
        device_.EndScene();
        std::vector<std::uint32_t> pixels = gl_->Pixels();
        // At the texel centres: nearer the edges the repeat wrap blends in the other row.
        const std::uint32_t top = pixels[20 * N + 32], bottom = pixels[44 * N + 32];
        EXPECT_GT(top >> 16, 100u) << technique;
        EXPECT_LT((top >> 8) & 0xFF, 20u) << technique;
        EXPECT_GT((bottom >> 8) & 0xFF, 100u) << technique;
        EXPECT_LT(bottom >> 16, 20u) << technique;
    }
    // The effect holds its own reference: the texture outlives the caller's.
    texture->Release();
    device_.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x008D99BF, 1.0f, 0);
    ASSERT_EQ(device_.BeginScene(), S_OK);
    Draw(effect, "TexturedNoSpecular", mesh, 0);
    device_.EndScene();
    EXPECT_GT(gl_->Pixels()[20 * N + 32] >> 16, 100u);
    mesh->Release();
    effect->Release();
}

TEST_F(GLRender, BoneLineIsBlackOverTheMeshAndStateIsRestored) {
    ID3DXEffect* effect = LoadQuorlin();
    ASSERT_NE(effect, nullptr);
    ID3DXMesh* mesh = MakeMesh(&device_, {Quad{8, 8, 56, 56, 0.2f}});
    ASSERT_NE(mesh, nullptr);
    ID3DXLine* line = nullptr;
    ASSERT_EQ(D3DXCreateLine(&device_, &line), S_OK);
    EXPECT_EQ(device_.LiveObjects(), 3);

    SetDiffuse(effect, 1, 1, 1);
    ASSERT_EQ(device_.BeginScene(), S_OK);
    Draw(effect, "NoSpecular", mesh, 0);
    // Behind the quad in depth, across it through the middle of pixel row 20; a transform that
    // halves and then doubles x checks that the matrix is applied as row vectors.
    const D3DXVECTOR3 points[2] = {D3DXVECTOR3(-0.5f, ClipY(20) - 1.0f / N, 0.9f),
                                   D3DXVECTOR3(0.25f, ClipY(20) - 1.0f / N, 0.9f)};
    const D3DXMATRIX transform(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1);  // x' = 2x + 0.25
    ASSERT_EQ(line->Begin(), S_OK);
    EXPECT_EQ(line->DrawTransform(points, 2, &transform, 0xff000000), S_OK);
    EXPECT_EQ(line->DrawTransform(points, 1, &transform, 0xff000000), S_OK);  // one point: nothing
    const D3DXVECTOR3 second[2] = {D3DXVECTOR3(0.0f, ClipY(40) - 1.0f / N, 0.9f),
                                   D3DXVECTOR3(0.25f, ClipY(40) - 1.0f / N, 0.9f)};
    EXPECT_EQ(line->DrawTransform(second, 2, &transform, 0xff000000), S_OK);
    EXPECT_EQ(line->End(), S_OK);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    device_.EndScene();
    std::vector<std::uint32_t> pixels = gl_->Pixels();

    // From x = -0.75 (pixel 8) to x = 0.75 (pixel 56).
    int black = 0;
    for (int x = 0; x < N; ++x) black += pixels[20 * N + x] == 0;
    EXPECT_GE(black, 46);
    EXPECT_LE(black, 48);
    EXPECT_EQ(pixels[20 * N + 4], kClear);
    // The second line, from x = 0.25 (pixel 40) to 0.75 (pixel 56), with its own points.
    EXPECT_EQ(pixels[40 * N + 44], 0u);
    EXPECT_NE(pixels[40 * N + 36], 0u);
    EXPECT_NE(pixels[24 * N + 30], 0u);  // the quad below the line is not black
    EXPECT_NE(pixels[24 * N + 30], kClear);

    EXPECT_EQ(line->OnLostDevice(), S_OK);
    EXPECT_EQ(line->OnResetDevice(), S_OK);
    EXPECT_LT(line->End(), 0);  // not begun
    EXPECT_LT(line->DrawTransform(points, 2, nullptr, 0), 0);
    line->Release();
    mesh->Release();
    effect->Release();
}

}  // namespace
