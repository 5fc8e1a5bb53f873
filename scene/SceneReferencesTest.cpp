// Tests of file references on small scenes written to a temporary folder: the referenced nodes come
// in under their namespace, the referencing file's edits reach them, and every reference is
// reported with what became of it (missing, unreadable, cycle, too deep, unloaded).
#include "scene/SceneReferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gfx/Device.h"
#include "nodes/Material.h"
#include "scene/CSceneLoader.h"
#include "scene/SceneFileTest.h"
#include "skeleton/FrameWalk.h"
#include "skeleton/SceneFrame.h"
#include "system/TextConversion.h"

namespace fs = std::filesystem;

namespace {

class References : public SceneFileTest {
protected:
    HRESULT Load(const fs::path& scene) { return LoadFile(scene); }
    SceneFrame* Frame(const std::string& name) {
        SceneFrame* found = nullptr;
        if (loader.rootFrame == nullptr) return nullptr;
        WalkFrames(loader.rootFrame->FirstChild(), [&](SceneFrame* f, SceneFrame*) {
            if (f->Name != nullptr && name == f->Name) found = f;
            return found != nullptr;
        });
        return found;
    }
    const SceneReference* Reference(const std::string& nameSpace) const {
        for (const SceneReference& r : loader.references)
            if (r.nameSpace == nameSpace) return &r;
        return nullptr;
    }
};

const char* kTriangle =
    "\tsetAttr -s 3 \".vt[0:2]\" 0 0 0 1 0 0 0 1 0;\n\tsetAttr -s 3 \".ed[0:2]\" 0 1 0 1 2 0 2 0 0;\n"
    "\tsetAttr -s 1 -ch 3 \".fc[0]\" -type \"polyFaces\" f 3 0 1 2;\n";

// A rig with a nested reference, referenced under "rig" by a scene that moves and animates it.
TEST_F(References, NodesComeInUnderTheirNamespaceAndTheScenesEditsApply) {
    Write("face.ma", "//Maya ASCII 2020 scene\ncreateNode joint -n \"jaw\";\n\tsetAttr \".t\" -type \"double3\" 0 1 0;\n");
    Write("rig.ma", std::string(
        "//Maya ASCII 2020 scene\n"
        "file -rdi 1 -ns \"face\" -rfn \"faceRN\" \"D:/assets/face.ma\";\n"
        "file -r -ns \"face\" -dr 1 -rfn \"faceRN\" \"D:/assets/face.ma\";\n"
        "requires maya \"2020\";\n"
        "createNode transform -n \"root\";\n\tsetAttr \".t\" -type \"double3\" 1 0 0;\n"
        "createNode transform -n \"arm\" -p \"root\";\n"
        "createNode mesh -n \"armShape\" -p \"|root|arm\";\n") + kTriangle +
        "createNode phong -n \"skin\";\n\tsetAttr \".c\" -type \"float3\" 1 0 0;\n"
        "createNode shadingEngine -n \"skinSG\";\n"
        "select -ne :time1;\n\tsetAttr \".o\" 1;\n"
        "connectAttr \"skin.oc\" \"skinSG.ss\";\n"
        "connectAttr \"|root|arm|armShape.iog\" \"skinSG.dsm\" -na;\n");
    const fs::path scene = Write("shots/shot.ma",
        "//Maya ASCII 2020 scene\n"
        "file -rdi 1 -ns \"rig\" -rfn \"rigRN\" -op \"v=0;\" -typ \"mayaAscii\" \"C:/Program Files/proj/rig.ma\";\n"
        "file -rdi 2 -ns \"face\" -rfn \"rig:faceRN\" \"D:/assets/face.ma\";\n"
        "file -r -ns \"rig\" -dr 1 -rfn \"rigRN\" -op \"v=0;\" -typ \"mayaAscii\" \"C:/Program Files/proj/rig.ma\";\n"
        "file -r -ns \"gone\" -dr 1 -rfn \"goneRN\" \"nowhere/gone.ma\";\n"
        "requires maya \"2020\";\n"
        "createNode reference -n \"rigRN\";\n"
        "select -ne \"rig:root\";\n\tsetAttr \".t\" -type \"double3\" 5 0 0;\n"
        "createNode animCurveTL -n \"arm_ty\";\n\tsetAttr -s 2 \".ktv[0:1]\" 1 3 10 3;\n"
        "connectAttr \"arm_ty.o\" \"rig:arm.ty\";\n");
    ASSERT_EQ(Load(scene), S_OK);
    loader.UpdateAnimation(0.1f);

    ASSERT_EQ(loader.references.size(), 3u);
    const SceneReference* rig = Reference("rig");
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->state, SceneReference::State::kLoaded);
    EXPECT_EQ(rig->path, BytesToWide((folder / "rig.ma").string()));  // found by its tail, above the scene
    EXPECT_EQ(rig->depth, 1);
    const SceneReference* face = Reference("rig:face");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->state, SceneReference::State::kLoaded);
    EXPECT_EQ(face->depth, 2);
    const SceneReference* gone = Reference("gone");
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->state, SceneReference::State::kMissing);
    EXPECT_TRUE(gone->path.empty());

    SceneFrame* root = Frame("rig:root");
    SceneFrame* arm = Frame("rig:arm");
    SceneFrame* jaw = Frame("rig:face:jaw");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(jaw, nullptr);
    EXPECT_EQ(Frame("root"), nullptr);
    EXPECT_FLOAT_EQ(root->combined._41, 5.0f);  // the scene's setAttr replaced the rig's 1
    EXPECT_FLOAT_EQ(arm->combined._42, 3.0f);   // the scene's curve drives the rig's arm
    EXPECT_FLOAT_EQ(jaw->combined._42, 1.0f);
    ASSERT_EQ(loader.meshes.GetSize(), 1);
    EXPECT_EQ(loader.meshFrames[0], arm);
    ASSERT_EQ(loader.materials.GetSize(), 1);
    EXPECT_EQ(loader.materials[0]->diffuse[0], 1.0f);
}

