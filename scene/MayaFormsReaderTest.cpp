// Tests of the forms Maya writes beyond the plain statements: compact skin weights, select, DAG
// paths, vertex tweaks and rotate order, read with recording nodes; each form next to the same text
// without it, or with an older form that keeps its own reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/CNodeMesh.h"
#include "nodes/CNodeShadingEngine.h"
#include "scene/RecordingNode.h"
#include "scene/StatementReader.h"

namespace {

// The operations the recording nodes received, in call order.
std::vector<std::string> Read(const std::string& text) {
    std::vector<std::string> log;
    RecordingFactory factory(log);
    GrowableArray<CNode*> nodes;
    ReadStatements(text.data(), text.size(), nodes, factory);
    for (CNode* n : nodes) delete n;
    return log;
}

struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Read(c.text), c.expected) << c.what << "\n--- text:\n" << c.text;
}

const std::string kSkin = "createNode skinCluster -n \"skin\";\n\tsetAttr -s 3 \".wl\";\n";

TEST(MayaForms, CompactSkinWeights) {
    RunCases({
        {"one record per vertex: a count, then (influence, weight) pairs, over several lines",
         kSkin + "\tsetAttr \".wl[0:2].w\"\n\t\t1 0 1\n\t\t2 0 0.25 1 0.75\n\t\t1 3 1;\n",
         {"skin.AddWeight(0, 0, 1)", "skin.AddWeight(1, 0, 0.25)", "skin.AddWeight(1, 1, 0.75)",
          "skin.AddWeight(2, 3, 1)"}},
        {"a long list split into chunks, and a single vertex",
         kSkin + "\tsetAttr \".wl[0:1].w\" 1 0 1 1 1 1;\n\tsetAttr \".wl[2:3].w\" 1 2 1 0;\n"
                 "\tsetAttr \".wl[4].w\" 2 0 0.5 2 0.5;\n",
         {"skin.AddWeight(0, 0, 1)", "skin.AddWeight(1, 1, 1)", "skin.AddWeight(2, 2, 1)",
          "skin.AddWeight(4, 0, 0.5)", "skin.AddWeight(4, 2, 0.5)"}},
        {"a record with no pairs gives its vertex nothing",
         kSkin + "\tsetAttr \".wl[0:1].w\" 0 1 2 1;\n", {"skin.AddWeight(1, 2, 1)"}},
        {"the older forms keep their reading: a range, a single influence, a bare count",
         kSkin + "\tsetAttr -s 2 \".wl[0].w[1:2]\" 0.5 0.5;\n\tsetAttr \".wl[5].w[3]\" 1;\n"
                 "\tsetAttr -s 3 \".wl[6].w\";\n\tsetAttr \".wl[6].w[16]\" 1.57e-005;\n",
         {"skin.AddWeight(0, 1, 0.5)", "skin.AddWeight(0, 2, 0.5)", "skin.AddWeight(5, 3, 1)",
          "skin.AddWeight(6, 16, 1.57e-05)"}},
        {"fewer records than the range names: the \";\" ends them",
         kSkin + "\tsetAttr \".wl[0:9].w\" 1 0 1;\ncreateNode joint -n \"after\";\n\tsetAttr \".t\" -type \"double3\" 1 2 3;\n",
         {"skin.AddWeight(0, 0, 1)", "after.SetTranslate(1, 2, 3)"}},
        {"a number that cannot be read ends the statement; the reading of the file goes on",
         kSkin + "\tsetAttr \".wl[0:1].w\" 2 0 0.5 x 0.5 1 0 1;\ncreateNode joint -n \"after\";\n"
                 "\tsetAttr \".t\" -type \"double3\" 1 2 3;\n",
         {"skin.AddWeight(0, 0, 0.5)", "after.SetTranslate(1, 2, 3)"}},
        {"a range whose first vertex lies beyond its last, or a glued \";\", passes nothing",
         kSkin + "\tsetAttr \".wl[3:2].w\" 1 0 1;\n\tsetAttr \".wl[0:1].w\";\n", {}},
    });
}

