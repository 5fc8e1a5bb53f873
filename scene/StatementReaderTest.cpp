// Tests of the statement reader and its createNode, setAttr and connectAttr handlers: small scene
// texts read with recording nodes, compared with the operations they must produce.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/CNodeAnimCurve.h"
#include "nodes/CNodeJoint.h"
#include "nodes/CNodeMesh.h"
#include "nodes/CNodePhong.h"
#include "nodes/CNodeShadingEngine.h"
#include "nodes/CNodeSkinCluster.h"
#include "scene/NodeTypeTable.h"
#include "scene/RecordingNode.h"
#include "scene/StatementReader.h"

namespace {

std::string Optional(const std::optional<std::string>& s) {
    return s ? "\"" + *s + "\"" : "null";
}

// Reads text with recording nodes: the operations in call order, then one line per node of the
// node list: "node <type> <name> <parent name>".
std::vector<std::string> Read(const std::string& text) {
    std::vector<std::string> log;
    RecordingFactory factory(log);
    GrowableArray<CNode*> nodes;
    ReadStatements(text.data(), text.size(), nodes, factory);
    for (CNode* n : nodes) {
        // File texture nodes are the reader's own; every other node is a recording one.
        auto* r = dynamic_cast<RecordingNode*>(n);
        const std::string type = r ? r->Type() : "file";
        log.push_back("node " + type + " " + Optional(n->name) + " " + Optional(n->parentName));
        delete n;
    }
    return log;
}

struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
};

// Each text is read as it stands and again with white space after it, which lets the reader take
// its whole-window paths through the text; both must give the expected operations.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text), c.expected) << c.what << "\n--- text:\n" << c.text;
        EXPECT_EQ(Read(c.text + std::string(300, ' ')), c.expected) << c.what << " (followed by white space)";
    }
}

const std::string kLong300(300, 'x');

TEST(StatementReader, TokensCommentsAndDispatch) {
    RunCases({
        {"empty text", "", {}},
        {"only comments and white space", "// a comment\n\t\v\f\r\n//another createNode joint\n", {}},
        {"a comment line is skipped whole",
         "//Maya ASCII 2020 scene\n// createNode joint -n \"no\";\ncreateNode joint -n \"yes\";",
         {"node joint \"yes\" null"}},
        {"a comment skips at most 1000 characters: a keyword right after them is read",
         "// " + std::string(999, 'a') + "createNode joint -n \"j\";", {"node joint \"j\" null"}},
        {"... and one character later it is part of a dropped token",
         "// " + std::string(1000, 'a') + "createNode joint -n \"j\";", {}},
        {"a comment token inside a statement ends its line",
         "createNode joint -n \"a\" //-p \"b\"\n;", {"node joint \"a\" null"}},
        {"other statements are dropped token by token, keywords inside them start statements",
         "requires maya \"2020\";\nselect -ne :time1; fileInfo \"x\" createNode joint -n \"a\";",
         {"node joint \"a\" null"}},
        {"keywords in another case or with a glued semicolon are not keywords",
         "CreateNode joint -n \"a\"; createNode; joint -n \"b\"; setAttr;\".t\" -type \"double3\" 1 2 3;",
         {}},
        {"a zero byte ends the reading; the token before it is complete",
         std::string("createNode joint -n \"a\";\ncreateNode joint -n \"b\0c\";\ncreateNode joint -n \"d\";", 65),
         {"node joint \"a\" null", "node joint \"b\" null"}},
        {"a text that ends without a line feed, in the middle of a value list",
         "createNode mesh -n \"m\";\nsetAttr \".vt[0:2]\" 1 2 3 4 5 6 7 8",
         {"m.AddVertex(1, 2, 3)", "m.AddVertex(4, 5, 6)", "node mesh \"m\" null"}},
        {"a token longer than 255 characters is consumed whole and kept to its first 255",
         "createNode joint -n \"" + kLong300 + "\"; createNode joint -n \"b\";",
         {"node joint \"" + std::string(254, 'x') + "\" null", "node joint \"b\" null"}},
        {"white space of all six kinds separates tokens",
         "createNode\tjoint\v-n\f\"a\"\r-p \"b\"\n;", {"node joint \"a\" \"b\""}},
    });
}

TEST(StatementReader, NamesKeepTheFilesBytes) {
    const std::string text = "createNode joint -n \"\xC3\xA9\x80\xFF\";";
    GrowableArray<CNode*> nodes;
    ReadStatements(text.data(), text.size(), nodes);
    ASSERT_EQ(nodes.GetSize(), 1);
    EXPECT_EQ(nodes[0]->name, std::string("\xC3\xA9\x80\xFF"));
    for (CNode* n : nodes) delete n;
}

