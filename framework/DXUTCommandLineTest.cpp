// Tests of the framework's command-line switches.
#include "framework/DXUTCommandLine.h"

#include <gtest/gtest.h>

namespace {

DXUTCommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "program");
    return DXUTParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(DXUTCommandLine, SwitchesWithBothPrefixesAndAnyCase) {
    DXUTCommandLine c = Parse({"-width:800", "/HEIGHT:600", "-StartX:-20", "/starty:30", "-adapter:1", "/forceref",
                               "-NoErrorMsgBoxes", "-quitafterframe:12", "/constantframetime:0.25",
                               "-screenshot:out dir/shot.png", "-fullscreen"});
    EXPECT_EQ(c.width, 800);
    EXPECT_EQ(c.height, 600);
    EXPECT_EQ(c.startX, -20);
    EXPECT_EQ(c.startY, 30);
    EXPECT_EQ(c.adapter, 1u);
    EXPECT_TRUE(c.forceREF);
    EXPECT_FALSE(c.forceHAL);
    EXPECT_TRUE(c.noErrorMsgBoxes);
    EXPECT_EQ(c.quitAfterFrame, 12u);
    EXPECT_EQ(c.constantFrameTime, 0.25);
    EXPECT_EQ(c.screenshot, "out dir/shot.png");
    EXPECT_EQ(c.windowed, false);
    EXPECT_TRUE(c.files.empty());
}

TEST(DXUTCommandLine, PlainArgumentsAreFilesAndAbsolutePathsAreNotSwitches) {
    DXUTCommandLine c = Parse({"scene.ma", "/home/user/models/hero.ma", "-windowed", "/width", "-nosuchswitch",
                               "/tmp/other.ma"});
    ASSERT_EQ(c.files.size(), 3u);
    EXPECT_EQ(c.files[0], "scene.ma");
    EXPECT_EQ(c.files[1], "/home/user/models/hero.ma");
    EXPECT_EQ(c.files[2], "/tmp/other.ma");
    EXPECT_EQ(c.windowed, true);
    EXPECT_FALSE(c.width.has_value());  // a switch without its value is ignored
}

TEST(DXUTCommandLine, MalformedValuesAreIgnored) {
    struct Case {
        const char* arg;
        bool widthSet;
    };
    for (Case t : {Case{"-width:", false}, Case{"-width:abc", false}, Case{"-width:12x", false},
                   Case{"-width:0", false}, Case{"-width:-5", false}, Case{"-width:99999999999", false},
                   Case{"-width:1024", true}}) {
        DXUTCommandLine c = Parse({t.arg});
        EXPECT_EQ(c.width.has_value(), t.widthSet) << t.arg;
    }
    EXPECT_FALSE(Parse({"-constantframetime:-1"}).constantFrameTime.has_value());
    EXPECT_FALSE(Parse({"-constantframetime:nan"}).constantFrameTime.has_value());
    EXPECT_NEAR(*Parse({"-constantframetime"}).constantFrameTime, 1.0 / 30.0, 1e-12);
    EXPECT_EQ(Parse({"-quitafterframe:x"}).quitAfterFrame, 0u);
    EXPECT_TRUE(Parse({"-screenshot:"}).screenshot.empty());
}

TEST(DXUTCommandLine, LaterDeviceTypeSwitchWins) {
    DXUTCommandLine c = Parse({"-forceref", "-forcehal"});
    EXPECT_TRUE(c.forceHAL);
    EXPECT_FALSE(c.forceREF);
}

}  // namespace
