// Reads the generated sample with the statement reader and a recording node per built node: every
// value the scene writes reaches the node it is meant for, and the reading runs to the last statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nodes/CNode.h"
#include "samples/SampleScene.h"
#include "scene/RecordingNode.h"
#include "scene/StatementReader.h"

namespace {

struct Recorded {
    std::vector<std::string> log;
    std::vector<std::string> nodes;  // labels in creation order

    long long Count(const std::string& prefix) const {
        return std::count_if(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
    bool Has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

Recorded Read(const SampleSceneOptions& options) {
    Recorded r;
    const std::string text = WriteSampleScene(options);
    GrowableArray<CNode*> nodes;
    RecordingFactory factory(r.log);
    ReadStatements(text.data(), text.size(), nodes, factory);
    for (int i = 0; i < nodes.GetSize(); ++i) {
        r.nodes.push_back(RecordingNode::LabelOf(nodes[i]));
        delete nodes[i];
    }
    return r;
}

TEST(SampleSyntax, EveryValueReachesItsNode) {
    const SampleSceneOptions options;
    const Recorded r = Read(options);
    const long long S = options.segments, R = options.rings;
    const long long vertices = (R + 1) * S + 2, faces = S * R + 2 * S;

    // Nodes the loader builds, in file order: cameras, joints, the mesh and its transform, the
    // material network, the skin cluster and the curves.
    const std::vector<std::string> expected = {
        "persp", "top", "front", "side", "joint1", "joint2", "joint3", "joint4", "tentacle", "tentacleShape",
        "blinn1SG", "blinn1", "file1", "skinCluster1", "joint1_rotateX", "joint1_rotateZ", "joint1_translateY",
        "joint2_rotateY", "joint2_rotateZ", "joint3_rotateZ"};
    EXPECT_EQ(r.nodes, expected);

    EXPECT_EQ(r.Count("tentacleShape.AddVertex("), vertices);
    EXPECT_EQ(r.Count("tentacleShape.AddUV("), (R + 1) * (S + 1) + 2 * (S + 1));
    EXPECT_EQ(r.Count("tentacleShape.AddEdge("), (2 * R + 3) * S);
    EXPECT_EQ(r.Count("tentacleShape.AddFaceEdges["), faces);
    EXPECT_EQ(r.Count("tentacleShape.AddFaceUVs["), faces);
    // Hard edges only around the two rims.
    long long hard = 0;
    for (const std::string& s : r.log)
        if (s.rfind("tentacleShape.AddEdge(", 0) == 0 && s.size() > 4 && s.compare(s.size() - 3, 3, " 0)") == 0) ++hard;
    EXPECT_EQ(hard, 2 * S);

    // One or two weights per vertex, all for the skin cluster.
    EXPECT_GE(r.Count("skinCluster1.AddWeight("), vertices);
    EXPECT_LE(r.Count("skinCluster1.AddWeight("), 2 * vertices);
    EXPECT_EQ(r.Count("tentacleShape.AddWeight("), 0);

    for (int j = 1; j <= 4; ++j) {
        const std::string joint = "joint" + std::to_string(j);
        EXPECT_EQ(r.Count(joint + ".SetBindPose("), 1) << joint;
        EXPECT_EQ(r.Count(joint + ".SetTranslate("), 1) << joint;
        EXPECT_TRUE(r.Has("skinCluster1.Connect(" + joint + ", ma[" + std::to_string(j - 1) + "])")) << joint;
    }
    EXPECT_TRUE(r.Has("joint1.SetJointOrient(0, 0, 90)"));
    EXPECT_TRUE(r.Has("joint1.SetTranslate(0, -60, 0)"));
    EXPECT_TRUE(r.Has("joint2.SetBindPose(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, -20, 0, 1)"));

    // Six curves of 97 keys, each wired to its joint channel.
    for (const char* curve : {"joint1_rotateX", "joint1_rotateZ", "joint1_translateY", "joint2_rotateY",
                              "joint2_rotateZ", "joint3_rotateZ"}) {
        EXPECT_EQ(r.Count(std::string(curve) + ".AddKey("), 97) << curve;
    }
    EXPECT_TRUE(r.Has("joint3.Connect(joint3_rotateZ, rz)"));
    EXPECT_TRUE(r.Has("joint1.Connect(joint1_translateY, ty)"));
    EXPECT_TRUE(r.Has("joint2_rotateZ.AddKey(96, -20.086)"));

    // The material: colour and texture reach the blinn; the group gets the blinn and the mesh.
    EXPECT_TRUE(r.Has("blinn1.SetColor(1, 1, 1)"));
    EXPECT_TRUE(r.Has("blinn1.SetTextureFile(sample.png)"));
    EXPECT_EQ(r.Count("blinn1.SetTextureFile("), 1);
    EXPECT_TRUE(r.Has("blinn1SG.Connect(blinn1, ss)"));
    EXPECT_TRUE(r.Has("tentacleShape.Connect(blinn1SG, iog)"));

    // The last connection of the file between two built nodes arrived: nothing stopped the reading.
    EXPECT_TRUE(r.Has("skinCluster1.Connect(joint4, ifcl[3])"));
}

TEST(SampleSyntax, BigScenesReadWhole) {
    const SampleSceneOptions options = SampleSceneForTriangles(30000);
    const Recorded r = Read(options);
    const long long S = options.segments, R = options.rings;
    EXPECT_EQ(r.Count("tentacleShape.AddVertex("), (R + 1) * S + 2);
    EXPECT_EQ(r.Count("tentacleShape.AddUV("), (R + 1) * (S + 1) + 2 * (S + 1));
    EXPECT_EQ(r.Count("tentacleShape.AddFaceEdges["), S * R + 2 * S);
    EXPECT_EQ(r.Count("tentacleShape.AddEdge("), (2 * R + 3) * S);
    EXPECT_TRUE(r.Has("skinCluster1.Connect(joint4, ifcl[3])"));
}

}  // namespace