TEST(StatementReader, NodeDeclarations) {
    RunCases({
        {"no flags: a node without names, current",
         "createNode joint\nsetAttr \".t\" -type \"double3\" 1 2 3;",
         {"<joint>.SetTranslate(1, 2, 3)", "node joint null null"}},
        {"flags in any order, other flags dropped alone",
         "createNode mesh -s -p \"parent\" -ss -n \"m\";", {"node mesh \"m\" \"parent\""}},
        {"a glued semicolon and a missing closing quote",
         "createNode joint -n \"a\";\ncreateNode joint -n \"b;", {"node joint \"a\" null", "node joint \"b;\" null"}},
        {"an empty quoted name is empty, not null", "createNode joint -n \"\";", {"node joint \"\" null"}},
        {"a value without a double quote leaves the name unset; no earlier name is reused",
         "createNode joint -n \"a\" -p \"x\";\ncreateNode joint -n b -p y;",
         {"node joint \"a\" \"x\"", "node joint null null"}},
        {"a repeated -n replaces the earlier one", "createNode joint -n \"a\" -n \"b\";", {"node joint \"b\" null"}},
        {"a flag value missing at the end of the text", "createNode joint -n", {"node joint null null"}},
        {"an unknown type, or a known one in another case or with a glued semicolon, makes the "
         "placeholder current: its assignments are absorbed",
         "createNode joint -n \"j\"; createNode Joint -n \"x\"; setAttr \".t\" -type \"double3\" 1 2 3;\n"
         "createNode joint ; setAttr \".r\" -type \"double3\" 1 2 3; createNode joint; -n \"y\";",
         {"<joint>.SetRotate(1, 2, 3)", "node joint \"j\" null", "node joint null null"}},
        {"file: its texture name still reaches the node declared before it; the file node joins the list",
         "createNode phong -n \"m\"; createNode file -n \"f\"; setAttr \".ftn\" -type \"string\" \"t.png\";",
         {"m.SetTextureFile(t.png)", "node phong \"m\" null", "node file \"f\" null"}},
        {"two nodes of the same name are both kept",
         "createNode joint -n \"a\"; createNode transform -n \"a\";",
         {"node joint \"a\" null", "node transform \"a\" null"}},
    });
}

