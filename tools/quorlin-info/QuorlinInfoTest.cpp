// Tests of quorlin-info: the tool run on the bundled sample and on small scenes written by the tests;
// every output is read with the strict JSON parser before its fields are checked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "samples/WideSkinScene.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TempFolder.h"
#include "tools/quorlin-info/JsonTestParser.h"

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
    JsonValue json;
};

std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs quorlin-info with the arguments; parses its stdout when asked (and fails the test if invalid).
ToolRun RunInfo(const std::vector<std::string>& args, bool parse = true) {
    ToolRun run;
    const TempFolder temp{"quorlin-info-stderr"};
    const std::string errFile = temp.File("stderr.txt");
    std::string command = Quote(QUORLIN_INFO_EXE);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " 2>" + Quote(errFile);
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadWholeFile(errFile);
    if (parse) {
        std::string error;
        EXPECT_TRUE(JsonTestParser::Parse(run.out, &run.json, &error)) << error;
    }
    return run;
}

const JsonValue* FindFrame(const JsonValue& json, const std::string& name) {
    for (const JsonValue& frame : json["frames"].items)
        if (frame["name"].text == name) return &frame;
    return nullptr;
}

double MaxDifference(const JsonValue& a, const JsonValue& b) {
    double d = 0;
    for (size_t i = 0; i < 16; ++i) d = std::max(d, std::fabs(a[i].number - b[i].number));
    return d;
}

bool NearIdentity(const JsonValue& m, double tolerance) {
    for (size_t i = 0; i < 16; ++i)
        if (std::fabs(m[i].number - ((i % 5 == 0) ? 1.0 : 0.0)) > tolerance) return false;
    return true;
}

class InfoOnSample : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(QUORLIN_SAMPLE_SCENE)) GTEST_SKIP() << "no sample at " << QUORLIN_SAMPLE_SCENE;
    }
};

