// Tests of the framework on a display: each starts the probe program (which logs its handler calls)
// on a private Xvfb server, and checks the order of calls, exit codes, messages and the screenshot.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "tests/support/ReadWholeFile.h"
#include "tests/support/Xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts a program with extra environment entries ("NAME=value", or "-NAME" to remove one), its output
// going to files. Answers its process id.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& out,
            const fs::path& err) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool drop = false;
        for (const std::string& change : env) {
            std::string name = change[0] == '-' ? change.substr(1) : change.substr(0, change.find('='));
            if (entry.compare(0, name.size() + 1, name + "=") == 0) drop = true;
        }
        if (!drop) envStrings.push_back(entry);
    }
    for (const std::string& change : env)
        if (change[0] != '-') envStrings.push_back(change);
    std::vector<char*> envp, args;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (std::string& s : argvCopy) args.push_back(s.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the process, killing it after the time limit; answers its exit code (-1 when killed).
int Wait(pid_t pid, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


struct ProbeRun {
    int exitCode = -1;
    std::string out, err;
};

class FrameworkDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return;
        xvfb_ = xvfb::Start(&display_);
    }
    static void TearDownTestSuite() {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
            xvfb_ = -1;
        }
    }
    void SetUp() override {
        if (xvfb_ <= 0) GTEST_SKIP() << "no Xvfb";
        dir_ = fs::path(QUORLIN_BINARY_DIR) / "framework" /
               ("display_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
    }

    ProbeRun Probe(std::vector<std::string> args, std::vector<std::string> env = {}) {
        args.insert(args.begin(), FRAMEWORK_PROBE);
        env.push_back("DISPLAY=" + display_);
        ProbeRun r;
        pid_t pid = Spawn(args, env, dir_ / "out.txt", dir_ / "err.txt");
        EXPECT_GT(pid, 0);
        r.exitCode = Wait(pid, 120);
        r.out = ReadWholeFile(dir_ / "out.txt");
        r.err = ReadWholeFile(dir_ / "err.txt");
        return r;
    }

    // Runs an X tool against the test display and answers its output.
    std::string Tool(std::vector<std::string> args) {
        ProbeRun r;
        pid_t pid = Spawn(args, {"DISPLAY=" + display_}, dir_ / "tool.txt", dir_ / "tool_err.txt");
        r.exitCode = Wait(pid, 30);
        return ReadWholeFile(dir_ / "tool.txt");
    }

    // The log lines other than per-frame ones.
    static std::string Events(const std::string& out) {
        std::istringstream in(out);
        std::string line, events;
        while (std::getline(in, line))
            if (line.rfind("move", 0) != 0 && line.rfind("render", 0) != 0) events += line + "\n";
        return events;
    }

    static std::string display_;
    static pid_t xvfb_;
    fs::path dir_;
};

std::string FrameworkDisplay::display_;
pid_t FrameworkDisplay::xvfb_ = -1;

