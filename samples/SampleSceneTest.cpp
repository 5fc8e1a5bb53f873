// Tests of the sample scene generator: same bytes every run, the asked size, a readable texture.
// What the scene gives when loaded is tested with quorlin-info.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "samples/CheckerTexture.h"
#include "samples/SampleScene.h"
#include "tests/support/TempFolder.h"

namespace {

long long Count(const std::string& text, const std::string& what) {
    long long n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST(SampleScene, SameBytesEveryRun) {
    EXPECT_EQ(WriteSampleScene({}), WriteSampleScene({}));
    const SampleSceneOptions big = SampleSceneForTriangles(20000);
    EXPECT_EQ(WriteSampleScene(big), WriteSampleScene(big));
}

TEST(SampleScene, FaceRecordsMatchTheTriangleCount) {
    for (long long asked : {0LL, 500LL, 20000LL, 300000LL}) {
        const SampleSceneOptions options = asked ? SampleSceneForTriangles(asked) : SampleSceneOptions{};
        const std::string scene = WriteSampleScene(options);
        const long long quads = Count(scene, "\n\t\tf 4 "), triangles = Count(scene, "\n\t\tf 3 ");
        EXPECT_EQ(2 * quads + triangles, SampleSceneTriangleCount(options)) << asked;
        EXPECT_EQ(triangles, 2LL * options.segments);
        if (asked >= 20000) {
            EXPECT_NEAR(SampleSceneTriangleCount(options), asked, asked * 0.02) << asked;
        }
        // One weight statement per vertex, two caps' centres included.
        EXPECT_EQ(Count(scene, "setAttr \".wl[") + Count(scene, "setAttr -s 2 \".wl["),
                  (options.rings + 1LL) * options.segments + 2);
    }
}

TEST(SampleScene, BundledSampleIsSmallButNotTiny) {
    const long long triangles = SampleSceneTriangleCount({});
    EXPECT_GE(triangles, 300);
    EXPECT_LE(triangles, 2000);
}

TEST(CheckerTexture, WritesAPngThatReadsBack) {
    const TempFolder temp{"quorlin-checker"};
    const std::filesystem::path path = temp.File("checker.png");
    std::string error;
    ASSERT_TRUE(WriteCheckerTexture(path.string(), 64, 8, &error)) << error;
    auto in = OIIO::ImageInput::open(path.string());
    ASSERT_TRUE(in);
    EXPECT_EQ(in->spec().width, 64);
    EXPECT_EQ(in->spec().height, 64);
    std::vector<unsigned char> pixels(64 * 64 * 3);
    ASSERT_TRUE(in->read_image(0, 0, 0, 3, OIIO::TypeDesc::UINT8, pixels.data()));
    in->close();
    EXPECT_EQ(pixels, CheckerPixels(64, 8));
    // Neighbouring tiles differ; the first tile of each row has that row's colour.
    EXPECT_NE(0, std::memcmp(&pixels[0], &pixels[8 * 3], 3));
    EXPECT_NE(0, std::memcmp(&pixels[0], &pixels[16 * 64 * 3], 3));
    std::filesystem::remove(path);
    EXPECT_FALSE(WriteCheckerTexture(path.string(), 0, 8, &error));
}

}  // namespace