TEST(StatementReader, AttributeAssignments) {
    RunCases({
        {"values spread over statements are appended in file order",
         "createNode mesh -n \"m\";\n"
         "setAttr -s 3 \".vt\";\nsetAttr \".vt[2]\" 7 8 9;\nsetAttr \".vt[0:1]\" 1 2 3\n\t4 5 6 ;\n"
         "setAttr -s 2 \".ed[0:1]\"  0 1 0\n 1 -2 1;\n",
         {"m.AddVertex(7, 8, 9)", "m.AddVertex(1, 2, 3)", "m.AddVertex(4, 5, 6)", "m.AddEdge(0, 1, 0)",
          "m.AddEdge(1, -2, 1)", "node mesh \"m\" null"}},
        {"texture coordinates: float2, with and without the type; only a lone ';' token ends them",
         "createNode mesh -n \"m\";\n"
         "setAttr \".uvst[0].uvsp[0:1]\" -type \"float2\" 0 0.5 1e-1 1;\n"
         "setAttr \".uvst[0].uvsp[2]\" 0.25 0.75 ;\n"
         "setAttr \".uvst[0].uvsp[3]\" -type \"double2\" 9 9;\n"
         "setAttr \".uvst[1].uvsp[0]\" -type \"float2\" 8 8;\n"
         "setAttr \".uvst[0].uvsp[4]\" 2x 3;",
         {"m.AddUV(0, 0.5)", "m.AddUV(0.1, 1)", "m.AddUV(0.25, 0.75)", "m.AddUV(2, 3)", "node mesh \"m\" null"}},
        {"face records: f then mu, mu per set, other records dropped, padding before each face and at the end",
         "createNode mesh -n \"m\";\n"
         "setAttr -s 3 \".fc[0:2]\" -type \"polyFaces\"\n"
         "  f 3 0 1 -3\n  mu 0 3 0 1 2\n  mu 1 3 4 5 6\n"
         "  f 4 3 4 5 6\n  h 3 7 8 9\n  f 3 1 2 3 mc 0 3 1 2 3 ;",
         {"m.PadFaceUVs", "m.AddFaceEdges[0 1 -3]", "m.EndFace", "m.AddFaceUVs[0 1 2]", "m.AddFaceUVs[4 5 6]",
          "m.PadFaceUVs", "m.AddFaceEdges[3 4 5 6]", "m.EndFace", "m.PadFaceUVs", "m.AddFaceEdges[1 2 3]",
          "m.EndFace", "m.PadFaceUVs", "node mesh \"m\" null"}},
        {"a dropped record whose last number carries the semicolon ends the face list",
         "createNode mesh -n \"m\";\n"
         "setAttr \".fc[0]\" -type \"polyFaces\" f 3 0 1 2 mc 0 3 1 2 3;\n"
         "setAttr \".vt[0]\" 1 2 3 f 3 4 5 6;\n",
         {"m.PadFaceUVs", "m.AddFaceEdges[0 1 2]", "m.EndFace", "m.PadFaceUVs", "m.AddVertex(1, 2, 3)",
          "node mesh \"m\" null"}},
        {"object group faces: the group index, face ranges, other components counted and dropped",
         "createNode mesh -n \"m\";\n"
         "setAttr \".iog[0].og[2].gcl\" -type \"componentList\" 3 \"f[0:3]\" \"vtx[1]\" \"f[0x10]\";\n"
         "setAttr \".iog[0].og[010].gcl\" -type \"componentList\" 1 \"f[5:7]\";\n"
         "setAttr \".iog[0].og[1].gcl\" -type \"nurbsList\" 1 \"f[9]\";",
         {"m.AssignFaces(0, 3, 2)", "m.AssignFaces(16, 16, 2)", "m.AssignFaces(5, 7, 8)", "node mesh \"m\" null"}},
        {"colour, texture file, transform values, degrees as written, bind pose",
         "createNode joint -n \"j\";\n"
         "setAttr \".c\" -type \"float3\" 0.5 +0.25 1;\n"
         "setAttr \".ftn\" -type \"string\" \"C:/my textures/a\\b.png\";\n"
         "setAttr \".t\" -type \"double3\" 1e+020 -2 1.57e-005;\n"
         "setAttr \".s\" -type \"double3\" 2 2 2;\n"
         "setAttr \".jo\" -type \"double3\" 90 0 -90;\n"
         "setAttr \".r\" -type \"double3\" 45 .5 5.;\n"
         "setAttr \".bps\" -type \"matrix\" 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16;",
         {"j.SetColor(0.5, 0.25, 1)", "j.SetTextureFile(C:/my textures/a\\b.png)", "j.SetTranslate(1e+20, -2, 1.57e-05)",
          "j.SetScale(2, 2, 2)", "j.SetJointOrient(90, 0, -90)", "j.SetRotate(45, 0.5, 5)",
          "j.SetBindPose(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", "node joint \"j\" null"}},
        {"an unquoted texture file passes nothing; a long one is cut to 255",
         "createNode phong -n \"p\";\n"
         "setAttr \".ftn\" -type \"string\" plain.png;\n"
         "setAttr \".ftn\" -type \"string\" \"" + kLong300 + "\";",
         {"p.SetTextureFile(" + std::string(255, 'x') + ")", "node phong \"p\" null"}},
        {"key times round to whole frames, halves upward",
         "createNode animCurveTA -n \"c\";\n"
         "setAttr -s 5 \".ktv[0:4]\"  9.5 1 9.49 2 0 3 -1.7 4 12 -90;",
         {"c.AddKey(10, 1)", "c.AddKey(9, 2)", "c.AddKey(0, 3)", "c.AddKey(4294967295, 4)", "c.AddKey(12, -90)",
          "node animCurveTA \"c\" null"}},
        {"weights: ranges, one index, the list index as range, reversed and bracketless ranges",
         "createNode skinCluster -n \"s\";\n"
         "setAttr -s 2 \".wl[0].w[0:1]\"  0.25 0.75;\n"
         "setAttr \".wl[1].w[3]\" 1;\n"
         "setAttr \".wl[7]\" 0.5;\n"
         "setAttr \".wl[2].w[4:3]\" 9 9;\n"
         "setAttr \".wl[3].w\" 9;\n"
         "setAttr \".wl[0x10].w[010:011]\" 0.5 0.5;",
         {"s.AddWeight(0, 0, 0.25)", "s.AddWeight(0, 1, 0.75)", "s.AddWeight(1, 3, 1)", "s.AddWeight(7, 7, 0.5)",
          "s.AddWeight(16, 8, 0.5)", "s.AddWeight(16, 9, 0.5)", "node skinCluster \"s\" null"}},
        {"paths that match no row: unquoted, glued semicolon, other set",
         "createNode joint -n \"j\";\n"
         "setAttr .t -type \"double3\" 1 2 3;\n"
         "setAttr \".t\"; -type \"double3\" 1 2 3;\n"
         "setAttr \".tx\" 5;\n"
         "setAttr \".t\"x -type \"double3\" 1 2 3;\n"
         "setAttr -s 1 -av \".r\" -type \"double3\" 4 5 6;",
         {"j.SetRotate(4, 5, 6)", "node joint \"j\" null"}},
        {"flags with a value word drop it with them: capacity hint, keyable, lock, long names",
         "createNode mesh -n \"m\";\n"
         "setAttr -s 1 -ch 3 \".fc[0]\" -type \"polyFaces\" f 3 0 1 2;\n"
         "createNode joint -n \"j\";\n"
         "setAttr -k off \".t\" -type \"double3\" 1 2 3;\n"
         "setAttr -l on -k on \".s\" -type \"double3\" 4 5 6;\n"
         "setAttr -size 3 -keyable off \".r\" -type \"double3\" 7 8 9;",
         {"m.PadFaceUVs", "m.AddFaceEdges[0 1 2]", "m.EndFace", "m.PadFaceUVs", "j.SetTranslate(1, 2, 3)",
          "j.SetScale(4, 5, 6)", "j.SetRotate(7, 8, 9)", "node mesh \"m\" null", "node joint \"j\" null"}},
    });
}

