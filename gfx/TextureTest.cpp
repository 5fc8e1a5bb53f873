// Tests of D3DXCreateTextureFromFileW: small images of several formats written into a temporary
// folder and read back to RGBA8, files that must fail, and the real textures beside the project.
#include <gtest/gtest.h>
#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "gfx/Texture.h"
#include "system/TextConversion.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class TextureTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    // Writes a width x height image with the given channels from samples of the given type.
    void Write(const std::string& name, int w, int h, int channels, OIIO::TypeDesc type, const void* data) {
        auto out = OIIO::ImageOutput::create(PathOf(name));
        ASSERT_TRUE(out) << name << ": " << OIIO::geterror();
        OIIO::ImageSpec spec(w, h, channels, type);
        spec.attribute("oiio:UnassociatedAlpha", 1);  // store the samples as given, not un-premultiplied
        ASSERT_TRUE(out->open(PathOf(name), spec)) << name << ": " << out->geterror();
        ASSERT_TRUE(out->write_image(type, data)) << name << ": " << out->geterror();
        out->close();
    }

    void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream f(PathOf(name), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    HRESULT Load(const std::string& file, IDirect3DTexture9** t) {
        return D3DXCreateTextureFromFileW(&device_, BytesToWide(file).c_str(), t);
    }

    TempFolder temp_{"quorlin-texture-test"};
    fs::path dir_ = temp_.Path();
    IDirect3DDevice9 device_;
};

struct Rgba {
    int r, g, b, a;
};

void ExpectPixels(const IDirect3DTexture9* t, const std::vector<Rgba>& expected, int tolerance, const std::string& what) {
    ASSERT_EQ(t->Pixels().size(), expected.size() * 4) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        const BYTE* p = &t->Pixels()[i * 4];
        EXPECT_NEAR(p[0], expected[i].r, tolerance) << what << " pixel " << i << " red";
        EXPECT_NEAR(p[1], expected[i].g, tolerance) << what << " pixel " << i << " green";
        EXPECT_NEAR(p[2], expected[i].b, tolerance) << what << " pixel " << i << " blue";
        EXPECT_NEAR(p[3], expected[i].a, tolerance) << what << " pixel " << i << " alpha";
    }
}

TEST_F(TextureTest, DecodesEveryWrittenFormatToRgba8FromTheTop) {
    // 2 x 2 images; the first row is the top one.
    const std::uint8_t rgb8[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    const std::uint8_t rgba8[] = {255, 0, 0, 128, 0, 255, 0, 0, 0, 0, 255, 255, 10, 20, 30, 40};
    const std::uint8_t grey8[] = {0, 64, 128, 255};
    const std::uint8_t greyAlpha8[] = {0, 255, 64, 0, 128, 100, 255, 50};
    const std::uint16_t rgb16[] = {65535, 0, 0, 0, 32768, 0, 0, 0, 257, 1000, 2000, 65535};
    const float rgbaFloat[] = {0.5f, 2.0f, -1.0f, 1.0f, 0.0f, 0.25f, 1.0f, 0.5f,
                               1.0f, 1.0f, 1.0f, 0.0f, 0.1f, 0.2f, 0.3f, 1.0f};
    struct Case {
        const char* file;
        int channels;
        OIIO::TypeDesc type;
        const void* data;
        std::vector<Rgba> expected;
        int tolerance;  // lossless formats are exact; conversions round either way
    };
    const std::vector<Case> cases = {
        {"rgba.png", 4, OIIO::TypeDesc::UINT8, rgba8,
         {{255, 0, 0, 128}, {0, 255, 0, 0}, {0, 0, 255, 255}, {10, 20, 30, 40}}, 0},  // alpha as stored
        {"rgb.tga", 3, OIIO::TypeDesc::UINT8, rgb8, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {10, 20, 30, 255}}, 0},
        {"rgb.bmp", 3, OIIO::TypeDesc::UINT8, rgb8, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {10, 20, 30, 255}}, 0},
        {"grey.png", 1, OIIO::TypeDesc::UINT8, grey8, {{0, 0, 0, 255}, {64, 64, 64, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}}, 0},
        {"greyalpha.png", 2, OIIO::TypeDesc::UINT8, greyAlpha8, {{0, 0, 0, 255}, {64, 64, 64, 0}, {128, 128, 128, 100}, {255, 255, 255, 50}}, 0},
        {"rgb16.tif", 3, OIIO::TypeDesc::UINT16, rgb16, {{255, 0, 0, 255}, {0, 128, 0, 255}, {0, 0, 1, 255}, {4, 8, 255, 255}}, 1},
        {"float.exr", 4, OIIO::TypeDesc::FLOAT, rgbaFloat, {{128, 255, 0, 255}, {0, 64, 255, 128}, {255, 255, 255, 0}, {26, 51, 77, 255}}, 1},
    };
    for (const Case& c : cases) {
        Write(c.file, 2, 2, c.channels, c.type, c.data);
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(Load(PathOf(c.file), &t), S_OK) << c.file;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Width(), 2) << c.file;
        EXPECT_EQ(t->Height(), 2) << c.file;
        ExpectPixels(t, c.expected, c.tolerance, c.file);
        EXPECT_EQ(t->SourcePath(), BytesToWide(PathOf(c.file)));
        t->Release();
    }
    EXPECT_EQ(device_.LiveObjects(), 0);
}

