// End-to-end tests of the viewer under a private Xvfb: screenshots of the sample scene, of no scene and
// of real scenes, exit codes and messages of the failures, and keyboard and mouse input with xdotool.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "samples/WideSkinScene.h"
#include "tests/viewer/ViewerHarness.h"

namespace {

constexpr std::uint32_t kClearColour = 0x8D99BF;
constexpr double kRunSeconds = 60.0;  // far above a normal run (about a second); only a hang reaches it

const std::string kViewer = QUORLIN_EXECUTABLE;
const std::string kSample = QUORLIN_SAMPLE_SCENE;

class ViewerEndToEnd : public ::testing::Test {
    friend class PausedViewer;

protected:
    static void SetUpTestSuite() {
        server_ = new XvfbServer;
        if (!server_->Start(&serverError_)) {
            delete server_;
            server_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(server_, nullptr) << serverError_;
    }

    static std::vector<std::string> Env() { return EnvironmentWithDisplay(server_->Display()); }

    // The viewer's arguments for a run of the given number of frames that ends with a screenshot.
    std::vector<std::string> Args(int frames, const std::string& screenshot, const std::string& scene) const {
        std::vector<std::string> args = {kViewer, "-noerrormsgboxes", "-constantframetime:0.02"};
        if (frames > 0) args.push_back("-quitafterframe:" + std::to_string(frames));
        if (!screenshot.empty()) args.push_back("-screenshot:" + screenshot);
        if (!scene.empty()) args.push_back(scene);
        return args;
    }

    // Runs the viewer for the given frames on scene and reads its screenshot.
    Picture Shoot(int frames, const std::string& scene) {
        const std::string png = folder_.File("shot" + std::to_string(++shots_) + ".png");
        const ProcessResult run = RunProcess(Args(frames, png, scene), Env(), folder_.Path(), kRunSeconds);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        Picture picture;
        std::string error;
        EXPECT_TRUE(ReadPicture(png, &picture, &error)) << error << "\n" << run.output;
        return picture;
    }

    // Waits for the viewer's window and gives it the keyboard focus; its window id.
    std::string FocusViewerWindow() {
        const std::string id = folder_.File("window");
        RunShell("xdotool search --sync --onlyvisible --name '^Quorlin( - .*)?$' | head -n 1 > '" + id + "'", Env(), 20.0);
        std::ifstream in(id);
        std::string window;
        in >> window;
        if (!window.empty()) RunShell("xdotool windowfocus --sync " + window, Env(), 10.0);
        return window;
    }

    int Xdotool(const std::string& arguments) { return RunShell("xdotool " + arguments, Env(), 20.0); }

    static XvfbServer* server_;
    static std::string serverError_;
    TempFolder folder_;
    int shots_ = 0;
};

XvfbServer* ViewerEndToEnd::server_ = nullptr;
std::string ViewerEndToEnd::serverError_;

bool SameCornersAsClear(const Picture& p) {
    return p.At(0, 0) == kClearColour && p.At(p.width - 1, 0) == kClearColour &&
           p.At(0, p.height - 1) == kClearColour && p.At(p.width - 1, p.height - 1) == kClearColour;
}

int CountPixels(const Picture& p, std::uint32_t colour) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n += p.At(x, y) == colour;
    return n;
}

// The HUD's row along the bottom: the load button at the right and, with a scene open, the timeline.
bool InHud(const Picture& p, int x, int y) { return x >= 0 && y >= p.height - 34; }

// Pixels of the scene's part of the window (outside the HUD) that are not the clear colour.
int DrawnPixels(const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n += !InHud(p, x, y) && p.At(x, y) != kClearColour;
    return n;
}

// Pixels that differ between two pictures of the same size (-1 for different sizes), outside the
// HUD when asked (its button changes its face while the mouse is over it).
int DifferingPixels(const Picture& a, const Picture& b, bool outsideHud = false) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!outsideHud || !InHud(a, x, y)) n += a.At(x, y) != b.At(x, y);
    return n;
}