TEST(StatementReader, FailedNumberEndsOnlyItsStatement) {
    RunCases({
        {"a transform value without its type flag passes nothing; reading goes on",
         "createNode joint -n \"j\";\nsetAttr \".t\" 1 2 3;\nsetAttr \".r\" -type \"double3\" 4 5 6;",
         {"j.SetRotate(4, 5, 6)", "node joint \"j\" null"}},
        {"a one-value scale on a shader does not hide the connections after it",
         "createNode joint -n \"a\";\ncreateNode joint -n \"b\";\n"
         "select -ne :standardSurface1;\n\tsetAttr \".s\" 0.2;\n"
         "connectAttr \"a.msg\" \"b.tx\";",
         {"b.Connect(a, tx)", "a.Connect(b, msg)", "node joint \"a\" null", "node joint \"b\" null"}},
        {"a vertex list stops at the first value that is no number; the next statement is read",
         "createNode mesh -n \"m\";\nsetAttr \".vt[0:1]\" 1 2 3 4 inf 6;\nsetAttr \".vt[2]\" 7 nan 9;\n"
         "setAttr \".vt[3]\" 1e40 0 0;\nsetAttr \".vt[4]\" 1e-50 -1e-40 0;",
         {"m.AddVertex(1, 2, 3)", "m.AddVertex(0, -9.99995e-41, 0)", "node mesh \"m\" null"}},
        {"a face list stops at a broken face; no partial list is passed",
         "createNode mesh -n \"m\";\nsetAttr \".fc[0]\" -type \"polyFaces\" f 3 0 1 x f 3 1 2 3;\n"
         "setAttr \".fc[1]\" f 3 4 5 99999999999;\nsetAttr \".fc[2]\" f 1 7;",
         {"m.PadFaceUVs", "m.PadFaceUVs", "m.PadFaceUVs", "m.AddFaceEdges[7]", "m.EndFace", "m.PadFaceUVs",
          "node mesh \"m\" null"}},
        {"a key list cut short by the next statement keeps its complete pairs",
         "createNode animCurveTL -n \"c\";\nsetAttr \".ktv[0:2]\" 1 2 3\ncreateNode joint -n \"j\";",
         {"c.AddKey(1, 2)", "node animCurveTL \"c\" null", "node joint \"j\" null"}},
        {"an unfinished texture file name passes nothing",
         "createNode phong -n \"p\";\nsetAttr \".ftn\" -type \"string\" \"never closed", {"node phong \"p\" null"}},
    });
}

