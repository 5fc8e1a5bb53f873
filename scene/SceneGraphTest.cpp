// SceneGraph: what the reader records of a small scene, and the lookups over it.
#include "scene/SceneGraph.h"

#include <gtest/gtest.h>

#include <string>

#include "gfx/GrowableArray.h"
#include "nodes/CNode.h"
#include "scene/AttributePath.h"
#include "scene/StatementReader.h"

namespace {

const char kScene[] = R"(//Maya ASCII 2020 scene
requires maya "2020";
createNode transform -n "body";
	setAttr ".t" -type "double3" 1 2 3 ;
	setAttr -k off ".v" no;
createNode mesh -n "bodyShape" -p "body";
	setAttr -k off ".v";
	setAttr ".io" yes;
	setAttr ".vt[0:1]" 0 0 0 1 1 1;
createNode mesh -n "bodyShapeOrig" -p "|body";
	setAttr ".intermediateObject" yes;
createNode standardSurface -n "skin_mat";
	setAttr ".bc" -type "float3" 0.5 0.25 0.125 ;
createNode file -n "skin_tex";
	setAttr ".ftn" -type "string" "C:/tex/a b;c.png";
createNode skinCluster -n "skinCluster1";
	setAttr ".pm[3]" -type "matrix" 1 0 0 0 0 1 0 0 0 0 1 0 4 5 6 1;
	setAttr ".gm" -type "matrix" 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1
createNode joint -n "hip" -p "body";
select -ne :time1;
	setAttr ".o" 12;
connectAttr "skinCluster1.og[0]" "bodyShape.i";
connectAttr "bodyShapeOrig.w" "skinCluster1.ip[0].ig";
connectAttr "skin_tex.outColor" "skin_mat.bc";
connectAttr "hip.wm" "skinCluster1.ma[3]";
connectAttr "bodyShape.instObjGroups[0]" ":initialShadingGroup.dsm" -na;
connectAttr ":time1.o" "nowhere.i";
)";

class SceneGraphTest : public ::testing::Test {
protected:
    void SetUp() override { ReadStatements(kScene, sizeof(kScene) - 1, nodes, &graph); }
    void TearDown() override {
        for (CNode* n : nodes) delete n;
    }
    GrowableArray<CNode*> nodes;
    SceneGraph graph;
};