TEST_F(InfoOnSample, LoadsTheSkinnedTexturedTentacle) {
    const ToolRun run = RunInfo({QUORLIN_SAMPLE_SCENE});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const JsonValue& j = run.json;
    EXPECT_EQ(j["status"].number, 0);
    EXPECT_EQ(j["file"].text, QUORLIN_SAMPLE_SCENE);
    EXPECT_EQ(j["sceneDirectory"].text, std::filesystem::path(QUORLIN_SAMPLE_SCENE).parent_path().string());

    // Frames: the root first, the four cameras, the tentacle's transform and the chain of joints.
    const JsonValue& frames = j["frames"];
    ASSERT_GE(frames.size(), 10u);
    EXPECT_EQ(frames[0]["name"].text, " < Root Frame > ");
    EXPECT_TRUE(frames[0]["parent"].IsNull());
    for (const char* name : {"persp", "top", "front", "side", "tentacle"}) {
        const JsonValue* frame = FindFrame(j, name);
        ASSERT_TRUE(frame) << name;
        EXPECT_FALSE((*frame)["joint"].boolean) << name;
        EXPECT_EQ((*frame)["parent"].text, " < Root Frame > ") << name;
    }
    const char* parents[] = {" < Root Frame > ", "joint1", "joint2", "joint3"};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "joint" + std::to_string(i + 1);
        const JsonValue* joint = FindFrame(j, name);
        ASSERT_TRUE(joint) << name;
        EXPECT_TRUE((*joint)["joint"].boolean);
        EXPECT_EQ((*joint)["parent"].text, parents[i]);
        EXPECT_EQ((*joint)["local"].size(), 16u);
        EXPECT_EQ((*joint)["restScale"][1].number, 1.0);
        // The bind pose puts joint k at y = -60 + 40 k.
        EXPECT_NEAR((*joint)["combined"][13].number, -60 + 40 * i, 1e-4) << name;
    }
    const JsonValue& keys = (*FindFrame(j, "joint3"))["keys"];
    EXPECT_EQ(keys["rz"].size(), 97u);
    EXPECT_EQ(keys["rx"].size(), 0u);
    EXPECT_EQ(keys["rz"][96][0].number, 96);
    EXPECT_EQ((*FindFrame(j, "joint1"))["keys"]["ty"].size(), 97u);

    // One mesh of 24 x 16 quads and two caps of 24 triangles, placed by its transform.
    ASSERT_EQ(j["meshes"].size(), 1u);
    const JsonValue& mesh = j["meshes"][0];
    EXPECT_EQ(mesh["frame"].text, "tentacle");
    EXPECT_EQ(mesh["triangles"].number, 816);
    EXPECT_GE(mesh["vertices"].number, 400);
    EXPECT_LE(mesh["vertices"].number, 816);
    EXPECT_EQ(mesh["weightedVertices"].number, mesh["vertices"].number);
    ASSERT_EQ(mesh["subsets"].size(), 1u);
    EXPECT_EQ(mesh["subsets"][0]["attribute"].number, 0);
    EXPECT_EQ(mesh["subsets"][0]["faceCount"].number, 816);
    const double box[6] = {-18, -60, -18, 18, 60, 18};
    for (int a = 0; a < 6; ++a) EXPECT_NEAR(mesh["bbox"][a].number, box[a], 1e-3) << a;
    EXPECT_FALSE(mesh.Has("vertexData"));

    // The blinn with its checker.
    ASSERT_EQ(j["materials"].size(), 1u);
    const JsonValue& material = j["materials"][0];
    EXPECT_EQ(material["textureFile"].text, "sample.png");
    EXPECT_EQ(std::filesystem::path(material["texturePath"].text).filename(), "sample.png");
    EXPECT_EQ(material["textureWidth"].number, 64);
    EXPECT_EQ(material["textureHeight"].number, 64);
    EXPECT_TRUE(material["sharesTextureWith"].IsNull());
    EXPECT_EQ(material["diffuse"][0].number, 1.0);
    EXPECT_NEAR(material["ambient"][0].number, 0.2, 1e-6);

    // Four bones; at the bind pose every palette matrix is (close to) the identity.
    ASSERT_EQ(j["bones"].size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(j["bones"][i].text, "joint" + std::to_string(i + 1));
    ASSERT_EQ(j["palette"].size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(NearIdentity(j["palette"][i], 1e-4)) << i;
}

TEST_F(InfoOnSample, AdvanceMovesTheClockAndTheJoints) {
    const ToolRun rest = RunInfo({QUORLIN_SAMPLE_SCENE});
    const ToolRun once = RunInfo({"--advance", "0.5", QUORLIN_SAMPLE_SCENE});
    const ToolRun twice = RunInfo({"--advance", "0.25", "--advance", "0.25", QUORLIN_SAMPLE_SCENE});
    ASSERT_EQ(once.exitCode, 0);
    ASSERT_EQ(twice.exitCode, 0);
    EXPECT_EQ(rest.json["animationTime"].number, 0);
    EXPECT_EQ(once.json["animationTime"].number, 24);  // 0.5 s at 48 frames a second
    EXPECT_EQ(twice.json["animationTime"].number, 24);
    EXPECT_FALSE(once.json["animationEnded"].boolean);

    // Halfway through the bend the tip has swung away from the bind pose; both runs agree.
    const JsonValue& restTip = (*FindFrame(rest.json, "joint4"))["combined"];
    const JsonValue& movedTip = (*FindFrame(once.json, "joint4"))["combined"];
    EXPECT_GT(MaxDifference(restTip, movedTip), 5.0);
    EXPECT_LT(MaxDifference(movedTip, (*FindFrame(twice.json, "joint4"))["combined"]), 1e-4);
    EXPECT_FALSE(NearIdentity(once.json["palette"][2], 1e-2));
    // The root joint's own translation key: at frame 24 the bob is at -60 + 4 sin(pi) = -60.
    EXPECT_NEAR((*FindFrame(once.json, "joint1"))["local"][13].number, -60, 1e-3);

    // Past the last key (frame 96) the clock starts again from 0.
    const ToolRun looped = RunInfo({"--advance", "1.5", "--advance", "0.6", QUORLIN_SAMPLE_SCENE});
    EXPECT_EQ(looped.json["animationTime"].number, 0);
    EXPECT_TRUE(looped.json["animationEnded"].boolean);
}

TEST_F(InfoOnSample, GeometryListsEveryVertexAndTriangle) {
    const ToolRun run = RunInfo({"--geometry", QUORLIN_SAMPLE_SCENE});
    ASSERT_EQ(run.exitCode, 0);
    const JsonValue& mesh = run.json["meshes"][0];
    const size_t vertices = static_cast<size_t>(mesh["vertices"].number);
    ASSERT_EQ(mesh["vertexData"].size(), vertices);
    ASSERT_EQ(mesh["indices"].size(), 3 * 816u);
    ASSERT_EQ(mesh["attributes"].size(), 816u);
    for (const JsonValue& index : mesh["indices"].items) ASSERT_LT(index.number, vertices);
    for (const JsonValue& attribute : mesh["attributes"].items) ASSERT_EQ(attribute.number, 0);
    for (const JsonValue& v : mesh["vertexData"].items) {
        const JsonValue& w = v["w"];
        ASSERT_NEAR(w[0].number + w[1].number + w[2].number + w[3].number, 1.0, 1e-4);
        double length = 0;
        for (int a = 0; a < 3; ++a) length += v["n"][a].number * v["n"][a].number;
        ASSERT_NEAR(length, 1.0, 1e-3);
        ASSERT_GE(v["uv"][0].number, 0.0);
        ASSERT_LE(v["uv"][1].number, 1.0);
        ASSERT_LE(v["i"][0].number, 3);
    }
}

TEST(QuorlinInfo, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* inErr;
    };
    const Case cases[] = {
        {{}, 2, "no scene file"},
        {{"--frobnicate", "x.ma"}, 2, "unknown option"},
        {{"--advance"}, 2, "--advance"},
        {{"--advance", "soon", "x.ma"}, 2, "--advance"},
        {{"--advance", "nan", "x.ma"}, 2, "--advance"},
        {{"--advance", "1e999", "x.ma"}, 2, "--advance"},
        {{"a.ma", "b.ma"}, 2, "only one"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunInfo(c.args, false);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.inErr;
        EXPECT_NE(run.err.find(c.inErr), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    const ToolRun help = RunInfo({"--help"}, false);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("null"), std::string::npos);  // says how non-finite numbers print
}

TEST(QuorlinInfo, MissingFilePrintsStatusAndReason) {
    const ToolRun run = RunInfo({"/nonexistent/quorlin/none.ma"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_LT(run.json["status"].number, 0);
    EXPECT_EQ(run.json["frames"].size(), 0u);
    EXPECT_EQ(run.json["meshes"].size(), 0u);
    EXPECT_NE(run.err.find("none.ma"), std::string::npos);
    EXPECT_NE(run.err.find("not found"), std::string::npos) << run.err;
}

// A scene written by the test: names with bytes above 0x7F and quotes, a frame without keys, a
// material whose texture is missing, two materials sharing one texture.
TEST(QuorlinInfo, NamesTexturesAndSharing) {
    const TempFolder temp{"quorlin-info-names"};
    const std::filesystem::path dir = temp.Path();
    std::filesystem::copy_file(std::filesystem::path(QUORLIN_SAMPLE_SCENE).parent_path() / "sample.png",
                               dir / "shared.png", std::filesystem::copy_options::overwrite_existing);
    const std::string scene =
        "createNode transform -n \"caf\xe9\";\n"
        "\tsetAttr \".t\" -type \"double3\" 1 2 3 ;\n"
        "createNode joint -n \"back\\slash\" -p \"caf\xe9\";\n"
        "createNode phong -n \"p1\";\n"
        "createNode file -n \"f1\";\n"
        "\tsetAttr \".ftn\" -type \"string\" \"C:\\\\textures\\\\shared.png\";\n"
        "createNode blinn -n \"b1\";\n"
        "createNode file -n \"f2\";\n"
        "\tsetAttr \".ftn\" -type \"string\" \"missing.png\";\n"
        "createNode phong -n \"p2\";\n"
        "createNode file -n \"f3\";\n"
        "\tsetAttr \".ftn\" -type \"string\" \"C:\\\\textures\\\\shared.png\";\n";
    const std::filesystem::path file = dir / "names.ma";
    std::ofstream(file, std::ios::binary) << scene;

    const ToolRun run = RunInfo({file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const JsonValue* cafe = FindFrame(run.json, "caf\xc3\xa9");
    ASSERT_TRUE(cafe);
    EXPECT_EQ((*cafe)["local"][12].number, 1);
    EXPECT_EQ((*cafe)["local"][14].number, 3);
    const JsonValue* joint = FindFrame(run.json, "back\\slash");
    ASSERT_TRUE(joint);
    EXPECT_EQ((*joint)["parent"].text, "caf\xc3\xa9");
    EXPECT_TRUE(run.json["bones"].items.empty());
    EXPECT_TRUE(run.json["palette"].items.empty());

    const JsonValue& materials = run.json["materials"];
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[0]["textureFile"].text, "C:\\\\textures\\\\shared.png");
    EXPECT_EQ(materials[0]["textureWidth"].number, 64);
    EXPECT_TRUE(materials[0]["sharesTextureWith"].IsNull());
    EXPECT_EQ(materials[1]["textureFile"].text, "missing.png");
    EXPECT_TRUE(materials[1]["texturePath"].IsNull());
    EXPECT_EQ(materials[1]["textureWidth"].number, 0);
    EXPECT_TRUE(materials[1]["sharesTextureWith"].IsNull());
    EXPECT_EQ(materials[2]["sharesTextureWith"].number, 0);
    EXPECT_EQ(materials[2]["texturePath"].text, materials[0]["texturePath"].text);
}

// A Maya binary file is refused and named as such; subsets that no material of the scene draws are
// marked as drawn with the default material.
TEST(QuorlinInfo, BinaryFilesAndDefaultMaterialSubsets) {
    const TempFolder temp{"quorlin-info-forms"};
    const std::filesystem::path dir = temp.Path();
    const std::filesystem::path binary = dir / "binary.ma";
    std::ofstream(binary, std::ios::binary) << std::string("FOR8\0\0\0\0\0\0\0\x40VERS", 16);
    const ToolRun refused = RunInfo({binary.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_LT(refused.json["status"].number, 0);
    EXPECT_NE(refused.err.find("Maya binary file"), std::string::npos) << refused.err;

    const std::filesystem::path scene = dir / "grey.ma";
    std::ofstream(scene, std::ios::binary)
        << "createNode transform -n \"t\";\ncreateNode mesh -n \"tShape\" -p \"t\";\n"
           "\tsetAttr -s 4 \".vt[0:3]\" 0 0 0 1 0 0 1 1 0 0 1 0;\n"
           "\tsetAttr -s 5 \".ed[0:4]\" 0 1 0 1 2 0 2 0 0 2 3 0 3 0 0;\n"
           "\tsetAttr -s 2 -ch 6 \".fc[0:1]\" -type \"polyFaces\" f 3 0 1 2 f 3 -3 3 4;\n"
           "\tsetAttr \".iog[0].og[1].gcl\" -type \"componentList\" 1 \"f[1]\";\n"
           "createNode phong -n \"p\";\ncreateNode shadingEngine -n \"pSG\";\n"
           "createNode shadingEngine -n \"emptySG\";\n"
           "connectAttr \"p.oc\" \"pSG.ss\";\nconnectAttr \"tShape.iog.og[0]\" \"pSG.dsm\" -na;\n"
           "connectAttr \"tShape.iog.og[1]\" \"emptySG.dsm\" -na;\n";
    const ToolRun run = RunInfo({scene.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const JsonValue& subsets = run.json["meshes"][0]["subsets"];
    ASSERT_EQ(subsets.size(), 2u);
    EXPECT_EQ(subsets[0]["attribute"].number, 0);
    EXPECT_FALSE(subsets[0]["defaultMaterial"].boolean);
    EXPECT_EQ(subsets[1]["attribute"].number, 4294967295.0);
    EXPECT_TRUE(subsets[1]["defaultMaterial"].boolean);
}

// One mesh on one cluster of as many joints as slots, below, at and past what one byte numbers: every
// vertex's "i" names the joints of the bone list that the file weights it to (the strongest its
// strong joint), and its points skinned by the mesh's palette, as the effect skins them, are where the
// joints' rest pose puts them once played.
TEST(QuorlinInfo, EveryBlendIndexNamesItsJointHoweverManySlotsTheSkinHas) {
    const TempFolder temp{"quorlin-info-wide"};
    for (const int joints : {100, 256, 257, 300, 1000}) {
        const WideSkinScene wide{joints};
        const std::filesystem::path file = temp.Write("wide" + std::to_string(joints) + ".ma", wide.Text());
        // Played to its first frame: the joints at their rest pose, above where they were bound.
        const ToolRun run = RunInfo({"--geometry", "--advance", "0", file.string()});
        ASSERT_EQ(run.exitCode, 0) << joints << ": " << run.err;
        const JsonValue& bones = run.json["bones"];
        ASSERT_EQ(bones.size(), static_cast<size_t>(joints));
        const JsonValue& mesh = run.json["meshes"][0];
        ASSERT_EQ(mesh["name"].text, "wideShape");
        const JsonValue& skin = mesh["skin"];
        ASSERT_EQ(skin["bones"].size(), static_cast<size_t>(joints)) << joints << " slots, one per joint";
        std::vector<int> slotOfBone(static_cast<size_t>(joints), -1);
        for (size_t s = 0; s < skin["bones"].size(); ++s) slotOfBone.at(static_cast<size_t>(skin["bones"][s].number)) = int(s);
        auto jointOf = [&](double bone) { return std::stoi(bones[static_cast<size_t>(bone)].text.substr(1)); };

        const JsonValue& vertices = mesh["vertexData"];
        ASSERT_EQ(vertices.size(), 4u * static_cast<size_t>(joints));
        int wrong = 0;
        for (const JsonValue& v : vertices.items) {
            const JsonValue& w = v["w"];
            const JsonValue& i = v["i"];
            const double x = v["p"][0].number, y = v["p"][1].number;
            // The lighter lane names the quad's own joint, whose x the vertex has; the heavier its strong joint.
            const int weak = w[0].number < w[1].number ? 0 : 1;
            const int q = jointOf(i[static_cast<size_t>(weak)].number);
            const int strong = jointOf(i[static_cast<size_t>(1 - weak)].number);
            const bool right = x == q + 1;
            if ((x != q && !right) || strong != wide.StrongJoint(q)) {
                if (++wrong <= 3) ADD_FAILURE() << joints << " joints: a vertex at x " << x << " names joints j" << q << " and j" << strong;
                continue;
            }
            double skinned[3] = {0, 0, 0};
            for (size_t lane = 0; lane < 4; ++lane) {
                if (w[lane].number == 0) continue;
                const JsonValue& m = skin["palette"][static_cast<size_t>(slotOfBone.at(static_cast<size_t>(i[lane].number)))];
                for (int a = 0; a < 3; ++a)
                    skinned[a] += w[lane].number * (x * m[size_t(a)].number + y * m[size_t(4 + a)].number +
                                                    v["p"][2].number * m[size_t(8 + a)].number + m[size_t(12 + a)].number);
            }
            const WidePoint expected = wide.Posed(q, y == 0 ? (right ? 1 : 0) : (right ? 2 : 3));
            if (std::fabs(skinned[0] - expected.x) > 1e-4 || std::fabs(skinned[1] - expected.y) > 1e-4 ||
                std::fabs(skinned[2] - expected.z) > 1e-4) {
                if (++wrong <= 3)
                    ADD_FAILURE() << joints << " joints: quad " << q << " at (" << x << ", " << y << ") skins to ("
                                  << skinned[0] << ", " << skinned[1] << ", " << skinned[2] << "), expected y " << expected.y;
            }
        }
        EXPECT_EQ(wrong, 0) << joints << " joints";
    }
}

}  // namespace