TEST_F(FrameworkDisplay, HandlersRunInOrderAndTheLastFrameIsSaved) {
    fs::path shot = dir_ / "shot.png";
    fs::remove(shot);
    ProbeRun r = Probe({"-noerrormsgboxes", "-quitafterframe:4", "-constantframetime:0.125", "-screenshot:" + shot.string(),
                   "first.ma", "/abs/second.ma"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "file first.ma\nfile /abs/second.ma\n"
              "modify type=1 ms=4\ncreated 640x480\nreset 640x480 time=0.0000\n"
              "move 0.1250 0.1250\nrender fill=3\nmove 0.2500 0.1250\nrender fill=3\n"
              "move 0.3750 0.1250\nrender fill=3\nmove 0.5000 0.1250\nrender fill=3\n"
              "lost\ndestroyed\nexit 0\n");
    auto in = OIIO::ImageInput::open(shot.string());
    ASSERT_TRUE(in) << "no screenshot";
    const OIIO::ImageSpec& spec = in->spec();
    EXPECT_EQ(spec.width, 640);
    EXPECT_EQ(spec.height, 480);
    ASSERT_EQ(spec.nchannels, 3);
    std::vector<unsigned char> pixels(640 * 480 * 3);
    ASSERT_TRUE(in->read_image(0, 0, 0, 3, OIIO::TypeDesc::UINT8, pixels.data()));
    for (size_t i : {size_t{0}, size_t{640 * 240 + 320}, size_t{640 * 480 - 1}}) {
        EXPECT_EQ(pixels[i * 3 + 0], 51);
        EXPECT_EQ(pixels[i * 3 + 1], 102);
        EXPECT_EQ(pixels[i * 3 + 2], 153);
    }
}

TEST_F(FrameworkDisplay, FailuresEndTheProgramWithTheirCodes) {
    struct Case {
        std::vector<std::string> env;
        std::vector<std::string> args;
        int exitCode;
        const char* message;  // on stderr
        const char* events;   // the handler calls
    };
    const Case cases[] = {
        {{"PROBE_CREATE_RESULT=0x80040903"}, {}, 4,
         "Could not find a file that comes with this program.",
         "modify type=1 ms=4\ncreated 640x480\ndestroyed\nexit 4\n"},
        {{"PROBE_CREATE_RESULT=0x80004005"}, {}, 8, "Failed creating Direct3D device objects.",
         "modify type=1 ms=4\ncreated 640x480\ndestroyed\nexit 8\n"},
        {{"PROBE_RESET_RESULT=0x80004005"}, {}, 9, "Failed resetting Direct3D device objects.",
         "modify type=1 ms=4\ncreated 640x480\nreset 640x480 time=0.0000\nlost\ndestroyed\nexit 9\n"},
        {{"PROBE_LEAK=1"}, {}, 5,
         "The D3D device has a non-zero reference count, meaning some objects were not released.",
         "modify type=1 ms=4\ncreated 640x480\nreset 640x480 time=0.0000\nlost\ndestroyed\nexit 5\n"},
        {{"PROBE_ACCEPT_NONE=1"}, {}, 3, "Could not find any compatible Direct3D devices.", "exit 3\n"},
        {{"MESA_GL_VERSION_OVERRIDE=4.1"}, {}, 3, "Could not find any compatible Direct3D devices.", "exit 3\n"},
        // A normal end on the reference device, with the warning of the first settings adjustment.
        {{}, {"-forceref"}, 11, "Switching to the reference device",
         "modify type=2 ms=0\ncreated 640x480\nreset 640x480 time=0.0000\nlost\ndestroyed\nexit 11\n"},
        // Changing to the reference device and back to hardware: destroyed and created again.
        {{"PROBE_TOGGLE_REF_AT_FRAME=2"}, {}, 11, "",
         "modify type=1 ms=4\ncreated 640x480\nreset 640x480 time=0.0000\nmodify type=2 ms=0\nlost\ndestroyed\n"
         "created 640x480\nreset 640x480 time=0.0200\nlost\ndestroyed\nexit 11\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-noerrormsgboxes", "-quitafterframe:3", "-constantframetime:0.01"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProbeRun r = Probe(args, c.env);
        std::string label = c.env.empty() ? c.args[0] : c.env[0];
        EXPECT_EQ(r.exitCode, c.exitCode) << label;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << label << ": " << r.err;
        EXPECT_EQ(Events(r.out), c.events) << label;
    }
}

TEST_F(FrameworkDisplay, NoDisplayIsNoDirect3D) {
    // Without message-box suppression too: no box can be shown, so the message goes to stderr.
    for (bool boxes : {false, true}) {
        std::vector<std::string> args = {FRAMEWORK_PROBE, "-quitafterframe:1"};
        if (!boxes) args.push_back("-noerrormsgboxes");
        pid_t pid = Spawn(args, {"-DISPLAY", "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER"}, dir_ / "out.txt", dir_ / "err.txt");
        EXPECT_EQ(Wait(pid, 60), 2);
        EXPECT_NE(ReadWholeFile(dir_ / "err.txt").find("Quorlin: Could not open a window: no display was found."),
                  std::string::npos);
        EXPECT_EQ(ReadWholeFile(dir_ / "out.txt"), "exit 2\n");
    }
}

TEST_F(FrameworkDisplay, WindowKeysAndResizing) {
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no xdotool";
    std::vector<std::string> env = {"DISPLAY=" + display_};
    pid_t pid = Spawn({FRAMEWORK_PROBE, "-noerrormsgboxes"}, env, dir_ / "out.txt", dir_ / "err.txt");
    ASSERT_GT(pid, 0);
    auto waitFor = [&](const std::string& text) {
        for (int i = 0; i < 1000; ++i) {
            if (ReadWholeFile(dir_ / "out.txt").find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    ASSERT_TRUE(waitFor("render")) << ReadWholeFile(dir_ / "err.txt");
    std::string window = Tool({"xdotool", "search", "--name", "^Quorlin$"});
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty());

    std::string info = Tool({"xwininfo", "-id", window});
    EXPECT_NE(info.find("Width: 640"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 480"), std::string::npos) << info;
    std::string icon = Tool({"xprop", "-id", window, "_NET_WM_ICON"});
    for (const char* size : {"16 x 16", "32 x 32", "48 x 48"}) EXPECT_NE(icon.find(size), std::string::npos) << size;

    Tool({"xdotool", "windowsize", "--sync", window, "800", "600"});
    EXPECT_TRUE(waitFor("lost\nreset 800x600"));
    EXPECT_TRUE(waitFor("msg 0x0005 0x0 0x2580320"));  // WM_SIZE before the reset it causes
    Tool({"xdotool", "windowfocus", "--sync", window, "key", "F8"});
    EXPECT_TRUE(waitFor("render fill=2"));
    Tool({"xdotool", "windowfocus", "--sync", window, "key", "Escape"});
    EXPECT_EQ(Wait(pid, 60), 0);
    std::string out = ReadWholeFile(dir_ / "out.txt");
    EXPECT_NE(out.find("msg 0x0100 0x1b"), std::string::npos);
    EXPECT_NE(out.find("msg 0x0010 0x0 0x0\nmsg 0x0002 0x0 0x0\nlost\ndestroyed\nexit 0\n"), std::string::npos) << out;
}

}  // namespace

namespace {

TEST_F(FrameworkDisplay, HudButtonDrawsAndClicks) {
    fs::path shot = dir_ / "hud.png";
    ProbeRun r = Probe({"-noerrormsgboxes", "-quitafterframe:2", "-screenshot:" + shot.string()}, {"PROBE_GUI=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto in = OIIO::ImageInput::open(shot.string());
    ASSERT_TRUE(in);
    std::vector<unsigned char> px(640 * 480 * 3);
    ASSERT_TRUE(in->read_image(0, 0, 0, 3, OIIO::TypeDesc::UINT8, px.data()));
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 640 + x) * 3]; };
    // Outside the button: the clear colour. Inside: a lighter grey face with white text.
    EXPECT_EQ(at(480, 460)[0], 51);
    EXPECT_EQ(at(632, 460)[0], 51);
    int face = 0, white = 0;
    for (int y = 452; y < 472; ++y)
        for (int x = 492; x < 628; ++x) {
            const unsigned char* p = at(x, y);
            if (p[0] > 90 && std::abs(p[0] - p[2]) < 60) ++face;
            if (p[0] > 230 && p[1] > 230 && p[2] > 230) ++white;
        }
    EXPECT_GT(face, 1500);
    EXPECT_GT(white, 60);

    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no xdotool";
    pid_t pid = Spawn({FRAMEWORK_PROBE, "-noerrormsgboxes"}, {"DISPLAY=" + display_, "PROBE_GUI=1"}, dir_ / "out.txt",
                      dir_ / "err.txt");
    ASSERT_GT(pid, 0);
    auto count = [&](const std::string& text) {
        std::string out = ReadWholeFile(dir_ / "out.txt");
        int n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
        return n;
    };
    auto waitForCount = [&](const std::string& text, int n) {
        for (int i = 0; i < 1000 && count(text) < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return count(text) >= n;
    };
    ASSERT_TRUE(waitForCount("render", 1));
    std::string window = Tool({"xdotool", "search", "--name", "^Quorlin$"});
    window = window.substr(0, window.find('\n'));
    Tool({"xdotool", "mousemove", "--window", window, "--sync", "560", "460", "click", "1"});
    EXPECT_TRUE(waitForCount("gui 0x101 7", 1));
    Tool({"xdotool", "windowfocus", "--sync", window, "key", "x"});
    EXPECT_TRUE(waitForCount("gui 0x101 7", 2));
    // A click beside the button reaches the program's own handling instead.
    Tool({"xdotool", "mousemove", "--window", window, "--sync", "300", "200", "click", "1"});
    EXPECT_TRUE(waitForCount("msg 0x0202", 1));
    EXPECT_EQ(count("msg 0x0201"), 1);  // the button's press and release were consumed
    Tool({"xdotool", "windowfocus", "--sync", window, "key", "Escape"});
    EXPECT_EQ(Wait(pid, 60), 0);
    EXPECT_EQ(count("gui 0x101 7"), 2);
}

}  // namespace