TEST_F(TextureTest, HonoursTheRowOrderOfHandMadeFiles) {
    // A 1 x 2 uncompressed 24-bit TGA stored bottom row first (origin bottom-left): bottom blue, top red.
    WriteBytes("bottomup.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 24, 0,
                                255, 0, 0,     // bottom pixel, B G R: blue
                                0, 0, 255});   // top pixel: red
    // The same with the top-left origin bit: the first stored row is the top one.
    WriteBytes("topdown.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 24, 0x20,
                               255, 0, 0,
                               0, 0, 255});
    // A 1 x 2 24-bit BMP, rows bottom first and padded to four bytes: bottom green, top white.
    std::vector<std::uint8_t> bmp = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                     40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                                     8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 255, 0, 0,       // bottom row: green + padding
                                     255, 255, 255, 0};  // top row: white + padding
    WriteBytes("bottomup.bmp", bmp);
    struct Case {
        const char* file;
        std::vector<Rgba> expected;
    };
    const std::vector<Case> cases = {
        {"bottomup.tga", {{255, 0, 0, 255}, {0, 0, 255, 255}}},
        {"topdown.tga", {{0, 0, 255, 255}, {255, 0, 0, 255}}},
        {"bottomup.bmp", {{255, 255, 255, 255}, {0, 255, 0, 255}}},
    };
    for (const Case& c : cases) {
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(Load(PathOf(c.file), &t), S_OK) << c.file;
        EXPECT_EQ(t->Width(), 1);
        EXPECT_EQ(t->Height(), 2);
        ExpectPixels(t, c.expected, 0, c.file);
        t->Release();
    }
}