TEST_F(SceneGraphTest, KeepsEveryNodeWithTypeNameAndParent) {
    struct Case {
        const char* name;
        const char* type;
        const char* parent;  // resolved parent's name, or "" for none
        bool built;
    };
    const Case cases[] = {
        {"body", "transform", "", true},          {"bodyShape", "mesh", "body", true},
        {"bodyShapeOrig", "mesh", "body", true},  {"skin_mat", "standardSurface", "", true},
        {"skin_tex", "file", "", true},           {"skinCluster1", "skinCluster", "", true},
        {"hip", "joint", "body", true},           {":time1", "", "", false},
    };
    ASSERT_EQ(graph.NodeCount(), static_cast<int>(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SceneGraph::NodeId id = graph.Find(std::string_view(c.name));
        ASSERT_NE(id, SceneGraph::kNone);
        const SceneGraph::Node& node = graph.GetNode(id);
        EXPECT_EQ(node.name, c.name);
        EXPECT_EQ(node.type, c.type);
        EXPECT_EQ(node.parent == SceneGraph::kNone ? std::string_view() : graph.GetNode(node.parent).name, c.parent);
        EXPECT_EQ(node.built != nullptr, c.built);
        if (node.built != nullptr) {
            EXPECT_EQ(graph.IdOf(node.built), id);
        }
    }
    EXPECT_EQ(graph.GetNode(graph.Find(std::string_view("bodyShapeOrig"))).parentName, "|body");
    EXPECT_EQ(graph.Find(std::string_view("|body|bodyShape")), graph.Find(std::string_view("bodyShape")));
    EXPECT_EQ(graph.Find(std::string_view("time1")), graph.Find(std::string_view(":time1")));
    EXPECT_EQ(graph.Find(std::string_view("nowhere")), SceneGraph::kNone);
    EXPECT_EQ(graph.Children(graph.Find(std::string_view("body"))).size(), 3u);
}

TEST_F(SceneGraphTest, KeepsAttributeValues) {
    const SceneGraph::NodeId body = graph.Find(std::string_view("body"));
    const SceneGraph::NodeId shape = graph.Find(std::string_view("bodyShape"));
    const SceneGraph::NodeId orig = graph.Find(std::string_view("bodyShapeOrig"));
    const SceneGraph::NodeId skin = graph.Find(std::string_view("skinCluster1"));

    float t[3];
    ASSERT_NE(graph.FindAttribute(body, "translate"), nullptr);
    EXPECT_EQ(graph.ValuesOf(*graph.FindAttribute(body, "t")).type, "double3");
    ASSERT_TRUE(graph.ReadFloats(*graph.FindAttribute(body, ".t"), t));
    EXPECT_EQ(t[2], 3.0f);
    EXPECT_EQ(graph.ReadBool(*graph.FindAttribute(body, "v")), false);
    // ".v" without a value has none; the later ".io" reads true; the long spelling is canonical.
    EXPECT_FALSE(graph.ReadBool(*graph.FindAttribute(shape, "v")).has_value());
    EXPECT_EQ(graph.ReadBool(*graph.FindAttribute(shape, "io")), true);
    EXPECT_EQ(graph.FindAttribute(orig, "io")->path, ".intermediateObject");
    EXPECT_EQ(graph.ReadBool(*graph.FindAttribute(orig, "io")), true);
    EXPECT_EQ(graph.ValuesOf(*graph.FindAttribute(shape, "vt[0:1]")).text, "0 0 0 1 1 1");

    D3DXMATRIX m;
    ASSERT_TRUE(graph.ReadMatrix(*graph.FindAttribute(skin, "pm[3]"), &m));
    EXPECT_EQ(m.m[3][0], 4.0f);
    EXPECT_EQ(m.m[3][2], 6.0f);
    // ".gm" lost its ";": its values end where the next statement begins.
    ASSERT_TRUE(graph.ReadMatrix(*graph.FindAttribute(skin, "gm"), &m));
    EXPECT_EQ(m.m[2][2], 2.0f);
    EXPECT_EQ(graph.AttributesWithPrefix(skin, "pm").size(), 1u);
    EXPECT_EQ(graph.AttributesWithPrefix(skin, "p").size(), 0u);

    float bc[3];
    const SceneGraph::Attribute* colour = graph.FindAttribute(graph.Find(std::string_view("skin_mat")), "bc");
    ASSERT_NE(colour, nullptr);
    ASSERT_TRUE(graph.ReadFloats(*colour, bc));
    EXPECT_EQ(bc[1], 0.25f);
    // A quoted string keeps its ";" and spaces.
    EXPECT_EQ(graph.ReadString(*graph.FindAttribute(graph.Find(std::string_view("skin_tex")), "ftn")), "C:/tex/a b;c.png");
    EXPECT_EQ(graph.AttributesOf(graph.Find(std::string_view("time1"))).size(), 1u);
}

TEST_F(SceneGraphTest, KeepsConnectionsPlugToPlug) {
    const SceneGraph::NodeId shape = graph.Find(std::string_view("bodyShape"));
    const SceneGraph::NodeId skin = graph.Find(std::string_view("skinCluster1"));
    const SceneGraph::NodeId mat = graph.Find(std::string_view("skin_mat"));
    EXPECT_EQ(graph.ConnectionCount(), 6);

    auto out = graph.ConnectionsOutOf(skin, "outputGeometry[0]");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->destination.node, shape);
    EXPECT_EQ(out[0]->destination.attribute, "i");

    auto in = graph.ConnectionsInto(skin, "ip[0]");
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(graph.GetNode(in[0]->source.node).name, "bodyShapeOrig");
    EXPECT_EQ(graph.ConnectionsInto(skin, "input[0].inputGeometry").size(), 1u);
    EXPECT_EQ(graph.ConnectionsInto(skin).size(), 2u);

    const SceneGraph::Plug* colour = graph.SourceOf(mat, "bc");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(graph.GetNode(colour->node).name, "skin_tex");
    EXPECT_EQ(colour->canonical, "oc");

    auto shading = graph.ConnectionsOutOf(shape, "iog");
    ASSERT_EQ(shading.size(), 1u);
    EXPECT_EQ(shading[0]->source.canonical, "iog[0]");
    EXPECT_EQ(shading[0]->destination.node, SceneGraph::kNone);  // never declared nor selected
    EXPECT_EQ(shading[0]->destination.nodeName, ":initialShadingGroup");
}

