// Files saved with long attribute names: the path rewriting, and a whole long-name scene that loads
// as its short-name twin does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gfx/Device.h"
#include "scene/AttributeNames.h"
#include "scene/CSceneLoader.h"
#include "skeleton/FrameTree.h"
#include "skeleton/SceneFrame.h"
#include "system/TextConversion.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(AttributeNames, PathsAreRewrittenComponentByComponent) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"\".translate\"", "\".t\""},
        {"\".keyTimeValue[0:2]\"", "\".ktv[0:2]\""},
        {"\".instObjGroups[0].objectGroups[3].objectGrpCompList\"", "\".iog[0].og[3].gcl\""},
        {"translateX", "tx"},
        {"worldMatrix[0]", "wm[0]"},
        {"outputGeometry[0]", "og[0]"},
        {"input[2].inputGeometry", "ip[2].ig"},
        {"weightList[4].weights[1:3]", "wl[4].w[1:3]"},
        {"bindPreMatrix[7]", "pm[7]"},
        {"\".vrts[0:7]\"", "\".vt[0:7]\""},
        {"\".uvSet[0].uvSetPoints[0:3]\"", "\".uvst[0].uvsp[0:3]\""},
        // Short paths, unknown names and bracket contents stay as they are.
        {"\".t\"", "\".t\""},
        {"\".iog[0].og[1]\"", "\".iog[0].og[1]\""},
        {"myCustomAttribute", "myCustomAttribute"},
        {"ma[translate]", "ma[translate]"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string scratch;
        EXPECT_EQ(ShortAttributePath(c.path, &scratch), c.expected) << c.path;
    }
}

// One scene, written with short or with long names.
std::string Scene(bool longNames) {
    auto n = [longNames](const char* shortForm, const char* longForm) { return std::string(longNames ? longForm : shortForm); };
    return "createNode transform " + n("-n", "-name") + " \"a\";\n"
           "\tsetAttr \"." + n("t", "translate") + "\" -type \"double3\" 1 2 3;\n"
           "\tsetAttr \"." + n("r", "rotate") + "\" -type \"double3\" 0 90 0;\n"
           "\tsetAttr \"." + n("s", "scale") + "\" -type \"double3\" 2 2 2;\n"
           "\tsetAttr \"." + n("ro", "rotateOrder") + "\" 3;\n"
           "createNode joint " + n("-n", "-name") + " \"j\" " + n("-p", "-parent") + " \"a\";\n"
           "\tsetAttr \"." + n("jo", "jointOrient") + "\" -type \"double3\" 10 0 0;\n"
           "\tsetAttr \"." + n("bps", "bindPose") + "\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 5 0 0 1;\n"
           "createNode animCurveTL " + n("-n", "-name") + " \"j_translateX\";\n"
           "\tsetAttr " + n("-s", "-size") + " 2 \"." + n("ktv[0:1]", "keyTimeValue[0:1]") + "\" 0 0 10 4;\n"
           "connectAttr \"j_translateX." + n("o", "output") + "\" \"j." + n("tx", "translateX") + "\";\n";
}

class LongNamesLoad : public ::testing::Test {
protected:
    void Load(CSceneLoader& loader, const std::string& text) {
        const std::filesystem::path path = folder.Write("scene.ma", text);
        ASSERT_EQ(loader.Load(&device, BytesToWide(path.string()).c_str()), S_OK);
    }
    TempFolder folder{"quorlin-longnames"};
    IDirect3DDevice9 device;
};

TEST_F(LongNamesLoad, ALongNameSceneLoadsAsItsShortNameTwin) {
    CSceneLoader shortLoader, longLoader;
    Load(shortLoader, Scene(false));
    Load(longLoader, Scene(true));
    for (CSceneLoader* loader : {&shortLoader, &longLoader}) loader->UpdateAnimation(0.1f);
    for (const char* name : {"a", "j"}) {
        SceneFrame* s = FindFrame(shortLoader.rootFrame, BytesToWide(name));
        SceneFrame* l = FindFrame(longLoader.rootFrame, BytesToWide(name));
        ASSERT_NE(s, nullptr) << name;
        ASSERT_NE(l, nullptr) << name;
        for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(l->combined.m[k / 4][k % 4], s->combined.m[k / 4][k % 4]) << name << k;
    }
    SceneFrame* a = FindFrame(longLoader.rootFrame, u"a");
    ASSERT_NE(a->FirstChild(), nullptr);
    EXPECT_STREQ(a->FirstChild()->Name, "j");
    EXPECT_EQ(a->rotateOrder, 3);
    EXPECT_EQ(a->FirstChild()->keys[kChannelTX].GetSize(), 2);
}

}  // namespace