TEST_F(TextureTest, FailuresLeaveNoTexture) {
    const std::uint8_t rgb8[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Write("good.png", 2, 2, 3, OIIO::TypeDesc::UINT8, rgb8);
    std::ifstream in(PathOf("good.png"), std::ios::binary);
    std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(png.size(), 40u);
    std::vector<std::uint8_t> cut(png.begin(), png.begin() + 40);  // signature and header, no pixels
    WriteBytes("cut.png", cut);
    std::vector<std::uint8_t> garbage = png;
    for (size_t i = 33; i < garbage.size(); ++i) garbage[i] = std::uint8_t(i * 37);  // pixel data destroyed
    WriteBytes("garbage.png", garbage);
    WriteBytes("text.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', '\n'});
    WriteBytes("empty.tga", {});
    fs::create_directories(dir_ / "folder.png");
    for (const char* name : {"cut.png", "garbage.png", "text.png", "empty.tga", "folder.png", "missing.png"}) {
        IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);  // must be cleared
        const HRESULT hr = Load(PathOf(name), &t);
        EXPECT_TRUE(hr == D3DXERR_INVALIDDATA || hr == E_FAIL) << name << " answered " << hr;
        EXPECT_EQ(t, nullptr) << name;
    }
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileW(nullptr, u"x.png", &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileW(&device_, nullptr, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileW(&device_, u"x.png", nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_.LiveObjects(), 0);
    // Only reading: the good file is untouched.
    std::ifstream again(PathOf("good.png"), std::ios::binary);
    std::vector<std::uint8_t> after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, png);
}

// Limits: a side beyond the limit is reduced by a power of two while reading, each pixel the mean of
// its block (edge blocks the mean of what they hold); the byte limit and the file size are checked
// before the pixels are allocated.
TEST_F(TextureTest, StaysWithinItsLimits) {
    // 5 x 3 grey: rows 0..4, 10..14, 20..24.
    const std::uint8_t grey[] = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24};
    Write("grey.png", 5, 3, 1, OIIO::TypeDesc::UINT8, grey);
    // A whole PNG of 68 bytes whose header claims 16384 x 16384 RGBA.
    WriteBytes("claims.png", {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
                              0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9, 0xc8, 0x10, 0x84, 0x00,
                              0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x60, 0x40, 0x05, 0x00, 0x00, 0x10,
                              0x00, 0x01, 0xaa, 0x19, 0xf8, 0x82, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42,
                              0x60, 0x82});
    struct Case {
        const char* file;
        int maxSide;
        std::uint64_t maxBytes;
        ImageDecodeStatus status;
        int width, height;
        std::vector<int> reds;
    } cases[] = {
        {"grey.png", 8192, UINT64_MAX, ImageDecodeStatus::kOk, 5, 3, {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24}},
        {"grey.png", 4, UINT64_MAX, ImageDecodeStatus::kOk, 3, 2, {6, 8, 9, 21, 23, 24}},  // blocks of 2 x 2
        {"grey.png", 2, UINT64_MAX, ImageDecodeStatus::kOk, 2, 1, {12, 14}},               // 4 x 4
        {"grey.png", 1, UINT64_MAX, ImageDecodeStatus::kOk, 1, 1, {12}},                   // 8 x 8
        {"grey.png", 4, 24, ImageDecodeStatus::kOk, 3, 2, {6, 8, 9, 21, 23, 24}},
        {"grey.png", 4, 23, ImageDecodeStatus::kOverBudget, 0, 0, {}},
        {"grey.png", 8192, 59, ImageDecodeStatus::kOverBudget, 0, 0, {}},
        {"claims.png", 8192, UINT64_MAX, ImageDecodeStatus::kImplausible, 0, 0, {}},
        {"missing.png", 8192, UINT64_MAX, ImageDecodeStatus::kNotAFile, 0, 0, {}},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.file) + " side " + std::to_string(c.maxSide) + " bytes " + std::to_string(c.maxBytes);
        ImageDecodeLimits limits;
        limits.maxSide = c.maxSide;
        limits.maxBytes = c.maxBytes;
        ImageDecodeStatus status = ImageDecodeStatus::kOk;
        IDirect3DTexture9* t = nullptr;
        const HRESULT hr = CreateTextureFromFileWithin(&device_, BytesToWide(PathOf(c.file)).c_str(), limits, &t, &status);
        EXPECT_EQ(status, c.status) << what;
        if (c.status != ImageDecodeStatus::kOk) {
            EXPECT_TRUE(FAILED(hr)) << what;
            EXPECT_EQ(t, nullptr) << what;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << what;
        ASSERT_NE(t, nullptr) << what;
        EXPECT_EQ(t->Width(), c.width) << what;
        EXPECT_EQ(t->Height(), c.height) << what;
        std::vector<int> reds;
        for (size_t i = 0; i + 3 < t->Pixels().size(); i += 4) reds.push_back(t->Pixels()[i]);
        EXPECT_EQ(reds, c.reds) << what;
        t->Release();
    }
    EXPECT_EQ(device_.LiveObjects(), 0);
}

TEST_F(TextureTest, CountsReferencesAndTakesByteNames) {
    const std::uint8_t rgb8[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // A file name with non-ASCII bytes (UTF-8 of "ë"), one code unit per byte.
    const std::string name = "t\xc3\xabst.png";
    Write(name, 2, 2, 3, OIIO::TypeDesc::UINT8, rgb8);
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(Load(PathOf(name), &t), S_OK);
    EXPECT_EQ(device_.LiveObjects(), 1);
    EXPECT_EQ(t->AddRef(), 2u);
    EXPECT_EQ(t->Release(), 1u);
    EXPECT_EQ(device_.LiveObjects(), 1);
    EXPECT_EQ(t->Pixels()[4], 4);
    EXPECT_EQ(t->Release(), 0u);
    EXPECT_EQ(device_.LiveObjects(), 0);
}

TEST(TextureRealData, DecodesTheExporterTextures) {
    const fs::path dir = fs::path(QUORLIN_REALDATA_DIR) / "babylonjs-exporters";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no real data at " << dir;
    IDirect3DDevice9 device;
    int decoded = 0;
    for (const char* name : {"A.png", "B.jpg", "B_2.bmp", "L.dds", "N.gif", "O.tif", "Y.tga"}) {
        const fs::path file = dir / name;
        if (!fs::exists(file)) continue;
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileW(&device, BytesToWide(file.string()).c_str(), &t), S_OK) << name;
        EXPECT_GT(t->Width(), 0);
        EXPECT_GT(t->Height(), 0);
        ASSERT_EQ(t->Pixels().size(), size_t(t->Width()) * size_t(t->Height()) * 4);
        // A real picture is not one flat colour.
        bool varies = false;
        for (size_t i = 4; i < t->Pixels().size() && !varies; ++i) varies = t->Pixels()[i] != t->Pixels()[i % 4];
        EXPECT_TRUE(varies) << name;
        t->Release();
        ++decoded;
    }
    if (decoded == 0) GTEST_SKIP() << "none of the textures is there";
    EXPECT_EQ(device.LiveObjects(), 0);
}

}  // namespace