TEST(AttributePathTest, CanonicalForms) {
    const std::pair<const char*, const char*> cases[] = {
        {".t", "t"},
        {"\".translate\"", "t"},
        {"instObjGroups[0].objectGroups[1].objectGrpCompList", "iog[0].og[1].gcl"},
        {".weightList[2].weights[0:3]", "wl[2].w[0:3]"},
        {"input[0].inputGeometry", "ip[0].ig"},
        {"pm[3]", "pm[3]"},
        {"", ""},
        {"a[", "a["},
    };
    for (auto [path, canonical] : cases) EXPECT_EQ(CanonicalAttributePath(path), canonical) << path;
    EXPECT_TRUE(AttributePathBegins("og[0].gco", "og[0]"));
    EXPECT_TRUE(AttributePathBegins("ip[0].ig[2]", "ip[0].ig"));
    EXPECT_FALSE(AttributePathBegins("ogx", "og"));
    EXPECT_TRUE(AttributePathBegins("x", ""));
}

// The canonical form a statement read ahead finds on its own thread is the one the graph makes:
// in place (viewing the token's text) exactly when the graph's own form views it too.
TEST(AttributePathTest, CanonicalInPlaceAgreesWithTheGraph) {
    const char* tokens[] = {"\".wl[5].w[0:3]\"", "\".weightList[5].weights[0:3]\"", "\".t\"", "\".translate\"",
                            ".t", "\".v\";", "\"pm[3]\"", "\"\"", "\".\"", "\".iog[0].og[1].gcl\"",
                            "\".instObjGroups[0].og[1]\"", "\"a[\"", "\".uvst[0].uvsp[0:2]\""};
    for (std::string_view token : tokens) {
        const std::string head = "createNode transform -n \"n\";\nsetAttr ";
        const std::string text = head + std::string(token) + (token.ends_with(';') ? "\n" : " 1;\n");
        SceneGraph made;
        GrowableArray<CNode*> nodes;
        ReadStatements(text.data(), text.size(), nodes, &made);
        for (CNode* node : nodes) delete node;
        ASSERT_EQ(made.AttributeCount(), 1) << token;
        const SceneGraph::Attribute& attribute = made.GetAttribute(0);
        std::string_view canonical;
        const bool inPlace = SceneGraph::CanonicalInPlace(std::string_view(text).substr(head.size(), token.size()), &canonical);
        const bool viewsText = attribute.canonical.empty() ||
                               (attribute.canonical.data() >= text.data() && attribute.canonical.data() < text.data() + text.size());
        EXPECT_EQ(inPlace, viewsText) << token;
        EXPECT_EQ(canonical, inPlace ? attribute.canonical : std::string_view()) << token;
        if (inPlace && !canonical.empty()) {
            EXPECT_EQ(canonical.data(), attribute.canonical.data()) << token;
        }
    }
}

}  // namespace
