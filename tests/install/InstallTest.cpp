// The installed program: `cmake --install` into a fresh prefix lays out the programs, the effect,
// the desktop entry, the MIME type and the icons, and the installed programs work from any folder.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/ReadWholeFile.h"
#include "tests/viewer/ViewerHarness.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSeconds = 60;

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        prefix_ = fs::path(folder_.Path()) / "prefix";
        ProcessResult run = RunProcess({QUORLIN_CMAKE_COMMAND, "--install", QUORLIN_BINARY_DIR, "--prefix",
                                        prefix_.string()},
                                       EnvironmentWithDisplay(""), folder_.Path(), kSeconds);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        elsewhere_ = fs::path(folder_.Path()) / "elsewhere";
        fs::create_directories(elsewhere_);
        fs::copy_file(QUORLIN_SAMPLE_SCENE, elsewhere_ / "scene.ma");
        fs::copy_file(fs::path(QUORLIN_SAMPLE_SCENE).replace_filename("sample.png"), elsewhere_ / "sample.png");
    }

    TempFolder folder_;
    fs::path prefix_, elsewhere_;
};

TEST_F(Installed, LaysOutProgramsEffectDesktopEntryMimeTypeAndIcons) {
    for (const char* program : {"bin/quorlin", "bin/quorlin-info"}) {
        fs::path file = prefix_ / program;
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none) << file;
    }
    EXPECT_EQ(ReadWholeFile(prefix_ / "share/quorlin/Quorlin.fx"), ReadWholeFile(QUORLIN_SOURCE_DIR "/media/Quorlin.fx"));
    // The image module opens and offers its codec.
    const fs::path module = prefix_ / "lib/quorlin/libquorlin-image.so";
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << module << ": " << dlerror();
    EXPECT_NE(dlsym(handle, "QuorlinImageCodec"), nullptr) << module;

    const std::string desktop = ReadWholeFile(prefix_ / "share/applications/quorlin.desktop");
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Quorlin\n", "\nExec=quorlin %f\n",
                             "\nIcon=quorlin\n", "\nMimeType=application/x-maya-ascii;\n"})
        EXPECT_NE(desktop.find(line), std::string::npos) << "no " << line << " in the desktop entry:\n" << desktop;
    const std::string mime = ReadWholeFile(prefix_ / "share/mime/packages/quorlin.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-maya-ascii\">"), std::string::npos) << mime;
    EXPECT_NE(mime.find("<glob pattern=\"*.ma\"/>"), std::string::npos) << mime;

    for (int size : {16, 32, 48}) {
        const std::string side = std::to_string(size);
        fs::path icon = prefix_ / "share/icons/hicolor" / (side + "x" + side) / "apps/quorlin.png";
        Picture picture;
        std::string error;
        ASSERT_TRUE(ReadPicture(icon.string(), &picture, &error)) << icon << ": " << error;
        EXPECT_EQ(picture.width, size) << icon;
        EXPECT_EQ(picture.height, size) << icon;
    }
}

TEST_F(Installed, QuorlinInfoLoadsTheSampleFromAnotherFolder) {
    ProcessResult run = RunProcess({(prefix_ / "bin/quorlin-info").string(), "scene.ma"}, EnvironmentWithDisplay(""),
                                   elsewhere_.string(), kSeconds);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\"meshes\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"textureWidth\": 64"), std::string::npos) << "the texture was not decoded:\n"
                                                                             << run.output;
}

// The viewer finds its effect from its own place: run from a folder that holds no effect, it draws
// frames and ends normally.
TEST_F(Installed, ViewerRunsFromAnotherFolder) {
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
    XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    ProcessResult run = RunProcess({(prefix_ / "bin/quorlin").string(), "-noerrormsgboxes", "-quitafterframe:5",
                                    "scene.ma"},
                                   EnvironmentWithDisplay(server.Display()), elsewhere_.string(), kSeconds);
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