TEST(MayaForms, SelectMakesTheNamedNodeCurrent) {
    const std::string decl = "createNode phong -n \"lambert2\";\ncreateNode phong -n \"p\";\n";
    const std::string red = "\tsetAttr \".c\" -type \"float3\" 1 0 0;\n";
    RunCases({
        {"without select, the values of a default node go to the node created last",
         decl + red, {"p.SetColor(1, 0, 0)"}},
        {"a default node that the file does not create: its values reach no node",
         decl + "select -ne :lambert1;\n" + red, {}},
        {"a created node, with the root namespace's \":\", the statement's \";\" glued to its name",
         decl + "select -ne :lambert2;\n" + red, {"lambert2.SetColor(1, 0, 0)"}},
        {"the name without \":\" finds a node created with it",
         "createNode phong -n \":x\";\ncreateNode phong -n \"p\";\nselect -ne x;\n" + red, {":x.SetColor(1, 0, 0)"}},
        {"of several names the first counts; a DAG path and a quoted name are names too",
         "createNode transform -n \"a\";\ncreateNode transform -n \"b\" -p \"a\";\ncreateNode phong -n \"p\";\n"
         "select -ne |a|b p;\n\tsetAttr \".t\" -type \"double3\" 1 2 3;\nselect -r \"p\";\n" + red,
         {"b.SetTranslate(1, 2, 3)", "p.SetColor(1, 0, 0)"}},
        {"clearing or deselecting leaves no node current",
         decl + "select -cl;\n" + red + "select -d p;\n" + red, {}},
        {"a select that lost its name does not swallow the next statement",
         decl + "select -ne\nsetAttr \".c\" -type \"float3\" 1 0 0;\ncreateNode phong -n \"q\";\n" + red,
         {"q.SetColor(1, 0, 0)"}},
        {"a later createNode makes its node current again",
         decl + "select -ne :time1;\ncreateNode phong -n \"q\";\n" + red, {"q.SetColor(1, 0, 0)"}},
    });
}

TEST(MayaForms, VertexTweaksAndRotateOrder) {
    const std::string mesh = "createNode mesh -n \"m\";\n";
    const std::string joint = "createNode joint -n \"j\";\n";
    RunCases({
        {"one tweak and a range of them, as Maya writes them",
         mesh + "\tsetAttr -s 3 \".pt\";\n\tsetAttr \".pt[6]\" -type \"float3\" -0.25 0 0.25 ;\n"
                "\tsetAttr -s 2 \".pt[8:9]\" -type \"float3\"  1 2 3\n\t\t4 5 6;\n",
         {"m.SetTweak(6, -0.25, 0, 0.25)", "m.SetTweak(8, 1, 2, 3)", "m.SetTweak(9, 4, 5, 6)"}},
        {"a later chunk without its type; fewer triples than the range names",
         mesh + "\tsetAttr \".pt[0:3]\" 1 1 1 2 2 2;\n", {"m.SetTweak(0, 1, 1, 1)", "m.SetTweak(1, 2, 2, 2)"}},
        {"the rotate order from one integer token 0 to 5, \";\" glued or not",
         joint + "\tsetAttr \".ro\" 3;\n\tsetAttr \".ro\" 5 ;\n\tsetAttr \".ro\" 0;\n",
         {"j.SetRotateOrder(3)", "j.SetRotateOrder(5)", "j.SetRotateOrder(0)"}},
        {"a shading group's \".ro\" yes, or a number out of range, changes nothing and stops nothing",
         "createNode shadingEngine -n \"sg\";\n\tsetAttr \".ro\" yes;\n" + joint +
             "\tsetAttr \".ro\" 6;\n\tsetAttr \".ro\" -1;\n\tsetAttr \".ro\" 2.5;\n\tsetAttr \".t\" -type \"double3\" 1 2 3;\n",
         {"j.SetTranslate(1, 2, 3)"}},
        {"faces after \"-ch N\" are read; without the flag as before",
         mesh + "\tsetAttr -s 1 -ch 3 \".fc[0]\" -type \"polyFaces\" f 3 0 1 2;\n"
                "\tsetAttr \".fc[1]\" -type \"polyFaces\" f 3 3 4 5;\n",
         {"m.PadFaceUVs", "m.AddFaceEdges[0 1 2]", "m.EndFace", "m.PadFaceUVs", "m.PadFaceUVs",
          "m.AddFaceEdges[3 4 5]", "m.EndFace", "m.PadFaceUVs"}},
    });
}

