// The reader with setAttr values read ahead on threads gives what the reader alone gives: the same
// node calls in the same order, the same node list and the same graph, wherever the pieces are cut
// (inside strings, comments, values and keywords, and around the zero byte that ends the text).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "samples/BenchScene.h"
#include "scene/RecordingNode.h"
#include "scene/SceneGraph.h"
#include "scene/StatementPrefetch.h"
#include "scene/StatementReader.h"

namespace {

// The node calls in order, the node list, and the graph's nodes, attributes and connections.
std::vector<std::string> Read(const std::string& text, int threads, size_t pieceSize) {
    std::vector<std::string> log;
    RecordingFactory factory(log);
    GrowableArray<CNode*> nodes;
    SceneGraph graph;
    ReadStatements(text.data(), text.size(), nodes, factory, &graph, nullptr, threads, pieceSize);
    for (CNode* n : nodes) {
        log.push_back("node " + RecordingNode::LabelOf(n) + " " + (n->parentName ? *n->parentName : std::string("-")));
        delete n;
    }
    for (int i = 0; i < graph.NodeCount(); ++i) log.push_back("graph node " + std::string(graph.GetNode(i).type));
    for (int i = 0; i < graph.AttributeCount(); ++i) {
        const SceneGraph::Attribute& a = graph.GetAttribute(i);
        log.push_back("attribute " + std::to_string(a.node) + " " + std::string(a.path) + " at " +
                      std::to_string(a.values - text.data()));
    }
    for (int i = 0; i < graph.ConnectionCount(); ++i) {
        const SceneGraph::Connection& c = graph.GetConnection(i);
        log.push_back("connection " + std::string(c.source.nodeName) + " " + std::string(c.destination.nodeName));
    }
    return log;
}

// Every kind of value that is read ahead, and the places where reading ahead could go wrong: a
// "setAttr" in a string, in a comment, glued to other text and in values that another statement
// consumes; statements without a row, rows read in place, first-name-wins, select, and a zero
// byte after which a statement must not be read.
const std::string kScene = std::string(
    "//Maya ASCII 2020 scene\n"
    "// setAttr \".vt[0]\" 9 9 9; a comment that looks like a statement\n"
    "currentUnit -l centimeter -a degree -t ntsc;\n"
    "createNode transform -n \"shape\";\n"
    "createNode mesh -n \"shapeShape\" -p \"shape\";\n"
    "\tsetAttr -k off \".v\";\n"
    "\tsetAttr -s 4 \".vt[0:3]\"  -1 0 1 1 0 1\n\t\t-1 0 -1 1 0 -1;\n"
    "\tsetAttr -s 2 \".uvst[0].uvsp[0:3]\" -type \"float2\" 0 0 1 0 0 1 1 1;\n"
    "\tsetAttr -s 4 \".ed[0:3]\"  0 1 0 1 3 0 3 2 1 2 0 0;\n"
    "\tsetAttr -ch 4 \".fc[0]\" -type \"polyFaces\" \n\t\tf 4 0 1 2 3\n\t\tmu 0 4 0 1 3 2 ;\n"
    "\tsetAttr \".pt[1]\" -type \"float3\" 0 0.5 0;\n"
    "\tsetAttr \".iog[0].og[0].gcl\" -type \"componentList\" 1 \"f[0]\";\n"
    "\tsetAttr \".ftn\" -type \"string\" \"a setAttr \\\".vt[0]\\\" 7 7 7; inside\";\n"
    "xsetAttr \".vt[0]\" 5 5 5; setAttrx \".vt[0]\" 6 6 6;\n"
    "createNode mesh -n \"shapeShape\";\n"
    "\tsetAttr \".vt[0]\" 4 4 4;\n"
    "select -ne :time1;\n"
    "\tsetAttr \".vt[0]\" 3 3 3;\n"
    "createNode skinCluster -n \"skin\";\n"
    "\tsetAttr -s 2 \".wl\";\n"
    "\tsetAttr -s 2 \".wl[0].w[0:1]\"  0.25 0.75;\n"
    "\tsetAttr \".wl[1:2].w\" 1 0 1 2 0 0.5 1 0.5;\n"
    "createNode animCurveTL -n \"curve\";\n"
    "\tsetAttr -s 2 \".ktv[0:1]\"  1 0 12 5.5;\n"
    "\tsetAttr -s 2 \".kix[0:1]\"  0.04 0.04;\n"
    "\tsetAttr \".vt[0:1]\" 1 2 3 4 5 setAttr \".vt[0]\" 8 8 8;\n"
    "createNode joint -n \"bone\";\n"
    "\tsetAttr \".t\" -type \"double3\" 1 2 3 ;\n"
    "\tsetAttr \".fc[0]\" -type \"polyFaces\" f 3 0 1 2 mc 0 3 0 1 2;\n"
    "connectAttr \"skin.og[0]\" \"shapeShape.i\";\n"
    "\tsetAttr \".vt[0:1]\" 1 2 3\n") +
    std::string(1, '\0') + "\tsetAttr \".vt[0]\" 2 2 2;\ncreateNode mesh -n \"late\";\n";

TEST(StatementPrefetch, EveryCutOfASmallSceneReadsAsTheReaderAlone) {
    const std::vector<std::string> alone = Read(kScene, 1, 0);
    ASSERT_GT(alone.size(), 40u);
    for (size_t piece = 1; piece <= kScene.size(); ++piece) {
        for (int threads : {2, 4}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece) + " bytes, " + std::to_string(threads) + " threads");
            ASSERT_EQ(Read(kScene, threads, piece), alone);
        }
    }
}

TEST(StatementPrefetch, AGeneratedSkinnedSceneReadsAsTheReaderAlone) {
    BenchSceneOptions options;
    options.meshes = 3;
    options.trianglesPerMesh = 3000;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(WriteBenchSceneMa(options, file));
    std::string text(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    ASSERT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    const std::vector<std::string> alone = Read(text, 1, 0);
    for (size_t piece : {size_t{97}, size_t{4093}, size_t{65536}, text.size() / 3}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece) + " bytes");
        EXPECT_TRUE(Read(text, 8, piece) == alone);
    }
}

TEST(StatementPrefetch, SmallTextsAndOneThreadAreReadInPlace) {
    EXPECT_EQ(StatementPrefetch::PieceSizeFor(1000, 16), 0u);
    EXPECT_EQ(StatementPrefetch::PieceSizeFor(size_t{200} << 20, 1), 0u);
    EXPECT_GT(StatementPrefetch::PieceSizeFor(size_t{200} << 20, 16), 0u);
}

}  // namespace