TEST(StatementReader, Connections) {
    const std::string decl = "createNode joint -n \"a\"; createNode joint -n \"b\"; createNode mesh -n \"m\";\n";
    const std::vector<std::string> nodes = {"node joint \"a\" null", "node joint \"b\" null", "node mesh \"m\" null"};
    auto with = [&](std::vector<std::string> ops) {
        ops.insert(ops.end(), nodes.begin(), nodes.end());
        return ops;
    };
    RunCases({
        {"destination first, then source; attributes whole, without quotes and semicolon",
         decl + "connectAttr \"a.iog[0].og[1]\" \"b.dsm[2]\" -na;",
         with({"b.Connect(a, dsm[2])", "a.Connect(b, iog[0].og[1])"})},
        {"the first node of a name receives its connections",
         decl + "createNode joint -n \"a\";\nconnectAttr \"a.x\" \"m.y\";",
         {"m.Connect(a, y)", "a.Connect(m, x)", "node joint \"a\" null", "node joint \"b\" null", "node mesh \"m\" null",
          "node joint \"a\" null"}},
        {"a connection before a node's declaration is dropped",
         "createNode joint -n \"a\";\nconnectAttr \"a.x\" \"late.y\";\ncreateNode joint -n \"late\";",
         {"node joint \"a\" null", "node joint \"late\" null"}},
        {"names must match whole and in case; a path names b only under the parents it lists",
         decl + "connectAttr \"aa.x\" \"b.y\"; connectAttr \"a.x\" \"B.y\";\n"
                "connectAttr \"a.x\" \"a|b.y\";",
         with({})},
        {"operands without a point or a double quote drop the statement; no earlier name is reused",
         decl + "connectAttr \"a.x\" \"b.y\";\nconnectAttr \"a\" \"b.y\";\nconnectAttr -f \"b.y\";\n"
                "connectAttr a.x \"b.y\";",
         with({"b.Connect(a, y)", "a.Connect(b, x)"})},
        {"a file texture node can be connected to; unknown types are no nodes to connect",
         decl + "createNode file -n \"f\"; createNode place2dTexture -n \"p\";\n"
                "connectAttr \"f.oc\" \"a.c\"; connectAttr \"p.o\" \"f.uv\";",
         [&] {
             auto log = with({"a.Connect(f, c)"});
             log.push_back("node file \"f\" null");
             return log;
         }()},
    });
}

TEST(NodeTypeTable, MakesTheClassOfEachTypeAndNumbersMaterials) {
    NodeTypeTable table;
    struct Row {
        const char* type;
        NodeFactory::Outcome outcome;
        bool (*isClass)(CNode*);
    };
    auto is = []<typename T>(T*) { return +[](CNode* n) { return dynamic_cast<T*>(n) != nullptr; }; };
    const Row rows[] = {
        {"transform", NodeFactory::Outcome::kNode, is((CNodeJoint*)nullptr)},
        {"joint", NodeFactory::Outcome::kNode, is((CNodeJoint*)nullptr)},
        {"mesh", NodeFactory::Outcome::kNode, is((CNodeMesh*)nullptr)},
        {"animCurveTL", NodeFactory::Outcome::kNode, is((CNodeAnimCurve*)nullptr)},
        {"animCurveTA", NodeFactory::Outcome::kNode, is((CNodeAnimCurve*)nullptr)},
        {"shadingEngine", NodeFactory::Outcome::kNode, is((CNodeShadingEngine*)nullptr)},
        {"phong", NodeFactory::Outcome::kNode, is((CNodePhong*)nullptr)},
        {"blinn", NodeFactory::Outcome::kNode, is((CNodePhong*)nullptr)},
        {"skinCluster", NodeFactory::Outcome::kNode, is((CNodeSkinCluster*)nullptr)},
        {"file", NodeFactory::Outcome::kFileNode, nullptr},
        {"lambert", NodeFactory::Outcome::kNode, is((CNodePhong*)nullptr)},
        {"animCurveTU", NodeFactory::Outcome::kNode, is((CNodeAnimCurve*)nullptr)},
        {"Phong", NodeFactory::Outcome::kPlaceholder, nullptr},
        {"phong;", NodeFactory::Outcome::kPlaceholder, nullptr},
    };
    for (const Row& row : rows) {
        CNode* node = nullptr;
        EXPECT_EQ(table.Create(row.type, &node), row.outcome) << row.type;
        EXPECT_EQ(node != nullptr, row.isClass != nullptr) << row.type;
        if (node) {
            EXPECT_TRUE(row.isClass(node)) << row.type;
        }
        delete node;
    }
    // Only phong, blinn and lambert count: three so far.
    EXPECT_EQ(table.MaterialCount(), 3);
}

}  // namespace