// Reads text with the viewer's own node classes; nodes[k] is the k-th node created.
struct Nodes {
    explicit Nodes(const std::string& text) { ReadStatements(text.data(), text.size(), list); }
    ~Nodes() {
        for (CNode* n : list) delete n;
    }
    CNode* Engine(int mesh) { return static_cast<CNodeMesh*>(list[mesh])->GroupEngine(0); }
    GrowableArray<CNode*> list;
};

TEST(MayaForms, DagPathsNameNodesByTheirParents) {
    // Two "base" transforms, under "a" and "b", each with a "baseShape"; "a" and "b" at the top.
    const std::string decl =
        "createNode transform -n \"a\";\n"                          // 0
        "createNode transform -n \"base\" -p \"a\";\n"              // 1
        "createNode mesh -n \"baseShape\" -p \"|a|base\";\n"        // 2
        "createNode transform -n \"b\";\n"                          // 3
        "createNode transform -n \"base\" -p \"b\";\n"              // 4
        "createNode mesh -n \"baseShape\" -p \"|b|base\";\n"        // 5
        "createNode shadingEngine -n \"sg\";\n";                    // 6
    struct PathCase {
        const char* operand;
        int mesh;  // the mesh that receives the connection, -1 for none
    };
    const PathCase cases[] = {
        {"baseShape", 2},            // a whole name: the first node of that name, as without paths
        {"|b|base|baseShape", 5},    // a full path
        {"|a|base|baseShape", 2},
        {"b|base|baseShape", 5},     // partial paths start anywhere
        {"base|baseShape", 2},       // ... and of two fits the one reached from the earlier start
        {"|base|baseShape", -1},     // "base" is not at the top
        {"a|baseShape", -1},         // "baseShape" is not a child of "a"
        {"|b|base|", -1},            // an empty component names nothing
        {"b||baseShape", -1},
    };
    for (const PathCase& c : cases) {
        Nodes nodes(decl + "connectAttr \"" + c.operand + ".iog\" \"sg.dsm\" -na;\n");
        EXPECT_EQ(nodes.Engine(2) != nullptr, c.mesh == 2) << c.operand;
        EXPECT_EQ(nodes.Engine(5) != nullptr, c.mesh == 5) << c.operand;
    }
    // A parent named by a path is the node the path names when the child is declared.
    Nodes deep(decl + "createNode mesh -n \"inner\" -p \"|b|base|baseShape\";\n"
                      "connectAttr \"b|base|baseShape|inner.iog\" \"sg.dsm\";\n"
                      "connectAttr \"|a|base|baseShape|inner.iog\" \"sg.dsm\";\n");
    EXPECT_NE(static_cast<CNodeMesh*>(deep.list[7])->GroupEngine(0), nullptr);
    // Parents given by whole names, the first path only at the end; a parent name that names a node
    // declared later names no parent.
    Nodes late("createNode transform -n \"a\";\ncreateNode mesh -n \"m\" -p \"a\";\n"
               "createNode mesh -n \"m\" -p \"b\";\ncreateNode transform -n \"b\";\n"
               "createNode shadingEngine -n \"sg\";\n"
               "connectAttr \"|b|m.iog\" \"sg.dsm\";\nconnectAttr \"a|m.iog\" \"sg.dsm\";\n");
    EXPECT_NE(static_cast<CNodeMesh*>(late.list[1])->GroupEngine(0), nullptr);
    EXPECT_EQ(static_cast<CNodeMesh*>(late.list[2])->GroupEngine(0), nullptr);
    // A node whose parent is of a type that makes no node is found by name, never by a path.
    Nodes orphan("createNode ikHandle -n \"h\";\ncreateNode mesh -n \"m\" -p \"h\";\n"
                 "createNode shadingEngine -n \"sg\";\n"
                 "connectAttr \"|h|m.iog\" \"sg.dsm\";\nconnectAttr \"|m.iog\" \"sg.dsm\";\n");
    EXPECT_EQ(static_cast<CNodeMesh*>(orphan.list[0])->GroupEngine(0), nullptr);
    Nodes byName("createNode ikHandle -n \"h\";\ncreateNode mesh -n \"m\" -p \"h\";\n"
                 "createNode shadingEngine -n \"sg\";\nconnectAttr \"m.iog\" \"sg.dsm\";\n");
    EXPECT_NE(static_cast<CNodeMesh*>(byName.list[0])->GroupEngine(0), nullptr);
}

}  // namespace