// A box of the given size per axis around (x, y, z), under a transform moved by (0, 0, tz).
std::string BoxScene(float x, float y, float z, float sx, float sy, float sz, float tz = 0) {
    std::string text = "//Maya ASCII 2020 scene\ncreateNode transform -n \"box\";\n";
    text += "\tsetAttr \".t\" -type \"double3\" 0 0 " + std::to_string(tz) + ";\n";
    text += "createNode mesh -n \"boxShape\" -p \"box\";\n\tsetAttr -s 8 \".vt[0:7]\"";
    const int corners[8][3] = {{-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1},
                               {-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
    for (const auto& c : corners)
        text += " " + std::to_string(x + c[0] * sx * 0.5f) + " " + std::to_string(y + c[1] * sy * 0.5f) + " " +
                std::to_string(z + c[2] * sz * 0.5f);
    text += ";\n\tsetAttr -s 12 \".ed[0:11]\" 0 1 0 2 3 0 4 5 0 6 7 0 0 2 0 1 3 0 2 4 0 3 5 0 4 6 0 5 7 0 6 0 0 7 1 0;\n";
    text += "\tsetAttr -s 6 -ch 24 \".fc[0:5]\" -type \"polyFaces\" f 4 0 5 -2 -5 f 4 1 7 -3 -7 f 4 2 9 -4 -9 "
            "f 4 3 11 -1 -11 f 4 -12 -10 -8 -6 f 4 10 4 6 8;\n";
    return text;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Where the model is: pixels other than the clear colour above the timeline and HUD band.
struct Coverage {
    int pixels = 0;
    double centreX = 0, centreY = 0;
};
Coverage ModelCoverage(const Picture& p) {
    Coverage c;
    for (int y = 0; y < p.height - 40; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y) != kClearColour) {
                ++c.pixels;
                c.centreX += x;
                c.centreY += y;
            }
    if (c.pixels > 0) {
        c.centreX /= c.pixels;
        c.centreY /= c.pixels;
    }
    return c;
}

// Pixels that differ in the rows from top to bottom (exclusive).
int DifferingRows(const Picture& a, const Picture& b, int top, int bottom) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, a.height); ++y)
        for (int x = 0; x < a.width; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

// Waits at most seconds for a file of some size to appear.
bool WaitForFile(const std::string& path, double seconds) {
    for (double waited = 0; waited < seconds; waited += 0.1) {
        std::error_code error;
        if (std::filesystem::exists(path, error) && std::filesystem::file_size(path, error) > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // written whole
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST_F(ViewerEndToEnd, SampleShowsTheModelAndItsBonesOverTheClearColourAndPlaysItsAnimation) {
    ASSERT_TRUE(std::filesystem::exists(kSample)) << kSample;
    const Picture early = Shoot(10, kSample);
    ASSERT_EQ(early.width, 640);
    ASSERT_EQ(early.height, 480);
    EXPECT_TRUE(SameCornersAsClear(early));
    // Framed: the model takes a large part of the window about its middle.
    const Coverage cover = ModelCoverage(early);
    EXPECT_GT(cover.pixels, 640 * 440 / 10);
    EXPECT_NEAR(cover.centreX, 320, 80);
    EXPECT_NEAR(cover.centreY, 240, 80);
    EXPECT_GT(CountPixels(early, 0x000000), 0) << "no black bone pixels";

    // Thirty frames later the animation has moved the model; the corners are still background.
    const Picture later = Shoot(40, kSample);
    EXPECT_TRUE(SameCornersAsClear(later));
    EXPECT_GT(DifferingPixels(early, later), 100);

    // The same run again gives the same picture.
    const Picture again = Shoot(10, kSample);
    EXPECT_EQ(DifferingPixels(early, again), 0);
}

TEST_F(ViewerEndToEnd, WithoutASceneOnlyTheClearColourIsShown) {
    const Picture picture = Shoot(5, "");
    ASSERT_EQ(picture.width, 640);
    EXPECT_EQ(DrawnPixels(picture), 0);
}

TEST_F(ViewerEndToEnd, FailuresEndWithTheFrameworkExitCodeAndMessage) {
    // A copy of the viewer in a folder of its own, far from the effect file of the build.
    const std::string viewer = folder_.File("quorlin");
    std::filesystem::copy_file(kViewer, viewer);
    const std::vector<std::string> args = {viewer, "-noerrormsgboxes", "-quitafterframe:3"};

    ProcessResult run = RunProcess(args, Env(), folder_.Path(), kRunSeconds);
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_NE(run.output.find("Could not find a file that comes with this program."),
              std::string::npos)
        << run.output;

    std::ofstream(folder_.File("Quorlin.fx")) << "technique SmoothSkin { pass P0 { this is not an effect";
    run = RunProcess(args, Env(), folder_.Path(), kRunSeconds);
    EXPECT_EQ(run.exitCode, 8) << run.output;
    EXPECT_NE(run.output.find("Failed creating Direct3D device objects."), std::string::npos) << run.output;

    run = RunProcess({kViewer, "-noerrormsgboxes", "-quitafterframe:3"}, EnvironmentWithDisplay(""),
                     folder_.Path(), kRunSeconds);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("Could not open a window: no display was found."), std::string::npos) << run.output;
}

TEST_F(ViewerEndToEnd, TheProgramsOwnEffectComesBeforeTheCurrentFolders) {
    // An installed layout: <prefix>/bin/quorlin and <prefix>/share/quorlin/Quorlin.fx; the viewer runs
    // in a folder below that holds a broken "Quorlin.fx", as does the folder above it.
    namespace fs = std::filesystem;
    const fs::path prefix = folder_.File("prefix");
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/quorlin");
    fs::create_directories(prefix / "work/here");
    fs::copy_file(kViewer, prefix / "bin/quorlin");
    fs::copy_file(QUORLIN_SOURCE_DIR "/media/Quorlin.fx", prefix / "share/quorlin/Quorlin.fx");
    const char* broken = "technique SmoothSkin { pass P0 { this is not an effect";
    std::ofstream(prefix / "work/here/Quorlin.fx") << broken;
    std::ofstream(prefix / "work/Quorlin.fx") << broken;
    const std::vector<std::string> args = {(prefix / "bin/quorlin").string(), "-noerrormsgboxes", "-quitafterframe:3"};
    ProcessResult run = RunProcess(args, Env(), (prefix / "work/here").string(), kRunSeconds);
    EXPECT_EQ(run.exitCode, 0) << run.output;

    // One beside the executable comes first of all.
    std::ofstream(prefix / "bin/Quorlin.fx") << broken;
    run = RunProcess(args, Env(), (prefix / "work/here").string(), kRunSeconds);
    EXPECT_EQ(run.exitCode, 8) << run.output;
}

TEST_F(ViewerEndToEnd, EscapeEndsTheProgramNormally) {
    ChildProcess viewer;
    ASSERT_TRUE(viewer.Start(Args(0, "", kSample), Env(), folder_.Path()));
    const std::string window = FocusViewerWindow();
    EXPECT_FALSE(window.empty()) << "the viewer's window did not appear";
    Xdotool("key Escape");
    const ProcessResult run = viewer.Wait(kRunSeconds);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// A viewer on the sample whose clock is stopped (Pause), so that its picture changes only through
// input; pictures are taken from its window on the X server.
class PausedViewer {
public:
    PausedViewer(ViewerEndToEnd* test) : test_(test) {}
    // The viewer on scene (the sample unless given) with the extra switches; pauseKey stops it (the
    // framework's clock by default, nothing when empty).
    bool Start(std::string* error, const std::string& scene = kSample, const std::vector<std::string>& extra = {},
               const std::string& pauseKey = "Pause");
    // The window's picture once two looks a moment apart agree (a frame may be on its way).
    Picture Steady();
    // The window's picture once it differs from before, or the last one after timeoutSeconds.
    Picture ChangedFrom(const Picture& before, double timeoutSeconds);
    // Escape, then the exit.
    ProcessResult Quit();
    const std::string& Window() const { return window_; }
    pid_t Pid() const { return viewer_.Pid(); }

private:
    Picture Look();
    ViewerEndToEnd* test_;
    ChildProcess viewer_;
    std::string window_;
    int looks_ = 0;
};

TEST_F(ViewerEndToEnd, LeftDragTurnsTheModel) {
    PausedViewer viewer(this);
    std::string error;
    ASSERT_TRUE(viewer.Start(&error)) << error;
    const Picture still = viewer.Steady();
    ASSERT_EQ(still.width, 640);
    // The model is drawn; where depends on the moment of its animation at which the clock stopped
    // (the sample's arm sweeps across the middle of the window and away).
    EXPECT_GT(DrawnPixels(still), 5000);
    const std::string w = viewer.Window();
    Xdotool("mousemove --window " + w + " 320 240 mousedown 1 mousemove --window " + w + " 360 250 mousemove --window " +
            w + " 420 260 mouseup 1");
    const Picture turned = viewer.ChangedFrom(still, 20.0);
    EXPECT_GT(DifferingPixels(still, turned, true), 1000);
    const ProcessResult run = viewer.Quit();
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The processor time the process has used so far (user and system), in seconds, from /proc.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces; the fields after it start with the state
    // (field 3); utime and stime are fields 14 and 15, in clock ticks.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream fields(text.substr(close + 1));
    std::string skip;
    for (int field = 3; field < 14; ++field) fields >> skip;
    long long user = 0, system = 0;
    if (!(fields >> user >> system)) return -1.0;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST_F(ViewerEndToEnd, APausedWindowRestsAndStillAnswers) {
    // The framework's Pause key stops the whole clock; Space pauses the animation.
    for (const std::string pauseKey : {"Pause", "space"}) {
        SCOPED_TRACE(pauseKey);
        PausedViewer viewer(this);
        std::string error;
        ASSERT_TRUE(viewer.Start(&error, kSample, {}, pauseKey)) << error;
        const Picture still = viewer.Steady();
        ASSERT_EQ(still.width, 640);
        // Five seconds of a window with nothing moving: next to no processor time (drawing one frame of
        // the sample takes tens of milliseconds under software GL, so drawing on would cost seconds).
        const double before = ProcessCpuSeconds(viewer.Pid());
        ASSERT_GE(before, 0.0);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double used = ProcessCpuSeconds(viewer.Pid()) - before;
        EXPECT_LT(used, 0.1) << "a paused window used " << used << " s of processor time in 5 s";
        // Input still draws at once.
        const std::string w = viewer.Window();
        Xdotool("mousemove --window " + w + " 320 240 mousedown 1 mousemove --window " + w + " 360 250 mousemove --window " +
                w + " 420 260 mouseup 1");
        const Picture turned = viewer.ChangedFrom(still, 20.0);
        EXPECT_GT(DifferingPixels(still, turned, true), 1000);
        const ProcessResult run = viewer.Quit();
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
}

TEST_F(ViewerEndToEnd, LoadButtonAndXKeyOpenTheDialogAndCancellingKeepsTheScene) {
    struct Case {
        const char* name;
        std::string input;  // what opens the dialog; %W is the viewer's window
    };
    const Case cases[] = {
        {"X key", "key x"},
        // The middle of the button, at the bottom right of the 640 x 480 window.
        {"button", "mousemove --window %W 560 462 click 1"},
    };
    for (const Case& c : cases) {
        PausedViewer viewer(this);
        std::string error;
        ASSERT_TRUE(viewer.Start(&error)) << c.name << ": " << error;
        const Picture before = viewer.Steady();
        std::string input = c.input;
        if (const size_t at = input.find("%W"); at != std::string::npos) input.replace(at, 2, viewer.Window());
        Xdotool(input);

        // The modal dialog is a second visible window; Escape cancels it.
        const std::string dialog = folder_.File("dialog");
        std::remove(dialog.c_str());
        RunShell("for i in $(seq 100); do n=$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -v '^" +
                     viewer.Window() + "$' | head -n 1); if [ -n \"$n\" ]; then echo $n > '" + dialog +
                     "'; break; fi; sleep 0.1; done",
                 Env(), 20.0);
        std::ifstream in(dialog);
        std::string dialogWindow;
        in >> dialogWindow;
        EXPECT_FALSE(dialogWindow.empty()) << c.name << ": no dialog appeared";
        if (!dialogWindow.empty()) {
            Xdotool("windowfocus --sync " + dialogWindow);
            Xdotool("key Escape");
        }
        Xdotool("windowfocus --sync " + viewer.Window());
        // Same scene, same camera, clock stopped: the same picture (the button shows the pointer over it).
        const Picture after = viewer.Steady();
        EXPECT_EQ(DifferingPixels(before, after, true), 0) << c.name;
        const ProcessResult run = viewer.Quit();
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.output;
    }
}

bool PausedViewer::Start(std::string* error, const std::string& scene, const std::vector<std::string>& extra,
                         const std::string& pauseKey) {
    std::vector<std::string> args = test_->Args(0, "", scene);
    args.insert(args.end() - (scene.empty() ? 0 : 1), extra.begin(), extra.end());
    if (!viewer_.Start(args, test_->Env(), test_->folder_.Path())) {
        *error = "the viewer did not start";
        return false;
    }
    window_ = test_->FocusViewerWindow();
    if (window_.empty()) {
        *error = "the viewer's window did not appear";
        return false;
    }
    if (!pauseKey.empty()) test_->Xdotool("key " + pauseKey);
    return true;
}

Picture PausedViewer::Look() {
    Picture picture;
    // A look can miss while the server is busy; a few tries.
    for (int attempt = 0; attempt < 5 && picture.width == 0; ++attempt) {
        const std::string png = test_->folder_.File("look" + std::to_string(++looks_) + ".png");
        RunShell("import -window " + window_ + " '" + png + "'", test_->Env(), 20.0);
        std::string error;
        ReadPicture(png, &picture, &error);
    }
    return picture;
}

Picture PausedViewer::Steady() {
    Picture last = Look();
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Picture next = Look();
        if (next.width > 0 && DifferingPixels(last, next) == 0) return next;
        last = std::move(next);
    }
    ADD_FAILURE() << "the picture never settled";
    return last;
}

Picture PausedViewer::ChangedFrom(const Picture& before, double timeoutSeconds) {
    Picture last;
    for (double waited = 0; waited < timeoutSeconds; waited += 0.2) {
        last = Look();
        if (DifferingPixels(before, last) != 0) return last;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return last;
}

ProcessResult PausedViewer::Quit() {
    test_->FocusViewerWindow();
    test_->Xdotool("key Escape");
    return viewer_.Wait(kRunSeconds);
}

// Maya's front view looks from +z with +x to the right: an L whose foot points along +x shows with
// its foot to the right, as in Maya, not as its mirror image. Judged within the bounds of what is
// drawn, so that it holds wherever the camera frames the scene.
TEST_F(ViewerEndToEnd, TheSceneShowsAsMayasFrontViewWithPlusXToTheRight) {
    const std::string scene = folder_.File("ell.ma");
    std::ofstream(scene, std::ios::binary)
        << "//Maya ASCII 2020 scene\nrequires maya \"2020\";\n"
           "createNode transform -n \"ell\";\ncreateNode mesh -n \"ellShape\" -p \"ell\";\n"
           "\tsetAttr -s 8 \".vt[0:7]\" -40 -30 0 -20 -30 0 -20 50 0 -40 50 0 -40 -50 0 40 -50 0 40 -30 0 -40 -30 0;\n"
           "\tsetAttr -s 8 \".ed[0:7]\" 0 1 0 1 2 0 2 3 0 3 0 0 4 5 0 5 6 0 6 7 0 7 4 0;\n"
           "\tsetAttr -s 2 -ch 8 \".fc[0:1]\" -type \"polyFaces\" f 4 0 1 2 3 f 4 4 5 6 7;\n";
    const Picture p = Shoot(5, scene);
    ASSERT_EQ(p.width, 640);
    int left = p.width, right = -1, top = p.height, bottom = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (!InHud(p, x, y) && p.At(x, y) != kClearColour) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(right - left, 20) << "the L is not drawn";
    ASSERT_GT(bottom - top, 20) << "the L is not drawn";
    // The L spans 80 x 100 units: its bar is the left quarter, its foot the bottom fifth.
    auto at = [&](double u, double v) {  // u from the left, v from the top, both 0..1
        return p.At(left + static_cast<int>(u * (right - left)), top + static_cast<int>(v * (bottom - top)));
    };
    EXPECT_NE(at(0.1, 0.1), kClearColour) << "the bar's top, at the left";
    EXPECT_NE(at(0.9, 0.9), kClearColour) << "the foot's end, at the bottom right";
    EXPECT_EQ(at(0.9, 0.1), kClearColour) << "above the foot, at the top right";
    EXPECT_EQ(at(0.6, 0.4), kClearColour) << "inside the L's corner";
}

TEST_F(ViewerEndToEnd, ARealSceneIsDrawnInFrontOfTheCamera) {
    const std::string path = std::string(QUORLIN_REALDATA_DIR) + "/babylonjs-exporters/CartoonHouses.ma";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "real scenes not present: " << path;
    const Picture picture = Shoot(5, path);
    ASSERT_EQ(picture.width, 640);
    EXPECT_GT(picture.width * picture.height - CountPixels(picture, kClearColour), 20000);
}

// Bounds in pixels of the pixels that pass a test, above the HUD's row; empty when none.
struct PixelBounds {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
template <class Pick>
PixelBounds BoundsOf(const Picture& p, Pick pick) {
    PixelBounds b;
    for (int y = 0; y < p.height - 40; ++y)
        for (int x = 0; x < p.width; ++x)
            if (pick(p.At(x, y))) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// A skinned character at its bind pose is one body around its skeleton: the drawn surface (every
// pixel other than the clear colour) spans the bones (black lines between the joints, drawn over
// the surface, so their bounds are the projected joints' bounds) and reaches past them by no more
// than the body's thickness (beyond, a share of the skeleton's size), which a vertex bound to a
// wrong joint would break (a part thrown off elsewhere, or a spike far out, which also shrinks the
// body in the framed view). Empty when it holds, else what was seen.
std::string OneBodyAroundTheJoints(const Picture& p, double beyond) {
    const PixelBounds joints = BoundsOf(p, [](std::uint32_t c) { return c == 0x000000; });
    const PixelBounds body = BoundsOf(p, [](std::uint32_t c) { return c != kClearColour; });
    if (joints.Empty()) return "no bone pixels";
    const double size = std::max(joints.Width(), joints.Height());
    const std::string seen = "joints x " + std::to_string(joints.left) + ".." + std::to_string(joints.right) + " y " +
                             std::to_string(joints.top) + ".." + std::to_string(joints.bottom) + ", body x " +
                             std::to_string(body.left) + ".." + std::to_string(body.right) + " y " +
                             std::to_string(body.top) + ".." + std::to_string(body.bottom);
    if (size < 60) return "the skeleton is small in the view: " + seen;
    const double out = beyond * size, in = 0.02 * size;
    if (body.left < joints.left - out || body.right > joints.right + out || body.top < joints.top - out ||
        body.bottom > joints.bottom + out)
        return "the body reaches far past the joints: " + seen;
    if (body.left > joints.left + in || body.right < joints.right - in || body.top > joints.top + in ||
        body.bottom < joints.bottom - in)
        return "the body does not reach all the joints: " + seen;
    return "";
}

// Two boxes, each skinned by a cluster of its own; the clusters share joint j1 and number their
// influences differently (cluster B's influence 0 is j2, which is the scene's bone 2).
std::string TwoClusterScene() {
    auto joint = [](const char* name, const char* parent, float x, float y, float wx, float wy) {
        std::string t = std::string("createNode joint -n \"") + name + "\"" + (*parent ? std::string(" -p \"") + parent + "\"" : "") + ";\n";
        t += "\tsetAttr \".t\" -type \"double3\" " + std::to_string(x) + " " + std::to_string(y) + " 0;\n";
        t += "\tsetAttr \".bps\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 " + std::to_string(wx) + " " + std::to_string(wy) + " 0 1;\n";
        return t;
    };
    // A box from (x0, y0, -1) to (x1, y1, 1) as an intermediate shape, and the visible shape it feeds.
    auto box = [](const std::string& name, float x0, float x1, float y0, float y1) {
        std::string t = "createNode transform -n \"" + name + "\";\n";
        t += "createNode mesh -n \"" + name + "Shape\" -p \"" + name + "\";\n";
        t += "createNode mesh -n \"" + name + "ShapeOrig\" -p \"" + name + "\";\n\tsetAttr \".io\" yes;\n\tsetAttr -s 8 \".vt[0:7]\"";
        const float corners[8][3] = {{x0, y0, 1}, {x1, y0, 1}, {x0, y1, 1}, {x1, y1, 1},
                                     {x0, y1, -1}, {x1, y1, -1}, {x0, y0, -1}, {x1, y0, -1}};
        for (const auto& c : corners) t += " " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
        t += ";\n\tsetAttr -s 12 \".ed[0:11]\" 0 1 0 2 3 0 4 5 0 6 7 0 0 2 0 1 3 0 2 4 0 3 5 0 4 6 0 5 7 0 6 0 0 7 1 0;\n";
        t += "\tsetAttr -s 6 -ch 24 \".fc[0:5]\" -type \"polyFaces\" f 4 0 5 -2 -5 f 4 1 7 -3 -7 f 4 2 9 -4 -9 "
             "f 4 3 11 -1 -11 f 4 -12 -10 -8 -6 f 4 10 4 6 8;\n";
        return t;
    };
    std::string t = "//Maya ASCII 2020 scene\nrequires maya \"2020\";\n";
    t += joint("j0", "", 0, 0, 0, 0) + joint("j1", "j0", 0, 10, 0, 10) + joint("j2", "j1", 10, 0, 10, 10);
    // A stands along j0 -> j1, B lies along j1 -> j2.
    t += box("a", -1, 1, 0, 10) + box("b", 0, 10, 9, 11);
    // A: points 0, 1, 6, 7 (its low end) follow j0, the rest j1; B: points 0, 2, 4, 6 (its end at
    // j1) follow j1, the rest j2.
    t += "createNode skinCluster -n \"skinA\";\n\tsetAttr \".wl[0:7].w\" 1 0 1 1 0 1 1 1 1 1 1 1 1 1 1 1 0 1 1 0 1;\n";
    t += "\tsetAttr \".pm[0]\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1;\n";
    t += "\tsetAttr \".pm[1]\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 -10 0 1;\n";
    t += "createNode skinCluster -n \"skinB\";\n\tsetAttr \".wl[0:7].w\" 1 1 1 1 0 1 1 1 1 1 0 1 1 1 1 1 0 1 1 1 1 1 0 1;\n";
    t += "\tsetAttr \".pm[0]\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 -10 -10 0 1;\n";
    t += "\tsetAttr \".pm[1]\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 -10 0 1;\n";
    t += "connectAttr \"j0.wm\" \"skinA.ma[0]\";\nconnectAttr \"j1.wm\" \"skinA.ma[1]\";\n";
    t += "connectAttr \"j2.wm\" \"skinB.ma[0]\";\nconnectAttr \"j1.wm\" \"skinB.ma[1]\";\n";
    t += "connectAttr \"aShapeOrig.w\" \"skinA.ip[0].ig\";\nconnectAttr \"skinA.og[0]\" \"aShape.i\";\n";
    t += "connectAttr \"bShapeOrig.w\" \"skinB.ip[0].ig\";\nconnectAttr \"skinB.og[0]\" \"bShape.i\";\n";
    return t;
}

TEST_F(ViewerEndToEnd, ACharacterOfSeveralClustersShowsOneBodyAroundItsJointsAtItsBindPose) {
    const std::string fixture = folder_.File("twoclusters.ma");
    WriteText(fixture, TwoClusterScene());
    // The boxes reach one unit past the joints' ten-unit square, their near faces a little more.
    EXPECT_EQ(OneBodyAroundTheJoints(Shoot(3, fixture), 0.2), "") << "two clusters sharing a joint";

    struct RealCase {
        const char* scene;
        double beyond;          // how far the body reaches past its joints, judged from the file
        const char* improving;  // not empty: printed, not asserted, until what it names lands
    };
    // Saved in feet, their bind matrices in centimetres. itguymft: twenty clusters over one
    // skeleton; its head, hands and feet reach a little past their end joints. guard2b: one
    // cluster.
    const RealCase cases[] = {{"cyberciege/itguymft.ma", 0.25, ""}, {"cyberciege/guard2b.ma", 0.25, ""}};
    for (const RealCase& c : cases) {
        const std::string path = std::string(QUORLIN_REALDATA_DIR) + "/" + c.scene;
        if (!std::filesystem::exists(path)) {
            std::printf("real scene not present: %s\n", path.c_str());
            continue;
        }
        // -paused keeps the scene as the file poses it, at its bind pose.
        const std::string png = folder_.File("real.png");
        std::vector<std::string> args = Args(3, png, path);
        args.insert(args.end() - 1, "-paused");
        const ProcessResult run = RunProcess(args, Env(), folder_.Path(), kRunSeconds);
        ASSERT_EQ(run.exitCode, 0) << c.scene << "\n" << run.output;
        Picture picture;
        std::string error;
        ASSERT_TRUE(ReadPicture(png, &picture, &error)) << c.scene << ": " << error;
        const std::string seen = OneBodyAroundTheJoints(picture, c.beyond);
        if (*c.improving) {
            std::printf("%s (to improve, not asserted: %s): %s\n", c.scene, c.improving, seen.empty() ? "one body" : seen.c_str());
            continue;
        }
        EXPECT_EQ(seen, "") << c.scene;
    }
}

// A skin of more slots than one byte numbers (300 joints, each quad weighted most to one of the top
// 44) is drawn where its joints put it: the picture is that of the same quads written where they end
// up and skinned by nothing, beside the same joints (the files have one name, in two folders). A
// blend index cut to its low byte would draw most quads 18 or 30 units lower.
TEST_F(ViewerEndToEnd, ASkinOfMoreSlotsThanOneByteNumbersIsDrawnWhereItsJointsPutIt) {
    const WideSkinScene wide{300};
    std::vector<Picture> pictures;
    for (const char* kind : {"skinned", "placed"}) {
        const std::string folder = folder_.File(kind);
        std::filesystem::create_directories(folder);
        const std::string file = folder + "/wide.ma";
        WriteText(file, wide.Text(std::string(kind) == "skinned"));
        pictures.push_back(Shoot(3, file));
        ASSERT_EQ(pictures.back().width, 640) << kind;
    }
    const Coverage placed = ModelCoverage(pictures[1]);
    ASSERT_GT(placed.pixels, 640 * 440 / 20) << "the quads are small in the view";
    const int differing = DifferingPixels(pictures[0], pictures[1], true);
    EXPECT_LT(differing, placed.pixels / 100) << differing << " of " << placed.pixels << " pixels differ";
}

TEST_F(ViewerEndToEnd, EveryLoadFramesTheSceneWhateverItsSizeAndPlace) {
    struct Case {
        const char* name;
        std::string scene;
    };
    const Case cases[] = {
        {"unit cube", BoxScene(0, 0, 0, 1, 1, 1)},
        {"unit cube off the origin", BoxScene(3, -2, 5, 1, 1, 1)},
        {"character behind the start eye", BoxScene(0, 0.9f, 0, 0.5f, 1.8f, 0.3f, 421)},
        {"millimetre cube", BoxScene(0.2f, 0, 0, 0.001f, 0.001f, 0.001f)},
        {"ten kilometre cube", BoxScene(0, 0, -30000, 10000, 10000, 10000)},
    };
    for (const Case& c : cases) {
        const std::string file = folder_.File("box.ma");
        WriteText(file, c.scene);
        const Picture picture = Shoot(5, file);
        ASSERT_EQ(picture.width, 640) << c.name;
        const Coverage cover = ModelCoverage(picture);
        EXPECT_GT(cover.pixels, 640 * 440 / 10) << c.name << ": the model is small in the view";
        EXPECT_NEAR(cover.centreX, 320, 24) << c.name;
        EXPECT_NEAR(cover.centreY, 240, 24) << c.name;
    }
}

TEST_F(ViewerEndToEnd, FFramesTheCubeAgainAfterZoomingAndPanning) {
    const std::string file = folder_.File("cube.ma");
    WriteText(file, BoxScene(1, 1, 1, 1, 1, 1));
    PausedViewer viewer(this);
    std::string error;
    ASSERT_TRUE(viewer.Start(&error, file, {}, "")) << error;
    const Picture framed = viewer.Steady();
    const Coverage start = ModelCoverage(framed);
    EXPECT_GT(start.pixels, 640 * 440 / 10);
    const std::string w = viewer.Window();
    Xdotool("mousemove --window " + w + " 300 200 click --repeat 8 --delay 30 5");
    Xdotool("mousemove --window " + w + " 300 200 mousedown 3 mousemove --window " + w +
            " 380 230 mousemove --window " + w + " 420 260 mouseup 3");
    const Picture away = viewer.ChangedFrom(framed, 20.0);
    const Coverage moved = ModelCoverage(away);
    EXPECT_LT(moved.pixels, start.pixels / 2) << "the wheel did not take the cube away";
    Xdotool("key f");
    const Picture again = viewer.ChangedFrom(away, 20.0);
    const Coverage back = ModelCoverage(again);
    EXPECT_NEAR(back.pixels, start.pixels, start.pixels / 50);
    EXPECT_NEAR(back.centreX, start.centreX, 2);
    EXPECT_NEAR(back.centreY, start.centreY, 2);
    const ProcessResult run = viewer.Quit();
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(ViewerEndToEnd, SpacePausesTheAnimationAndPeriodStepsIt) {
    PausedViewer viewer(this);
    std::string error;
    ASSERT_TRUE(viewer.Start(&error, kSample, {}, "space")) << error;
    const Picture paused = viewer.Steady();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const Picture later = viewer.Steady();
    EXPECT_EQ(DifferingPixels(paused, later), 0) << "the animation went on after Space";
    // Four steps: where the clock stopped the arm may be turning back, and one frame moves it little.
    Xdotool("key --delay 100 period period period period");
    viewer.ChangedFrom(later, 20.0);
    const Picture stepped = viewer.Steady();
    EXPECT_GT(DifferingRows(later, stepped, 0, stepped.height - 40), 50) << "period did not move the pose";
    Xdotool("key space");
    const Picture playing = viewer.ChangedFrom(stepped, 20.0);
    EXPECT_GT(DifferingRows(stepped, playing, 0, playing.height - 40), 50) << "Space did not play again";
    const ProcessResult run = viewer.Quit();
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(ViewerEndToEnd, HelpAppearsAndGoes) {
    PausedViewer viewer(this);
    std::string error;
    ASSERT_TRUE(viewer.Start(&error)) << error;
    const Picture before = viewer.Steady();
    Xdotool("key h");
    const Picture help = viewer.ChangedFrom(before, 20.0);
    EXPECT_GT(DifferingPixels(before, help, true), 20000) << "no help panel";
    Xdotool("key h");
    const Picture gone = viewer.ChangedFrom(help, 20.0);
    EXPECT_EQ(DifferingPixels(before, gone, true), 0) << "the help panel stayed";
    const ProcessResult run = viewer.Quit();
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(ViewerEndToEnd, AMayaBinaryFileSaysSoAndTheSceneShowingStays) {
    const std::string scene = folder_.File("sample.ma");
    std::filesystem::copy_file(kSample, scene);
    const std::filesystem::path texture = std::filesystem::path(kSample).parent_path() / "sample.png";
    if (std::filesystem::exists(texture)) std::filesystem::copy_file(texture, folder_.File("sample.png"));
    PausedViewer viewer(this);
    std::string error;
    ASSERT_TRUE(viewer.Start(&error, scene)) << error;
    const Picture before = viewer.Steady();
    WriteText(scene, std::string("FOR4\0\0\0\x40Maya", 12));
    Xdotool("key r");
    const Picture after = viewer.ChangedFrom(before, 20.0);
    EXPECT_GT(DifferingRows(before, after, 0, 40), 500) << "no message at the top";
    EXPECT_EQ(DifferingRows(before, after, 40, after.height), 0) << "the scene showing changed";
    const ProcessResult run = viewer.Quit();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Could not open sample.ma: it is a Maya binary file"), std::string::npos) << run.output;

    // Named on the command line: the same words.
    const ProcessResult direct = RunProcess(Args(5, "", scene), Env(), folder_.Path(), kRunSeconds);
    EXPECT_EQ(direct.exitCode, 0) << direct.output;
    EXPECT_NE(direct.output.find("Could not open sample.ma: it is a Maya binary file"), std::string::npos)
        << direct.output;
}

TEST_F(ViewerEndToEnd, UnderWatchARewrittenSceneIsReloaded) {
    const std::string file = folder_.File("cube.ma");
    WriteText(file, BoxScene(0, 0, 0, 1, 1, 1));
    PausedViewer viewer(this);
    std::string error;
    ASSERT_TRUE(viewer.Start(&error, file, {"-watch"}, "")) << error;
    const Picture before = viewer.Steady();
    WriteText(file, BoxScene(0.4f, 0, 0, 0.6f, 1, 1));
    const Picture after = viewer.ChangedFrom(before, 20.0);
    EXPECT_GT(DifferingRows(before, after, 40, after.height - 40), 2000) << "the new box is not shown";
    const ProcessResult run = viewer.Quit();
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(ViewerEndToEnd, F12WritesTheNextFreeScreenshotBesideTheScene) {
    const std::string file = folder_.File("cube.ma");
    WriteText(file, BoxScene(0, 0, 0, 1, 1, 1));
    PausedViewer viewer(this);
    std::string error;
    ASSERT_TRUE(viewer.Start(&error, file, {}, "")) << error;
    const Picture before = viewer.Steady();
    Xdotool("key F12");
    ASSERT_TRUE(WaitForFile(folder_.File("quorlin-001.png"), 20.0)) << "no quorlin-001.png";
    Picture shot;
    ASSERT_TRUE(ReadPicture(folder_.File("quorlin-001.png"), &shot, &error)) << error;
    EXPECT_EQ(shot.width, 640);
    // The scene as shown, without the overlays (edges may be resolved a little differently).
    const Coverage shown = ModelCoverage(before), written = ModelCoverage(shot);
    EXPECT_NEAR(written.pixels, shown.pixels, shown.pixels / 50);
    EXPECT_NEAR(written.centreX, shown.centreX, 2);
    EXPECT_NEAR(written.centreY, shown.centreY, 2);
    int overlay = 0;
    for (int y = shot.height - 30; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) overlay += shot.At(x, y) != kClearColour;
    EXPECT_EQ(overlay, 0) << "the timeline or the HUD is in the screenshot";
    Xdotool("key F12");
    EXPECT_TRUE(WaitForFile(folder_.File("quorlin-002.png"), 20.0)) << "no quorlin-002.png";
    const ProcessResult run = viewer.Quit();
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
