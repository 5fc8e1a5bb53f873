// Tests of the viewer's controls without a window: framing of boxes from a millimetre to ten
// kilometres, frame and key steps, the play keys on the sample, screenshot names, load failure
// reasons and the file watch.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/Device.h"
#include "system/TextConversion.h"
#include "tests/support/TempFolder.h"
#include "viewer/Framing.h"
#include "viewer/LoadFailure.h"
#include "viewer/PlayControls.h"
#include "viewer/RecordingEffect.h"
#include "viewer/SceneWatch.h"
#include "viewer/ScreenshotNaming.h"
#include "viewer/ViewerApp.h"

namespace {

HWND const kWindow = reinterpret_cast<HWND>(0x1000);

// The eight corners of a box seen through a camera framed on it, in normalised device coordinates.
TEST(Framing, ABoxOfAnySizeAndPlaceFillsTheViewCentredAndInsideTheClipPlanes) {
    struct Case {
        D3DXVECTOR3 centre;
        float size;
    };
    const Case cases[] = {
        {{0, 0, 0}, 1.0f},       {{3, -2, 5}, 1.0f},         {{0, 0, 421}, 1.0f},
        {{0, 0, 0}, 0.001f},     {{0.5f, 0, 0}, 0.001f},     {{0, 0, 0}, 10000.0f},
        {{-20000, 0, 0}, 10000.0f},
    };
    for (const Case& c : cases) {
        BoundingBox box;
        const float h = c.size * 0.5f;
        box.Add(D3DXVECTOR3(c.centre.x - h, c.centre.y - h, c.centre.z - h));
        box.Add(D3DXVECTOR3(c.centre.x + h, c.centre.y + h, c.centre.z + h));
        CTransViewerCamera camera;
        camera.SetProjParams(0.7853982f, 640.0f / 480.0f, 0.1f, 10000.0f);
        camera.SetWindow(640, 480);
        camera.Reset();
        const D3DXVECTOR3 eye(0, 0, 400), at(0, 0, 0);
        camera.SetViewParams(&eye, &at);
        CameraFraming framing = FrameBox(box, camera.FieldOfView(), camera.Aspect());
        camera.Frame(framing, true);
        camera.FrameMove(0.02f);
        float nearPlane, farPlane;
        ClipPlanesFor(camera.GetRadius(), framing.sceneRadius, &nearPlane, &farPlane);
        camera.SetClipPlanes(nearPlane, farPlane);

        D3DXMATRIX wv, wvp;
        D3DXMatrixMultiply(&wv, camera.GetWorldMatrix(), camera.GetViewMatrix());
        D3DXMatrixMultiply(&wvp, &wv, camera.GetProjMatrix());
        float extent = 0, sumX = 0, sumY = 0;
        for (int k = 0; k < 8; ++k) {
            const D3DXVECTOR3 corner(c.centre.x + ((k & 1) ? h : -h), c.centre.y + ((k & 2) ? h : -h),
                                     c.centre.z + ((k & 4) ? h : -h));
            D3DXVECTOR3 ndc;
            D3DXVec3TransformCoord(&ndc, &corner, &wvp);
            EXPECT_LE(std::fabs(ndc.x), 1.0f) << c.size << " at " << c.centre.x << ", " << c.centre.z;
            EXPECT_LE(std::fabs(ndc.y), 1.0f) << c.size;
            EXPECT_GT(ndc.z, 0.0f) << c.size;
            EXPECT_LT(ndc.z, 1.0f) << c.size;
            extent = std::max(extent, std::max(std::fabs(ndc.x), std::fabs(ndc.y)));
            sumX += ndc.x;
            sumY += ndc.y;
        }
        EXPECT_GT(extent, 0.6f) << "the box of size " << c.size << " is small in the view";
        EXPECT_NEAR(sumX / 8, 0.0f, 1e-3f) << c.size;
        EXPECT_NEAR(sumY / 8, 0.0f, 1e-3f) << c.size;
        // The wheel can go ten notches closer than the framing and still see the box's centre.
        EXPECT_LT(camera.GetMinRadius(), framing.distance * 0.35f);
    }
}

TEST(PlayControls, FrameAndKeyStepsWrapAtTheLoopsEnds) {
    SceneTimeline timeline;
    timeline.end = 10;
    timeline.keyTimes = {0, 4, 10};
    struct Case {
        float time;
        int direction;
        float frame, key;
    };
    const Case cases[] = {
        {0, 1, 1, 4}, {0, -1, 10, 10}, {3.5f, 1, 4, 4}, {3.5f, -1, 3, 0}, {4, -1, 3, 0},
        {4, 1, 5, 10}, {10, 1, 0, 0},  {10, -1, 9, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepFrame(timeline, c.time, c.direction), c.frame) << c.time << " " << c.direction;
        EXPECT_EQ(StepKey(timeline, c.time, c.direction), c.key) << c.time << " " << c.direction;
    }
    EXPECT_EQ(StepFrame(SceneTimeline{}, 0, 1), 0.0f);
}

struct PlayKeys : ::testing::Test {
    IDirect3DDevice9 device;
    RecordingEffect effect;
    ViewerApp app;
    void SetUp() override {
        app.device = &device;
        app.effect = &effect;
        TakeEffectHandles(&effect, &app.handles);
        app.camera.SetProjParams(0.7853982f, 640.0f / 480.0f, 0.1f, 10000.0f);
        app.camera.SetWindow(640, 480);
        ASSERT_EQ(LoadSceneFile(app, BytesToWide(QUORLIN_BINARY_DIR "/samples/sample.ma").c_str()), S_OK);
        ASSERT_TRUE(app.timeline.Animated());
    }
    void TearDown() override {
        app.Scene().Clear();
        app.effect = nullptr;
    }
    bool Key(UINT message, WPARAM key) {
        bool noFurther = false;
        MsgProc(kWindow, message, key, 0, &noFurther, &app);
        return noFurther;
    }
    void Press(WPARAM key, bool shift = false) {
        if (shift) Key(WM_KEYDOWN, VK_SHIFT);
        Key(WM_KEYDOWN, key);
        Key(WM_KEYUP, key);
        if (shift) Key(WM_KEYUP, VK_SHIFT);
    }
    void Frame(double time) { OnFrameMove(&device, time, 0.02f, &app); }
};

TEST_F(PlayKeys, SpacePausesAndStepsMoveOneFrameOrOneKey) {
    app.previousFrameTime = 1.0;
    Frame(1.1);
    EXPECT_TRUE(app.play.playing);
    Press(VK_SPACE);
    EXPECT_FALSE(app.play.playing);
    const float paused = app.Scene().animationTime;
    Frame(1.5);
    EXPECT_EQ(app.Scene().animationTime, paused);

    Press(0xBE);  // period
    EXPECT_EQ(app.Scene().animationTime, std::floor(paused) + 1);
    Press(0xBC);  // comma
    Press(0xBC);
    EXPECT_EQ(app.Scene().animationTime, std::floor(paused) - 1);
    Press(VK_HOME, true);
    EXPECT_EQ(app.Scene().animationTime, 0.0f);
    Press(0xBC);
    EXPECT_EQ(app.Scene().animationTime, app.timeline.end);
    Press(0xBE, true);
    EXPECT_EQ(app.Scene().animationTime, app.timeline.keyTimes.front());
    Press(0xBE, true);
    EXPECT_EQ(app.Scene().animationTime, app.timeline.keyTimes[1]);
    EXPECT_FALSE(app.camera.IsKeyDown(CAM_RESET)) << "Shift+Home reached the camera";

    Press(VK_SPACE);
    Frame(1.6);
    EXPECT_GT(app.Scene().animationTime, app.timeline.keyTimes[1]);
}

TEST_F(PlayKeys, TogglesAndHomeGoBackToTheFramedStartView) {
    const struct {
        WPARAM key;
        bool ViewerControls::*flag;
    } toggles[] = {{'H', &ViewerControls::helpShown}, {0x70, &ViewerControls::helpShown},
                   {'I', &ViewerControls::infoShown}, {'B', &ViewerControls::bonesShown},
                   {VK_TAB, &ViewerControls::overlaysShown}};
    for (const auto& t : toggles) {
        const bool before = app.controls.*t.flag;
        EXPECT_TRUE(Key(WM_KEYDOWN, t.key));
        EXPECT_NE(app.controls.*t.flag, before) << t.key;
        Key(WM_KEYUP, t.key);
        Press(t.key);
    }
    const CameraFraming start = app.camera.CurrentFraming();
    app.camera.HandleMessages(kWindow, WM_MOUSEWHEEL, WPARAM(5 * 120) << 16, 0);
    app.camera.FrameMove(0.02f);
    EXPECT_LT(app.camera.GetRadius(), start.distance * 0.6f);
    Press('F');
    EXPECT_FLOAT_EQ(app.camera.GetRadius(), app.camera.CurrentFraming().distance);
    app.camera.HandleMessages(kWindow, WM_MOUSEWHEEL, WPARAM(5 * 120) << 16, 0);
    app.camera.FrameMove(0.02f);
    Key(WM_KEYDOWN, VK_HOME);
    app.camera.FrameMove(0.02f);
    Key(WM_KEYUP, VK_HOME);
    EXPECT_EQ(app.camera.GetRadius(), start.distance);
    EXPECT_EQ(app.camera.CurrentFraming().centre.x, start.centre.x);
    EXPECT_EQ(app.camera.CurrentFraming().centre.z, start.centre.z);
}

TEST(ScreenshotNaming, TheNextFreeNumberBesideTheScene) {
    const TempFolder temp{"quorlin-controls-shots"};
    const std::filesystem::path folder = temp.Path();
    EXPECT_EQ(ScreenshotFolder(folder / "scene.ma"), folder);
    EXPECT_EQ(NextScreenshotPath(folder), folder / "quorlin-001.png");
    std::ofstream(folder / "quorlin-001.png") << "x";
    std::ofstream(folder / "quorlin-003.png") << "x";
    EXPECT_EQ(NextScreenshotPath(folder), folder / "quorlin-002.png");
    // No scene, or a folder that is not there: the current folder.
    EXPECT_EQ(ScreenshotFolder(""), std::filesystem::current_path());
    EXPECT_EQ(ScreenshotFolder(folder / "missing" / "scene.ma"), std::filesystem::current_path());
}

TEST(LoadFailure, TheMessageNamesTheFileAndTheLoadersReason) {
    const TempFolder temp{"quorlin-controls-reasons"};
    const std::filesystem::path folder = temp.Path();
    std::ofstream(folder / "binary.ma", std::ios::binary) << "FOR4\0\0\0\x20Maya";
    std::ofstream(folder / "empty.ma");
    std::ofstream(folder / "nothing.ma") << "//Maya ASCII 2020 scene\nrequires maya \"2020\";\n";
    const struct {
        std::filesystem::path path;
        const char* reasonStart;
    } cases[] = {
        {folder / "missing.ma", "the file was not found"},
        {folder, "it is not a regular file"},
        {folder / "binary.ma", "it is a Maya binary file"},
        {folder / "empty.ma", "the file is empty"},
        {folder / "nothing.ma", "the file holds no Maya ASCII statement"},
    };
    for (const auto& c : cases) {
        CSceneLoader loader;
        loader.Load(nullptr, BytesToWide(c.path.string()).c_str());
        EXPECT_EQ(LoadFailureReason(loader).rfind(c.reasonStart, 0), 0u) << c.path << ": " << LoadFailureReason(loader);
    }
    EXPECT_EQ(LoadFailureMessage(folder / "missing.ma", "x"), "Could not open missing.ma: x");
}

TEST(LoadFailure, AFailedOrEmptyLoadKeepsTheSceneShowing) {
    const TempFolder temp{"quorlin-controls-keep"};
    const std::filesystem::path folder = temp.Path();
    std::ofstream(folder / "binary.ma", std::ios::binary) << "FOR8\0\0\0\x20Maya";
    std::ofstream(folder / "empty.ma") << "//Maya ASCII 2020 scene\nrequires maya \"2020\";\n";
    IDirect3DDevice9 device;
    RecordingEffect effect;
    ViewerApp app;
    app.device = &device;
    app.effect = &effect;
    TakeEffectHandles(&effect, &app.handles);
    ASSERT_EQ(LoadSceneFile(app, BytesToWide(QUORLIN_BINARY_DIR "/samples/sample.ma").c_str()), S_OK);
    ID3DXMesh* const mesh = app.Scene().meshes[0];
    for (const char* name : {"binary.ma", "empty.ma", "missing.ma"}) {
        EXPECT_LT(LoadSceneFile(app, BytesToWide((folder / name).string()).c_str()), 0) << name;
        ASSERT_EQ(app.Scene().meshes.GetSize(), 1) << name;
        EXPECT_EQ(app.Scene().meshes[0], mesh) << name;
        EXPECT_TRUE(app.status.error);
        EXPECT_EQ(app.status.text.rfind(std::string("Could not open ") + name + ": ", 0), 0u) << app.status.text;
        EXPECT_EQ(app.scenePath.filename(), "sample.ma");
    }
    app.Scene().Clear();
    app.effect = nullptr;
}

TEST(SceneWatch, ARewrittenFileIsReportedOnceItHoldsStill) {
    const TempFolder temp{"quorlin-controls-watch"};
    const std::filesystem::path folder = temp.Path();
    const std::filesystem::path file = folder / "scene.ma", texture = folder / "skin.png";
    std::ofstream(file) << "one";
    SceneWatch watch;
    watch.Watch({file, texture});
    EXPECT_FALSE(watch.Poll(true));
    std::ofstream(file) << "two, longer";
    EXPECT_FALSE(watch.Poll(true));  // seen changing
    EXPECT_TRUE(watch.Poll(true));   // held still
    EXPECT_FALSE(watch.Poll(true));
    std::ofstream(texture) << "appeared";
    EXPECT_FALSE(watch.Poll(true));
    EXPECT_TRUE(watch.Poll(true));
}

}  // namespace