// Maya keeps the referencing file's changes to referenced nodes in the reference node's recorded
// edits: set values ("2 node attribute values") and connections through placeholders ("5 4 rigRN
// plug rigRN.placeHolderList[1]", to which the file's own connectAttr statements then go).
TEST_F(References, TheReferenceNodesRecordedEditsApply) {
    Write("assets/ball.ma", "createNode transform -n \"group\";\ncreateNode transform -n \"ball\" -p \"group\";\n"
                            "\tsetAttr \".t\" -type \"double3\" 1 1 1;\n");
    const fs::path scene = Write("anim.ma",
        "file -rdi 1 -ns \"b\" -rfn \"bRN\" \"assets/ball.ma\";\n"
        "file -r -ns \"b\" -dr 1 -rfn \"bRN\" \"assets/ball.ma\";\n"
        "requires maya \"2016\";\n"
        "createNode reference -n \"bRN\";\n"
        "\trename -uid \"A1B2\";\n"
        "\tsetAttr -s 2 \".phl\";\n\tsetAttr \".phl[1]\" 0;\n"
        "\tsetAttr \".ed\" -type \"dataReferenceEdits\" \n"
        "\t\t\"bRN\"\n\t\t\"bRN\" 0\n\t\t\"bRN\" 4\n"
        "\t\t1 |b:group|b:ball \"spin\" \"spin\" \" -ci 1 -at \\\"double\\\"\"\n"
        "\t\t2 \"|b:group|b:ball\" \"translate\" \" -type \\\"double3\\\" 0 5 0\"\n"
        "\t\t2 \"|b:group|b:ball\" \"translateY\" \" -av\"\n"
        "\t\t5 4 \"bRN\" \"|b:group|b:ball.translateZ\" \n\t\t\"bRN.placeHolderList[1]\" \"\";\n"
        "createNode animCurveTL -n \"ball_translateZ\";\n\tsetAttr -s 2 \".ktv[0:1]\" 1 7 10 7;\n"
        "connectAttr \"ball_translateZ.o\" \"bRN.phl[1]\";\n");
    ASSERT_EQ(Load(scene), S_OK);
    loader.UpdateAnimation(0.1f);
    SceneFrame* ball = Frame("b:ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_FLOAT_EQ(ball->combined._41, 0.0f);
    EXPECT_FLOAT_EQ(ball->combined._42, 5.0f);  // the recorded value replaced the file's 1 1 1
    EXPECT_FLOAT_EQ(ball->combined._43, 7.0f);  // the curve reached tz through the placeholder
}

TEST_F(References, CyclesDepthUnreadableAndUnloadedFilesStopCleanly) {
    // a -> b -> a: the second a is a cycle.
    Write("a.ma", "file -r -ns \"b\" \"b.ma\";\ncreateNode transform -n \"inA\";\n");
    Write("b.ma", "file -r -ns \"a\" \"a.ma\";\ncreateNode transform -n \"inB\";\n");
    // A chain of files each referencing the next, deeper than references go.
    for (int i = 0; i <= kMaxReferenceDepth + 1; ++i)
        Write("chain" + std::to_string(i) + ".ma", "file -r -ns \"c\" \"chain" + std::to_string(i + 1) +
                                                       ".ma\";\ncreateNode transform -n \"link\";\n");
    Write("binary.ma", std::string("FOR4\0\0\0\x20Maya", 12));
    Write("unloaded.ma", "createNode transform -n \"never\";\n");
    const fs::path scene = Write("scene.ma",
        "file -rdi 1 -ns \"off\" -dr 1 -rfn \"offRN\" \"unloaded.ma\";\n"
        "file -r -ns \"loop\" \"a.ma\";\n"
        "file -r -ns \"deep\" \"chain1.ma\";\n"
        "file -r -ns \"bin\" \"binary.ma\";\n"
        "file -r -ns \"off\" -dr 1 -rfn \"offRN\" \"unloaded.ma\";\n"
        "createNode transform -n \"own\";\n");
    ASSERT_EQ(Load(scene), S_OK);
    EXPECT_NE(Frame("own"), nullptr);
    EXPECT_NE(Frame("loop:inA"), nullptr);
    EXPECT_NE(Frame("loop:b:inB"), nullptr);
    EXPECT_EQ(Reference("loop:b:a")->state, SceneReference::State::kCycle);
    EXPECT_EQ(Reference("bin")->state, SceneReference::State::kUnreadable);
    EXPECT_EQ(Reference("off")->state, SceneReference::State::kUnloaded);
    EXPECT_EQ(Frame("off:never"), nullptr);

    // deep, deep:c, ... : sixteen levels are read, the seventeenth is not.
    std::string nameSpace = "deep";
    for (int depth = 1; depth <= kMaxReferenceDepth; ++depth, nameSpace += ":c") {
        const SceneReference* r = Reference(nameSpace);
        ASSERT_NE(r, nullptr) << nameSpace;
        EXPECT_EQ(r->state, SceneReference::State::kLoaded) << nameSpace;
        EXPECT_EQ(r->depth, depth);
        EXPECT_NE(Frame(nameSpace + ":link"), nullptr) << nameSpace;
    }
    ASSERT_NE(Reference(nameSpace), nullptr);
    EXPECT_EQ(Reference(nameSpace)->state, SceneReference::State::kTooDeep);
    EXPECT_EQ(Frame(nameSpace + ":link"), nullptr);
}

// Each file of a chain references the next twice: 2^16 references at the bottom. Reading stops at
// the budget, and the scene still loads.
TEST_F(References, ReferencesThatMultiplyStopAtTheBudget) {
    for (int i = 1; i <= kMaxReferenceDepth; ++i) {
        const std::string next = "fan" + std::to_string(i + 1) + ".ma";
        Write("fan" + std::to_string(i) + ".ma", "file -r -ns \"l\" \"" + next + "\";\nfile -r -ns \"r\" \"" + next +
                                                     "\";\ncreateNode transform -n \"t\";\n");
    }
    Write("fan" + std::to_string(kMaxReferenceDepth + 1) + ".ma", "createNode transform -n \"leaf\";\n");
    ASSERT_EQ(Load(Write("fan0.ma", "file -r -ns \"f\" \"fan1.ma\";\ncreateNode transform -n \"own\";\n")), S_OK);
    EXPECT_NE(Frame("own"), nullptr);
    size_t loaded = 0, over = 0;
    for (const SceneReference& r : loader.references) {
        loaded += r.state == SceneReference::State::kLoaded;
        over += r.state == SceneReference::State::kOverBudget;
    }
    EXPECT_LE(loaded, kMaxReferences + 1);
    EXPECT_GT(over, 0u);
    EXPECT_LT(loader.references.size(), 4 * kMaxReferences);
}

// A scene without references is read as it is, however its text continues.
TEST(ReferenceExpansion, AFileWithoutReferencesIsUsedAsItIs) {
    std::string expanded;
    std::vector<SceneReference> references;
    const std::string text = "//Maya ASCII\nrequires maya \"2020\";\ncreateNode transform -n \"a\";\nfile -r \"late.ma\";\n";
    EXPECT_FALSE(ExpandReferences(text, u"/nowhere/s.ma", u"/nowhere", &expanded, &references));
    EXPECT_TRUE(expanded.empty());
    EXPECT_TRUE(references.empty());
}

// The first zero byte ends the scene: a reference after it is not followed, and the expanded text
// stops there, wherever the zero stands (in the head, between references, after the head).
TEST(ReferenceExpansion, AZeroByteEndsTheScene) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string text;
        size_t references;
    } cases[] = {
        {"before the first reference", "requires maya \"2020\";\n\0file -r \"a.ma\";\n"s, 0},
        {"between two references", "file -r \"a.ma\";\n\0file -r \"b.ma\";\ncreateNode transform -n \"late\";\n"s, 1},
        {"inside a reference", "file -r \"a.ma\";\nfile -r \0\"b.ma\";\ncreateNode transform -n \"late\";\n"s, 1},
        {"after the head", "file -r \"a.ma\";\ncreateNode transform -n \"x\";\n\0createNode transform -n \"late\";\n"s, 1},
    };
    for (const auto& c : cases) {
        std::string expanded;
        std::vector<SceneReference> references;
        EXPECT_EQ(ExpandReferences(c.text, u"/nowhere/s.ma", u"/nowhere", &expanded, &references), c.references > 0)
            << c.name;
        EXPECT_EQ(references.size(), c.references) << c.name;
        EXPECT_EQ(expanded.find("late"), std::string::npos) << c.name;
        EXPECT_EQ(expanded.find("b.ma"), std::string::npos) << c.name;
        EXPECT_EQ(expanded.find('\0'), std::string::npos) << c.name;
    }
}

}  // namespace
