// Tests of the mesh node's data: object-group connections, texture-coordinate padding, and
// memory that follows what arrived rather than the numbers written in the file.
#include "nodes/CNodeMesh.h"

#include <gtest/gtest.h>

#include "nodes/FirstMesh.h"
#include "nodes/MeshTestInput.h"

namespace {

TEST(CNodeMesh, ConnectRecordsAShadingGroupPerObjectGroup) {
    struct Case {
        std::u16string attribute;
        int group;  // -1: ignored
    };
    const Case cases[] = {
        {u"iog", 0},
        {u"iog.og[2]", 2},
        {u"iog.og[0x1f]", 31},
        {u"iog.og[010]", 8},
        {u"iog.og[3", 0},  // no closing bracket: group 0
        {u"iog.og[2000000000]", 2000000000},
        {u"iog.og[2].gco", -1},
        {u"iog.og[1].gid", -1},
        {u"msg", -1},
        {u"xiog.og[1]", -1},
        {u"iog.og[-1]", -1},
        {u"iog.og[99999999999]", -1},
    };
    CNode shadingGroup;
    for (const Case& c : cases) {
        CNodeMesh mesh;
        mesh.Connect(&shadingGroup, c.attribute);
        if (c.group < 0) {
            EXPECT_TRUE(mesh.groupEngines.empty()) << std::string(c.attribute.begin(), c.attribute.end());
        } else {
            EXPECT_EQ(mesh.groupEngines.size(), 1u);
            EXPECT_EQ(mesh.GroupEngine(c.group), &shadingGroup) << std::string(c.attribute.begin(), c.attribute.end());
        }
    }
}

TEST(CNodeMesh, LaterConnectionReplacesTheEarlier) {
    CNode first, second;
    CNodeMesh mesh;
    mesh.Connect(&first, u"iog.og[2]");
    mesh.Connect(&second, u"iog.og[2]");
    EXPECT_EQ(mesh.GroupEngine(2), &second);
    EXPECT_EQ(mesh.GroupEngine(0), nullptr);
    EXPECT_EQ(mesh.GroupEngine(1), nullptr);
}

TEST(CNodeMesh, PadFaceUVsGivesEveryFaceWithoutAListZeros) {
    CNodeMesh mesh;
    mesh.AddFaceEdges(IntList({0, 1, 2}));
    mesh.AddFaceEdges(IntList({3, 4, 5, 6}));
    mesh.PadFaceUVs();
    mesh.PadFaceUVs();  // nothing more to pad
    mesh.AddFaceEdges(IntList({7, 8}));
    mesh.AddFaceUVs(IntList({4, 5}));
    ASSERT_EQ(mesh.faceUVs.GetSize(), 3);
    EXPECT_EQ(mesh.faceUVs.ListSize(0), 3);
    EXPECT_EQ(mesh.faceUVs.ListSize(1), 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(mesh.faceUVs.List(1)[k], 0);
    EXPECT_EQ(mesh.faceUVs.List(2)[1], 5);
}

TEST(CNodeMesh, DataIsKeptInArrivalOrderAsReceived) {
    CNodeMesh mesh;
    mesh.AddVertex(1, 2, 3);
    mesh.AddEdge(0, 5, 1);
    mesh.AddVertex(4, 5, 6);
    mesh.AddUV(0.25f, 0.75f);
    mesh.AddEdge(-3, 2000000000, 0);
    ASSERT_EQ(mesh.positions.GetSize(), 2);
    EXPECT_EQ(mesh.positions[1].z, 6.0f);
    EXPECT_EQ(mesh.uvs[0].y, 0.75f);
    ASSERT_EQ(mesh.edges.GetSize(), 2);
    EXPECT_EQ(mesh.edges[1].startVertex, -3);
    EXPECT_EQ(mesh.edges[1].firstUse, -1);
    EXPECT_EQ(mesh.edges[0].smooth, 1);
}

// Numbers far beyond what arrived cost nothing: the face range and the group are resolved against
// the faces that exist when the mesh is built.
TEST(CNodeMesh, HugeNumbersDoNotGrowStorage) {
    CNodeMesh mesh;
    Cube(1).FeedTo(mesh);
    mesh.AssignFaces(0, 2000000000, 2000000000);
    mesh.AssignFaces(2000000000, 2000000001, 1);
    CNode group;
    mesh.Connect(&group, u"iog.og[2000000000]");
    EXPECT_EQ(ReadFirstMesh(mesh).triangleGroups, std::vector<int>(12, 2000000000));
}

}  // namespace
